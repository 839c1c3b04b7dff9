// Member calls, member assignments, dictionary calls and built-in calls made
// from compiled bodies (each body here has a loop of its own, so it is
// compiled at its first run): what a script sees is what the syntax tree
// gives for the same statements.
#include <gtest/gtest.h>

#include <vbscript/ScriptControl.h>

#include "ScriptOutput.h"

namespace compiled_members {

using script_output::Case;

// (on a large stack: some of them recurse hundreds of calls deep)
std::string Output(const char* code) { return script_output::PrintedOnLargeStack(code, true); }

class CompiledMembers : public ::testing::TestWithParam<Case> {};

TEST_P(CompiledMembers, Prints) { EXPECT_EQ(Output(GetParam().code), GetParam().out) << GetParam().code; }

const Case kClasses[] = {
    // One call site meets a method of A and a field of B by one name, and a
    // method of A and a property of B by another, in turn.
    {"OneSiteTwoClasses",
     "Class A\n  Public log\n  Function V(): V = \"a\": End Function\n"
     "  Sub Touch(n): log = log & \"A\" & n: End Sub\nEnd Class\n"
     "Class B\n  Public V, log\n  Property Get Touch(n): log = log & \"B\" & n: End Property\nEnd Class\n"
     "Sub T()\n  Dim objs(3), i, s, o\n  Set objs(0) = New A: Set objs(1) = New B: objs(1).V = \"b\"\n"
     "  Set objs(2) = objs(0): Set objs(3) = objs(1)\n"
     "  For i = 0 To 3\n    Set o = objs(i)\n    s = s & o.V\n    o.Touch i\n  Next\n"
     "  Out.Echo s, objs(0).log, objs(1).log\nEnd Sub\nT",
     "abab A0A2 B1B3\n"},
    // A name by reference, a value in parentheses, a member's value, a ByVal
    // parameter; Me's field read and assigned from a compiled method.
    {"ArgumentsIntoMembers",
     "Class C\n  Public n\n  Sub Bump(v): v = v + 1: End Sub\n"
     "  Function Twice(ByVal v): v = v * 2: Twice = v: End Function\n"
     "  Sub Run()\n    Dim k\n    For k = 1 To 2: Me.n = Me.n + k: Next\n  End Sub\nEnd Class\n"
     "Sub T()\n  Dim c, x, y, i\n  Set c = New C\n  x = 1: y = 1\n  For i = 1 To 1\n"
     "    c.Bump x\n    c.Bump (y)\n    c.n = 10\n    c.Bump c.n\n    c.Run\n"
     "    Out.Echo x, y, c.Twice(x), x, c.n\n  Next\nEnd Sub\nT",
     "2 1 4 2 13\n"},
    {"PropertyLetAndSet",
     "Class Holder\n  Public tag\nEnd Class\n"
     "Class P\n  Private v_\n  Public last\n"
     "  Property Let Value(x): v_ = x: last = \"let\": End Property\n"
     "  Property Set Value(x): Set v_ = x: last = \"set\": End Property\n"
     "  Property Get Value()\n    If IsObject(v_) Then Set Value = v_ Else Value = v_\n  End Property\nEnd Class\n"
     "Sub T()\n  Dim p, h, i, s\n  Set p = New P\n  Set h = New Holder\n  On Error Resume Next\n"
     "  For i = 1 To 1\n    p.Value = 5\n    s = p.last & p.Value\n    Set p.Value = h\n    h.tag = \"H\"\n"
     "    s = s & \" \" & p.last & p.Value.tag\n"
     "    Set p.Value = 5: s = s & \" \" & Err.Number & p.last: Err.Clear\n"
     "    Set h.tag = 5: s = s & \" \" & Err.Number & h.tag: Err.Clear\n"
     "  Next\n  Out.Echo s\nEnd Sub\nT",
     "let5 setH 424set 424H\n"},
    // A Property Let or Set with its value bound into its frame: a parameter
    // by reference changed (the caller's variable is not), an array, an
    // object ended after the frame's own, Nothing, a store from inside,
    // a value it cannot take (13).
    {"SettersWithTheValueInTheirFrame",
     "Class T\n"
     "  Public name\n"
     "  Private Sub Class_Terminate: s = s & \" end\" & name: End Sub\n"
     "End Class\n"
     "Class P\n"
     "  Private v_, log_\n"
     "  Public Property Let Value(x): x = x & \"!\": v_ = x: log_ = log_ & \"L\": End Property\n"
     "  Public Property Let Arr(a): a(0) = \"changed\": v_ = a(0) & UBound(a): End Property\n"
     "  Public Property Set Obj(o)\n"
     "    Dim local: Set local = New T: local.name = \"local\"\n"
     "    Set v_ = o: If Not o Is Nothing Then o.name = o.name & \"+\"\n"
     "  End Property\n"
     "  Public Property Get Value\n"
     "    If IsObject(v_) Then Set Value = v_ Else Value = v_\n"
     "  End Property\n"
     "  Public Property Get Log: Log = log_: End Property\n"
     "  Public Sub Rec(n): If n > 0 Then Me.Value = n: Rec n - 1\n"
     "  End Sub\n"
     "End Class\n"
     "Set p = New P\n"
     "For i = 1 To 1\n"
     "  y = \"a\": p.Value = y: s = s & y & p.Value\n"
     "  a = Array(\"x\", \"y\"): p.Arr = a: s = s & \" \" & a(0) & p.Value\n"
     "  Set p.Obj = New T: s = s & \" \" & p.Value.name\n"
     "  Set p.Obj = Nothing: s = s & \" \" & TypeName(p.Value)\n"
     "  p.Rec 3: s = s & \" \" & p.Value & p.Log\n"
     "  On Error Resume Next\n"
     "  p.Arr = 5: s = s & \" \" & Err.Number: Err.Clear\n"
     "  On Error GoTo 0\n"
     "Next\n"
     "Out.Echo s\n",
     "aa! xchanged1 endlocal + end+ endlocal Nothing 1!LLLL 13\n"},
    // A public field read and assigned (an object by Let: its default
    // value), a private one from outside (438) and from Me inside.
    {"FieldsFromOutsideAndInside",
     "Class D2\n  Public Default Property Get Val: Val = \"dv\": End Property\nEnd Class\n"
     "Class R\n  Public pub\n  Private secret\n  Sub Keep(v): secret = v: End Sub\n"
     "  Function Peek()\n    Dim k\n    For k = 1 To 1: Peek = Me.secret: Me.secret = 9: Next\n  End Function\nEnd "
     "Class\n"
     "Sub T()\n  On Error Resume Next\n  Dim r, d, i, s, x\n  Set r = New R: Set d = New D2\n  For i = 1 To 1\n"
     "    r.pub = d\n    s = r.pub & \" \" & IsObject(r.pub)\n    Set r.pub = d\n    s = s & \" \" & IsObject(r.pub)\n"
     "    r.Keep 5\n    x = r.secret: s = s & \" \" & Err.Number: Err.Clear\n"
     "    r.secret = 6: s = s & \" \" & Err.Number: Err.Clear\n    s = s & \" \" & r.Peek() & r.Peek()\n"
     "  Next\n  Out.Echo s\nEnd Sub\nT",
     "dv False True 438 438 59\n"},
    // d(i) on a local and on a global holding an instance with a default
    // member, and the member by its name.
    {"DefaultMember",
     "Class D\n  Public Default Function At(i): At = \"d\" & i: End Function\nEnd Class\n"
     "Set g = New D\n"
     "Sub T()\n  Dim d, i, s\n  Set d = New D\n  For i = 1 To 2\n    s = s & d(i) & d.At(i + 1) & g(i * 10)\n  "
     "Next\n  Out.Echo s\nEnd Sub\nT",
     "d1d2d10d2d3d20\n"},
    // The site meets K's method, then (K defined anew) a field of that name.
    {"ClassRedefinedBetweenCalls",
     "Class K\n  Function V(): V = 1: End Function\nEnd Class\n"
     "Sub T()\n  Dim o, i, s\n  For i = 1 To 3\n    Set o = New K\n    s = s & o.V\n"
     "    If i = 1 Then ExecuteGlobal \"Class K: Public V: Private Sub Class_Initialize: V = 2: End Sub: End Class\"\n"
     "  Next\n  Out.Echo s\nEnd Sub\nT",
     "122\n"},
    // An instance made for a member read or assignment ends after it, before
    // the statement's own call runs; the local one when the body ends.
    {"InitializeAndTerminateOrder",
     "Class L\n  Public name\n  Private Sub Class_Initialize: Out.Echo \"init\": End Sub\n"
     "  Private Sub Class_Terminate: Out.Echo \"term \" & name: End Sub\n"
     "  Function Make(n)\n    Dim t\n    Set t = New L\n    t.name = n\n    Set Make = t\n  End Function\nEnd Class\n"
     "Sub T()\n  Dim f, i\n  Set f = New L: f.name = \"f\"\n  For i = 1 To 2\n    f.Make(\"m\" & i).name = \"x\"\n"
     "    Out.Echo f.Make(\"k\" & i).name\n  Next\n  Out.Echo \"end\"\nEnd Sub\nT",
     "init\ninit\nterm x\ninit\nterm k1\nk1\ninit\nterm x\ninit\nterm k2\nk2\nend\nterm f\n"},
};
INSTANTIATE_TEST_SUITE_P(Classes, CompiledMembers, ::testing::ValuesIn(kClasses),
                         [](const auto& i) { return std::string(i.param.name); });

// Members whose body is one assignment over fields, parameters and numbers,
// which a call site computes in place where it can: Integer into Long into
// Double, a Double, Empty, Null, a text, an object (its default value by
// Let), a text that is no number (13), a private member from outside (438)
// and from inside, wrong counts (450), an argument that is the field itself
// (by reference, from the class's own methods), read as a number.
const Case kInlineBodies[] = {
    {"OneAssignmentBodies",
     "Class Counter\n"
     "  Private total\n"
     "  Public Default Property Get Value: Value = total: End Property\n"
     "  Public Property Let Value(v): total = v: End Property\n"
     "  Public Sub Add(n): total = total + n: End Sub\n"
     "  Public Function Times(a, b): Times = a * b: End Function\n"
     "  Public Sub Twice(): Add total: End Sub\n"
     "  Public Sub MeTwice()\n"
     "    Dim k\n"
     "    For k = 1 To 1: Me.Add total: Next\n"
     "  End Sub\n"
     "  Private Sub Hidden(n): total = n: End Sub\n"
     "  Public Sub CallHidden(n): Hidden n: End Sub\n"
     "End Class\n"
     "Class D\n"
     "  Public Default Property Get V: V = \"dv\": End Property\n"
     "  Private Sub Class_Terminate: s = s & \" term\": End Sub\n"
     "End Class\n"
     "Set c = New Counter\n"
     "For i = 1 To 1\n"
     "  c.Value = 32767: c.Add 1: s = s & TypeName(c.Value) & c.Value\n"
     "  c.Value = 2147483647: c.Add 1: s = s & \" \" & TypeName(c.Value) & c.Value\n"
     "  c.Value = 1.5: c.Add 2: s = s & \" \" & TypeName(c.Value) & c.Value\n"
     "  c.Value = Empty: c.Add 3: s = s & \" \" & TypeName(c.Value) & c.Value\n"
     "  c.Value = Null: c.Add 3: s = s & \" \" & TypeName(c.Value)\n"
     "  c.Value = \"5\": c.Add 1: s = s & \" \" & TypeName(c.Value) & c.Value\n"
     "  c.Value = 7: c.Twice: s = s & \" \" & c.Value: c.MeTwice: s = s & \" \" & c.Value\n"
     "  c.Value = \"7\": s = s & \" \" & (c.Value - 1) & TypeName(c.Value - 1)\n"
     "  c.Value = 4: If c.Value > 3 Then s = s & \" big\"\n"
     "  s = s & \" \" & c.Times(6, 7) & TypeName(c.Times(200, 200)) & c.Times(1.5, 2)\n"
     "  c.Value = 1: s = s & \" \" & c.Value\n"
     "  c.Value = New D: s = s & \" \" & c.Value\n"
     "  On Error Resume Next\n"
     "  Set c.Value = New D: s = s & \" \" & Err.Number: Err.Clear\n"
     "  c.Value = \"abc\": c.Add 1: s = s & \" \" & Err.Number: Err.Clear\n"
     "  c.Hidden 1: s = s & \" \" & Err.Number: Err.Clear\n"
     "  c.CallHidden 9: s = s & \" \" & c.Value\n"
     "  c.Add 1, 2: s = s & \" \" & Err.Number: Err.Clear\n"
     "  x = c.Times(1): s = s & \" \" & Err.Number: Err.Clear\n"
     "  c.Value = 2: c.Add c: s = s & \" \" & c\n"
     "  On Error GoTo 0\n"
     "Next\n"
     "Out.Echo s\n",
     "Long32768 Double2147483648 Double3.5 Integer3 Null Double6 14 28 6Double big 42Long3 1 term dv term 450 13 438 9 "
     "450 450 4\n"},
    // The class defined anew between calls; a field's old object ended by
    // the store; a call without room (28) at the depth where the call would
    // have none.
    {"RedefinedTerminatedAndOutOfStack",
     "Class K\n"
     "  Private total\n"
     "  Public Property Get Value: Value = total: End Property\n"
     "  Public Property Let Value(v): total = v: End Property\n"
     "  Public Sub Add(n): total = total + n: End Sub\n"
     "End Class\n"
     "Class T\n"
     "  Public name\n"
     "  Private Sub Class_Terminate: s = s & \" end\" & name: End Sub\n"
     "End Class\n"
     "Function Down(n)\n"
     "  If n > 0 Then Down = Down(n - 1) Else Down = c.Value\n"
     "End Function\n"
     "Set c = New K\n"
     "For i = 1 To 1\n"
     "  c.Value = 5: c.Add 1: s = s & c.Value\n"
     "  If i = 1 Then ExecuteGlobal \"Class K\" & vbLf & \"Public total\" & vbLf & \"Public Property Get Value: Value "
     "= total * 10: End Property\" & vbLf & \"Public Property Let Value(v): total = v + 1: End Property\" & vbLf & "
     "\"Public Sub Add(n): total = total - n: End Sub\" & vbLf & \"End Class\"\n"
     "  Set c = New K\n"
     "  c.Value = 5: c.Add 1: s = s & \" \" & c.Value & \" \" & c.total\n"
     "  Set o = New T: o.name = \"a\"\n"
     "  Set c.total = o: Set o = Nothing: c.Value = 2: s = s & \" \" & c.total\n"
     "Next\n"
     "Set c = New K: c.Value = 3\n"
     "On Error Resume Next\n"
     "Err.Clear: x = Down(398): s = s & \" \" & Err.Number & \"=\" & x: x = Empty\n"
     "Err.Clear: x = Down(399): s = s & \" \" & Err.Number & \"=\" & x: x = Empty\n"
     "Out.Echo s\n",
     "6 50 5 enda 3 0=40 28=\n"},
    // Bodies of two assignments: the second reading the first's field, the
    // same field twice, a parameter that is the first's field by reference
    // (from a compiled method of the class), Integer into Long, a second
    // step that raises (13) after the first has stored, an object in a
    // field, Null.
    {"TwoAssignmentBodies",
     "Class Acc\n"
     "  Public total, count, last\n"
     "  Public Sub Add(n): total = total + n: count = count + 1: End Sub\n"
     "  Public Sub Chain(n): total = total + n: last = total * 2: End Sub\n"
     "  Public Sub Twice(n): total = n: total = total + n: End Sub\n"
     "  Public Property Let Value(v): last = v: count = count + v: End Property\n"
     "  Public Sub Self(): Add total: End Sub\n"
     "  Public Sub Both(): Chain total: End Sub\n"
     "  Public Sub Alias(n): total = total + n: last = n * 2: End Sub\n"
     "  Public Sub DoAlias()\n"
     "    Dim k\n"
     "    For k = 1 To 1: Me.Alias total: Next\n"
     "  End Sub\n"
     "End Class\n"
     "Set a = New Acc\n"
     "For i = 1 To 1\n"
     "  a.total = 0: a.count = 0\n"
     "  a.Add 5: a.Add 2.5: s = s & a.total & \"/\" & a.count & TypeName(a.total)\n"
     "  a.Chain 1: s = s & \" \" & a.total & \",\" & a.last\n"
     "  a.Twice 4: s = s & \" \" & a.total\n"
     "  a.Value = 3: s = s & \" \" & a.last & a.count\n"
     "  a.total = 32767: a.count = 32767: a.Add 1: s = s & \" \" & TypeName(a.total) & TypeName(a.count)\n"
     "  a.total = 2: a.Self: s = s & \" \" & a.total & a.count\n"
     "  a.total = 2: a.Both: s = s & \" \" & a.total & \",\" & a.last\n"
     "  a.total = 3: a.DoAlias: s = s & \" \" & a.total & \",\" & a.last\n"
     "  On Error Resume Next\n"
     "  a.total = 1: a.count = \"x\": a.Add 1: s = s & \" \" & Err.Number & a.total & a.count: Err.Clear\n"
     "  a.total = 1: Set a.count = a: a.Add 1: s = s & \" \" & Err.Number & a.total & TypeName(a.count): Err.Clear\n"
     "  a.total = Null: a.count = 0: a.Add 1: s = s & \" \" & IsNull(a.total) & a.count\n"
     "  On Error GoTo 0\n"
     "  Set a.last = Nothing: a.last = 1\n"
     "Next\n"
     "Out.Echo s\n",
     "7.5/2Double 8.5,17 8 35 LongLong 432769 4,8 6,12 132x 4382Acc True1\n"},
    // Bodies of up to five assignments, Sets among them (Init-like): a step
    // reading what an earlier one stored, a parameter that is a stored field
    // by reference, a copy of a field a later step changes, old objects
    // that another reference keeps or that end (their Class_Terminate
    // seeing and changing the fields as the call would), two objects let go, an
    // array or a text replaced, a later step that raises (13, 424, a Set of
    // a number an earlier step stored) after
    // the earlier ones stored, Integer into Long into Double, a Property Let.
    {"ManyAssignmentBodies",
     "Class Obj\n"
     "  Public name\n"
     "  Private Sub Class_Terminate: s = s & \" end\" & name & \"(\" & h.tag & h.n & \")\": h.n = 100: End Sub\n"
     "End Class\n"
     "Class Rec\n"
     "  Public n, p, t, tag, nxt, other, arr\n"
     "  Public Sub Init(a, b, c): n = a: p = b: t = c: tag = \"i\": Set nxt = Nothing: End Sub\n"
     "  Public Sub Chain(a): n = a: p = n + 1: t = p * 2: tag = n & \"\": End Sub\n"
     "  Public Sub Fill(v): n = 7: p = v: t = v + 1: End Sub\n"
     "  Public Sub DoFill()\n"
     "    Dim k\n"
     "    For k = 1 To 1: Me.Fill n: Next\n"
     "  End Sub\n"
     "  Public Sub Stale(): p = n: n = 5: t = p: End Sub\n"
     "  Public Sub Link(o): tag = \"l\": Set nxt = o: n = n + 1: End Sub\n"
     "  Public Sub Drop(): tag = \"d\": Set nxt = Nothing: p = n + 1: n = 0: End Sub\n"
     "  Public Sub DropBoth(): Set nxt = Nothing: Set other = Nothing: tag = \"b\": t = n + 1: End Sub\n"
     "  Public Sub Move(): Set other = nxt: Set nxt = Nothing: n = 1: End Sub\n"
     "  Public Sub Bad(a): n = a: p = a + 1: t = \"x\" + 1: End Sub\n"
     "  Public Sub BadSet(a): n = a: Set nxt = a: p = 1: End Sub\n"
     "  Public Sub SetNum(): n = n + 4: Set nxt = n: End Sub\n"
     "  Public Sub Over(a): n = a: p = a + 1: t = p * 2: End Sub\n"
     "  Public Property Let Both(v): n = v: Set nxt = Nothing: End Property\n"
     "End Class\n"
     "Dim s, h, i, o, q, x\n"
     "Set h = New Rec\n"
     "For i = 1 To 1\n"
     "  h.Init 1, 2, 3: s = s & h.n & h.p & h.t & h.tag & TypeName(h.nxt)\n"
     "  h.Chain 4: s = s & \" \" & h.n & \",\" & h.p & \",\" & h.t & \",\" & h.tag & TypeName(h.tag)\n"
     "  h.n = 3: h.DoFill: s = s & \" \" & h.n & h.p & h.t\n"
     "  h.n = 2: h.Stale: s = s & \" \" & h.n & h.p & h.t\n"
     "  Set o = New Obj: o.name = \"A\"\n"
     "  h.n = 1: h.Link o: s = s & \" \" & h.nxt.name & h.n & h.tag\n"
     "  h.Drop: s = s & \" dropped\"\n"
     "  Set o = Nothing: s = s & \" \" & h.n & h.tag & h.p\n"
     "  Set o = New Obj: o.name = \"B\": h.Link o: Set o = Nothing\n"
     "  h.tag = \"t\": h.Drop: s = s & \" \" & h.n & h.tag & h.p\n"
     "  Set o = New Obj: o.name = \"C\": Set h.nxt = o: Set h.other = o: Set o = Nothing\n"
     "  h.tag = \"u\": h.DropBoth: s = s & \" \" & h.tag & h.t\n"
     "  Set o = New Obj: o.name = \"D\": Set h.nxt = o: Set o = Nothing\n"
     "  h.Move: s = s & \" \" & h.other.name & TypeName(h.nxt) & h.n\n"
     "  Set h.other = Nothing\n"
     "  h.arr = Array(1): h.n = h.arr: h.Init 5, 6, 7: s = s & \" \" & h.n & h.p\n"
     "  h.p = \"old\": h.Init 8, \"nine\", 10: s = s & \" \" & h.p & TypeName(h.p)\n"
     "  On Error Resume Next\n"
     "  h.Bad 4: s = s & \" \" & Err.Number & h.n & h.p & TypeName(h.t): Err.Clear\n"
     "  h.BadSet 6: s = s & \" \" & Err.Number & h.n & h.p: Err.Clear\n"
     "  h.n = 1: h.SetNum: s = s & \" \" & Err.Number & h.n & TypeName(h.nxt): Err.Clear\n"
     "  h.Init 1, 2, 3: h.Over 32767: s = s & \" \" & TypeName(h.p) & h.t & TypeName(h.t)\n"
     "  h.Over 2147483647: s = s & \" \" & TypeName(h.p) & TypeName(h.t)\n"
     "  x = h.Init(1, 2, 3): s = s & \" \" & Err.Number: Err.Clear\n"
     "  h.Init 1, 2: s = s & \" \" & Err.Number: Err.Clear\n"
     "  On Error GoTo 0\n"
     "  h.Both = 9: s = s & \" \" & h.n & TypeName(h.nxt)\n"
     "Next\n"
     "Out.Echo s\n",
     "123iNothing 4,5,10,4String 778 522 A2l dropped endA(d0) 100d3 endB(d101) 0d101 endC(u0) b101 DNothing1 endD(b1) "
     "56 nineString 1345Integer 42465 4245Nothing Long65536Long DoubleDouble 0 450 9Nothing\n"},
    // Functions and a Property Get of one assignment of their value called
    // by name from a method of the class, with arguments (a parameter, a
    // literal, a local): computed in place with the language's result types
    // (Integer into Long into Double, a text, Null, Empty), a zero divisor
    // (11) and an object (438) the call's, resumed by the caller; the class
    // defined anew by ExecuteGlobal.
    {"OwnMembersByName",
     "Class Meter\n"
     "  Public base, d\n"
     "  Private Function Ahead(n): Ahead = n - base: End Function\n"
     "  Public Property Get Part(k): Part = base \\ k: End Property\n"
     "  Public Function Sum(a, b): Sum = a + b: End Function\n"
     "  Public Function Run(now)\n"
     "    Dim k\n"
     "    For k = 1 To 1\n"
     "      Run = Ahead(now) & \",\" & Ahead(7) & \",\" & TypeName(Ahead(now)) & \",\" & Part(d) & \",\" & Sum(now, "
     "k)\n"
     "    Next\n"
     "  End Function\n"
     "End Class\n"
     "Dim s, m, v, i\n"
     "Set m = New Meter\n"
     "For i = 1 To 1\n"
     "  m.base = 2: m.d = 2: s = m.Run(10)\n"
     "  m.base = -32768: m.d = 3: s = s & \" \" & m.Run(32767)\n"
     "  m.base = 1.5: m.d = 1: s = s & \" \" & m.Run(4)\n"
     "  m.base = \"3\": m.d = 1: s = s & \" \" & m.Run(\"5\")\n"
     "  m.base = Null: m.d = 1: s = s & \" \" & m.Run(1)\n"
     "  m.base = 2147483647: m.d = 1: s = s & \" \" & m.Run(-2)\n"
     "  m.base = Empty: m.d = 5: s = s & \" \" & m.Run(Empty)\n"
     "  On Error Resume Next\n"
     "  m.base = 4: m.d = 0: v = \"e\": v = m.Run(9): s = s & \" \" & Err.Number & v: Err.Clear\n"
     "  Set m.base = m: v = \"e\": v = m.Run(1): s = s & \" \" & Err.Number & v: Err.Clear\n"
     "  m.base = 0\n" // (the instance no longer holds itself, so it ends)
     "  On Error GoTo 0\n"
     "  ExecuteGlobal \"Class Meter\" & vbLf & \"Public base, d\" & vbLf & \"Private Function Ahead(n): Ahead = n * "
     "base: End Function\" & vbLf & _\n"
     "    \"Public Property Get Part(k): Part = k: End Property\" & vbLf & \"Public Function Sum(a, b): Sum = a - b: "
     "End Function\" & vbLf & _\n"
     "    \"Public Function Run(now)\" & vbLf & \"Dim k\" & vbLf & \"For k = 1 To 1\" & vbLf & _\n"
     "    \"Run = Ahead(now) & \"\",\"\" & Part(d) & \"\",\"\" & Sum(now, k)\" & vbLf & \"Next\" & vbLf & \"End "
     "Function\" & vbLf & \"End Class\"\n"
     "  Set m = New Meter: m.base = 3: m.d = 4: s = s & \" \" & m.Run(5)\n"
     "Next\n"
     "Out.Echo s\n",
     "8,5,Integer,1,11 65535,32775,Long,-10922,32768 2.5,5.5,Double,2,5 2,4,Double,3,6 ,,Null,,2 "
     "-2147483649,-2147483640,Double,2147483647,-1 0,7,Integer,0,1 11e 438e 15,4,4\n"},
    // \\ and Mod of Integers and Longs with their result types (Integer into Long, a Long
    // beyond its range a Double), a Double rounded, a text, Empty, Null, a Boolean, Bytes,
    // a zero divisor (11, resumed; the field kept), read as a value, as a number, by name from a
    // method of the class; a Property Let and a method storing a remainder.
    {"WholeDivisionAndModBodies",
     "Class Meter\n"
     "  Public a, b\n"
     "  Public Property Get Quot: Quot = a \\ b: End Property\n"
     "  Public Property Get Rest: Rest = a Mod b: End Property\n"
     "  Public Property Get Tenths: Tenths = a \\ 10: End Property\n"
     "  Public Property Let Wrap(v): a = v Mod b: End Property\n"
     "  Public Sub Step(n): a = a + n: b = a Mod 5: End Sub\n"
     "  Public Function Own(): Own = Quot & \"r\" & Rest: End Function\n"
     "End Class\n"
     "Set m = New Meter\n"
     "cases = Array(7, 2, -7, 2, 7, -2, -7, -2, CInt(-32768), CInt(-1), CLng(100000), 7, CLng(-2147483647) - 1, -1, _\n"
     "  7.5, 2, 6.5, 2, 7, 2.5, \"17\", 5, Empty, 3, Null, 3, True, 1, CByte(200), CByte(7), 5, 0, 0, 0, 5, Empty)\n"
     "On Error Resume Next\n"
     "For i = 0 To UBound(cases) Step 2\n"
     "  m.a = cases(i): m.b = cases(i + 1)\n"
     "  q = \"e\": r = \"e\": o = \"e\": c = \"-\"\n"
     "  q = m.Quot & TypeName(m.Quot)\n"
     "  r = m.Rest & TypeName(m.Rest)\n"
     "  o = m.Own()\n"
     "  If m.Quot < 2 Then c = \"<\"\n"
     "  Out.Echo q & \" \" & r & \" \" & o & \" \" & c & Err.Number\n"
     "  Err.Clear\n"
     "Next\n"
     "m.b = 7: w = \"\"\n"
     "For i = 5 To 8: m.Wrap = i * 3: w = w & m.a & TypeName(m.a) & m.Tenths & \" \": Next\n"
     "m.a = 7: m.b = 0: m.Step 4: w = w & m.a & \",\" & m.b & \" \"\n"
     "m.b = 0: m.a = \"keep\": m.Wrap = 3: w = w & Err.Number & m.a\n"
     "Out.Echo w\n",
     "3Integer 1Integer 3r1 -0\n"
     "-3Integer -1Integer -3r-1 <0\n"
     "-3Integer 1Integer -3r1 <0\n"
     "3Integer -1Integer 3r-1 -0\n"
     "32768Long 0Integer 32768r0 -0\n"
     "14285Long 5Long 14285r5 -0\n"
     "2147483648Double 0Long 2147483648r0 -0\n"
     "4Long 0Long 4r0 -0\n"
     "3Long 0Long 3r0 -0\n"
     "3Long 1Long 3r1 -0\n"
     "3Long 2Long 3r2 -0\n"
     "0Integer 0Integer 0r0 <0\n"
     "Null Null r -0\n"
     "-1Integer 0Integer -1r0 <0\n"
     "28Byte 4Byte 28r4 -0\n"
     "e e e -11\n"
     "e e e -11\n"
     "e e e -11\n"
     "1Integer0 4Integer0 0Integer0 3Integer0 11,1 11keep\n"},
    // Bodies that compare two fields, a field and a parameter or a literal,
    // as a value, a condition, a number and a field stored: pairs of
    // Integers, Longs, Doubles, texts (by their bytes), Empty against 0, ""
    // and Empty, Null either side, Booleans, a text that reads as a number
    // and one that does not, a Byte, a Currency, a Single, a Date; from the
    // class's own methods through Me and by name (a private one too, 438
    // from outside), an object's default value and an array (13, resumed)
    // taking the call.
    {"ComparisonBodies",
     "Class D\n"
     "  Public Default Property Get V: V = 5: End Property\n"
     "End Class\n"
     "Class K\n"
     "  Public a, b\n"
     "  Private p\n"
     "  Public Function Le(t): Le = (a <= t): End Function\n"
     "  Public Function Eq(): Eq = (a = b): End Function\n"
     "  Public Function Ne(): Ne = (a <> b): End Function\n"
     "  Public Function Lt(): Lt = (a < b): End Function\n"
     "  Public Function Gt(): Gt = (a > b): End Function\n"
     "  Public Function Ge(): Ge = (a >= b): End Function\n"
     "  Public Function LitL(): LitL = (3 > a): End Function\n"
     "  Public Sub Mark(t): p = (a < t): End Sub\n"
     "  Public Property Get Flag: Flag = p: End Property\n"
     "  Private Function Hid(t): Hid = (a >= t): End Function\n"
     "  Public Function ViaMe(t)\n"
     "    Dim k, r\n"
     "    For k = 1 To 2\n"
     "      r = r & Me.Le(t) & Me.Hid(t) & Le(t) & Hid(t) & \" \"\n"
     "      If Me.Le(t) Then r = r & \"m\"\n"
     "      If Le(t) Then r = r & \"o\"\n"
     "      If Not Me.Hid(t) Then r = r & \"n\"\n"
     "      r = r & (Me.Le(t) + 1) & (Le(t) + 1) & \"|\"\n"
     "    Next\n"
     "    ViaMe = r\n"
     "  End Function\n"
     "End Class\n"
     "Function Show(v)\n"
     "  If IsNull(v) Then Show = \"Null\" Else Show = TypeName(v) & CStr(v)\n"
     "End Function\n"
     "Set k = New K\n"
     "cases = Array(1, 2, 2, 2, 3, 2, 1.5, 2, 2, 2.0, \"a\", \"B\", \"a\", \"a\", \"b\", \"a\", Empty, 0, Empty, \"\", "
     "Empty, Empty, _\n"
     "  Null, 1, 1, Null, True, -1, False, 0, \"10\", 9, 9, \"10\", \"x\", 1, CByte(3), 3, CCur(2), 2.5, CSng(0.1), "
     "0.1, _\n"
     "  #1/1/2000#, 36526, -1, CInt(-1), 2147483647, 2147483647.5)\n"
     "On Error Resume Next\n"
     "For i = 0 To UBound(cases) Step 2\n"
     "  For j = 1 To 1\n"
     "    k.a = cases(i): k.b = cases(i + 1)\n"
     "    s = Show(k.Eq) & \" \" & Show(k.Ne) & \" \" & Show(k.Lt) & \" \" & Show(k.Gt) & \" \" & Show(k.Ge) & \" \" & "
     "Show(k.Le(k.b)) & \" \" & Show(k.LitL)\n"
     "    c = \"\"\n"
     "    If k.Lt Then c = c & \"<\"\n"
     "    If k.Eq() Then c = c & \"=\"\n"
     "    If Not k.Gt Then c = c & \"!>\"\n"
     "    n = k.Lt + 0\n"
     "    k.Mark k.b\n"
     "    Out.Echo i \\ 2, s, c, Show(n), Show(k.Flag), Err.Number\n"
     "    Err.Clear\n"
     "  Next\n"
     "Next\n"
     "k.a = 2\n"
     "Out.Echo k.ViaMe(2)\n"
     "Out.Echo k.ViaMe(1)\n"
     "k.a = Null\n"
     "Out.Echo k.ViaMe(1)\n"
     "k.a = New D\n"
     "Out.Echo k.ViaMe(5), Err.Number\n"
     "Err.Clear\n"
     "k.a = Array(1)\n"
     "r = \"-\": r = k.ViaMe(5): Out.Echo r, Err.Number\n"
     "Err.Clear\n"
     "x = k.Hid(1)\n"
     "Out.Echo Err.Number\n"
     "Err.Clear\n"
     "k.a = 1\n"
     "Set d = New D\n"
     "Out.Echo k.Le(d), Err.Number\n"
     "r = \"-\": r = k.Le(Array(1)): Out.Echo r, Err.Number\n",
     "0 BooleanFalse BooleanTrue BooleanTrue BooleanFalse BooleanFalse BooleanTrue BooleanTrue <!> Integer-1 "
     "BooleanTrue 0\n"
     "1 BooleanTrue BooleanFalse BooleanFalse BooleanFalse BooleanTrue BooleanTrue BooleanTrue =!> Integer0 "
     "BooleanFalse 0\n"
     "2 BooleanFalse BooleanTrue BooleanFalse BooleanTrue BooleanTrue BooleanFalse BooleanFalse  Integer0 BooleanFalse "
     "0\n"
     "3 BooleanFalse BooleanTrue BooleanTrue BooleanFalse BooleanFalse BooleanTrue BooleanTrue <!> Integer-1 "
     "BooleanTrue 0\n"
     "4 BooleanTrue BooleanFalse BooleanFalse BooleanFalse BooleanTrue BooleanTrue BooleanTrue =!> Integer0 "
     "BooleanFalse 0\n"
     "5 BooleanFalse BooleanTrue BooleanFalse BooleanTrue BooleanTrue BooleanFalse BooleanFalse  Integer0 BooleanFalse "
     "0\n"
     "6 BooleanTrue BooleanFalse BooleanFalse BooleanFalse BooleanTrue BooleanTrue BooleanFalse =!> Integer0 "
     "BooleanFalse 0\n"
     "7 BooleanFalse BooleanTrue BooleanFalse BooleanTrue BooleanTrue BooleanFalse BooleanFalse  Integer0 BooleanFalse "
     "0\n"
     "8 BooleanTrue BooleanFalse BooleanFalse BooleanFalse BooleanTrue BooleanTrue BooleanTrue =!> Integer0 "
     "BooleanFalse 0\n"
     "9 BooleanTrue BooleanFalse BooleanFalse BooleanFalse BooleanTrue BooleanTrue BooleanTrue =!> Integer0 "
     "BooleanFalse 0\n"
     "10 BooleanTrue BooleanFalse BooleanFalse BooleanFalse BooleanTrue BooleanTrue BooleanTrue =!> Integer0 "
     "BooleanFalse 0\n"
     "11 Null Null Null Null Null Null Null  Null Null 0\n"
     "12 Null Null Null Null Null Null BooleanTrue  Null Null 0\n"
     "13 BooleanTrue BooleanFalse BooleanFalse BooleanFalse BooleanTrue BooleanTrue BooleanTrue =!> Integer0 "
     "BooleanFalse 0\n"
     "14 BooleanTrue BooleanFalse BooleanFalse BooleanFalse BooleanTrue BooleanTrue BooleanTrue =!> Integer0 "
     "BooleanFalse 0\n"
     "15 BooleanFalse BooleanTrue BooleanFalse BooleanTrue BooleanTrue BooleanFalse BooleanFalse  Integer0 "
     "BooleanFalse 0\n"
     "16 BooleanFalse BooleanTrue BooleanTrue BooleanFalse BooleanFalse BooleanTrue BooleanFalse <!> Integer-1 "
     "BooleanTrue 0\n"
     "17 BooleanFalse BooleanTrue BooleanFalse BooleanTrue BooleanTrue BooleanFalse BooleanFalse  Integer0 "
     "BooleanFalse 0\n"
     "18 BooleanTrue BooleanFalse BooleanFalse BooleanFalse BooleanTrue BooleanTrue BooleanFalse =!> Integer0 "
     "BooleanFalse 0\n"
     "19 BooleanFalse BooleanTrue BooleanTrue BooleanFalse BooleanFalse BooleanTrue BooleanTrue <!> Integer-1 "
     "BooleanTrue 0\n"
     "20 BooleanTrue BooleanFalse BooleanFalse BooleanFalse BooleanTrue BooleanTrue BooleanTrue =!> Integer0 "
     "BooleanFalse 0\n"
     "21 BooleanTrue BooleanFalse BooleanFalse BooleanFalse BooleanTrue BooleanTrue BooleanFalse =!> Integer0 "
     "BooleanFalse 0\n"
     "22 BooleanTrue BooleanFalse BooleanFalse BooleanFalse BooleanTrue BooleanTrue BooleanTrue =!> Integer0 "
     "BooleanFalse 0\n"
     "23 BooleanFalse BooleanTrue BooleanTrue BooleanFalse BooleanFalse BooleanTrue BooleanFalse <!> Integer-1 "
     "BooleanTrue 0\n"
     "TrueTrueTrueTrue mo00|TrueTrueTrueTrue mo00|\n"
     "FalseTrueFalseTrue 11|FalseTrueFalseTrue 11|\n"
     " | |\n"
     "TrueTrueTrueTrue mo00|TrueTrueTrueTrue mo00| 0\n"
     "- 13\n"
     "438\n"
     "True 0\n"
     "- 13\n"},

    // Calls through Me and by name from the class's own methods, Property
    // Get and Property Let: a parameter assigned by the body (by reference),
    // a private method and field, the default property, errors inside the
    // body resumed by the caller, a private member of another instance
    // (438), sites met by two instances, and the class defined anew.
    {"MeAndOwnNameCalls",
     "Class Acc\n"
     "  Private total, mHits\n"
     "  Public Default Property Get Value: Value = total: End Property\n"
     "  Public Property Let Value(v): total = v: End Property\n"
     "  Public Sub Add(n): total = total + n: End Sub\n"
     "  Private Sub Hit(): mHits = mHits + 1: End Sub\n"
     "  Public Sub Bump(n): n = n + 1: End Sub\n"
     "  Public Function Same(n): Same = n: End Function\n"
     "  Public Property Get Hits: Hits = mHits: End Property\n"
     "  Public Property Get Doubled\n"
     "    Dim k\n"
     "    For k = 1 To 1: Me.Add total: Add 0: Me.Hit: Hit: Next\n"
     "    Doubled = Me.Value\n"
     "  End Property\n"
     "  Public Property Let Twice(v)\n"
     "    Dim k\n"
     "    For k = 1 To 1: Me.Value = v: Me.Add v: Next\n"
     "  End Property\n"
     "  Public Function Run(x)\n"
     "    Dim k, y, r\n"
     "    For k = 1 To 1\n"
     "      y = x\n"
     "      Me.Bump y: r = r & y\n"
     "      Bump y: r = r & y\n"
     "      Me.Add 1: Add 1: r = r & \" \" & total\n"
     "      Me.Hit: Hit: r = r & \" \" & mHits & \" \" & Me.mHits & \" \" & Me.Same(y) & Same(y)\n"
     "      r = r & \" \" & Me.Value & Me & Value\n"
     "      On Error Resume Next\n"
     "      Me.Add \"abc\": r = r & \" e\" & Err.Number: Err.Clear\n"
     "      Add \"abc\": r = r & \" e\" & Err.Number: Err.Clear\n"
     "      Me.Add Array(1): r = r & \" e\" & Err.Number: Err.Clear\n"
     "      Me.Nope 1: r = r & \" e\" & Err.Number: Err.Clear\n"
     "      Me.Add 1, 2: r = r & \" e\" & Err.Number: Err.Clear\n"
     "      On Error GoTo 0\n"
     "    Next\n"
     "    Run = r\n"
     "  End Function\n"
     "  Public Function Peek()\n"
     "    Dim k\n"
     "    For k = 1 To 1: Peek = Me.mHits & \"/\" & Me.Value & \"/\" & Me.Same(total): Next\n"
     "  End Function\n"
     "  Public Function Other(o)\n"
     "    Dim k, r\n"
     "    On Error Resume Next\n"
     "    For k = 1 To 1\n"
     "      o.Hit: r = r & Err.Number: Err.Clear\n"
     "      o.Add 2: r = r & \" \" & o.Value\n"
     "    Next\n"
     "    Other = r\n"
     "  End Function\n"
     "End Class\n"
     "Set a = New Acc: a.Value = 5\n"
     "Out.Echo a.Run(1)\n"
     "Out.Echo a.Doubled, a.Hits\n"
     "a.Twice = 4: Out.Echo a.Value\n"
     "Set b = New Acc: b.Value = 1\n"
     "Out.Echo a.Other(b)\n"
     "For i = 1 To 2: Out.Echo a.Peek, b.Peek: Next\n"
     "On Error Resume Next\n"
     "a.Hit: Out.Echo Err.Number: Err.Clear\n"
     "On Error GoTo 0\n"
     "y = 1: a.Bump y: Out.Echo y\n"
     "Set old = a\n"
     "ExecuteGlobal \"Class Acc\" & vbLf & \"Private total\" & vbLf & \"Public Property Get Value: Value = total * "
     "100: End Property\" & vbLf & _\n"
     "  \"Public Property Let Value(v): total = v: End Property\" & vbLf & \"Public Sub Add(n): total = total - n: End "
     "Sub\" & vbLf & _\n"
     "  \"Public Function Run(x)\" & vbLf & \"Dim k: For k = 1 To 2: Me.Add x: Add x: Next\" & vbLf & \"Run = Me.Value "
     "& \"\" \"\" & Value\" & vbLf & \"End Function\" & vbLf & \"End Class\"\n"
     "Set a = New Acc: a.Value = 10\n"
     "Out.Echo a.Run(1), old.Run(1)\n",
     "23 7 2 2 33 777 e13 e13 e13 e438 e450\n"
     "14 4\n"
     "8\n"
     "438 3\n"
     "4/8/8 /3/3\n"
     "4/8/8 /3/3\n"
     "438\n"
     "2\n"
     "600 600 23 10 6 6 33 101010 e13 e13 e13 e438 e450\n"},
    // Inline bodies whose arguments are members of other objects read where
    // they are: a public field, a property whose body runs (the call), the
    // caller's own field through Me (the two-assignment body's first field
    // itself, by value), a text (13) and Null, Nothing (91, resumed).
    {"MemberReadsAsArguments",
     "Class Rec\n"
     "  Public n, total, count\n"
     "  Public Property Get Slow: Slow = n * 10: End Property\n"
     "End Class\n"
     "Class Acc\n"
     "  Public total, count\n"
     "  Public Sub Add(v): total = total + v: End Sub\n"
     "  Public Sub Both(v): total = total + v: count = count + 1: End Sub\n"
     "  Public Function Over(v): Over = (total > v): End Function\n"
     "  Public Function Run(p)\n"
     "    Dim k, r\n"
     "    For k = 1 To 1\n"
     "      Me.Add p.n: Add p.n: r = r & total\n"
     "      Me.Add p.Slow: Add p.Slow: r = r & \" \" & total\n"
     "      If Me.Over(p.n) Then r = r & \" over\"\n"
     "      If Not Over(p.total) Then r = r & \" under\"\n"
     "      Me.Both Me.total: r = r & \" \" & total & \"/\" & count\n"
     "      Both Me.count: r = r & \" \" & total & \"/\" & count\n"
     "    Next\n"
     "    Run = r\n"
     "  End Function\n"
     "End Class\n"
     "Set a = New Acc: Set p = New Rec\n"
     "a.total = 0: a.count = 0: p.n = 2: p.total = 1000\n"
     "For i = 1 To 2\n"
     "  Out.Echo a.Run(p)\n"
     "  a.Add p.n: a.Both a.total: a.Both p.count: Out.Echo a.total, a.count, a.Over(p.n), TypeName(p.count)\n"
     "  p.n = 2.5\n"
     "Next\n"
     "On Error Resume Next\n"
     "Set q = Nothing\n"
     "a.Add q.n: Out.Echo Err.Number: Err.Clear\n"
     "r = \"-\": r = a.Run(q): Out.Echo r, Err.Number: Err.Clear\n"
     "p.n = \"x\": a.Add p.n: Out.Echo Err.Number, a.total: Err.Clear\n"
     "p.n = Null: a.Add p.n: Out.Echo IsNull(a.total): Err.Clear\n",
     "4 44 over under 88/1 89/2\n"
     "182 4 True Empty\n"
     "187 237 over under 474/5 479/6\n"
     "963 8 True Empty\n"
     "91\n"
     "- 91\n"
     "13 963\n"
     "True\n"},
};
INSTANTIATE_TEST_SUITE_P(InlineBodies, CompiledMembers, ::testing::ValuesIn(kInlineBodies),
                         [](const auto& i) { return std::string(i.param.name); });

// Property Get and Set bodies that are one Set of a field, of a field's
// element or from their parameter, computed at the call site, and member
// reads through them (q.Front.Arrived, c.Account.Charge): each prints what
// the procedures' calls give, the errors (Nothing: 91, no object: 424, an
// index out of bounds: 9) and the old objects' Class_Terminate at their
// times included.
const Case kSetBodies[] = {
    {"FieldsElementsNothingAndErrors",
     "Class Acc\n"
     "  Public Id, Bal\n"
     "  Public Sub Charge(n): Bal = Bal - n: End Sub\n"
     "  Private Sub Class_Terminate: s = s & \" end\" & Id: End Sub\n"
     "End Class\n"
     "Class Cal\n"
     "  Public Arrived\n"
     "  Private mAcc\n"
     "  Public Property Get Account: Set Account = mAcc: End Property\n"
     "  Public Property Set Account(a): Set mAcc = a: End Property\n"
     "End Class\n"
     "Class Q\n"
     "  Private slots(), head, idx\n"
     "  Public Sub Init(n): ReDim slots(n - 1): head = 0: End Sub\n"
     "  Public Property Get Front: Set Front = slots(head): End Property\n"
     "  Public Property Get At(i): Set At = slots(i): End Property\n"
     "  Public Property Get ByIdx: Set ByIdx = slots(idx): End Property\n"
     "  Public Sub Put(i, c): Set slots(i) = c: End Sub\n"
     "  Public Sub SetHead(h): head = h: End Sub\n"
     "  Public Sub SetIdx(h): idx = h: End Sub\n"
     "  Public Sub Redo(): slots = 5: End Sub\n"
     "End Class\n"
     "Function Mk(id)\n"
     "  Set Mk = New Acc: Mk.Id = id: Mk.Bal = 100\n"
     "End Function\n"
     "Set q = New Q: q.Init 3\n"
     "Set c = New Cal: c.Arrived = 7\n"
     "For i = 1 To 1\n"
     "  Set c.Account = Mk(1)\n"
     "  s = s & \" a\" & c.Account.Id\n"
     "  Set c.Account = Mk(2)\n"
     "  s = s & \" b\" & c.Account.Id\n"
     "  c.Account.Charge 5: c.Account.Bal = c.Account.Bal - 1\n"
     "  s = s & \" bal\" & c.Account.Bal & \" \" & (c.Account.Bal * 2)\n"
     "  Set c.Account = Nothing\n"
     "  s = s & \" n\" & (c.Account Is Nothing)\n"
     "  On Error Resume Next\n"
     "  Err.Clear: x = c.Account.Id: s = s & \" e\" & Err.Number\n"
     "  Err.Clear: c.Account.Charge 1: s = s & \" e\" & Err.Number\n"
     "  Err.Clear: Set c.Account = 5: s = s & \" e\" & Err.Number\n"
     "  Err.Clear: y = q.Front.Arrived: s = s & \" e\" & Err.Number\n"
     "  q.Put 0, c\n"
     "  Err.Clear: y = q.Front.Arrived: s = s & \" f\" & y & Err.Number & (10 - q.Front.Arrived)\n"
     "  q.Put 1, 5\n"
     "  q.SetHead 1\n"
     "  Err.Clear: y = -1: y = q.Front.Arrived: s = s & \" g\" & y & Err.Number\n"
     "  Err.Clear: Set z = q.Front: s = s & \" g\" & Err.Number\n"
     "  Err.Clear: y = q.At(2).Arrived: s = s & \" h\" & Err.Number\n"
     "  Err.Clear: y = q.At(3).Arrived: s = s & \" h\" & Err.Number\n"
     "  Err.Clear: y = -1: y = q.At(0.6).Arrived: s = s & \" h\" & y & Err.Number\n"
     "  Err.Clear: y = -1: y = q.At(\"0\").Arrived: s = s & \" h\" & y & Err.Number\n"
     "  Err.Clear: y = -1: y = q.ByIdx.Arrived: s = s & \" i\" & y & Err.Number\n"
     "  q.SetIdx CLng(0)\n"
     "  Err.Clear: y = -1: y = q.ByIdx.Arrived: s = s & \" i\" & y & Err.Number\n"
     "  q.Redo\n"
     "  Err.Clear: y = -1: y = q.ByIdx.Arrived: s = s & \" j\" & y & Err.Number\n"
     "  On Error GoTo 0\n"
     "Next\n"
     "Out.Echo s\n",
     " a1 end1 b2 bal94 188 end2 nTrue e91 e91 e424 e424 f703 g-1424 g424 h424 h9 h-1424 h70 i70 i70 j-113\n"},
    {"TerminatesChainsAndSitesOfSeveralKinds",
     "s = \"\"\n"
     "Class Holder\n"
     "  Private mIt\n"
     "  Public Property Get It: Set It = mIt: End Property\n"
     "  Public Property Set It(v): Set mIt = v: End Property\n"
     "End Class\n"
     "Class Leaf\n"
     "  Public N, Back\n"
     "  Private Sub Class_Terminate\n"
     "    s = s & \" term\" & N\n"
     "    If Not h Is Nothing Then\n"
     "      If IsObject(h.It) Then\n"
     "        If Not h.It Is Nothing Then s = s & \"/\" & h.It.N\n"
     "      End If\n"
     "    End If\n"
     "  End Sub\n"
     "End Class\n"
     "Class PubF\n"
     "  Public It\n"
     "End Class\n"
     "Class Gen\n"
     "  Public Property Get It: Set It = New Leaf: It.N = 99: End Property\n"
     "End Class\n"
     "Dim h\n"
     "Set h = Nothing\n"
     "Function L(n)\n"
     "  Set L = New Leaf: L.N = n\n"
     "End Function\n"
     "Set h = New Holder\n"
     "For i = 1 To 1\n"
     "  Set h.It = L(1)\n"
     "  Set h.It = L(2)\n"
     "  s = s & \" |\"\n"
     "  Set h.It.Back = h\n"
     "  s = s & \" back\" & TypeName(h.It.Back.It)\n"
     "  Set h.It.Back = Nothing\n"
     "  Set p = New PubF: Set p.It = L(3)\n"
     "  Set g = New Gen\n"
     "  For Each o In Array(h, p, g, h, p, g)\n"
     "    s = s & \" \" & o.It.N\n"
     "    o.It.N = o.It.N + 10\n"
     "    s = s & \":\" & o.It.N\n"
     "  Next\n"
     "  s = s & \" |\"\n"
     "  Set h.It = Nothing\n"
     "  s = s & \" |\"\n"
     "Next\n"
     "ExecuteGlobal \"Class Holder\" & vbLf & \"Public It\" & vbLf & \"End Class\"\n"
     "Set h2 = New Holder\n"
     "Set h2.It = L(4)\n"
     "For i = 1 To 1\n"
     "  s = s & \" new\" & h2.It.N\n"
     "  Set h2.It = L(5)\n"
     "  s = s & \" \" & h2.It.N\n"
     "Next\n"
     "Out.Echo s\n",
     " term1 | backLeaf 2:12 3:13 99 term99/12 term109/12:99 12:22 13:23 99 term99/22 term109/22:99 | term22 | new4 "
     "term4 5\n"},
    {"OldValueEndsBeforeTheFieldReadsIt",
     "s = \"\"\n"
     "Class Holder\n"
     "  Private mIt\n"
     "  Public Property Get It: Set It = mIt: End Property\n"
     "  Public Property Set It(v): Set mIt = v: End Property\n"
     "End Class\n"
     "Class Leaf\n"
     "  Public N\n"
     "  Private Sub Class_Terminate\n"
     "    On Error Resume Next\n"
     "    s = s & \" term\" & N\n"
     "    s = s & TypeName(h)\n"
     "    s = s & TypeName(h.It)\n"
     "    s = s & Err.Number\n"
     "  End Sub\n"
     "End Class\n"
     "Function L(n)\n"
     "  Set L = New Leaf: L.N = n\n"
     "End Function\n"
     "Set h = New Holder\n"
     "For i = 1 To 1\n"
     "  Set h.It = L(1)\n"
     "  Set h.It = L(2)\n"
     "  Set h.It = Nothing\n"
     "Next\n"
     "Out.Echo s\n",
     " term1Holder424 term2Holder424\n"},
};
INSTANTIATE_TEST_SUITE_P(SetBodies, CompiledMembers, ::testing::ValuesIn(kSetBodies),
                         [](const auto& i) { return std::string(i.param.name); });

// Instances made and ended in a loop: Class_Initialize and Class_Terminate
// at their times, the fields' objects ending first to last after their
// holder's Class_Terminate, array fields, a class whose array field is too
// large (7, no instance) and one with no fields.
const Case kInstances[] = {
    {"InitializeTerminateAndFields",
     "s = \"\"\n"
     "Class T\n"
     "  Public N\n"
     "  Private Sub Class_Initialize: s = s & \" init\": End Sub\n"
     "  Private Sub Class_Terminate: s = s & \" term\" & N: End Sub\n"
     "End Class\n"
     "Class Pair\n"
     "  Public A, B\n"
     "  Private arr(2), dyn()\n"
     "  Public Sub Fill(x, y): Set A = x: Set B = y: arr(2) = x.N + y.N: End Sub\n"
     "  Public Function Sum(): Sum = arr(2) + UBound(arr): End Function\n"
     "  Private Sub Class_Terminate: s = s & \" pairEnd\": End Sub\n"
     "End Class\n"
     "Class Huge\n"
     "  Private big(60000000)\n"
     "End Class\n"
     "Class NoFields\n"
     "  Public Function Hi(): Hi = \"hi\": End Function\n"
     "End Class\n"
     "For i = 1 To 2\n"
     "  Set p = New Pair\n"
     "  Set t1 = New T: t1.N = 1\n"
     "  Set t2 = New T: t2.N = 2\n"
     "  p.Fill t1, t2\n"
     "  Set t1 = Nothing: Set t2 = Nothing\n"
     "  s = s & \" sum\" & p.Sum()\n"
     "  Set p = Nothing\n"
     "  s = s & \" |\"\n"
     "  On Error Resume Next\n"
     "  Set h = New Huge\n"
     "  s = s & \" e\" & Err.Number & TypeName(h)\n"
     "  Err.Clear\n"
     "  On Error GoTo 0\n"
     "  s = s & \" \" & (New NoFields).Hi()\n"
     "Next\n"
     "Out.Echo s\n",
     " init init sum5 pairEnd term1 term2 | e7Empty hi init init sum5 pairEnd term1 term2 | e7Empty hi\n"},
};
INSTANTIATE_TEST_SUITE_P(Instances, CompiledMembers, ::testing::ValuesIn(kInstances),
                         [](const auto& i) { return std::string(i.param.name); });

// A site that read a public field as a number meeting, in turn, that
// field, a Property Get of the name, a method of it, a private field from
// outside (438) and from inside, Nothing (91), a value that is no object
// (424), and the class defined anew with a property of the name.
const Case kFieldReads[] = {
    {"PublicFieldSiteMeetsOtherMembers",
     "Class A\n"
     "  Public V\n"
     "End Class\n"
     "Class B\n"
     "  Private mV\n"
     "  Public Property Get V: V = mV * 10: End Property\n"
     "  Public Property Let V(x): mV = x: End Property\n"
     "End Class\n"
     "Class C\n"
     "  Private V\n"
     "  Private Sub Class_Initialize: V = 7: End Sub\n"
     "  Public Function Peek(o): Peek = o.V + 1: End Function\n"
     "End Class\n"
     "Class D\n"
     "  Public Function V(): V = \"d\": End Function\n"
     "End Class\n"
     "Set a = New A: a.V = 2\n"
     "Set b = New B: b.V = 3\n"
     "Set c = New C\n"
     "Set d = New D\n"
     "s = \"\"\n"
     "For i = 1 To 2\n"
     "  For Each o In Array(a, a, b, a, d, c, Nothing, 5, a)\n"
     "    On Error Resume Next\n"
     "    Err.Clear\n"
     "    x = Empty\n"
     "    x = o.V + 1\n"
     "    s = s & \" \" & x & \"/\" & Err.Number\n"
     "    On Error GoTo 0\n"
     "  Next\n"
     "  s = s & \" p\" & c.Peek(a) & c.Peek(c)\n"
     "  If i = 1 Then ExecuteGlobal \"Class A\" & vbLf & \"Public Property Get V: V = 100: End Property\" & vbLf & "
     "\"End Class\"\n"
     "  Set a = New A\n"
     "Next\n"
     "Out.Echo s\n",
     " 3/0 3/0 31/0 3/0 /13 /438 /91 /424 3/0 p38 101/0 101/0 31/0 101/0 /13 /438 /91 /424 101/0 p1018\n"},
};
INSTANTIATE_TEST_SUITE_P(FieldReads, CompiledMembers, ::testing::ValuesIn(kFieldReads),
                         [](const auto& i) { return std::string(i.param.name); });

// An argument in parentheses is a value, not the variable by reference,
// to a function, to the function itself and to a member alike.
const Case kArguments[] = {
    {"ParenthesizedArgumentsAreValues",
     "Function F(a)\n  a = 5: F = 1\nEnd Function\n"
     "Function G(a, n)\n  Dim k\n  For k = 1 To 1\n    If n > 0 Then G = G((a), n - 1) Else a = 7: G = 0\n  Next\nEnd "
     "Function\n"
     "Class C\n  Function M(a): a = 6: M = 1: End Function\nEnd Class\n"
     "Sub T()\n  Dim x, y, z, w, c, i, r\n  Set c = New C\n  x = 1: y = 1: z = 1: w = 1\n  For i = 1 To 1\n"
     "    r = F((x)) + F(y) + c.M((z)) + G(w, 1)\n  Next\n  Out.Echo x, y, z, w\nEnd Sub\nT",
     "1 5 1 1\n"},
};
INSTANTIATE_TEST_SUITE_P(Arguments, CompiledMembers, ::testing::ValuesIn(kArguments),
                         [](const auto& i) { return std::string(i.param.name); });

// An array element read at a computed index: a whole number, a Double
// rounded, a text, Empty, Byte; True (-1), a negative index (9), Null (94),
// a Double past Long (6), a text that is no number (13), errors resumed.
const Case kElements[] = {
    {"ComputedIndexOfEachKind",
     "Dim a(5)\n"
     "For i = 0 To 5: a(i) = \"e\" & i: Next\n"
     "vals = Array(1, 2.5, 3.5, \"4\", Empty, True, Null, 2147483648, -1, CByte(3), \"x\")\n"
     "s = \"\"\n"
     "On Error Resume Next\n"
     "For j = 0 To 10\n"
     "  x = vals(j): y = \"-\": z = \"-\"\n"
     "  y = a(x + 0)\n"
     "  e = Err.Number: Err.Clear\n"
     "  z = a(x * 1)\n"
     "  s = s & y & z & \"/\" & e & Err.Number & \" \": Err.Clear\n"
     "Next\n"
     "Out.Echo s\n",
     "e1e1/00 e2e2/00 e4e4/00 e4e4/00 e0e0/00 --/99 --/9494 --/66 --/99 e3e3/00 --/1313 \n"},
};
INSTANTIATE_TEST_SUITE_P(Elements, CompiledMembers, ::testing::ValuesIn(kElements),
                         [](const auto& i) { return std::string(i.param.name); });

const Case kErrors[] = {
    // Nothing is 91, a value that is no object 424, a wrong count of
    // arguments 450, no such member or a private one 438; each resumed at
    // the next statement.
    {"MembersOfNothingAndOfValues",
     "Class C\n  Sub Bump(v): v = v + 1: End Sub\n  Private Property Let Hidden(x): End Property\nEnd Class\n"
     "Sub T()\n  On Error Resume Next\n  Dim o, n, c, i, s, x\n  Set o = Nothing: n = 5: Set c = New C\n"
     "  For i = 1 To 1\n"
     "    o.Go 1: s = s & Err.Number: Err.Clear\n    x = o.Value: s = s & \" \" & Err.Number: Err.Clear\n"
     "    o.Value = 2: s = s & \" \" & Err.Number: Err.Clear\n    n.Go: s = s & \" \" & Err.Number: Err.Clear\n"
     "    x = n.Value + 1: s = s & \" \" & Err.Number: Err.Clear\n"
     "    n.Value = 3: s = s & \" \" & Err.Number: Err.Clear\n"
     "    c.Bump: s = s & \" \" & Err.Number: Err.Clear\n    c.Bump 1, 2: s = s & \" \" & Err.Number: Err.Clear\n"
     "    c.Nope 1: s = s & \" \" & Err.Number: Err.Clear\n"
     "    c.Hidden = 1: s = s & \" \" & Err.Number: Err.Clear\n"
     "  Next\n  Out.Echo s\nEnd Sub\nT",
     "91 91 91 424 424 424 450 450 438 438\n"},
    // Without On Error the error stops the script at its statement.
    {"ErrorLineFromACompiledMemberCall",
     "Sub T()\n  Dim o, i\n  For i = 1 To 2\n    If i = 2 Then Set o = Nothing Else Set o = New RegExp\n"
     "    o.Pattern = \"a\"\n  Next\nEnd Sub\nT",
     "error 91 at 5:5"},
};
INSTANTIATE_TEST_SUITE_P(Errors, CompiledMembers, ::testing::ValuesIn(kErrors),
                         [](const auto& i) { return std::string(i.param.name); });

// Methods and properties without a loop of their own, compiled at their
// first call like every procedure: fields of the instance running (two
// instances in turn), locals, Ifs, a Function's Boolean in an If, numbers
// that change type (Integer into Long, Long into Double, Null, Empty, a
// text), Execute making a local, errors resumed inside and by the caller,
// private members, a recursive default member, arguments by reference,
// Nothing, locals' Class_Terminate at the method's end, and a class
// redefined by ExecuteGlobal while an instance of the old one lives.
const Case kMethodBodies[] = {
    {"FieldsLocalsAndIfsOfTwoInstances",
     "Class Acc\n"
     "  Public Owner\n"
     "  Private bal, ops\n"
     "  Private Sub Class_Initialize\n"
     "    bal = 0: ops = 0\n"
     "  End Sub\n"
     "  Public Property Get Balance\n"
     "    Balance = bal\n"
     "  End Property\n"
     "  Public Sub Deposit(amount)\n"
     "    Dim fee\n"
     "    fee = 0\n"
     "    If amount < 10 Then fee = 1\n"
     "    bal = bal + amount - fee\n"
     "    ops = ops + 1\n"
     "  End Sub\n"
     "  Public Function Withdraw(amount)\n"
     "    If amount > bal Then\n"
     "      Withdraw = False\n"
     "    Else\n"
     "      bal = bal - amount\n"
     "      ops = ops + 1\n"
     "      Withdraw = True\n"
     "    End If\n"
     "  End Function\n"
     "  Public Property Get Count\n"
     "    Count = ops\n"
     "  End Property\n"
     "  Public Sub SetBal(v)\n"
     "    bal = v\n"
     "  End Sub\n"
     "End Class\n"
     "Set a = New Acc: Set b = New Acc\n"
     "n = 0\n"
     "For i = 1 To 20\n"
     "  a.Deposit i Mod 7\n"
     "  If a.Withdraw(3) Then n = n + 1\n"
     "  b.Deposit 20000\n"
     "Next\n"
     "Out.Echo a.Balance, a.Count, n, b.Balance, TypeName(b.Balance)\n"
     "b.SetBal 32767: b.Deposit 1: Out.Echo b.Balance, TypeName(b.Balance)\n"
     "b.SetBal CInt(5): b.Deposit CInt(5): Out.Echo TypeName(b.Balance)\n"
     "b.SetBal 2147483647: b.Deposit 1: Out.Echo b.Balance, TypeName(b.Balance)\n"
     "b.SetBal Null: b.Deposit 20: Out.Echo IsNull(b.Balance), b.Withdraw(1)\n"
     "b.SetBal Empty: b.Deposit 20: Out.Echo b.Balance, TypeName(b.Balance)\n"
     "b.SetBal \"12\": b.Deposit 20: Out.Echo b.Balance, TypeName(b.Balance)\n"
     "b.SetBal 1.5: b.Deposit 20: Out.Echo b.Balance, b.Withdraw(100), b.Withdraw(21.5), b.Balance\n",
     "4 33 13 400000 Long\n32767 Long\nInteger\n2147483647 Double\nTrue True\n20 Integer\n32 Double\n21.5 False True "
     "0\n"},
    {"ExecuteErrorsPrivateAndDefaultMembers",
     "Class K\n"
     "  Private v\n"
     "  Public log\n"
     "  Public Sub Run(x)\n"
     "    Execute \"w = x * 2\"\n"
     "    v = w\n"
     "    log = log & v & \";\"\n"
     "  End Sub\n"
     "  Public Function Get2()\n"
     "    Get2 = v\n"
     "  End Function\n"
     "  Public Sub Bad()\n"
     "    On Error Resume Next\n"
     "    v = 1 / 0\n"
     "    log = log & \"e\" & Err.Number & \";\"\n"
     "    v = v + 1\n"
     "  End Sub\n"
     "  Public Sub Worse()\n"
     "    v = 5\n"
     "    v = 1 / 0\n"
     "    v = 7\n"
     "  End Sub\n"
     "  Private Function Hidden()\n"
     "    Hidden = \"h\"\n"
     "  End Function\n"
     "  Public Function Shown()\n"
     "    Shown = Me.Hidden() & Hidden\n"
     "  End Function\n"
     "  Public Default Function Item(i)\n"
     "    If i > 1 Then Item = i * Me.Item(i - 1) Else Item = 1\n"
     "  End Function\n"
     "  Public Sub Twice(ByRef x, ByVal y)\n"
     "    x = x * 2: y = y * 2\n"
     "  End Sub\n"
     "End Class\n"
     "Set k = New K\n"
     "k.Run 3: k.Run 4: Out.Echo k.log, k.Get2()\n"
     "k.Bad: Out.Echo k.log, k.Get2()\n"
     "On Error Resume Next\n"
     "k.Worse: Out.Echo Err.Number, k.Get2(): Err.Clear\n"
     "x = k.Hidden(): Out.Echo Err.Number: Err.Clear\n"
     "On Error GoTo 0\n"
     "Out.Echo k.Shown(), k(5), k.Item(4)\n"
     "p = 3: q = 4: k.Twice p, q: Out.Echo p, q\n"
     "Dim nk\n"
     "On Error Resume Next\n"
     "nk.Run 1: Out.Echo Err.Number: Err.Clear\n"
     "Set nk = Nothing\n"
     "nk.Run 1: Out.Echo Err.Number: Err.Clear\n"
     "On Error GoTo 0\n",
     "6;8; 8\n6;8;e11; 9\n11 5\n438\nhh 120 24\n6 4\n424\n91\n"},
    {"TerminateOrderAndClassRedefined",
     "Class T\n"
     "  Public name\n"
     "  Private Sub Class_Terminate\n"
     "    Out.Echo \"end \" & name\n"
     "  End Sub\n"
     "End Class\n"
     "Class U\n"
     "  Public tag\n"
     "  Public Sub Make(nm)\n"
     "    Dim t\n"
     "    Set t = New T\n"
     "    t.name = nm\n"
     "    Out.Echo \"made \" & nm\n"
     "  End Sub\n"
     "  Public Function Hold(nm)\n"
     "    Dim t\n"
     "    Set t = New T: t.name = nm\n"
     "    Set Hold = t\n"
     "  End Function\n"
     "  Public Function Say()\n"
     "    Say = \"old \" & tag\n"
     "  End Function\n"
     "End Class\n"
     "Set u = New U\n"
     "u.tag = \"x\"\n"
     "u.Make \"one\": Out.Echo \"after one\"\n"
     "Set h = u.Hold(\"two\"): Out.Echo \"held \" & h.name\n"
     "Set h = Nothing: Out.Echo \"after two\"\n"
     "Out.Echo u.Say()\n"
     "ExecuteGlobal \"Class U\" & vbLf & \"Public tag\" & vbLf & \"Public Function Say()\" & vbLf & \"Say = \"\"new "
     "\"\" & tag\" & vbLf & \"End Function\" & vbLf & \"End Class\"\n"
     "Out.Echo u.Say()\n"
     "Set v = New U: v.tag = \"y\": Out.Echo v.Say()\n",
     "made one\nend one\nafter one\nheld two\nend two\nafter two\nold x\nold x\nnew y\n"},
    // Calls through Me from compiled methods and a Property Let until there
    // is no room (28, resumed by the caller; how deep depends on the build's
    // frames),
    // and arguments by reference and in parentheses into a method's frame.
    {"MeCallsWithoutRoom",
     "Class R\n"
     "  Public depth\n"
     "  Public Function Down(n)\n"
     "    depth = n\n"
     "    Down = Me.Down(n + 1)\n"
     "  End Function\n"
     "  Public Property Let Deep(n)\n"
     "    depth = n\n"
     "    Me.Deep = n + 1\n"
     "  End Property\n"
     "  Public Sub Count(ByRef n, ByVal m)\n"
     "    n = n + 1: m = m + 1\n"
     "  End Sub\n"
     "End Class\n"
     "Sub T()\n"
     "  Dim r, x, a, b, i\n"
     "  Set r = New R\n"
     "  On Error Resume Next\n"
     "  For i = 1 To 1\n"
     "    x = r.Down(1): Out.Echo Err.Number, r.depth > 100, IsEmpty(x): Err.Clear\n"
     "    r.Deep = 1: Out.Echo Err.Number, r.depth > 100: Err.Clear\n"
     "    a = 1: b = 1\n"
     "    r.Count a, b: r.Count (a), b: Out.Echo a, b\n"
     "  Next\n"
     "End Sub\n"
     "T\n",
     "28 True True\n28 True\n2 1\n"},
};

INSTANTIATE_TEST_SUITE_P(MethodBodies, CompiledMembers, ::testing::ValuesIn(kMethodBodies),
                         [](const auto& i) { return std::string(i.param.name); });

const Case kDictionaries[] = {
    // Keys of each kind through d(k), d.Item(k), d.Exists(k), d.Add:
    // text without case (CompareMode 1), 1 and 1.0 one key and "1" another,
    // a date, Empty; reading a missing key adds it.
    {"KeysOfEachKind",
     "Set d = CreateObject(\"Scripting.Dictionary\")\nd.CompareMode = 1\n"
     "Sub T()\n  Dim i, s, k\n  For i = 1 To 1\n    d.Add \"Key\", \"text\"\n"
     "    s = d.Exists(\"KEY\") & d(\"kEy\") & d.Item(\"key\")\n"
     "    d.Add 1, \"one\"\n    s = s & \" \" & d(1.0) & d.Exists(\"1\")\n"
     "    d.Add DateSerial(2024, 1, 2), \"date\"\n"
     "    s = s & \" \" & d(DateSerial(2024, 1, 2)) & d.Exists(CDbl(DateSerial(2024, 1, 2)))\n"
     "    d.Add Empty, \"empty\"\n    s = s & \" \" & d(Empty) & d.Count\n"
     "    d.Item(\"Key\") = \"changed\"\n    s = s & \" \" & d(\"KEY\") & d.Count\n"
     "    k = \"fresh\"\n    s = s & \" \" & IsEmpty(d(k)) & d.Exists(k) & d.Count\n"
     "    On Error Resume Next\n    d.Add \"KEY\", 1: s = s & \" \" & Err.Number\n"
     "  Next\n  Out.Echo s\nEnd Sub\nT",
     "Truetexttext oneFalse dateFalse empty4 changed4 TrueTrue5 457\n"},
    // The key found last, then removed, renamed, cleared: the same text is
    // looked up again each time.
    {"KeyFoundLastThenChanged",
     "Set e = CreateObject(\"Scripting.Dictionary\")\nk = \"a\": e.Add k, 1: e.Add \"b\", 2\n"
     "For i = 1 To 1\n  s = e(k) & e.Exists(k)\n  e.Remove k\n  s = s & \" \" & e.Exists(k) & e(\"b\") & e.Count\n"
     "  e.Key(\"b\") = k\n  s = s & \" \" & e(k) & e.Exists(\"b\")\n  e.RemoveAll\n"
     "  s = s & \" \" & e.Exists(k) & e.Count\nNext\nOut.Echo s",
     "1True False21 2False False0\n"},
    // d(k) and d.Exists(k) read: the dictionary changed by its key's call,
    // an object key, a missing number key added, Item, Nothing (91).
    {"DefaultMemberRead",
     "Set d = CreateObject(\"Scripting.Dictionary\"): d.Add \"a\", 1\n"
     "Set e = CreateObject(\"Scripting.Dictionary\"): e.Add \"a\", 2\n"
     "Function Swap(): Set d = e: Swap = \"a\": End Function\n"
     "For i = 1 To 1\n  s = d(Swap()) & d(\"a\") & d.Count\n  Set k = CreateObject(\"Scripting.Dictionary\")\n"
     "  e.Add k, \"obj\"\n  s = s & \" \" & e(k) & e.Count & IsEmpty(e(i)) & e.Count\n"
     "  s = s & \" \" & e.Exists(k) & e.Exists(\"zz\") & e.Exists(1.0) & e.Item(\"a\") & e.Count\n  Set d = Nothing\n"
     "  On Error Resume Next\n  x = d(\"a\")\n  s = s & \" \" & Err.Number\nNext\nOut.Echo s",
     "221 obj2True3 TrueFalseTrue23 91\n"},
    // Exists and d(k) as numbers with the key read in place: a key that is
    // the dictionary's own text, a text made anew, a missing key (added
    // once), items that are a text and Null, a key removed and added again,
    // renamed, without case, cleared; an array key (13), Nothing (91).
    {"KeysReadInPlace",
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "Dim keys(3), arr(1)\n"
     "keys(0) = \"k0\": keys(1) = \"k1\": keys(2) = \"k2\": keys(3) = \"k3\"\n"
     "d.Add keys(0), 0: d.Add keys(1), 10: d.Add keys(2), 20: d.Add keys(3), 30\n"
     "d.Add \"s\", \"5\": d.Add \"z\", Null\n"
     "For i = 1 To 1\n"
     "  k = keys(2): n = 1\n"
     "  If d.Exists(k) Then n = n + d(k)\n"
     "  s = n & \" \" & d.Exists(\"k\" & 3) & d(\"k\" & 3) & \" \" & d.Exists(\"K1\")\n"
     "  k = \"new\": n = n + d(k): s = s & \" \" & n & d.Count & TypeName(d(k))\n"
     "  n = 1 + d(\"s\"): s = s & \" \" & n & TypeName(n)\n"
     "  n = 1 + d(\"z\"): s = s & \" \" & TypeName(n)\n"
     "  d.Remove keys(1): k = keys(1): s = s & \" \" & d.Exists(k) & d.Exists(keys(3)) & d(keys(3))\n"
     "  d.Add k, 7: s = s & \" \" & d.Exists(k) & d(k)\n"
     "  d.Key(keys(3)) = \"k9\": s = s & \" \" & d.Exists(keys(3)) & d(\"k9\")\n"
     "  Set e = CreateObject(\"Scripting.Dictionary\"): e.CompareMode = 1\n"
     "  m = \"Mixed\": e.Add m, 4: t = \"MIXED\"\n"
     "  s = s & \" \" & e.Exists(m) & e.Exists(t) & (e(m) + e(t))\n"
     "  e.RemoveAll: s = s & \" \" & e.Exists(m) & e.Count\n"
     "  On Error Resume Next\n"
     "  If d.Exists(arr) Then s = s & \" yes\"\n"
     "  s = s & \" \" & Err.Number: Err.Clear\n"
     "  n = 1 + d(arr): s = s & \" \" & Err.Number: Err.Clear\n"
     "  Set d = Nothing: If d.Exists(k) Then s = s & \" yes\"\n"
     "  s = s & \" \" & Err.Number: Err.Clear\n"
     "  On Error GoTo 0\n"
     "Next\n"
     "Out.Echo s\n",
     "21 True30 False 217Empty 6Double Null FalseTrue30 True7 False30 TrueTrue8 False0 13 13 91\n"},
    // One site meets a dictionary and an instance whose Exists and default
    // member run code, in turn: each called once a time.
    {"DictionaryAndLookAlikeAtOneSite",
     "Class FakeDict\n"
     "  Public calls\n"
     "  Public Function Exists(k): calls = calls & k: Exists = (k = \"b\"): End Function\n"
     "  Public Default Function Item(k): calls = calls & \"(\" & k & \")\": Item = 5: End Function\n"
     "End Class\n"
     "Set d = CreateObject(\"Scripting.Dictionary\"): d.Add \"a\", 1: d.Add \"b\", 2\n"
     "Set f = New FakeDict\n"
     "n = 0\n"
     "For j = 1 To 8\n"
     "  If j Mod 2 = 0 Then Set o = d Else Set o = f\n"
     "  k = \"a\": If j Mod 3 = 0 Then k = \"b\"\n"
     "  If o.Exists(k) Then n = n + o(k)\n"
     "  s = s & n\n"
     "Next\n"
     "Out.Echo s, f.calls, d.Count\n",
     "016779910 ab(b)aa 2\n"},
    // A key made anew (no key's own text) looked up again, then its key
    // removed, added by a store, renamed, all removed.
    {"MadeKeyLookedUpAgain",
     "Set d = CreateObject(\"Scripting.Dictionary\"): d.Add \"k1\", 1: d.Add \"k2\", 2\n"
     "For i = 1 To 1\n"
     "  k = \"k\" & 1\n"
     "  s = d.Exists(k) & d(k) & d.Item(k)\n"
     "  d.Remove \"k1\": s = s & \" \" & d.Exists(k) & d.Count\n"
     "  d(\"k1\") = 5: s = s & \" \" & d(k) & d.Exists(k)\n"
     "  k = \"k\" & 2: s = s & \" \" & d(k) & d.Exists(\"k\" & 1) & d(\"k1\")\n"
     "  d.Key(\"k2\") = \"k3\": s = s & \" \" & d.Exists(k) & IsEmpty(d(k)) & d.Count\n"
     "  d.RemoveAll: s = s & \" \" & d.Exists(k) & d.Count\n"
     "Next\n"
     "Out.Echo s\n",
     "True11 False1 5True 2True5 FalseTrue3 False0\n"},
    // Keys that only running code gives (a function's name, a property):
    // each run once a read, by Exists and by d(k).
    {"KeysThatRunCode",
     "Dim calls, n2\n"
     "Set d = CreateObject(\"Scripting.Dictionary\"): d.Add \"a\", 4\n"
     "Function GetKey(): calls = calls + 1: GetKey = \"a\": End Function\n"
     "Class K\n"
     "  Public Property Get Key: n2 = n2 + 1: Key = \"a\": End Property\n"
     "End Class\n"
     "Set o = New K\n"
     "For i = 1 To 3\n"
     "  If d.Exists(GetKey) Then t = t + d(GetKey)\n"
     "  If d.Exists(o.Key) Then t = t + d(o.Key)\n"
     "Next\n"
     "Out.Echo t, calls, n2\n",
     "24 6 6\n"},
    // d.Item(k) = v and d(k) = v stored from compiled code: keys added and
    // replaced, a sum that overflows into Long, Null, a missing key read,
    // an object's default value (Let) and an object (Set), a Property Let
    // and Set with an index, errors resumed (no object, Nothing, Set of a
    // number, no such member, an object without a default value), and an
    // old item whose Class_Terminate ends the dictionary it is stored in.
    {"ItemsStoredByKey",
     "Dim dg\n"
     "Class Box\n"
     "  Public v\n"
     "  Public Default Property Get Value: Value = v: End Property\n"
     "End Class\n"
     "Class Grid\n"
     "  Private cells(3)\n"
     "  Public log\n"
     "  Public Property Let Cell(i, x): cells(i) = x: log = log & i & \"=\" & x & \";\": End Property\n"
     "  Public Property Get Cell(i): Cell = cells(i): End Property\n"
     "  Public Property Set Obj(i, o): Set cells(i) = o: log = log & \"set\" & i & \";\": End Property\n"
     "End Class\n"
     "Class Ender\n"
     "  Public owner\n"
     "  Private Sub Class_Terminate\n"
     "    Out.Echo \"ended, count \" & owner.Count\n"
     "    Set owner = Nothing\n"
     "    Set dg = Nothing\n"
     "  End Sub\n"
     "End Class\n"
     "Sub T()\n"
     "  Dim d, k, i, b, g, e, s\n"
     "  Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "  For i = 1 To 3\n"
     "    k = \"k\" & (i Mod 2)\n"
     "    d.Item(k) = d.Item(k) + 1\n"
     "    d(i) = i * 10\n"
     "    d.Item(CStr(i)) = \"t\" & i\n"
     "  Next\n"
     "  For Each k In d.Keys\n"
     "    s = s & k & \":\" & d(k) & \" \"\n"
     "  Next\n"
     "  Out.Echo s, d.Count\n"
     "  d.Item(\"big\") = 32767: d.Item(\"big\") = d.Item(\"big\") + 1: Out.Echo d(\"big\"), TypeName(d(\"big\"))\n"
     "  d.Item(\"n\") = Null: d.Item(\"n\") = d.Item(\"n\") + 1: Out.Echo IsNull(d(\"n\"))\n"
     "  Out.Echo d.Item(\"missing\") = Empty, d.Exists(\"missing\"), d.Count\n"
     "  Set b = New Box: b.v = 7\n"
     "  d.Item(\"box\") = b: Out.Echo TypeName(d(\"box\")), d(\"box\")\n"
     "  Set d.Item(\"box\") = b: Out.Echo TypeName(d(\"box\"))\n"
     "  d(\"box\") = b: Out.Echo TypeName(d(\"box\"))\n"
     "  Set g = New Grid\n"
     "  For i = 0 To 2\n"
     "    g.Cell(i) = i * i\n"
     "    Set g.Obj(3) = b\n"
     "  Next\n"
     "  Out.Echo g.log, g.Cell(2)\n"
     "  On Error Resume Next\n"
     "  Dim z, nz\n"
     "  z = 5\n"
     "  z.Item(1) = 2: Out.Echo \"z\", Err.Number: Err.Clear\n"
     "  Set nz = Nothing\n"
     "  nz.Item(1) = 2: Out.Echo \"nz\", Err.Number: Err.Clear\n"
     "  nz(1) = 2: Out.Echo \"nz()\", Err.Number: Err.Clear\n"
     "  Set d.Item(\"x\") = 5: Out.Echo \"set\", Err.Number: Err.Clear\n"
     "  g.Nope(1) = 2: Out.Echo \"nope\", Err.Number: Err.Clear\n"
     "  On Error GoTo 0\n"
     "  On Error Resume Next\n"
     "  Set e = New Ender: Set e.owner = d\n"
     "  d.Item(\"e\") = e: Out.Echo \"let object\", Err.Number, TypeName(d(\"e\")): Err.Clear\n"
     "  On Error GoTo 0\n"
     "  Set e = Nothing: Set d = Nothing\n"
     "  For i = 1 To 1\n"
     "    Set dg = CreateObject(\"Scripting.Dictionary\")\n"
     "    Set e = New Ender: Set e.owner = dg: Set dg.Item(\"e\") = e: Set e = Nothing\n"
     "    dg(\"e\") = 1\n"
     "    Out.Echo \"after\", TypeName(dg)\n"
     "    Set dg = CreateObject(\"Scripting.Dictionary\")\n"
     "    Set e = New Ender: Set e.owner = dg: Set dg(\"f\") = e: Set e = Nothing\n"
     "    dg.Item(\"f\") = 2\n"
     "    Out.Echo \"after\", TypeName(dg)\n"
     "  Next\n"
     "End Sub\n"
     "T\n",
     "k1:2 1:10 1:t1 k0:1 2:20 2:t2 3:30 3:t3  8\n32768 Long\nTrue\nTrue True 11\nInteger "
     "7\nBox\nInteger\n0=0;set3;1=1;set3;2=4;set3; 4\nz 424\nnz 91\nnz() 91\nset 424\nnope 438\nlet object 438 "
     "Empty\nended, count 13\nended, count 1\nafter Nothing\nended, count 1\nafter Nothing\n"},
    // One site reading Item and Exists of a dictionary and of a class with
    // members of those names in turn, as numbers and not: an Integer, a
    // text, a Double, a missing key (added, Empty).
    {"ItemReadOfTwoKinds",
     "Class Bag\n"
     "  Public Function Item(k): Item = Len(k) * 100: End Function\n"
     "  Public Function Exists(k): Exists = k = \"x\": End Function\n"
     "End Class\n"
     "Sub T()\n"
     "  Dim objs(5), i, s, o, d\n"
     "  Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "  d(\"a\") = 1: d(\"b\") = \"t\": d(\"x\") = 2.5\n"
     "  Set objs(0) = d: Set objs(1) = New Bag: Set objs(2) = d: Set objs(3) = New Bag: Set objs(4) = d: Set objs(5) = "
     "d\n"
     "  For i = 0 To 5\n"
     "    Set o = objs(i)\n"
     "    s = s & (o.Item(\"a\") + 1) & \",\" & (o.Item(\"x\") * 2) & \",\" & o.Item(\"b\") & \",\" & o.Exists(\"x\") "
     "& \",\" & (o.Item(\"new\") + 1) & \" \"\n"
     "  Next\n"
     "  Out.Echo s, d.Count, d.Exists(\"new\")\n"
     "End Sub\n"
     "T\n",
     "2,5,t,True,1 101,200,100,True,301 2,5,t,True,1 101,200,100,True,301 2,5,t,True,1 2,5,t,True,1  4 True\n"},
    // Keys removed from the front, the middle and the end, comparing by
    // bytes and without case: the keys after them found by their texts,
    // by copies of their texts and by number, a missing one 32811.
    {"KeysRemoved",
     "Sub T()\n"
     "  Dim d, i, k, s, keys, m\n"
     "  For m = 0 To 1\n"
     "    Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "    d.CompareMode = m\n"
     "    For i = 1 To 40\n"
     "      d.Add \"K\" & i, i\n"
     "      d.Add i, \"n\" & i\n"
     "    Next\n"
     "    For i = 1 To 37 Step 3\n"
     "      If m = 1 Then k = \"k\" & i Else k = \"K\" & i\n"
     "      d.Remove k\n"
     "      d.Remove i + 1\n"
     "    Next\n"
     "    On Error Resume Next\n"
     "    d.Remove \"K1\": s = \"err\" & Err.Number & \" \": Err.Clear\n"
     "    On Error GoTo 0\n"
     "    keys = d.Keys\n"
     "    For i = 0 To UBound(keys) Step 7\n"
     "      k = keys(i)\n"
     "      s = s & k & \"=\" & d(k) & \",\" & d.Exists(k) & \" \"\n"
     "    Next\n"
     "    For i = 1 To 6\n"
     "      s = s & d.Exists(\"K\" & i) & d.Exists(i) & d.Exists(\"k\" & i) & \" \"\n"
     "    Next\n"
     "    d.Remove keys(0): d.Remove keys(UBound(keys))\n"
     "    d(\"K2\") = \"again\": d.Add \"new\", 0\n"
     "    k = d.Keys\n"
     "    s = s & d.Count & \" \" & k(0) & \" \" & k(d.Count - 1) & \" \" & d(\"K2\") & \" \" & d.Item(keys(1))\n"
     "    Out.Echo s\n"
     "    s = \"\"\n"
     "  Next\n"
     "End Sub\n"
     "T\n",
     "err32811 1=n1,True 6=n6,True K12=12,True K17=17,True 22=n22,True 27=n27,True K33=33,True K38=38,True "
     "FalseTrueFalse TrueFalseFalse TrueTrueFalse FalseTrueFalse TrueFalseFalse TrueTrueFalse 53 K2 new again "
     "again\nerr32811 1=n1,True 6=n6,True K12=12,True K17=17,True 22=n22,True 27=n27,True K33=33,True K38=38,True "
     "FalseTrueFalse TrueFalseTrue TrueTrueTrue FalseTrueFalse TrueFalseTrue TrueTrueTrue 53 K2 new again again\n"},
    // Keys added, counted, removed and renamed in turn (each mode): the order
    // of Keys, Items and For Each after many holes and their squeezing.
    {"KeysRemovedAndAddedInTurn",
     "Function Show(d)\n"
     "  Dim k, s\n"
     "  For Each k In d.Keys: s = s & k & \"=\" & d(k) & \" \": Next\n"
     "  Show = d.Count & \": \" & s\n"
     "End Function\n"
     "Sub T()\n"
     "  Dim d, i, m, seed, k, s, a, n\n"
     "  For m = 0 To 1\n"
     "    Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "    d.CompareMode = m\n"
     "    seed = 7\n"
     "    For i = 1 To 300\n"
     "      seed = (seed * 1103 + 12345) Mod 32749\n"
     "      k = \"k\" & (seed Mod 17)\n"
     "      If m = 1 And (seed Mod 3) = 0 Then k = UCase(k)\n"
     "      Select Case seed Mod 5\n"
     "      Case 0, 1\n"
     "        If d.Exists(k) Then d(k) = d(k) + 1 Else d.Add k, i\n"
     "      Case 2, 3\n"
     "        If d.Exists(k) Then d.Remove k\n"
     "      Case 4\n"
     "        If d.Exists(k) And Not d.Exists(k & \"r\") Then d.Key(k) = k & \"r\"\n"
     "      End Select\n"
     "      If i Mod 150 = 0 Then Out.Echo Show(d)\n"
     "    Next\n"
     "    a = d.Items: s = \"\"\n"
     "    For i = 0 To UBound(a): s = s & a(i) & \",\": Next\n"
     "    n = 0\n"
     "    For Each k In d: n = n + 1: Next\n"
     "    Out.Echo s, n\n"
     "  Next\n"
     "End Sub\n"
     "T\n",
     "17: k2r=9 k5r=15 k10r=16 k14r=23 k13r=22 k9r=32 k13=64 k12r=76 k1=81 k6r=94 k14=95 k4r=96 k4=106 k12=112 k7r=114 "
     "k11=115 k3r=129 \n"
     "21: k2r=9 k5r=15 k10r=16 k14r=23 k13r=22 k9r=32 k12r=76 k1r=81 k6r=94 k4r=96 k7r=114 k3r=129 k0r=179 k16r=201 "
     "k13=240 k12=244 k11r=259 k3=270 k8=281 k14=294 k15=298 \n"
     "9,15,16,23,22,32,76,81,94,96,114,129,179,201,240,244,259,270,281,294,298, 21\n"
     "17: k2r=9 k5r=15 k10r=16 k14r=23 k13r=22 k9r=32 k13=64 k12r=76 K1=81 K6r=94 K14=95 k4r=96 k4=106 K12=112 K7r=114 "
     "K11=115 k3r=129 \n"
     "21: k2r=9 k5r=15 k10r=16 k14r=23 k13r=22 k9r=32 k12r=76 k1r=81 K6r=94 k4r=96 K7r=114 k3r=129 k0r=179 k16r=201 "
     "k13=240 k12=244 k11r=259 K3=270 k8=281 k14=294 K15=298 \n"
     "9,15,16,23,22,32,76,81,94,96,114,129,179,201,240,244,259,270,281,294,298, 21\n"},
    // A third of the keys removed, then another third, the first third added
    // again, a rename and a key added again under the old name; then all but
    // one removed, CompareMode refused (5) until none is left.
    {"ManyHolesThenRenamesAndModes",
     "Function Show(d)\n"
     "  Dim k, s\n"
     "  For Each k In d.Keys: s = s & k & \"=\" & d(k) & \" \": Next\n"
     "  Show = d.Count & \": \" & s\n"
     "End Function\n"
     "Sub T()\n"
     "  Dim d, i, n, s, a\n"
     "  Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "  For i = 1 To 30: d.Add \"w\" & i, i: Next\n"
     "  For i = 1 To 30 Step 3: d.Remove \"w\" & i: Next\n"
     "  For i = 2 To 30 Step 3: d.Remove \"w\" & i: Next\n"
     "  For i = 1 To 30 Step 3: d(\"w\" & i) = -i: Next\n"
     "  d.Key(\"w3\") = \"three\": d.Add \"w3\", 0\n"
     "  n = 0: s = \"\"\n"
     "  For i = 1 To 30\n"
     "    If d.Exists(\"w\" & i) Then n = n + d(\"w\" & i) Else s = s & i & \",\"\n"
     "  Next\n"
     "  Out.Echo n, s, Show(d)\n"
     "  a = d.Keys\n"
     "  For i = 0 To 19: d.Remove a(i): Next\n"
     "  Out.Echo Show(d)\n"
     "  On Error Resume Next\n"
     "  d.CompareMode = 1: Out.Echo Err.Number: Err.Clear\n"
     "  d.Remove a(20): d.CompareMode = 1: Out.Echo Err.Number, d.Count, UBound(d.Keys)\n"
     "  d.Add \"Ab\", 1: d.Add \"aB\", 2: Out.Echo Err.Number, d.Exists(\"AB\"), d.Count\n"
     "End Sub\n"
     "T\n",
     "17 2,5,8,11,14,17,20,23,26,29, 21: three=3 w6=6 w9=9 w12=12 w15=15 w18=18 w21=21 w24=24 w27=27 w30=30 w1=-1 "
     "w4=-4 w7=-7 w10=-10 w13=-13 w16=-16 w19=-19 w22=-22 w25=-25 w28=-28 w3=0 \n"
     "1: w3=0 \n"
     "5\n"
     "0 0 -1\n"
     "457 True 1\n"},
    // Numbers of each type (1, 1.0 and CLng(1) one key, "1" another), Empty,
    // Null and objects removed and added again, renamed; For Each over Keys
    // (a copy) while each key is removed and another added.
    {"KeysOfEachKindRemoved",
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "Set o1 = CreateObject(\"Scripting.Dictionary\")\n"
     "Set o2 = CreateObject(\"Scripting.Dictionary\")\n"
     "d.Add 1, \"int\": d.Add \"1\", \"text\": d.Add Empty, \"empty\": d.Add Null, \"null\": d.Add o1, \"o1\": d.Add "
     "2.5, \"dbl\"\n"
     "d.Add o2, \"o2\": d.Add CLng(7), \"long\"\n"
     "On Error Resume Next\n"
     "d.Add CLng(1), \"x\": Out.Echo Err.Number: Err.Clear\n"
     "d.Remove 1.0: Out.Echo Err.Number, d.Exists(1), d.Exists(\"1\"), d.Exists(CLng(1))\n"
     "d.Remove 1: Out.Echo Err.Number: Err.Clear\n"
     "d.Remove o1: d.Remove Empty: Out.Echo d.Exists(o1), d.Exists(Empty), d.Exists(Null), d(o2), d.Count\n"
     "d.Add CLng(1), \"again\": d.Add Empty, \"e2\": d.Add o1, \"o1b\"\n"
     "d.Key(7) = \"seven\": d.Key(o2) = \"two\": Out.Echo d.Exists(o2), d(\"two\"), d(\"seven\")\n"
     "k = d.Keys: s = \"\"\n"
     "For i = 0 To UBound(k): s = s & TypeName(k(i)) & \":\" & d(k(i)) & \" \": Next\n"
     "Out.Echo s\n"
     "s = \"\"\n"
     "For Each k In d.Keys\n"
     "  If d.Exists(k) Then d.Remove k\n"
     "  d.Add \"n\" & d.Count, 1\n"
     "  s = s & d.Count & \" \"\n"
     "Next\n"
     "Out.Echo s & Join(d.Keys, \",\")\n",
     "457\n"
     "0 False True False\n"
     "32811\n"
     "False False True o2 5\n"
     "False o2 long\n"
     "String:text Null:null Double:dbl String:o2 String:long Long:again Empty:e2 Dictionary:o1b \n"
     "8 7 7 6 6 5 5 4 n7,n6,n5,n4\n"},
    // The items' Class_Terminate, run by Remove and RemoveAll, sees the
    // dictionary without them.
    {"ItemsEndedByRemove",
     "Class T\n"
     "  Public name, dict\n"
     "  Private Sub Class_Terminate()\n"
     "    Out.Echo \"end\", name, dict.Count, dict.Exists(\"a\"), dict.Exists(\"b\")\n"
     "  End Sub\n"
     "End Class\n"
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "Set t = New T: t.name = \"a\": Set t.dict = d: d.Add \"a\", t\n"
     "Set t = New T: t.name = \"b\": Set t.dict = d: d.Add \"b\", t\n"
     "Set t = Nothing\n"
     "d.Add \"c\", 3\n"
     "d.Remove \"a\"\n"
     "Out.Echo \"after\", d.Count, Join(d.Keys, \",\")\n"
     "d.RemoveAll\n"
     "Out.Echo \"after\", d.Count\n",
     "end a 2 False True\n"
     "after 2 b,c\n"
     "end b 0 False False\n"
     "after 0\n"},
    // d(k) = v after d.Exists(k) (the key found last, stored in place): the
    // old item's Class_Terminate, run once the new one is in, changes the
    // dictionary.
    {"ItemReplacedAfterExists",
     "Class T\n"
     "  Public name, dict\n"
     "  Private Sub Class_Terminate()\n"
     "    dict.Remove \"b\": dict.Add \"z\", name\n"
     "    Out.Echo \"end\", name, dict.Count, Join(dict.Keys, \",\")\n"
     "  End Sub\n"
     "End Class\n"
     "Sub Run()\n"
     "  Dim d, t, k, i\n"
     "  Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "  d.Add \"b\", 2\n"
     "  Set t = New T: t.name = \"a\": Set t.dict = d\n"
     "  k = \"a\": d.Add k, t: Set t = Nothing\n"
     "  For i = 1 To 2\n"
     "    If d.Exists(k) Then d(k) = i * 10\n"
     "    Out.Echo i, Join(d.Items, \",\")\n"
     "  Next\n"
     "End Sub\n"
     "Run\n",
     "end a 2 a,z\n"
     "1 10,a\n"
     "2 20,a\n"},
    // One d(k) site read as a number meets a dictionary, an array, a number
    // and Nothing in turn, its key a slot, a made text and a call: items
    // that are numbers and text, a missing key added, errors resumed.
    {"ElementSiteMeetsDictionaryAndOthers",
     "Function K(i): K = \"k\" & (i Mod 3): End Function\n"
     "Sub Run()\n"
     "  Dim a, d, arr(5), i, n, s, j\n"
     "  Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "  d(\"k0\") = 1: d(\"k1\") = 2.5: d(\"k2\") = \"7\"\n"
     "  For i = 0 To 5: arr(i) = i * 100: Next\n"
     "  n = 0\n"
     "  On Error Resume Next\n"
     "  For j = 0 To 11\n"
     "    Select Case j Mod 4\n"
     "    Case 0, 1: Set a = d\n"
     "    Case 2: a = arr\n"
     "    Case 3: If j = 7 Then Set a = Nothing Else a = 5\n"
     "    End Select\n"
     "    i = j Mod 3\n"
     "    n = n + a(\"k\" & i)\n"
     "    s = s & Err.Number & \":\" & n & \" \": Err.Clear\n"
     "    n = n + a(i)\n"
     "    s = s & Err.Number & \":\" & n & \" \": Err.Clear\n"
     "    n = n + a(K(j))\n"
     "    s = s & Err.Number & \":\" & n & \" \": Err.Clear\n"
     "  Next\n"
     "  Out.Echo s\n"
     "  Out.Echo d.Count, Join(d.Keys, \",\"), TypeName(d(0)), TypeName(d(2))\n"
     "End Sub\n"
     "Run\n",
     "0:1 0:1 0:2 0:4.5 0:4.5 0:7 13:7 0:207 13:207 13:207 13:207 13:207 0:209.5 0:209.5 0:212 0:219 0:219 0:226 "
     "13:226 0:226 13:226 91:226 91:226 91:226 0:233 0:233 0:240 0:241 0:241 0:242 13:242 0:342 13:342 13:342 13:342 "
     "13:342 \n"
     "6 k0,k1,k2,0,1,2 Empty Empty\n"},
    // Exists, d(k) and d.Item(k) of global names, each key a copy of an
    // array's text (the dictionary's own block), a number, Empty: a key
    // removed between Exists and d(k) (added again, Empty), then a dictionary
    // without case, a class with those members, Nothing (91) and a number
    // (424), errors resumed.
    {"GlobalSiteKeysOfEachKindAndObjectsInTurn",
     "Class Look\n"
     "  Public Function Exists(k): Exists = Not IsEmpty(k): End Function\n"
     "  Public Default Function Item(k): Item = 100: End Function\n"
     "End Class\n"
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "Set e = CreateObject(\"Scripting.Dictionary\"): e.CompareMode = 1\n"
     "Dim keys(4)\n"
     "keys(0) = \"k0\": keys(1) = \"k1\": keys(2) = \"K2\": keys(3) = 7: keys(4) = Empty\n"
     "For i = 0 To 4: d.Add keys(i), i + 1: e.Add UCase(keys(i)), (i + 1) * 10: Next\n"
     "n = 0: s = \"\"\n"
     "On Error Resume Next\n"
     "For i = 0 To 24\n"
     "  k = keys(i Mod 5)\n"
     "  If d.Exists(k) Then\n"
     "    If i = 7 Then d.Remove k\n"
     "    n = n + d(k) + d.Item(k)\n"
     "  End If\n"
     "  s = s & Err.Number & \":\" & n & \" \": Err.Clear\n"
     "  If i = 11 Then Set d = e\n"
     "  If i = 16 Then Set d = New Look\n"
     "  If i = 19 Then Set d = Nothing\n"
     "  If i = 21 Then d = 5\n"
     "Next\n"
     "Out.Echo s\n"
     "Out.Echo e.Count & \" \" & e.Exists(\"k2\") & e.Exists(7) & e.Exists(\"7\") & e(\"\")\n",
     "0:2 0:6 0:12 0:20 0:30 0:32 0:36 0:36 0:44 0:54 0:56 0:60 0:120 0:120 0:120 0:140 0:180 0:380 0:580 0:580 91:580 "
     "91:580 424:580 424:580 424:580 \n5 TrueFalseTrue50\n"},
    // d(k), Exists and Item of each copy of d.Keys: a key removed before its
    // turn (read adds it), one removed and added again, a number key.
    {"KeysCopiedFromTheDictionary",
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "For i = 1 To 6: d.Add \"w\" & i, i: Next\n"
     "d.Add 2.5, 100\n"
     "t = 0: s = \"\"\n"
     "ks = d.Keys\n"
     "For i = 0 To UBound(ks)\n"
     "  k = ks(i)\n"
     "  If k = \"w3\" Then d.Remove \"w4\"\n"
     "  If k = \"w5\" Then d.Remove k: d.Add k, 50\n"
     "  t = t + d(k)\n"
     "  If d.Exists(k) Then t = t + d.Item(k)\n"
     "  s = s & t & \" \"\n"
     "Next\n"
     "Out.Echo s & d.Count & \" \" & TypeName(d(\"w4\")) & d.Count\n",
     "2 6 12 12 112 124 324 7 Empty7\n"},
};
INSTANTIATE_TEST_SUITE_P(Dictionaries, CompiledMembers, ::testing::ValuesIn(kDictionaries),
                         [](const auto& i) { return std::string(i.param.name); });

const Case kBuiltins[] = {
    // The text is the caller's variable, passed by reference, and an
    // argument and the target of the same statement.
    {"MidAndReplaceOnAByReferenceText",
     "Sub Swap(t)\n  Dim i\n  For i = 1 To 1\n    t = Replace(t, \"a\", Mid(t, 3, 1)) & Len(t)\n  Next\nEnd Sub\n"
     "Sub T()\n  Dim s\n  s = \"abc\"\n  Swap s\n  Out.Echo s\nEnd Sub\nT",
     "cbc3\n"},
    // A later argument changes the variable of an earlier one (which it
    // sees) and the element of another (whose value was read before).
    {"ArgumentChangedByALaterOne",
     "Function Change(v): v = \"zzz\": Change = \"q\": End Function\n"
     "Sub T()\n  Dim t, a(1), i, r\n  t = \"abc\": a(0) = \"abc\"\n  For i = 1 To 1\n"
     "    r = Replace(t, \"a\", Change(t)) & \" \" & Replace(a(0), \"a\", Change(a(0))) & \" \" & a(0)\n"
     "  Next\n  Out.Echo r\nEnd Sub\nT",
     "zzz qbc zzz\n"},
    {"BuiltinRedefinedByExecuteGlobal",
     "Sub T()\n  Dim i, s\n  For i = 1 To 3\n    s = s & Len(\"abcd\") & UCase(\"x\")\n"
     "    If i = 1 Then ExecuteGlobal \"Function Len(x): Len = 7: End Function\"\n  Next\n  Out.Echo s\nEnd Sub\nT",
     "4X7X7X\n"},
    // A count the built-in does not take, and its own error, each resumed.
    {"BuiltinErrors",
     "Sub T()\n  On Error Resume Next\n  Dim i, s, x\n  For i = 1 To 1\n"
     "    x = Mid(\"abc\"): s = s & Err.Number: Err.Clear\n    x = Left(\"abc\", -1): s = s & \" \" & Err.Number\n"
     "  Next\n  Out.Echo s\nEnd Sub\nT",
     "450 5\n"},
};
INSTANTIATE_TEST_SUITE_P(Builtins, CompiledMembers, ::testing::ValuesIn(kBuiltins),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace compiled_members
