// Number functions that read elements of the script's global arrays (of one
// index and of two) and of arrays passed to their parameters: the values, types and errors of the usual calls, whether
// the loops that call them get native code at their first run, at their
// second or never; where an element, an index or the variable is not what a
// run takes, the call is made as usual from its outermost call.
#include <gtest/gtest.h>

#include <string>

#include "NativeStarts.h"
#include "ScriptOutput.h"

namespace number_elements {

using script_output::Case;

class NumberElements : public ::testing::TestWithParam<Case> {};

TEST_P(NumberElements, PrintWhatTheUsualCallsPrint) {
    const Case& c = GetParam();
    native_starts::ExpectAtEveryStart([](const char* s) { return script_output::PrintedOnLargeStack(s); }, c.code,
                                      c.out);
}

// The functions both array-parameter cases call: a binary search, a sum, a
// cell of two indexes, and the shapes a parameter's array may be read in.
#define ARRAY_PARAMETER_FUNCTIONS                                                                                      \
    "Dim nums(9), grid(2, 3), words(2), mixed(3)\n"                                                                    \
    "Function Find(list, lo, hi, key)\n"                                                                               \
    "  Dim mid\n"                                                                                                      \
    "  If lo > hi Then\n"                                                                                              \
    "    Find = -1\n"                                                                                                  \
    "    Exit Function\n"                                                                                              \
    "  End If\n"                                                                                                       \
    "  mid = (lo + hi) \\ 2\n"                                                                                         \
    "  If list(mid) = key Then\n"                                                                                      \
    "    Find = mid\n"                                                                                                 \
    "  ElseIf list(mid) < key Then\n"                                                                                  \
    "    Find = Find(list, mid + 1, hi, key)\n"                                                                        \
    "  Else\n"                                                                                                         \
    "    Find = Find(list, lo, mid - 1, key)\n"                                                                        \
    "  End If\n"                                                                                                       \
    "End Function\n"                                                                                                   \
    "Function SumTo(ByVal list, n)\n"                                                                                  \
    "  If n < 0 Then\n"                                                                                                \
    "    SumTo = 0\n"                                                                                                  \
    "  Else\n"                                                                                                         \
    "    SumTo = list(n) + SumTo(list, n - 1)\n"                                                                       \
    "  End If\n"                                                                                                       \
    "End Function\n"                                                                                                   \
    "Function Cell(g, r, c)\n"                                                                                         \
    "  Cell = g(r, c) * 2\n"                                                                                           \
    "End Function\n"                                                                                                   \
    "Function Twice(a, i)\n"                                                                                           \
    "  Twice = a(i) + a(i)\n"                                                                                          \
    "End Function\n"                                                                                                   \
    "Function Truthy(a, i)\n"                                                                                          \
    "  If a Then Truthy = a(i) Else Truthy = -a(i)\n"                                                                  \
    "End Function\n"                                                                                                   \
    "Function AsBoth(a, i)\n"                                                                                          \
    "  If i > 0 Then AsBoth = a(i) Else AsBoth = a\n"                                                                  \
    "End Function\n"                                                                                                   \
    "Function Outer(a, i)\n"                                                                                           \
    "  Outer = Twice(a, i) + 1\n"                                                                                      \
    "End Function\n"                                                                                                   \
    "Function Swap(a, b, n)\n"                                                                                         \
    "  If n = 0 Then Swap = a(0) - b(0) Else Swap = Swap(b, a, n - 1)\n"                                               \
    "End Function\n"                                                                                                   \
    "Function Peek(list, ByVal copy, i)\n"                                                                             \
    "  nums(i) = nums(i) + 100\n"                                                                                      \
    "  Peek = list(i) & \"/\" & copy(i)\n"                                                                             \
    "End Function\n"                                                                                                   \
    "Sub Local()\n"                                                                                                    \
    "  Dim own(4), i, s\n"                                                                                             \
    "  For i = 0 To 4: own(i) = i * i: Next\n"                                                                         \
    "  For i = 0 To 4: s = s & Find(own, 0, 4, i * i) & \" \": Next\n"                                                 \
    "  Out.Echo s, SumTo(own, 4)\n"                                                                                    \
    "End Sub\n"                                                                                                        \
    "Dim i, s, e, more0(0)\n"

const Case kCases[] = {
    // A tree in first-child and next-sibling arrays walked by recursion, called from the top level and
    // from a loop; an element passed straight to a call; elements that are Longs and Doubles, and
    // Integers at their edge (the sums into Longs, then Doubles), each result's type.
    {"TreeWalks",
     "Dim kid(9), sib(9), w(9)\n"
     "Function Depth(n)\n"
     "  Dim c, d, best\n"
     "  best = 0\n"
     "  c = kid(n)\n"
     "  Do While c >= 0\n"
     "    d = Depth(c)\n"
     "    If d > best Then best = d\n"
     "    c = sib(c)\n"
     "  Loop\n"
     "  Depth = best + 1\n"
     "End Function\n"
     "Function Weight(n)\n"
     "  Dim c, t\n"
     "  t = w(n)\n"
     "  c = kid(n)\n"
     "  Do While c >= 0\n"
     "    t = t + Weight(c)\n"
     "    c = sib(c)\n"
     "  Loop\n"
     "  Weight = t\n"
     "End Function\n"
     "Function FirstDepth(n)\n"
     "  If kid(n) < 0 Then\n"
     "    FirstDepth = 1\n"
     "  Else\n"
     "    FirstDepth = FirstDepth(kid(n)) + 1\n"
     "  End If\n"
     "End Function\n"
     "Sub Build(p)\n"
     "  Dim i\n"
     "  For i = 0 To 9\n"
     "    kid(i) = -1: sib(i) = -1: w(i) = p\n"
     "  Next\n"
     "  For i = 1 To 9\n"
     "    sib(i) = kid((i - 1) \\ 2)\n"
     "    kid((i - 1) \\ 2) = i\n"
     "  Next\n"
     "End Sub\n"
     "Build 1\n"
     "Out.Echo Depth(0), Weight(0), TypeName(Weight(0)), FirstDepth(0)\n"
     "Build 3277\n"
     "Out.Echo Weight(4), TypeName(Weight(4)), Weight(0), TypeName(Weight(0))\n"
     "Build 2147483647\n"
     "Out.Echo Weight(4), TypeName(Weight(4)), Weight(1), TypeName(Weight(1))\n"
     "Build 0.25\n"
     "Out.Echo Weight(0), TypeName(Weight(0))\n"
     "Build 2\n"
     "Dim j, s\n"
     "For j = 0 To 9\n"
     "  s = s + Depth(j) * 10 + Weight(j)\n"
     "Next\n"
     "Out.Echo s\n",
     "4 10 Integer 3\n"
     "6554 Integer 32770 Long\n"
     "4294967294 Double 12884901882 Double\n"
     "2.5 Double\n"
     "238\n"},
    // A grid of two indexes read by a recursion and by a loop's calls; an index out of bounds of
    // either dimension raises 9 at its line, resumed by the caller's On Error Resume Next with its
    // variable unchanged; an array of one index read with two and one of two with one raise 9 too.
    {"TwoIndexes",
     "Dim g(4, 3), flat(3)\n"
     "Function Around(x, y)\n"
     "  Around = g(x - 1, y) + g(x + 1, y) + g(x, y - 1) + g(x, y + 1)\n"
     "End Function\n"
     "Function Column(x, y)\n"
     "  If y < 0 Then\n"
     "    Column = 0\n"
     "  Else\n"
     "    Column = g(x, y) + Column(x, y - 1)\n"
     "  End If\n"
     "End Function\n"
     "Function Wrong(i)\n"
     "  Wrong = flat(i, 0)\n"
     "End Function\n"
     "Function Short(i)\n"
     "  Short = g(i)\n"
     "End Function\n"
     "Dim x, y, t\n"
     "For x = 0 To 4\n"
     "  For y = 0 To 3\n"
     "    g(x, y) = x * 10 + y\n"
     "  Next\n"
     "Next\n"
     "For x = 1 To 3\n"
     "  For y = 1 To 2\n"
     "    t = t + Around(x, y)\n"
     "  Next\n"
     "Next\n"
     "Out.Echo t, Column(4, 3), Column(2, 2)\n"
     "On Error Resume Next\n"
     "t = 7\n"
     "t = Column(5, 1)\n"
     "Out.Echo t, Err.Number\n"
     "Err.Clear\n"
     "t = Column(1, 4)\n"
     "Out.Echo t, Err.Number\n"
     "Err.Clear\n"
     "t = Around(0, 1)\n"
     "Out.Echo t, Err.Number\n"
     "Err.Clear\n"
     "t = Wrong(1)\n"
     "Out.Echo t, Err.Number\n"
     "Err.Clear\n"
     "t = Short(1)\n"
     "Out.Echo t, Err.Number\n"
     "On Error GoTo 0\n"
     "t = Column(2, 9)\n",
     "516 166 63\n"
     "7 9\n"
     "7 9\n"
     "7 9\n"
     "7 9\n"
     "7 9\n"
     "error 9 at 9:5"},
    // Elements a run does not take, as the usual calls compute them: Empty (0 in arithmetic,
    // Empty where returned), texts, Booleans, Null, a Currency, an object (438's, resumed), indexes
    // that are Doubles (rounded), texts and Booleans, negative indexes out of bounds.
    {"ElementsOfOtherKinds",
     "Dim a(7)\n"
     "Class Box\n"
     "End Class\n"
     "Function Plus(i)\n"
     "  Plus = a(i) + 1\n"
     "End Function\n"
     "Function Same(i)\n"
     "  Same = a(i)\n"
     "End Function\n"
     "Function Sum(n)\n"
     "  If n < 0 Then\n"
     "    Sum = 0\n"
     "  Else\n"
     "    Sum = a(n) + Sum(n - 1)\n"
     "  End If\n"
     "End Function\n"
     "a(1) = \"41\": a(2) = True: a(3) = Null: a(4) = CCur(2.5): a(5) = 6: a(6) = CByte(200)\n"
     "Dim i\n"
     "For i = 0 To 6\n"
     "  Out.Echo i, Plus(i), TypeName(Plus(i)), TypeName(Same(i))\n"
     "Next\n"
     "Dim e\n"
     "For i = 0 To 6\n"
     "  e = Same(i)\n"
     "  Out.Echo TypeName(e), e & \"\"\n"
     "Next\n"
     "Out.Echo Plus(4.5), Plus(5.5), Plus(\"5\"), Plus(False)\n"
     "a(3) = 0: a(2) = -2: a(1) = 1.5\n"
     "Out.Echo Sum(6), TypeName(Sum(6))\n"
     "Set a(7) = New Box\n"
     "On Error Resume Next\n"
     "i = 3\n"
     "i = Plus(7)\n"
     "Out.Echo i, Err.Number\n"
     "Err.Clear\n"
     "i = Plus(-1)\n"
     "Out.Echo i, Err.Number\n"
     "Err.Clear\n"
     "i = Plus(True)\n"
     "Out.Echo i, Err.Number\n",
     "0 1 Integer Empty\n"
     "1 42 Double String\n"
     "2 0 Integer Boolean\n"
     "3 Null Null Null\n"
     "4 3.5 Currency Currency\n"
     "5 7 Integer Integer\n"
     "6 201 Integer Byte\n"
     "Empty \n"
     "String 41\n"
     "Boolean True\n"
     "Null \n"
     "Currency 2.5\n"
     "Integer 6\n"
     "Byte 200\n"
     "3.5 201 7 1\n"
     "208 Double\n"
     "3 438\n"
     "3 9\n"
     "3 9\n"},
    // The array changed between calls: ReDim to other bounds and to two indexes, ReDim Preserve, Erase
    // (an element then raises 9), the variable assigned a number (13) and another array; the array
    // copied into another variable and stored into after; ExecuteGlobal declaring another global, and
    // one giving the array's name a new Dim; a caller whose own variable (a local, a class's field)
    // has the array's name, the function reading the global all the same.
    {"ArraysChangedBetweenCalls",
     "Dim v()\n"
     "Function At(i)\n"
     "  At = v(i) * 2\n"
     "End Function\n"
     "Function At2(i, j)\n"
     "  At2 = v(i, j) + 1\n"
     "End Function\n"
     "Function Total(n)\n"
     "  If n < 0 Then Total = 0 Else Total = v(n) + Total(n - 1)\n"
     "End Function\n"
     "Sub Shadow()\n"
     "  Dim v(2)\n"
     "  v(1) = 1000\n"
     "  Out.Echo At(1), Total(2)\n"
     "End Sub\n"
     "Class Holder\n"
     "  Public v\n"
     "  Sub Show()\n"
     "    v = Array(5, 5, 5)\n"
     "    Out.Echo At(1), Total(2)\n"
     "  End Sub\n"
     "End Class\n"
     "ReDim v(3)\n"
     "v(1) = 4: v(2) = 5: v(3) = 6\n"
     "Out.Echo At(1), Total(3)\n"
     "Shadow\n"
     "Dim h\n"
     "Set h = New Holder\n"
     "h.Show\n"
     "ReDim Preserve v(5)\n"
     "v(5) = 100\n"
     "Out.Echo At(5), Total(5)\n"
     "Dim keep\n"
     "keep = v\n"
     "v(5) = 7\n"
     "Out.Echo At(5), keep(5), Total(5)\n"
     "ExecuteGlobal \"Dim other(3)\"\n"
     "Out.Echo At(2), Total(5)\n"
     "ReDim v(2, 2)\n"
     "v(2, 1) = 8: v(2, 2) = 9: v(1, 1) = 32767\n"
     "Dim k\n"
     "For k = 0 To 2\n"
     "  Out.Echo At2(2, k), At2(k, 1), TypeName(At2(k, 1))\n"
     "Next\n"
     "On Error Resume Next\n"
     "Dim r\n"
     "r = 1\n"
     "r = At(1)\n"
     "Out.Echo r, Err.Number\n"
     "Err.Clear\n"
     "v = Array(3, 4)\n"
     "Out.Echo At(1), Total(1), Err.Number\n"
     "Erase v\n"
     "r = 1\n"
     "r = At(0)\n"
     "Out.Echo r, Err.Number\n"
     "Err.Clear\n"
     "v = 12\n"
     "r = At(0)\n"
     "Out.Echo r, Err.Number\n"
     "Err.Clear\n"
     "ExecuteGlobal \"Dim v(4)\"\n"
     "v(4) = 21\n"
     "Out.Echo At(4), Total(4), Err.Number\n",
     "8 15\n"
     "8 9\n"
     "8 9\n"
     "200 115\n"
     "14 100 22\n"
     "10 22\n"
     "1 1 Integer\n"
     "9 32768 Long\n"
     "10 9 Integer\n"
     "1 9\n"
     "8 7 0\n"
     "1 9\n"
     "1 13\n"
     "42 21 0\n"},
    // Arrays passed to parameters the function reads elements of (a global's, a procedure's own, of two indexes,
    // ByVal) and passes on to itself: the values and types of the usual calls, the array as it is at each call
    // (ReDim'd, assigned); one passed on to another function, or to another parameter, and one stored through
    // another name (ByRef seeing the store, ByVal its copy) the usual way.
    {"ArrayParameters",
     ARRAY_PARAMETER_FUNCTIONS
     "more0(0) = 4\n"
     "For i = 0 To 9: nums(i) = i * 3: Next\n"
     "s = \"\"\n"
     "For i = 0 To 30: s = s & Find(nums, 0, 9, i) & \" \": Next\n"
     "Out.Echo s\n"
     "Out.Echo SumTo(nums, 9), TypeName(SumTo(nums, 9))\n"
     "nums(9) = 32767\n"
     "Out.Echo SumTo(nums, 9), TypeName(SumTo(nums, 9)), Twice(nums, 9), TypeName(Twice(nums, 9))\n"
     "nums(8) = 0.5\n"
     "Out.Echo SumTo(nums, 9), TypeName(SumTo(nums, 9))\n"
     "nums(8) = 2147483647\n"
     "Out.Echo SumTo(nums, 9), TypeName(SumTo(nums, 9))\n"
     "For i = 0 To 11: grid(i Mod 3, i \\ 3) = i: Next\n"
     "s = 0\n"
     "For i = 0 To 11: s = s + Cell(grid, i Mod 3, i \\ 3): Next\n"
     "Out.Echo s\n"
     "Local\n"
     "Out.Echo Outer(nums, 2), Swap(nums, more0, 2), Swap(nums, more0, 3), Peek(nums, nums, 1)\n"
     "ReDim more(2)\n"
     "For i = 0 To 2: more(i) = 10 * i: Next\n"
     "Out.Echo Find(more, 0, 2, 20), SumTo(more, 2)\n"
     "ReDim Preserve more(3): more(3) = 30\n"
     "Out.Echo Find(more, 0, 3, 30), SumTo(more, 3)\n"
     "more = Array(5, 6, 7)\n"
     "Out.Echo Find(more, 0, 2, 7), SumTo(more, 2)",
     "0 -1 -1 1 -1 -1 2 -1 -1 3 -1 -1 4 -1 -1 5 -1 -1 6 -1 -1 7 -1 -1 8 -1 -1 9 -1 -1 -1 \n135 Integer\n32875 Long "
     "65534 Long\n32851.5 Double\n2147516498 Double\n132\n0 1 2 3 4  30\n13 -4 4 103/3\n2 30\n3 60\n2 18\n"},
    // Loops reading global arrays of one index: a scan for the least, a Do loop over two arrays, five
    // arrays in one loop, Double indexes rounded, a recursion inside the loop; elements that are Longs,
    // Doubles, texts, Empty, True and Null; the array ReDim'd (Preserve), Erased, replaced by a number
    // or by one of two indexes between the calls, indexes out of bounds (9) and no array (13) resumed
    // by the caller; names declared and a function replaced by ExecuteGlobal.
    {"LoopReads",
     "Dim st(5), other(5), a1(3), a2(3), a3(3), a4(3), a5(3), dyn(), r, e\n"
     "Function Oldest()\n"
     "  Dim k, best\n"
     "  best = 0\n"
     "  For k = 1 To 5\n"
     "    If st(k) < st(best) Then best = k\n"
     "  Next\n"
     "  Oldest = best\n"
     "End Function\n"
     "Function Spread()\n"
     "  Dim k, lo, hi\n"
     "  lo = st(0): hi = st(0)\n"
     "  k = 1\n"
     "  Do While k <= 5\n"
     "    If st(k) < lo Then lo = st(k)\n"
     "    If st(k) > hi Then hi = st(k)\n"
     "    If other(k) > hi Then hi = other(k)\n"
     "    k = k + 1\n"
     "  Loop\n"
     "  Spread = hi - lo\n"
     "End Function\n"
     "Function Five(n)\n"
     "  Dim k, t\n"
     "  For k = 0 To n\n"
     "    t = t + a1(k) + a2(k) * 2 + a3(k) * 3 + a4(k) * 4 + a5(k) * 5\n"
     "  Next\n"
     "  Five = t\n"
     "End Function\n"
     "Function Halves()\n"
     "  Dim k, t\n"
     "  For k = 0 To 9\n"
     "    t = t * 3 + st(k / 2)\n"
     "  Next\n"
     "  Halves = t\n"
     "End Function\n"
     "Function DynSum(n)\n"
     "  Dim k, t\n"
     "  t = 0\n"
     "  For k = 0 To n\n"
     "    t = t + dyn(k)\n"
     "  Next\n"
     "  DynSum = t\n"
     "End Function\n"
     "Function Nested(d)\n"
     "  Dim k, t\n"
     "  t = 0\n"
     "  For k = 0 To 2\n"
     "    If d > 0 Then t = t + Nested(d - 1)\n"
     "    t = t + st(k + d)\n"
     "  Next\n"
     "  Nested = t\n"
     "End Function\n"
     "For r = 0 To 5: st(r) = (r * 7 + 3) Mod 6: other(r) = r: Next\n"
     "Out.Echo Oldest(), Spread(), Nested(3), TypeName(Nested(3))\n"
     "For r = 0 To 3: a1(r) = r: a2(r) = r: a3(r) = r: a4(r) = r: a5(r) = 1: Next\n"
     "Out.Echo Five(3), Halves()\n"
     "st(2) = 32767: st(3) = 2147483647: st(4) = 0.5\n"
     "Out.Echo Oldest(), Spread(), TypeName(Spread()), Nested(2), TypeName(Nested(2))\n"
     "st(4) = \"zz\"\n"
     "Out.Echo Oldest()\n"
     "st(4) = Empty\n"
     "Out.Echo Oldest(), Spread()\n"
     "st(4) = True\n"
     "Out.Echo Oldest(), Spread()\n"
     "st(4) = Null\n"
     "Out.Echo Oldest(), TypeName(Spread())\n"
     "For r = 0 To 5: st(r) = 10 - r: Next\n"
     "ReDim dyn(4)\n"
     "For r = 0 To 4: dyn(r) = r * r: Next\n"
     "Out.Echo DynSum(4)\n"
     "ReDim Preserve dyn(7)\n"
     "dyn(7) = 100\n"
     "Out.Echo DynSum(4), DynSum(7)\n"
     "On Error Resume Next\n"
     "e = 5\n"
     "e = DynSum(8)\n"
     "Out.Echo e, Err.Number: Err.Clear\n"
     "e = 5\n"
     "e = Nested(4)\n"
     "Out.Echo e, Err.Number: Err.Clear\n"
     "ReDim dyn(2)\n"
     "e = DynSum(4)\n"
     "Out.Echo e, Err.Number: Err.Clear\n"
     "Out.Echo DynSum(2)\n"
     "Erase dyn\n"
     "e = DynSum(0)\n"
     "Out.Echo e, Err.Number: Err.Clear\n"
     "dyn = 7\n"
     "e = DynSum(0)\n"
     "Out.Echo e, Err.Number: Err.Clear\n"
     "ReDim dyn(1, 1)\n"
     "e = DynSum(0)\n"
     "Out.Echo e, Err.Number: Err.Clear\n"
     "On Error GoTo 0\n"
     "dyn = Array(1, 2.5, 3)\n"
     "Out.Echo DynSum(2), TypeName(DynSum(2))\n"
     "ExecuteGlobal \"Dim late\" & vbLf & \"late = 3\" & vbLf & \"ReDim dyn(3)\" & vbLf & \"dyn(3) = late\"\n"
     "Out.Echo DynSum(3), Oldest()\n"
     "ExecuteGlobal \"Function Oldest() : Oldest = -1 : End Function\"\n"
     "Out.Echo Oldest(), Spread()\n",
     "3 5 426 Integer\n"
     "80 92758\n"
     "4 2147483646.5 Double 8590360634.5 Double\n"
     "5\n"
     "4 2147483647\n"
     "4 2147483648\n"
     "5 Long\n"
     "30\n"
     "30 130\n"
     "5 9\n"
     "5 9\n"
     "5 9\n"
     "0\n"
     "5 9\n"
     "5 13\n"
     "5 9\n"
     "6.5 Double\n"
     "3 5\n"
     "-1 5\n"},
    // Elements of texts, Empty, Null and Booleans; bounds and counts of indexes wrong (9) and no array (13),
    // resumed by the caller; a parameter read as an array and as a value (a condition, the value returned).
    {"ArrayParametersTheUsualWay",
     ARRAY_PARAMETER_FUNCTIONS "For i = 0 To 9: nums(i) = i * 3: Next\n"
                               "more0(0) = 4\n"
                               "For i = 0 To 11: grid(i Mod 3, i \\ 3) = i: Next\n"
                               "words(0) = \"a\": words(1) = \"b\": words(2) = \"c\"\n"
                               "Out.Echo Twice(words, 1), Find(words, 0, 2, \"c\")\n"
                               "mixed(0) = 1: mixed(1) = Empty: mixed(2) = Null: mixed(3) = True\n"
                               "For i = 0 To 3: Out.Echo TypeName(Twice(mixed, i)), Twice(mixed, i): Next\n"
                               "On Error Resume Next\n"
                               "For i = 8 To 11\n"
                               "  e = Twice(nums, i)\n"
                               "  Out.Echo i, Err.Number, e: Err.Clear\n"
                               "Next\n"
                               "e = Cell(grid, 3, 0)\n"
                               "Out.Echo Err.Number: Err.Clear\n"
                               "e = Cell(nums, 1, 1)\n"
                               "Out.Echo Err.Number: Err.Clear\n"
                               "e = Twice(7, 0)\n"
                               "Out.Echo Err.Number: Err.Clear\n"
                               "e = Find(nums, 0, 99, 5)\n"
                               "Out.Echo Err.Number, e: Err.Clear\n"
                               "e = Truthy(nums, 1)\n"
                               "Out.Echo Err.Number, e: Err.Clear\n"
                               "Out.Echo UBound(AsBoth(nums, 0)), UBound(AsBoth(more0, 0))\n"
                               "On Error GoTo 0\n"
                               "For i = 1 To 3: Out.Echo AsBoth(nums, i), TypeName(AsBoth(nums, 0)): Next",
     "bb 2\nInteger 2\nInteger 0\nNull Null\nInteger -2\n8 0 48\n9 0 54\n10 9 54\n11 9 54\n9\n9\n13\n9 54\n13 54\n9 "
     "0\n3 Variant()\n6 Variant()\n9 Variant()\n"},
};
INSTANTIATE_TEST_SUITE_P(GlobalArrays, NumberElements, ::testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace number_elements
