// Calls of functions whose bodies compute numbers over their own variables
// only, run without a frame of their own where their arguments are numbers
// (ProcCode::numFn): the same values, errors and bindings as the usual call,
// which they make where a number path of the body gives none.
#include <gtest/gtest.h>

#include <string>

#include "ScriptOutput.h"

namespace frameless_calls {

using script_output::Case;

class FramelessCalls : public ::testing::TestWithParam<Case> {};

TEST_P(FramelessCalls, Prints) {
    EXPECT_EQ(script_output::PrintedOnLargeStack(GetParam().code), GetParam().out) << GetParam().code;
}

// Each from code compiled (a loop at the top level, a procedure with one):
// a function redefined between two calls of one call site; errors of the
// body (its line) raised to the caller and resumed by it, Err kept across
// the call; names passed by reference of each kind, where the body assigns
// the parameter and where it does not; arguments that are no numbers
// (texts, Empty, Null, an object's default value, an overflow), then the
// call site giving up after many; Exit Function out of an If and out of a
// Do loop; a call at the bottom of a recursion at the depth limit.
const Case kCases[] = {
    {"RedefinedMidLoop",
     "Function F(n)\n  Dim t\n  t = n + 1\n  F = t\nEnd Function\ns = \"\"\nFor i = 1 To 4\n"
     "  s = s & F(i) & \" \"\n"
     "  If i = 2 Then ExecuteGlobal \"Function F(n): Dim t: t = n * 10: F = t: End Function\"\nNext\n"
     "Out.Echo s",
     "2 3 30 40 \n"},
    {"ErrorsRaisedToTheCallerAndResumed",
     "Function Div(a, b)\n  Dim q\n  q = a / b\n  Div = q\nEnd Function\nFunction Safe(a, b)\n"
     "  On Error Resume Next\n  Safe = -1\n  Safe = Div(a, b)\n  Out.Echo \"after\", Err.Number\n"
     "End Function\nFor i = 0 To 1\n  Out.Echo Safe(4, i)\nNext\nOn Error Resume Next\nFor i = 1 To 2\n"
     "  x = Div(2, 0)\n  Out.Echo \"next\", Err.Number, IsEmpty(x)\n  Err.Clear\n  x = Div(\"a\", 1)\n"
     "  Out.Echo \"next\", Err.Number, IsEmpty(x)\n  Err.Clear\n"
     "  Out.Echo Div(\"6\", 3), Div(1, 4), Err.Number\n  Err.Raise 5\n  z = Div(4, 2)\n"
     "  Out.Echo z, Err.Number\n  Err.Clear\nNext\nOn Error GoTo 0\nFor i = 1 To 1\n  y = Div(2, 0)\nNext",
     "after 11\n-1\nafter 0\n4\nnext 11 True\nnext 13 True\n2 0.25 0\n2 5\nnext 11 True\nnext 13 True\n"
     "2 0.25 0\n2 5\nerror 11 at 3:3"},
    {"ByReferenceArgumentsOfEachKind",
     "Function Sum2(a, b)\n  Dim t\n  t = a + b\n  Sum2 = t\nEnd Function\nFunction Bump(n)\n  Dim c\n"
     "  c = 0\n  Do While n >= 10\n    n = n \\ 10\n    c = c + 1\n  Loop\n  Bump = c\nEnd Function\n"
     "Function BumpVal(ByVal n)\n  Dim c\n  c = 0\n  Do While n >= 10\n    n = n \\ 10\n    c = c + 1\n"
     "  Loop\n  BumpVal = c\nEnd Function\nClass K\n  Public v\nEnd Class\nConst C = 12345\n"
     "Dim arr(2), g, o\nSet o = New K\nSub Run()\n  Dim loc, i, s\n  For i = 1 To 2\n"
     "    g = 1234: loc = 5678: arr(1) = 99: o.v = 4321\n"
     "    s = Sum2(g, loc) & \" \" & Sum2(arr(1), o.v) & \" \" & Sum2(C, 1) & \" \" & Sum2(i, -i)\n"
     "    s = s & \" \" & Bump(g) & \" \" & g & \" \" & Bump(loc) & \" \" & loc\n"
     "    s = s & \" \" & Bump(arr(1)) & \" \" & arr(1)\n"
     "    s = s & \" \" & Bump(o.v) & \" \" & o.v & \" \" & Bump(C) & \" \" & C\n"
     "    s = s & \" \" & BumpVal(loc) & \" \" & loc & \" \" & Bump((loc)) & \" \" & loc\n"
     "    s = s & \" \" & Bump(loc + 0) & \" \" & loc\n"
     "    Out.Echo s\n  Next\nEnd Sub\nRun\nFor i = 1 To 2\n  g = 1234\n"
     "  s = Sum2(g, i) & \" \" & Bump(g) & \" \" & g & \" \" & BumpVal(i * 1000) & \" \" & Bump(i * 1000) & \" \" & i\n"
     "  Out.Echo s\nNext",
     "6912 4420 12346 0 3 1 3 5 1 9 3 4321 4 12345 0 5 0 5 0 5\n"
     "6912 4420 12346 0 3 1 3 5 1 9 3 4321 4 12345 0 5 0 5 0 5\n1235 3 1 3 3 1\n1236 3 1 3 3 2\n"},
    {"ValuesOfOtherTypesTakeTheUsualCall",
     "Function AddOne(a)\n  Dim t\n  t = a + 1\n  AddOne = t\nEnd Function\nClass D\n"
     "  Public Default Property Get V\n    V = 5\n  End Property\n  Private Sub Class_Terminate()\n"
     "    Out.Echo \"end D\"\n  End Sub\nEnd Class\n"
     "vals = Array(1, \"2\", 2.5, Empty, 32767, True, Null, 2147483647, -32768, 3)\n"
     "For i = 0 To UBound(vals)\n  x = vals(i)\n  y = AddOne(x)\n  Out.Echo TypeName(y), y\nNext\n"
     "Set d = New D\nFor i = 1 To 2\n  y = AddOne(d)\n  Out.Echo y\nNext\nSet d = Nothing\n"
     "Out.Echo \"after\"\nn = 0\nFor i = 1 To 200\n  x = i\n  If i <= 100 Then x = CStr(i)\n"
     "  n = n + AddOne(x)\nNext\nOut.Echo n",
     "Integer 2\nDouble 3\nDouble 3.5\nInteger 1\nLong 32768\nInteger 0\nNull Null\nDouble 2147483648\n"
     "Long -32767\nInteger 4\n6\n6\nend D\nafter\n20300\n"},
    {"ExitFunctionInTheMiddle",
     "Function Pick(a, b)\n  Pick = a\n  If a > b Then Exit Function\n  Pick = b * 10\nEnd Function\n"
     "Function FirstOver(n, lim)\n  Dim k\n  k = 1\n  Do\n    If k * n > lim Then\n      FirstOver = k\n"
     "      Exit Function\n    End If\n    k = k + 1\n  Loop\nEnd Function\nFor i = 1 To 3\n"
     "  s = Pick(i, 2) & \" \" & FirstOver(i, 10) & \" \" & FirstOver(i, 0) & \" \" & TypeName(Pick(Empty, -1))\n"
     "  Out.Echo s\nNext",
     "20 11 1 Empty\n20 6 1 Empty\n3 4 1 Empty\n"},
    {"DepthLimitOfACallAtTheBottomOfARecursion",
     "Function P(n)\n  Dim t\n  t = n + 1\n  P = t\nEnd Function\nFunction D(n)\n  If n > 0 Then\n"
     "    D = D(n - 1)\n  Else\n    D = P(n)\n  End If\nEnd Function\nOut.Echo D(398)\n"
     "On Error Resume Next\nx = D(399)\nOut.Echo Err.Number, IsEmpty(x)\nOn Error GoTo 0\nOut.Echo D(3)",
     "1\n28 True\n1\n"},
};
INSTANTIATE_TEST_SUITE_P(Calls, FramelessCalls, ::testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace frameless_calls
