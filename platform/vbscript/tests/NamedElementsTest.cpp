// Elements of a name's array (a global's at the top level and in a
// procedure) read by an index that is itself a name: the values, types and
// errors the general reads give for every kind of index and element, and
// for a name that holds a dictionary, an array of two dimensions or Empty;
// and elements of a name's array stored by such names, and updated
// (a(k) = a(k) + y) by such names and literals.
#include <gtest/gtest.h>

#include <string>

#include "ScriptOutput.h"

namespace named_elements {

using script_output::Case;

class NamedElements : public ::testing::TestWithParam<Case> {};

TEST_P(NamedElements, Prints) {
    EXPECT_EQ(script_output::Printed(GetParam().code, nullptr, true), GetParam().out) << GetParam().code;
}

const Case kReads[] = {
    // a(k) read as a number (a(k) + 1) and as a value at the top level, and a(g) + 1 in a function, for indexes
    // that are whole numbers, Doubles rounded half to even, a text, out of bounds, a Long, True (-1) and Null; the
    // elements an Integer at its edge, a text and Empty; d(k) of a dictionary, m(k) of two dimensions (9) and e(k) of
    // Empty (13), the errors resumed.
    {"IndexThatIsAName",
     "Dim a(4), m(1, 1), d, e, k, s, v, g\n"
     "Function AtG()\n"
     "  AtG = a(g) + 1\n"
     "End Function\n"
     "For k = 0 To 4: a(k) = k * 10: Next\n"
     "a(3) = \"t\": a(4) = Empty: a(1) = 32767\n"
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "d(2) = 7: d(\"2\") = \"x\"\n"
     "On Error Resume Next\n"
     "For Each k In Array(0, 1.5, 2.5, \"1\", 3, 4, 5, -1, CLng(2), True, Null)\n"
     "  v = \"-\": v = a(k) + 1\n"
     "  s = s & \" \" & TypeName(v) & \":\" & v & \":\" & Err.Number\n"
     "  Err.Clear\n"
     "  v = \"-\": v = a(k)\n"
     "  s = s & \"/\" & TypeName(v) & Err.Number\n"
     "  Err.Clear\n"
     "  g = k: v = \"-\": v = AtG()\n"
     "  s = s & \"/\" & v & Err.Number\n"
     "  Err.Clear\n"
     "Next\n"
     "Out.Echo s\n"
     "s = \"\"\n"
     "For Each k In Array(2, \"2\", 3)\n"
     "  v = d(k)\n"
     "  s = s & \" \" & TypeName(v) & \":\" & v\n"
     "  v = m(k)\n"
     "  s = s & \" m\" & Err.Number\n"
     "  Err.Clear\n"
     "  v = e(k)\n"
     "  s = s & \" e\" & Err.Number\n"
     "  Err.Clear\n"
     "Next\n"
     "Out.Echo s, d.Count\n",
     " Integer:1:0/Integer0/10 Integer:21:0/Integer0/210 Integer:21:0/Integer0/210 Long:32768:0/Integer0/327680 "
     "String:-:13/String0/-13 Integer:1:0/Empty0/10 String:-:9/String9/-9 String:-:9/String9/-9 "
     "Integer:21:0/Integer0/210 String:-:9/String9/-9 String:-:94/String94/-94\n"
     " Integer:7 m9 e13 String:x m9 e13 Empty: m9 e13 3\n"},
};
INSTANTIATE_TEST_SUITE_P(Reads, NamedElements, ::testing::ValuesIn(kReads),
                         [](const auto& info) { return std::string(info.param.name); });

const Case kStores[] = {
    // a(k) = v by a name's index at the top level and in procedures (the index and the value names, slots), for
    // indexes whole, Doubles rounded half to even, a text, a Long, out of bounds (9), True (-1) and Null (94), the
    // errors resumed; values Null, a text, Empty and a Double; and a store into an array another variable shares.
    {"StoresByName",
     "Dim a(4), b, k, v, s, i\n"
     "Sub Put(j, x)\n"
     "  a(j) = x\n"
     "End Sub\n"
     "Sub PutK()\n"
     "  a(k) = v\n"
     "End Sub\n"
     "On Error Resume Next\n"
     "For Each k In Array(0, 1.5, 2.5, \"1\", CLng(3), 4, 5, -1, True, Null)\n"
     "  s = s & \" \"\n"
     "  For Each v In Array(Null, \"t\", Empty, 0.5, k & \"\")\n"
     "    Err.Clear: a(k) = v: s = s & Err.Number & TypeName(a(k))\n"
     "    Err.Clear: PutK: s = s & Err.Number\n"
     "    Err.Clear: Put k, v: s = s & Err.Number\n"
     "  Next\n"
     "Next\n"
     "For i = 0 To 4: s = s & \" \" & TypeName(a(i)) & \":\" & a(i): Next\n"
     "Out.Echo s\n"
     "b = a: i = 1: v = \"new\": a(i) = v: Put 3, 32767\n"
     "Out.Echo b(1), b(3), a(1), a(3), TypeName(a(3))\n",
     " 0Null000String000Empty000Double000String00 0Null000String000Empty000Double000String00 "
     "0Null000String000Empty000Double000String00 0Null000String000Empty000Double000String00 "
     "0Null000String000Empty000Double000String00 0Null000String000Empty000Double000String00 9999999999 9999999999 "
     "9999999999 94949494949494949494 String:0 String:1 String:2.5 String:3 String:4\n1 3 new 32767 Integer\n"},
    // A store over an element holding an object ends it (at the top level and in a procedure), over an array
    // drops it; an index or a value that is a function (called with no parentheses) ReDims or Erases the array.
    {"StoresOverObjectsAndCalls",
     "Class K\n"
     "  Public name\n"
     "  Private Sub Class_Terminate(): Out.Echo \"end \" & name: End Sub\n"
     "End Class\n"
     "Dim a(2), d(), k, v, o\n"
     "Function F()\n"
     "  ReDim d(0): F = 0\n"
     "End Function\n"
     "Function G()\n"
     "  Erase d: G = 1\n"
     "End Function\n"
     "Sub Over()\n"
     "  a(k) = v\n"
     "End Sub\n"
     "Set o = New K: o.name = \"one\": Set a(1) = o: Set o = Nothing\n"
     "k = 1: v = \"x\": a(k) = v\n"
     "Out.Echo \"after\", a(1)\n"
     "Set o = New K: o.name = \"two\": Set a(2) = o: Set o = Nothing\n"
     "k = 2: v = 5: Over\n"
     "Out.Echo \"after\", a(2)\n"
     "a(0) = Array(1, 2): k = 0: v = Empty: a(k) = v\n"
     "Out.Echo TypeName(a(0))\n"
     "On Error Resume Next\n"
     "ReDim d(3): d(F) = 7\n"
     "Out.Echo Err.Number, UBound(d), d(0)\n"
     "Err.Clear: ReDim d(3): d(1) = G\n"
     "Out.Echo Err.Number\n",
     "end one\nafter x\nend two\nafter 5\nEmpty\n0 0 7\n9\n"},
    // Stores by name through a by-reference parameter that holds another array's element (from Execute), into an
    // array while a by-reference parameter holds one of its elements, and after ExecuteGlobal gives the name anew.
    {"StoresThroughReferences",
     "Dim outer(1), k, v, s\n"
     "Sub Inner(p)\n"
     "  Execute \"p(k) = v\"\n"
     "End Sub\n"
     "Sub Pinned(q)\n"
     "  outer(k) = v\n"
     "  q = q & \"!\"\n"
     "End Sub\n"
     "outer(1) = Array(1, 2, 3)\n"
     "k = 2: v = \"z\": Inner outer(1)\n"
     "Out.Echo Join(outer(1), \",\")\n"
     "k = 0: v = \"p\": Pinned outer(0)\n"
     "Out.Echo outer(0)\n"
     "Dim arr: arr = Array(4, 5, 6)\n"
     "ExecuteGlobal \"Sub Put2(): arr(k) = v: End Sub\"\n"
     "k = 1: v = 50: Put2\n"
     "arr = Array(7, 8): Put2\n"
     "ExecuteGlobal \"Dim arr: arr = Array(9, 9)\"\n"
     "Put2\n"
     "Out.Echo Join(arr, \",\")\n",
     "1,2,z\np!\n9,50\n"},
};
INSTANTIATE_TEST_SUITE_P(Stores, NamedElements, ::testing::ValuesIn(kStores),
                         [](const auto& info) { return std::string(info.param.name); });

const Case kUpdates[] = {
    // a(k) = a(k) op y of a global array at the top level and in a Sub, the index a parameter, a literal or a name,
    // the step a literal, a parameter or a name: Empty the Integer 0, an Integer past its range a Long, a Long past
    // its range a Double, a Double, a text element or step taken as a number, an Empty step, an Integer product past
    // its range.
    {"UpdatesByLeaves",
     "Dim a(5), b, k, y, s, i\n"
     "Function Show()\n"
     "  Dim j, t\n"
     "  For j = 0 To 5: t = t & \" \" & TypeName(a(j)) & \":\" & a(j): Next\n"
     "  Show = t\n"
     "End Function\n"
     "Sub Up(j, by)\n"
     "  a(j) = a(j) + by\n"
     "  a(j) = a(j) - 1\n"
     "  a(0) = a(0) + by\n"
     "  a(k) = a(k) * y\n"
     "End Sub\n"
     "a(1) = 32766: a(2) = 2147483646: a(3) = 1.5: a(4) = \"7\"\n"
     "k = 5: y = 3\n"
     "Up 1, 1\n"
     "Up 1, 2\n"
     "Out.Echo Show()\n"
     "k = 2: y = 2\n"
     "Up 2, 1\n"
     "Out.Echo Show()\n"
     "k = 3: y = 0.5\n"
     "Up 3, 2.25\n"
     "Out.Echo Show()\n"
     "k = 4: y = \"2\"\n"
     "Up 4, 1\n"
     "Out.Echo Show()\n"
     "k = 1: y = CLng(-1)\n"
     "a(k) = a(k) * y: a(0) = a(0) - y: a(5) = a(5) + k\n"
     "Out.Echo Show()\n"
     "y = Empty: a(k) = a(k) + y: a(5) = a(5) * y\n"
     "Out.Echo Show()\n"
     "a(0) = -32768: y = -1: a(0) = a(0) * y\n"
     "a(1) = 32767: a(1) = a(1) * a(1)\n"
     "Out.Echo Show()\n",
     " Integer:3 Long:32767 Long:2147483646 Double:1.5 String:7 Integer:0\n"
     " Integer:4 Long:32767 Double:4294967292 Double:1.5 String:7 Integer:0\n"
     " Double:6.25 Long:32767 Double:4294967292 Double:1.375 String:7 Integer:0\n"
     " Double:7.25 Long:32767 Double:4294967292 Double:1.375 Double:14 Integer:0\n"
     " Double:8.25 Long:-32767 Double:4294967292 Double:1.375 Double:14 Integer:1\n"
     " Double:8.25 Long:-32767 Double:4294967292 Double:1.375 Double:14 Integer:0\n"
     " Long:32768 Long:1073676289 Double:4294967292 Double:1.375 Double:14 Integer:0\n"},
    // Updates the in-place path leaves alone: an array another variable shares (copied), an element bound to a by-
    // reference parameter, an index or a step that is a function (called twice as an index; one that ReDims or Erases
    // the array), out of bounds (9, resumed here and by the caller of a Sub), an erased array, two dimensions, a
    // variable holding Empty (13), a Double index rounded, a dictionary by name, an element holding an object with a
    // default property (the store ends the object), a Null step.
    {"UpdatesThatTakeTheGeneralWay",
     "Class Box\n"
     "  Public v, name\n"
     "  Public Default Property Get Value(): Value = v: End Property\n"
     "  Private Sub Class_Terminate(): Out.Echo \"end \" & name: End Sub\n"
     "End Class\n"
     "Dim a(3), w(), m(1, 1), e, d, b, k, y, calls, s\n"
     "Function F()\n"
     "  calls = calls + 1: F = 1\n"
     "End Function\n"
     "Function Grow()\n"
     "  ReDim Preserve w(5): Grow = 10\n"
     "End Function\n"
     "Function Gone()\n"
     "  Erase w: Gone = 1\n"
     "End Function\n"
     "Sub Twice(p)\n"
     "  a(k) = a(k) + 1\n"
     "  p = p * 10\n"
     "  a(k) = a(k) + y\n"
     "End Sub\n"
     "Sub Far()\n"
     "  a(k) = a(k) + 1\n"
     "  s = s & \" far\"\n"
     "End Sub\n"
     "k = 1: y = 2\n"
     "b = a: a(k) = a(k) + y: a(k) = a(k) + 1\n"
     "Out.Echo TypeName(b(1)), a(1)\n"
     "Twice a(1)\n"
     "Out.Echo a(1)\n"
     "calls = 0: a(F) = a(F) + 1\n"
     "Out.Echo calls, a(1)\n"
     "ReDim w(2): k = 2: w(k) = 5\n"
     "w(k) = w(k) + Grow\n"
     "Out.Echo UBound(w), w(2)\n"
     "On Error Resume Next\n"
     "w(k) = w(k) + Gone\n"
     "Out.Echo Err.Number: Err.Clear\n"
     "k = 7: a(k) = a(k) + 1\n"
     "Out.Echo Err.Number: Err.Clear\n"
     "k = 1: w(k) = w(k) + 1\n"
     "Out.Echo Err.Number: Err.Clear\n"
     "m(k) = m(k) + 1\n"
     "Out.Echo Err.Number: Err.Clear\n"
     "e(k) = e(k) + 1\n"
     "Out.Echo Err.Number: Err.Clear\n"
     "k = 7: Far\n"
     "Out.Echo Err.Number, s: Err.Clear\n"
     "k = 1.5: a(k) = a(k) + 1\n"
     "Out.Echo Err.Number, a(2): Err.Clear\n"
     "On Error GoTo 0\n"
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "k = \"x\": d(k) = d(k) + y: d(k) = d(k) + y\n"
     "Out.Echo d(k), d.Count\n"
     "Set e = New Box: e.v = 4: e.name = \"box\"\n"
     "Set a(3) = e: Set e = Nothing\n"
     "k = 3: a(k) = a(k) + y\n"
     "Out.Echo TypeName(a(3)), a(3)\n"
     "a(k) = a(k) + 1: a(k) = a(k) + 1\n"
     "Out.Echo a(k)\n"
     "y = Null: a(k) = a(k) + y\n"
     "Out.Echo TypeName(a(k))\n",
     "Empty 3\n"
     "42\n"
     "2 43\n"
     "5 15\n"
     "9\n"
     "9\n"
     "9\n"
     "9\n"
     "13\n"
     "9 \n"
     "0 1\n"
     "4 1\n"
     "end box\n"
     "Integer 6\n"
     "8\n"
     "Null\n"},
    // Steps that are Integer literals (+, - and *), the index a parameter or a name: Empty the Integer 0, an
    // Integer past its range a Long, a Long past its range a Double, a Double, a text and Null elements, a Double
    // and a text index, out of bounds (9, in the Sub resumed by its caller), an array another variable shares
    // (copied), the array made anew by ReDim, of two dimensions (9), a name holding no array (13).
    {"IntegerLiteralSteps",
     "Dim a, b, k, s\n"
     "ReDim a(4)\n"
     "Function Show()\n"
     "  Dim j, t\n"
     "  For j = 0 To UBound(a): t = t & \" \" & TypeName(a(j)) & \":\" & a(j): Next\n"
     "  Show = t\n"
     "End Function\n"
     "Sub Steps(j)\n"
     "  a(j) = a(j) + 2\n"
     "  a(j) = a(j) - 1\n"
     "  a(j) = a(j) * 3\n"
     "End Sub\n"
     "a(1) = 32766: a(2) = CLng(2147483000): a(3) = 1.5: a(4) = \"7\"\n"
     "For k = 0 To 4: Steps k: Next\n"
     "Out.Echo Show()\n"
     "k = 0: a(k) = a(k) - 32000: s = TypeName(a(k)): a(k) = a(k) - 1000\n"
     "k = 1: a(k) = a(k) * 2\n"
     "k = 2.5: a(k) = a(k) + 1\n"
     "k = \"3\": a(k) = a(k) + 1\n"
     "a(4) = Null: k = 4: a(k) = a(k) + 1\n"
     "Out.Echo s & Show()\n"
     "On Error Resume Next\n"
     "s = \"\"\n"
     "k = 5: a(k) = a(k) + 1: s = s & Err.Number & \" \": Err.Clear\n"
     "Steps -1: s = s & Err.Number & \" \": Err.Clear\n"
     "b = a: k = 1: a(k) = a(k) + 1: s = s & b(1) & \" \" & a(1) & \" \"\n"
     "ReDim a(2): k = 2: a(k) = a(k) + 1: Steps 2: s = s & TypeName(a(2)) & a(2) & \" \"\n"
     "ReDim a(1, 1): k = 1: a(k) = a(k) + 1: s = s & Err.Number & \" \": Err.Clear\n"
     "Steps 1: s = s & Err.Number & \" \": Err.Clear\n"
     "a = 7: k = 0: a(k) = a(k) + 1: s = s & Err.Number & \" \" & a: Err.Clear\n"
     "Out.Echo s\n",
     " Integer:3 Long:98301 Double:6442449003 Double:7.5 Double:24\n"
     "Integer Long:-32997 Long:196602 Double:6442449004 Double:8.5 Null:\n"
     "9 9 196602 196603 Integer6 9 9 13 7\n"},
    // One Sub's updates of a name that holds a dictionary, then an array, then an array made anew, then a dictionary
    // again.
    {"NameHoldingADictionaryThenAnArray",
     "Dim h, k, i, s\n"
     "Sub Bump()\n"
     "  h(k) = h(k) + 1\n"
     "  h(1) = h(1) + k\n"
     "End Sub\n"
     "k = 1\n"
     "Set h = CreateObject(\"Scripting.Dictionary\")\n"
     "For i = 1 To 3: Bump: Next\n"
     "s = h(1) & \" \" & h.Count\n"
     "h = Array(0, 5, 0)\n"
     "For i = 1 To 2: Bump: Next\n"
     "s = s & \" \" & Join(h, \",\")\n"
     "ReDim h(1)\n"
     "k = 0: Bump: h(0) = 7: h(1) = 0: Bump\n"
     "s = s & \" \" & Join(h, \",\")\n"
     "Set h = CreateObject(\"Scripting.Dictionary\")\n"
     "Bump\n"
     "Out.Echo s, h(0), h(1), h.Count\n",
     "6 1 0,9,0 8,0 1 0 2\n"},
};
INSTANTIATE_TEST_SUITE_P(Updates, NamedElements, ::testing::ValuesIn(kUpdates),
                         [](const auto& info) { return std::string(info.param.name); });

const Case kLeafStores[] = {
    // a(k) = literal and a(k) = v by a name's index: over a text, an array and an object (ended), into an array
    // another variable shares; a text stored keeps its own value while the variable it came from grows and is stored
    // over; reads a(k) + 1 of Integer, Long and Empty elements; an erased array, out of bounds and a text index.
    {"StoresOfLiteralsAndTexts",
     "Class Box\n"
     "  Public name\n"
     "  Private Sub Class_Terminate(): Out.Echo \"end \" & name: End Sub\n"
     "End Class\n"
     "Dim a(3), w(), never(), b, k, v, s, o, t\n"
     "Sub Zero(j)\n"
     "  a(j) = 0\n"
     "  a(k) = 2.5\n"
     "End Sub\n"
     "Function Sum()\n"
     "  Sum = a(k) + 1\n"
     "End Function\n"
     "a(0) = \"text\": a(1) = Array(1): k = 2\n"
     "Zero 0: Zero 1\n"
     "Out.Echo TypeName(a(0)), TypeName(a(1)), a(2)\n"
     "Set o = New Box: o.name = \"b\": Set a(3) = o: Set o = Nothing\n"
     "k = 3: a(k) = 7\n"
     "Out.Echo \"after\", a(3)\n"
     "b = a: a(k) = 1: Out.Echo b(3), a(3)\n"
     "v = \"ab\": a(k) = v: v = v & \"c\": Out.Echo a(3), v\n"
     "s = a(k): a(k) = v: Out.Echo s, a(3)\n"
     "a(k) = 5: t = a(k) + 1: Out.Echo s, a(3), t, Sum()\n"
     "k = CLng(2): a(k) = 3: Out.Echo a(2) + 1, Sum()\n"
     "a(k) = Empty: Out.Echo TypeName(a(k) + 1), Sum()\n"
     "ReDim w(1): Erase w\n"
     "On Error Resume Next\n"
     "w(k) = 0: Out.Echo Err.Number: Err.Clear\n"
     "t = \"-\": t = w(k) + 1: Out.Echo Err.Number, t: Err.Clear\n"
     "t = \"-\": t = never(k) + 1: never(k) = 1: never(k) = never(k) + 1: Out.Echo Err.Number, t: Err.Clear\n"
     "k = 9: a(k) = 0: Out.Echo Err.Number: Err.Clear\n"
     "k = -1: v = \"z\": a(k) = v: Out.Echo Err.Number: Err.Clear\n"
     "t = \"-\": t = a(k) + 1: Out.Echo Err.Number, t: Err.Clear\n"
     "t = \"-\": t = Sum(): Out.Echo Err.Number, t: Err.Clear\n"
     "k = \"1\": t = a(k) + 1: a(k) = 4: Out.Echo Err.Number, t, a(1): Err.Clear\n",
     "Integer Integer 2.5\n"
     "end b\n"
     "after 7\n"
     "7 1\n"
     "ab abc\n"
     "ab abc\n"
     "ab 5 6 6\n"
     "4 4\n"
     "Integer 1\n"
     "9\n"
     "9 -\n"
     "9 -\n"
     "9\n"
     "9\n"
     "9 -\n"
     "9 -\n"
     "0 1 4\n"},
    // Updates, stores and reads of a constant's array by a name's index, in a Sub and at the top level.
    {"ConstantArray",
     "Const c = Array(1, 2)\n"
     "Dim k, v, s\n"
     "Sub Touch()\n"
     "  c(k) = c(k) + 1\n"
     "  s = s & \" \" & Err.Number: Err.Clear\n"
     "  c(k) = 5\n"
     "  s = s & \" \" & Err.Number: Err.Clear\n"
     "  c(k) = v\n"
     "  s = s & \" \" & Err.Number: Err.Clear\n"
     "  s = s & \" \" & (c(k) + 1)\n"
     "End Sub\n"
     "On Error Resume Next\n"
     "k = 1: v = 9\n"
     "Touch\n"
     "c(k) = c(k) + 1: s = s & \" \" & Err.Number: Err.Clear\n"
     "c(k) = 5: s = s & \" \" & Err.Number: Err.Clear\n"
     "c(k) = v: s = s & \" \" & Err.Number: Err.Clear\n"
     "Out.Echo s, c(0), c(1), c(k) + 1\n",
     " 0 0 0 10 0 0 0 1 9 10\n"},
};
INSTANTIATE_TEST_SUITE_P(LeafStores, NamedElements, ::testing::ValuesIn(kLeafStores),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace named_elements
