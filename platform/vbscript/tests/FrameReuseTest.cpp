// Frames reused by later calls: a frame that ended leaves nothing of its
// call behind (a parameter bound by reference, a name made a variable by
// Execute, an object ended in order), whichever way its call ended (an
// error resumed by the caller); the arguments of calls of up to four
// parameters, whose types change from call to call; and built-ins whose
// names a call keeps while ExecuteGlobal gives them another meaning.
#include <gtest/gtest.h>

#include <string>

#include "ScriptOutput.h"

namespace frame_reuse {

using script_output::Case;

class FrameReuse : public ::testing::TestWithParam<Case> {};

TEST_P(FrameReuse, Prints) {
    EXPECT_EQ(script_output::PrintedOnLargeStack(GetParam().code), GetParam().out) << GetParam().code;
}

const Case kCases[] = {
    {"ParameterBoundByReferenceThenALocalInItsSlot",
     // B's y has the slot A's x had, bound to g or to an element: y is its own
     "g = 1\n"
     "arr = Array(10, 20)\n"
     "Sub A(x): x = x + 1: End Sub\n"
     "Sub B(): Dim y: Out.Echo TypeName(y): y = 50: End Sub\n"
     "Class M\n"
     "  Sub Inc(v): v = v + 100: End Sub\n"
     "  Function Look(): Dim w: Look = TypeName(w): w = \"x\": End Function\n"
     "End Class\n"
     "Set m = New M\n"
     "For i = 1 To 2\n"
     "  A g\n"
     "  B\n"
     "  A arr(1)\n"
     "  B\n"
     "  m.Inc g\n"
     "  Out.Echo m.Look()\n"
     "Next\n"
     "A g: B\n"
     "Out.Echo g, arr(1)",
     "Empty\nEmpty\nEmpty\nEmpty\nEmpty\nEmpty\nEmpty\n204 22\n"},
    {"NamesMadeVariablesByExecuteEndWithTheFrame",
     // q and o are names of the procedures' text made variables at run
     // time: they end with the frame (o after the declared k), and R's
     // locals in their slots start Empty
     "Class T\n"
     "  Public n\n"
     "  Sub Class_Terminate(): Out.Echo \"end \" & n: End Sub\n"
     "End Class\n"
     "Sub P(): Execute \"q = \"\"made\"\"\": Out.Echo q: End Sub\n"
     "Function R(): Dim a, b, c: R = TypeName(a) & TypeName(b) & TypeName(c): a = 1: End Function\n"
     "Sub P2(tag)\n"
     "  Dim k\n"
     "  Set k = New T: k.n = tag & \" declared\"\n"
     "  Execute \"Set o = New T: o.n = \"\"\" & tag & \" made\"\"\"\n"
     "  Out.Echo \"body \" & o.n\n"
     "End Sub\n"
     "For i = 1 To 2\n"
     "  P\n"
     "  Out.Echo R()\n"
     "  P2 i\n"
     "  Out.Echo \"after\", R()\n"
     "Next\n"
     "Out.Echo IsEmpty(q), IsEmpty(o)",
     "made\nEmptyEmptyEmpty\nbody 1 made\nend 1 declared\nend 1 made\nafter EmptyEmptyEmpty\n"
     "made\nEmptyEmptyEmpty\nbody 2 made\nend 2 declared\nend 2 made\nafter EmptyEmptyEmpty\nTrue True\n"},
    {"ErrorInCalleeResumedByCaller",
     // the failed call's frame is reused with its locals Empty; a by-reference
     // argument keeps what the callee wrote before its error
     "Function F(a, b): Dim t: t = \"x\": F = a / b: t = t & \"y\": End Function\n"
     "Function Z(): Dim z1, z2: Z = TypeName(z1) & TypeName(z2): End Function\n"
     "Sub G(d)\n"
     "  On Error Resume Next\n"
     "  r = F(1, d)\n"
     "  Out.Echo Err.Number, TypeName(r), Z()\n"
     "  Err.Clear\n"
     "End Sub\n"
     "For i = 0 To 2: G i Mod 2: Next\n"
     "Sub Bad(ByRef v): v = v & \"!\": v = 1 / 0: v = \"never\": End Sub\n"
     "Sub Caller()\n"
     "  On Error Resume Next\n"
     "  Dim s: s = \"s\"\n"
     "  For j = 1 To 2: Bad s: Out.Echo s, Err.Number: Err.Clear: Next\n"
     "End Sub\n"
     "Caller",
     "11 Empty EmptyEmpty\n0 Double EmptyEmpty\n11 Empty EmptyEmpty\ns! 11\ns!! 11\n"},
    {"ErrorInCalleeNotResumedKeepsItsPlace",
     "Function F(a, b): F = a / b: End Function\n"
     "Sub S(x, ByRef y): y = y - 1: Out.Echo F(x, y): End Sub\n"
     "v = 2\n"
     "For i = 1 To 3: S 6, v: Out.Echo v: Next",
     "6\n1\nerror 11 at 1:19"},
    {"BuiltInRedefinedByExecuteGlobal",
     // as a procedure's argument, as a member call's, and as a value
     "Class Shower\n"
     "  Sub Show(s, n): Out.Echo \"show \" & s, n: End Sub\n"
     "End Class\n"
     "Set sh = New Shower\n"
     "Function Wrap(s): Wrap = \"[\" & s & \"]\": End Function\n"
     "Sub Run3(): Dim i: For i = 1 To 2: Out.Echo Wrap(UCase(\"ab\")), Len(\"abc\"): sh.Show UCase(\"cd\"), "
     "Len(\"x\"): Next: End Sub\n"
     "Run3\n"
     "ExecuteGlobal \"Function UCase(s): UCase = \"\"mine\"\": End Function\"\n"
     "Run3",
     "[AB] 3\nshow CD 1\n[AB] 3\nshow CD 1\n[mine] 3\nshow mine 1\n[mine] 3\nshow mine 1\n"},
    {"ArgumentsOfManyKindsWhoseTypesChange",
     // names by reference (a ByVal parameter copies), values, elements,
     // constants, a parenthesized name; numbers and texts at one site
     "Class K\n"
     "  Public Sub Three(a, b, ByVal c): a = a & \"a\": b = b + 1: c = c & \"c\": End Sub\n"
     "  Public Function Two(x, y): Two = x & y: x = 0: End Function\n"
     "End Class\n"
     "Sub Four(a, ByVal b, c, d): a = a & b: b = \"gone\": c = c * 2: d = d & \"d\": End Sub\n"
     "Set k = New K\n"
     "s = \"\": n = 0: c = \"z\"\n"
     "For i = 1 To 3: k.Three s, n, c: Next\n"
     "Out.Echo s, n, c\n"
     "For i = 1 To 4\n"
     "  If i Mod 2 = 0 Then v = \"t\" & i Else v = i\n"
     "  Out.Echo k.Two(v, i), TypeName(v)\n"
     "Next\n"
     "Const CC = 5\n"
     "e = Array(1, 2)\n"
     "x = \"x\": y = 3: w = 1\n"
     "For i = 1 To 4\n"
     "  If i = 3 Then w = \"s\"\n"
     "  Four x, i + 1, y, e(i Mod 2)\n"
     "  Four x, w, y, CC\n"
     "  Four x, (w), y, w\n"
     "Next\n"
     "Out.Echo x, y, e(0), e(1), CC, w",
     "aaa 3 z\n11 Integer\nt22 Integer\n33 Integer\nt44 Integer\nx21131d1d4ss5sdsd 12288 1dd 2dd 5 sdd\n"},
    {"RecursionOfThreeArgumentsOutOfStackSpace",
     "Function D(a, b, c): D = D(a, b, c + 1): End Function\n"
     "Class R\n"
     "  Function Down(a, b, c): Down = Me.Down(a, b, c + 1): End Function\n"
     "End Class\n"
     "On Error Resume Next\n"
     "x = D(1, \"2\", 3): Out.Echo Err.Number, IsEmpty(x): Err.Clear\n"
     "Set o = New R\n"
     "x = o.Down(1, \"2\", 3): Out.Echo Err.Number, IsEmpty(x)",
     "28 True\n28 True\n"},
    // Each frame's variables end first to last when its call returns,
    // whatever its size (a few slots, eight, more than eight), before the
    // objects made for its arguments and before the value a function
    // called as a statement drops; a by-reference parameter's variable is
    // the caller's and lives on; a recursion ends each level's own.
    {"VariablesEndInSlotOrderForEverySize",
     "Class T\n"
     "  Public n\n"
     "  Sub Class_Terminate(): Out.Echo \"end \" & n: End Sub\n"
     "End Class\n"
     "Function Mk(n): Set Mk = New T: Mk.n = n: End Function\n"
     "Sub Three(ByVal a, b)\n"
     "  Dim c\n"
     "  Set c = Mk(\"c\")\n"
     "  Set b = Mk(\"b\")\n"
     "  Out.Echo \"three\"\n"
     "End Sub\n"
     "Sub Eight(ByVal p1, p2)\n"
     "  Dim l3, l4, l5, l6, l7, l8\n"
     "  Set l8 = Mk(8): Set l3 = Mk(3): Set l6 = Mk(6): Set l4 = Mk(4): Set l7 = Mk(7): Set l5 = Mk(5)\n"
     "  Set p1 = Mk(1)\n"
     "  Set p2 = Mk(2)\n"
     "End Sub\n"
     "Sub Ten()\n"
     "  Dim a1, a2, a3, a4, a5, a6, a7, a8, a9, a10\n"
     "  Set a10 = Mk(10): Set a1 = Mk(1): Set a9 = Mk(9): Set a5 = Mk(5)\n"
     "  a2 = \"text\": a3 = Array(Mk(\"in array\"))\n"
     "End Sub\n"
     "Sub Deep(k)\n"
     "  Dim o\n"
     "  Set o = Mk(\"deep\" & k)\n"
     "  If k > 0 Then Deep k - 1\n"
     "  Out.Echo \"leave \" & k\n"
     "End Sub\n"
     "Function Made(tag)\n"
     "  Dim local\n"
     "  Set local = Mk(tag & \" local\")\n"
     "  Set Made = Mk(tag & \" value\")\n"
     "End Function\n"
     "Dim x, y\n"
     "For i = 1 To 2\n"
     "  Three Mk(\"a\"), x\n"
     "  Out.Echo \"x \" & x.n\n"
     "  Eight Nothing, y\n"
     "  Out.Echo \"y \" & y.n\n"
     "  Ten\n"
     "  Deep 2\n"
     "  Made \"statement\"\n"
     "  Call Made(\"call\")\n"
     "  Out.Echo \"value \" & Made(\"expr\").n\n"
     "Next\n"
     "Set x = Nothing: Set y = Nothing",
     "three\n"
     "end c\n"
     "end a\n"
     "x b\n"
     "end 1\n"
     "end 3\n"
     "end 4\n"
     "end 5\n"
     "end 6\n"
     "end 7\n"
     "end 8\n"
     "y 2\n"
     "end 1\n"
     "end in array\n"
     "end 5\n"
     "end 9\n"
     "end 10\n"
     "leave 0\n"
     "end deep0\n"
     "leave 1\n"
     "end deep1\n"
     "leave 2\n"
     "end deep2\n"
     "end statement local\n"
     "end statement value\n"
     "end call local\n"
     "end call value\n"
     "end expr local\n"
     "end expr value\n"
     "value expr value\n"
     "end b\n"
     "three\n"
     "end c\n"
     "end a\n"
     "x b\n"
     "end 2\n"
     "end 1\n"
     "end 3\n"
     "end 4\n"
     "end 5\n"
     "end 6\n"
     "end 7\n"
     "end 8\n"
     "y 2\n"
     "end 1\n"
     "end in array\n"
     "end 5\n"
     "end 9\n"
     "end 10\n"
     "leave 0\n"
     "end deep0\n"
     "leave 1\n"
     "end deep1\n"
     "leave 2\n"
     "end deep2\n"
     "end statement local\n"
     "end statement value\n"
     "end call local\n"
     "end call value\n"
     "end expr local\n"
     "end expr value\n"
     "value expr value\n"
     "end b\n"
     "end 2\n"},
};
INSTANTIATE_TEST_SUITE_P(Frames, FrameReuse, ::testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace frame_reuse
