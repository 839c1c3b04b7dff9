// Regions run as native code (NativeCode.cpp): what a script prints is what
// the threaded ops print, whether each region gets its native code at its
// first run (from its ops' general code), at its second (from the code kept
// for the kinds of operands its first run met) or never; where the native
// code cannot go on in the middle of a loop (a result that overflows, an
// operand of another kind, an index out of bounds, a call that gives up) the
// region leaves as the threaded code does.
#include <gtest/gtest.h>

#include <string>

#include "NativeCode.h"
#include "ScriptOutput.h"

namespace native_regions {

using script_output::Case;

// What code prints where each region is to get its native code at its run
// `after` (0: never), and whether some region got it.
std::string PrintedNativeAfter(unsigned after, const char* code, bool& built) {
    unsigned& runs = vbscript::NativeAfterDefault();
    const unsigned was = runs;
    const uint64_t before = vbscript::NativeRegionsBuilt();
    runs = after;
    std::string out = script_output::Printed(code);
    runs = was;
    built = vbscript::NativeRegionsBuilt() > before;
    return out;
}

class NativeRegions : public ::testing::TestWithParam<Case> {};

TEST_P(NativeRegions, PrintWhatTheThreadedCodePrints) {
    const Case& c = GetParam();
    for (unsigned after : {1u, 2u, 0u}) {
        bool built = false;
        EXPECT_EQ(PrintedNativeAfter(after, c.code, built), c.out) << "native code at run " << after;
        EXPECT_EQ(built, after != 0) << "native code at run " << after;
    }
}

const Case kCases[] = {
    // Products and differences that overflow Integer into Long and Long into Double in the middle of
    // a loop (the region leaves there, the statement makes the Double), and Doubles from the start.
    {"IntegerLongDoubleOverflowMidLoop",
     "Dim k(40)\n"
     "Function Grow(x, f, n)\n"
     "  Dim i\n"
     "  For i = 1 To n\n"
     "    x = x * f\n"
     "    k(i) = x\n"
     "  Next\n"
     "  Grow = x\n"
     "End Function\n"
     "Function Kinds(n)\n"
     "  Dim i, s\n"
     "  For i = 1 To n\n"
     "    s = s & Left(TypeName(k(i)), 1)\n"
     "  Next\n"
     "  Kinds = s\n"
     "End Function\n"
     "Function Steps(x, d, n)\n"
     "  Dim i\n"
     "  i = 0\n"
     "  Do While i < n\n"
     "    x = x - d\n"
     "    i = i + 1\n"
     "    k(i) = x\n"
     "  Loop\n"
     "  Steps = x\n"
     "End Function\n"
     "Out.Echo Grow(1, 3, 24), Kinds(24)\n"
     "Out.Echo Grow(2.5, 3, 4), Kinds(4)\n"
     "Out.Echo Grow(-1, 3, 24), Kinds(24)\n"
     "Out.Echo Grow(1, -2, 33), Kinds(33)\n"
     "Out.Echo Steps(-32700, 20, 6), Kinds(6)\n"
     "Out.Echo Steps(-2147483600, 20, 6), Kinds(6)\n"
     "Out.Echo Steps(CLng(3), 1, 5), Kinds(5)\n"
     "Out.Echo Steps(1, 0.25, 5), Kinds(5)\n",
     "282429536481 IIIIIIIIILLLLLLLLLLDDDDD\n"
     "202.5 DDDD\n"
     "-282429536481 IIIIIIIIILLLLLLLLLLDDDDD\n"
     "-8589934592 IIIIIIIIIIIIIIILLLLLLLLLLLLLLLLDD\n"
     "-32820 IIILLL\n"
     "-2147483720 LLDDDD\n"
     "-2 LLLLL\n"
     "-0.25 DDDDD\n"},
    // An array's elements turning into a Double, a text of digits, Empty, True and Null between runs
    // (the region's operators take the numbers, the statement as usual takes the others).
    {"OperandsOfOtherKindsMidLoop",
     "Function Total(a)\n"
     "  Dim i, s\n"
     "  s = 0\n"
     "  For i = 0 To UBound(a)\n"
     "    s = s + a(i) * 2\n"
     "  Next\n"
     "  Total = TypeName(s) & \" \" & s\n"
     "End Function\n"
     "Function Scaled(a, f)\n"
     "  Dim i, x\n"
     "  For i = 0 To UBound(a)\n"
     "    x = a(i)\n"
     "    a(i) = x * f\n"
     "  Next\n"
     "  Scaled = TypeName(x)\n"
     "End Function\n"
     "Dim v(5), i\n"
     "For i = 0 To 5: v(i) = i + 1: Next\n"
     "Out.Echo Total(v), Total(v)\n"
     "v(3) = 2.5: Out.Echo Total(v)\n"
     "v(3) = \"10\": Out.Echo Total(v)\n"
     "v(3) = Empty: Out.Echo Total(v)\n"
     "v(3) = True: Out.Echo Total(v)\n"
     "v(3) = Null: Out.Echo Total(v)\n"
     "v(3) = CLng(4): Out.Echo Total(v), Scaled(v, 2), Join(v, \",\")\n"
     "v(5) = \"3\": Out.Echo Scaled(v, 2), Join(v, \",\")\n"
     "v(2) = Empty: Out.Echo Scaled(v, 0.5), Join(v, \",\")\n",
     "Integer 42 Integer 42\n"
     "Double 39\n"
     "Double 54\n"
     "Integer 34\n"
     "Integer 32\n"
     "Null \n"
     "Long 42 Integer 2,4,6,8,10,12\n"
     "String 4,8,12,16,20,6\n"
     "Double 2,4,0,8,10,3\n"},
    // An index out of bounds and divisions by zero inside regions: the error at its statement, On
    // Error Resume Next going on at the next (in the procedure, and in a caller of the one raising).
    {"ErrorsAtTheirStatements",
     "Function Fill(n)\n"
     "  On Error Resume Next\n"
     "  Dim a(5), i, c\n"
     "  For i = 0 To n\n"
     "    a(i) = i * 2\n"
     "    c = c + 1\n"
     "  Next\n"
     "  Fill = c & \" \" & Err.Number & \" \" & Join(a, \",\")\n"
     "End Function\n"
     "Function Quotients(d)\n"
     "  Dim i, s\n"
     "  For i = 1 To 6\n"
     "    s = s + 12 \\ (i - d)\n"
     "  Next\n"
     "  Quotients = s\n"
     "End Function\n"
     "Function Ratios(d)\n"
     "  Dim i, s\n"
     "  For i = 1 To 6\n"
     "    s = s + 12 / (i - d)\n"
     "  Next\n"
     "  Ratios = s\n"
     "End Function\n"
     "Sub Caller(d)\n"
     "  On Error Resume Next\n"
     "  Dim r\n"
     "  r = -1\n"
     "  r = Quotients(d)\n"
     "  Out.Echo \"q\", d, r, Err.Number\n"
     "  Err.Clear\n"
     "  r = Ratios(d)\n"
     "  Out.Echo \"r\", d, r, Err.Number\n"
     "End Sub\n"
     "Sub Bad(n)\n"
     "  Dim a(3), i\n"
     "  For i = 0 To n\n"
     "    a(i) = i\n"
     "  Next\n"
     "  Out.Echo \"filled\", n\n"
     "End Sub\n"
     "Out.Echo Fill(3), Fill(5), Fill(8), Fill(4)\n"
     "Caller 0\n"
     "Caller 3\n"
     "Caller 0.5\n"
     "Bad 3\n"
     "Bad 2\n"
     "Bad 5\n",
     "4 0 0,2,4,6,, 6 0 0,2,4,6,8,10 9 9 0,2,4,6,8,10 5 0 0,2,4,6,8,\n"
     "q 0 29 0\n"
     "r 0 29.4 0\n"
     "q 3 -1 11\n"
     "r 3 -1 11\n"
     "q 0.5 -1 11\n"
     "r 0.5 45.0770562770563 0\n"
     "filled 3\n"
     "filled 2\n"
     "error 9 at 37:5"},
    // Arrays replaced through a by-reference argument between runs (ReDim, another array assigned),
    // one shared with another variable (a store copies it), elements of two indexes.
    {"ArraysReplacedAndShared",
     "Sub Fill(a, n, f)\n"
     "  Dim i\n"
     "  For i = 0 To n\n"
     "    a(i) = i * f\n"
     "  Next\n"
     "End Sub\n"
     "Sub Remake(a, n)\n"
     "  ReDim a(n)\n"
     "End Sub\n"
     "Function Sum(a)\n"
     "  Dim i, s\n"
     "  For i = LBound(a) To UBound(a)\n"
     "    s = s + a(i)\n"
     "  Next\n"
     "  Sum = s\n"
     "End Function\n"
     "Sub Table(t, n, m)\n"
     "  Dim i, j\n"
     "  For i = 0 To n\n"
     "    For j = 0 To m\n"
     "      t(i, j) = i * 10 + j\n"
     "    Next\n"
     "  Next\n"
     "End Sub\n"
     "Function Diagonal(t, n)\n"
     "  Dim i, s\n"
     "  For i = 0 To n\n"
     "    s = s + t(i, i)\n"
     "  Next\n"
     "  Diagonal = s\n"
     "End Function\n"
     "Dim x(), y, t()\n"
     "ReDim x(3): ReDim t(3, 4)\n"
     "Fill x, 3, 1: Out.Echo Join(x, \",\"), Sum(x)\n"
     "Remake x, 6: Fill x, 6, 2: Out.Echo Join(x, \",\"), Sum(x)\n"
     "y = x: Fill x, 6, 3: Out.Echo Join(x, \",\"), Join(y, \",\"), Sum(x), Sum(y)\n"
     "Remake y, 2: Fill y, 2, 5: Out.Echo Join(x, \",\"), Join(y, \",\"), Sum(y)\n"
     "x = Array(1.5, 2, 3): Out.Echo Sum(x)\n"
     "Table t, 3, 4: Out.Echo Diagonal(t, 3), t(3, 4), t(0, 4)\n"
     "ReDim t(1, 1): Table t, 1, 1: Out.Echo Diagonal(t, 1)\n",
     "0,1,2,3 6\n"
     "0,2,4,6,8,10,12 42\n"
     "0,3,6,9,12,15,18 0,2,4,6,8,10,12 63 42\n"
     "0,3,6,9,12,15,18 0,5,10 15\n"
     "6.5\n"
     "66 34 4\n"
     "11\n"},
    // Exit For and Exit Do from inner and outer loops, a loop down, a Do loop of Mod and \.
    {"ExitsFromLoops",
     "Function FirstOver(a, lim)\n"
     "  Dim i, found\n"
     "  found = -1\n"
     "  For i = 0 To UBound(a)\n"
     "    If a(i) > lim Then\n"
     "      found = i\n"
     "      Exit For\n"
     "    End If\n"
     "  Next\n"
     "  FirstOver = found & \":\" & i\n"
     "End Function\n"
     "Function Pairs(n, target)\n"
     "  Dim i, j, c\n"
     "  c = 0\n"
     "  For i = 1 To n\n"
     "    For j = i To n\n"
     "      If i * j = target Then\n"
     "        c = c + 1\n"
     "        Exit For\n"
     "      End If\n"
     "      If i * j > target Then Exit For\n"
     "    Next\n"
     "    If c >= 3 Then Exit For\n"
     "  Next\n"
     "  Pairs = c & \" \" & i & \" \" & j\n"
     "End Function\n"
     "Function Collatz(n)\n"
     "  Dim steps\n"
     "  steps = 0\n"
     "  Do While n <> 1\n"
     "    If n Mod 2 = 0 Then n = n \\ 2 Else n = 3 * n + 1\n"
     "    steps = steps + 1\n"
     "    If steps > 100 Then Exit Do\n"
     "  Loop\n"
     "  Collatz = steps & \":\" & n\n"
     "End Function\n"
     "Function Back(n)\n"
     "  Dim i, s\n"
     "  For i = n To 1 Step -2\n"
     "    s = s + i\n"
     "    If s > 50 Then Exit For\n"
     "  Next\n"
     "  Back = s & \":\" & i\n"
     "End Function\n"
     "Dim a(9), i\n"
     "For i = 0 To 9: a(i) = i * i: Next\n"
     "Out.Echo FirstOver(a, 10), FirstOver(a, 50), FirstOver(a, 100), FirstOver(a, -1)\n"
     "Out.Echo Pairs(12, 12), Pairs(30, 36), Pairs(5, 7)\n"
     "Out.Echo Collatz(6), Collatz(27), Collatz(7), Collatz(1)\n"
     "Out.Echo Back(9), Back(20), Back(30)\n",
     "4:4 8:8 -1:10 0:0\n"
     "3 3 4 3 4 9 0 6 5\n"
     "8:1 101:160 16:1 0:1\n"
     "25:-1 54:16 58:28\n"},
    // Regions in recursive functions, and calls of a recursive number function from a region.
    {"RecursiveProcedures",
     "Function Fib(n)\n"
     "  If n < 2 Then\n"
     "    Fib = n\n"
     "  Else\n"
     "    Fib = Fib(n - 1) + Fib(n - 2)\n"
     "  End If\n"
     "End Function\n"
     "Function FibSum(n)\n"
     "  Dim i, s\n"
     "  For i = 0 To n\n"
     "    s = s + Fib(i)\n"
     "  Next\n"
     "  FibSum = s\n"
     "End Function\n"
     "Function Tri(n)\n"
     "  Dim i, s\n"
     "  s = 0\n"
     "  For i = 1 To n\n"
     "    s = s + i\n"
     "  Next\n"
     "  If n > 1 Then Tri = s + Tri(n - 1) Else Tri = s\n"
     "End Function\n"
     "Function Depth(n, a)\n"
     "  Dim i\n"
     "  For i = 0 To UBound(a)\n"
     "    a(i) = a(i) + n\n"
     "  Next\n"
     "  If n > 0 Then Depth = Depth(n - 1, a) + a(0) Else Depth = a(0)\n"
     "End Function\n"
     "Dim b(3)\n"
     "Out.Echo FibSum(10), FibSum(20), Tri(10), Tri(30), Depth(5, b), Join(b, \",\")\n",
     "143 17710 220 4960 90 15,15,15,15\n"},
    // Nested For loops with steps, counters that pass the Integer and Long ranges at the loop's end,
    // And, Or, Not and a number's truth as conditions, the built-ins of one number.
    {"CountersLogicAndBuiltins",
     "Function Grid(n, m)\n"
     "  Dim i, j, s, c\n"
     "  For i = 1 To n\n"
     "    For j = i To m Step 2\n"
     "      s = s + i * j\n"
     "      c = c + 1\n"
     "    Next\n"
     "  Next\n"
     "  Grid = s & \":\" & c & \":\" & i & \":\" & j\n"
     "End Function\n"
     "Function Near(lo, hi)\n"
     "  Dim i, c\n"
     "  For i = lo To hi\n"
     "    c = c + 1\n"
     "  Next\n"
     "  Near = c & \":\" & TypeName(i) & \":\" & i\n"
     "End Function\n"
     "Function Mixed(n)\n"
     "  Dim i, x, y, c\n"
     "  x = 0\n"
     "  y = 1\n"
     "  For i = 1 To n\n"
     "    x = x + 0.5\n"
     "    If x >= 2 And i Mod 2 = 0 Then c = c + 1\n"
     "    If Not (x < 3) Or y > 100 Then y = y * 2\n"
     "    If c Then y = y + 1\n"
     "  Next\n"
     "  Mixed = x & \":\" & y & \":\" & c\n"
     "End Function\n"
     "Function Funcs(n)\n"
     "  Dim i, s\n"
     "  For i = 1 To n\n"
     "    s = s + Sqr(i) + Int(i / 3) + Abs(i - 5) + Fix(-i / 4) + Sgn(i - 3) - i\n"
     "  Next\n"
     "  Funcs = Round(s, 6)\n"
     "End Function\n"
     "Out.Echo Grid(4, 9), Grid(10, 3), Grid(3, 3)\n"
     "Out.Echo Near(32760, 32767), Near(-5, -1), Near(2147483640, 2147483645), Near(CLng(1), 3)\n"
     "Out.Echo Mixed(3), Mixed(10), Mixed(20)\n"
     "Out.Echo Funcs(10), Funcs(3)\n",
     "209:16:5:10 17:4:11:10 17:4:4:5\n"
     "8:Long:32768 5:Integer:0 6:Long:2147483646 3:Long:4\n"
     "1.5:1: 5:127:4 10:131071:9\n"
     "2.468278 6.146264\n"},
    // A region's calls of a number function that gives up (a zero divisor: the call's statement
    // raises as usual, resumed by the caller) or takes arguments that are no numbers.
    {"NumberFunctionsGivingUp",
     "Function Inv(n)\n"
     "  Inv = 12 \\ n\n"
     "End Function\n"
     "Function Sum(lo, hi)\n"
     "  Dim i, s\n"
     "  For i = lo To hi\n"
     "    s = s + Inv(i)\n"
     "  Next\n"
     "  Sum = s\n"
     "End Function\n"
     "Function Over(a)\n"
     "  Dim i, s\n"
     "  For i = 0 To UBound(a)\n"
     "    s = s + Inv(a(i))\n"
     "  Next\n"
     "  Over = s\n"
     "End Function\n"
     "Sub Try(lo, hi)\n"
     "  On Error Resume Next\n"
     "  Dim r\n"
     "  r = \"none\"\n"
     "  r = Sum(lo, hi)\n"
     "  Out.Echo lo, hi, r, Err.Number\n"
     "End Sub\n"
     "Try 1, 6\n"
     "Try 1, 6\n"
     "Try -3, 3\n"
     "Try 2, 4\n"
     "Out.Echo Over(Array(1, 2, 3)), Over(Array(4, \"4\", 6.5)), Over(Array(True, 12, 3))\n",
     "1 6 29 0\n"
     "1 6 29 0\n"
     "-3 3 none 11\n"
     "2 4 13 0\n"
     "22 8 -7\n"},
    // Variables kept in registers that are of other kinds at each run than the native code took them to
    // be (the run leaves it for the threaded code, and the code is written again, at last for any kinds).
    {"HomesOfOtherKindsRunByRun",
     "Function Acc(x, n)\n"
     "  Dim i, y\n"
     "  y = x\n"
     "  For i = 1 To n\n"
     "    y = y + i\n"
     "    x = x * 2\n"
     "  Next\n"
     "  Acc = TypeName(y) & \" \" & y & \" \" & TypeName(x) & \" \" & x\n"
     "End Function\n"
     "Out.Echo Acc(1, 3), Acc(1.5, 3), Acc(1, 3), Acc(2.5, 3)\n"
     "Out.Echo Acc(CLng(1), 3), Acc(0.5, 3), Acc(16000, 2), Acc(-3, 4)\n",
     "Integer 7 Integer 8 Double 7.5 Double 12 Integer 7 Integer 8 Double 8.5 Double 20\n"
     "Long 7 Long 8 Double 6.5 Double 4 Integer 16003 Long 64000 Integer 7 Integer -48\n"},
};

INSTANTIATE_TEST_SUITE_P(Regions, NativeRegions, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

} // namespace native_regions
