// Loops run as number regions that keep the variables they read and write
// in registers while they run (NumCode.cpp): what a script sees is what the
// usual ops give, wherever the region leaves the loop to them and whatever
// the variables hold.
#include <gtest/gtest.h>

#include "ScriptOutput.h"

namespace region_registers {

using script_output::Case;

class RegionRegisters : public ::testing::TestWithParam<Case> {};

TEST_P(RegionRegisters, Prints) {
    EXPECT_EQ(script_output::Printed(GetParam().code), GetParam().out) << GetParam().code;
}

const Case kCases[] = {
    // Variables a region keeps in registers whose values change kind while
    // it runs (Integer to Long to Double), take a value of another kind from
    // an element (which leaves the statement to the usual ops), or hold, as
    // it begins, a text, an object, Empty, a Boolean or an array whose
    // element the next pass reads.
    {"VariablesChangingKind",
     "Function Grow(n)\n"
     "  Dim x, y, k\n"
     "  x = 1\n"
     "  y = 0\n"
     "  For k = 1 To n\n"
     "    x = x * 3\n"
     "    y = y - x\n"
     "  Next\n"
     "  Grow = TypeName(x) & x & TypeName(y) & y\n"
     "End Function\n"
     "Function Mixed(a)\n"
     "  Dim i, s, t\n"
     "  s = 0\n"
     "  For i = 0 To UBound(a)\n"
     "    t = a(i)\n"
     "    s = s + t\n"
     "  Next\n"
     "  Mixed = TypeName(s) & \" \" & s & \" \" & TypeName(t)\n"
     "End Function\n"
     "Function Held()\n"
     "  Dim s, k, u\n"
     "  s = \"text\"\n"
     "  Set u = Nothing\n"
     "  For k = 1 To 4\n"
     "    s = k * 2\n"
     "    u = s + 0.5\n"
     "  Next\n"
     "  Held = TypeName(s) & s & TypeName(u) & u\n"
     "End Function\n"
     "Function Empties(n)\n"
     "  Dim t, k, b\n"
     "  b = True\n"
     "  For k = 1 To n\n"
     "    t = t + k\n"
     "    b = b + 1\n"
     "  Next\n"
     "  Empties = TypeName(t) & t & TypeName(b) & b\n"
     "End Function\n"
     "Out.Echo Grow(9), Grow(10), Grow(20), Grow(21), Grow(25)\n"
     "Out.Echo Mixed(Array(1, 2.5, \"3\", Empty, 32767, 1)), Mixed(Array(32767, 1)), Mixed(Array(True, 2))\n"
     "Out.Echo Held(), Empties(3), Empties(0)\n"
     "Function Over()\n"
     "  Dim a, k, x\n"
     "  On Error Resume Next\n"
     "  a = Array(5, 7, 9)\n"
     "  x = 0\n"
     "  For k = 1 To 3\n"
     "    x = x + a(1)\n"
     "    a = k\n"
     "  Next\n"
     "  Over = x & \" \" & a & \" \" & Err.Number\n"
     "End Function\n"
     "Out.Echo Over()\n",
     "Integer19683Integer-29523 Long59049Long-88572 Double3486784401Double-5230176600 "
     "Double10460353203Double-15690529803 Double847288609443Double-1270932914163\nDouble 32774.5 Integer Long 32768 "
     "Integer Integer 1 Integer\nInteger8Double8.5 Integer6Integer2 EmptyBooleanTrue\n7 3 13\n"},
    // Errors in a statement of a region after others of the same pass
    // stored theirs: division by zero resumed and not, a Long counter
    // stepped past its range, an Integer counter widening to a Long.
    {"ErrorsWithinTheLoop",
     "Function Recip(n)\n"
     "  Dim k, s, c\n"
     "  On Error Resume Next\n"
     "  For k = 0 To n\n"
     "    c = c + 1\n"
     "    s = s + 1 / (k - 2)\n"
     "  Next\n"
     "  Recip = c & \" \" & Err.Number & \" \" & s\n"
     "End Function\n"
     "Function Halves(n)\n"
     "  Dim k, a, b\n"
     "  On Error Resume Next\n"
     "  For k = 1 To n\n"
     "    a = a + k\n"
     "    b = b + a / (k Mod 3)\n"
     "    a = a * 2\n"
     "  Next\n"
     "  Halves = a & \" \" & b & \" \" & Err.Number\n"
     "End Function\n"
     "Function Past()\n"
     "  Dim i, s\n"
     "  On Error Resume Next\n"
     "  s = 0\n"
     "  For i = 2147483645 To 2147483647\n"
     "    s = s + 1\n"
     "  Next\n"
     "  Past = s & \" \" & i & \" \" & TypeName(i) & \" \" & Err.Number\n"
     "End Function\n"
     "Function Wide()\n"
     "  Dim i, s, c\n"
     "  s = 0\n"
     "  For i = 32765 To 32769\n"
     "    s = s + i\n"
     "    c = i * 2\n"
     "  Next\n"
     "  Wide = s & \" \" & TypeName(c) & c & \" \" & TypeName(i)\n"
     "End Function\n"
     "Out.Echo Recip(5), Halves(7), Past(), Wide()\n"
     "Function Stop1(n)\n"
     "  Dim k, s\n"
     "  s = 1.5\n"
     "  For k = 1 To n\n"
     "    s = s * 2\n"
     "    s = s / (k - 3)\n"
     "  Next\n"
     "  Stop1 = s\n"
     "End Function\n"
     "Out.Echo Stop1(2)\n"
     "Out.Echo Stop1(5)\n",
     "6 11 0.333333333333333 494 304.5 11 3 2147483647 Long 6 163835 Long65538 Long\n3\nerror 11 at 44:5"},
    // Exit For and Exit Do, a counter changed within the body, loops within
    // loops, a Do loop whose condition the region does not take, and the
    // function's own name as a variable.
    {"LeavingAndSteppingTheLoop",
     "Function UpTo(lim)\n"
     "  Dim k, s, t\n"
     "  s = 0.5\n"
     "  For k = 1 To 100\n"
     "    s = s * 1.5\n"
     "    t = t + k\n"
     "    If s > lim Then Exit For\n"
     "  Next\n"
     "  UpTo = k & \" \" & s & \" \" & t\n"
     "End Function\n"
     "Function Skips(n)\n"
     "  Dim k, s, c\n"
     "  For k = 1 To n\n"
     "    c = c + 1\n"
     "    k = k + 1\n"
     "    s = s + k / 2\n"
     "  Next\n"
     "  Skips = c & \" \" & k & \" \" & s\n"
     "End Function\n"
     "Function Nest(n)\n"
     "  Dim i, j, s, p\n"
     "  For i = 1 To n\n"
     "    p = i / 4\n"
     "    For j = i To n\n"
     "      s = s + p * j\n"
     "    Next\n"
     "  Next\n"
     "  Nest = i & \" \" & j & \" \" & s\n"
     "End Function\n"
     "Function Dos(x)\n"
     "  Dim g, n\n"
     "  g = x\n"
     "  Do\n"
     "    g = (g + x / g) / 2\n"
     "    n = n + 1\n"
     "    If n >= 50 Then Exit Do\n"
     "  Loop While Abs(g * g - x) > 0.000001\n"
     "  Dos = n & \" \" & Round(g, 6)\n"
     "End Function\n"
     "Function Self(n)\n"
     "  Dim k\n"
     "  Self = 0\n"
     "  For k = 1 To n\n"
     "    Self = Self + k / 2\n"
     "  Next\n"
     "End Function\n"
     "Out.Echo UpTo(10), UpTo(1000000), Skips(9), Nest(5), Dos(2), Dos(49), Self(7)\n",
     "8 12.814453125 36 36 1092082.20453729 666 5 11 15 6 6 35 4 1.414214 7 7 14\n"},
    // Parameters bound to a global (twice over, or read by its name too), to
    // an element the loop writes, and a global a procedure changes between
    // runs of the loop that reads it.
    {"VariablesSharedWithOthers",
     "Dim g, h, a(3)\n"
     "Sub Twice(p, q)\n"
     "  Dim k\n"
     "  For k = 1 To 3\n"
     "    p = p + q\n"
     "  Next\n"
     "End Sub\n"
     "Sub AddG(p)\n"
     "  Dim k\n"
     "  For k = 1 To 4\n"
     "    p = p + g\n"
     "  Next\n"
     "End Sub\n"
     "Function ReadG(p)\n"
     "  Dim k, s\n"
     "  For k = 1 To 3\n"
     "    s = s + p + g\n"
     "  Next\n"
     "  ReadG = s\n"
     "End Function\n"
     "Function ElemArg(p)\n"
     "  Dim k, s\n"
     "  For k = 1 To 3\n"
     "    s = s + p\n"
     "    a(1) = a(1) + 1\n"
     "  Next\n"
     "  ElemArg = s & \" \" & p\n"
     "End Function\n"
     "Sub Bump()\n"
     "  h = h + 10\n"
     "End Sub\n"
     "Function Calls(n)\n"
     "  Dim k, j, s\n"
     "  For k = 1 To n\n"
     "    For j = 1 To 3\n"
     "      s = s + h / 2\n"
     "    Next\n"
     "    Bump\n"
     "  Next\n"
     "  Calls = s\n"
     "End Function\n"
     "g = 1: Twice g, g: Out.Echo g\n"
     "g = 1: AddG g: Out.Echo g\n"
     "g = 2: Out.Echo ReadG(g)\n"
     "a(1) = 5: Out.Echo ElemArg(a(1)), a(1)\n"
     "h = 1: Out.Echo Calls(3), h\n",
     "8\n16\n12\n18 8 8\n49.5 31\n"},
    // Globals a region keeps in registers, read and written at the top level
    // (a For counter among them, changed within the body, errors resumed),
    // beside an element read, read by a procedure between runs, and bound
    // to a parameter the loop reads (or to an element, in code run by
    // Execute), which leaves them to be loaded and stored as they are.
    {"GlobalsReadAndWritten",
     "Dim x, y, i, t, k, j, n, s, h, g, q, a(4)\n"
     "x = 0: i = 0\n"
     "Do While i < 10\n"
     "  x = x + i / 4\n"
     "  i = i + 1\n"
     "Loop\n"
     "Out.Echo x, i\n"
     "t = 1\n"
     "For k = 1 To 40\n"
     "  t = t * 2\n"
     "  If t > 100000 Then Exit For\n"
     "Next\n"
     "Out.Echo t, k, TypeName(t)\n"
     "For k = 1 To 9\n"
     "  k = k + 1\n"
     "  t = t - k / 2\n"
     "Next\n"
     "Out.Echo t, k\n"
     "For k = 0 To 4\n"
     "  a(k) = k * 1.5\n"
     "Next\n"
     "n = 0\n"
     "For k = 0 To 4\n"
     "  n = n + a(k) * 2\n"
     "Next\n"
     "Out.Echo n, k\n"
     "On Error Resume Next\n"
     "x = 0\n"
     "For k = -2 To 2\n"
     "  y = y + 1\n"
     "  x = x + 1 / k\n"
     "Next\n"
     "Out.Echo x, y, k, Err.Number\n"
     "On Error GoTo 0\n"
     "Sub Bump()\n"
     "  h = h + 10\n"
     "End Sub\n"
     "h = 1\n"
     "For k = 1 To 3\n"
     "  For j = 1 To 2\n"
     "    s = s + h\n"
     "  Next\n"
     "  Bump\n"
     "Next\n"
     "Out.Echo s, h, j\n"
     "Sub Acc(p)\n"
     "  Dim k\n"
     "  For k = 1 To 3\n"
     "    g = g + p\n"
     "  Next\n"
     "End Sub\n"
     "g = 1: Acc g: Out.Echo g\n"
     "Sub ViaExecute(p)\n"
     "  Execute \"For j = 1 To 3: p = p + 1: q = q + a(1): Next\"\n"
     "End Sub\n"
     "a(1) = 10: q = 0: ViaExecute a(1): Out.Echo a(1), q\n"
     "Sub Counted(p)\n"
     "  Execute \"For p = 1 To 4: g = g + p / 2: Next\"\n"
     "End Sub\n"
     "g = 0: Counted k: Out.Echo g, k\n",
     "11.25 10\n131072 17 Long\n131057 11\n30 5\n0 5 3 11\n66 31 3\n8\n13 36\n5 5\n"},
    // Counters kept in registers stepped past the end of an Integer's range
    // (either way), of a Long's (error 6), with steps of either sign, and
    // turned into a Long or a Double within the body.
    {"CountersSteppedInTheirType",
     "Function Steps(a, b, c)\n"
     "  Dim k, s, n\n"
     "  For k = a To b Step c\n"
     "    s = s + k / 2\n"
     "    n = n + 1\n"
     "  Next\n"
     "  Steps = n & \" \" & s & \" \" & TypeName(k) & k\n"
     "End Function\n"
     "Function Turned(m)\n"
     "  Dim k, s\n"
     "  For k = 1 To 8\n"
     "    If k = 3 Then k = CLng(k)\n"
     "    If k = m Then k = k + 0.5\n"
     "    s = s + k\n"
     "  Next\n"
     "  Turned = s & \" \" & TypeName(k) & k\n"
     "End Function\n"
     "Out.Echo Steps(32760, 32767, 5), Steps(-32760, -32768, -3), Steps(10, 1, -3), Steps(1, 5, 2)\n"
     "Out.Echo Steps(1, 70000, 32767), Steps(CLng(1), 4, 1), Steps(1, 4, CLng(1))\n"
     "Out.Echo Turned(0), Turned(5), Turned(7)\n"
     "Out.Echo Steps(2147483600, 2147483647, 20)\n",
     "2 32762.5 Long32770 3 -49144.5 Long-32769 4 11 Integer-2 3 4.5 Integer7\n3 49152 Long98302 4 5 Long5 4 5 "
     "Long5\n36 Integer9 38 Double9.5 37 Double9.5\nerror 6 at 3:3"},
    // While, Do While and Do Until loops whose test a region runs again at
    // the end of each pass: tests that fail at once, operands that turn
    // into Doubles within the body, Exit Do, globals at the top level.
    {"TestsAtTheHeadOfTheLoop",
     "Function W(n, lim)\n"
     "  Dim i, x\n"
     "  i = 0\n"
     "  x = 0\n"
     "  While i < n\n"
     "    x = x + i / 2\n"
     "    i = i + 1\n"
     "    If x > lim Then i = n + 0.5\n"
     "  Wend\n"
     "  W = i & \" \" & x & \" \" & TypeName(i)\n"
     "End Function\n"
     "Function U(n)\n"
     "  Dim i, s\n"
     "  Do Until i >= n\n"
     "    i = i + 1\n"
     "    s = s + i * 1.5\n"
     "  Loop\n"
     "  U = i & \" \" & s\n"
     "End Function\n"
     "Function Turns(n)\n"
     "  Dim i, s\n"
     "  i = 0\n"
     "  s = 0\n"
     "  Do While i < n\n"
     "    s = s + 1\n"
     "    If s = 3 Then i = i + 0.25\n"
     "    i = i + 1\n"
     "    If s > 40 Then Exit Do\n"
     "  Loop\n"
     "  Turns = i & \" \" & s\n"
     "End Function\n"
     "Dim g, t\n"
     "g = 0\n"
     "t = 0\n"
     "While g <> 12\n"
     "  g = g + 3\n"
     "  t = t + g / 3\n"
     "Wend\n"
     "Out.Echo W(10, 100), W(10, 5), W(0, 1), U(4), U(0), Turns(6), Turns(2.5), g, t\n",
     "10 22.5 Integer 10.5 7.5 Double 0 0 Integer 4 15   6.25 6 3.25 3 12 10\n"},
    // Globals kept in registers by a loop that also stores elements (of one
    // index and of two): values that turn into Longs and Doubles, an element
    // of another kind that leaves a statement to the usual ops, errors
    // resumed and one that ends the script; a name bound by reference to an
    // element of an array the loop stores (code run by Execute, which runs
    // as usual), or of one it does not; a global bound to a parameter the
    // loop reads or writes.
    {"GlobalsBesideElementStores",
     "Dim w(4), g(1, 1), a(3), b(2), s, n, i, k, j, m, x, q, big, h\n"
     "s = 0: m = 0: x = 1: big = 30000\n"
     "For i = 1 To 12\n"
     "  x = x * 7\n"
     "  big = big + 1000\n"
     "  s = s + x / 4 - w(i Mod 5)\n"
     "  w(i Mod 5) = s\n"
     "  g(i Mod 2, 1) = g(i Mod 2, 1) + i\n"
     "  If s > 1000 Then m = m + 1\n"
     "Next\n"
     "Out.Echo TypeName(x), x, TypeName(big), big, s, m, w(0), w(4), g(0, 1), g(1, 1)\n"
     "w(2) = \"5\": n = 0\n"
     "For i = 0 To 4\n"
     "  n = n + w(i)\n"
     "  w(i) = n\n"
     "Next\n"
     "Out.Echo n, TypeName(w(2)), w(4)\n"
     "On Error Resume Next\n"
     "n = 0: k = 0\n"
     "For i = -2 To 2\n"
     "  k = k + 1\n"
     "  a(i + 2) = 12 / i\n"
     "  n = n + a(i + 2)\n"
     "Next\n"
     "Out.Echo n, k, i, Err.Number, a(0), a(2), a(3)\n"
     "Err.Clear\n"
     "On Error GoTo 0\n"
     "Sub Twice(p)\n"
     "  Execute \"For j = 1 To 3: p = p + 1: a(1) = a(1) * 2: q = q + a(1): Next\"\n"
     "End Sub\n"
     "a(1) = 10: q = 0: Twice a(1): Out.Echo a(1), q\n"
     "Sub Corner(p)\n"
     "  Execute \"For j = 1 To 2: p = p * 3: g(1, 0) = g(1, 0) + p: Next\"\n"
     "End Sub\n"
     "g(1, 0) = 1: Corner g(1, 0): Out.Echo g(1, 0)\n"
     "Sub Other(p)\n"
     "  Execute \"For j = 0 To 3: p = p + j: a(j) = p: Next\"\n"
     "End Sub\n"
     "b(1) = 100: Other b(1): Out.Echo b(1), a(0), a(3)\n"
     "Sub ReadsP(p)\n"
     "  For k = 1 To 3\n"
     "    h = h + 1\n"
     "    a(k) = p + h\n"
     "  Next\n"
     "End Sub\n"
     "Sub WritesP(p)\n"
     "  For k = 1 To 3\n"
     "    h = h + 1\n"
     "    p = p + 1\n"
     "    a(k) = h\n"
     "  Next\n"
     "End Sub\n"
     "h = 5: ReadsP h: Out.Echo h, a(1), a(3)\n"
     "h = 5: WritesP h: Out.Echo h, a(1), a(3)\n"
     "On Error Resume Next\n"
     "x = 1: m = 0\n"
     "For k = 0 To 3\n"
     "  a(k) = x\n"
     "  x = x * 1E+200\n"
     "  m = m + 1\n"
     "Next\n"
     "Out.Echo x, m, k, Err.Number, a(1), a(2), a(3)\n"
     "On Error GoTo 0\n"
     "x = 1\n"
     "For k = 0 To 3\n"
     "  a(k) = x\n"
     "  x = x * 1E+200\n"
     "Next\n",
     "Double 13841287201 Long 42000 4036761886.5 8 82382896.75 11768986.25 42 36\n672513442.75 Double "
     "672513442.75\n-6 5 3 9 -6  12\n94 162\n36\n106 100 106\n8 12 16\n11 7 11\n"
     "1E+200 4 4 6 1E+200 1E+200 1E+200\nerror 6 at 67:3"},
};

INSTANTIATE_TEST_SUITE_P(Loops, RegionRegisters, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A statement of Doubles within a loop whose operands pass the Double's range
// on the second pass (x * x of 2E+154) somewhere before its result: an
// infinity or a NaN that a later operator would make finite again (a
// divisor, a product by 0, a difference of two, a comparison, a built-in)
// still raises 6 at that statement, at the top level with errors resumed
// (globals, the value of the first pass kept) and in a function (locals);
// a zero divisor after a result beyond the range raises 6, else 11.
struct Beyond {
    const char* name;
    const char* statement;
    const char* resumed; // TypeName(v), v, the passes and Err.Number at the end
    const char* raised;
};

class DoublesBeyondRange : public ::testing::TestWithParam<Beyond> {};

TEST_P(DoublesBeyondRange, RaiseAtTheirStatement) {
    const std::string s = GetParam().statement;
    const std::string top = "Dim x, k, n, v\nOn Error Resume Next\nn = 0\nFor k = 1 To 3\n  x = k * 1E+154\n  " + s +
        "\n  n = n + 1\nNext\nOut.Echo TypeName(v), v, n, Err.Number\n";
    EXPECT_EQ(script_output::Printed(top.c_str()), std::string(GetParam().resumed) + "\n") << top;
    const std::string fn = "Function F()\n  Dim x, k, n, v\n  For k = 1 To 3\n    x = k * 1E+154\n    " + s +
        "\n    n = n + 1\n  Next\n  F = v\nEnd Function\nOut.Echo F()\n";
    EXPECT_EQ(script_output::Printed(fn.c_str()), GetParam().raised) << fn;
}

const Beyond kBeyond[] = {
    {"Divisor", "v = 1 / (x * x)", "Double 1E-308 3 6", "error 6 at 5:5"},
    {"Dividend", "v = (x * x) / 1E+300", "Double 100000000 3 6", "error 6 at 5:5"},
    {"Difference", "v = x * x - x * x", "Double 0 3 6", "error 6 at 5:5"},
    {"ProductByZero", "v = x * x * 0", "Double 0 3 6", "error 6 at 5:5"},
    {"ZeroDivisorAfter", "v = (x * x) / 0", "Empty  3 6", "error 11 at 5:5"},
    {"ZeroDivisor", "v = (x + 1) / 0", "Empty  3 11", "error 11 at 5:5"},
    {"Compared", "If x * x * 0 > 1 Then v = 1", "Empty  3 6", "error 6 at 5:5"},
    {"ComparedAfterAnAnd", "If k > 100 And x * x + 1 > 0 Then v = 1", "Empty  3 6", "error 6 at 5:5"},
    {"BuiltIn", "v = Sgn(x * x)", "Integer 1 3 6", "error 6 at 5:5"},
    {"Sum", "v = x * x + x", "Double 1E+308 3 6", "error 6 at 5:5"},
    {"ThirdOfIt", "v = Int(x * x / 3)", "Double 3.33333333333333E+307 3 6", "error 6 at 5:5"},
    {"BackInRange", "v = 2 * x * (x * 0.5) / 1E+308", "Double 1 3 6", "error 6 at 5:5"},
};

INSTANTIATE_TEST_SUITE_P(Loops, DoublesBeyondRange, ::testing::ValuesIn(kBeyond),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace region_registers
