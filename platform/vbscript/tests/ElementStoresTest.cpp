// Assignments to an element of a procedure's own array (or of an array
// parameter, which is the caller's variable): the value and the element read
// where they are, each kind of value copied, and every case that takes the
// general way (indexes of other kinds, shared arrays, objects, a variable
// that is no array) and errors, with and without On Error Resume Next.
#include <gtest/gtest.h>

#include <string>

#include "ScriptOutput.h"

namespace element_stores {

using script_output::Case;

class ElementStores : public ::testing::TestWithParam<Case> {};

TEST_P(ElementStores, Prints) { EXPECT_EQ(script_output::Printed(GetParam().code), GetParam().out) << GetParam().code; }

// A swap of elements of an array passed by reference and the values it meets.
const Case kValues[] = {
    // Elements read, compared, swapped and copied at an index that is a Double: a whole one (a sum with a
    // Double of a whole number) as it is, one with a half rounded to even (2.5 to 2, 3.5 to 4, 0.5 to 0);
    // a copy of the array written (the caller's kept); indexes past the end and below the start raising
    // 9 for the read and the store, resumed at the next statement.
    {"DoubleIndexes",
     "Function Reads(a, g)\n"
     "  Dim i, r, t\n"
     "  For i = 0 To 3\n"
     "    t = a(i + g)\n"
     "    r = r & t & StrComp(a(i), a(i + g)) & (a(i + g) < a(i)) & Len(a(i + g)) & \" \"\n"
     "  Next\n"
     "  Reads = r\n"
     "End Function\n"
     "Function Moved(a, g)\n"
     "  Dim i, t, r\n"
     "  For i = 0 To 1\n"
     "    t = a(i): a(i) = a(i + g): a(i + g) = t\n"
     "  Next\n"
     "  For i = 0 To UBound(a): r = r & TypeName(a(i)) & a(i) & \" \": Next\n"
     "  Moved = r\n"
     "End Function\n"
     "Function Copied(a, g)\n"
     "  Dim b, i, r\n"
     "  b = a\n"
     "  For i = 0 To 1\n"
     "    b(i) = b(i + g)\n"
     "  Next\n"
     "  For i = 0 To UBound(a): r = r & a(i) & b(i) & \" \": Next\n"
     "  Copied = r\n"
     "End Function\n"
     "Function Past(a, g)\n"
     "  On Error Resume Next\n"
     "  Dim i, t, r\n"
     "  For i = 3 To 5\n"
     "    t = \"-\"\n"
     "    t = a(i + g)\n"
     "    r = r & Err.Number & t\n"
     "    Err.Clear\n"
     "    a(i + g) = \"w\"\n"
     "    r = r & Err.Number & \" \"\n"
     "    Err.Clear\n"
     "  Next\n"
     "  Past = r\n"
     "End Function\n"
     "Dim v\n"
     "v = Array(\"d\", \"b\", \"c\", \"a\", \"e\", \"f\", \"g\")\n"
     "Out.Echo Reads(v, 2), Reads(v, Int(5 / 2.5)), Reads(v, 1.5), Reads(v, 2.5), Reads(v, 0.5)\n"
     "Out.Echo Moved(Array(\"x\", 1, Empty, Null, 2.5, \"y\"), 3 / 1), Moved(Array(\"p\", \"q\", \"r\", \"s\", \"t\"), "
     "2.5)\n"
     "Out.Echo Copied(Array(\"x\", \"y\", \"z\", \"w\"), CDbl(2))\n"
     "Out.Echo Past(Array(0, 1, 2, 3, 4, 5), CDbl(1)), Past(Array(0, 1, 2, 3, 4, 5), 1.5), Past(Array(0, 1, 2, 3, 4, "
     "5), -9.0)",
     "c1True1 a1True1 e-1False1 f-1False1  c1True1 a1True1 e-1False1 f-1False1  c1True1 c-1False1 e-1False1 e-1False1  "
     "c1True1 e-1False1 e-1False1 g-1False1  d0False1 c-1False1 c0False1 e-1False1 \n"
     "Null Double2.5 Empty Stringx Integer1 Stringy  Stringr Stringt Stringp Strings Stringq \n"
     "xz yw zz ww \n"
     "040 050 9-9  040 9-9 9-9  9-9 9-9 9-9 \n"},
    // A local assigned an element (t = a(i)) of each kind: texts, numbers, Empty, Null, a Boolean, an
    // object's default value; a parameter by reference bound to another element of the same array or to
    // that very element; an element that is an array copied (the copy changed alone); an object without
    // a default member (438), an index past the end or rounded past it (9), a text index converted.
    {"ElementsCopiedIntoLocals",
     "Class Named\n"
     "  Public Default Property Get Value\n"
     "    Value = \"named\"\n"
     "  End Property\n"
     "End Class\n"
     "Class Plain\n"
     "End Class\n"
     "Function Taken(a)\n"
     "  Dim i, t, r\n"
     "  For i = 0 To UBound(a)\n"
     "    t = a(i)\n"
     "    r = r & TypeName(t) & \" \"\n"
     "  Next\n"
     "  Taken = r\n"
     "End Function\n"
     "Sub Take(t, a, i)\n"
     "  t = a(i)\n"
     "End Sub\n"
     "Function Inner(a)\n"
     "  Dim t\n"
     "  t = a(0)\n"
     "  t(0) = \"changed\"\n"
     "  Inner = a(0)(0) & t(0)\n"
     "End Function\n"
     "Function Tried(a, k)\n"
     "  On Error Resume Next\n"
     "  Dim t, i\n"
     "  i = k\n"
     "  t = \"-\"\n"
     "  t = a(i)\n"
     "  Tried = Err.Number & TypeName(t)\n"
     "End Function\n"
     "Dim v(3), w\n"
     "v(0) = \"x\": v(1) = 7: v(3) = 2.5\n"
     "Out.Echo Taken(v), Taken(Array(Null, True, New Named, \"s\"))\n"
     "Take v(0), v, 1\n"
     "Take v(2), v, 2\n"
     "Out.Echo TypeName(v(0)) & v(0), TypeName(v(2))\n"
     "Out.Echo Inner(Array(Array(\"kept\")))\n"
     "w = Array(New Plain, 1)\n"
     "Out.Echo Tried(w, 1), Tried(w, 0), Tried(w, 2), Tried(w, 1.5), Tried(w, \"1\")",
     "String Integer Empty Double  Null Boolean String String \n"
     "Integer7 Empty\n"
     "keptchanged\n"
     "0Integer 438String 9String 9String 0Integer\n"},
    {"SwapsEveryKindOfValue",
     "Sub Swap(ByRef a, i, j)\n  Dim t\n  t = a(i): a(i) = a(j): a(j) = t\nEnd Sub\n"
     "Sub Show(a)\n  Dim k, s\n  For k = 0 To UBound(a): s = s & TypeName(a(k)) & \":\" & a(k) & \" \": Next\n"
     "  Out.Echo s\nEnd Sub\n"
     "Dim v(7)\nv(0) = 1: v(1) = 100000: v(2) = 2.5: v(3) = \"text\": v(4) = True: v(5) = Null\n"
     "v(6) = CDate(\"2001-02-03\")\n"
     "For n = 0 To 6: Swap v, n, n + 1: Next\nShow v\nSwap v, 3, 3\nShow v",
     "Long:100000 Double:2.5 String:text Boolean:True Null: Date:2/3/2001 Empty: Integer:1 \n"
     "Long:100000 Double:2.5 String:text Boolean:True Null: Date:2/3/2001 Empty: Integer:1 \n"},
    {"LiteralsAndSlotsStored",
     // literal indexes and values, an element copied into another element,
     // a local's value, an Integer index and a Long one
     "Sub Fill()\n  Dim a(3), x, i\n  x = \"s\"\n  i = CLng(2)\n"
     "  a(0) = 7: a(1) = \"lit\": a(i) = a(0): a(3) = x\n  x = \"changed\"\n"
     "  a(CInt(1)) = a(1) & \"!\"\n  Out.Echo a(0), a(1), a(2), a(3), TypeName(a(2))\nEnd Sub\nFill",
     "7 lit! 7 s Integer\n"},
    {"IndexesOfOtherKinds",
     // Doubles rounded half to even, a text and a Boolean converted, Empty as 0
     "Sub Run()\n  Dim a(4), i, j\n  For Each i In Array(0.5, 1.5, 2.5, \"3\", False, Empty)\n"
     "    j = i\n    a(j) = \"at \" & i: a(4) = a(j)\n    Out.Echo a(4)\n  Next\n"
     "  Out.Echo a(0), a(1), a(2), a(3)\nEnd Sub\nRun",
     "at 0.5\nat 1.5\nat 2.5\nat 3\nat False\nat \nat   at 2.5 at 3\n"},
    {"TypesChangeMidLoop",
     // the index and the value turn from numbers to texts and back
     "Sub Run()\n  Dim a(3), k, i, v\n  For k = 1 To 6\n"
     "    If k Mod 2 = 0 Then i = CStr(k Mod 4): v = \"t\" & k Else i = k Mod 4: v = k\n"
     "    a(i) = v: a(0) = a(i)\n  Next\n  Out.Echo a(0), a(1), a(2), a(3)\nEnd Sub\nRun",
     "t6 5 t6 3\n"},
};
INSTANTIATE_TEST_SUITE_P(Values, ElementStores, ::testing::ValuesIn(kValues),
                         [](const auto& i) { return std::string(i.param.name); });

// Where an element store takes the general way: what the tree does.
const Case kGeneral[] = {
    {"SharedArrayCopiedFirst",
     "Sub Run()\n  Dim a(2), b, c\n  a(0) = 1: a(1) = 2\n  b = a\n  a(0) = a(1): b(1) = 9\n"
     "  c = b: c(2) = c(1)\n  Out.Echo a(0), a(1), b(0), b(1), c(2), TypeName(b(2))\nEnd Sub\nRun",
     "2 2 1 9 9 Empty\n"},
    {"ObjectsAndArraysAsValuesOrElements",
     "Class Box\n  Public Default Property Get V(): V = \"boxed\": End Property\nEnd Class\n"
     "Class Ender\n  Private Sub Class_Terminate(): Out.Echo \"ended\": End Sub\nEnd Class\n"
     "Sub Run()\n  Dim a(2), b(1), o\n  Set o = New Box\n  b(0) = \"in b\"\n"
     "  a(0) = o: Out.Echo TypeName(a(0)), a(0)\n"
     "  Set a(1) = New Ender\n  Out.Echo \"before\"\n  a(1) = 5\n  Out.Echo \"after\", a(1)\n"
     "  a(2) = b: b(0) = \"changed\"\n  Out.Echo a(2)(0)\n  a(0) = a(2): a(2) = 1\n"
     "  Out.Echo TypeName(a(0)), a(0)(0), a(2)\nEnd Sub\nRun",
     "String boxed\nbefore\nended\nafter 5\nin b\nVariant() in b 1\n"},
    {"ElementPassedByReferenceWhileStored",
     "Sub Put(ByRef a, ByRef x)\n  a(1) = 9: Out.Echo x\n  x = 4: a(0) = a(1)\n  Out.Echo a(0), a(1)\nEnd Sub\n"
     "Sub Run()\n  Dim v(1)\n  v(1) = 3\n  Put v, v(1)\n  Out.Echo v(0), v(1)\nEnd Sub\nRun",
     "9\n4 4\n4 4\n"},
    {"VariableThatIsNoArray",
     "Sub Run()\n  Dim a, s\n  On Error Resume Next\n  a = 5\n  a(0) = 1\n  Out.Echo Err.Number, a\n  Err.Clear\n"
     "  s = \"text\": a = Array(1, 2): a(1) = s: a = Empty\n  a(0) = s\n  Out.Echo Err.Number, TypeName(a)\n"
     "End Sub\nRun",
     "13 5\n13 Empty\n"},
    {"DynamicArrayErasedAndRedimmed",
     "Sub Run()\n  Dim a(), i\n  On Error Resume Next\n  i = 0\n  a(i) = 1\n  Out.Echo Err.Number\n  Err.Clear\n"
     "  ReDim a(2)\n  a(i) = 1: a(2) = a(i)\n  Erase a\n  a(i) = 2\n  Out.Echo Err.Number\nEnd Sub\nRun",
     "9\n9\n"},
};
INSTANTIATE_TEST_SUITE_P(General, ElementStores, ::testing::ValuesIn(kGeneral),
                         [](const auto& i) { return std::string(i.param.name); });

// The same where the array, its index or the value is a name's variable: a
// global array written at the top level and in procedures, a field's array
// in a method, a constant index, a function's value, an array shared with
// another variable, a global that is no array, an index of another kind.
const Case kNamed[] = {
    {"GlobalArrayAtTopLevel",
     "Const K = 2\n"
     "Function F(): F = \"called\": End Function\n"
     "Dim arr(4), i, x, b, s, m\n"
     "x = \"x0\"\n"
     "For i = 0 To 3\n"
     "  arr(i) = x: x = i * 10\n"
     "Next\n"
     "arr(K) = x: arr(4) = F\n"
     "b = arr: arr(0) = \"changed\": b(1) = arr(0)\n"
     "Out.Echo arr(0), arr(1), arr(2), arr(3), arr(4), b(0), b(1)\n"
     "For Each s In Array(1.5, \"3\", Empty, 7)\n"
     "  On Error Resume Next\n"
     "  i = s: arr(i) = \"at \" & s\n"
     "  Out.Echo Err.Number, arr(0), arr(2), arr(3)\n"
     "  Err.Clear\n"
     "Next\n"
     "m = 5\n"
     "For i = 0 To 1\n"
     "  m(i) = i\n"
     "  Out.Echo Err.Number, m\n"
     "  Err.Clear\n"
     "Next\n"
     "On Error GoTo 0\n",
     "changed 0 30 20 called x0 changed\n0 changed at 1.5 20\n0 changed at 1.5 at 3\n0 at  at 1.5 at 3\n9 at  at 1.5 "
     "at 3\n13 5\n13 5\n"},
    {"FieldsAndGlobalsInProcedures",
     "Class Bag\n"
     "  Private items(2)\n"
     "  Public Sub Put(k, v)\n"
     "    Dim j\n"
     "    For j = 0 To k: items(j) = v: Next\n"
     "    items(k) = v\n"
     "  End Sub\n"
     "  Public Function Show(): Show = items(0) & \",\" & items(1) & \",\" & items(2): End Function\n"
     "End Class\n"
     "Dim g(3), n\n"
     "Sub Fill(v)\n"
     "  Dim k\n"
     "  For k = 0 To 3\n"
     "    g(k) = v: g(n) = k\n"
     "  Next\n"
     "End Sub\n"
     "Set o = New Bag\n"
     "o.Put 1, \"a\": o.Put 2, 5\n"
     "Out.Echo o.Show()\n"
     "n = 1: Fill \"v\"\n"
     "Out.Echo g(0), g(1), g(2), g(3)\n"
     "n = 9\n"
     "On Error Resume Next\n"
     "Fill \"w\"\n"
     "Out.Echo Err.Number, g(0), g(1), g(2), g(3)\n",
     "5,5,5\nv 3 v v\n9 w 3 v v\n"},
};
INSTANTIATE_TEST_SUITE_P(Named, ElementStores, ::testing::ValuesIn(kNamed),
                         [](const auto& i) { return std::string(i.param.name); });

// An index computed by its number path (an operator of variables and
// literals), read in place: Integers, Longs and Doubles rounded half to even;
// a kind it does not compute (a text, Null), a Double beyond a Long (6), a
// division by zero (11) and a bound passed (9) as the general way has them;
// an array shared with another variable, one made anew by ReDim in the loop
// and a procedure's own array.
const Case kComputed[] = {
    {"TopLevelIndexesOfEveryKind",
     "Dim w(7), i, x, s\n"
     "For i = 1 To 20\n"
     "  x = i * 3\n"
     "  w(i Mod 8) = x\n"
     "  w((i + 3) Mod 8) = w(i Mod 8) - 1\n"
     "Next\n"
     "s = \"\"\n"
     "For i = 0 To 7: s = s & w(i) & \" \": Next\n"
     "Out.Echo s\n"
     "For i = 1 To 7\n"
     "  w(i / 2) = \"h\" & i\n"
     "Next\n"
     "Out.Echo w(0), w(1), w(2), w(3), w(4)\n"
     "i = 32767: w(i - 32767 + 1) = TypeName(i - 32767 + 1)\n"
     "i = 2147483647: w(i - 2147483647 + 2) = TypeName(i - 2147483647 + 2)\n"
     "Out.Echo w(1), w(2)",
     "48 51 54 57 60 53 56 59 \nh1 h2 h5 h6 h7\nInteger Long\n"},
    {"ErrorsAndFallbacks",
     "Dim a(3), i, j, k, r\n"
     "On Error Resume Next\n"
     "For Each k In Array(1, \"2\", 2.5, 1E10, 9, Null, 0)\n"
     "  j = k\n"
     "  a(j * 1) = \"at \" & k\n"
     "  Out.Echo TypeName(k), Err.Number, a(0), a(1), a(2), a(3)\n"
     "  Err.Clear\n"
     "Next\n"
     "j = 0\n"
     "a(i \\ j) = 1\n"
     "Out.Echo Err.Number\n"
     "Err.Clear\n"
     "a(i Mod j) = 1\n"
     "Out.Echo Err.Number\n"
     "On Error GoTo 0\n"
     "r = 5\n"
     "For i = 1 To 3\n"
     "  a(i - 1) = r\n"
     "  r = r & \"!\"\n"
     "Next\n"
     "Out.Echo a(0), a(1), a(2), a(3)\n"
     "j = 4\n"
     "a(j - 1 + 1) = 1",
     "Integer 0  at 1  \nString 0  at 1 at 2 \nDouble 0  at 1 at 2.5 \nDouble 6  at 1 at 2.5 \nInteger 9  at 1 at 2.5 "
     "\nNull 94  at 1 at 2.5 \nInteger 0 at 0 at 1 at 2.5 \n11\n11\n5 5! 5!! \nerror 9 at 23:1"},
    {"SharedRedimmedAndLocal",
     "Dim a(2), b, i, v()\n"
     "For i = 0 To 5\n"
     "  a(i Mod 3) = i\n"
     "  If i = 2 Then b = a\n"
     "Next\n"
     "Out.Echo a(0), a(1), a(2), b(0), b(1), b(2)\n"
     "For i = 1 To 4\n"
     "  ReDim Preserve v(i)\n"
     "  v(i - 1) = i: v(i * 1) = -i\n"
     "Next\n"
     "Out.Echo UBound(v), v(0), v(1), v(2), v(3), v(4)\n"
     "Sub Run(n)\n"
     "  Dim t(3), k, s\n"
     "  For k = 0 To n\n"
     "    t(k Mod 4) = k\n"
     "    t((k + 1) Mod 4) = t(k Mod 4)\n"
     "  Next\n"
     "  For k = 0 To 3: s = s & t(k) & \" \": Next\n"
     "  Out.Echo s\n"
     "  If n = 1 Then k = 9 Else k = 1\n"
     "  t(k - 1) = 0\n"
     "End Sub\n"
     "Run 6\n"
     "On Error Resume Next\n"
     "Run 1\n"
     "Out.Echo \"resumed\", Err.Number",
     "3 4 5 0 1 2\n4 1 2 3 4 -4\n4 5 6 6 \n0 1 1  \nresumed 9\n"},
};
INSTANTIATE_TEST_SUITE_P(Computed, ElementStores, ::testing::ValuesIn(kComputed),
                         [](const auto& i) { return std::string(i.param.name); });

// An index out of bounds, of the value read or of the element written: 9 at
// the statement, or passed over under On Error Resume Next (in the caller too).
const Case kErrors[] = {
    {"OutOfBoundsEndsTheScript", "Sub Run()\n  Dim a(2), i\n  i = 1\n  a(i) = 4\n  i = 3\n  a(0) = a(i)\nEnd Sub\nRun",
     "error 9 at 6:3"},
    {"OutOfBoundsWrittenEndsTheScript", "Sub Run()\n  Dim a(2), i\n  i = -1\n  a(i) = \"x\"\nEnd Sub\nRun",
     "error 9 at 4:3"},
    {"OutOfBoundsResumed",
     "Sub Run()\n  Dim a(2), i, j\n  On Error Resume Next\n  i = 5: j = 1\n  a(j) = 7\n  a(j) = a(i)\n"
     "  Out.Echo Err.Number, a(j)\n  Err.Clear\n  a(i) = a(j)\n  Out.Echo Err.Number, a(j)\nEnd Sub\nRun",
     "9 7\n9 7\n"},
    {"OutOfBoundsResumedByTheCaller",
     "Sub Swap(ByRef a, i, j)\n  Dim t\n  t = a(i): a(i) = a(j): a(j) = t\n  Out.Echo \"not here\"\nEnd Sub\n"
     "Sub Run()\n  Dim v(2), n\n  On Error Resume Next\n  v(0) = \"x\": v(1) = \"y\"\n"
     "  For n = 0 To 2\n    Swap v, n, n + 1\n    Out.Echo n, Err.Number, v(0), v(1), v(2)\n    Err.Clear\n  Next\n"
     "End Sub\nRun",
     "not here\n0 0 y x \nnot here\n1 0 y  x\n2 9 y  x\n"},
};
INSTANTIATE_TEST_SUITE_P(Errors, ElementStores, ::testing::ValuesIn(kErrors),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace element_stores
