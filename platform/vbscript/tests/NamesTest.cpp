// Compiled bodies' work on names that are not the procedure's own (globals,
// fields of the running instance): a name stepped by a literal
// (`tried = tried + 1`) with each kind of value it may hold and each way its
// meaning may change while the loop runs; numbers stored into elements of
// names' arrays (`diag(row + c) = 1`), with each kind of value, element,
// index and array they meet; elements of names' arrays compared with
// literals (`If cols(c) = 0`).
#include <gtest/gtest.h>

#include <string>

#include "ScriptOutput.h"

namespace names {

using script_output::Case;

class Names : public ::testing::TestWithParam<Case> {};

TEST_P(Names, Prints) {
    EXPECT_EQ(script_output::Printed(GetParam().code, nullptr, true), GetParam().out) << GetParam().code;
}

// The value's kinds: Integer into Long into Double, the other kinds the
// general rules take, and literals of each width. (Each loop calls a
// procedure, which keeps it off the number regions.)
const Case kSteps[] = {
    {"IntegerIntoLongIntoDouble",
     "Dim g, h\nSub Nop()\nEnd Sub\nSub Up(n)\n  Dim i\n  For i = 1 To n\n    g = g + 1\n    h = h - 1\n    Nop\n  "
     "Next\nEnd Sub\n"
     "g = 32766: h = -32767\nUp 1\nOut.Echo g, TypeName(g), h, TypeName(h)\n"
     "Up 2\nOut.Echo g, TypeName(g), h, TypeName(h)\n"
     "g = 2147483646: h = -2147483647\nUp 1\nOut.Echo g, TypeName(g), h, TypeName(h)\n"
     "Up 2\nOut.Echo g, TypeName(g), h, TypeName(h)\nUp 1\nOut.Echo g, TypeName(g)",
     "32767 Integer -32768 Integer\n32769 Long -32770 Long\n2147483647 Long -2147483648 Long\n"
     "2147483649 Double -2147483650 Double\n2147483650 Double\n"},
    {"LiteralsOfEachWidth",
     // a Long literal makes an Integer a Long, a Long stays one; a Double
     // literal is no step
     "Dim g, h, k, m\nSub Nop()\nEnd Sub\nSub Run()\n  Dim i\n  For i = 1 To 2\n    g = g + 40000\n    h = h - 32768\n"
     "    k = k + 0.5\n    m = m + 1\n    Nop\n  Next\nEnd Sub\n"
     "g = 1: h = 0: k = 1: m = CLng(1)\nRun\nOut.Echo g, TypeName(g), h, TypeName(h), k, TypeName(k), m, TypeName(m)",
     "80001 Long -65536 Long 2 Double 3 Long\n"},
    {"OtherKindsOfValue",
     // Empty, Null, a text, a Boolean, a Double, a Date, a Currency
     "Dim g\nSub Nop()\nEnd Sub\nFunction Step2()\n  Dim i\n  For i = 1 To 2\n    g = g + 1\n    Nop\n  Next\n  Step2 "
     "= TypeName(g) & \":\" & g\n"
     "End Function\n"
     "Dim s\ns = Step2()\ng = Null: s = s & \" \" & Step2()\ng = \"5\": s = s & \" \" & Step2()\n"
     "g = True: s = s & \" \" & Step2()\ng = 0.5: s = s & \" \" & Step2()\n"
     "g = CDate(\"2001-02-03\"): s = s & \" \" & Step2()\ng = CCur(1.5): s = s & \" \" & Step2()\nOut.Echo s",
     "Integer:2 Null: Double:7 Integer:1 Double:2.5 Date:2/5/2001 Currency:3.5\n"},
    {"AnotherNameIsNoStep",
     "Dim a, b\nSub Nop()\nEnd Sub\nSub Run()\n  Dim i\n  For i = 1 To 3\n    a = b + 1\n    b = a + 1\n    Nop\n  "
     "Next\nEnd Sub\n"
     "a = 0: b = 0\nRun\nOut.Echo a, b",
     "5 6\n"},
    {"TopLevelLoop",
     "Dim n, i\nSub Nop()\nEnd Sub\nn = 32760\nFor i = 1 To 10\n  n = n + 1\n  Nop\nNext\nOut.Echo n, TypeName(n)",
     "32770 Long\n"},
};
INSTANTIATE_TEST_SUITE_P(Steps, Names, ::testing::ValuesIn(kSteps),
                         [](const auto& i) { return std::string(i.param.name); });

// The name's meaning changed while the loop steps it: by a call, by
// Execute, on another instance; a property, which is no variable; errors
// resumed by the caller.
const Case kMeanings[] = {
    {"ChangedByACall",
     "Dim g, log\nSub Touch(i)\n  If i = 2 Then g = 1000\n  If i = 3 Then g = \"x\"\nEnd Sub\n"
     "Sub Run()\n  Dim i\n  For i = 1 To 4\n    g = g + 1\n    log = log & TypeName(g) & \":\" & g & \" \"\n"
     "    Touch i\n  Next\nEnd Sub\n"
     "g = 0\nOn Error Resume Next\nRun\nOut.Echo log, Err.Number, g",
     "Integer:1 Integer:2 Integer:1001  13 x\n"},
    {"ErrorResumedInTheLoop",
     "Dim g\nSub Touch(i)\n  If i = 2 Then g = \"x\"\n  If i = 3 Then g = 10\nEnd Sub\n"
     "Function Run()\n  On Error Resume Next\n  Dim i, s\n  For i = 1 To 4\n    g = g + 1\n"
     "    s = s & Err.Number & \":\" & g & \" \"\n    Err.Clear\n    Touch i\n  Next\n  Run = s\nEnd Function\n"
     "g = 0\nOut.Echo Run()",
     "0:1 0:2 13:x 0:11 \n"},
    {"LocalMadeByExecute",
     // the name means a local from the second pass on
     "Dim g\nFunction Run()\n  Dim i, s\n  For i = 1 To 3\n    g = g + 1\n    s = s & g & \" \"\n"
     "    If i = 1 Then Execute \"Dim g: g = 100\"\n  Next\n  Run = s\nEnd Function\n"
     "g = 0\nOut.Echo Run(), g",
     "1 101 102  1\n"},
    {"GlobalChangedByExecuteGlobal",
     "Dim g\nFunction Run()\n  Dim i, s\n  For i = 1 To 3\n    g = g + 1\n    s = s & g & \" \"\n"
     "    If i = 1 Then ExecuteGlobal \"g = g * 10\"\n  Next\n  Run = s\nEnd Function\n"
     "g = 0\nOut.Echo Run(), g",
     "1 11 12  12\n"},
    {"ConstantIsNoVariable",
     "ExecuteGlobal \"Const C = 5\"\nSub Nop()\nEnd Sub\nFunction Run()\n  On Error Resume Next\n  Dim i, s\n"
     "  For i = 1 To 3\n    C = C + 1\n    s = s & Err.Number & \" \"\n    Err.Clear\n    Nop\n  Next\n  Run = s\n"
     "End Function\nOut.Echo Run(), C",
     "501 501 501  5\n"},
    {"FieldsOfTwoInstances",
     "Sub Nop()\nEnd Sub\nClass C\n  Public n\n  Sub Bump()\n    Dim i\n    For i = 1 To 3\n      n = n + 1\n      "
     "Nop\n    Next\n  End Sub\nEnd Class\n"
     "Set a = New C: Set b = New C\na.n = 0: b.n = 32766\na.Bump: b.Bump: a.Bump\n"
     "Out.Echo a.n, TypeName(a.n), b.n, TypeName(b.n)",
     "6 Integer 32769 Long\n"},
    {"PropertyIsCalled",
     "Class C\n  Public v, calls\n  Property Get X()\n    calls = calls + 1\n    X = v\n  End Property\n"
     "  Property Let X(n)\n    calls = calls + 10\n    v = n\n  End Property\n"
     "  Sub Bump()\n    Dim i\n    v = 0: calls = 0\n    For i = 1 To 3\n      X = X + 2\n    Next\n  End Sub\nEnd "
     "Class\n"
     "Set a = New C\na.Bump\nOut.Echo a.X, a.calls",
     "6 34\n"},
};
INSTANTIATE_TEST_SUITE_P(Meanings, Names, ::testing::ValuesIn(kMeanings),
                         [](const auto& i) { return std::string(i.param.name); });

// Names in class procedures while the instances take turns: globals, a
// procedure and Consts mean the same on every instance (kept across them),
// fields are each instance's own; what changes those meanings between
// calls or inside one.
const Case kTurns[] = {
    {"GlobalsAndAProcedureRedefined",
     // a global Function redefined by ExecuteGlobal between calls; Integer into Long
     "Dim total, g\nFunction Twice(x)\n  Twice = x * 2\nEnd Function\nClass C\n  Public n\n  Sub Sum()\n"
     "    total = total + g + Twice(n)\n  End Sub\nEnd Class\nSet a = New C: Set b = New C\n"
     "a.n = 1: b.n = 100: g = 0: total = 0\na.Sum: b.Sum: a.Sum: b.Sum\nOut.Echo total\n"
     "ExecuteGlobal \"Function Twice(x): Twice = x * 3: End Function\"\ng = 32767\na.Sum: b.Sum\n"
     "Out.Echo total, TypeName(total)",
     "404\n66241 Long\n"},
    {"FieldGlobalAndLocalOfOneName",
     // one call site over objects of three classes: a field wins over the global of its name, a local Dim over the field
     "Dim g\nClass C\n  Public g\n  Function Show()\n    Show = \"C\" & g\n  End Function\nEnd Class\n"
     "Class D\n  Function Show()\n    Show = \"D\" & g\n  End Function\nEnd Class\nClass L\n  Public g\n"
     "  Function Show()\n    Dim g\n    g = \"l\"\n    Show = \"L\" & g & Me.g\n  End Function\n"
     "End Class\nSet c1 = New C: Set c2 = New C: Set d1 = New D: Set l1 = New L\n"
     "c1.g = 1: c2.g = 2: g = \"G\": l1.g = \"f\"\ns = \"\"\nFor k = 1 To 2\n"
     "  For Each o In Array(c1, d1, c2, l1, d1)\n    s = s & o.Show() & \" \"\n  Next\n  g = \"H\"\nNext\n"
     "Out.Echo s",
     "C1 DG C2 Llf DG C1 DH C2 Llf DH \n"},
    {"LocalMadeByExecuteInOneCall",
     // the local lives for that call only; ExecuteGlobal changes the global between calls
     "Dim g\nClass C\n  Public tag\n  Function Read(make)\n    If make Then Execute \"Dim g: g = tag\"\n"
     "    Read = g\n  End Function\nEnd Class\nSet a = New C: Set b = New C\n"
     "a.tag = \"a\": b.tag = \"b\": g = \"G\"\n"
     "Out.Echo a.Read(False), b.Read(False), a.Read(True), b.Read(False), b.Read(True), a.Read(False)\n"
     "ExecuteGlobal \"g = \"\"E\"\"\"\nOut.Echo a.Read(False), b.Read(False)",
     "G G a G b G\nE E\n"},
    {"ConstantCasesAndOneDeclaredLater",
     // Const cases while instances take turns; a name of no meaning matches nothing until ExecuteGlobal makes it a Const
     "Const IDLE = 0, BUSY = 1\nClass C\n  Public v\n  Function Kind()\n    Select Case v\n"
     "      Case IDLE: Kind = \"idle\"\n      Case BUSY: Kind = \"busy\"\n"
     "      Case LATER: Kind = \"later\"\n      Case Else: Kind = \"else\"\n    End Select\n"
     "  End Function\nEnd Class\nDim objs(3)\n"
     "For i = 0 To 3: Set objs(i) = New C: objs(i).v = i Mod 3: Next\ns = \"\"\nFor r = 1 To 20\n"
     "  s = s & objs(r Mod 4).Kind() & \" \"\n  If r = 10 Then ExecuteGlobal \"Const LATER = 2\"\nNext\n"
     "Out.Echo s",
     "busy else idle idle busy else idle idle busy else idle idle busy later idle idle busy later idle idle \n"},
    {"RegionOfAFieldAndGlobals",
     // a loop stepping a field by a global and a global, on two instances in turn; Integer into Long into Double
     "Dim g, k\nClass C\n  Public n\n  Sub StepBoth()\n    Dim i\n    For i = 1 To 3\n      n = n + k\n"
     "      g = g + 1\n    Next\n  End Sub\nEnd Class\nSet a = New C: Set b = New C\n"
     "a.n = 0: b.n = 32766: g = 0: k = 1\na.StepBoth: b.StepBoth: a.StepBoth\n"
     "Out.Echo a.n, TypeName(a.n), b.n, TypeName(b.n), g\nk = 0.5: g = 2147483646\n"
     "b.StepBoth: a.StepBoth\nOut.Echo a.n, b.n, g, TypeName(g)",
     "6 Integer 32769 Long 9\n7.5 32770.5 2147483652 Double\n"},
    {"ErrorsResumedByTheCaller",
     // the method's error ends it, the caller resumes, the next instance reads the global again
     "Dim g, log\nClass C\n  Public tag\n  Sub Bump()\n    log = log & tag & \":\"\n    g = g + 1\n"
     "    log = log & g & \" \"\n  End Sub\nEnd Class\nSet a = New C: Set b = New C\n"
     "a.tag = \"a\": b.tag = \"b\"\nOn Error Resume Next\ng = 0\na.Bump: b.Bump\ng = \"x\"\na.Bump\n"
     "log = log & Err.Number & \" \"\nErr.Clear\nb.Bump\nlog = log & Err.Number & \" \"\nErr.Clear\n"
     "g = 5\nb.Bump: a.Bump\nOut.Echo log",
     "a:1 b:2 a:13 b:13 b:6 a:7 \n"},
    {"TerminateOfAnObjectAFieldHeld",
     // a Set over a field ends the object held there, whose Class_Terminate reads its own field; the method then reads its own
     "Dim log\nClass Node\n  Public tag, nxt\n  Sub Link(o)\n    Set nxt = o\n  End Sub\n"
     "  Function Drop()\n    Set nxt = Nothing\n    Drop = tag\n  End Function\n"
     "  Private Sub Class_Terminate()\n    log = log & \"end \" & tag & \" \"\n  End Sub\nEnd Class\n"
     "Set a = New Node: a.tag = \"a\"\nSet b = New Node: b.tag = \"b\"\na.Link b\nSet b = Nothing\n"
     "t = a.Drop(): log = log & t & \" \"\nSet b = New Node: b.tag = \"c\"\na.Link b: b.Link a\n"
     "Set b = Nothing\nlog = log & a.nxt.tag & \" \" & a.nxt.nxt.tag & \" \"\nOut.Echo log\n"
     "a.nxt.Link Nothing", // (the cycle broken, so that both objects end)
     "end b a c a \n"},
    {"MeAndPrivateMembers",
     // Me's field read in the method; a Private field refused from outside (438)
     "Class C\n  Private secret\n  Public shown\n  Sub SetBoth(v)\n    secret = v: shown = v & \"!\"\n"
     "  End Sub\n  Function Peek()\n    Peek = Me.shown & secret\n  End Function\nEnd Class\n"
     "Set a = New C: Set b = New C\na.SetBoth 1: b.SetBoth 2\nOut.Echo a.Peek(), b.Peek()\n"
     "On Error Resume Next\nx = a.secret\nOut.Echo Err.Number",
     "1!1 2!2\n438\n"},
};
INSTANTIATE_TEST_SUITE_P(Turns, Names, ::testing::ValuesIn(kTurns),
                         [](const auto& i) { return std::string(i.param.name); });

// A number into an element of a name's array: literals and values computed
// (Integer into Long into Double, Booleans, Empty read as 0 and left Empty,
// values of other kinds), old values of each kind, indexes of each kind.
const Case kElements[] = {
    {"ValuesOfEachKind",
     "Dim g(3), h(3), e(3), x\nSub Nop()\nEnd Sub\n"
     "Sub Run()\n  Dim i\n  For i = 0 To 1\n    g(i) = i > 0\n    h(i) = x + i\n    e(i + 2) = e(i) + 1\n"
     "    g(i + 2) = 100000\n    Nop\n  Next\nEnd Sub\n"
     "x = 32767\nRun\nOut.Echo TypeName(g(0)), g(0), TypeName(g(1)), CInt(g(1)), TypeName(h(0)), h(0), "
     "TypeName(h(1)), h(1), TypeName(e(0)), TypeName(e(2)), e(2), TypeName(g(3)), g(3)\n"
     "x = 2147483647\nRun\nOut.Echo TypeName(h(0)), h(0), TypeName(h(1)), h(1)\n"
     "x = Null\nRun\nOut.Echo TypeName(h(1))\nx = \"4\"\nRun\nOut.Echo TypeName(h(1)), h(1)",
     "Boolean False Boolean -1 Integer 32767 Long 32768 Empty Integer 1 Long 100000\n"
     "Long 2147483647 Double 2147483648\nNull\nDouble 5\n"},
    {"OldValuesOfEachKind",
     // a text replaced; an object's end runs once the number is in
     "Class C\n  Private Sub Class_Terminate()\n    Out.Echo \"end\", TypeName(g(0)), g(0)\n  End Sub\nEnd Class\n"
     "Dim g(1)\nSub Nop()\nEnd Sub\nSub Put(v)\n  Dim i\n  For i = 0 To 1\n    g(i) = v * 2\n    Nop\n  Next\nEnd Sub\n"
     "g(0) = \"text\": g(1) = Array(1)\nPut 3\nOut.Echo g(0), g(1)\nSet g(0) = New C\nPut 4\nOut.Echo g(0), g(1)",
     "6 6\nend Integer 8\n8 8\n"},
    {"IndexesOfEachKind",
     // Doubles rounded half to even, a text, a name, out of bounds (9),
     // beyond a Long (6), each error resumed by the caller
     "Dim g(4), k\nSub Nop()\nEnd Sub\nSub Put(v)\n  Dim i\n  For i = 0 To 0\n    g(v / 2) = v\n    g(k) = -v\n"
     "    Nop\n  Next\nEnd Sub\n"
     "k = 4\nPut 3: Put 5\nOut.Echo IsEmpty(g(1)), g(2), g(4)\nk = \"0\": Put 2\nOut.Echo g(0), g(1)\n"
     "On Error Resume Next\nk = 1: Put 12\nOut.Echo Err.Number, g(1)\nErr.Clear\nPut 1E10\nOut.Echo Err.Number, g(1)",
     "True 5 -5\n-2 2\n9 2\n6 2\n"},
};
INSTANTIATE_TEST_SUITE_P(Elements, Names, ::testing::ValuesIn(kElements),
                         [](const auto& i) { return std::string(i.param.name); });

// The array a name holds changed while the loop stores into it: shared
// with another variable, grown or erased by a call, an element of it
// passed by reference, no array (a number, a constant, a dictionary),
// arrays of two instances' fields.
const Case kArrays[] = {
    {"SharedGrownErased",
     "Dim g(), b\nReDim g(1)\nSub Nop()\nEnd Sub\nSub Grow(i)\n  If i = 1 Then ReDim Preserve g(3)\n"
     "  If i = 3 Then Erase g\nEnd Sub\n"
     "Sub Run()\n  Dim i\n  For i = 0 To 3\n    g(i) = i * 10\n    Grow i\n    If i = 0 Then b = g\n  Next\nEnd Sub\n"
     "On Error Resume Next\nRun\nOut.Echo Err.Number, UBound(b), b(0), IsEmpty(b(1))\nErr.Clear\n"
     "ReDim g(3)\nRun\nOut.Echo Err.Number\nErr.Clear\nRun\nOut.Echo Err.Number",
     "0 1 0 True\n0\n9\n"},
    {"ElementPassedByReference",
     "Dim g(1)\nSub Nop()\nEnd Sub\nSub Keep(ByRef e)\n  Dim i\n  For i = 0 To 1\n    g(0) = 9\n    e = e + 1\n"
     "    Nop\n  Next\nEnd Sub\nKeep g(0)\nOut.Echo g(0)",
     "10\n"},
    {"NoArray",
     "Dim g\nSub Nop()\nEnd Sub\nFunction Put()\n  On Error Resume Next\n  Dim i, r\n  For i = 0 To 1\n"
     "    g(i) = i + 1\n    K(i) = 1\n    r = r & Err.Number & \" \"\n    Err.Clear\n    Nop\n  Next\n  Put = r\n"
     "End Function\nExecuteGlobal \"Const K = 5\"\ng = 5\nOut.Echo Put(), g, K\n"
     "Set g = CreateObject(\"Scripting.Dictionary\")\nPut\nOut.Echo g.Count, g(0), g(1)",
     "13 13  5 5\n2 1 2\n"},
    {"FieldsOfTwoInstances",
     "Sub Nop()\nEnd Sub\nClass C\n  Public a(2)\n  Sub Fill(v)\n    Dim i\n    For i = 0 To 2\n      a(i) = v + i\n"
     "      Nop\n    Next\n  End Sub\nEnd Class\n"
     "Set p = New C: Set q = New C\np.Fill 1: q.Fill 10: p.Fill 5\nOut.Echo p.a(0), p.a(2), q.a(0), q.a(2)",
     "5 7 10 12\n"},
};
INSTANTIATE_TEST_SUITE_P(Arrays, Names, ::testing::ValuesIn(kArrays),
                         [](const auto& i) { return std::string(i.param.name); });

// An element of a name's array compared with a literal, by each operator:
// elements of each kind (Empty as 0), indexes of each kind (a slot's
// Integer, Long or Double, an operator's, a literal), indexes out of bounds
// and an array of two dimensions (9).
const Case kCompares[] = {
    {"ElementsAndIndexesOfEachKind",
     "Dim g(3), m(1, 1), r\nSub Nop()\nEnd Sub\n"
     "Function Cmp(i)\n  Dim s, k\n  For k = 0 To 0\n    If g(i) = 0 Then s = s & \"=\"\n"
     "    If g(i) <> 0 Then s = s & \"#\"\n    If g(i) < 1 Then s = s & \"<\"\n    If g(i) > 1 Then s = s & \">\"\n"
     "    If g(i) <= 2 Then s = s & \"l\"\n    If g(i) >= 70000 Then s = s & \"g\"\n"
     "    If g(i + 0) = -1 Then s = s & \"m\"\n    If g(2) > 0.25 Then s = s & \"d\"\n    Nop\n  Next\n  Cmp = s\n"
     "End Function\n"
     "For Each v In Array(Empty, 0, 1, 2, 70000, -1, 0.5, \"0\", Null, True, CLng(2))\n"
     "  g(2) = v\n  r = r & \" \" & Cmp(2) & \"/\" & Cmp(CLng(2)) & \"/\" & Cmp(2.4)\nNext\nOut.Echo Mid(r, 2)\n"
     "On Error Resume Next\nr = Cmp(4)\nOut.Echo Err.Number\nErr.Clear\nr = Cmp(-1)\nOut.Echo Err.Number",
     "=<l/=<l/=<l =<l/=<l/=<l #ld/#ld/#ld #>ld/#>ld/#>ld #>gd/#>gd/#>gd #<lm/#<lm/#<lm #<ld/#<ld/#<ld =<l/=<l/=<l // "
     "#<lm/#<lm/#<lm #>ld/#>ld/#>ld\n9\n9\n"},
    {"ArrayReDimmedToTwoDimensions",
     "Dim m()\nReDim m(1, 1)\nSub Nop()\nEnd Sub\n"
     "Function Two(i)\n  On Error Resume Next\n  Dim k, s\n  For k = 0 To 2\n    If m(i) = 0 Then s = s & \"z\"\n"
     "    s = s & Err.Number & \" \"\n    Err.Clear\n    If k = 0 Then ReDim m(3)\n    If k = 1 Then ReDim m(1, 1)\n"
     "    Nop\n  Next\n  Two = s\nEnd Function\nOut.Echo Two(1)",
     "9 z0 9 \n"},
    {"ShadowedByExecute",
     "Dim g(3)\nSub Nop()\nEnd Sub\n"
     "Function F()\n  Dim k, s\n  For k = 0 To 2\n    If g(0) = 0 Then s = s & \"z\" Else s = s & \"n\"\n"
     "    If k = 0 Then Execute \"Dim g(1): g(0) = 5\"\n    Nop\n  Next\n  F = s\nEnd Function\nOut.Echo F(), g(0)",
     "znn \n"},
};
INSTANTIATE_TEST_SUITE_P(Compares, Names, ::testing::ValuesIn(kCompares),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace names
