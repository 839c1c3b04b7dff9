// Elements of arrays in regions (NumCode.cpp): arrays of two indexes and
// names' arrays read and stored in the loops, each array found once in a
// run; what a script sees is what the usual ops give, where the region takes
// a statement and where it leaves one to them.
#include <gtest/gtest.h>

#include "ScriptOutput.h"

namespace region_arrays {

using script_output::Case;

class RegionArrays : public ::testing::TestWithParam<Case> {};

TEST_P(RegionArrays, Prints) { EXPECT_EQ(script_output::Printed(GetParam().code), GetParam().out) << GetParam().code; }

const Case kArrays[] = {
    // Tables of two indexes, a name's and a local's, read and stored in the
    // loops, their Integers overflowing into Long and Double as usual.
    {"TablesOfTwoIndexes",
     "Dim g(3, 4)\n"
     "Function Grid(n)\n"
     "  Dim i, j, s, t(3, 4)\n"
     "  For i = 0 To 3\n"
     "    For j = 0 To 4\n"
     "      g(i, j) = i * 10 + j\n"
     "      t(i, j) = g(i, j) * n\n"
     "    Next\n"
     "  Next\n"
     "  For i = 0 To 3\n"
     "    For j = 0 To 4\n"
     "      s = s + g(i, j) * 100 + t(i, j)\n"
     "    Next\n"
     "  Next\n"
     "  Grid = t(3, 4) & \" \" & TypeName(t(3, 4)) & \" \" & g(2, 3) & \" \" & s\n"
     "End Function\n"
     "Function Powers()\n"
     "  Dim p(1, 40), i\n"
     "  p(0, 0) = 1: p(1, 0) = 1\n"
     "  For i = 1 To 40\n"
     "    p(0, i) = p(0, i - 1) * 3\n"
     "    p(1, i) = p(1, i - 1) + p(0, i)\n"
     "  Next\n"
     "  Powers = TypeName(p(0, 9)) & TypeName(p(0, 10)) & TypeName(p(0, 19)) & TypeName(p(0, 20)) & \" \" & p(0, 40) & "
     "\" \" & p(1, 40)\n"
     "End Function\n"
     "Out.Echo Grid(2), Grid(1000), Grid(2.5)\n"
     "Out.Echo Powers()\n",
     "68 Integer 23 34680 34000 Long 23 374000 85 Double 23 34850\n"
     "IntegerLongLongDouble 1.21576654590569E+19 1.82364981885854E+19\n"},
    // An index out of bounds (or one index for two) raises 9 at its
    // statement, the statements before it done; resumed in the loop and by
    // the caller; and the error's place where nothing resumes it.
    {"BoundsAtTheirStatements",
     "Dim g(2, 3), n\n"
     "Sub Fill(rows, v)\n"
     "  Dim i, j\n"
     "  For i = 0 To rows\n"
     "    For j = 0 To 3\n"
     "      n = n + 1\n"
     "      g(i, j) = v\n"
     "    Next\n"
     "  Next\n"
     "End Sub\n"
     "Function Sum(rows)\n"
     "  Dim i, j, s, k\n"
     "  On Error Resume Next\n"
     "  For i = 0 To rows\n"
     "    For j = 0 To 4\n"
     "      s = s + g(i, j)\n"
     "      k = k + 1\n"
     "    Next\n"
     "  Next\n"
     "  Sum = s & \":\" & k & \":\" & Err.Number\n"
     "End Function\n"
     "Function OneIndex()\n"
     "  Dim i, s\n"
     "  For i = 0 To 2\n"
     "    s = s + g(i, 0)\n"
     "    s = s + g(i)\n"
     "  Next\n"
     "  OneIndex = s\n"
     "End Function\n"
     "On Error Resume Next\n"
     "Fill 4, 7\n"
     "Out.Echo Err.Number, n, g(2, 3), g(0, 0)\n"
     "Err.Clear\n"
     "Out.Echo Sum(2), Sum(3)\n"
     "n = OneIndex()\n"
     "Out.Echo Err.Number, n\n"
     "On Error GoTo 0\n"
     "Out.Echo Sum(1)\n"
     "Fill 3, 1\n",
     "9 13 7 7\n"
     "84:15:9 84:20:9\n"
     "9 13\n"
     "56:10:9\n"
     "error 9 at 7:7"},
    // Empty elements, Doubles, texts and Booleans read; stores over Doubles,
    // texts, objects (their end runs at the store) and arrays.
    {"ElementsOfOtherKinds",
     "Class Probe\n"
     "  Private Sub Class_Terminate()\n"
     "    Out.Echo \"gone\"\n"
     "  End Sub\n"
     "End Class\n"
     "Function Kinds()\n"
     "  Dim e(2, 2), i, j, s, c\n"
     "  e(1, 1) = 2.5\n"
     "  e(2, 0) = \"4\"\n"
     "  e(0, 2) = True\n"
     "  For i = 0 To 2\n"
     "    For j = 0 To 2\n"
     "      s = s + e(i, j)\n"
     "      If e(i, j) = 0 Then c = c + 1\n"
     "    Next\n"
     "  Next\n"
     "  Kinds = s & \" \" & TypeName(s) & \" \" & c & \" \" & TypeName(e(0, 0)) & \" \" & TypeName(e(2, 0))\n"
     "End Function\n"
     "Function Over()\n"
     "  Dim e(2, 2), i, j\n"
     "  e(1, 1) = 2.5\n"
     "  e(2, 0) = \"4\"\n"
     "  Set e(1, 2) = New Probe\n"
     "  e(0, 1) = Array(1, 2)\n"
     "  For i = 0 To 2\n"
     "    For j = 0 To 2\n"
     "      e(i, j) = i * 3 + j\n"
     "    Next\n"
     "  Next\n"
     "  Over = TypeName(e(1, 1)) & TypeName(e(2, 0)) & TypeName(e(1, 2)) & TypeName(e(0, 1)) & \" \" & e(2, 2) & e(1, "
     "2) & e(0, 1)\n"
     "End Function\n"
     "Out.Echo Kinds()\n"
     "Out.Echo Over()\n",
     "5.5 Double 6 Empty String\n"
     "gone\n"
     "IntegerIntegerIntegerInteger 851\n"},
    // A name's array made anew, grown, erased, replaced by a copy of another
    // (stored into, it is copied first) or by a number between the runs, and
    // hidden by a local Execute declares.
    {"NamesArraysChangedBetweenRuns",
     "Dim g(), x, other(1, 1)\n"
     "ReDim g(1, 2)\n"
     "Function Total(a, b)\n"
     "  Dim i, j, s\n"
     "  For i = 0 To a\n"
     "    For j = 0 To b\n"
     "      g(i, j) = i + j\n"
     "      s = s + g(i, j)\n"
     "    Next\n"
     "  Next\n"
     "  Total = s\n"
     "End Function\n"
     "Sub Local()\n"
     "  Execute \"Dim g(0, 1)\"\n"
     "  Dim j\n"
     "  For j = 0 To 1\n"
     "    g(0, j) = 5\n"
     "  Next\n"
     "  Out.Echo \"local\", g(0, 1)\n"
     "End Sub\n"
     "Out.Echo Total(1, 2)\n"
     "Execute \"ReDim g(3, 3)\"\n"
     "Out.Echo Total(3, 3), UBound(g, 1), UBound(g, 2), g(1, 1), g(0, 2)\n"
     "ExecuteGlobal \"ReDim Preserve g(3, 5)\"\n"
     "Out.Echo Total(3, 5), g(3, 5)\n"
     "Local\n"
     "Out.Echo g(0, 1)\n"
     "On Error Resume Next\n"
     "Erase g\n"
     "x = Total(0, 0)\n"
     "Out.Echo Err.Number\n"
     "Err.Clear\n"
     "g = other\n"
     "Out.Echo Total(1, 1), other(1, 1), g(1, 1)\n"
     "x = Total(1, 2)\n"
     "Out.Echo Err.Number, g(1, 1)\n"
     "Err.Clear\n"
     "g = 5\n"
     "x = Total(0, 0)\n"
     "Out.Echo Err.Number, g\n",
     "9\n"
     "48 3 3 2 2\n"
     "96 8\n"
     "local 5\n"
     "1\n"
     "9\n"
     "4  2\n"
     "9 2\n"
     "13 5\n"},
    // A copy of an array stored into; an array bound to a parameter by
    // reference read by its name while stored through the parameter (an
    // element read again after a store), by value; one array as two
    // parameters.
    {"ArraysSharedOrBoundByReference",
     "Dim a(1, 1), b, i0\n"
     "Sub Mark(v)\n"
     "  Dim i, j\n"
     "  For i = 0 To 1\n"
     "    For j = 0 To 1\n"
     "      b(i, j) = v + a(i, j)\n"
     "    Next\n"
     "  Next\n"
     "End Sub\n"
     "Sub Bump(p)\n"
     "  Dim i, j\n"
     "  For i = 0 To 1\n"
     "    For j = 0 To 1\n"
     "      p(i, j) = a(i, 0) + 1\n"
     "    Next\n"
     "  Next\n"
     "End Sub\n"
     "Sub Apart(ByVal p)\n"
     "  Dim i, j\n"
     "  For i = 0 To 1\n"
     "    For j = 0 To 1\n"
     "      p(i, j) = 100 + a(i, j)\n"
     "    Next\n"
     "  Next\n"
     "  i0 = p(1, 1)\n"
     "End Sub\n"
     "Sub Twin(x, y)\n"
     "  Dim i\n"
     "  For i = 0 To 3\n"
     "    x(i) = y(i) + 1\n"
     "    y(i) = x(i) * 2\n"
     "  Next\n"
     "End Sub\n"
     "a(0, 0) = 1: a(0, 1) = 2: a(1, 0) = 3: a(1, 1) = 4\n"
     "b = a\n"
     "Mark 10\n"
     "Out.Echo a(0, 0), b(0, 0), a(1, 1), b(1, 1)\n"
     "Bump a\n"
     "Out.Echo a(0, 0), a(0, 1), a(1, 0), a(1, 1)\n"
     "Apart a\n"
     "Out.Echo i0, a(1, 1)\n"
     "Dim v(3)\n"
     "Twin v, v\n"
     "Out.Echo Join(v, \",\")\n",
     "1 11 4 14\n"
     "2 3 4 5\n"
     "105 5\n"
     "2,2,2,2\n"},
    // Elements holding arrays read, and stored over.
    {"ArraysOfArrays",
     "Function Nested()\n"
     "  Dim m(1, 1), rows(1), i, j, s, x\n"
     "  m(0, 0) = Array(1, 2): m(1, 1) = Array(3, 4)\n"
     "  rows(0) = Array(5, 6): rows(1) = Array(7, 8)\n"
     "  For i = 0 To 1\n"
     "    For j = 0 To 1\n"
     "      x = m(i, j)\n"
     "      s = s + rows(i)(j)\n"
     "    Next\n"
     "  Next\n"
     "  For i = 0 To 1\n"
     "    For j = 0 To 1\n"
     "      m(i, j) = i + j + s\n"
     "    Next\n"
     "  Next\n"
     "  Nested = s & \" \" & TypeName(x) & \" \" & m(0, 0) & \" \" & m(1, 1) & \" \" & rows(1)(1)\n"
     "End Function\n"
     "Out.Echo Nested()\n",
     "26 Variant() 26 28 8\n"},
};
INSTANTIATE_TEST_SUITE_P(Arrays, RegionArrays, ::testing::ValuesIn(kArrays),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace region_arrays
