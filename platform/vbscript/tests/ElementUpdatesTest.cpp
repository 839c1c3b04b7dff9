// Stores whose value is the element stored into with a number added,
// subtracted or multiplied (a(i) = a(i) + 1, d(k) = d(k) + 1, d.Item(k) =
// d.Item(k) + 1), in compiled bodies and at the top level: what a script
// sees is what the general store gives for every kind of element, index,
// key and value.
#include <gtest/gtest.h>

#include "ScriptOutput.h"

namespace element_updates {

using script_output::Case;

class ElementUpdates : public ::testing::TestWithParam<Case> {};

TEST_P(ElementUpdates, Prints) {
    EXPECT_EQ(script_output::Printed(GetParam().code, nullptr, true), GetParam().out) << GetParam().code;
}

const Case kArrays[] = {
    // A global array's elements updated from a Sub by +, - and *: an Integer becomes a Long past 32767, a Double
    // with a Double step, a Long past its range a Double.
    {"GlobalArrayFromProcedures",
     "Dim h(3), sig\n"
     "Sub Bump(k, by)\n"
     "  Dim i\n"
     "  For i = 1 To 3\n"
     "    h(k) = h(k) + by\n"
     "    h(k + 1) = h(k + 1) - by\n"
     "    h(0) = h(0) * 2\n"
     "  Next\n"
     "End Sub\n"
     "h(0) = 1: h(1) = 32760\n"
     "Bump 1, 2\n"
     "Out.Echo TypeName(h(1)), h(1), TypeName(h(2)), h(2), TypeName(h(0)), h(0)\n"
     "Bump 1, 1.5\n"
     "Out.Echo TypeName(h(1)), h(1), h(2), h(0)\n"
     "h(0) = 1073741824\n"
     "Bump 2, CLng(1)\n"
     "Out.Echo TypeName(h(0)), h(0), TypeName(h(2)), h(2), TypeName(h(3)), h(3)\n",
     "Integer 32766 Integer -6 Integer 8\n"
     "Double 32770.5 -10.5 64\n"
     "Double 8589934592 Double -7.5 Long -3\n"},
    // Elements of every kind updated at the top level: Empty as the Integer 0, a text, Null, a Boolean, a Long past
    // its range, a Byte, -32768, a date, a Double (the error of none resumed).
    {"ElementKindsAtTopLevel",
     "Dim a(9), i, s, n\n"
     "a(1) = \"5\": a(2) = Null: a(3) = True: a(4) = 2147483647: a(5) = CByte(7): a(6) = -32768: a(7) = #1/2/2000#\n"
     "a(8) = 2.5: n = 3\n"
     "On Error Resume Next\n"
     "For i = 0 To 9\n"
     "  a(i) = a(i) + n\n"
     "  If Err.Number <> 0 Then s = s & \" err\" & Err.Number: Err.Clear\n"
     "  a(i) = a(i) * n\n"
     "  a(i) = a(i) - 1\n"
     "Next\n"
     "For i = 0 To 9\n"
     "  s = s & \" \" & TypeName(a(i)) & \":\" & a(i)\n"
     "Next\n"
     "Out.Echo s\n",
     " Integer:8 Double:23 Null: Integer:5 Double:6442450949 Integer:29 Long:-98296 Double:109589 Double:15.5 "
     "Integer:8\n"},
    // Indexes out of bounds (9, resumed), a Double index rounded half to even, a text index, one index of an array
    // of two dimensions.
    {"IndexesAndBoundsResumed",
     "Dim a(4), m(2, 2), i, s, x\n"
     "On Error Resume Next\n"
     "For i = -1 To 6\n"
     "  a(i) = a(i) + i\n"
     "  s = s & \" \" & Err.Number\n"
     "  Err.Clear\n"
     "Next\n"
     "x = 2.5\n"
     "a(x) = a(x) + 10\n"
     "a(\"3\") = a(\"3\") + 100\n"
     "m(1) = m(1) + 1\n"
     "s = s & \" m\" & Err.Number\n"
     "Err.Clear\n"
     "x = 3.5\n"
     "a(x) = a(x) + 1000\n"
     "Out.Echo s, Join(a, \",\")\n",
     " 9 0 0 0 0 0 9 9 m9 0,1,12,103,1004\n"},
    // An array another variable shares is copied before its element is updated; an element passed by reference (the
    // array pinned) is updated where the parameter sees it.
    {"SharedAndPinnedArrays",
     "Dim a(3), b, c, i\n"
     "Sub Twice(v)\n"
     "  a(1) = a(1) + 1\n"
     "  v = v * 2\n"
     "End Sub\n"
     "For i = 0 To 3: a(i) = i: Next\n"
     "b = a\n"
     "For i = 0 To 3\n"
     "  a(i) = a(i) + 10\n"
     "Next\n"
     "Twice a(1)\n"
     "c = a\n"
     "a(2) = a(2) - 1\n"
     "Out.Echo Join(a, \",\"), Join(b, \",\"), Join(c, \",\")\n",
     "10,24,11,13 0,1,2,3 10,24,12,13\n"},
    // The array made anew while the loop runs: ReDim Preserve, ReDim, ReDim inside Execute, the variable made a
    // number (13, resumed) and then another array.
    {"ArrayRedimmedOrReplacedMidLoop",
     "Dim a(), i, s\n"
     "ReDim a(2)\n"
     "On Error Resume Next\n"
     "For i = 0 To 9\n"
     "  a(1) = a(1) + 1\n"
     "  If i = 2 Then ReDim Preserve a(5)\n"
     "  If i = 4 Then ReDim a(1)\n"
     "  If i = 5 Then Execute \"ReDim a(3): a(1) = 100\"\n"
     "  If i = 6 Then a = 5\n"
     "  If i = 7 Then s = s & \" [\" & a & \"]\": a = Array(7, 8)\n"
     "  If Err.Number <> 0 Then s = s & \" err\" & Err.Number & \"@\" & i: Err.Clear\n"
     "  If IsArray(a) Then s = s & \" \" & a(1)\n"
     "Next\n"
     "Out.Echo s\n",
     " 1 2 3 4  100 [5] err13@7 8 9 10\n"},
    // A procedure's own array and an array passed by reference (a copy of a shared one stored into).
    {"LocalAndParameterArrays",
     "Function Counts(n)\n"
     "  Dim c(4), i, k\n"
     "  For i = 1 To n\n"
     "    k = i Mod 5\n"
     "    c(k) = c(k) + 1\n"
     "    c(0) = c(0) - k\n"
     "  Next\n"
     "  Counts = Join(c, \",\")\n"
     "End Function\n"
     "Sub AddTo(arr, by)\n"
     "  Dim i\n"
     "  For i = 0 To UBound(arr)\n"
     "    arr(i) = arr(i) + by\n"
     "  Next\n"
     "End Sub\n"
     "Dim g(2), h\n"
     "AddTo g, 3\n"
     "h = g\n"
     "AddTo h, 0.5\n"
     "Out.Echo Counts(23), Join(g, \",\"), Join(h, \",\")\n",
     "-42,5,5,5,4 3,3,3 3.5,3.5,3.5\n"},
    // Stores whose value reads another element of the array (another index, the same index written another way): no
    // update in place.
    {"NotTheSameElement",
     "Dim a(5), i, j, k\n"
     "For i = 0 To 5: a(i) = i * 10: Next\n"
     "j = 1\n"
     "For i = 1 To 4\n"
     "  a(i) = a(j) + 1\n"
     "  a(i + 1) = a(i) + 1\n"
     "  a(j) = a(j + 1) - 1\n"
     "  a(2) = a(3) * 2\n"
     "  k = a(i)\n"
     "  a(k Mod 6) = a(k Mod 6) + 1\n"
     "Next\n"
     "Out.Echo Join(a, \",\")\n",
     "1,23,24,13,27,28\n"},
    // The value added of other kinds: a text of a number, Empty, a Double, a text that is none (13, resumed).
    {"OperandsOfEachKind",
     "Dim a(3), i, s, t, e\n"
     "s = \"2\": t = \"x\"\n"
     "On Error Resume Next\n"
     "For i = 0 To 3\n"
     "  a(i) = a(i) + s\n"
     "  a(i) = a(i) + e\n"
     "  a(i) = a(i) - i * 0.25\n"
     "  a(i) = a(i) + t\n"
     "  If Err.Number <> 0 Then a(3) = Err.Number: Err.Clear\n"
     "Next\n"
     "Out.Echo TypeName(a(0)), a(0), a(1), a(2), TypeName(a(3)), a(3)\n",
     "Double 2 1.75 1.5 Long 13\n"},
    // A class's array field updated in a method, each instance its own.
    {"FieldArrayOfAClass",
     "Class Tally\n"
     "  Private n(3)\n"
     "  Public Sub Add(k, by)\n"
     "    Dim i\n"
     "    For i = 1 To by\n"
     "      n(k) = n(k) + 1\n"
     "    Next\n"
     "  End Sub\n"
     "  Public Function Show()\n"
     "    Show = Join(n, \",\")\n"
     "  End Function\n"
     "End Class\n"
     "Dim t, u\n"
     "Set t = New Tally\n"
     "Set u = New Tally\n"
     "t.Add 1, 5\n"
     "u.Add 2, 3\n"
     "t.Add 1, 2\n"
     "Out.Echo t.Show(), u.Show()\n",
     ",7,, ,,3,\n"},
    // A name that Execute makes a local array halfway through the loop, and a global one that ExecuteGlobal stores
    // into.
    {"NameShadowedByExecute",
     "Dim h(2), i\n"
     "Sub S()\n"
     "  Dim i\n"
     "  For i = 1 To 3\n"
     "    h(1) = h(1) + 1\n"
     "    If i = 1 Then Execute \"Dim h(3): h(1) = 40\"\n"
     "  Next\n"
     "  Out.Echo \"inside\", h(1)\n"
     "End Sub\n"
     "S\n"
     "S\n"
     "Out.Echo \"global\", h(1)\n"
     "For i = 1 To 2\n"
     "  h(2) = h(2) + 5\n"
     "  If i = 1 Then ExecuteGlobal \"h(2) = 100\"\n"
     "Next\n"
     "Out.Echo h(2)\n",
     "inside 42\n"
     "inside 42\n"
     "global 2\n"
     "105\n"},
    // A global array updated by name from a Sub while the top level Erases it (a fixed one: its elements Empty; a
    // dynamic one: 9, resumed), a function ReDims it and gives the next index, or ReDim makes it smaller; a
    // function that ReDims or Erases the array as the operand or the index of the statement itself; a constant
    // that holds an array.
    {"GlobalArrayRemadeBetweenUpdates",
     "Const c = Array(1, 2)\n"
     "Dim f(3), g(), i, s, k\n"
     "Function Regrow()\n"
     "  ReDim g(5)\n"
     "  g(2) = 50\n"
     "  Regrow = 2\n"
     "End Function\n"
     "Function Drop()\n"
     "  Erase g\n"
     "  Drop = 1\n"
     "End Function\n"
     "Sub Step(i)\n"
     "  f(k) = f(k) + i\n"
     "  g(k) = g(k) + 1\n"
     "End Sub\n"
     "On Error Resume Next\n"
     "For i = 1 To 3\n"
     "  c(0) = c(0) + 1\n"
     "Next\n"
     "s = \"c:\" & c(0) & \":\" & Err.Number\n"
     "ReDim g(3)\n"
     "k = 2\n"
     "For i = 1 To 6\n"
     "  Step i\n"
     "  s = s & \" \" & Err.Number & \"=\"\n"
     "  Err.Clear\n"
     "  s = s & f(2) & \"/\"\n"
     "  If IsArray(g) Then s = s & UBound(g) & \",\" & g(k)\n"
     "  If i = 2 Then Erase f\n"
     "  If i = 3 Then k = Regrow()\n"
     "  If i = 4 Then k = Drop()\n"
     "  If i = 5 Then ReDim g(2)\n"
     "Next\n"
     "ReDim g(3)\n"
     "g(1) = 10\n"
     "g(1) = g(1) + Regrow()\n"
     "s = s & \" r\" & Err.Number & \":\" & g(1) & \",\" & g(2) & \",\" & UBound(g)\n"
     "Err.Clear\n"
     "g(Regrow()) = g(2) + 1\n"
     "s = s & \" i\" & Err.Number & \":\" & g(2)\n"
     "Err.Clear\n"
     "g(1) = g(1) + Drop()\n"
     "s = s & \" d\" & Err.Number\n"
     "Out.Echo s\n",
     "c:4:0 0=1/3,1 0=3/3,2 0=3/3,3 0=7/5,51 9=7/ 9=7/2,1 r0:12,50,5 i0:51 d9\n"},
    // A parameter bound to an element of another array that holds an array: its element updated where the caller
    // sees it (a copy made first, as another variable shares it), the outer array locked against ReDim (10).
    {"ParameterBoundToAnElement",
     "Dim outer(), keep\n"
     "ReDim outer(1)\n"
     "Sub Bump(p, n)\n"
     "  Dim j\n"
     "  On Error Resume Next\n"
     "  For j = 1 To n\n"
     "    p(1) = p(1) + j\n"
     "    If j = 2 Then ReDim outer(3)\n"
     "    If Err.Number <> 0 Then Out.Echo \"err\", Err.Number: Err.Clear\n"
     "  Next\n"
     "  Out.Echo \"in\", Join(p, \",\"), Join(outer(0), \",\")\n"
     "End Sub\n"
     "outer(0) = Array(1, 2, 3)\n"
     "keep = outer(0)\n"
     "Bump outer(0), 3\n"
     "Out.Echo Join(outer(0), \",\"), Join(keep, \",\")\n",
     "err 10\n"
     "in 1,8,3 1,8,3\n"
     "1,8,3 1,2,3\n"},
    // An element that is no number for many updates in a row (Null), then a number again.
    {"ManyMissesThenNumbers",
     "Dim a(2), i, s\n"
     "a(0) = Null\n"
     "For i = 1 To 150\n"
     "  If i = 100 Then a(0) = 0\n"
     "  a(0) = a(0) + 1\n"
     "  a(1) = a(1) + 1\n"
     "Next\n"
     "Out.Echo TypeName(a(0)), a(0), a(1)\n",
     "Integer 51 150\n"},
    // Values added that an operator computes, to a procedure's own array: a negated operator (the products past a Long's range Doubles), a division
    // by zero (11, resumed).
    {"ComputedOperandsOfALocalArray",
     "Function Local(n)\n"
     "  Dim c(2), i, z\n"
     "  On Error Resume Next\n"
     "  For i = 1 To n\n"
     "    c(i Mod 3) = c(i Mod 3) + i * 1000\n"
     "    c(0) = c(0) - i \\ z\n"
     "    c(1) = c(1) * -(i Mod 2 - 3)\n"
     "  Next\n"
     "  Local = TypeName(c(0)) & \":\" & c(0) & \" \" & TypeName(c(1)) & \":\" & c(1) & \" \" & c(2) & \" \" & "
     "Err.Number\n"
     "End Function\n"
     "Out.Echo Local(40)\n",
     "Long:273000 Double:5.00860090986582E+18 260000 11\n"},
};
INSTANTIATE_TEST_SUITE_P(Arrays, ElementUpdates, ::testing::ValuesIn(kArrays),
                         [](const auto& info) { return std::string(info.param.name); });

const Case kDictionaries[] = {
    // d(k) = d(k) + 1 (and * and -) over keys of each kind: 1 and "1" two keys, an Integer and a Long of one number
    // one key, Empty, a Double; a missing key added in order.
    {"DictionaryCountsByKeyKind",
     "Dim d, i, k, keys\n"
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "keys = Array(1, \"1\", CLng(1), 1.5, \"a\", \"b\", Empty, \"a\", 2, \"b\", CInt(2), \"1\")\n"
     "For i = 0 To 35\n"
     "  k = keys(i Mod 12)\n"
     "  d(k) = d(k) + 1\n"
     "  d(k) = d(k) * 2\n"
     "  d(k) = d(k) - 1\n"
     "Next\n"
     "For Each k In d.Keys\n"
     "  Out.Echo TypeName(k), \"[\" & k & \"]\", TypeName(d(k)), d(k)\n"
     "Next\n"
     "Out.Echo d.Count\n",
     "Integer [1] Integer 63\n"
     "String [1] Integer 63\n"
     "Double [1.5] Integer 7\n"
     "String [a] Integer 63\n"
     "String [b] Integer 63\n"
     "Empty [] Integer 7\n"
     "Integer [2] Integer 63\n"
     "7\n"},
    // Keys made with & in the loop, Exists then d(key) = d(key) + 1 or Add, and a key of one character counted
    // beside.
    {"DictionaryKeysMadeInTheLoop",
     "Dim d, i, prev, c, key, s\n"
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "prev = \"#\"\n"
     "For i = 1 To 60\n"
     "  c = CStr((i * 7) Mod 4)\n"
     "  key = prev & c\n"
     "  If d.Exists(key) Then\n"
     "    d(key) = d(key) + 1\n"
     "  Else\n"
     "    d.Add key, 1\n"
     "  End If\n"
     "  d(c) = d(c) + 1\n"
     "  prev = c\n"
     "Next\n"
     "For Each key In d.Keys: s = s & \" \" & key & \"=\" & d(key): Next\n"
     "Out.Echo d.Count, s\n",
     "9  #3=1 3=15 32=15 2=15 21=15 1=15 10=15 0=15 03=14\n"},
    // CompareMode 1: texts in other cases are one key, the first one added kept as it was written.
    {"DictionaryWithoutCase",
     "Dim d, w, i, s\n"
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "d.CompareMode = 1\n"
     "w = Array(\"Yes\", \"yes\", \"NO\", \"no\", \"YES\", \"No\", \"maybe\")\n"
     "For i = 0 To 20\n"
     "  d(w(i Mod 7)) = d(w(i Mod 7)) + i\n"
     "Next\n"
     "For Each i In d.Keys: s = s & \" \" & i & \"=\" & d(i): Next\n"
     "Out.Echo d.Count, s, d(\"yES\")\n",
     "3  Yes=78 NO=93 maybe=39 78\n"},
    // Items that are no numbers (a text, Null, an object: the errors resumed), a Long past its range, a key added by
    // the update; the dictionary's variable made Nothing (91) and then an array.
    {"DictionaryItemsOfOtherKinds",
     "Dim d, e, i, k, s, n\n"
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "d(\"t\") = \"abc\": d(\"n\") = Null: d(\"big\") = 2147483647: Set d(\"o\") = "
     "CreateObject(\"Scripting.Dictionary\")\n"
     "d(\"s\") = \"7\"\n"
     "On Error Resume Next\n"
     "For Each k In Array(\"t\", \"n\", \"big\", \"o\", \"s\", \"new\")\n"
     "  d(k) = d(k) + 1\n"
     "  s = s & \" \" & k & \":\" & Err.Number\n"
     "  Err.Clear\n"
     "Next\n"
     "Out.Echo s, IsNull(d(\"n\")), TypeName(d(\"big\")), d(\"big\"), TypeName(d(\"s\")), d(\"s\"), d(\"new\"), "
     "d.Count\n"
     "Set e = d\n"
     "Set d = Nothing\n"
     "d(\"x\") = d(\"x\") + 1\n"
     "Out.Echo Err.Number\n"
     "Err.Clear\n"
     "d = Array(1, 2)\n"
     "d(1) = d(1) + 5\n"
     "Out.Echo Join(d, \",\"), e.Count\n",
     " t:13 n:0 big:0 o:450 s:0 new:0 True Double 2147483648 Double 8 1 6\n"
     "91\n"
     "1,7 6\n"},
    // d.Item(k) = d.Item(k) + 1: a key made by an expression, a class's own Item property (its code runs), the With
    // object's Item, a variable that holds a dictionary and then an instance of the class, another key read than the
    // one stored.
    {"DictionaryItemMember",
     "Class Box\n"
     "  Private v(3)\n"
     "  Public Property Get Item(k)\n"
     "    Item = v(k) * 10\n"
     "  End Property\n"
     "  Public Property Let Item(k, x)\n"
     "    v(k) = x\n"
     "  End Property\n"
     "End Class\n"
     "Dim d, b, e, i, k, s\n"
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "Set b = New Box\n"
     "Set e = CreateObject(\"Scripting.Dictionary\")\n"
     "For i = 0 To 11\n"
     "  k = i Mod 3\n"
     "  d.Item(k) = d.Item(k) + 1\n"
     "  d.Item(\"t\" & k) = d.Item(\"t\" & k) + 2\n"
     "  b.Item(k) = b.Item(k) + 1\n"
     "  With d\n"
     "    .Item(CStr(k)) = .Item(CStr(k)) * 2 + 1\n"
     "  End With\n"
     "  e.Item(k) = e.Item(k) - 0.5\n"
     "  If i = 5 Then Set e = New Box\n"
     "Next\n"
     "d.Item(2) = 50\n"
     "d.Item(1) = d.Item(2) - 100\n"
     "For Each k In d.Keys: s = s & \" \" & TypeName(k) & k & \"=\" & d.Item(k): Next\n"
     "Out.Echo s, b.Item(0), b.Item(1), e.Item(0), e.Item(2)\n",
     " Integer0=4 Stringt0=8 String0=15 Integer1=-50 Stringt1=8 String1=15 Integer2=50 Stringt2=8 String2=15 11110 "
     "11110 -55 -55\n"},
    // Whole-number keys counted in a Sub, the key a local, a global and a literal: found by their numbers, as the
    // key found last, past the numbers kept (negative, large), after a Remove (added again, at the end, a Byte), a
    // Double of a whole number the same key as the Integer; items Empty, a text (13 resumed), a Long past its range
    // (a Double), a Double step; the name made to hold another dictionary; every key keeping its subtype.
    {"DictionaryWholeNumberKeys",
     "Dim d, e, g, s, i, k\n"
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "For i = 0 To 9: d.Add i, i * 10: Next\n"
     "d.Add -4, 0: d.Add 100000, 1: d(3) = Empty: d(4) = \"x\": d(5) = 2147483647\n"
     "Sub Count(n, by)\n"
     "  Dim j, m\n"
     "  On Error Resume Next\n"
     "  For j = 0 To n\n"
     "    m = j Mod 7\n"
     "    d(m) = d(m) + by\n"
     "    d(g) = d(g) - 1\n"
     "    d(9) = d(9) * 2\n"
     "    If Err.Number <> 0 Then s = s & \" e\" & m & \":\" & Err.Number: Err.Clear\n"
     "  Next\n"
     "End Sub\n"
     "On Error Resume Next\n"
     "g = CLng(-4): Count 6, 1\n"
     "g = 100000: Count 2, 0.5\n"
     "d.Remove 2: g = CByte(2): Count 0, 1\n"
     "g = 1.0: Count 1, CLng(3)\n"
     "k = \"1\": d(k) = d(k) + 1\n"
     "Set e = d\n"
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "g = CInt(0): Count 1, 1\n"
     "Out.Echo s\n"
     "s = \"\"\n"
     "For Each k In e.Keys: s = s & \" \" & TypeName(k) & \"[\" & k & \"]=\" & TypeName(e(k)) & \":\" & e(k): Next\n"
     "Out.Echo s, e.Count\n"
     "For Each k In d.Keys: Out.Echo TypeName(k), k, d(k): Next\n",
     " e4:13\n"
     " Integer[0]=Double:5.5 Integer[1]=Double:12.5 Integer[3]=Integer:1 Integer[4]=String:x "
     "Integer[5]=Double:2147483648 Integer[6]=Integer:61 Integer[7]=Integer:70 Integer[8]=Integer:80 "
     "Integer[9]=Long:737280 Integer[-4]=Integer:-7 Long[100000]=Integer:-2 Byte[2]=Integer:-1 String[1]=Integer:1 13\n"
     "Integer 0 -1\n"
     "Integer 9 0\n"
     "Integer 1 1\n"},
    // Text keys of every length up to 17 looked up with one byte changed at each place (none found) and as they are,
    // then counted by d(k) = d(k) + 1.
    {"DictionaryTextKeysByLength",
     "Dim d, i, j, k, n, hits, misses, base\n"
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "base = \"abcdefghijklmnopq\"\n"
     "For n = 0 To 17\n"
     "  For i = 0 To 9\n"
     "    k = Left(base, n)\n"
     "    If n > 0 Then k = Left(k, n - 1) & Chr(48 + i)\n"
     "    If Not d.Exists(k) Then d.Add k, n\n"
     "  Next\n"
     "Next\n"
     "hits = 0: misses = 0\n"
     "For n = 0 To 17\n"
     "  For i = 0 To 9\n"
     "    k = Left(base, n)\n"
     "    If n > 0 Then k = Left(k, n - 1) & Chr(48 + i)\n"
     "    For j = 1 To n\n"
     "      k = Left(k, j - 1) & \"#\" & Mid(k, j + 1)\n"
     "      If d.Exists(k) Then hits = hits + 1 Else misses = misses + 1\n"
     "      k = Left(k, j - 1) & Mid(base, j, 1) & Mid(k, j + 1)\n"
     "      If j = n Then k = Left(k, n - 1) & Chr(48 + i)\n"
     "      If d.Exists(k) Then hits = hits + 1 Else misses = misses + 1\n"
     "      d(k) = d(k) + 1\n"
     "    Next\n"
     "  Next\n"
     "Next\n"
     "Out.Echo d.Count, hits, misses, d(\"\"), d(\"a0\"), d(\"abcdefgh9\"), d(\"abcdefghijklmnop5\")\n",
     "171 1530 1530 0 4 18 34\n"},
    // Keys that are new texts each time (made by Mid and &, never a key's own text), compared without case: found
    // by their hashes or added by the update; a step that is an Integer, a text, then a Long (the items Doubles);
    // keys that are an array (13), Null, and a key whose item is a text (13), the errors resumed.
    {"DictionaryKeysNotFoundInPlace",
     "Dim d, i, k, s, y, parts\n"
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "d.CompareMode = 1\n"
     "parts = Array(\"ab\", \"AB\", \"cd\", \"Ab\")\n"
     "y = 2\n"
     "On Error Resume Next\n"
     "For i = 0 To 11\n"
     "  k = Mid(\"x\" & parts(i Mod 4), 2)\n"
     "  d(k) = d(k) + y\n"
     "  k = \"n\" & (i Mod 3)\n"
     "  d(k) = d(k) - 2\n"
     "  If i = 5 Then y = \"3\"\n"
     "  If i = 8 Then y = 2147483647\n"
     "Next\n"
     "k = Array(1): d(k) = d(k) + 1: s = s & \" arr\" & Err.Number: Err.Clear\n"
     "k = Null: d(k) = d(k) + 1: s = s & \" null\" & Err.Number: Err.Clear\n"
     "d(\"t\") = \"x\": k = \"t\" & \"\": d(k) = d(k) + 1: s = s & \" text\" & Err.Number: Err.Clear\n"
     "For Each k In d.Keys: s = s & \" \" & k & \"=\" & TypeName(d(k)) & \":\" & d(k): Next\n"
     "Out.Echo d.Count, s\n",
     "7  arr13 null0 text13 ab=Double:4294967310 n0=Integer:-8 n1=Integer:-8 cd=Double:2147483652 n2=Integer:-8 "
     "=Integer:1 t=String:x\n"},
    // A global dictionary's d(k) = d(k) + 2 in a Sub, where Execute makes d a local dictionary halfway through the
    // loop, and at the top level, where ExecuteGlobal puts another dictionary in d and changes n: each update is of
    // the dictionary the name holds then.
    {"DictionaryNameShadowedByExecute",
     "Dim d, g, i, n\n"
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "Set g = d\n"
     "n = 2\n"
     "Sub S()\n"
     "  Dim i\n"
     "  For i = 1 To 3\n"
     "    d(7) = d(7) + 2\n"
     "    If i = 1 Then Execute \"Dim d: Set d = CreateObject(\"\"Scripting.Dictionary\"\"): d(7) = 40\"\n"
     "  Next\n"
     "  Out.Echo \"inside\", d(7)\n"
     "End Sub\n"
     "S\n"
     "S\n"
     "Out.Echo \"global\", g(7), d(7)\n"
     "For i = 1 To 2\n"
     "  d(7) = d(7) + n\n"
     "  If i = 1 Then ExecuteGlobal \"Set d = CreateObject(\"\"Scripting.Dictionary\"\"): n = 10\"\n"
     "Next\n"
     "Out.Echo d(7), g(7)\n",
     "inside 44\n"
     "inside 44\n"
     "global 4 4\n"
     "10 6\n"},
    // Values added that an operator computes (a(i) = a(i) + n * n, d(k) = d(k) + n Mod 7, d.Item(k) = d.Item(k) -
    // -n): Integers past their range (Longs), Longs past theirs (Doubles), a division, an Empty operand; a division
    // by zero (11, resumed: the element as it was, a missing key added by the read), a text converted, a function's
    // name (called each time), Null.
    {"ComputedOperands",
     "Dim a(3), d, i, n, z, e, t, calls, s\n"
     "Function F()\n"
     "  calls = calls + 1\n"
     "  F = 3\n"
     "End Function\n"
     "Sub Tally(k)\n"
     "  a(k) = a(k) + n * n - 1\n"
     "  d(k) = d(k) + n Mod 7\n"
     "  d.Item(k) = d.Item(k) - -n\n"
     "End Sub\n"
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "On Error Resume Next\n"
     "n = 200: z = 0: t = \"5\"\n"
     "For i = 1 To 4\n"
     "  a(0) = a(0) + n * n\n"
     "  a(1) = a(1) + 1 \\ z\n"
     "  s = s & \" \" & Err.Number: Err.Clear\n"
     "  a(2) = a(2) + n / 8 - e Mod 3\n"
     "  a(3) = a(3) + t * 2 + F * 2\n"
     "  d(\"x\") = d(\"x\") + (n + 1) \\ 2\n"
     "  d(\"y\") = d(\"y\") - n Mod z\n"
     "  s = s & \" \" & Err.Number: Err.Clear\n"
     "  Tally i Mod 2\n"
     "  If i = 2 Then n = 32767\n"
     "  If i = 3 Then n = CLng(65536)\n"
     "Next\n"
     "s = s & \" | \" & TypeName(a(0)) & \":\" & a(0) & \" \" & TypeName(a(1)) & \" \" & TypeName(a(2)) & \":\" & a(2) "
     "& \" \" & TypeName(a(3)) & \":\" & a(3) & \" calls \" & calls\n"
     "For Each i In d.Keys: s = s & \" \" & i & \"=\" & TypeName(d(i)) & \":\" & d(i): Next\n"
     "e = Null\n"
     "a(2) = a(2) + e * 2\n"
     "s = s & \" n\" & IsNull(a(2))\n"
     "Out.Echo s\n",
     " 11 11 11 11 11 11 11 11 | Double:9663730879 Long Double:12337.875 Double:64 calls 4 x=Long:49352 y=Empty: "
     "1=Long:32971 0=Long:65742 nTrue\n"},
};
INSTANTIATE_TEST_SUITE_P(Dictionaries, ElementUpdates, ::testing::ValuesIn(kDictionaries),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace element_updates
