// Calls of number functions (NumFunc.h) from loops run as number regions
// (NumCode.h): the region runs the callee on its arguments' registers where
// both are numbers, and anything else (an argument of another kind, a run
// that gives up, a name that means another function now) is the statement's,
// run as usual. What a script sees is what the usual calls give.
#include <gtest/gtest.h>

#include <string>

#include "ScriptOutput.h"

namespace region_calls {

using script_output::Case;

class RegionCalls : public ::testing::TestWithParam<Case> {};

TEST_P(RegionCalls, Prints) {
    EXPECT_EQ(script_output::PrintedOnLargeStack(GetParam().code), GetParam().out) << GetParam().code;
}

const Case kCases[] = {
    // Integer into Long and Long into Double across the calls (the function's value as its type is), a Double and a
    // Boolean returned, stored and taken as an If's condition (Not of it too).
    {"ResultTypes",
     "Function AddOne(a)\n"
     "  Dim t\n"
     "  t = a + 1\n"
     "  AddOne = t\n"
     "End Function\n"
     "Function Twice(a)\n"
     "  Twice = a * 2\n"
     "End Function\n"
     "Function IsBig(x)\n"
     "  IsBig = x > 5\n"
     "End Function\n"
     "Function Half(x)\n"
     "  Half = x / 2\n"
     "End Function\n"
     "n = 32760\n"
     "d = 268435456\n"
     "h = 1\n"
     "c = 0\n"
     "For i = 1 To 10\n"
     "  n = AddOne(n)\n"
     "  d = Twice(d)\n"
     "  b = IsBig(i)\n"
     "  h = Half(h)\n"
     "  If IsBig(i) Then c = c + 1\n"
     "  If Not IsBig(i) Then c = c + 100\n"
     "Next\n"
     "Out.Echo n, TypeName(n), d, TypeName(d), b, TypeName(b), c, h, TypeName(h)\n",
     "32770 Long 274877906944 Double True Boolean 505 0.0009765625 Double\n"},
    // Empty, a text, a Boolean and Null passed (the calls made as usual), Doubles and Integers overflowing into
    // Long as arguments.
    {"Arguments",
     "Function AddOne(a)\n"
     "  Dim t\n"
     "  t = a + 1\n"
     "  AddOne = t\n"
     "End Function\n"
     "For i = 1 To 3\n"
     "  e = AddOne(e)\n"
     "Next\n"
     "x = \"5\": yes = True: nu = Null\n"
     "For i = 1 To 3\n"
     "  v = AddOne(i + 0.5)\n"
     "  k = AddOne(i * 16384)\n"
     "  y = AddOne(x)\n"
     "  z = AddOne(yes)\n"
     "  w = AddOne(nu)\n"
     "Next\n"
     "Out.Echo e, TypeName(e), y, TypeName(y), z, TypeName(z), TypeName(w), v, TypeName(v), k, TypeName(k)\n",
     "3 Integer 6 Double 0 Integer Null 4.5 Double 49153 Long\n"},
    // a parameter the callee assigns bound to the caller's variable (and given a value in parentheses), a ByVal
    // one, and such a parameter given values of expressions.
    {"ByReference",
     "Function Inc(a)\n"
     "  a = a + 1\n"
     "  Inc = a * 2\n"
     "End Function\n"
     "Function IncV(ByVal a)\n"
     "  a = a + 1\n"
     "  IncV = a * 2\n"
     "End Function\n"
     "n = 0: p = 0: q = 0\n"
     "For i = 1 To 3\n"
     "  m = Inc(n) + Inc((q))\n"
     "Next\n"
     "For i = 1 To 3\n"
     "  r = IncV(p)\n"
     "Next\n"
     "For i = 1 To 3\n"
     "  s = Inc(q + 0) + Inc(q * 1)\n"
     "Next\n"
     "Out.Echo n, m, p, r, q, s\n",
     "3 8 0 2 0 4\n"},
    // a callee that changes a global the loop reads, beside a number function.
    {"Globals",
     "Function Track(x)\n"
     "  total = total + x\n"
     "  Track = x * 2\n"
     "End Function\n"
     "Function Sq(x)\n"
     "  Sq = x * x\n"
     "End Function\n"
     "total = 0\n"
     "s = 0\n"
     "For i = 1 To 4\n"
     "  s = s + Track(i) + Sq(i)\n"
     "  u = total\n"
     "Next\n"
     "Out.Echo s, total, u\n",
     "50 10 10\n"},
    // the depth limit (28) of a recursion started by the loop and a zero divisor (11) in the callee, resumed by On
    // Error Resume Next at the top and from a procedure without a handler.
    {"Depth",
     "Function Deep(n)\n"
     "  If n = 0 Then\n"
     "    Deep = 0\n"
     "  Else\n"
     "    Deep = Deep(n - 1) + 1\n"
     "  End If\n"
     "End Function\n"
     "Function Inv(x)\n"
     "  Inv = 100 \\ x\n"
     "End Function\n"
     "Sub Inner()\n"
     "  s = 0\n"
     "  For i = 1 To 4\n"
     "    r = Deep(i * 150)\n"
     "    s = s + r\n"
     "  Next\n"
     "  Out.Echo \"inner\", s, r\n"
     "End Sub\n"
     "On Error Resume Next\n"
     "s = 0\n"
     "For i = 1 To 4\n"
     "  r = Deep(i * 150)\n"
     "  s = s + r\n"
     "Next\n"
     "Out.Echo s, r, Err.Number\n"
     "Err.Clear\n"
     "s = 0\n"
     "For i = -2 To 2\n"
     "  s = s + Inv(i)\n"
     "Next\n"
     "Out.Echo s, Err.Number\n"
     "Err.Clear\n"
     "Inner\n"
     "Out.Echo Err.Number\n",
     "1050 300 28\n"
     "0 11\n"
     "28\n"},
    // the function redefined by ExecuteGlobal and Execute between the runs of the loop, into a function that is no
    // number function too.
    {"Redefined",
     "Function F(x)\n"
     "  F = x + 1\n"
     "End Function\n"
     "For j = 1 To 4\n"
     "  s = 0\n"
     "  For i = 1 To 4\n"
     "    s = s + F(i)\n"
     "  Next\n"
     "  Out.Echo s\n"
     "  If j = 1 Then ExecuteGlobal \"Function F(x): F = x * 10: End Function\"\n"
     "  If j = 2 Then ExecuteGlobal \"Function F(x): F = x * 100 + Len(\"\"ab\"\"): End Function\"\n"
     "  If j = 3 Then Execute \"Function F(x): F = x - 1: End Function\"\n"
     "Next\n",
     "14\n"
     "100\n"
     "1008\n"
     "6\n"},
    // calls of one, three and four arguments from a procedure's loop, their value as a Long.
    {"InProcedures",
     "Function Sq(x)\n"
     "  Sq = x * x\n"
     "End Function\n"
     "Function Add3(a, b, c)\n"
     "  Add3 = a + b * c\n"
     "End Function\n"
     "Function Add4(a, b, c, d)\n"
     "  Add4 = a - b + c - d\n"
     "End Function\n"
     "Function Sum(n)\n"
     "  Dim i, s, t\n"
     "  s = 0\n"
     "  For i = 1 To n\n"
     "    t = Add4(i, 2, 3, 4)\n"
     "    s = s + Sq(i) * 2 + Add3(i, 1, 2) + t\n"
     "  Next\n"
     "  Sum = s\n"
     "End Function\n"
     "Out.Echo Sum(10), Sum(300), TypeName(Sum(300))\n",
     "870 18180100 Long\n"},
    // a callee whose runs give up (a Long overflow) too often to be tried again, beside calls of it that do not.
    {"GivenUp",
     "Function Big(x)\n"
     "  Dim t\n"
     "  t = x * 65536\n"
     "  Big = t\n"
     "End Function\n"
     "For i = 1 To 100\n"
     "  k = Big(i)\n"
     "  g = Big(40000 + i)\n"
     "Next\n"
     "Out.Echo g, TypeName(g), k, TypeName(k)\n",
     "2627993600 Double 6553600 Long\n"},
};
INSTANTIATE_TEST_SUITE_P(Calls, RegionCalls, ::testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace region_calls
