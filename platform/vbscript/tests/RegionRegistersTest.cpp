// Loops run as number regions that keep the variables they read and write
// in registers while they run (NumCode.cpp): what a script sees is what the
// usual ops give, wherever the region leaves the loop to them and whatever
// the variables hold.
#include <gtest/gtest.h>

#include "ScriptOutput.h"

namespace region_registers {

using script_output::Case;

class RegionRegisters : public ::testing::TestWithParam<Case> {};

TEST_P(RegionRegisters, Prints) { EXPECT_EQ(script_output::Printed(GetParam().code), GetParam().out) << GetParam().code; }

const Case kCases[] = {
    // Variables a region keeps in registers whose values change kind while
    // it runs (Integer to Long to Double), take a value of another kind from
    // an element (which leaves the statement to the usual ops), or hold, as
    // it begins, a text, an object, Empty or a Boolean.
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
     "Out.Echo Held(), Empties(3), Empties(0)\n",
     "Integer19683Integer-29523 Long59049Long-88572 Double3486784401Double-5230176600 Double10460353203Double-15690529803 Double847288609443Double-1270932914163\nDouble 32774.5 Integer Long 32768 Integer Integer 1 Integer\nInteger8Double8.5 Integer6Integer2 EmptyBooleanTrue\n"},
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
};

INSTANTIATE_TEST_SUITE_P(Loops, RegionRegisters, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace region_registers
