// Elements of a name's array (a global's at the top level and in a
// procedure) read by an index that is itself a name: the values, types and
// errors the general reads give for every kind of index and element, and
// for a name that holds a dictionary, an array of two dimensions or Empty;
// and elements of a name's array stored by such names.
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

} // namespace named_elements
