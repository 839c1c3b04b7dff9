// Calls of script procedures: what a name means in a caller and in a callee
// stays right across calls (names bound once are kept while nothing changed
// what they mean), the depth limit, and frames of calls that ended by an
// error or bound their parameters by reference.
#include <gtest/gtest.h>

#include <pthread.h>

#include <future>
#include <string>
#include <thread>

#include <vbscript/ScriptControl.h>

#include "ScriptOutput.h"

namespace call_frames {

using script_output::Case;

// What the script prints, the depth limit (not the stack) ending a deep recursion.
std::string Output(const char* code) { return script_output::PrintedOnLargeStack(code); }

class CallFrames : public ::testing::TestWithParam<Case> {};

TEST_P(CallFrames, Prints) { EXPECT_EQ(Output(GetParam().code), GetParam().out) << GetParam().code; }

// A name read in a loop (compiled) and in a body without one (a tree), before
// and after a call that changes what it means.
const Case kNames[] = {
    {"GlobalProcRedefinedByExecuteGlobal",
     "Function V(): V = 0: End Function\n"
     "Sub Make(n): ExecuteGlobal \"Function V(): V = \" & n & \": End Function\": End Sub\n"
     "For i = 1 To 3\n  Out.Echo V(), V\n  Make i\n  Out.Echo V()\nNext",
     "0 0\n1\n1 1\n2\n2 2\n3\n"},
    {"FunctionRedefinedWhileItCallsItself",
     // its next call of its own name, as a value and as a statement, is the
     // new procedure's; a method's call of its own name stays the method
     "Function F(n)\n  If n = 2 Then ExecuteGlobal \"Function F(n): F = 100: End Function\"\n"
     "  If n > 0 Then F = F(n - 1) + 1 Else F = 0\nEnd Function\n"
     "Out.Echo F(4), F(4)\n"
     "Function T(n)\n  If n = 1 Then ExecuteGlobal \"Function T(n): T = \"\"new\"\": End Function\"\n"
     "  T = \"x\"\n  If n > 0 Then T = T & T(n - 1)\nEnd Function\n"
     "Out.Echo T(3)\n"
     "Function W(n)\n  If n = 1 Then ExecuteGlobal \"Function W(n): Out.Echo \"\"new W\"\" & n: End Function\"\n"
     "  Out.Echo \"W\" & n\n  If n > 0 Then W n - 1\nEnd Function\n"
     "W 2\n"
     "Class C\n  Function F(n)\n    If n > 0 Then F = F(n - 1) + 1 Else F = 0\n  End Function\nEnd Class\n"
     "Set o = New C\nOut.Echo o.F(3)",
     "103 100\nxxxnew\nW2\nW1\nnew W0\n3\n"},
    {"GlobalVariableMadeByExecuteGlobal",
     "Sub Make(): ExecuteGlobal \"Dim late: late = 7\": End Sub\n"
     "Function Look(): Look = TypeName(late) & late: End Function\n"
     "Out.Echo Look()\nMake\nOut.Echo Look()\n"
     "For i = 1 To 2: Out.Echo late: late = late + 1: Make: Next",
     "Empty\nInteger7\n7\n7\n"},
    {"GlobalWrittenInCalleeReadInCaller",
     "Sub Bump(): total = total + 1: End Sub\n"
     "total = 0\nFor i = 1 To 3: Bump: total = total * 10: Next\nOut.Echo total",
     "1110\n"},
    {"ExecuteMakesLocalInOneFrameOnly",
     // the outer call makes k its own; the inner call of the same procedure
     // reads the global k, and the outer one its own again after it
     "k = \"global\"\n"
     "Function P(n)\n  If n = 1 Then Execute \"Dim k: k = \"\"own\"\"\"\n  If n < 3 Then P = k & \"/\" & P(n + 1) & "
     "\"/\" & "
     "k Else P = k\nEnd Function\n"
     "Out.Echo P(1)\nOut.Echo k",
     "own/global/global/global/own\nglobal\n"},
    {"ExecuteMakesLocalReadInSums",
     "k = 1000\n"
     "Function P(n)\n  Dim a, b, c\n  If n = 1 Then Execute \"Dim k: k = 1\"\n  a = k + 0\n"
     "  If n < 3 Then b = P(n + 1) Else b = \"\"\n  c = k + 0\n  P = a & \",\" & c & \" \" & b\nEnd Function\n"
     "Out.Echo P(1), k",
     "1,1 1000,1000 1000,1000  1000\n"},
    {"ExecuteLoopReadsAcrossCalls",
     "k = 1\nSub Q(): k = k + 1: End Sub\n"
     "Sub P()\n  Execute \"Dim z: z = 100\"\n  Execute \"For i = 1 To 3: z = z + k: Q: Next: Out.Echo z, k\"\nEnd Sub\n"
     "P\nOut.Echo k, IsEmpty(z)",
     "106 4\n4 True\n"},
};
INSTANTIATE_TEST_SUITE_P(Names, CallFrames, ::testing::ValuesIn(kNames),
                         [](const auto& i) { return std::string(i.param.name); });

// Fields of one instance and of another, read and written in methods that
// call each other's.
const Case kFields[] = {
    {"FieldReadAfterAnotherInstancesMethod",
     "Class C\n  Public v\n  Function Pair(o)\n    Dim s\n    s = v\n    o.Bump\n    Pair = s & \",\" & v\n  End "
     "Function\n"
     "  Sub Bump(): v = v + 100: End Sub\nEnd Class\n"
     "Set a = New C: a.v = 1\nSet b = New C: b.v = 2\n"
     "Out.Echo a.Pair(b), b.v\nOut.Echo a.Pair(a)\nOut.Echo b.Pair(a), a.v",
     "1,1 102\n1,101\n102,102 201\n"},
    {"FieldsInLoopAcrossInstances",
     "Class C\n  Private t\n  Sub Add(n): t = t + n: End Sub\n  Property Get T2: T2 = t: End Property\nEnd Class\n"
     "Set x = New C: Set y = New C\n"
     "For i = 1 To 4\n  x.Add i\n  y.Add 10\n  If i Mod 2 = 0 Then Set y = New C\nNext\n"
     "Out.Echo x.T2, TypeName(y.T2)",
     "10 Empty\n"},
    {"InstanceEndsAndAnotherTakesItsPlace",
     "Class C\n  Private t\n  Sub Add(n): t = t + n: End Sub\n  Function T2: T2 = t: End Function\nEnd Class\n"
     "For i = 1 To 5\n  Set c = New C\n  c.Add i\n  c.Add i\n  Out.Echo c.T2\nNext",
     "2\n4\n6\n8\n10\n"},
};
INSTANTIATE_TEST_SUITE_P(Fields, CallFrames, ::testing::ValuesIn(kFields),
                         [](const auto& i) { return std::string(i.param.name); });

// Frames: the depth limit, a call that ended by an error midway, parameters
// by reference, each as a tree and from compiled code (a body with a loop).
const Case kFrames[] = {
    {"Recursion400DeepThenOutOfStack",
     "Function D(n)\n  If n > 0 Then D = D(n - 1) + 1 Else D = 0\nEnd Function\n"
     "Out.Echo D(399)\nOn Error Resume Next\nx = D(400)\nOut.Echo Err.Number, IsEmpty(x)\nErr.Clear\n"
     "Out.Echo D(399)",
     "399\n28 True\n399\n"},
    {"CompiledRecursionOutOfStack",
     "Function D(n)\n  Do\n  If n > 0 Then D = D(n - 1) + 1 Else D = 0\n  Loop While False\nEnd Function\n"
     "Out.Echo D(399)\nx = D(400)",
     "399\nerror 28 at 3:17"},
    {"RecursionThroughACallsArgumentThenOutOfStack",
     "Function D(n)\n  If n = 0 Then D = 0 Else D = D(D(n - 1))\nEnd Function\n"
     "Out.Echo D(399)\nOn Error Resume Next\nx = D(400)\nOut.Echo Err.Number, IsEmpty(x)",
     "0\n28 True\n"},
    {"FrameAfterErrorMidway",
     "Function F(n)\n  Dim t\n  Out.Echo \"t=\" & TypeName(t) & \" F=\" & TypeName(F)\n  t = 5: F = 9\n"
     "  If n = 1 Then Err.Raise 6\n  If n = 2 Then F = 1 / 0\n  F = t\nEnd Function\n"
     "On Error Resume Next\nx = F(1)\nOut.Echo Err.Number, IsEmpty(x)\nErr.Clear\nx = F(2)\nOut.Echo Err.Number\n"
     "Err.Clear\nOut.Echo F(0)",
     "t=Empty F=Empty\n6 True\nt=Empty F=Empty\n11\nt=Empty F=Empty\n5\n"},
    {"CompiledFrameAfterErrorMidway",
     "Function F(n)\n  Dim t, i\n  For i = 1 To 2\n    If i = 1 Then Out.Echo TypeName(t)\n    t = t + 1\n"
     "    If n = 1 Then Err.Raise 5\n  Next\n  F = t\nEnd Function\n"
     "On Error Resume Next\nF 1\nOut.Echo Err.Number\nOn Error GoTo 0\nOut.Echo F(0)",
     "Empty\n5\nEmpty\n2\n"},
    {"ReusedFrameForgetsWhatExecuteMade",
     // q: a name the procedure's text does not use; u: one it uses undeclared
     "Sub P(n)\n  If n = 1 Then Execute \"Dim q: q = 5: u = 3\"\n  Out.Echo TypeName(Eval(\"q\")), TypeName(u)\nEnd "
     "Sub\n"
     "P 1: P 2: P 1\nOut.Echo TypeName(u)",
     "Integer Integer\nEmpty Empty\nInteger Integer\nEmpty\n"},
    {"ReusedFrameOfManySlots",
     "Function M(n)\n  Dim a, b, c, d, e, f, g, h, i, j, k\n  M = TypeName(k) & TypeName(a)\n"
     "  a = n: b = n: c = n: d = n: e = n: f = n: g = n: h = n: i = n: j = n: k = n\n"
     "  If n > 0 Then M = M & \" \" & M(n - 1) & \" \" & k\nEnd Function\n"
     "Out.Echo M(2)\nOut.Echo M(1)",
     "EmptyEmpty EmptyEmpty EmptyEmpty 1 2\nEmptyEmpty EmptyEmpty 1\n"},
    {"ReusedFrameAfterErrorInWith",
     "Class C\n  Public x\nEnd Class\nSet o = New C: o.x = 4\n"
     "Sub W(n)\n  With o\n    If n = 1 Then Err.Raise 5\n  End With\n  Out.Echo .x\nEnd Sub\n"
     "On Error Resume Next\nW 1\nOut.Echo Err.Number\nErr.Clear\nOn Error GoTo 0\nW 2",
     "5\nerror 505 at 9:3"},
    {"ByReferenceAcrossReusedFrames",
     "Sub Inc(x): x = x + 1: End Sub\n"
     "a = 1: Inc a: Inc a: b = 10: Inc b: Inc (a): Inc 5: Inc a\nOut.Echo a, b",
     "4 11\n"},
    {"CompiledByReference",
     "Sub Inc(x): x = x + 1: End Sub\n"
     "Function Run(m)\n  Dim i, s\n  s = 0\n  For i = 1 To m\n    Inc s\n    Inc (s)\n    Inc i\n  Next\n  Run = "
     "s\nEnd Function\n"
     "Out.Echo Run(6)",
     "3\n"},
    {"ByReferenceBindsEachCallsOwnParameters",
     // each call binds another subset of the parameters: those it passed
     // values to write their own variables only, in the tree and compiled
     "Sub S(a, b, c)\n  a = a * 10: b = b * 10: c = c * 10\nEnd Sub\n"
     "Function Run(k)\n  Dim x, y, z, i\n  x = 1: y = 2: z = 3\n  For i = 1 To k\n    S x, 5, z\n    S 7, y, (z)\n"
     "    S (x), 8, 9\n  Next\n  Run = x & \" \" & y & \" \" & z\nEnd Function\n"
     "x = 1: y = 2: z = 3\nS x, 5, z\nS 7, y, (z)\nS (x), 8, 9\nOut.Echo x, y, z, Run(2)",
     "10 20 30 100 200 300\n"},
    {"ByReferenceInAFrameGrownBefore",
     "Function Big(n)\n  Dim a, b, c, d, e, f, g, h, i, j, k\n  k = n\n  Big = k + 1\nEnd Function\n"
     "Sub Twice(v)\n  v = v * 2\nEnd Sub\n"
     "q = 3\nOut.Echo Big(1)\nTwice q\nOut.Echo Big(2), q\nTwice q\nTwice 4\nOut.Echo q",
     "2\n3 6\n12\n"},
    {"ObjectReleasedInItsOwnMethod",
     // the last variable of it set to Nothing inside a method called from
     // compiled code: the object ends there, the method goes on
     "Class C\n"
     "  Public name\n"
     "  Public Function Drop(k)\n"
     "    Set g = Nothing\n"
     "    Set h = Nothing\n"
     "    Drop = \"still \" & name & k\n"
     "  End Function\n"
     "  Private Sub Class_Terminate(): Out.Echo \"end \" & name: End Sub\n"
     "End Class\n"
     "For i = 1 To 2\n"
     "  Set g = New C\n"
     "  g.name = \"x\" & i\n"
     "  v = g.Drop(i)\n"
     "  Out.Echo v\n"
     "  Set h = New C\n"
     "  h.name = \"y\" & i\n"
     "  Out.Echo h.Drop(i) & \"!\"\n"
     "Next",
     "end x1\nstill x11\nend y1\nstill y11!\nend x2\nstill x22\nend y2\nstill y22!\n"},
    {"TextsAndObjectsReturnedToTheCaller",
     "Function Word(n)\n  Dim t\n  t = String(n, \"w\")\n  Word = t\nEnd Function\n"
     "Class K\n  Public name\n  Private Sub Class_Terminate(): Out.Echo \"end \" & name: End Sub\nEnd Class\n"
     "Function MakeK(n)\n  Dim o\n  Set o = New K\n  o.name = n\n  Set MakeK = o\nEnd Function\n"
     "Function Join2(a, b)\n  Join2 = a & \"-\" & b\nEnd Function\n"
     "acc = \"\"\nFor i = 1 To 3\n  acc = Join2(Word(i), acc)\n  Set o = MakeK(i)\nNext\n"
     "Out.Echo acc, o.name\nSet o = Nothing\nOut.Echo \"done\"",
     "end 1\nend 2\nwww-ww-w- 3\nend 3\ndone\n"},
    // A function's own value passed to itself (an array, an object, a text),
    // its parameter assigned in the callee; an error inside the argument's
    // call resumed by the caller.
    {"SelfCallsValuesAsArguments",
     "Class Box\n  Public v\n  Private Sub Class_Terminate(): Out.Echo \"end \" & v: End Sub\nEnd Class\n"
     "Function R(n, v)\n  If n = 0 Then\n    R = v\n  Else\n    v = n\n    R = R(n - 1, R(0, Array(v, n)))\n"
     "  End If\nEnd Function\n"
     "Function S(n, o)\n  If n = 0 Then\n    Set S = o\n  Else\n    o.v = o.v & n\n    Set S = S(n - 1, S(0, o))\n"
     "  End If\nEnd Function\n"
     "Function T(n, s)\n  If n = 0 Then\n    T = s & \".\"\n  Else\n    s = s & n\n    T = T(n - 1, T(0, s)) & s\n"
     "  End If\nEnd Function\n"
     "Function Q(n, m)\n  If n = 0 Then\n    Q = 10 / m\n  Else\n    On Error Resume Next\n    Q = \"kept\"\n"
     "    Q = Q(0, Q(0, m))\n    Q = Q & Err.Number\n  End If\nEnd Function\n"
     "Set b = New Box\nb.v = \"b\"\na = R(2, 0)\n"
     "Out.Echo TypeName(a), UBound(a), TypeName(a(0)), a(1), S(3, b).v, b.v, T(2, \"t\"), Q(1, 0), Q(1, 5)\n"
     "Set b = Nothing\nOut.Echo \"done\"",
     "Variant() 1 Integer 1 b321 b321 t2.1..t2.1t2 kept11 50\nend b321\ndone\n"},
    {"LeafFunctionOfTextsCalledInItsFrame",
     // a one-assignment function given texts at a site often enough that
     // the site calls it as any other: its values and errors the same,
     // ExecuteGlobal's new function followed, a wrong count still 450
     "Function Half(x): Half = x \\ 2: End Function\n"
     "Function Tag(x): Tag = \"t\" & x: End Function\n"
     "s = \"\"\n"
     "For i = 1 To 150\n"
     "  If i Mod 2 = 0 Then v = CStr(i) Else v = \"x\"\n"
     "  On Error Resume Next\n"
     "  r = Half(v)\n"
     "  If Err.Number <> 0 Then r = \"e\" & Err.Number: Err.Clear\n"
     "  On Error GoTo 0\n"
     "  If i > 140 Then s = s & r & \" \"\n"
     "  If i = 145 Then ExecuteGlobal \"Function Half(x): Half = x * 3: End Function\"\n"
     "  t = Tag(i)\n"
     "Next\n"
     "Out.Echo s & t\n"
     "On Error Resume Next\n"
     "For i = 1 To 70: r = Half(i, 2): Next\n"
     "Out.Echo Err.Number, r",
     "e13 71 e13 72 e13 438 e13 444 e13 450 t150\n450 450\n"},
    {"FunctionsCalledByNameWithoutParentheses",
     // a function or Property Get read by its name alone: calls of each
     // other down to Exit Function, the depth limit's error resumed by the
     // caller (the variable assigned keeps its value), an error inside one,
     // a class's property read by a method
     "Class Counter\n"
     "  Private n\n"
     "  Property Get Value: n = n + 1: Value = \"v\" & n: End Property\n"
     "  Function Twice: Twice = Value & Value: End Function\n"
     "End Class\n"
     "Dim depth, e, i\n"
     "Function Deeper\n"
     "  depth = depth + 1\n"
     "  If depth Mod 100 = 0 Then Exit Function\n"
     "  Deeper = Again & \".\"\n"
     "End Function\n"
     "Function Again: Again = Deeper: End Function\n"
     "Function Forever: depth = depth + 1: Forever = Still: End Function\n"
     "Function Still: Still = Forever: End Function\n"
     "Function Pick: If i = 2 Then Pick = 1 \\ 0 Else Pick = \"p\" & i\n"
     "End Function\n"
     "Set c = New Counter\n"
     "For i = 1 To 3\n"
     "  depth = 0: e = Deeper: Out.Echo depth, Len(e)\n"
     "  On Error Resume Next\n"
     "  depth = 0: e = \"kept\": e = Forever\n"
     "  Out.Echo Err.Number, depth, e: Err.Clear\n"
     "  e = Pick\n"
     "  Out.Echo Err.Number, e: Err.Clear\n"
     "  On Error GoTo 0\n"
     "  Out.Echo c.Twice\n"
     "Next",
     "100 99\n"
     "28 200 kept\n"
     "0 p1\n"
     "v1v2\n"
     "100 99\n"
     "28 200 kept\n"
     "11 kept\n"
     "v3v4\n"
     "100 99\n"
     "28 200 kept\n"
     "0 p3\n"
     "v5v6\n"},
    {"ByReferenceParameterPassedOn",
     "Sub Inner(y): y = y * 2: End Sub\nSub Outer(x): Inner x: x = x + 1: End Sub\n"
     "v = 3: Outer v: Outer v\nOut.Echo v",
     "15\n"},
};
INSTANTIATE_TEST_SUITE_P(Frames, CallFrames, ::testing::ValuesIn(kFrames),
                         [](const auto& i) { return std::string(i.param.name); });

// Procedures called by name as statements (in compiled code, in loops):
// arguments by reference of each kind and by value, a wrong count, a name
// that is no procedure yet or is defined anew, errors in the callee and Err
// across calls, the value of a function called so, the depth limit.
const Case kStatementCalls[] = {
    {"ByReferenceOfEachKind",
     "Class C\n"
     "  Public f\n"
     "  Sub Run(): For k = 1 To 2: Bump f, k: Next: End Sub\n"
     "End Class\n"
     "Sub Bump(ByRef x, n): x = x & n: End Sub\n"
     "Dim g, a(2)\n"
     "Const KC = \"k\"\n"
     "Set o = New C\n"
     "For i = 1 To 2\n"
     "  Bump g, i\n"
     "  Bump a(1), i\n"
     "  Bump (g), 9\n"
     "  Call Bump(g, \"c\")\n"
     "  Bump KC, i\n"
     "  Bump o.f, i\n"
     "  Bump 5, i\n"
     "Next\n"
     "o.Run\n"
     "Out.Echo g, a(1), KC, o.f",
     "1c2c 12 k 12\n"},
    {"ByReferenceNameMadeAConstant",
     // a global passed by reference binds the variable until ExecuteGlobal
     // makes it a constant, then takes a copy, at the top and in a
     // procedure; a built-in constant and a name Execute made in the call
     // likewise
     "Sub Inc(v): v = v + 1: End Sub\n"
     "Function IncF(v): v = v + 10: IncF = v: End Function\n"
     "Sub InProc()\n"
     "  For k = 1 To 2\n"
     "    Inc g\n"
     "    Execute \"t = 5\"\n"
     "    Inc t\n"
     "    Out.Echo \"in\", g, t\n"
     "  Next\n"
     "End Sub\n"
     "Dim g\n"
     "g = 1\n"
     "For i = 1 To 3\n"
     "  Inc g\n"
     "  x = IncF(g)\n"
     "  If i = 2 Then ExecuteGlobal \"Const g = 100\"\n"
     "  Out.Echo g, x\n"
     "Next\n"
     "InProc\n"
     "For i = 1 To 2: Inc vbLong: x = IncF(vbLong): Out.Echo vbLong, x: Next",
     "12 12\n100 23\n100 110\nin 100 6\nin 100 6\n3 13\n3 13\n"},
    {"LiteralArgumentsOfEachKind",
     // literals and folded constants passed to parameters ByRef and ByVal:
     // each call's own copy (the literal and the constant unchanged), of
     // its type, ended with the frame, an error in the callee resumed
     "Const K = \"k\", KN = 7\n"
     "Sub Add(ByRef t, n): t = t & n: Out.Echo t: End Sub\n"
     "Sub Kinds(a, b, c, d): Out.Echo TypeName(a), TypeName(b), TypeName(c), TypeName(d): End Sub\n"
     "Function Twice(ByVal x): x = x * 2: Twice = x: End Function\n"
     "Function Fails(t, d): Fails = t & (1 \\ d): End Function\n"
     "For i = 1 To 2\n"
     "  Add \"a\", i\n"
     "  Add K, i\n"
     "  Add KN, i\n"
     "  Add Null, i\n"
     "  Kinds 1, 100000, 1.5, \"s\"\n"
     "  Kinds True, Null, Empty, Nothing\n"
     "  Kinds &HFFFF, -32768, #1/2/2003#, \"\"\n"
     "  Out.Echo Twice(21), Twice(1.5), Twice(\"4\"), Twice(16384), K, KN\n"
     "  On Error Resume Next\n"
     "  r = \"none\": r = Fails(\"t\", i - 1)\n"
     "  Out.Echo Err.Number, r: Err.Clear\n"
     "  On Error GoTo 0\n"
     "Next",
     "a1\n"
     "k1\n"
     "71\n"
     "1\n"
     "Integer Long Double String\n"
     "Boolean Null Empty Nothing\n"
     "Integer Long Date String\n"
     "42 3 8 32768 k 7\n"
     "11 none\n"
     "a2\n"
     "k2\n"
     "72\n"
     "2\n"
     "Integer Long Double String\n"
     "Boolean Null Empty Nothing\n"
     "Integer Long Date String\n"
     "42 3 8 32768 k 7\n"
     "0 t1\n"},
    {"ParenthesizedNamesPassedAsValues",
     // a name in parentheses passed to a ByRef parameter: a copy of a
     // global's, a constant's, a field's, an array's (ReDim in the callee
     // leaves the caller's), an object's reference (Set in the callee
     // leaves the caller's), a function's value, a loop counter's; as an
     // index and a default member's argument; a name undefined, Empty
     "Class C\n"
     "  Public f, x\n"
     "  Sub Run(): Bump (f): Bump f: Out.Echo \"field\", f: End Sub\n"
     "End Class\n"
     "Class Bag\n"
     "  Public Default Property Get Item(k): Item = \"d\" & k: End Property\n"
     "End Class\n"
     "Sub Bump(ByRef v): v = v & \"+\": End Sub\n"
     "Function Grow(ByRef a): ReDim Preserve a(3): a(0) = \"changed\": Grow = UBound(a): End Function\n"
     "Function Touch(ByRef o): o.x = o.x + 1: Set o = Nothing: Touch = \"t\": End Function\n"
     "Function G(): G = \"g\": End Function\n"
     "Function Down(n): If n <= 0 Then Down = \"0\" Else Down = n & Down((n) - 1)\n"
     "End Function\n"
     "Function Sum(ByRef n): n = n + 100: Sum = n: End Function\n"
     "Const K = \"k\"\n"
     "Dim g, arr(), o, d, i\n"
     "ReDim arr(1)\n"
     "Set o = New C: o.x = 1: o.f = \"f\"\n"
     "Set d = New Bag\n"
     "arr(0) = \"orig\"\n"
     "For i = 1 To 2\n"
     "  g = \"g\"\n"
     "  Bump (g): Bump (K): Bump (G)\n"
     "  Out.Echo g, K, G\n"
     "  Out.Echo Grow((arr)), UBound(arr), arr(0)\n"
     "  Out.Echo Touch((o)), TypeName(o), o.x\n"
     "  Out.Echo Down((i)), Sum((i)), i\n"
     "  k2 = \"a\": Out.Echo d((k2)), arr((i) - 1)\n"
     "  o.Run\n"
     "  On Error Resume Next\n"
     "  Bump (undefinedName): Out.Echo \"undef\", Err.Number: Err.Clear\n"
     "  On Error GoTo 0\n"
     "Next",
     "g k g\n"
     "3 1 orig\n"
     "t C 2\n"
     "10 101 1\n"
     "da orig\n"
     "field f+\n"
     "undef 0\n"
     "g k g\n"
     "3 1 orig\n"
     "t C 3\n"
     "210 102 2\n"
     "da \n"
     "field f++\n"
     "undef 0\n"},
    {"LocalsAndParametersPassedOn",
     "Sub Twice(ByRef x): x = x * 2: End Sub\n"
     "Sub Keep(ByVal x): x = 0: End Sub\n"
     "Function F(n)\n"
     "  Dim t, i\n"
     "  t = n\n"
     "  For i = 1 To 3\n"
     "    Twice t\n"
     "    Twice n\n"
     "    Keep t\n"
     "  Next\n"
     "  F = t & \" \" & n\n"
     "End Function\n"
     "For i = 1 To 2: v = i: Out.Echo F(v), v: Twice v: Out.Echo v: Next",
     "8 8 8\n"
     "16\n"
     "16 16 16\n"
     "32\n"},
    {"WrongCountAndUndefinedResumed",
     "Sub S(a, b): Out.Echo \"S\", a, b: End Sub\n"
     "On Error Resume Next\n"
     "For i = 1 To 2\n"
     "  S i\n"
     "  Out.Echo Err.Number: Err.Clear\n"
     "  S i, i, i\n"
     "  Out.Echo Err.Number: Err.Clear\n"
     "  Nope i\n"
     "  Out.Echo Err.Number: Err.Clear\n"
     "  S i, i\n"
     "Next\n"
     "On Error GoTo 0\n"
     "For i = 1 To 2: S 1: Next",
     "450\n"
     "450\n"
     "13\n"
     "S 1 1\n"
     "450\n"
     "450\n"
     "13\n"
     "S 2 2\n"
     "error 450 at 13:17"},
    {"StatementCallFollowsItsNameRedefined",
     // the site keeps what its name meant with its count of arguments: a
     // procedure made anew by ExecuteGlobal with another count is 450 there,
     // one of its count (a Sub, then a Function, whose value ends unseen)
     // runs, each in the loop's compiled body and in a Sub's without one
     "Sub S(a): Out.Echo \"one\", a: End Sub\n"
     "Sub Make(i)\n"
     "  If i = 1 Then ExecuteGlobal \"Sub S(a, b): Out.Echo \"\"two\"\", a, b: End Sub\"\n"
     "  If i = 2 Then ExecuteGlobal \"Function S(a): S = a: Out.Echo \"\"fn\"\", a: End Function\"\n"
     "  If i = 3 Then ExecuteGlobal \"Sub S(a): Out.Echo \"\"back\"\", a: End Sub\"\n"
     "End Sub\n"
     "Sub Once(i): S i, i: S i: End Sub\n"
     "On Error Resume Next\n"
     "For i = 1 To 4\n"
     "  S i\n"
     "  Out.Echo Err.Number: Err.Clear\n"
     "  Once i\n"
     "  Out.Echo Err.Number: Err.Clear\n"
     "  Make i\n"
     "Next",
     "one 1\n0\n450\n"
     "450\ntwo 2 2\n450\n"
     "fn 3\n0\n450\n"
     "back 4\n0\n450\n"},
    {"ErrorInCalleeResumedAndRaisedAtItsLine",
     "Sub Fail(n)\n"
     "  Out.Echo \"in\", n\n"
     "  If n = 2 Then x = 1 / 0\n"
     "  Out.Echo \"out\", n\n"
     "End Sub\n"
     "Sub Quiet(n)\n"
     "  On Error Resume Next\n"
     "  Fail n\n"
     "  Out.Echo \"quiet\", Err.Number\n"
     "End Sub\n"
     "On Error Resume Next\n"
     "For i = 1 To 3\n"
     "  Fail i\n"
     "  Out.Echo i, Err.Number, Err.Description: Err.Clear\n"
     "Next\n"
     "For i = 1 To 3: Quiet i: Next\n"
     "Out.Echo Err.Number\n"
     "On Error GoTo 0\n"
     "For i = 1 To 3: Fail i: Next",
     "in 1\n"
     "out 1\n"
     "1 0 \n"
     "in 2\n"
     "2 11 Division by zero\n"
     "in 3\n"
     "out 3\n"
     "3 0 \n"
     "in 1\n"
     "out 1\n"
     "quiet 0\n"
     "in 2\n"
     "quiet 11\n"
     "in 3\n"
     "out 3\n"
     "quiet 0\n"
     "0\n"
     "in 1\n"
     "out 1\n"
     "in 2\n"
     "error 11 at 3:17"},
    {"ErrKeptAcrossCalls",
     "Sub Look(): Out.Echo \"look\", Err.Number: End Sub\n"
     "Sub Clear(): Err.Clear: End Sub\n"
     "Sub Raise5(): Err.Raise 5: End Sub\n"
     "On Error Resume Next\n"
     "For i = 1 To 2\n"
     "  Raise5\n"
     "  Look\n"
     "  Clear\n"
     "  Out.Echo Err.Number\n"
     "Next",
     "look 5\n"
     "0\n"
     "look 5\n"
     "0\n"},
    {"RedefinedByExecuteGlobalMidLoop",
     "Sub P(n): Out.Echo \"old\", n: End Sub\n"
     "Sub Swap(n): ExecuteGlobal \"Sub P(n): Out.Echo \"\"new\" & n & \"\"\", n: End Sub\": End Sub\n"
     "For i = 1 To 4\n"
     "  P i\n"
     "  If i = 2 Then Swap i\n"
     "Next\n"
     "On Error Resume Next\n"
     "For i = 1 To 3\n"
     "  Q i\n"
     "  Out.Echo \"q\", Err.Number: Err.Clear\n"
     "  If i = 1 Then ExecuteGlobal \"Sub Q(n): Out.Echo \"\"Q\"\", n: End Sub\"\n"
     "Next",
     "old 1\n"
     "old 2\n"
     "new2 3\n"
     "new2 4\n"
     "q 13\n"
     "Q 2\n"
     "q 0\n"
     "Q 3\n"
     "q 0\n"},
    {"FunctionCalledAsStatementEndsItsValueAfterItsFrame",
     "Class T\n"
     "  Public name\n"
     "  Sub Class_Terminate(): Out.Echo \"end\", name: End Sub\n"
     "End Class\n"
     "Function Make(n)\n"
     "  Dim loc\n"
     "  Set loc = New T: loc.name = \"local\" & n\n"
     "  Set Make = New T: Make.name = \"value\" & n\n"
     "  Out.Echo \"made\", n\n"
     "End Function\n"
     "Function Text(n): Text = String(n, \"x\"): End Function\n"
     "For i = 1 To 2\n"
     "  Make i\n"
     "  Out.Echo \"after\", i\n"
     "  Text i\n"
     "  Call Make(i + 10)\n"
     "Next",
     "made 1\n"
     "end local1\n"
     "end value1\n"
     "after 1\n"
     "made 11\n"
     "end local11\n"
     "end value11\n"
     "made 2\n"
     "end local2\n"
     "end value2\n"
     "after 2\n"
     "made 12\n"
     "end local12\n"
     "end value12\n"},
    {"ObjectArgumentReleasedInCallee",
     "Class T\n"
     "  Public name\n"
     "  Sub Class_Terminate(): Out.Echo \"end\", name: End Sub\n"
     "End Class\n"
     "Sub Drop(ByRef o): Set o = Nothing: Out.Echo \"dropped\": End Sub\n"
     "Sub Hold(o): Out.Echo \"holds\", o.name: End Sub\n"
     "Function NewT(n): Set NewT = New T: NewT.name = n: End Function\n"
     "For i = 1 To 2\n"
     "  Set x = NewT(\"x\" & i)\n"
     "  Drop x\n"
     "  Out.Echo TypeName(x)\n"
     "  Hold NewT(\"tmp\" & i)\n"
     "  Out.Echo \"next\"\n"
     "Next",
     "end x1\n"
     "dropped\n"
     "Nothing\n"
     "holds tmp1\n"
     "end tmp1\n"
     "next\n"
     "end x2\n"
     "dropped\n"
     "Nothing\n"
     "holds tmp2\n"
     "end tmp2\n"
     "next\n"},
    {"ErrorWhileArgumentsAreBoundResumedByCaller",
     // the call of three stops at its last argument (once g is bound and
     // the object made) and at a mismatch in the callee; each time the
     // frame ends, the object with it, and the next calls (of none, of
     // four) find their parameters as they bind them
     "Class T\n"
     "  Public name\n"
     "  Private Sub Class_Terminate: Out.Echo \"end\", name: End Sub\n"
     "End Class\n"
     "Function Made(n): Set Made = New T: Made.name = n: End Function\n"
     "Sub S3(a, b, c)\n"
     "  Out.Echo \"S3\", TypeName(a), TypeName(b), c\n"
     "  a = a + 1\n"
     "End Sub\n"
     "Sub S0(): Out.Echo \"S0\", TypeName(g): End Sub\n"
     "Sub S4(a, b, c, d): Out.Echo \"S4\", a, b, c, TypeName(d): a = a & \"!\": End Sub\n"
     "g = 0\n"
     "On Error Resume Next\n"
     "For i = 1 To 3\n"
     "  S3 g, Made(i), 6 \\ (i - 2)\n"
     "  Out.Echo i, g, Err.Number: Err.Clear\n"
     "  S0\n"
     "  S4 g, i, Made(-i).name, Empty\n"
     "Next\n"
     "Out.Echo g",
     "S3 Integer T -6\n"
     "end 1\n"
     "1 1 0\n"
     "S0 Integer\n"
     "end -1\n"
     "S4 1 1 -1 Empty\n"
     "end 2\n"
     "2 1! 11\n"
     "S0 String\n"
     "end -2\n"
     "S4 1! 2 -2 Empty\n"
     "S3 String T 6\n"
     "end 3\n"
     "3 1!! 13\n"
     "S0 String\n"
     "end -3\n"
     "S4 1!! 3 -3 Empty\n"
     "1!!!\n"},
    {"DepthLimitThroughStatementCalls",
     "Dim depth\n"
     "Sub Down(n)\n"
     "  depth = n\n"
     "  If n > 0 Then Down n - 1\n"
     "End Sub\n"
     "Sub Deep(n)\n"
     "  depth = depth + 1\n"
     "  Deep n + 1\n"
     "End Sub\n"
     "For i = 1 To 2: Down 398: Out.Echo depth: Next\n"
     "On Error Resume Next\n"
     "For i = 1 To 2\n"
     "  depth = 0\n"
     "  Deep 0\n"
     "  Out.Echo depth, Err.Number: Err.Clear\n"
     "Next\n"
     "On Error GoTo 0\n"
     "For i = 1 To 1: depth = 0: Deep 0: Next",
     "0\n"
     "0\n"
     "400 28\n"
     "400 28\n"
     "error 28 at 8:3"},
    {"ExitSubAndGlobalsWrittenInCallee",
     "Dim total\n"
     "Sub Add(n)\n"
     "  If n Mod 3 = 0 Then Exit Sub\n"
     "  total = total + n\n"
     "  Do\n"
     "    If n > 5 Then Exit Sub\n"
     "    total = total + 100\n"
     "  Loop While False\n"
     "End Sub\n"
     "Sub Tick: total = total + 1000: End Sub\n"
     "total = 0\n"
     "For i = 1 To 8\n"
     "  Add i\n"
     "  Tick\n"
     "  Call Tick\n"
     "Next\n"
     "Out.Echo total",
     "16427\n"},
    {"CallsAsArguments",
     "Function Twice(n): Twice = n * 2: End Function\n"
     "Sub Put(ByRef x, v): x = x & \"[\" & v & \"]\": End Sub\n"
     "Dim a(3), s\n"
     "For i = 0 To 3: a(i) = i * 10: Next\n"
     "For i = 1 To 2\n"
     "  Put s, Twice(i)\n"
     "  Put a(Twice(1)), Len(s)\n"
     "  Put s, Mid(\"abcdef\", i, 2)\n"
     "  Put s, UCase(Left(s, 1))\n"
     "Next\n"
     "Out.Echo s, a(2)",
     "[2][ab][[][4][bc][[] 20[3][13]\n"},
};
INSTANTIATE_TEST_SUITE_P(StatementCalls, CallFrames, ::testing::ValuesIn(kStatementCalls),
                         [](const auto& i) { return std::string(i.param.name); });

// Built-ins' values as arguments of calls bound straight into a frame (of
// procedures and of members called as statements), and the built-in's name
// made a procedure or an array (whose element is then passed by reference)
// while the loop runs.
const Case kBuiltInArguments[] = {
    {"BuiltInValuesAsArguments",
     "Function Rev(s)\n"
     "  Dim n\n"
     "  n = Len(s)\n"
     "  If n <= 1 Then Rev = s Else Rev = Rev(Mid(s, n \\ 2 + 1)) & Rev(Left(s, n \\ 2))\n"
     "End Function\n"
     "Function Both(a, b): Both = a & \"|\" & b: End Function\n"
     "Sub Grow(ByRef x, v): x = x & v: End Sub\n"
     "Dim t\n"
     "For i = 1 To 3\n"
     "  Out.Echo Rev(\"abcde\" & i), Both(UCase(Rev(\"xy\")), Len(Rev(String(i, \"q\"))))\n"
     "  Grow t, Chr(64 + i)\n"
     "  Grow t, LCase(Chr(64 + i))\n"
     "Next\n"
     "Out.Echo t",
     "1edcba YX|1\n"
     "2edcba YX|2\n"
     "3edcba YX|3\n"
     "AaBbCc\n"},
    {"BuiltInNameRedefinedMidLoop",
     "Function Id(ByRef x): x = x & \"!\": Id = x: End Function\n"
     "Sub Put(ByRef x): x = x & \"?\": End Sub\n"
     "For i = 1 To 3\n"
     "  Out.Echo Id(UCase(\"ab\" & i)), Id(LCase(i))\n"
     "  Put LCase(i)\n"
     "  If i = 1 Then ExecuteGlobal \"Function UCase(v): UCase = \"\"own:\"\" & v: End Function\"\n"
     "  If i = 2 Then ExecuteGlobal \"Dim LCase(3): LCase(3) = \"\"e3\"\"\"\n"
     "Next\n"
     "Out.Echo LCase(3)",
     "AB1! 1!\n"
     "own:ab2! 2!\n"
     "own:ab3! e3!\n"
     "e3!?\n"},
    {"BuiltInArgumentsErrorsResumed",
     "Function F(a, b): F = a & b: End Function\n"
     "Sub S(a): Out.Echo \"S\", a: End Sub\n"
     "On Error Resume Next\n"
     "For i = 1 To 3\n"
     "  x = Empty\n"
     "  x = F(Mid(\"abc\", i - 1, 1), CInt(\"z\" & (i < 3)))\n"
     "  Out.Echo TypeName(x), x, Err.Number: Err.Clear\n"
     "  S Left(\"abc\", i - 2)\n"
     "  Out.Echo Err.Number: Err.Clear\n"
     "Next",
     "Empty  5\n"
     "5\n"
     "Empty  13\n"
     "S \n"
     "0\n"
     "Empty  13\n"
     "S a\n"
     "0\n"},
    {"MembersCalledWithBuiltInValues",
     "Class Bag\n"
     "  Public s\n"
     "  Sub Add(a, b): s = s & a & \":\" & b & \" \": End Sub\n"
     "  Sub Put(ByRef x): x = x & \"?\": End Sub\n"
     "End Class\n"
     "Set o = New Bag\n"
     "On Error Resume Next\n"
     "For i = 1 To 3\n"
     "  o.Add Len(String(i, \"x\")), UCase(Chr(96 + i))\n"
     "  o.Add Mid(\"abc\", i - 1, 1), i\n"
     "  Out.Echo Err.Number, LCase(\"Q\" & i), Len(o.s): Err.Clear\n"
     "  o.Put LCase(i)\n"
     "  If i = 1 Then ExecuteGlobal \"Function UCase(v): UCase = \"\"own\"\" & v: End Function\"\n"
     "  If i = 2 Then ExecuteGlobal \"Dim LCase(3): LCase(3) = \"\"e3\"\"\"\n"
     "Next\n"
     "Out.Echo o.s\n"
     "Out.Echo LCase(3)",
     "5 q1 4\n"
     "0 q2 15\n"
     "1:A 2:ownb a:2 3:ownc b:3 \n"
     "e3?\n"},
};
INSTANTIATE_TEST_SUITE_P(BuiltInArguments, CallFrames, ::testing::ValuesIn(kBuiltInArguments),
                         [](const auto& i) { return std::string(i.param.name); });

// Members of a method's own class called by their names (without Me), as
// statements and values, on two instances in turn: arguments by reference
// to locals and fields, a wrong count, errors resumed in the caller, the
// depth limit, a name made a local by Execute, the instance released by the
// member it runs, and members called so by Class_Terminate.
const Case kClassMembers[] = {
    {"SiblingMembersByName",
     "Class C\n"
     "  Public name, log\n"
     "  Private n\n"
     "  Private Function Twice(v): Twice = v * 2: End Function\n"
     "  Private Sub Note(ByRef s, v): s = s & v: log = log & \"+\": End Sub\n"
     "  Public Property Get Count(): Count = n: End Property\n"
     "  Public Property Get Tag(k): Tag = name & k: End Property\n"
     "  Public Function Run(m)\n"
     "    Dim i, s\n"
     "    For i = 1 To m\n"
     "      n = n + Twice(i)\n"
     "      Note s, Tag(i)\n"
     "      Note log, Count()\n"
     "      Call Note(s, Len(Tag(Twice(i))))\n"
     "    Next\n"
     "    Run = s\n"
     "  End Function\n"
     "End Class\n"
     "Set a = New C: a.name = \"a\"\n"
     "Set b = New C: b.name = \"b\"\n"
     "For j = 1 To 2\n"
     "  Out.Echo a.Run(j), b.Run(j + 1)\n"
     "Next\n"
     "Out.Echo a.Count, a.log\n"
     "Out.Echo b.Count, b.log",
     "a12 b12b22\n"
     "a12a22 b12b22b32\n"
     "8 +2+++4+++8++\n"
     "18 +2+++6+++8+++12+++18++\n"},
    {"SiblingMembersErrorsAndCounts",
     "Class C\n"
     "  Private Sub Two(a, b): Out.Echo \"two\", a, b: End Sub\n"
     "  Private Function Bad(v)\n"
     "    Bad = 1 / v\n"
     "  End Function\n"
     "  Public Sub Run()\n"
     "    On Error Resume Next\n"
     "    Dim i\n"
     "    For i = 0 To 2\n"
     "      Two i\n"
     "      Out.Echo \"count\", Err.Number: Err.Clear\n"
     "      Out.Echo Bad(i), Err.Number: Err.Clear\n"
     "      Two i, Bad(i)\n"
     "      Out.Echo Err.Number: Err.Clear\n"
     "    Next\n"
     "    On Error GoTo 0\n"
     "    For i = 1 To 2\n"
     "      Two i, Bad(i - 1)\n"
     "    Next\n"
     "  End Sub\n"
     "End Class\n"
     "Set o = New C\n"
     "o.Run",
     "count 450\n"
     "11\n"
     "count 450\n"
     "1 0\n"
     "two 1 1\n"
     "0\n"
     "count 450\n"
     "0.5 0\n"
     "two 2 0.5\n"
     "0\n"
     "error 11 at 4:5"},
    {"SiblingMemberDeepAndShadowed",
     "Class C\n"
     "  Public depth\n"
     "  Private Sub Down(n)\n"
     "    depth = depth + 1\n"
     "    Down n + 1\n"
     "  End Sub\n"
     "  Private Function Id(v): Id = \"id\" & v: End Function\n"
     "  Public Sub Run()\n"
     "    On Error Resume Next\n"
     "    Dim i\n"
     "    For i = 1 To 2\n"
     "      depth = 0\n"
     "      Down 0\n"
     "      Out.Echo depth, Err.Number: Err.Clear\n"
     "    Next\n"
     "  End Sub\n"
     "  Public Sub Shadow(k)\n"
     "    Dim i\n"
     "    If k = 1 Then Execute \"Dim Id: Id = Array(\"\"e0\"\", \"\"e1\"\")\"\n"
     "    For i = 0 To 1\n"
     "      Out.Echo k, Id(i)\n"
     "    Next\n"
     "  End Sub\n"
     "End Class\n"
     "Set o = New C\n"
     "o.Run\n"
     "For j = 0 To 2: o.Shadow j: Next",
     "399 28\n"
     "399 28\n"
     "0 id0\n"
     "0 id1\n"
     "1 e0\n"
     "1 e1\n"
     "2 id0\n"
     "2 id1\n"},
    {"InstanceReleasedWhileItsMemberRuns",
     "Class C\n"
     "  Public name\n"
     "  Private Sub Drop(): Set g = Nothing: Out.Echo \"dropped\", name: End Sub\n"
     "  Private Function Last(): Drop: Last = \"last \" & name: End Function\n"
     "  Public Sub Run()\n"
     "    Dim i\n"
     "    For i = 1 To 1\n"
     "      Out.Echo Last()\n"
     "      Out.Echo \"after\", name\n"
     "    Next\n"
     "  End Sub\n"
     "  Sub Class_Terminate(): Out.Echo \"end\", name: End Sub\n"
     "End Class\n"
     "For k = 1 To 2\n"
     "  Set g = New C: g.name = \"g\" & k\n"
     "  g.Run\n"
     "  Out.Echo \"back\", k\n"
     "Next",
     "dropped g1\n"
     "last g1\n"
     "after g1\n"
     "end g1\n"
     "back 1\n"
     "dropped g2\n"
     "last g2\n"
     "after g2\n"
     "end g2\n"
     "back 2\n"},
    {"TerminateCallsItsSiblings",
     "Class C\n"
     "  Public name\n"
     "  Private Sub Note(s): Out.Echo \"note\", name, s: End Sub\n"
     "  Private Function Tag(): Tag = \"<\" & name & \">\": End Function\n"
     "  Sub Class_Terminate()\n"
     "    Dim i\n"
     "    For i = 1 To 2\n"
     "      Note Tag\n"
     "      Note Tag()\n"
     "    Next\n"
     "  End Sub\n"
     "End Class\n"
     "For k = 1 To 2\n"
     "  Set o = New C: o.name = \"o\" & k\n"
     "  Set o = Nothing\n"
     "  Out.Echo \"after\", k\n"
     "Next",
     "note o1 <o1>\n"
     "note o1 <o1>\n"
     "note o1 <o1>\n"
     "note o1 <o1>\n"
     "after 1\n"
     "note o2 <o2>\n"
     "note o2 <o2>\n"
     "note o2 <o2>\n"
     "note o2 <o2>\n"
     "after 2\n"},
};
INSTANTIATE_TEST_SUITE_P(ClassMembers, CallFrames, ::testing::ValuesIn(kClassMembers),
                         [](const auto& i) { return std::string(i.param.name); });

// Runs of & over calls' values, which join onto the text made for the run
// so far: operands of each kind, a text the value shares with a variable
// (which stays as it was), and an operand that cannot be joined.
const Case kJoins[] = {
    {"JoinedRunsOfEachKind",
     "Function Id(s): Id = s: End Function\n"
     "Function Pick(a, i): Pick = \"<\" & a(i) & \">\" & i: End Function\n"
     "Dim g, arr(1)\n"
     "g = \"abc\": arr(0) = \"z\": arr(1) = 7\n"
     "For i = 0 To 1\n"
     "  x = Id(g) & i & \"-\" & 1.5 & Null & True & Empty & CLng(70000) & CInt(-3) & Id(g)\n"
     "  Out.Echo x, g\n"
     "  y = g & \"\" & i: Out.Echo y, g\n"
     "  Out.Echo Pick(arr, i), TypeName(Null & Null & \"q\"), TypeName(Null & Null), 1 & 2 & \"x\" & 3\n"
     "  Out.Echo Id(Id(g) & g) & Id(g) & Id(g), g, Len(Id(g) & Space(2) & CDate(\"2001-02-03\"))\n"
     "Next",
     "abc0-1.5True70000-3abc abc\n"
     "abc0 abc\n"
     "<z>0 String Null 12x3\n"
     "abcabcabcabc abc 13\n"
     "abc1-1.5True70000-3abc abc\n"
     "abc1 abc\n"
     "<7>1 String Null 12x3\n"
     "abcabcabcabc abc 13\n"},
    {"JoinedRunErrorResumed",
     "Class T: Public v: End Class\n"
     "Function Id(s): Id = s: End Function\n"
     "Set o = New T\n"
     "On Error Resume Next\n"
     "For i = 1 To 2\n"
     "  x = \"none\"\n"
     "  x = Id(\"a\") & \"b\" & o & \"c\"\n"
     "  Out.Echo x, Err.Number: Err.Clear\n"
     "Next",
     "none 438\n"
     "none 438\n"},
};
INSTANTIATE_TEST_SUITE_P(Joins, CallFrames, ::testing::ValuesIn(kJoins),
                         [](const auto& i) { return std::string(i.param.name); });

// Procedures and members of the method's class read as values by their
// names alone: a Sub's value, one that takes arguments (450), an error in
// one resumed, a function defined anew while the loop runs.
const Case kReadByName[] = {
    {"ProceduresReadByName",
     "Dim calls\n"
     "Function Count(): calls = calls + 1: Count = calls * 10: End Function\n"
     "Sub Tick(): calls = calls + 100: End Sub\n"
     "Function Need(a): Need = a: End Function\n"
     "Function Boom(): Boom = 1 / 0: End Function\n"
     "On Error Resume Next\n"
     "For i = 1 To 3\n"
     "  x = Count + 1\n"
     "  y = Tick\n"
     "  Out.Echo x, TypeName(y), calls\n"
     "  z = \"none\": z = Need: Out.Echo z, Err.Number: Err.Clear\n"
     "  z = \"none\": z = Boom & \"!\": Out.Echo z, Err.Number: Err.Clear\n"
     "  If i = 2 Then ExecuteGlobal \"Function Count(): Count = -1: End Function\"\n"
     "Next",
     "11 Empty 101\n"
     "none 450\n"
     "none 11\n"
     "1021 Empty 202\n"
     "none 450\n"
     "none 11\n"
     "0 Empty 302\n"
     "none 450\n"
     "none 11\n"},
    {"MembersReadByNameInTheirClass",
     "Class C\n"
     "  Private n\n"
     "  Public Property Get Total(): Total = n: End Property\n"
     "  Private Function Next1(): n = n + 1: Set Next1 = Me: End Function\n"
     "  Private Function Pair(a): Pair = a & a: End Function\n"
     "  Public Function Run(k)\n"
     "    Dim i, s\n"
     "    On Error Resume Next\n"
     "    For i = 1 To k\n"
     "      s = s & Total & \",\"\n"
     "      If Next1 Is Me Then s = s & \"me\"\n"
     "      s = s & Pair\n"
     "      s = s & Err.Number & \";\": Err.Clear\n"
     "    Next\n"
     "    Run = s & Total\n"
     "  End Function\n"
     "End Class\n"
     "Set a = New C: Set b = New C\n"
     "Out.Echo a.Run(2)\n"
     "Out.Echo b.Run(3)\n"
     "Out.Echo a.Run(1), a.Total, b.Total",
     ",me450;1,me450;2\n"
     ",me450;1,me450;2,me450;3\n"
     "2,me450;3 3 3\n"},
};
INSTANTIATE_TEST_SUITE_P(ReadByName, CallFrames, ::testing::ValuesIn(kReadByName),
                         [](const auto& i) { return std::string(i.param.name); });

// Bodies without loops, compiled like any other: the self call inside an If,
// frames reused after a call that bound its parameters by reference or
// ended by an error, calls across ExecuteGlobal, and what a call's end
// releases.
const Case kLoopless[] = {
    {"RecursionInIfElse400DeepThenOutOfStack",
     "Function D(n)\n  If n > 0 Then\n    D = 1 + D(n - 1)\n  Else\n    D = 0\n  End If\nEnd Function\n"
     "Out.Echo D(399)\nOn Error Resume Next\nx = D(400)\nOut.Echo Err.Number, IsEmpty(x)\nOn Error GoTo 0\n"
     "Out.Echo D(5)\nx = D(401)",
     "399\n28 True\n5\nerror 28 at 3:5"},
    {"FrameReusedAfterAnErrorLeftItMidway",
     "Class K\n  Public name\n  Private Sub Class_Terminate(): Out.Echo \"end \" & name: End Sub\nEnd Class\n"
     "Function G(n)\n  Dim t, o\n  Out.Echo TypeName(t), TypeName(o), TypeName(G)\n  t = \"text\" & n\n"
     "  Set o = New K: o.name = n\n  G = t\n  If n = 1 Then Err.Raise 7\n  G = G & \"!\"\nEnd Function\n"
     "On Error Resume Next\nx = G(1)\nOut.Echo Err.Number, IsEmpty(x)\nErr.Clear\nx = G(2)\nOut.Echo x, Err.Number",
     "Empty Empty Empty\nend 1\n7 True\nEmpty Empty Empty\nend 2\ntext2! 0\n"},
    {"ByReferenceSlotOfAReusedFrameIsItsOwnAgain",
     // the frame that bound a to x binds it to a value next: x stays
     // (a local in parentheses is passed by value from compiled code too)
     "Sub SetTo(a, v): a = v: End Sub\nSub Other(b): b = b & \"?\": End Sub\n"
     "Function Twice(v): v = v * 2: Twice = v: End Function\n"
     "Function Local()\n  Dim y\n  y = 1\n  SetTo y, 2\n  SetTo (y), 3\n  Other (y)\n"
     "  Local = Twice((y)) & \" \" & Twice(y) & \" \" & y\nEnd Function\n"
     "x = 1\nSetTo x, 5\nSetTo (x), 9\nSetTo 3, 7\nOther x\nOther 4\nOut.Echo x, Local()",
     "5? 4 4 4\n"},
    {"ByReferenceParameterChangedInAReusedFrame",
     "Sub Swap(a, b)\n  Dim t\n  t = a\n  a = b\n  b = t\nEnd Sub\n"
     "Function Sorted(p, q)\n  If p > q Then Swap p, q\n  Sorted = p & \"<\" & q\nEnd Function\n"
     "x = 1: y = 2\nSwap x, y\nOut.Echo x, y\nSwap x, y\nOut.Echo x, y\nm = 9: n = 4\n"
     "Out.Echo Sorted(m, n), m, n, Sorted(1, 2)",
     "2 1\n1 2\n4<9 4 9 1<2\n"},
    {"LooplessCalledFromFunctionsOfExecuteGlobal",
     "Function Base(n)\n  Dim t\n  t = n * 2\n  Base = t\nEnd Function\n"
     "Out.Echo Base(3)\nExecuteGlobal \"Function Top(n): Top = Base(n) + 1: End Function\"\nOut.Echo Top(4)\n"
     "ExecuteGlobal \"Function Base(n): Dim t: t = n * 10: Base = t: End Function\"\nOut.Echo Top(4), Base(1)",
     "6\n9\n41 10\n"},
    {"ErrorInLooplessCallResumedByTheCaller",
     "Function Div(a, b)\n  Dim q\n  q = a / b\n  Div = q\nEnd Function\n"
     "Function Safe(a, b)\n  On Error Resume Next\n  Safe = -1\n  Safe = Div(a, b)\nEnd Function\n"
     "On Error Resume Next\nx = Div(1, 0)\nOut.Echo Err.Number, IsEmpty(x)\nErr.Clear\n"
     "y = Div(6, 3)\nOut.Echo y, Err.Number, Safe(1, 0), Safe(8, 2)\nOn Error GoTo 0\nz = Div(2, 0)",
     "11 True\n2 0 -1 4\nerror 11 at 3:3"},
    {"LocalObjectReleasedAtTheCallsEnd",
     "Class K\n  Public name\n  Private Sub Class_Terminate(): Out.Echo \"end \" & name: End Sub\nEnd Class\n"
     "Function Make(n)\n  Dim o\n  Set o = New K\n  o.name = n\n  Out.Echo \"made \" & n\n  Make = n\nEnd Function\n"
     "Function Keep(n)\n  Dim o\n  Set o = New K\n  o.name = n\n  Set Keep = o\nEnd Function\n"
     "Out.Echo \"got \" & Make(\"a\")\nSet k = Keep(\"b\")\nOut.Echo \"kept \" & k.name\nSet k = Nothing\n"
     "Out.Echo \"after\"",
     "made a\nend a\ngot a\nkept b\nend b\nafter\n"},
    {"ExitFunctionFromABodyWithoutLoops",
     "Function First(a, b)\n  First = a\n  If a > b Then Exit Function\n  First = b\n  Out.Echo \"not exited\"\n"
     "End Function\nSub Say(s)\n  If s = \"\" Then Exit Sub\n  Out.Echo s\nEnd Sub\n"
     "Out.Echo First(5, 2), First(1, 3)\nSay \"\"\nSay \"said\"",
     "not exited\n5 3\nsaid\n"},
    {"FrameGrowsForALargerProcedure",
     // one frame reused by procedures of 10, 20 and again 10 slots
     "Function Ten(n)\n  Dim a, b, c, d, e, f, g, h, i\n  Ten = TypeName(i)\n  a = n: i = n & \"x\"\nEnd Function\n"
     "Function Twenty(n)\n  Dim a, b, c, d, e, f, g, h, i, j, k, l, m, o, p, q, r, s, t\n"
     "  Twenty = TypeName(t) & TypeName(a)\n  a = n: t = n & \"y\"\nEnd Function\n"
     "Out.Echo Ten(1), Twenty(2), Ten(3), Twenty(4)",
     "Empty EmptyEmpty Empty EmptyEmpty\n"},
    {"IntegerSumsOverflowIntoLongAndDouble",
     "Function AddOne(a)\n  Dim t\n  t = a + 1\n  AddOne = t\nEnd Function\n"
     "Out.Echo TypeName(AddOne(32766)), TypeName(AddOne(32767)), TypeName(AddOne(2147483646)), "
     "TypeName(AddOne(2147483647)), AddOne(2147483647)",
     "Integer Long Long Double 2147483648\n"},
};
INSTANTIATE_TEST_SUITE_P(Loopless, CallFrames, ::testing::ValuesIn(kLoopless),
                         [](const auto& i) { return std::string(i.param.name); });

// Objects and arrays made for arguments (a function's value, a member read)
// end after the callee's own variables wherever a Class_Terminate can tell:
// by reference and ByVal, mixed in one call, replaced or dropped in the
// callee, in a call that ends by an error the caller resumes, and where the
// first class with a Class_Terminate comes from ExecuteGlobal during the call.
const Case kMadeArguments[] = {
    {"EndAfterTheCalleesVariablesInTheirOrder",
     "Class Noisy\n  Public tag, inner\n"
     "  Private Sub Class_Terminate(): Out.Echo \"end \" & tag: End Sub\n"
     "  Public Property Get Self(): Set Self = Me: End Property\nEnd Class\n"
     "Function Make(t): Set Make = New Noisy: Make.tag = t: End Function\n"
     "Function Two(a, ByVal b)\n  Dim own\n  Set own = Make(\"own\")\n  Two = a.tag & b.tag\nEnd Function\n"
     "Function Owt(ByVal a, b)\n  Dim own\n  Set own = Make(\"own\")\n  Owt = a.tag & b.tag\nEnd Function\n"
     "Function Three(a, b, c)\n  Dim own\n  Set own = Make(\"own\")\n  Three = a.tag & b(0).tag & c.tag\n"
     "End Function\n"
     "Sub Drop(o)\n  Set o = Nothing\n  Out.Echo \"dropped\"\nEnd Sub\n"
     "Sub Swap(o)\n  Dim own\n  Set own = Make(\"own\")\n  Set o = Make(\"new\")\n  Out.Echo \"swapped\"\n"
     "End Sub\n"
     "Sub Use()\n"
     "  Dim i, x\n"
     "  For i = 1 To 2\n"
     "    Out.Echo Two(Make(\"a\" & i), Make(\"b\" & i))\n"
     "    Out.Echo Owt(Make(\"c\"), Make(\"d\"))\n"
     "  Next\n"
     "  Out.Echo Three(Make(\"e\"), Array(Make(\"f\")), Make(\"g\").Self)\n"
     "  Set x = Make(\"h\")\n"
     "  Set x.inner = Make(\"i\")\n"
     "  Out.Echo Two(x.inner, x)\n"
     "  Set x = Nothing\n"
     "  Drop Make(\"j\")\n"
     "  Swap Make(\"k\")\n"
     "End Sub\n"
     "Use\n",
     "end own\nend a1\nend b1\na1b1\nend own\nend c\nend d\ncd\nend own\nend a2\nend b2\na2b2\nend own\n"
     "end c\nend d\ncd\nend own\nend e\nend f\nend g\nefg\nend own\nih\nend h\nend i\nend j\ndropped\nend k\n"
     "swapped\nend own\nend new\n"},
    {"EndAfterTheCalleesVariablesWhenItFails",
     "Class Noisy\n  Public tag\n  Private Sub Class_Terminate(): Out.Echo \"end \" & tag: End Sub\nEnd Class\n"
     "Function Make(t): Set Make = New Noisy: Make.tag = t: End Function\n"
     "Function Fail(o, n)\n  Dim own\n  Set own = Make(\"own\" & n)\n  Fail = o.tag & (1 / n)\nEnd Function\n"
     "Sub Use()\n"
     "  On Error Resume Next\n"
     "  Dim v, n\n"
     "  For n = 0 To 1\n"
     "    v = \"none\"\n"
     "    v = Fail(Make(\"e\" & n), n)\n"
     "    Out.Echo v, Err.Number\n"
     "    Err.Clear\n"
     "  Next\n"
     "End Sub\n"
     "Use\n",
     "end own0\nend e0\nnone 11\nend own1\nend e1\ne11 0\n"},
    {"EndAfterTheCalleesVariablesOnceATerminateMayRun",
     // no class has a Class_Terminate as the call starts: the callee defines
     // one, keeps an instance and puts another in the argument's field
     "Class Plain\n  Public f\nEnd Class\n"
     "Function MakePlain(): Set MakePlain = New Plain: End Function\n"
     "Function Take(o, n)\n"
     "  Dim own\n"
     "  If n = 1 Then ExecuteGlobal \"Class Noisy: Public tag: Private Sub Class_Terminate(): "
     "Out.Echo \"\"end \"\" & tag: End Sub: End Class\"\n"
     "  Set own = New Noisy: own.tag = \"own\" & n\n"
     "  Set o.f = New Noisy: o.f.tag = \"field\" & n\n"
     "  Take = n\n"
     "End Function\n"
     "Sub Use()\n  Dim i\n  For i = 1 To 2\n    Out.Echo Take(MakePlain(), i)\n  Next\nEnd Sub\n"
     "Use\n",
     "end own1\nend field1\n1\nend own2\nend field2\n2\n"},
    {"MemberObjectsBoundToOneToFourParameters",
     // objects a member read gives, bound by reference (a copy of the
     // call's own: Nothing stored into it leaves the field) and ByVal, in
     // calls of one to four parameters as statements, values, a function
     // calling itself and a method calling itself on Me and by its name
     "Class Noisy\n"
     "  Public tag, kid\n"
     "  Private Sub Class_Terminate(): Out.Echo \"end \" & tag: End Sub\n"
     "  Public Property Get Kid2(): Set Kid2 = kid: End Property\n"
     "  Function Chain(o, n)\n"
     "    If n = 0 Then Chain = o.tag Else Chain = n & Me.Chain(o.Kid2, n - 1) & Chain(o.Kid2, n - 1)\n"
     "  End Function\n"
     "End Class\n"
     "Function Make(t): Set Make = New Noisy: Make.tag = t: End Function\n"
     "Sub One(o): Set o = Nothing: Out.Echo \"one\", top.kid.tag: End Sub\n"
     "Sub Two(ByVal o, p): Out.Echo \"two \" & o.tag & p.tag: Set o = Make(\"new\"): End Sub\n"
     "Function Three(a, b, ByVal c): Set b = Nothing: Three = a.tag & TypeName(b) & c: End Function\n"
     "Function Four(a, ByVal b, c, d): Four = a.tag & b.tag & c & d.tag: End Function\n"
     "Function Depth(o, n)\n"
     "  If n = 0 Then Depth = o.tag Else Depth = n & Depth(o.Kid2, n - 1)\n"
     "End Function\n"
     "Dim top, i\n"
     "Set top = Make(\"top\")\n"
     "Set top.kid = Make(\"k1\")\n"
     "Set top.kid.kid = Make(\"k2\")\n"
     "For i = 1 To 2\n"
     "  One top.Kid2\n"
     "  Two top.Kid2, top.kid.Kid2\n"
     "  Out.Echo Three(top.Kid2, Make(\"b\" & i), \"s\" & i)\n"
     "  Out.Echo Four(Make(\"x\" & i), top.Kid2, \"s\" & i, Make(\"y\" & i))\n"
     "  Out.Echo Depth(top, 2), top.Chain(top, 2)\n"
     "Next\n"
     "Set top = Nothing\n"
     "Out.Echo \"done\"",
     "one k1\ntwo k1k2\nend new\nend b1\nk1Nothings1\nend x1\nend y1\nx1k1s1y1\n21k2 21k2k21k2k2\n"
     "one k1\ntwo k1k2\nend new\nend b2\nk1Nothings2\nend x2\nend y2\nx2k1s2y2\n21k2 21k2k21k2k2\n"
     "end top\nend k1\nend k2\ndone\n"},
    {"LocalsEndFirstToLastAmongNothingTextsAndArrays",
     // each object whose last reference a local holds ends as the frame
     // ends, in the locals' order (an array's elements with the array), one
     // another variable still holds not; so too where the call fails and
     // the caller resumes
     "Class Noisy\n"
     "  Public tag\n"
     "  Private Sub Class_Terminate(): Out.Echo \"end \" & tag & \" \" & TypeName(keep): End Sub\n"
     "End Class\n"
     "Function Make(t): Set Make = New Noisy: Make.tag = t: End Function\n"
     "Dim keep\n"
     "Function Locals(n)\n"
     "  Dim a, b, c, d, e\n"
     "  Set a = Make(\"a\" & n)\n"
     "  Set b = Nothing\n"
     "  c = \"text\" & n\n"
     "  d = Array(Make(\"d\" & n), \"x\")\n"
     "  Set e = Make(\"e\" & n)\n"
     "  Set keep = e\n"
     "  If n = 2 Then Set keep = Nothing\n"
     "  Locals = c & TypeName(b)\n"
     "End Function\n"
     "Sub Ends(n)\n"
     "  Dim o\n"
     "  Set o = Make(\"o\" & n)\n"
     "  If n = 1 Then o.tag = o.tag & 1 / 0\n"
     "End Sub\n"
     "Dim i\n"
     "For i = 1 To 2\n"
     "  Out.Echo Locals(i)\n"
     "Next\n"
     "On Error Resume Next\n"
     "Ends 1\n"
     "Out.Echo Err.Number\n"
     "Err.Clear\n"
     "Ends 2\n"
     "Out.Echo Err.Number",
     "end a1 Noisy\nend d1 Noisy\ntext1Nothing\nend e1 Empty\nend a2 Nothing\nend d2 Nothing\nend e2 Nothing\n"
     "text2Nothing\nend o1 Nothing\n11\nend o2 Nothing\n0\n"},
};
INSTANTIATE_TEST_SUITE_P(MadeArguments, CallFrames, ::testing::ValuesIn(kMadeArguments),
                         [](const auto& i) { return std::string(i.param.name); });

// A procedure of more parameters than the frame keeps a bit for each: its
// variables bound by reference, then values, then two of them bound in a
// call of another procedure in the same frame.
TEST(CallFramesMany, ByReferenceBeyondSixtyFourParameters) {
    constexpr int kParams = 66;
    std::string params, body, sets, vars, values;
    for (int i = 0; i < kParams; ++i) {
        const std::string n = std::to_string(i);
        params += (i ? ", p" : "p") + n;
        body += "  p" + n + " = p" + n + " & \"+\"\n";
        sets += "v" + n + " = " + n + ": ";
        vars += (i ? ", v" : "v") + n;
        values += (i ? ", " : "") + n;
    }
    const std::string code = "Sub Many(" + params + ")\n" + body + "End Sub\n" + sets + "\nMany " + vars + "\nMany " +
        values + "\nSub One(a, b)\n  a = a & \"!\"\n  b = b & \"?\"\nEnd Sub\nOne v0, v65\nOne 1, 2\n" +
        "Out.Echo v0, v1, v64, v65";
    EXPECT_EQ(Output(code.c_str()), "0+! 1+ 64+ 65+?\n");
}

// A script object's method called straight from a thread with a small stack
// (not through the control, whose calls take the calling thread's stack),
// after the control last ran on another thread, whose stack lies below it:
// the call checks its own thread's stack, and a recursion that would overrun
// it ends with "Out of stack space".
struct DeepCall {
    vbscript::ScriptControl sc;
    vbscript::Ref<vbscript::Object> object;
    std::promise<void> loaded;
    int number = 0;
};

void* CallDown(void* arg) {
    auto* call = static_cast<DeepCall*>(arg);
    call->loaded.get_future().wait();
    vbscript::Variant n = vbscript::Variant::Long(100000);
    vbscript::ArgList args{&n};
    try {
        call->object->Invoke(vbscript::MemberName{"Down", "down"}, vbscript::InvokeKind::Method, args);
    } catch (const vbscript::ScriptError& e) {
        call->number = e.number;
    }
    return nullptr;
}

TEST(CallFramesThreads, AMethodCalledOnAnotherThreadsSmallStackEndsOutOfStackSpace) {
    DeepCall call;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t caller;
    ASSERT_EQ(pthread_create(&caller, &attr, CallDown, &call), 0);
    pthread_attr_destroy(&attr);
    // The control loads the class and makes the object on a thread made
    // after the caller's.
    std::thread([&call] {
        call.sc.AddCode("Class Deep\n  Function Down(n)\n    If n > 0 Then Down = Down(n - 1) + 1\n  End Function\n"
                        "End Class\nSet d = New Deep\nx = d.Down(3)");
        call.object = call.sc.Eval("d").objectRef();
    }).join();
    ASSERT_TRUE(call.object) << call.sc.Error().Description;
    call.loaded.set_value();
    pthread_join(caller, nullptr);
    EXPECT_EQ(call.number, 28);
}

} // namespace call_frames
