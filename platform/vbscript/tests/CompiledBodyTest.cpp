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

// (on a large stack: some of them recurse hundreds of calls deep)
std::string Output(const char* code) { return script_output::PrintedOnLargeStack(code); }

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

// Calls between compiled bodies (every procedure outside a class is
// compiled, with a loop or without): operators over the values of calls,
// frames ended by a Class_Terminate that calls again and by errors in the
// arguments, arguments of each count and kind (a constant, a global, an
// element, a field, ByVal, objects), call sites whose procedure is
// redefined or is a Sub, and Ifs whose blocks end the body; a function
// calling itself as a statement (`R n - 1`, `Call R(n - 1)`), with an
// argument by reference, from a class's method, with an error deep in it
// resumed by the caller, and redefined by ExecuteGlobal between its levels.
const Case kCallPaths[] = {
    {"OperatorsOverCallsKeepTheirTypes",
     "Dim n\n"
     "Function Id(v)\n"
     "  Id = v\n"
     "End Function\n"
     "Function Inc()\n"
     "  n = n + 1\n"
     "  Inc = n\n"
     "End Function\n"
     "Function Sums()\n"
     "  Sums = TypeName(Id(32767) + Id(1)) & \" \" & TypeName(Id(2147483647) + Id(1)) & \" \" & TypeName(Id(-32768) - "
     "Id(1)) & \" \" & _\n"
     "    TypeName(Id(200) * Id(200)) & \" \" & TypeName(Id(2) * Id(3)) & \" \" & (Id(\"1\") + Id(2)) & \" \" & "
     "TypeName(Id(Null) + Id(1)) & \" \" & _\n"
     "    TypeName(Id(Empty) + Id(Empty)) & \" \" & (Id(1.5) * Id(2)) & \" \" & TypeName(Id(True) + Id(1)) & \" \" & "
     "(Id(65535) * Id(65535)) & \" \" & _\n"
     "    TypeName(Id(#1/1/2000#) + Id(1)) & \" \" & (Id(-2147483647) - Id(2))\n"
     "End Function\n"
     "Function Order()\n"
     "  n = 1\n"
     "  Order = n + Inc()\n"
     "  Order = Order & \" \" & (Inc() + n) & \" \" & (n - Inc()) & \" \" & (n * Id(n))\n"
     "End Function\n"
     "Out.Echo Sums()\n"
     "Out.Echo Order()\n"
     "Out.Echo TypeName(Id(32767) + Id(1)), Id(65535) * Id(65535), TypeName(Id(Null) + Id(1))\n",
     "Long Double Long Long Integer 3 Null Integer 3 Integer 4294836225 Date -2147483649\n3 6 -1 16\nLong 4294836225 "
     "Null\n"},
    {"FramesEndedByTerminateAndByErrors",
     "Class T\n"
     "  Public tag\n"
     "  Private Sub Class_Terminate(): Out.Echo \"end \" & tag & \" \" & Depth(3): End Sub\n"
     "End Class\n"
     "Function Depth(n)\n"
     "  If n = 0 Then Depth = 0 Else Depth = 1 + Depth(n - 1)\n"
     "End Function\n"
     "Function Make(n)\n"
     "  Dim o\n"
     "  Set o = New T\n"
     "  o.tag = n\n"
     "  Make = Depth(n)\n"
     "End Function\n"
     "Function Bad()\n"
     "  Bad = 1 / 0\n"
     "End Function\n"
     "Function Two(a, b)\n"
     "  Two = a + b\n"
     "End Function\n"
     "Function Down(n)\n"
     "  If n > 0 Then Down = Down(n - 1) Else Down = \"bottom\"\n"
     "End Function\n"
     "Function Failing()\n"
     "  On Error Resume Next\n"
     "  Dim i, s\n"
     "  For i = 1 To 1000\n"
     "    s = Two(i, Bad())\n"
     "  Next\n"
     "  Failing = Err.Number & \" \" & IsEmpty(s)\n"
     "End Function\n"
     "Out.Echo Make(2), Make(0)\n"
     "Out.Echo Failing(), Down(390), Two(Make(1), 1)\n",
     "end 2 3\nend 0 3\n2 0\nend 1 3\n11 True bottom 2\n"},
    {"ArgumentsOfEachCountAndKind",
     "Const K = 7\n"
     "g = 1\n"
     "Class Box\n"
     "  Public f\n"
     "  Function Run()\n"
     "    f = 3\n"
     "    Run = Four(f, f, f, f) & \" \" & f\n"
     "  End Function\n"
     "End Class\n"
     "Function Four(a, b, ByVal c, d)\n"
     "  a = a + 1: b = b + 1: c = c + 1: d = d + 1\n"
     "  Four = a & b & c & d\n"
     "End Function\n"
     "Function Three(a, b, c)\n"
     "  a = a & \"!\"\n"
     "  Three = a & b & c\n"
     "End Function\n"
     "Function Zero()\n"
     "  Zero = 42\n"
     "End Function\n"
     "Function Use()\n"
     "  Dim x, y\n"
     "  x = 10: y = 20\n"
     "  Use = Four(x, g, y, K) & \" \" & x & g & y & K & \" \" & Three(x, y + 1, (g)) & Zero() & \" \" & x & g\n"
     "End Function\n"
     "Function Objects()\n"
     "  Dim d, s\n"
     "  Set d = New Box\n"
     "  s = Three(d.Run(), New Box Is Nothing, Nothing Is Nothing)\n"
     "  Objects = s\n"
     "End Function\n"
     "Out.Echo Use()\n"
     "Out.Echo Objects()\n"
     "Dim arr(2)\n"
     "arr(1) = 5\n"
     "For i = 1 To 2\n"
     "  Out.Echo Four(g, arr(1), i, K), g, arr(1), i, K\n"
     "Next\n"
     "Set b = New Box\n"
     "Out.Echo b.Run()\n",
     "112218 112207 11!21242 11!2\n6646 6!FalseTrue\n3628 3 6 1 7\n4738 4 7 2 7\n6646 6\n"},
    {"CallSitesFollowRedefinitions",
     "Function Add(a, b)\n"
     "  Add = a + b\n"
     "End Function\n"
     "Function Inner(n)\n"
     "  Inner = n + 1\n"
     "End Function\n"
     "Sub S(n)\n"
     "  n = n + 1\n"
     "End Sub\n"
     "Function Use()\n"
     "  Use = Add(1, 2) & \" \" & Add(\"x\", \"y\") & \" \" & Add(1.5, 1) & \" \" & Add(Null, 1) & \" \" & "
     "TypeName(Add(32767, 1))\n"
     "End Function\n"
     "Function Outer(n)\n"
     "  On Error Resume Next\n"
     "  Dim t\n"
     "  t = Inner(n)\n"
     "  If n = 1 Then ExecuteGlobal \"Function Inner(n): Dim u: u = n * 10: Inner = u: End Function\"\n"
     "  If n = 2 Then ExecuteGlobal \"Function Inner(a, b): Inner = a & b: End Function\"\n"
     "  If n = 3 Then ExecuteGlobal \"Function Inner(n): Inner = n * 2: End Function\"\n"
     "  Outer = t & \",\" & Inner(n) & \",\" & Err.Number\n"
     "End Function\n"
     "Function CallsSub()\n"
     "  Dim v, r\n"
     "  v = 1\n"
     "  r = S(v)\n"
     "  CallsSub = TypeName(r) & v\n"
     "End Function\n"
     "Out.Echo Use()\n"
     "Out.Echo Outer(1), Outer(2), Outer(3)\n"
     "Out.Echo CallsSub()\n",
     "3 xy 2.5  Long\n2,10,0  ,6,450\nEmpty2\n"},
    {"BranchesThatEndTheBody",
     "Function Sign(n)\n"
     "  If n > 0 Then\n"
     "    Sign = 1\n"
     "  ElseIf n < 0 Then\n"
     "    If n < -10 Then\n"
     "      Sign = -2\n"
     "    Else\n"
     "      Sign = -1\n"
     "    End If\n"
     "  Else\n"
     "    Sign = 0\n"
     "  End If\n"
     "End Function\n"
     "Function Walk(n)\n"
     "  Dim i, s\n"
     "  For i = 1 To n\n"
     "    If i Mod 3 = 0 Then\n"
     "      s = s & \"a\"\n"
     "    ElseIf i Mod 3 = 1 Then\n"
     "      If i > 4 Then\n"
     "        s = s & \"b\"\n"
     "      Else\n"
     "        s = s & \"c\"\n"
     "      End If\n"
     "    Else\n"
     "      Do\n"
     "        If i = 5 Then Exit Do Else s = s & \"d\"\n"
     "        Exit Do\n"
     "      Loop\n"
     "    End If\n"
     "  Next\n"
     "  Walk = s\n"
     "End Function\n"
     "Function Early(n)\n"
     "  If n > 1 Then\n"
     "    If n > 2 Then\n"
     "      Early = \"big\"\n"
     "      Exit Function\n"
     "    Else\n"
     "      Early = \"two\"\n"
     "    End If\n"
     "  Else\n"
     "    Early = \"small\"\n"
     "  End If\n"
     "  Early = Early & \"!\"\n"
     "End Function\n"
     "Out.Echo Sign(5), Sign(-5), Sign(-50), Sign(0), Walk(8), Early(1), Early(2), Early(3)\n",
     "1 -1 -2 0 cdacabd small! two! big\n"},
    {"ExecuteVariablesEndWithTheirCall",
     "Function P(n)\n"
     "  If n = 1 Then Execute \"Dim zz: zz = 5\"\n"
     "  If n = 3 Then Execute \"yy = 9\"\n"
     "  P = TypeName(Eval(\"zz\")) & TypeName(yy)\n"
     "  If n < 3 Then P = P & \" \" & P(n + 1)\n"
     "End Function\n"
     "Out.Echo P(1), P(2), P(3)\n",
     "IntegerEmpty EmptyEmpty EmptyInteger EmptyEmpty EmptyInteger EmptyInteger\n"},
    // Recursion through a loop (the runs under way at once each with their
    // loops' states) and an error out of nested loops, resumed by the caller.
    {"LoopsOfRunsUnderWayAtOnce",
     "Function Tri(n)\n"
     "  Dim i, s\n"
     "  s = 0\n"
     "  For i = 1 To n\n"
     "    s = s + i\n"
     "    If i = 2 And n > 2 Then s = s + Tri(n - 1) * 100\n"
     "  Next\n"
     "  Tri = s\n"
     "End Function\n"
     "Function Fails(n)\n"
     "  Dim i, j\n"
     "  For i = 1 To 3\n"
     "    For j = 1 To 3\n"
     "      If i * j = n Then Fails = 1 / 0\n"
     "    Next\n"
     "  Next\n"
     "  Fails = i & j\n"
     "End Function\n"
     "Function Use()\n"
     "  On Error Resume Next\n"
     "  Dim k, s\n"
     "  For k = 1 To 4\n"
     "    s = s & Fails(k * 2) & \":\" & Err.Number & \" \"\n"
     "    Err.Clear\n"
     "  Next\n"
     "  Use = s & Tri(4)\n"
     "End Function\n"
     "Out.Echo Use(), Tri(3), Fails(0)\n",
     "44:0 30610 306 44\n"},
    // Two calls of the function itself under one operator: Integer into
    // Long into Double, texts, Doubles and Null.
    {"SelfCallsInAnOperator",
     "Function P(n)\n"
     "  If n = 0 Then P = 16384 Else P = P(n - 1) + P(n - 1)\n"
     "End Function\n"
     "Function Q(n)\n"
     "  If n = 0 Then Q = \"ab\" Else Q = Q(n - 1) + Q(n - 1)\n"
     "End Function\n"
     "Function M(n)\n"
     "  If n = 0 Then M = 3 Else M = M(n - 1) * M(n - 1)\n"
     "End Function\n"
     "Function D(n)\n"
     "  If n = 0 Then D = 0.5 Else D = D(n - 1) - D(n - 1) - 1\n"
     "End Function\n"
     "Function E(n)\n"
     "  If n = 0 Then E = Null Else E = E(n - 1) + E(n - 1)\n"
     "End Function\n"
     "Out.Echo TypeName(P(1)), P(1), TypeName(P(2)), P(17), TypeName(P(17)), Q(2)\n"
     "Out.Echo M(3), TypeName(M(3)), M(4), TypeName(M(4)), M(5), TypeName(M(5)), D(2), TypeName(D(1)), "
     "TypeName(E(2))\n",
     "Long 32768 Long 2147483648 Double abababab\n6561 Integer 43046721 Long 1.85302018885184E+15 Double -1 Double "
     "Null\n"},
    // Objects and arrays passed as values (in parentheses), by reference and
    // ByVal: each ends after the callee's own variables.
    {"ObjectsAndArraysMadeForArguments",
     "Class Noisy\n"
     "  Public tag\n"
     "  Private Sub Class_Terminate(): Out.Echo \"end \" & tag: End Sub\n"
     "End Class\n"
     "Function Make(t)\n"
     "  Set Make = New Noisy\n"
     "  Make.tag = t\n"
     "End Function\n"
     "Function Take(o, ByVal p)\n"
     "  Dim own\n"
     "  Set own = Make(\"own\")\n"
     "  Set o = Make(o.tag & \"2\")\n"
     "  Take = o.tag & p.tag\n"
     "End Function\n"
     "Function Arr(a, ByVal b)\n"
     "  a(0) = \"x\"\n"
     "  b(0) = \"y\"\n"
     "  Arr = a(0) & b(0)\n"
     "End Function\n"
     "Function Use()\n"
     "  Dim s, x, y, u, v\n"
     "  Set x = Make(\"a\"): Set y = Make(\"b\")\n"
     "  s = Take((x), (y))\n"
     "  Set x = Nothing: Set y = Nothing\n"
     "  u = Array(1, 2): v = Array(3, 4)\n"
     "  s = s & \" \" & Arr((u), (v)) & \" \" & u(0) & v(0)\n"
     "  Set x = Make(\"c\")\n"
     "  s = s & \" \" & Take((x), x) & \" \" & x.tag\n"
     "  Use = s\n"
     "End Function\n"
     "Out.Echo Use()\n",
     "end own\nend a2\nend a\nend b\nend own\nend c2\nend c\na2b xy 13 c2c c\n"},
    {"FunctionsCallingThemselvesAsStatements",
     "Dim hits, log\n"
     "Function R(n)\n"
     "  hits = hits + 1\n"
     "  If n > 0 Then R n - 1\n"
     "  R = n\n"
     "End Function\n"
     "Function Down(n, acc)\n"
     "  If n > 0 Then\n"
     "    acc = acc & n\n"
     "    Call Down(n - 1, acc)\n"
     "  End If\n"
     "  Down = acc\n"
     "End Function\n"
     "Function Fail(n)\n"
     "  If n = 0 Then Fail = 1 \\ n\n"
     "  If n > 0 Then Fail n - 1\n"
     "  log = log & n\n"
     "  Fail = n\n"
     "End Function\n"
     "Function Swap(n)\n"
     "  log = log & \"a\" & n\n"
     "  If n = 2 Then ExecuteGlobal \"Function Swap(n): log = log & \"\"b\"\" & n: Swap = 0: End Function\"\n"
     "  If n > 0 Then Swap n - 1\n"
     "End Function\n"
     "Class C\n"
     "  Public depth\n"
     "  Function M(n)\n"
     "    depth = depth + 1\n"
     "    If n > 0 Then M n - 1\n"
     "    M = depth\n"
     "  End Function\n"
     "End Class\n"
     "Dim s, c, i\n"
     "For i = 1 To 2\n"
     "  hits = 0\n"
     "  s = \"\"\n"
     "  Out.Echo R(5), hits, Down(4, s), s\n"
     "Next\n"
     "On Error Resume Next\n"
     "log = \"\"\n"
     "v = Fail(3)\n"
     "Out.Echo Err.Number, log, v\n"
     "Err.Clear\n"
     "On Error GoTo 0\n"
     "log = \"\"\n"
     "Swap 4\n"
     "Out.Echo log\n"
     "log = \"\"\n"
     "Swap 4\n"
     "Out.Echo log\n"
     "Set c = New C\n"
     "c.depth = 0\n"
     "Out.Echo c.M(3), c.depth\n",
     "5 6 4321 4321\n"
     "5 6 4321 4321\n"
     "11  \n"
     "a4a3a2b1\n"
     "b4\n"
     "4 4\n"},
};
INSTANTIATE_TEST_SUITE_P(CallPaths, CompiledBody, ::testing::ValuesIn(kCallPaths),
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
    // A literal of each kind stored into a local and into the function's
    // value (Nothing raises, resumed by the caller), and a text stored from a
    // literal then appended to at each pass: the literal itself unchanged.
    {"LiteralsOfEachKindStored",
     "Function Lit(k)\n"
     "  Dim v\n"
     "  v = \"-\"\n"
     "  Select Case k\n"
     "    Case 0: v = \"ab\"\n"
     "    Case 1: v = #1/2/2003#\n"
     "    Case 2: v = Null\n"
     "    Case 3: v = True\n"
     "    Case 4: v = Nothing\n"
     "    Case 5: v = 1.5\n"
     "    Case 7: v = \"\"\n"
     "    Case 8: v = 32767\n"
     "    Case 9: v = 32768\n"
     "  End Select\n"
     "  Lit = TypeName(v) & \":\" & v\n"
     "End Function\n"
     "Function Grow(n)\n"
     "  Dim s, i\n"
     "  For i = 1 To n\n"
     "    s = \"ab\"\n"
     "    s = s & i\n"
     "    Grow = \"cd\"\n"
     "    Grow = Grow & s\n"
     "  Next\n"
     "End Function\n"
     "On Error Resume Next\n"
     "Dim k, s\n"
     "For k = 0 To 9\n"
     "  s = s & Lit(k) & \" \"\n"
     "  If Err.Number <> 0 Then s = s & \"err\" & Err.Number & \" \": Err.Clear\n"
     "Next\n"
     "Out.Echo s\n"
     "Out.Echo Grow(3), Grow(12), Grow(1)",
     "String:ab Date:1/2/2003 Null: Boolean:True err91 Double:1.5 String:- String: Integer:32767 Long:32768 \n"
     "cdab3 cdab12 cdab1\n"},
    // & of every pair of a text, Integers and Longs at their ends, Null,
    // Empty, a Double and a Boolean, compiled and at the top level.
    {"ConcatOfEachPair",
     "Sub T()\n"
     "  Dim i, s, vals, a, b, j, k\n"
     "  vals = Array(\"ab\", 7, -32768, 2147483647, -2147483647 - 1, CLng(5), Null, Empty, 1.5, True, \"\")\n"
     "  For i = 0 To UBound(vals)\n"
     "    s = \"\"\n"
     "    For j = 0 To UBound(vals)\n"
     "      a = vals(i): b = vals(j)\n"
     "      k = a & b\n"
     "      s = s & \"[\" & k & \":\" & VarType(k) & \"]\"\n"
     "    Next\n"
     "    Out.Echo s\n"
     "  Next\n"
     "  Out.Echo 1 & 2, TypeName(1 & 2), \"x\" & 10 \\ 3, -5 & \"y\", 70000 & 1\n"
     "End Sub\n"
     "T\n"
     "s = \"\": For i = 1 To 3: s = s & i & \",\" & (i * 40000) & \";\": Next: Out.Echo s\n",
     "[abab:8][ab7:8][ab-32768:8][ab2147483647:8][ab-2147483648:8][ab5:8][ab:8][ab:8][ab1.5:8][abTrue:8][ab:8]\n[7ab:8]"
     "[77:8][7-32768:8][72147483647:8][7-2147483648:8][75:8][7:8][7:8][71.5:8][7True:8][7:8]\n[-32768ab:8][-327687:8][-"
     "32768-32768:8][-327682147483647:8][-32768-2147483648:8][-327685:8][-32768:8][-32768:8][-327681.5:8][-32768True:8]"
     "[-32768:8]\n[2147483647ab:8][21474836477:8][2147483647-32768:8][21474836472147483647:8][2147483647-2147483648:8]["
     "21474836475:8][2147483647:8][2147483647:8][21474836471.5:8][2147483647True:8][2147483647:8]\n[-2147483648ab:8][-"
     "21474836487:8][-2147483648-32768:8][-21474836482147483647:8][-2147483648-2147483648:8][-21474836485:8][-"
     "2147483648:8][-2147483648:8][-21474836481.5:8][-2147483648True:8][-2147483648:8]\n[5ab:8][57:8][5-32768:8]["
     "52147483647:8][5-2147483648:8][55:8][5:8][5:8][51.5:8][5True:8][5:8]\n[ab:8][7:8][-32768:8][2147483647:8][-"
     "2147483648:8][5:8][:1][:8][1.5:8][True:8][:8]\n[ab:8][7:8][-32768:8][2147483647:8][-2147483648:8][5:8][:8][:8][1."
     "5:8][True:8][:8]\n[1.5ab:8][1.57:8][1.5-32768:8][1.52147483647:8][1.5-2147483648:8][1.55:8][1.5:8][1.5:8][1.51.5:"
     "8][1.5True:8][1.5:8]\n[Trueab:8][True7:8][True-32768:8][True2147483647:8][True-2147483648:8][True5:8][True:8]["
     "True:8][True1.5:8][TrueTrue:8][True:8]\n[ab:8][7:8][-32768:8][2147483647:8][-2147483648:8][5:8][:8][:8][1.5:8]["
     "True:8][:8]\n12 String x3 -5y 700001\n1,40000;2,80000;3,120000;\n"},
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

// "name = name & x" where x is a call's value: the name's value taken before
// the call runs (which changes it, makes it Null), then the joined text
// stored (into a local, a global, the function's value, a property, a
// variable holding an object with a default value); a call that raises
// leaves the name as it was, and a constant raises 501 after the call.
const Case kAppends[] = {
    {"AppendOfACallsValue",
     "Dim g, log\nFunction Tail(n)\n  log = log & n\n  If n = 12 Then g = \"reset\"\n"
     "  If n = 14 Then g = Null\n  Tail = \"<\" & n & \">\"\nEnd Function\nFunction Build()\n  Dim s, i\n"
     "  s = 5\n  For i = 1 To 4\n    s = s & Tail(i)\n    g = g & Tail(i + 10)\n"
     "    Build = Build & Mid(\"abcd\", i, 1)\n  Next\n  Build = Build & \"|\" & s\nEnd Function\n"
     "g = \"g\"\nOut.Echo Build(), g, log\nClass Box\n  Private v\n"
     "  Public Property Get Text: Text = v: End Property\n"
     "  Public Property Let Text(x): v = \"[\" & x & \"]\": End Property\n"
     "  Public Default Property Get Value: Value = \"dv\": End Property\n  Public Function Run()\n"
     "    Dim i\n    For i = 1 To 2\n      Text = Text & Tail(i)\n    Next\n    Run = Text\n"
     "  End Function\nEnd Class\nSet b = New Box\nOut.Echo b.Run()\nFor i = 1 To 2\n  o = o & Tail(i)\n"
     "  Set p = b\n  p = p & Tail(7)\nNext\nOut.Echo o, TypeName(p), p",
     "abcd|5<1><2><3><4> g<11><12><13><14> 111212313414\n[[<1>]<2>]\n<1><2> String dv<7>\n"},
    {"AppendOfACallsValueThatRaises",
     "Const c = \"c\"\nFunction Tail(n)\n  Tail = 10 \\ n\nEnd Function\nFunction Run()\n  Dim s, i\n"
     "  s = \"s\"\n  On Error Resume Next\n  For i = -1 To 1\n    s = s & Tail(i)\n"
     "    Run = Run & Err.Number & \",\"\n    Err.Clear\n  Next\n  Run = Run & s\nEnd Function\n"
     "Out.Echo Run()\nOn Error Resume Next\nFor i = 1 To 2\n  c = c & Tail(i)\n  Out.Echo Err.Number, c\n"
     "  Err.Clear\nNext\nOn Error GoTo 0\nx = \"x\"\nFor i = 1 To 2\n  x = x & Tail(i - 1)\nNext",
     "0,11,0,s-1010\n501 c\n501 c\nerror 11 at 3:3"},
};
INSTANTIATE_TEST_SUITE_P(Appends, CompiledBody, ::testing::ValuesIn(kAppends),
                         [](const auto& i) { return std::string(i.param.name); });

// "s = s & x & y ...": the text read first, then each operand in turn, made a
// text before the next is evaluated; a call among them that reads or assigns
// the variable (Empty, another text) sees it as it was and the join is of the
// text read; a text shared with other variables (an element) is left to them;
// the variable's own text as an operand, a variable Empty, Null, a number or a
// truth value, operands of every kind (an object's default value), an
// operand that raises (resumed: nothing stored), by-reference parameters (a
// local, a global, an element), a call that adds names with ExecuteGlobal,
// long texts and runs of twelve and more operands.
const Case kAppendRuns[] = {
    {"OperandsThatReadOrAssignTheText",
     "Dim g, log\n"
     "Function Hit(n)\n"
     "  g = \"X\"\n"
     "  Hit = n\n"
     "End Function\n"
     "Function Peek()\n"
     "  Peek = Len(g)\n"
     "End Function\n"
     "Function Wipe()\n"
     "  g = Empty\n"
     "  Wipe = \"w\"\n"
     "End Function\n"
     "Function Snap()\n"
     "  log = g\n"
     "  Snap = \"!\"\n"
     "End Function\n"
     "Sub Run()\n"
     "  Dim i, s, t, u(1)\n"
     "  g = \"a\"\n"
     "  For i = 1 To 3\n"
     "    g = g & \"-\" & Peek() & Hit(i) & \".\"\n"
     "  Next\n"
     "  Out.Echo g\n"
     "  For i = 1 To 2\n"
     "    g = g & Wipe() & i\n"
     "  Next\n"
     "  Out.Echo g, TypeName(g)\n"
     "  g = \"c\"\n"
     "  For i = 1 To 2\n"
     "    g = g & Snap() & i\n"
     "  Next\n"
     "  Out.Echo g, log\n"
     "  s = \"s\"\n"
     "  For i = 1 To 3\n"
     "    t = s\n"
     "    u(i Mod 2) = s\n"
     "    s = s & i & \",\" & i * 2\n"
     "  Next\n"
     "  Out.Echo s, t, u(0), u(1)\n"
     "  s = \"q\"\n"
     "  For i = 1 To 3\n"
     "    s = s & \"+\" & s\n"
     "  Next\n"
     "  Out.Echo s\n"
     "End Sub\n"
     "Run",
     "a-11.-52.-93.\na-11.-52.-93.w1w2 String\nc!1!2 c!1\ns1,22,43,6 s1,22,4 s1,2 s1,22,4\nq+q+q+q+q+q+q+q\n"},
    {"KindsOfTargetsAndOperands",
     "Class Box\n"
     "  Public Default Property Get Value: Value = \"dv\": End Property\n"
     "End Class\n"
     "Class Plain\n"
     "  Public x\n"
     "End Class\n"
     "Function Kinds()\n"
     "  Dim s, e, z, n, b, i, r, o, p\n"
     "  Set o = New Box\n"
     "  For i = 1 To 2\n"
     "    s = Empty: z = Null: n = 5: b = True\n"
     "    s = s & \"x\" & i\n"
     "    z = z & Null & Null\n"
     "    n = n & \"x\" & i\n"
     "    b = b & \"y\"\n"
     "    r = r & TypeName(s) & TypeName(z) & TypeName(n) & TypeName(b) & \" \"\n"
     "  Next\n"
     "  s = \"k\"\n"
     "  For i = 1 To 2\n"
     "    s = s & 2.5 & True & Empty & Null & o & (32767 + i) & CDate(\"2001-02-03\") & (-i) & CByte(7) & CCur(1.5)\n"
     "  Next\n"
     "  Kinds = r & s\n"
     "End Function\n"
     "Out.Echo Kinds()\n"
     "Function Bad()\n"
     "  Dim s, i, p\n"
     "  Set p = New Plain\n"
     "  s = \"b\"\n"
     "  On Error Resume Next\n"
     "  For i = 1 To 2\n"
     "    s = s & \"1\" & p & \"2\"\n"
     "    s = s & Array(1) & \"3\"\n"
     "    s = s & \"4\" & (10 \\ (i - 1)) & \"5\"\n"
     "  Next\n"
     "  Bad = s & \" \" & Err.Number\n"
     "End Function\n"
     "Out.Echo Bad()",
     "StringNullStringString StringNullStringString k2.5Truedv327682/3/2001-171.52.5Truedv327692/3/2001-271.5\nb4105 "
     "13\n"},
    {"ByReferenceNamesAndLongRuns",
     "Dim g, a(2)\n"
     "Sub Add(x, i)\n"
     "  Dim j\n"
     "  For j = 1 To 2\n"
     "    x = x & \"<\" & i & \".\" & j & \">\"\n"
     "  Next\n"
     "End Sub\n"
     "Function Side(n)\n"
     "  ExecuteGlobal \"Dim made\" & n & \": made\" & n & \" = \" & n\n"
     "  Side = n\n"
     "End Function\n"
     "Function Run()\n"
     "  Dim s, i, k\n"
     "  s = \"s\": g = \"g\": a(1) = \"a\"\n"
     "  For i = 1 To 2\n"
     "    Add s, i\n"
     "    Add g, i\n"
     "    Add a(1), i\n"
     "  Next\n"
     "  For i = 1 To 3\n"
     "    g = g & \"|\" & Side(i) & made1\n"
     "  Next\n"
     "  k = \"\"\n"
     "  For i = 1 To 300\n"
     "    k = k & \"ab\" & i Mod 10 & \"c\"\n"
     "  Next\n"
     "  For i = 1 To 2\n"
     "    k = k & \"1\" & \"2\" & \"3\" & \"4\" & \"5\" & \"6\" & \"7\" & \"8\" & \"9\" & \"10\" & \"11\" & \"12\"\n"
     "    k = k & \"1\" & \"2\" & \"3\" & \"4\" & \"5\" & \"6\" & \"7\" & \"8\" & \"9\" & \"10\" & \"11\" & \"12\" & "
     "\"13\" & i\n"
     "  Next\n"
     "  Run = s & \" \" & g & \" \" & a(1) & \" \" & Len(k) & \" \" & Mid(k, 1, 12) & \" \" & Right(k, 40) & \" \" & "
     "made3\n"
     "End Function\n"
     "Out.Echo Run()",
     "s<1.1><1.2><2.1><2.2> g<1.1><1.2><2.1><2.2>|11|21|31 a<1.1><1.2><2.1><2.2> 1266 ab1cab2cab3c "
     "1112131123456789101112123456789101112132 3\n"},
};
INSTANTIATE_TEST_SUITE_P(AppendRuns, CompiledBody, ::testing::ValuesIn(kAppendRuns),
                         [](const auto& i) { return std::string(i.param.name); });

// For loops whose counters are names, begun again and again: a name not
// declared (made at the loop's first start), a field of two instances, a
// global made anew by ExecuteGlobal between two starts, a constant (1040
// at each start); bounds each evaluated once, start, end and step in that
// order, of each kind (Integers, Longs, Doubles, texts, Empty, Booleans, a
// text joined with Null), a bound's variable changed in the body, and the
// counter's overflow past a Long resumed; the loops of a recursion, each
// level's its own, after an error deep in it left them all.
const Case kCounters[] = {
    {"CountersThatAreNames",
     "Function F()\n  Dim i, s\n  For i = 1 To 2\n    For k = 1 To 2\n      s = s & k\n    Next\n  Next\n"
     "  F = s & TypeName(k) & k\nEnd Function\nClass C\n  Public n\n  Function G()\n    Dim i\n"
     "    For i = 1 To 2\n      For n = 1 To i + 1: Next\n      G = G & n\n    Next\n  End Function\n"
     "End Class\nSet a = New C\nSet b = New C\nOut.Echo F(), F(), a.G(), b.G(), a.n, b.n\nFor i = 1 To 3\n"
     "  For j = 1 To i\n    s = s & j\n  Next\n  s = s & \";\"\n"
     "  If i = 2 Then ExecuteGlobal \"Dim j: j = 7\"\n  If i = 2 Then Execute \"Dim m\"\nNext\n"
     "Out.Echo s, j\nConst c = 1\nOn Error Resume Next\nFor i = 1 To 2\n  For c = 1 To 2\n"
     "    s = s & \"x\"\n  Next\n  Out.Echo Err.Number, c\n  Err.Clear\nNext",
     "1212Integer3 1212Integer3 34 34 4 4\n1;12;123; 4\n1040 1\n1040 1\n"},
    {"BoundsReadOnceInOrderOfEachKind",
     "Dim log\n"
     "Function B(v)\n"
     "  log = log & v & \";\"\n"
     "  B = v\n"
     "End Function\n"
     "Function Run(a, z, st)\n"
     "  Dim i, s\n"
     "  s = \"\"\n"
     "  For i = B(a) To B(z) Step B(st)\n"
     "    s = s & i & \",\"\n"
     "  Next\n"
     "  Run = s & TypeName(i) & \"|\" & log\n"
     "  log = \"\"\n"
     "End Function\n"
     "Function Mixed(a, z, st)\n"
     "  Dim i, s, n\n"
     "  n = 0\n"
     "  For i = a To z Step st\n"
     "    s = s & i & \",\"\n"
     "    n = n + 1\n"
     "    If n > 6 Then Exit For\n"
     "  Next\n"
     "  Mixed = s & TypeName(i)\n"
     "End Function\n"
     "Function Moved(n)\n"
     "  Dim i, s\n"
     "  For i = n To n + 2\n"
     "    n = n + 10\n"
     "    s = s & i & \",\"\n"
     "  Next\n"
     "  Moved = s & n & \":\" & i\n"
     "End Function\n"
     "For k = 1 To 2\n"
     "  Out.Echo Run(1, 3, 1), Run(3, 1, -1), Run(1, 2.5, 1), Run(1, 2, 0.5), Run(\"1\", 2, 1)\n"
     "  Out.Echo Mixed(1, 3, 1), Mixed(1.5, 3, 1), Mixed(1, 3, 0.75), Mixed(Empty, 2, 1), Mixed(1, Null & \"3\", 1), "
     "Mixed(32766, 32768, 1)\n"
     "  Out.Echo Mixed(True, 1, 1), Moved(1), Moved(-5)\n"
     "Next\n"
     "On Error Resume Next\n"
     "r = Mixed(2147483646, 2147483647, 1)\n"
     "Out.Echo Err.Number, r\n",
     "1,2,3,Integer|1;3;1; 3,2,1,Integer|3;1;-1; 1,2,Integer|1;2.5;1; 1,1.5,2,Double|1;2;0.5; 1,2,Double|1;2;1;\n"
     "1,2,3,Integer 1.5,2.5,Double 1,1.75,2.5,Double 0,1,2,Integer 1,2,3,Integer 32766,32767,32768,Long\n"
     "-1,0,1,Integer 1,2,3,31:4 -5,-4,-3,25:-2\n"
     "1,2,3,Integer|1;3;1; 3,2,1,Integer|3;1;-1; 1,2,Integer|1;2.5;1; 1,1.5,2,Double|1;2;0.5; 1,2,Double|1;2;1;\n"
     "1,2,3,Integer 1.5,2.5,Double 1,1.75,2.5,Double 0,1,2,Integer 1,2,3,Integer 32766,32767,32768,Long\n"
     "-1,0,1,Integer 1,2,3,31:4 -5,-4,-3,25:-2\n"
     "6 \n"},
    {"LoopsOfARecursionEachTheirOwnAfterAnError",
     "Dim g, z\n"
     "g = 1\n"
     "z = 3\n"
     "Function Tree(n)\n"
     "  Dim i, s\n"
     "  s = \"\"\n"
     "  For i = 1 To n\n"
     "    If i = z Then s = s & (1 \\ (i - z))\n"
     "    s = s & i & \"(\" & Tree(n - 1) & \")\"\n"
     "  Next\n"
     "  Tree = s & g\n"
     "End Function\n"
     "Out.Echo Tree(2), Tree(1)\n"
     "On Error Resume Next\n"
     "r = \"-\"\n"
     "r = Tree(3)\n"
     "Out.Echo Err.Number, r\n"
     "Err.Clear\n"
     "z = 9\n"
     "Out.Echo Tree(3)\n",
     "1(1(1)1)2(1(1)1)1 1(1)1\n"
     "11 -\n"
     "1(1(1(1)1)2(1(1)1)1)2(1(1(1)1)2(1(1)1)1)3(1(1(1)1)2(1(1)1)1)1\n"},
    // Loops whose bounds are literals of each kind (Integers, Longs, a step
    // into a Long, down, a Double end or start, texts, an Empty name), their
    // counters made a Double or a text by the body, a local and a field.
    {"LoopsOfLiteralBounds",
     "Dim s, i, j, e, arr(3)\n"
     "Class Box\n"
     "  Public K\n"
     "  Sub Count()\n"
     "    For K = 2 To 4: s = s & K: Next\n"
     "    s = s & TypeName(K) & K\n"
     "  End Sub\n"
     "End Class\n"
     "Sub Run()\n"
     "  Dim b, n\n"
     "  Set b = New Box\n"
     "  For j = 1 To 2\n"
     "    For i = 1 To 3: s = s & TypeName(i) & i: Next\n"
     "    s = s & \" \"\n"
     "    For i = 40000 To 40001: s = s & TypeName(i) & i: Next\n"
     "    s = s & \" \"\n"
     "    For i = 1 To 32768 Step 32767: s = s & TypeName(i) & i: Next\n"
     "    s = s & \" \"\n"
     "    For i = 3 To 1 Step -1: s = s & i: Next\n"
     "    s = s & \" \"\n"
     "    For i = 1 To 2.5: s = s & TypeName(i) & i: Next\n"
     "    s = s & \" \"\n"
     "    For i = 0.5 To 2: s = s & TypeName(i) & i: Next\n"
     "    s = s & \" \"\n"
     "    For i = \"1\" To \"3\": s = s & TypeName(i) & i: Next\n"
     "    s = s & \" \"\n"
     "    For i = e To 1: s = s & TypeName(i) & i: Next\n"
     "    s = s & \" \"\n"
     "    For i = 1 To 5: s = s & i: If i = 2 Then i = 3.5\n"
     "    Next\n"
     "    s = s & \" \" & TypeName(i) & i & \" \"\n"
     "    For i = 1 To 4: s = s & i: i = CStr(i + 1): Next\n"
     "    s = s & \" \" & TypeName(i) & i & \" \"\n"
     "    For n = 1 To 3: Next\n"
     "    s = s & n & \" \"\n"
     "    b.Count\n"
     "    s = s & \";\"\n"
     "  Next\n"
     "End Sub\n"
     "On Error Resume Next\n"
     "Run\n"
     "s = s & \" err\" & Err.Number\n"
     "Out.Echo s\n",
     "Integer1Integer2Integer3 Long40000Long40001 Integer1Long32768 321 Integer1Integer2 Double0.5Double1.5 "
     "Double1Double2Double3 Integer0Integer1 124.5 Double5.5 13 Double5 4 234Integer5;Integer1Integer2Integer3 "
     "Long40000Long40001 Integer1Long32768 321 Integer1Integer2 Double0.5Double1.5 Double1Double2Double3 "
     "Integer0Integer1 124.5 Double5.5 13 Double5 4 234Integer5; err0\n"},
};
INSTANTIATE_TEST_SUITE_P(Counters, CompiledBody, ::testing::ValuesIn(kCounters),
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
    // Texts and whole numbers joined in one block, or appended in place;
    // Null, Empty, Doubles and Booleans by the general rules; a variable's
    // text kept before a call on the right changes it.
    {"JoinsOfTextsNumbersAndOtherValues",
     "Dim t\nFunction G()\n  t = t & \"!\"\n  G = \"g\"\nEnd Function\n"
     "Function Run()\n  Dim i, s, n, a(1), e\n  n = 7: a(0) = \"z\": a(1) = 32768\n  For i = 1 To 1\n"
     "    s = n & \"-\" & a(0) & a(1) & -5 & (n * 100000)\n"
     "    s = s & \"|\" & IsNull(Null & Null) & (Null & \"x\") & (e & 5) & (1.5 & \"d\") & (True & 1) & (n & Null)\n"
     "    t = \"t\"\n    s = s & \"|\" & t & G() & t & (\"<\" & G()) & t\n  Next\n  Run = s\nEnd Function\n"
     "Out.Echo Run()",
     "7-z32768-5700000|Truex51.5dTrue17|tgt!<gt!!\n"},
    {"ConstantsAndObjects",
     "Const K = 2\nClass C\n  Public Default Property Get V: V = 5: End Property\nEnd Class\nSet o = New C\n"
     "For i = 1 To K\n  n = n + o * K\nNext\nOn Error Resume Next\nFor i = 1 To 1\n  K = 3\nNext\nOut.Echo n, K, "
     "Err.Number",
     "20 2 501\n"},
};
INSTANTIATE_TEST_SUITE_P(TopLevel, CompiledBody, ::testing::ValuesIn(kTopLevel),
                         [](const auto& i) { return std::string(i.param.name); });

// Elements stored and read by compiled code: what the tree gives for them,
// with dictionaries for the objects whose default member takes the store.
class CompiledElements : public ::testing::TestWithParam<Case> {};

TEST_P(CompiledElements, Prints) {
    EXPECT_EQ(script_output::Printed(GetParam().code, nullptr, true), GetParam().out) << GetParam().code;
}

const Case kElements[] = {
    {"StoresOfALocalArrayAndOfTwoIndexes",
     "Function L()\n  Dim a(4), m(2, 1), i, s\n  For i = 0 To 4\n    a(i) = i * 3\n  Next\n  For i = 0 To 2\n"
     "    m(i, 1) = a(i) + 1\n    m(i, 0) = \"t\" & i\n  Next\n  For i = 0 To 4\n    s = s & a(i) & \",\"\n  Next\n"
     "  L = s & m(2, 1) & m(1, 0) & TypeName(a(4)) & TypeName(m(0, 1))\nEnd Function\nOut.Echo L()",
     "0,3,6,9,12,7t1IntegerInteger\n"},
    {"StoresOfGlobalArrays",
     "Dim g(3), h(1, 2)\nSub Fill()\n  Dim i\n  For i = 0 To 3\n    g(i) = i * i\n  Next\nEnd Sub\nFill\n"
     "For i = 0 To 3\n  h(i Mod 2, i Mod 3) = g(i) + 0.5\nNext\nOut.Echo Join(g, \",\"), h(0, 0), h(1, 1), h(0, 2), "
     "h(1, 0)",
     "0,1,4,9 0.5 1.5 4.5 9.5\n"},
    {"IndexesThatAreDoublesRounded",
     "Function R()\n  Dim a(3), i\n  For i = 0.5 To 3 Step 1\n    a(i) = a(i) & i & \";\"\n  Next\n"
     "  R = Join(a, \"|\") & a(1.5) & a(2.5 - 1)\nEnd Function\nOut.Echo R()",
     "0.5;||1.5;2.5;|1.5;2.5;1.5;2.5;\n"},
    {"StoreOutOfBoundsResumed",
     "Function F()\n  Dim a(2), m(1, 1), i, s\n  On Error Resume Next\n  For i = 1 To 4\n    a(i) = i\n"
     "    s = s & Err.Number & \",\"\n    Err.Clear\n  Next\n  m(0, 2) = 1\n  s = s & Err.Number\n  Err.Clear\n"
     "  m(1) = 1\n  F = s & Err.Number & a(2) & UBound(a)\nEnd Function\nOut.Echo F()",
     "0,0,9,9,9922\n"},
    // Reads of one index of a local array: a slot's, a literal's, a
    // Double's index, a call's that changes another variable, out of
    // bounds, two indexes given to one, and a variable not (yet) an array.
    {"ReadsOfOneIndexOfALocalArray",
     "Function Pick(ByRef k)\n"
     "  k = 2\n"
     "  Pick = 1\n"
     "End Function\n"
     "Function Run()\n"
     "  Dim a(3), i, d, s, v, k\n"
     "  a(0) = \"x\": a(1) = 5: a(2) = 2.5: a(3) = Null\n"
     "  For i = 0 To 3\n"
     "    s = s & a(i) & \",\" & a(3 - i) & \";\"\n"
     "  Next\n"
     "  d = 1.5: s = s & a(d) & a(2.5) & a(0) & a(\"1\")\n"
     "  k = 0\n"
     "  s = s & a(Pick(k)) & k\n"
     "  On Error Resume Next\n"
     "  v = a(4)\n"
     "  s = s & \"|\" & Err.Number\n"
     "  Err.Clear\n"
     "  v = a(-1)\n"
     "  s = s & \"|\" & Err.Number\n"
     "  Err.Clear\n"
     "  v = a(i, 1)\n"
     "  s = s & \"|\" & Err.Number\n"
     "  Run = s\n"
     "End Function\n"
     "Out.Echo Run()\n"
     "Function Other()\n"
     "  Dim a, i, s\n"
     "  a = \"text\"\n"
     "  On Error Resume Next\n"
     "  For i = 0 To 1\n"
     "    v = Empty: v = a(i)\n"
     "    s = s & Err.Number & \":\" & v & \"/\"\n"
     "    Err.Clear\n"
     "    If i = 0 Then a = Array(7, 8)\n"
     "  Next\n"
     "  Other = s\n"
     "End Function\n"
     "Out.Echo Other()\n",
     "x,;5,2.5;2.5,5;,x;2.52.5x552|9|9|9\n13:/0:8/\n"},
    {"StoreOutOfBoundsEndsTheScript", "Dim a(1)\nFor i = 0 To 2\n  a(i) = i\nNext", "error 9 at 3:3"},
    {"StoreIntoAVariableNotAnArray", "s = 5\nFor i = 0 To 0\n  s(0) = 1\nNext", "error 13 at 3:3"},
    {"StoreIntoANameNotDefined", "For i = 0 To 0\n  u(i) = 1\nNext", "error 13 at 2:3"},
    {"StoreIntoADictionaryDefaultMember",
     "Set d = CreateObject(\"Scripting.Dictionary\")\nFor i = 1 To 3\n  d(i) = i * 2\nNext\nOut.Echo d.Count, d(3)",
     "3 6\n"},
    // The indexes' call makes the array variable a dictionary: the store
    // goes to its default member, the index read once.
    {"IndexesMakeTheVariableAnObject",
     "Dim a(2), d, n\nSet d = CreateObject(\"Scripting.Dictionary\")\n"
     "Function K()\n  n = n + 1\n  Set a = d\n  K = 1\nEnd Function\nFor i = 0 To 0\n  a(K()) = 7\nNext\n"
     "Out.Echo d(1), n, TypeName(a)",
     "7 1 Dictionary\n"},
    // The value's call makes the array anew before the element is found.
    {"ValueReDimsTheGlobalArray",
     "Dim a()\nReDim a(1)\nFunction Grow(n)\n  ReDim Preserve a(n + 5)\n  Grow = n\nEnd Function\n"
     "For i = 0 To 3\n  a(i) = Grow(i)\nNext\nOut.Echo UBound(a), Join(a, \",\")",
     "8 0,1,2,3,,,,,\n"},
    {"ValueReDimsTheLocalArrayByReference",
     "Function Grow(x, n)\n  ReDim Preserve x(n + 5)\n  Grow = n * 2\nEnd Function\n"
     "Function Fill()\n  Dim a(), i\n  ReDim a(0)\n  For i = 0 To 2\n    a(i) = Grow(a, i)\n  Next\n"
     "  Fill = UBound(a) & \":\" & Join(a, \",\")\nEnd Function\nOut.Echo Fill()",
     "7:0,2,4,,,,,\n"},
    // The old value's Class_Terminate makes the array anew: it runs after
    // the new value is in.
    {"OldValueEndsAfterTheStore",
     "Class T\n  Private Sub Class_Terminate()\n    ReDim Preserve a(20)\n  End Sub\nEnd Class\nDim a()\nReDim a(2)\n"
     "For i = 0 To 0\n  Set a(0) = New T\n  a(0) = 5\nNext\nOut.Echo a(0), UBound(a)",
     "5 20\n"},
    // The same in statements the tree runs (no loop): an old value's
    // Class_Terminate, and a new value's default member, make the array anew.
    {"OldValueEndsAfterTheStoreOfTheTree",
     "Class T\n  Private Sub Class_Terminate()\n    ReDim Preserve a(20)\n  End Sub\nEnd Class\n"
     "Class V\n  Public Default Property Get Val\n    ReDim Preserve a(30)\n    Val = 7\n  End Property\nEnd Class\n"
     "Dim a()\nReDim a(2)\nSet a(0) = New T\na(0) = 5\nSet v = New V\na(1) = v\nOut.Echo a(0), a(1), UBound(a)",
     "5 7 30\n"},
    {"SetOfAnElement",
     "Class V\n  Public Default Property Get Val: Val = 42: End Property\nEnd Class\n"
     "Function S()\n  Dim a(1), i\n  On Error Resume Next\n  For i = 0 To 1\n    Set a(i) = New V\n    a(i) = a(i)\n"
     "  Next\n  Set a(0) = 5\n  S = Err.Number & TypeName(a(0)) & TypeName(a(1)) & a(1)\nEnd Function\nOut.Echo S()",
     "424IntegerInteger42\n"},
    {"IntegerElementsOverflowIntoLong",
     "Function Ov()\n  Dim a(1), i, t\n  a(0) = 32767\n  t = TypeName(a(0) - 1)\n  For i = 1 To 1\n"
     "    a(1) = a(0) + i\n    a(0) = a(0) * 2\n  Next\n  Ov = t & TypeName(a(1)) & a(1) & TypeName(a(0)) & a(0) & "
     "(a(1) > "
     "a(0))\nEnd Function\nOut.Echo Ov()",
     "IntegerLong32768Long65534False\n"},
};
INSTANTIATE_TEST_SUITE_P(Elements, CompiledElements, ::testing::ValuesIn(kElements),
                         [](const auto& i) { return std::string(i.param.name); });

// Elements of one index of arrays that are no local (globals, names made by
// assigning, fields) read by compiled code: an index of each kind, the
// conversions of the tree, the variable changed by the index's own call,
// and the element's text given to a name that shares it; and the top-level
// loops of global counters around such reads.
const Case kElementReads[] = {
    {"IndexesOfEachKind",
     "Dim g(4)\nFor i = 0 To 4: g(i) = \"t\" & i: Next\nFunction F()\n  Dim j, s\n  For j = 0 To 4 Step 2\n"
     "    s = s & g(j) & g(2) & g(j Mod 3)\n  Next\n  F = s\nEnd Function\nFor i = 0 To 4\n  k = g(i)\n"
     "  s = s & k & g(4 - i) & g(i \\ 2) & \",\"\nNext\nk = k & \"x\"\nOut.Echo s, F(), k, g(4)",
     "t0t4t0,t1t3t0,t2t2t1,t3t1t1,t4t0t2, t0t2t0t2t2t2t4t2t1 t4x t4\n"},
    {"IndexConversions",
     "Class Ix\n  Public Default Property Get V: V = 2: End Property\nEnd Class\nDim g(3)\n"
     "For i = 0 To 3: g(i) = \"e\" & i: Next\nSet o = New Ix\nx = Array(Empty, \"3\", 1.5, 2.5, True, o, Null, \"z\")\n"
     "On Error Resume Next\nFor i = 0 To 7\n  k = \"-\"\n  k = g(x(i))\n  s = s & k & Err.Number & \",\"\n  Err.Clear\n"
     "Next\nOut.Echo s",
     "e00,e30,e20,e20,-9,e20,-94,-13,\n"},
    {"OutOfRangeEndsTheScriptAtItsLine", "Dim g(2)\nFor i = 0 To 5\n  k = g(i)\n  n = n + 1\nNext", "error 9 at 3:3"},
    {"OutOfRangeResumedKeepsTheName",
     "Dim g(2)\ng(2) = \"last\"\nOn Error Resume Next\nFor i = 1 To 4\n  k = g(i + 1)\n"
     "  s = s & k & Err.Number & \",\"\n  Err.Clear\nNext\nOut.Echo s",
     "last0,last9,last9,last9,\n"},
    // The index's call grows the array, or makes its variable a
    // dictionary: the element read after it, as the tree reads it.
    {"IndexCallReDimsTheArray",
     "Dim g()\nReDim g(0)\ng(0) = \"a\"\nFunction Grow(n)\n  ReDim Preserve g(n)\n  g(n) = \"v\" & n\n"
     "  Grow = n\nEnd Function\nFor i = 1 To 3\n  k = g(Grow(i))\n  s = s & k & UBound(g)\nNext\nOut.Echo s, g(0)",
     "v11v22v33 a\n"},
    {"IndexCallMakesTheVariableADictionary",
     "Dim g(2)\ng(1) = \"one\"\nSet d = CreateObject(\"Scripting.Dictionary\")\nd(1) = \"d1\"\n"
     "Function Pick()\n  If i = 2 Then Set g = d\n  Pick = 1\nEnd Function\nFor i = 1 To 3\n  k = g(Pick())\n"
     "  s = s & k & \",\"\nNext\nOut.Echo s, TypeName(g)",
     "one,d1,d1, Dictionary\n"},
    // The name means something else from one pass to the next.
    {"NameChangesWhatItHolds",
     "Dim g(1)\ng(0) = \"x\"\nSet d = CreateObject(\"Scripting.Dictionary\")\nd(0) = \"dict\"\n"
     "Function h(n)\n  h = \"fn\" & n\nEnd Function\nOn Error Resume Next\nFor i = 1 To 5\n  k = \"-\"\n  k = g(0)\n"
     "  s = s & k & Err.Number & \",\"\n  Err.Clear\n  If i = 1 Then g = 5\n  If i = 2 Then Set g = d\n"
     "  If i = 3 Then ExecuteGlobal \"Dim g(0): g(0) = \"\"new\"\"\"\n  If i = 4 Then g = Array(\"arr\")\nNext\n"
     "Out.Echo s",
     "x0,-13,dict0,new0,arr0,\n"},
    {"ArrayGrownByReference",
     "Dim g()\nReDim g(0)\nSub Grow(x, n)\n  ReDim Preserve x(n)\n  x(n) = \"r\" & n\nEnd Sub\n"
     "For i = 1 To 3\n  Grow g, i\n  k = g(i)\n  s = s & k & UBound(g)\nNext\nOut.Echo s",
     "r11r22r33\n"},
    // A site that called a procedure reads the array a local of its name
    // made by Execute holds, and calls the procedure ExecuteGlobal made anew.
    {"SiteOfAProcedureThenOfAnArray",
     "Function h(n)\n  h = \"fn\" & n\nEnd Function\nFunction F()\n  Dim i, s, k\n  For i = 0 To 2\n    k = h(i)\n"
     "    s = s & k & \",\"\n    If i = 0 Then Execute \"Dim h(2): h(1) = \"\"e1\"\": h(2) = \"\"e2\"\"\"\n  Next\n"
     "  F = s\nEnd Function\nOut.Echo F(), h(5)\nFor i = 0 To 2\n  k = h(i)\n  s = s & k & \",\"\n"
     "  If i = 1 Then ExecuteGlobal \"Function h(n): h = \"\"new\"\" & n: End Function\"\nNext\nOut.Echo s",
     "fn0,e1,e2, fn5\nfn0,fn1,new2,\n"},
    // A top-level loop of a global counter, stepped and checked at once:
    // the counter made a Double and a text by the body, an Integer
    // counter past 32767, a negative step, and a Long past its range
    // (resumed, then ending the script).
    {"GlobalCounterSteps",
     "Set d = CreateObject(\"Scripting.Dictionary\")\nFor i = 1 To 6\n  s = s & i & TypeName(i) & \",\"\n  If i = 2 "
     "Then i = 3.5\n"
     "  If i = 4.5 Then i = \"5\"\nNext\nOut.Echo s, i, TypeName(i)\ns = \"\"\n"
     "For j = 32765 To 32767\n  s = s & TypeName(j)\n  d(j) = 1\nNext\n"
     "Out.Echo s, j, TypeName(j), d.Count\ns = \"\"\nFor j = 10 To 1 Step -4\n  s = s & j & \",\"\n"
     "Next\nOut.Echo s, j\nOn Error Resume Next\nFor j = 2147483646 To 2147483647\n"
     "  s = s & \"[\" & j & \"]\"\nNext\nOut.Echo s, Err.Number, j\nOn Error GoTo 0\n"
     "For j = 2147483646 To 2147483647\n  n = n + 1\nNext",
     "1Integer,2Integer,4.5Double,6Double, 7 Double\nIntegerIntegerInteger 32768 Long 3\n10,6,2, -2\n"
     "10,6,2,[2147483646][2147483647] 6 2147483647\nerror 6 at 25:1"},
    {"FieldArrayOfTwoInstances",
     "Class C\n  Public a\n  Function Cat()\n    Dim i, s, k\n    For i = 0 To UBound(a)\n      k = a(i)\n"
     "      s = s & k\n    Next\n    Cat = s\n  End Function\nEnd Class\nSet p = New C\np.a = Array(\"p\", \"q\")\n"
     "Set q = New C\nq.a = Array(1, 2, 3)\nOut.Echo p.Cat(), q.Cat(), p.Cat()",
     "pq 123 pq\n"},
    // The element copied into the name that holds its array, into itself,
    // into a constant, and an object element (its default value).
    {"CopiedIntoTheNameThatHoldsIt",
     "Class V\n  Public Default Property Get Val: Val = \"dv\": End Property\nEnd Class\nConst c = 1\n"
     "For i = 0 To 1\n  a = Array(\"in\" & i, 2)\n  a = a(0)\n  a = a\n  s = s & a & \",\"\nNext\n"
     "Set o = New V\nb = Array(o)\nFor i = 0 To 0\n  k = b(0)\nNext\nOn Error Resume Next\n"
     "For i = 0 To 0\n  c = b(0)\nNext\nOut.Echo s, k, TypeName(k), Err.Number, c",
     "in0,in1, dv String 501 1\n"},
};
INSTANTIATE_TEST_SUITE_P(ElementReads, CompiledElements, ::testing::ValuesIn(kElementReads),
                         [](const auto& i) { return std::string(i.param.name); });

// Elements of arrays that are no local read at indexes that are calls of
// script functions: each call runs once, in order, before the element is
// found (an index out of range raises after its call ran, an error in the
// call is resumed around it), the calls reading and changing the array
// (a field's array made anew by a method) first; and such elements stored
// (the value first) and passed by reference.
const Case kCallIndexes[] = {
    {"IndexCallsRunOnceInOrder",
     "Dim g(2, 3), c(1, 1, 1), log, n\nFor i = 0 To 2: For j = 0 To 3: g(i, j) = i * 10 + j: Next: Next\n"
     "c(1, 0, 1) = \"c101\"\nFunction Ix(v)\n  log = log & \"[\" & v & \"]\"\n  n = n + 1\n  Ix = v\n"
     "End Function\nFunction Run()\n  Dim r, s\n  For r = 0 To 2\n"
     "    s = s & g(Ix(r), Ix(3 - r)) & c(Ix(1), 0, Ix(r Mod 2)) & \",\"\n  Next\n  Run = s\n"
     "End Function\nOut.Echo Run(), log, n\nlog = \"\"\nFor i = 0 To 1\n  k = g(Ix(i), Ix(i + 1))\n"
     "  s = s & k & \";\"\nNext\nOut.Echo s, log",
     "3,12c101,21, [0][3][1][0][1][2][1][1][2][1][1][0] 12\n1;12; [0][1][1][2]\n"},
    {"IndexCallOfASelectCaseOnAKey",
     "Dim menu(1, 11)\nFor k = 0 To 11: menu(0, k) = \"a\" & k: menu(1, k) = \"b\" & k: Next\n"
     "Function KeyIndex(ch)\n  Select Case ch\n    Case \"*\": KeyIndex = 10\n"
     "    Case \"#\": KeyIndex = 11\n    Case Else: KeyIndex = Asc(ch) - 48\n  End Select\nEnd Function\n"
     "Function Walk(keys)\n  Dim p, m, s\n  For p = 1 To Len(keys)\n"
     "    s = s & menu(m, KeyIndex(Mid(keys, p, 1))) & \" \"\n    m = 1 - m\n  Next\n  Walk = s\n"
     "End Function\nOut.Echo Walk(\"1*#09\")",
     "a1 b10 a11 b0 a9 \n"},
    {"IndexCallOutOfRangeRaisesAfterItRan",
     "Dim g(2, 3), log\ng(1, 1) = \"one\"\nFunction Ix(v)\n  log = log & \"[\" & v & \"]\"\n  Ix = v\n"
     "End Function\nFunction Run()\n  Dim r, s, k\n  On Error Resume Next\n  For r = 0 To 4\n"
     "    k = \"-\"\n    k = g(1, Ix(r))\n    s = s & k & Err.Number & \",\"\n    Err.Clear\n  Next\n"
     "  Run = s\nEnd Function\nOut.Echo Run(), log\nlog = \"\"\nFor i = 1 To 5\n  k = g(Ix(i), 1)\n"
     "  Out.Echo k, log\nNext",
     "0,one0,0,0,-9, [0][1][2][3][4]\none [1]\n [1][2]\nerror 9 at 21:3"},
    {"ErrorInTheIndexCallResumed",
     "Dim g(3), log\ng(0) = \"z\": g(1) = \"o\": g(3) = \"t\"\nFunction Ix(v)\n  log = log & \"[\" & v\n"
     "  Ix = 3 \\ v\n  log = log & \"]\"\nEnd Function\nFunction Run()\n  Dim r, s, k\n"
     "  On Error Resume Next\n  For r = 0 To 3\n    k = \"-\"\n    k = g(Ix(r))\n"
     "    s = s & k & Err.Number & \",\"\n    Err.Clear\n  Next\n  Run = s\nEnd Function\n"
     "Out.Echo Run(), log",
     "-11,t0,o0,o0, [0[1][2][3]\n"},
    {"IndexCallReadsAndWritesTheArray",
     "Dim g(3)\ng(0) = 2: g(1) = 3: g(2) = 1: g(3) = 0\nFunction Ix(v)\n  Ix = g(v Mod 4) Mod 4\n"
     "  g(v Mod 4) = g(v Mod 4) + 1\nEnd Function\nFunction Run()\n  Dim r, s\n  For r = 0 To 5\n"
     "    s = s & g(Ix(g(r Mod 4))) & \",\"\n  Next\n  Run = s\nEnd Function\n"
     "Out.Echo Run(), Join(g, \" \")\nFor i = 0 To 2\n  h = Array(10, 20, 30, 40)\n"
     "  t = t & h(Ix(i)) & h(Ix(h(0) Mod 4)) & \",\"\nNext\nOut.Echo t, Join(g, \" \")",
     "3,2,3,1,1,4, 3 4 4 1\n4010,1020,3040, 4 5 8 1\n"},
    {"IndexCallsOfAFieldArray",
     "Class C\n  Public a\n  Private Sub Class_Initialize: a = Array(\"x\", \"y\", \"z\"): End Sub\n"
     "  Function Stepped(i)\n    Stepped = (i + 1) Mod 3\n"
     "    If i = 1 Then a = Array(\"p\", \"q\", \"r\")\n  End Function\n  Function Walk()\n    Dim i, s\n"
     "    For i = 0 To 3\n      s = s & a(Stepped(i)) & a(Stepped(Stepped(i))) & \",\"\n    Next\n"
     "    Walk = s\n  End Function\nEnd Class\nSet o = New C\nSet p = New C\n"
     "Out.Echo o.Walk(), p.Walk(), o.Walk()",
     "yr,rp,pq,qr, yr,rp,pq,qr, qr,rp,pq,qr,\n"},
    {"ElementsAtCallIndexesStoredAndPassed",
     "Dim g(3), log\nFunction Ix(v)\n  log = log & \"[\" & v & \"]\"\n  Ix = v\nEnd Function\n"
     "Sub Add(x, y)\n  x = x & y\nEnd Sub\nFor i = 0 To 3\n  g(Ix(i)) = Ix(\"v\" & i)\n"
     "  Add g(Ix(i)), \"+\"\n  Add g(Ix(i)), g(Ix(3 - i))\nNext\nOut.Echo Join(g, \",\"), log",
     "v0+,v1+,v2+v1+,v3+v0+ [v0][0][0][0][3][v1][1][1][1][2][v2][2][2][2][1][v3][3][3][3][0]\n"},
};
INSTANTIATE_TEST_SUITE_P(CallIndexes, CompiledElements, ::testing::ValuesIn(kCallIndexes),
                         [](const auto& i) { return std::string(i.param.name); });

// Global names read by compiled code follow what makes or redefines them.
const Case kGlobals[] = {
    {"RedefinedByExecuteGlobal",
     "x = 1\nFunction F()\n  Dim i, s\n  For i = 1 To 3\n    s = s & (x * 10 + i) & \",\"\n"
     "    If i = 1 Then ExecuteGlobal \"Dim x: x = 5\"\n  Next\n  F = s\nEnd Function\n"
     "Function G()\n  Dim i, s\n  For i = 1 To 2\n    s = s & (y + i) & \",\"\n"
     "    If i = 1 Then ExecuteGlobal \"Dim y: y = 100\"\n  Next\n  G = s\nEnd Function\nOut.Echo F(), G()",
     "11,52,53, 1,102,\n"},
    // A name on the right of a slot or a literal, and on the left of one:
    // made by ExecuteGlobal after the first pass, then a text and Null.
    {"NameOperandsRedefined",
     "Function G()\n  Dim i, s\n  For i = 1 To 4\n    s = s & (i * y) & \"/\" & (2 - y) & \"/\" & (y Mod 3) & \",\"\n"
     "    If i = 1 Then ExecuteGlobal \"Dim y: y = 7\"\n    If i = 2 Then y = \"5\"\n    If i = 3 Then y = Null\n  "
     "Next\n"
     "  G = s\nEnd Function\nOut.Echo G()",
     "0/2/0,14/-5/1,15/-3/2,//,\n"},
    {"GlobalOfTheNameOfALocal",
     "Function H()\n  Dim i, t, s\n  t = 1\n  For i = 1 To 2\n    s = s & t & (w + 0) & \",\"\n"
     "    ExecuteGlobal \"t = 50: w = 9\"\n  Next\n  H = s & t\nEnd Function\nOut.Echo H(), t, w",
     "10,19,1 50 9\n"},
    {"LocalMadeByExecuteOverAGlobal",
     "g = 3\nFunction K()\n  Dim i, s\n  For i = 1 To 2\n    s = s & (g + 0) & \",\"\n"
     "    If i = 1 Then Execute \"Dim g: g = 4\"\n  Next\n  K = s\nEnd Function\nOut.Echo K(), g",
     "3,4, 3\n"},
    {"AssignedByACalleeBetweenTwoReads",
     "n = 0\nSub Bump()\n  n = n + 10\nEnd Sub\nFunction Inc()\n  n = n + 1\n  Inc = 100\nEnd Function\n"
     "For i = 1 To 3\n  a = n\n  Bump\n  s = s & a & \"/\" & n & \",\"\nNext\n"
     "Function Caller()\n  Dim i, s\n  For i = 1 To 2\n    s = s & (n + 0) & \"-\" & (Inc() + n) & \",\"\n  Next\n"
     "  Caller = s\nEnd Function\nOut.Echo s, Caller()",
     "0/10,10/20,20/30, 30-131,31-132,\n"},
    {"FieldsOfTwoInstances",
     "Class C\n  Public v\n  Function Sum()\n    Dim i, s\n    For i = 1 To 2\n      s = s + v\n    Next\n    Sum = s\n"
     "  End Function\nEnd Class\nSet a = New C\na.v = 1\nSet b = New C\nb.v = 20\nOut.Echo a.Sum(), b.Sum(), a.Sum()",
     "2 40 2\n"},
    // Stores to a name follow what it means: a global, then a local made
    // by Execute; a field of the instance running.
    {"StoresFollowTheMeaningOfTheName",
     "g = 0\nFunction W()\n  Dim i\n  For i = 1 To 3\n    g = i\n    If i = 2 Then Execute \"Dim g\"\n  Next\n  W = g\n"
     "End Function\nClass C\n  Public v\n  Sub Add(n)\n    Dim i\n    For i = 1 To 2\n      v = v + n\n    Next\n  End "
     "Sub\n"
     "End Class\nSet a = New C\nSet b = New C\na.Add 1\nb.Add 10\na.Add 100\nOut.Echo W(), g, a.v, b.v",
     "3 2 202 20\n"},
    // Stores to a constant (501, resumed) in the top level's loops: one declared, a variable made one by
    // ExecuteGlobal, by a Const run in the loop itself and by Execute, each after stores to it as a variable; the
    // same names stored from a Sub and a constant as a For counter.
    {"StoresToConstants",
     "Const K = 7\n"
     "Dim s, i, x, y, z\n"
     "On Error Resume Next\n"
     "For i = 1 To 3\n"
     "  K = i\n"
     "  s = s & \" \" & Err.Number & \":\" & K: Err.Clear\n"
     "  x = i * 2\n"
     "  If i = 2 Then ExecuteGlobal \"Const X = 100\"\n"
     "  s = s & \" x\" & x & \":\" & Err.Number: Err.Clear\n"
     "Next\n"
     "y = 1\n"
     "For i = 1 To 4\n"
     "  y = y + i\n"
     "  z = \"t\" & i\n"
     "  If i = 2 Then Const Y = 3 + 4\n"
     "  If i = 3 Then Execute \"Const Z = \"\"c\"\"\"\n"
     "  s = s & \" y\" & y & \":\" & Err.Number & \" z\" & z & \":\" & Err.Number: Err.Clear\n"
     "Next\n"
     "Sub Bump()\n"
     "  y = y + 1\n"
     "  x = x + 1\n"
     "End Sub\n"
     "Bump\n"
     "s = s & \" b\" & Err.Number & \":\" & y & \":\" & x: Err.Clear\n"
     "For K = 1 To 2\n"
     "  s = s & \" f\" & K\n"
     "Next\n"
     "s = s & \" fe\" & Err.Number: Err.Clear\n"
     "Out.Echo s\n",
     " 501:7 x2:0 501:7 x100:0 501:7 x100:501 y2:0 zt1:0 y7:0 zt2:0 y7:501 zc:501 y7:501 zc:501 b501:7:100 fe1040\n"},
    {"DoubleLoopOfGlobals",
     "x = 0.0: i = 0\nWhile i < 4\n  x = x + (i * 0.5) / (i + 1.5)\n  i = i + 1\nWend\nOut.Echo Round(x, 6), "
     "TypeName(x), i, TypeName(i)",
     "0.819048 Double 4 Integer\n"},
};
INSTANTIATE_TEST_SUITE_P(Globals, CompiledBody, ::testing::ValuesIn(kGlobals),
                         [](const auto& i) { return std::string(i.param.name); });

// Expressions of several operators over numbers, run as one number program:
// what the tree gives for operands of every kind, for the results the
// general rules take, and for names whose meaning changes.
const Case kNumbers[] = {
    {"OperandsOfEveryKindInOneExpression",
     "Function Kinds()\n"
     "  Dim vals, x, y, s, k\n"
     "  vals = Array(3, 16383, 16384, 1073741824, 2.5, \"7\", Null, Empty, True, -32768)\n"
     "  For k = 0 To UBound(vals)\n"
     "    x = vals(k)\n"
     "    y = x * 2 + 1\n"
     "    s = s & TypeName(y) & \":\" & y & \",\"\n"
     "  Next\n"
     "  Kinds = s\n"
     "End Function\n"
     "Out.Echo Kinds()\n",
     "Integer:7,Integer:32767,Long:32769,Double:2147483649,Double:6,Double:15,Null:,Integer:1,Integer:-1,Long:-65535,"
     "\n"},
    {"DivisorsAndResultsTheGeneralRulesTake",
     "Function Divs()\n"
     "  Dim a, b, r, s, i\n"
     "  On Error Resume Next\n"
     "  a = 6: b = 3\n"
     "  For i = 1 To 7\n"
     "    Err.Clear\n"
     "    r = \"-\"\n"
     "    If i = 1 Then r = (a + 1) / (b - b)\n"
     "    If i = 2 Then r = (a - a) / (b - b)\n"
     "    If i = 3 Then r = (a + 0.5) Mod (b + 1)\n"
     "    If i = 4 Then r = (a + 0.5) \\ (b - 1)\n"
     "    If i = 5 Then r = (a * 1E+300) * (b * 1E+300)\n"
     "    If i = 6 Then r = (a - 2147483654) \\ (b - 4)\n"
     "    If i = 7 Then r = (a - 2147483654) Mod (b - 4) + 0\n"
     "    s = s & TypeName(r) & r & \"[\" & Err.Number & \"],\"\n"
     "  Next\n"
     "  Divs = s\n"
     "End Function\n"
     "Out.Echo Divs()\n",
     "String-[11],String-[6],Long2[0],Long3[0],String-[6],Double2147483648[0],Long0[0],\n"},
    {"ConditionsOfSeveralOperators",
     "Function Conds()\n"
     "  Dim a, b, n, s, i\n"
     "  n = Null\n"
     "  For i = 0 To 5\n"
     "    a = i: b = 2.5\n"
     "    If a + 1 > b * 1 Then s = s & \"g\" Else s = s & \"l\"\n"
     "    If (a - 1) * 2 = b - 0.5 Then s = s & \"e\"\n"
     "    If n + 1 > b - 1 Then s = s & \"N\" Else s = s & \"n\"\n"
     "    If a * 1 <> i + 0 Then s = s & \"X\"\n"
     "    Do While a * 2 < b + 1\n"
     "      a = a + 1\n"
     "      s = s & \"w\"\n"
     "    Loop\n"
     "  Next\n"
     "  a = \"10\"\n"
     "  If a + 1 > b * 2 Then s = s & \"T\"\n"
     "  Conds = s\n"
     "End Function\n"
     "Out.Echo Conds()\n",
     "lnwwlnwgengngngnT\n"},
    {"ElementsInExpressionsAndTheirIndexes",
     "Function Elems()\n"
     "  Dim a(5), i, j, t, s\n"
     "  a(0) = 5: a(1) = \"3\": a(2) = Empty: a(3) = 2.5: a(4) = 1: a(5) = Null\n"
     "  For i = 0 To 3\n"
     "    For j = 0 To 3 - i\n"
     "      If a(j) > a(j + 1) Then\n"
     "        t = a(j): a(j) = a(j + 1): a(j + 1) = t\n"
     "      End If\n"
     "    Next\n"
     "  Next\n"
     "  For i = 0 To 5\n"
     "    s = s & TypeName(a(i)) & a(i) & \",\"\n"
     "  Next\n"
     "  s = s & a(0.5 + 0) & a(1.5 * 1) & a(2.5 * 1) & \"|\"\n"
     "  On Error Resume Next\n"
     "  For i = 4 To 6\n"
     "    Err.Clear\n"
     "    t = a(i + 0) + a(i - 1)\n"
     "    s = s & Err.Number & \";\"\n"
     "    a(i + 1 - 1) = i * 2\n"
     "    s = s & Err.Number & \";\"\n"
     "  Next\n"
     "  Elems = s\n"
     "End Function\n"
     "Out.Echo Elems()\n"
     "Dim g(4)\n"
     "For i = 0 To 4\n"
     "  g(i) = i * 3\n"
     "Next\n"
     "s = 0\n"
     "For i = 0 To 3\n"
     "  s = s + g(i) * 2 + g(i + 1)\n"
     "  If i = 2 Then g = 100\n"
     "Next\n"
     "Out.Echo s, Err.Number\n",
     "Empty,Integer1,Double2.5,String3,Integer5,Null,2.52.5|0;0;0;0;9;9;\n"
     "error 13 at 32:3"},
    {"NamesFollowTheirMeaningAcrossFrames",
     "x = 1\n"
     "Function F()\n"
     "  Dim i, s, r\n"
     "  For i = 1 To 3\n"
     "    r = (x + 0) * 10 + i\n"
     "    s = s & r & \",\"\n"
     "    If i = 1 Then ExecuteGlobal \"Dim x: x = 5\"\n"
     "    If i = 2 Then ExecuteGlobal \"Function x(): x = 70: End Function\"\n"
     "  Next\n"
     "  F = s\n"
     "End Function\n"
     "g = 3\n"
     "Function K()\n"
     "  Dim i, s, r\n"
     "  For i = 1 To 2\n"
     "    r = (g + 0) * 1\n"
     "    s = s & r & \",\"\n"
     "    If i = 1 Then Execute \"Dim g: g = 4\"\n"
     "  Next\n"
     "  K = s\n"
     "End Function\n"
     "Function Down(n)\n"
     "  Dim i, s, r\n"
     "  s = 0\n"
     "  For i = 1 To 2\n"
     "    s = s + (n * 2 + i) * 1\n"
     "    If n > 0 Then s = s + Down(n - 1) * 1 + 0\n"
     "  Next\n"
     "  Down = s\n"
     "End Function\n"
     "Sub Acc(v, n)\n"
     "  Dim i\n"
     "  For i = 1 To n\n"
     "    v = v * 2 + 1\n"
     "  Next\n"
     "End Sub\n"
     "Dim arr(1)\n"
     "y = 1: arr(1) = 2\n"
     "Acc y, 3\n"
     "Acc arr(1), 2\n"
     "Function Z()\n"
     "  Dim i, q\n"
     "  q = 5\n"
     "  For i = 1 To 2\n"
     "    Acc q, i\n"
     "  Next\n"
     "  Z = q\n"
     "End Function\n"
     "Out.Echo F(), K(), g, Down(3), y, arr(1), Z()\n",
     "11,52,53, 3,4, 3 89 15 11 47\n"},
    {"GlobalsOverflowInsideTheLoop",
     "i = 32760: x = 0\n"
     "While i < 32770\n"
     "  x = x + (i * 0.5) / (i + 1.5)\n"
     "  i = i + 1\n"
     "  r = (i * 2 - 1) Mod 7\n"
     "  s = s & TypeName(i) & r\n"
     "Wend\n"
     "Out.Echo Round(x, 4), TypeName(i), s\n"
     "j = 2147483640\n"
     "On Error Resume Next\n"
     "While j < 2147483650\n"
     "  k = (j + 1) * 1\n"
     "  j = k + 0 * 1\n"
     "  If Err.Number <> 0 Then Out.Echo \"err\", Err.Number, TypeName(j), j: Err.Clear\n"
     "Wend\n"
     "Out.Echo TypeName(j), j\n",
     "4.9998 Long Integer1Integer3Integer5Integer0Integer2Integer4Integer6Long1Long3Long5\n"
     "Double 2147483650\n"},
    {"FieldsPropertiesAndFunctionsAmongTheOperands",
     "Class C\n"
     "  Public v\n"
     "  Property Get W\n"
     "    W = v + 100\n"
     "  End Property\n"
     "  Function Run(n)\n"
     "    Dim i, r\n"
     "    For i = 1 To n\n"
     "      r = r + v * 2 + W * 1\n"
     "      v = v + 0.5\n"
     "    Next\n"
     "    Run = r\n"
     "  End Function\n"
     "End Class\n"
     "Function N()\n"
     "  N = 1000\n"
     "End Function\n"
     "Set a = New C\n"
     "a.v = 1\n"
     "Set b = New C\n"
     "b.v = \"2\"\n"
     "t = 0\n"
     "For i = 1 To 2\n"
     "  t = t + N * 1 + i * 2\n"
     "Next\n"
     "Out.Echo a.Run(3), b.Run(2), a.v, TypeName(b.v), t\n",
     "313.5 213.5 2.5 Double 2006\n"},
    // Loops whose statements are all number stores, element stores and
    // comparisons, which run as one region: an index out of bounds, an array
    // shared with another variable, a counter made a Double, the names'
    // meaning changed between two runs, fields of two instances.
    {"LoopsOfNumberStatementsOnly",
     "Function Bounds(n)\n"
     "  Dim a(3), i, s\n"
     "  On Error Resume Next\n"
     "  For i = 0 To n\n"
     "    a(i) = i * 2 + 0.5\n"
     "  Next\n"
     "  s = Err.Number & \":\" & Join(a, \",\")\n"
     "  Err.Clear\n"
     "  For i = 0 To 5\n"
     "    s = s + a(i - 1) * 1 + 0\n"
     "  Next\n"
     "  Bounds = s & \":\" & Err.Number\n"
     "End Function\n"
     "Function Shared()\n"
     "  Dim a(2), b, i\n"
     "  For i = 0 To 2\n"
     "    a(i) = i + 0.5\n"
     "  Next\n"
     "  b = a\n"
     "  For i = 0 To 2\n"
     "    a(i) = a(i) * 2 + 1\n"
     "  Next\n"
     "  Shared = Join(a, \",\") & \"|\" & Join(b, \",\")\n"
     "End Function\n"
     "Function Counter()\n"
     "  Dim a(1), i, s\n"
     "  For i = 32765 To 32768\n"
     "    a(0) = a(0) + i * 0.5\n"
     "  Next\n"
     "  s = TypeName(i) & i & \",\" & a(0)\n"
     "  For i = 1 To 4\n"
     "    a(1) = a(1) + i * 1.5\n"
     "    If i = 2 Then i = 2.5\n"
     "  Next\n"
     "  Counter = s & \",\" & TypeName(i) & i & \",\" & a(1)\n"
     "End Function\n"
     "Sub Grow()\n"
     "  Dim k\n"
     "  k = 0\n"
     "  While k < 3\n"
     "    g = g + k * 1.5\n"
     "    k = k + 1\n"
     "  Wend\n"
     "End Sub\n"
     "Class C\n"
     "  Public v\n"
     "  Sub Grow()\n"
     "    Dim k\n"
     "    k = 0\n"
     "    While k < 3\n"
     "      v = v + k * 2\n"
     "      k = k + 1\n"
     "    Wend\n"
     "  End Sub\n"
     "End Class\n"
     "g = 1\n"
     "Grow\n"
     "r = g\n"
     "ExecuteGlobal \"g = 100\"\n"
     "Grow\n"
     "Set p = New C\n"
     "p.v = 1\n"
     "Set q = New C\n"
     "q.v = 0.5\n"
     "p.Grow\n"
     "q.Grow\n"
     "p.Grow\n"
     "Out.Echo Bounds(3), Bounds(4), Shared(), Counter(), r, g, p.v, q.v\n"
     "Function Ends()\n"
     "  Dim a(2), i\n"
     "  For i = 0 To 3\n"
     "    a(i) = a(i) + i * 1.5\n"
     "  Next\n"
     "End Function\n"
     "Ends\n",
     "0:0.5,2.5,4.5,6.5:9 9:0.5,2.5,4.5,6.5:9 2,4,6|0.5,1.5,2.5 Long32769,65533,Double5.5,16.5 5.5 104.5 13 6.5\n"
     "error 9 at 72:5"},
    // A For loop whose region leaves a statement to run as usual (an
    // Empty operand, a text) goes back into it at the next step.
    {"ARegionEnteredAgainAtTheNextStep",
     "Function FromEmpty()\n"
     "  Dim a(3), i, s, n\n"
     "  For i = 0 To 3\n"
     "    a(i) = i * 1.5\n"
     "  Next\n"
     "  For i = 0 To 3\n"
     "    s = s + a(i) * 2\n"
     "    n = n + 1\n"
     "  Next\n"
     "  FromEmpty = TypeName(s) & s & TypeName(n) & n\n"
     "End Function\n"
     "Function TextMidway()\n"
     "  Dim a(4), i, s\n"
     "  For i = 0 To 4\n"
     "    a(i) = i + 0.5\n"
     "  Next\n"
     "  a(2) = \"x\"\n"
     "  s = 0\n"
     "  For i = 0 To 4\n"
     "    If a(i) > 1 Then s = s + i * 2\n"
     "  Next\n"
     "  TextMidway = s\n"
     "End Function\n"
     "Out.Echo FromEmpty(), TextMidway()\n",
     "Double18Integer4 20\n"},
    // A loop whose region can never run (a call where an element could be)
    // goes back to the usual ops, its step included.
    {"ARegionThatGivesUp",
     "Function AddOne(a)\n"
     "  AddOne = a + 1\n"
     "End Function\n"
     "Function Twice()\n"
     "  Dim i, n, m\n"
     "  For i = 1 To 200\n"
     "    n = AddOne(n) * 1 + 0\n"
     "    m = m + i * 0.5\n"
     "  Next\n"
     "  Twice = n & \",\" & m & \",\" & i\n"
     "End Function\n"
     "Out.Echo Twice(), Twice()\n",
     "200,10050,201 200,10050,201\n"},
    // Numbers a region keeps from one statement for the next: read again
    // after a store to a parameter bound to the same variable, or to the
    // element a parameter is bound to.
    {"NumbersKeptAcrossStoresThatMayChangeThem",
     "Sub Both(a, b)\n"
     "  Dim k, c\n"
     "  k = 0\n"
     "  While k < 3\n"
     "    c = b + a\n"
     "    a = a + 1\n"
     "    b = b * 2 + c\n"
     "    k = k + 1\n"
     "  Wend\n"
     "End Sub\n"
     "Sub Elems(arr, v)\n"
     "  Dim i, w\n"
     "  For i = 0 To 2\n"
     "    w = v + 0\n"
     "    arr(1) = arr(1) + 1\n"
     "    v = v * 2 + w\n"
     "  Next\n"
     "End Sub\n"
     "Function Locals()\n"
     "  Dim a(2), i, j, t\n"
     "  For i = 0 To 2\n"
     "    t = i * 2\n"
     "    a(i) = t + i\n"
     "    t = a(i) * 3 + t\n"
     "    j = j + t\n"
     "  Next\n"
     "  Locals = j & \":\" & Join(a, \",\")\n"
     "End Function\n"
     "x = 1\n"
     "Both x, x\n"
     "y = 1: z = 2\n"
     "Both y, z\n"
     "Dim g(2)\n"
     "g(1) = 5\n"
     "Elems g, g(1)\n"
     "Out.Echo x, y, z, Join(g, \",\"), Locals()\n",
     "106 4 72 ,161, 33:0,3,6\n"},
    // The built-ins of one number in number programs and regions: the
    // type each gives for each kind of operand, the cases they leave to the
    // built-in (a negative root, a Long out of range, Empty, Null, a text),
    // a method of the same name, and a procedure of the name defined after
    // they ran.
    {"NumberBuiltinsInProgramsAndRegions",
     "Function Kinds(v)\n"
     "  Dim i, s, t\n"
     "  s = \"\"\n"
     "  t = Abs(v) + 0\n"
     "  s = s & TypeName(t) & t & \",\"\n"
     "  t = Int(v) * 1\n"
     "  s = s & TypeName(t) & t & \",\"\n"
     "  t = Fix(v) - 0\n"
     "  s = s & TypeName(t) & t & \",\"\n"
     "  t = Round(v) + 0\n"
     "  s = s & TypeName(t) & t & \",\"\n"
     "  t = Sgn(v) + 0\n"
     "  s = s & TypeName(t) & t & \",\"\n"
     "  t = CDbl(v) + 0\n"
     "  s = s & TypeName(t) & t & \",\"\n"
     "  t = CLng(v) * 1\n"
     "  s = s & TypeName(t) & t & \";\"\n"
     "  Kinds = s\n"
     "End Function\n"
     "Function Region(n, v)\n"
     "  Dim a(4), i, s\n"
     "  On Error Resume Next\n"
     "  s = 0\n"
     "  For i = 0 To n\n"
     "    a(i) = Sqr(v + i) + Abs(v - i) * 2 + Int(v * 0.5) + Fix(-v * 0.5) + Sgn(v - 2) + Round(v * 0.5)\n"
     "    s = s + CLng(a(i) * 1.5) + CDbl(i)\n"
     "  Next\n"
     "  Region = Err.Number & \":\" & TypeName(s) & s & \":\" & Join(a, \",\")\n"
     "End Function\n"
     "Function Sum(k)\n"
     "  Dim s, i\n"
     "  s = 0\n"
     "  For i = 1 To k\n"
     "    s = s + Sqr(i) * 2 + Abs(i - 3)\n"
     "  Next\n"
     "  Sum = s\n"
     "End Function\n"
     "Class Own\n"
     "  Function Abs(x)\n"
     "    Abs = x * 10\n"
     "  End Function\n"
     "  Function Run()\n"
     "    Dim i, s\n"
     "    For i = 1 To 3\n"
     "      s = s + Abs(i) * 1\n"
     "    Next\n"
     "    Run = s\n"
     "  End Function\n"
     "End Class\n"
     "Out.Echo Kinds(CInt(-32768)), Kinds(-2147483648), Kinds(-2.5), Kinds(3.5), Kinds(2.5)\n"
     "Out.Echo Kinds(7), Kinds(-0.5), Kinds(True)\n"
     "Out.Echo Region(4, 3), Region(4, 0.5), Region(4, -3)\n"
     "Out.Echo Region(3, Empty), Region(2, \"4\"), Region(1, Null)\n"
     "Out.Echo Region(4, 3e9), Region(4, 2147483647)\n"
     "Set o = New Own\n"
     "Out.Echo Sum(5), o.Run()\n"
     "ExecuteGlobal \"Function Sqr(x): Sqr = x * 100: End Function\"\n"
     "Out.Echo Sum(5), o.Run()\n"
     "g = 0: k = 1\n"
     "Do While k <= 4\n"
     "  g = g + Sqr(k) * 1\n"
     "  k = k + 1\n"
     "Loop\n"
     "Out.Echo g\n",
     "Long32768,Integer-32768,Integer-32768,Integer-32768,Integer-1,Double-32768,Long-32768; "
     "Double2147483648,Double-2147483648,Double-2147483648,Double-2147483648,Integer-1,Double-2147483648,Long-"
     "2147483648; Double2.5,Double-3,Double-2,Double-2,Integer-1,Double-2.5,Long-2; "
     "Double3.5,Double3,Double3,Double4,Integer1,Double3.5,Long4; "
     "Double2.5,Double2,Double2,Double2,Integer1,Double2.5,Long2;\n"
     "Integer7,Integer7,Integer7,Integer7,Integer1,Double7,Long7; "
     "Double0.5,Double-1,Double0,Double0,Integer-1,Double-0.5,Long0; "
     "Integer1,Integer-1,Integer-1,Integer-1,Integer-1,Double-1,Long-1;\n"
     "0:Double70:10.7320508075689,9,7.23606797749979,5.44948974278318,7.64575131106459 "
     "0:Double39:0.707106781186547,1.22474487139159,3.58113883008419,5.87082869338697,8.12132034355964 "
     "5:Double38:,,,8,11\n"
     "0:Double24:-1,2,4.41421356237309,6.73205080756888, 0:Double54:13,11.2360679774998,9.44948974278318,, "
     "94:Double1:,,,,\n"
     "6:Integer0:7500054773.25575,7500054771.25576,7500054769.25577,7500054767.25578,7500054765.25579 "
     "6:Integer0:5368755459.95,5368755457.95001,5368755455.95002,5368755453.95003,5368755451.95004\n"
     "22.7646646948835 60\n"
     "3006 60\n"
     "1000\n"},
    // Numbers a region keeps from a store for the statements after it: the
    // value stored read again, a name's number kept across a store to
    // another name, which code run by Execute may make the same variable
    // (a parameter bound to a global), a parameter bound to a name, an
    // Integer grown into a Long.
    {"NumbersKeptFromAStoreToTheStatementsAfterIt",
     "Sub Twice(a)\n"
     "  Execute \"k = 0\" & vbLf & \"While k < 3\" & vbLf & \"t = g + 0\" & vbLf & \"a = a + 1\" & vbLf & \"g = g * 2 "
     "+ a\" & vbLf & \"k = k + 1\" & vbLf & \"Wend\"\n"
     "End Sub\n"
     "Sub Both(p)\n"
     "  Dim i, t\n"
     "  For i = 1 To 3\n"
     "    t = p + 1\n"
     "    h = h * 2 + t\n"
     "    p = p + h\n"
     "    h = h + p * 0.5\n"
     "  Next\n"
     "End Sub\n"
     "Function Chain(n)\n"
     "  Dim i, a, b\n"
     "  a = 1: b = 2\n"
     "  For i = 1 To n\n"
     "    a = a + b\n"
     "    b = a * 2 - b\n"
     "    a = b - a + 0\n"
     "  Next\n"
     "  Chain = a & \",\" & b\n"
     "End Function\n"
     "g = 1\n"
     "Twice g\n"
     "Out.Echo g\n"
     "g = 1: y = 5\n"
     "Twice y\n"
     "Out.Echo g, y\n"
     "h = 1\n"
     "Both h\n"
     "Out.Echo h\n"
     "h = 2: z = 3\n"
     "Both z\n"
     "Out.Echo h, z\n"
     "u = 0: v = 1: w = 0\n"
     "Do While w < 5\n"
     "  u = u + v\n"
     "  v = u * 2 + 0.5\n"
     "  u = v - u\n"
     "  w = w + 1\n"
     "Loop\n"
     "Out.Echo u, v, w, Chain(4)\n"
     "x = 32766: c = 0\n"
     "While c < 3\n"
     "  x = x + 1\n"
     "  c = c + 1 + x * 0\n"
     "Wend\n"
     "Out.Echo TypeName(x), x\n",
     "66\n"
     "54 8\n"
     "1002\n"
     "293.5 229\n"
     "121.5 242.5 5 1,10\n"
     "Long 32769\n"},
    // A region reading and writing two arrays of different sizes in turn,
    // one index past the smaller's end, and an array of two dimensions
    // (which the statement takes as usual).
    {"ARegionOverTwoArraysInTurn",
     "Function Two(n)\n"
     "  Dim a(3), b(5), m(2, 2), i, s\n"
     "  On Error Resume Next\n"
     "  For i = 0 To 5\n"
     "    b(i) = i * 2\n"
     "  Next\n"
     "  For i = 0 To n\n"
     "    a(i) = b(i) + 1\n"
     "    b(i) = a(i) * 3 + b(i + 1)\n"
     "    s = s + a(i) - b(i) * 0.5\n"
     "  Next\n"
     "  m(1, 1) = 4\n"
     "  For i = 0 To 2\n"
     "    s = s + m(i, i) * 2 + b(i)\n"
     "  Next\n"
     "  Two = Err.Number & \":\" & s & \":\" & Join(a, \",\") & \":\" & Join(b, \",\")\n"
     "End Function\n"
     "Out.Echo Two(3), Two(5)\n",
     "0:29:1,3,5,7:5,13,21,29,8,10 9:29:1,3,5,7:5,13,21,29,8,10\n"},
};
INSTANTIATE_TEST_SUITE_P(Numbers, CompiledBody, ::testing::ValuesIn(kNumbers),
                         [](const auto& i) { return std::string(i.param.name); });

// An expression's program runs a few times before its node keeps it (its
// operators met Doubles) or goes back to its own number path (Integers):
// either way, values of every kind met after that choice (and an Empty
// among the first runs) give what the general rules give, with an error
// raised where the tree raises it and nothing run twice.
TEST(ProgramTrials, KindsMetAfterTheChoice) {
    const std::string feed =
        "Function Feed(first, vals)\n"
        "  Dim x, r, t, s, k, a(3)\n"
        "  On Error Resume Next\n"
        "  For k = 0 To 20 + UBound(vals)\n"
        "    x = first\n"
        "    If k = 5 Then x = Empty\n"
        "    If k >= 20 Then x = vals(k - 20)\n"
        "    Err.Clear\n"
        "    r = \"-\": t = \"-\": a(1) = 0\n"
        "    r = x * 2 + x - 1\n"
        "    If VarType(x) <> vbString Or IsNumeric(x) Then\n"
        "      If x * 2 > x + 1 Then t = \"g\" Else t = \"l\"\n"
        "    End If\n"
        "    a((x - x) * 2 + 1) = 5\n"
        "    If k >= 20 Or k = 5 Then s = s & TypeName(r) & \":\" & r & t & a(1) & \"[\" & Err.Number & \"],\"\n"
        "  Next\n"
        "  Feed = s\n"
        "End Function\n"
        "Function Reads(scale)\n"
        "  Dim a(2), r, s, k, i\n"
        "  a(0) = 1: a(1) = 2.5: a(2) = 4\n"
        "  On Error Resume Next\n"
        "  For k = 0 To 23\n"
        "    i = k Mod 3\n"
        "    If k >= 20 Then i = k - 19\n"
        "    Err.Clear\n"
        "    r = \"-\"\n"
        "    r = a(i) * scale + a(i) - scale\n"
        "    If k >= 20 Then s = s & r & \"[\" & Err.Number & \"],\"\n"
        "  Next\n"
        "  Reads = s\n"
        "End Function\n";
    const char* const kAfter = "Integer:-1l5[0],Long:49148g5[0],Double:6.5g5[0],Long:49151g5[0],Double:3221225471g5[0],"
                               "Double:20g5[0],Null:l0[94],Integer:-1l5[0],Integer:-4l5[0],String:--0[13],"
                               "Long:-98305l5[0],";
    // (the first runs' operands: Doubles, then Integers)
    const struct {
        const char *first, *scale, *reads;
    } cases[] = {{"1.5", "0.5", "3.25[0],5.5[0],-[9],-[9],"}, {"3", "2", "5.5[0],10[0],-[9],-[9],"}};
    for (const auto& c : cases) {
        const std::string code = feed + "Out.Echo Feed(" + c.first +
            ", Array(16383, 2.5, 16384, 1073741824, \"7\", Null, Empty, True, \"x\", -32768)), Reads(" + c.scale +
            ")\n";
        EXPECT_EQ(Output(code.c_str()), std::string(kAfter) + " " + c.reads + "\n") << c.first;
    }
}

// A call keeps the procedure its name meant until that meaning may change:
// a procedure defined anew, a variable of the name made by Execute, a
// method of the instance running under the name of a global procedure.
const Case kBoundCalls[] = {
    {"RedefinedByExecuteGlobalInATopLevelLoop",
     "Function F(n)\n  Dim t\n  t = n + 1\n  F = t\nEnd Function\n"
     "For i = 1 To 4\n  s = s & F(i) & \",\"\n"
     "  If i = 2 Then ExecuteGlobal \"Function F(n): Dim t: t = n * 10: F = t: End Function\"\nNext\nOut.Echo s",
     "2,3,30,40,\n"},
    {"RedefinedByExecuteGlobalInACompiledLoop",
     "Function F(n)\n  F = n + 1\nEnd Function\n"
     "Function Run()\n  Dim i, s\n  For i = 1 To 3\n    s = s & F(i) & \",\"\n"
     "    If i = 1 Then ExecuteGlobal \"Function F(n): F = n & \"\"!\"\": End Function\"\n  Next\n  Run = s\n"
     "End Function\nOut.Echo Run(), Run()",
     "2,2!,3!, 1!,2!,3!,\n"},
    // After Execute, F is the caller's array (its element read), then in
    // the next call again the procedure.
    {"ShadowedByExecuteInTheCaller",
     "Function F(n)\n  F = n * 2\nEnd Function\n"
     "Function Run()\n  Dim i, s\n  For i = 1 To 3\n    s = s & F(i) & \",\"\n"
     "    If i = 1 Then Execute \"Dim F(5): F(2) = \"\"a\"\": F(3) = \"\"b\"\"\"\n  Next\n  Run = s\nEnd Function\n"
     "Out.Echo Run(), Run(), F(4)",
     "2,a,b, 2,a,b, 8\n"},
    {"ShadowedByAVariableMadeByExecute",
     "Function F(n)\n  F = n * 2\nEnd Function\n"
     "Function Run()\n  On Error Resume Next\n  Dim i, s, x\n  For i = 1 To 2\n    x = Empty\n    x = F(i)\n"
     "    s = s & x & \"-\" & Err.Number & \",\"\n    Err.Clear\n    Execute \"Dim F: F = 7\"\n  Next\n  Run = s\nEnd "
     "Function\n"
     "Out.Echo Run()",
     "2-0,-13,\n"},
    {"MethodOverAGlobalProcedureOfItsName",
     "Function V(n)\n  V = \"g\" & n\nEnd Function\n"
     "Class C\n  Function V(n)\n    V = \"m\" & n\n  End Function\n"
     "  Function Run()\n    Dim i, s\n    For i = 1 To 2\n      s = s & V(i) & Me.V(i) & \",\"\n    Next\n    Run = s\n"
     "  End Function\nEnd Class\nSet c = New C\nFor i = 1 To 2\n  t = t & V(i) & c.Run()\nNext\nOut.Echo t",
     "g1m1m1,m2m2,g2m1m1,m2m2,\n"},
    // A text read from an element keeps its value when the element changes.
    {"TextOfAnElementThenTheElementChanged",
     "Dim keys(2)\nkeys(0) = \"ab\": keys(1) = \"cd\"\n"
     "For i = 0 To 1\n  k = keys(i)\n  keys(i) = keys(i) & \"x\"\n  s = s & k & \"/\" & keys(i) & \",\"\n"
     "  keys(i) = \"z\"\n  s = s & k & \"/\" & keys(i) & \",\"\nNext\n"
     "Function L()\n  Dim a(1), i, t, s\n  a(0) = \"q\"\n  For i = 0 To 0\n    t = a(i)\n    a(i) = \"r\"\n"
     "    s = t & a(i)\n  Next\n  L = s\nEnd Function\nOut.Echo s, L()",
     "ab/abx,ab/z,cd/cdx,cd/z, qr\n"},
};
INSTANTIATE_TEST_SUITE_P(BoundCalls, CompiledBody, ::testing::ValuesIn(kBoundCalls),
                         [](const auto& i) { return std::string(i.param.name); });

// Calls whose arguments are calls: a procedure's value bound into the new
// frame, an element of a global array still passed by reference (the
// tree's), the argument's name redefined or shadowed while the loop runs.
const Case kCallArguments[] = {
    {"AckermannAndTakWithElseIf",
     "Function Ack(m, n)\n  If m = 0 Then\n    Ack = n + 1\n  ElseIf n = 0 Then\n    Ack = Ack(m - 1, 1)\n  Else\n"
     "    Ack = Ack(m - 1, Ack(m, n - 1))\n  End If\nEnd Function\n"
     "Function Tak(x, y, z)\n  If y < x Then Tak = Tak(Tak(x - 1, y, z), Tak(y - 1, z, x), Tak(z - 1, x, y)) Else "
     "Tak = z\nEnd Function\n"
     "Out.Echo Ack(2, 3), Tak(12, 8, 4), TypeName(Ack(1, 100)), Ack(0, 32767), TypeName(Ack(0, 32767)), "
     "Ack(0, Ack(0, 32766))",
     "9 5 Integer 32768 Long 32768\n"},
    {"ElementByReferenceBesideACall",
     "Dim a(2)\na(1) = 10\nFunction Id(v)\n  Id = v\nEnd Function\n"
     "Function Inc(x, y)\n  x = x + 1\n  Inc = y\nEnd Function\n"
     "Function Bump(n)\n  n = n + 1\n  Bump = n\nEnd Function\n"
     "Function Run()\n  Dim k, s\n  k = 3\n"
     "  s = Inc(a(1), Id(5)) & \",\" & a(1) & \",\" & Bump(Id(k)) & \",\" & k & \",\" & Bump(Bump(k)) & \",\" & k\n"
     "  s = s & \",\" & Inc(k, Id(Inc(k, 0))) & \",\" & k & \",\" & Inc(a(1), Id(a(1))) & \",\" & a(1)\n"
     "  Run = s\nEnd Function\nOut.Echo Run()",
     "5,11,4,3,5,4,0,6,11,12\n"},
    {"ErrorInAnArgumentsCallResumedByTheCaller",
     "Function Half(n)\n  Half = 10 / n\nEnd Function\nFunction Twice(n)\n  Twice = n * 2\nEnd Function\n"
     "Function Kind(v)\n  Kind = TypeName(v)\nEnd Function\n"
     "Function Run()\n  On Error Resume Next\n  Dim x, s\n  x = 1\n  x = Twice(Half(0))\n"
     "  s = Err.Number & \",\" & x\n  Err.Clear\n  x = Twice(Half(4))\n  s = s & \",\" & Err.Number & \",\" & x\n"
     "  s = s & \",\" & Kind(Twice(Null)) & \",\" & Kind(Twice(Empty)) & \",\" & Kind(Twice(Twice(16384))) & \",\" & "
     "Kind(Kind(1))\n  Run = s\nEnd Function\nOut.Echo Run()",
     "11,1,0,5,Null,Integer,Long,String\n"},
    {"ArgumentsCallRedefinedThenShadowedByAnArray",
     "Function G(n)\n  G = n + 1\nEnd Function\nFunction F(n)\n  F = n & \"f\"\nEnd Function\n"
     "Function Run()\n  Dim i, s\n  For i = 1 To 3\n    s = s & F(G(i)) & \",\"\n"
     "    If i = 1 Then ExecuteGlobal \"Function G(n): G = n & \"\"!\"\": End Function\"\n"
     "    If i = 2 Then Execute \"Dim G(9): G(3) = 5\"\n  Next\n  Run = s\nEnd Function\nOut.Echo Run()",
     "2f,2!f,5f,\n"},
    // An operator over a call's value and over an element of a global array
    // (the same name form) at the top level: the result types of each kind.
    {"OperatorsOverACallAndAnElement",
     "Dim a(3)\na(0) = 1: a(1) = 32767: a(2) = 2.5: a(3) = \"x\"\nFunction V(i)\n  V = a(i)\nEnd Function\n"
     "s = \"\"\nFor i = 0 To 3\n  t = 1\n  u = \"y\"\n  If i = 3 Then s = s & (t & V(i)) & (V(i) & t) & \" \"\n"
     "  If i < 3 Then s = s & TypeName(t + V(i)) & \":\" & (t * V(i)) & \":\" & (u & V(i)) & \" \"\n"
     "  If i < 3 Then s = s & TypeName(t + a(i)) & (t - a(i)) & (V(i) - t) & (a(i) - t) & \" \"\nNext\n"
     "On Error Resume Next\nx = 5\nx = t + V(3)\ns = s & Err.Number & x\nOut.Echo s",
     "Integer:1:y1 Integer000 Long:32767:y32767 Long-327663276632766 Double:2.5:y2.5 Double-1.51.51.5 1xx1 135\n"},
    // A parameter compared with a literal and with another parameter in a
    // condition, the values of each kind a comparison meets.
    {"ConditionsOverParametersOfEachKind",
     "Function Cmp(a, b)\n  Dim s\n  If a < 2 Then s = s & \"<\" Else s = s & \".\"\n"
     "  If a = 2 Then s = s & \"=\" Else s = s & \".\"\n  If a <> 70000 Then s = s & \"!\" Else s = s & \".\"\n"
     "  If a >= 70000 Then s = s & \">\" Else s = s & \".\"\n  If a <= b Then s = s & \"l\" Else s = s & \".\"\n"
     "  If a > b Then s = s & \"g\" Else s = s & \".\"\n  If b = a Then s = s & \"e\" Else s = s & \".\"\n"
     "  Cmp = s\nEnd Function\n"
     "Function All()\n  Dim v, w, s, i\n"
     "  v = Array(1, 2, 70000, 2.5, \"2\", \"abc\", Null, Empty, True, CLng(2), 1.5)\n"
     "  w = Array(2, 2, 69999, 2, \"10\", \"abd\", 1, Empty, Null, 2, \"1.5\")\n"
     "  For i = 0 To 10\n    s = s & Cmp(v(i), w(i)) & \" \"\n  Next\n  All = s\nEnd Function\nOut.Echo All()",
     "<.!.l.. .=!.l.e ...>.g. ..!..g. .=!..g. ..!>l.. ....... <.!.l.e <.!.... .=!.l.e <.!.l.e \n"},
    // A parameter plus or minus a literal, as an argument and as a value
    // stored, for a value of each kind in turn (Integers that overflow into
    // Longs, Longs into Doubles, texts, Empty, Null, a truth value).
    {"SlotPlusLiteralOfEachKind",
     "Function Id(x)\n"
     "  Id = TypeName(x) & \":\" & x\n"
     "End Function\n"
     "Function Steps(a)\n"
     "  Dim t\n"
     "  t = a - 1\n"
     "  Steps = Id(a + 1) & \" \" & Id(a - 1) & \" \" & Id(a + 70000) & \" \" & TypeName(t) & \":\" & t\n"
     "End Function\n"
     "Function All()\n"
     "  Dim v, s, i\n"
     "  v = Array(1, 32767, -32768, CLng(5), 2147483647, -2147483647, 2.5, \"5\", Empty, Null, True)\n"
     "  For i = 0 To UBound(v)\n"
     "    s = s & Steps(v(i)) & \" | \"\n"
     "  Next\n"
     "  All = s\n"
     "End Function\n"
     "Out.Echo All()",
     "Integer:2 Integer:0 Long:70001 Integer:0 | "
     "Long:32768 Integer:32766 Long:102767 Integer:32766 | "
     "Long:-32767 Long:-32769 Long:37232 Long:-32769 | "
     "Long:6 Long:4 Long:70005 Long:4 | "
     "Double:2147483648 Long:2147483646 Double:2147553647 Long:2147483646 | "
     "Long:-2147483646 Long:-2147483648 Long:-2147413647 Long:-2147483648 | "
     "Double:3.5 Double:1.5 Double:70002.5 Double:1.5 | "
     "Double:6 Double:4 Double:70005 Double:4 | "
     "Integer:1 Integer:-1 Long:70000 Integer:-1 | "
     "Null: Null: Null: Null: | "
     "Integer:0 Integer:-2 Long:69999 Integer:-2 | "
     "\n"},
    // For loops whose bodies call (stepped by the body's own loop): a counter
    // that becomes a Long, steps down, is made a Double, a text and a Long
    // in the body, and overflows (6, resumed).
    {"ForLoopsAroundCalls",
     "Function Id(x)\n"
     "  Id = x\n"
     "End Function\n"
     "Function Loops()\n"
     "  Dim i, s\n"
     "  For i = 32765 To 32769\n"
     "    s = s & TypeName(Id(i)) & i & \" \"\n"
     "  Next\n"
     "  s = s & TypeName(i) & i & \" |\"\n"
     "  For i = 5 To 1 Step -2\n"
     "    s = s & Id(i)\n"
     "  Next\n"
     "  s = s & \" \" & i & \" |\"\n"
     "  For i = 1 To 10\n"
     "    s = s & Id(i)\n"
     "    If i = 3 Then i = 6.5\n"
     "    If i = 8.5 Then i = \"9\"\n"
     "  Next\n"
     "  s = s & \" \" & TypeName(i) & i & \" |\"\n"
     "  For i = 1 To 3\n"
     "    s = s & Id(i)\n"
     "    i = CLng(i)\n"
     "  Next\n"
     "  s = s & \" \" & TypeName(i) & i\n"
     "  Loops = s\n"
     "End Function\n"
     "Function Over()\n"
     "  Dim i, n\n"
     "  On Error Resume Next\n"
     "  For i = 2147483646 To 2147483647\n"
     "    n = n + Id(1)\n"
     "  Next\n"
     "  Over = n & \" \" & Err.Number & \" \" & TypeName(i) & i\n"
     "End Function\n"
     "Out.Echo Loops()\n"
     "Out.Echo Over()",
     "Integer32765 Long32766 Long32767 Long32768 Long32769 Long32770 |531 -1 |1237.58.510 Double11 |123 Integer4\n"
     "2 6 Long2147483647\n"},
    // Not and minus of values a call gives (each made from its temporary), as a value and as a condition.
    {"NotAndMinusOfCallValues",
     "Class D\n"
     "  Public Default Property Get V: V = 6: End Property\n"
     "End Class\n"
     "Function F(k)\n"
     "  Select Case k\n"
     "  Case 0: F = True\n"
     "  Case 1: F = 5\n"
     "  Case 2: F = \"7\"\n"
     "  Case 3: F = Null\n"
     "  Case 4: F = Empty\n"
     "  Case 5: Set F = New D\n"
     "  Case 6: F = CByte(3)\n"
     "  Case 7: F = CInt(-32768)\n"
     "  End Select\n"
     "End Function\n"
     "For i = 0 To 7\n"
     "  s = s & TypeName(Not F(i)) & (Not F(i)) & \",\" & TypeName(-F(i)) & (-F(i)) & \" \"\n"
     "  If Not F(i) Then s = s & \"T \" Else s = s & \"F \"\n"
     "Next\n"
     "Out.Echo s\n",
     "BooleanFalse,Integer1 F Integer-6,Integer-5 T Long-8,Double-7 T Null,Null F Integer-1,Integer0 T "
     "Integer-7,Integer-6 T Byte252,Integer-3 T Integer32767,Long32768 T \n"},
    // Not of each kind of value, and of a truth value a method gives in a condition.
    {"NotOfEachKind",
     "Function Neg(v)\n"
     "  Dim s, i\n"
     "  For i = 0 To UBound(v)\n"
     "    s = s & TypeName(Not v(i)) & \":\" & (Not v(i)) & \" \"\n"
     "  Next\n"
     "  Neg = s\n"
     "End Function\n"
     "Out.Echo Neg(Array(True, False, 5, CLng(-1), Null, Empty, \"true\", 1.5, \"7\"))\n"
     "Class B\n"
     "  Public Function Ok(x): Ok = x > 2: End Function\n"
     "End Class\n"
     "Set b = New B\n"
     "Function CountNot(m)\n"
     "  Dim i, c\n"
     "  c = 0\n"
     "  For i = 1 To m\n"
     "    If Not b.Ok(i) Then c = c + 1\n"
     "  Next\n"
     "  CountNot = c\n"
     "End Function\n"
     "Out.Echo CountNot(5)",
     "Boolean:False Boolean:True Integer:-6 Long:0 Null: Integer:-1 Boolean:False Long:-3 Long:-8 \n2\n"},
    // Each comparison of two slots and of a slot with a literal, for
    // operands in each order, Integers and Longs.
    {"ConditionsOfEachOperatorInEachOrder",
     "Function Marks(a, b)\n"
     "  Dim s\n"
     "  If a < b Then s = s & \"1\" Else s = s & \"0\"\n"
     "  If a <= b Then s = s & \"1\" Else s = s & \"0\"\n"
     "  If a = b Then s = s & \"1\" Else s = s & \"0\"\n"
     "  If a <> b Then s = s & \"1\" Else s = s & \"0\"\n"
     "  If a >= b Then s = s & \"1\" Else s = s & \"0\"\n"
     "  If a > b Then s = s & \"1\" Else s = s & \"0\"\n"
     "  If a < -1 Then s = s & \"1\" Else s = s & \"0\"\n"
     "  If a <= -1 Then s = s & \"1\" Else s = s & \"0\"\n"
     "  If a = -1 Then s = s & \"1\" Else s = s & \"0\"\n"
     "  If a <> -1 Then s = s & \"1\" Else s = s & \"0\"\n"
     "  If a >= 70000 Then s = s & \"1\" Else s = s & \"0\"\n"
     "  If a > 70000 Then s = s & \"1\" Else s = s & \"0\"\n"
     "  Marks = s\n"
     "End Function\n"
     "Function All()\n"
     "  Dim v, s, i, j\n"
     "  v = Array(-2, -1, 0, 70000, 70001)\n"
     "  For i = 0 To 4\n"
     "    For j = 0 To 4 Step 2\n"
     "      s = s & Marks(v(i), v(j)) & \" \"\n"
     "    Next\n"
     "  Next\n"
     "  All = s\n"
     "End Function\n"
     "Out.Echo All()",
     "011010110100 110100110100 110100110100 000111011000 110100011000 110100011000 000111000100 011010000100 "
     "110100000100 000111000110 000111000110 110100000110 000111000111 000111000111 011010000111 \n"},
};
INSTANTIATE_TEST_SUITE_P(CallArguments, CompiledBody, ::testing::ValuesIn(kCallArguments),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace compiled_body
