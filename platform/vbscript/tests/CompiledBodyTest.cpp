// Procedures whose bodies run as compiled code: what a script sees is what
// the syntax tree gives for the same body (each script's procedures are
// compiled at their first call).
#include <gtest/gtest.h>

#include <vbscript/ScriptControl.h>

#include "ScriptOutput.h"

namespace compiled_body {

using script_output::Case;

// The bodies compiled are those with loops of their own: each procedure here
// holds one (a Do that runs once where it needs no other).

std::string Output(const char* code) { return script_output::Printed(code); }

class CompiledBody : public ::testing::TestWithParam<Case> {};

TEST_P(CompiledBody, Prints) { EXPECT_EQ(Output(GetParam().code), GetParam().out) << GetParam().code; }

const Case kCalls[] = {
    {"RecursionAcrossExecute",
     "Function Down(n)\n  Do\n  Dim d\n  d = F(n - 1)\n  Down = d\n  Loop While False\nEnd Function\n"
     "Function F(n)\n  Do\n  Dim t\n  t = n\n  If n > 0 Then Execute \"t = t + Down(n)\"\n  F = t * 1\n  Loop While "
     "False\nEnd Function\n"
     "Out.Echo F(4), F(0)",
     "10 0\n"},
    // A local, a parameter passed on, a value, a ByVal parameter and an
    // array element, each into the frame of a compiled function.
    {"ByReferenceIntoCompiledFrames",
     "Function Bump(v)\n  Do\n  v = v + 1\n  Bump = v\n  Loop While False\nEnd Function\n"
     "Function Keep(ByVal v)\n  Do\n  v = v + 100\n  Keep = v\n  Loop While False\nEnd Function\n"
     "Function Outer(p)\n  Do\n  Outer = Bump(p) * 10\n  Loop While False\nEnd Function\n"
     "Function Locals()\n  Do\n  Dim a, b, r, arr(2)\n  a = 1: b = 1\n  r = Bump(a) + Bump(a)\n  r = r & Outer(a) & "
     "Keep(a)\n"
     "  r = r & Bump(b + 0) & b\n  arr(1) = 7\n  r = r & Bump(arr(1)) & arr(1)\n  Locals = r & \" \" & a\n  Loop While "
     "False\nEnd Function\n"
     "x = 5\nOut.Echo Locals(), Outer(x), x",
     "5401042188 4 60 6\n"},
    {"AFieldByReference",
     "Function Bump(v)\n  Do\n  v = v + 1\n  Bump = v\n  Loop While False\nEnd Function\n"
     "Class Box\n  Public n\n  Function Run()\n  Do\n    Dim t\n    n = 5\n    t = Bump(n)\n    Run = t & n\n    Loop "
     "While False\nEnd Function\nEnd Class\n"
     "Set b = New Box\nOut.Echo b.Run(), b.n",
     "66 6\n"},
    {"ProcedureRedefinedBetweenTwoCalls",
     "Function Inner(n)\n  Do\n  Dim u\n  u = n + 1\n  Inner = u\n  Loop While False\nEnd Function\n"
     "Function Outer(n)\n  Do\n  Dim t\n  t = Inner(n)\n"
     "  If n = 1 Then ExecuteGlobal \"Function Inner(n): Dim u: u = n * 10: Inner = u: End Function\"\n"
     "  Outer = t + Inner(n)\n  Loop While False\nEnd Function\nOut.Echo Outer(1), Outer(2)",
     "12 40\n"},
    {"ClassMemberChangedByExecuteGlobal",
     "Class K\n  Function V()\n  Do\n    Dim z\n    z = 1\n    V = z\n    Loop While False\nEnd Function\nEnd Class\n"
     "Function Use()\n  Do\n  Dim k, s, i\n  Set k = New K\n  For i = 1 To 3\n    s = s & k.V()\n"
     "    If i = 1 Then ExecuteGlobal \"Class K2: Function V(): V = 2: End Function: End Class\"\n"
     "    If i = 2 Then Set k = New K2\n  Next\n  Use = s\n  Loop While False\nEnd Function\nOut.Echo Use()",
     "112\n"},
    {"WrongArgumentCountFromCompiledCode",
     "Function Two(a, b)\n  Do\n  Dim t\n  t = a\n  Two = t\n  Loop While False\nEnd Function\n"
     "Function F()\n  Do\n  On Error Resume Next\n  Dim x\n  x = Two(1)\n  F = Err.Number & IsEmpty(x)\n  Loop While "
     "False\nEnd Function\n"
     "Out.Echo F()",
     "450True\n"},
    {"SelfRecursionToTheDepthLimit",
     "Function D(n)\n  Do\n  Dim t\n  t = n\n  D = D(n + 1)\n  Loop While False\nEnd Function\nOn Error Resume Next\nx "
     "= D(1)\n"
     "Out.Echo Err.Number",
     "28\n"},
};
INSTANTIATE_TEST_SUITE_P(Calls, CompiledBody, ::testing::ValuesIn(kCalls),
                         [](const auto& i) { return std::string(i.param.name); });

const Case kErrors[] = {
    // The callee stops at the error; the caller goes on after the call.
    {"ErrorInACallResumedByTheCaller",
     "Function Bad(n)\n  Do\n  Dim t\n  t = 1\n  t = n / 0\n  Out.Echo \"not reached\"\n  Bad = t\n  Loop While "
     "False\nEnd Function\n"
     "Function Caller()\n  Do\n  On Error Resume Next\n  Dim r\n  r = 5\n  r = Bad(1)\n  Caller = r & \" \" & "
     "Err.Number\n"
     "  Loop While False\nEnd Function\nOut.Echo Caller()",
     "5 11\n"},
    // Resumed in the callee: after the statement in a block, after a whole
    // If whose condition failed, after a loop whose header failed.
    {"ErrorsResumedInTheCallee",
     "Function Soft(n)\n  Do\n  On Error Resume Next\n  Dim t, i\n  t = 1\n  t = n / 0\n  t = t & \"a\"\n"
     "  If n / 0 > 1 Then t = t & \"b\" Else t = t & \"c\"\n"
     "  For i = 1 To n\n    t = t & CLng(\"x\") & i\n  Next\n  For i = 1 To n / 0\n    t = t & \"d\"\n  Next\n"
     "  Do While n / 0\n    t = t & \"e\"\n  Loop\n  Soft = t & Err.Number\n  Loop While False\nEnd Function\nOut.Echo "
     "Soft(2)",
     "1a11\n"},
    {"ErrorLineOfAStatement",
     "Function G(n)\n  Do\n  Dim t\n  t = 1\n  t = n / 0\n  Loop While False\nEnd Function\nx = G(1)",
     "error 11 at 5:3"},
    {"ErrorLineInsideNestedBlocks",
     "Function G(n)\n  Do\n  Dim i, a(2)\n  For i = 0 To n\n    If i > 1 Then\n      a(i + 5) = 1\n    End If\n  "
     "Next\n  Loop While False\nEnd Function\n"
     "x = G(3)",
     "error 9 at 6:7"},
    {"ErrorLineOfACondition",
     "Function G(n)\n  Do\n  Dim t\n  If n Then\n    t = 1\n  ElseIf 1 / n Then\n    t = 2\n  End If\n  Loop While "
     "False\nEnd Function\nx = G(0)",
     "error 11 at 4:3"},
    {"ErrorLineOfAnElementRead",
     "Function G()\n  Do\n  Dim a(1), t\n  t = 1\n  t = a(t + 1)\n  Loop While False\nEnd Function\nx = G()",
     "error 9 at 5:3"},
    {"ErrorLineFromTheCallee",
     "Function Inner(n)\n  Do\n  Dim t\n  t = n Mod 0\n  Loop While False\nEnd Function\nFunction Outer()\n  Do\n  Dim "
     "x\n  x = Inner(1) + 1\n  Loop While False\nEnd Function\n"
     "y = Outer()",
     "error 11 at 4:3"},
};
INSTANTIATE_TEST_SUITE_P(Errors, CompiledBody, ::testing::ValuesIn(kErrors),
                         [](const auto& i) { return std::string(i.param.name); });

const Case kValues[] = {
    {"IntegerOverflowIntoLongAndDouble",
     "Function Ov()\n  Do\n  Dim a, b, c, d, e\n  a = 32767\n  b = a + 1\n  c = 200 * 200\n  d = 2147483647\n  d = d + "
     "1\n"
     "  e = -a - 2\n  Ov = TypeName(a) & TypeName(b) & b & TypeName(c) & TypeName(d) & d & TypeName(e) & e\n  Loop "
     "While False\nEnd Function\n"
     "Out.Echo Ov()",
     "IntegerLong32768LongDouble2147483648Long-32769\n"},
    {"WholeDivisionAndModulo",
     "Function Q()\n  Do\n  Dim a, m\n  a = -2147483647\n  a = a - 1\n  m = -1\n"
     "  Q = TypeName(a \\ m) & (a \\ m) & (a Mod m) & (7 \\ 2) & (-7 Mod 3) & TypeName(7 \\ 2)\n  Loop While "
     "False\nEnd Function\n"
     "Out.Echo Q()",
     "Double214748364803-1Integer\n"},
    {"CountersOverflow",
     "Function C()\n  Do\n  Dim i, n\n  For i = 32766 To 32767\n    n = n + 1\n  Next\n  C = TypeName(i) & i & n\n  "
     "Loop While False\nEnd Function\n"
     "Function L()\n  Do\n  Dim i\n  For i = 2147483646 To 2147483647\n  Next\n  Loop While False\nEnd "
     "Function\nOut.Echo C()\nx = L()",
     "Long327682\nerror 6 at 13:3"},
    {"DoublesEmptyAndNull",
     "Function D()\n  Do\n  Dim x, i, e, n, r\n  i = 0\n  While i < 4\n    x = x + (i * 0.5) / (i + 1.5)\n    i = i + "
     "1\n  Wend\n"
     "  n = Null\n  If n Then r = \"t\" Else r = \"f\"\n  If Not n Then r = r & \"t\" Else r = r & \"f\"\n"
     "  D = Round(x, 6) & TypeName(x) & (e + 1) & TypeName(e + 1) & IsNull(n + 1) & IsNull(n > 1) & r & (e = 0)\n"
     "  Loop While False\nEnd Function\nOut.Echo D()",
     "0.819048Double1IntegerTrueTrueffTrue\n"},
    {"LoopsOverOtherCounters",
     "Function F()\n  Do\n  Dim x, s, i\n  For x = 0 To 1 Step 0.25\n    s = s & x & \",\"\n  Next\n  For i = 5 To 1 "
     "Step -2\n"
     "    s = s & i\n  Next\n  For i = 1 To 5\n    If i = 2 Then i = \"4\"\n    s = s & TypeName(i)\n  Next\n"
     "  For i = 3 To 1\n    s = s & \"never\"\n  Next\n  F = s & i\n  Loop While False\nEnd Function\nOut.Echo F()",
     "0,0.25,0.5,0.75,1,531IntegerStringDouble3\n"},
    {"TextsAndObjectsInStores",
     "Class V\n  Public Default Property Get Val: Val = 42: End Property\nEnd Class\n"
     "Function T()\n  Do\n  Dim o, a, s\n  Set o = New V\n  a = o\n  s = \"x\" & a\n  s = s & s\n  T = s & TypeName(a) "
     "& TypeName(o)\n"
     "  Loop While False\nEnd Function\nOut.Echo T()",
     "x42x42IntegerV\n"},
};
INSTANTIATE_TEST_SUITE_P(Values, CompiledBody, ::testing::ValuesIn(kValues),
                         [](const auto& i) { return std::string(i.param.name); });

const Case kExits[] = {
    {"ExitForFromAnInnerLoop",
     "Function F()\n  Dim i, j, s\n  For i = 1 To 3\n    For j = 1 To 3\n      If j = 2 Then Exit For\n      s = s & i "
     "& j & \" \"\n"
     "    Next\n  Next\n  F = s & i & j\nEnd Function\nOut.Echo F()",
     "11 21 31 42\n"},
    {"ExitDoAcrossAFor",
     "Function F()\n  Dim i, n, s\n  Do\n    n = n + 1\n    For i = 1 To 5\n      If n = 3 And i = 2 Then Exit Do\n    "
     "  s = s & i\n"
     "    Next\n  Loop Until n > 5\n  F = s & \" \" & n & i\nEnd Function\nOut.Echo F()",
     "12345123451 32\n"},
    {"ExitForInsideSelectAndWith",
     "Class C\n  Public v\nEnd Class\nFunction F()\n  Dim i, s, c\n  Set c = New C\n  For i = 1 To 9\n    Select Case "
     "i\n"
     "    Case 3\n      Exit For\n    Case Else\n      With c\n        .v = .v & i\n        If i = 2 Then Exit For\n   "
     "   End With\n"
     "    End Select\n  Next\n  F = c.v & i\nEnd Function\nOut.Echo F()",
     "122\n"},
    {"ExitFunctionFromNestedLoops",
     "Function F(n)\n  Dim i, j\n  F = \"none\"\n  For i = 1 To 10\n    Do While True\n      For j = 1 To 10\n"
     "        If i * j = n Then\n          F = i & \"x\" & j\n          Exit Function\n        End If\n      Next\n"
     "      Exit Do\n    Loop\n  Next\nEnd Function\nOut.Echo F(12), F(101)",
     "2x6 none\n"},
    {"ExitSubInsideAForEach",
     "Dim log\nSub S()\n  Dim x, n\n  n = 0\n  For Each x In Array(1, 2, 3)\n    n = n + x\n    If x = 2 Then Exit "
     "Sub\n"
     "  Next\n  log = \"after\"\nEnd Sub\nS\nOut.Echo IsEmpty(log)",
     "True\n"},
};
INSTANTIATE_TEST_SUITE_P(Exits, CompiledBody, ::testing::ValuesIn(kExits),
                         [](const auto& i) { return std::string(i.param.name); });

// A top level with loops of its own is compiled too: its names are the
// global variables, made and redefined as the script runs.
const Case kTopLevel[] = {
    {"CounterOfAGlobalName", "For i = 1 To 3\n  s = s & i\nNext\nOut.Echo s, i, TypeName(i)", "123 4 Integer\n"},
    {"ErrorsResumed",
     "On Error Resume Next\nFor i = 1 To 3\n  x = 1 / (i - 2)\n  s = s & Err.Number\n  Err.Clear\nNext\nOut.Echo s, x",
     "0110 1\n"},
    {"ErrorLine", "x = 1\nFor i = 1 To 2\n  y = 1 / (i - 2)\nNext", "error 11 at 3:3"},
    {"ElementsOfGlobalArrays",
     "Dim a(3), m(1, 1)\nFor i = 0 To 3\n  a(i) = i * i\nNext\nm(1, 0) = \"x\"\nb = a\nFor i = 0 To 3\n"
     "  s = s & a(i) & b(3 - i) & m(i Mod 2, 0)\n  If i = 1 Then b = Array(7, 7, 7, 7)\nNext\nOut.Echo s\nFor i = 0 To "
     "4\n  t = a(i)\nNext",
     "0914x4797x\nerror 9 at 13:3"},
    {"NamesMadeByExecute",
     "For i = 1 To 3\n  Execute \"n = n + i\"\nNext\nDo While n < 10\n  n = n * 2\nLoop\nOut.Echo n", "12\n"},
    {"ProcedureRedefinedInTheLoop",
     "Function F(a)\n  Dim t\n  t = a\n  F = t\nEnd Function\nFor i = 1 To 2\n  s = s & F(i)\n"
     "  ExecuteGlobal \"Function F(a): Dim t: t = a * 10: F = t: End Function\"\nNext\nOut.Echo s",
     "120\n"},
    {"ConstantsAndObjects",
     "Const K = 2\nClass C\n  Public Default Property Get V: V = 5: End Property\nEnd Class\nSet o = New C\n"
     "For i = 1 To K\n  n = n + o * K\nNext\nOn Error Resume Next\nFor i = 1 To 1\n  K = 3\nNext\nOut.Echo n, K, "
     "Err.Number",
     "20 2 501\n"},
};
INSTANTIATE_TEST_SUITE_P(TopLevel, CompiledBody, ::testing::ValuesIn(kTopLevel),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace compiled_body
