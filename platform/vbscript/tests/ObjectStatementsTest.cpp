// Object statements run by compiled bodies (each body here has a loop of
// its own, so it is compiled at its first run): Set of every kind of name
// from every kind of value, Is and Not ... Is, New. What a script sees is
// what the syntax tree gives for the same statements: the same values, the
// same Class_Initialize and Class_Terminate order, the same errors where
// they happen.
#include <gtest/gtest.h>

#include "ScriptOutput.h"

namespace object_statements {

using script_output::Case;

class ObjectStatements : public ::testing::TestWithParam<Case> {};

TEST_P(ObjectStatements, Prints) {
    EXPECT_EQ(script_output::Printed(GetParam().code, nullptr, true), GetParam().out) << GetParam().code;
}

const Case kCases[] = {
    // Set of a local from New, a variable, an element, a method's value, a
    // field read, Nothing; of a global from a procedure; a default property
    // read by Let of the object Set.
    {"SetTargetsAndSources",
     "Class Node\n"
     "  Public NextRec, tag\n"
     "  Public Function Self(): Set Self = Me: End Function\n"
     "  Public Default Property Get Value(): Value = \"v\" & tag: End Property\n"
     "End Class\n"
     "Dim g\n"
     "Sub T()\n"
     "  Dim a, b, arr(1), i, s\n"
     "  For i = 1 To 2\n"
     "    Set a = New Node: a.tag = i\n"
     "    Set b = a\n"
     "    Set arr(0) = b\n"
     "    Set b = arr(0).Self()\n"
     "    Set a.NextRec = New Node: a.NextRec.tag = \"n\" & i\n"
     "    Set b = a.NextRec\n"
     "    Set g = b\n"
     "    Set arr(1) = Nothing\n"
     "    Set b = arr(1)\n"
     "    s = s & a.tag & \" \" & g.tag & \" \" & TypeName(b) & \" \" & a & \" \" & (arr(0) Is a) & \";\"\n"
     "  Next\n"
     "  Out.Echo s\n"
     "End Sub\n"
     "T\n"
     "Out.Echo g.tag, TypeName(g)\n",
     "1 n1 Nothing v1 True;2 n2 Nothing v2 True;\n"
     "n2 Node\n"},
    // Set of a name that is a Property Set of Me's class, of a field by its
    // bare name, of a function's value, of a name not declared, of a ByRef
    // parameter (the caller's variable) and of a ByVal one (not).
    {"SetNamesOfEveryKind",
     "Class Box\n"
     "  Private inner\n"
     "  Public other\n"
     "  Property Set Held(o): Set inner = o: End Property\n"
     "  Property Get Held(): Set Held = inner: End Property\n"
     "  Sub Fill(o)\n"
     "    Dim k\n"
     "    For k = 1 To 1\n"
     "      Set Held = o\n"
     "      Set other = o\n"
     "    Next\n"
     "  End Sub\n"
     "End Class\n"
     "Function Pick(o)\n"
     "  Dim k\n"
     "  For k = 1 To 1: Set Pick = o: Next\n"
     "End Function\n"
     "Sub Swap(ByRef x, ByVal y)\n"
     "  Dim k\n"
     "  For k = 1 To 1\n"
     "    Set x = y\n"
     "    Set y = Nothing\n"
     "  Next\n"
     "End Sub\n"
     "Dim a, b, i\n"
     "Set a = New Box: Set b = New Box\n"
     "For i = 1 To 1\n"
     "  a.Fill b\n"
     "  Set c = Pick(a)\n"
     "Next\n"
     "Out.Echo a.Held Is b, a.other Is b, c Is a, TypeName(c)\n"
     "Swap a, b\n"
     "Out.Echo a Is b, TypeName(b)\n",
     "True True True Box\n"
     "True Box\n"},
    // Class_Terminate when the last reference goes: each record of a list
    // walked by Set p = p.NextRec ends as p leaves it, an object replaced by
    // New ends after the new one's Class_Initialize.
    {"TerminateOrder",
     "Dim log\n"
     "Class Rec\n"
     "  Public NextRec, id\n"
     "  Private Sub Class_Initialize(): log = log & \"+\": End Sub\n"
     "  Private Sub Class_Terminate(): log = log & \"-\" & id: End Sub\n"
     "End Class\n"
     "Sub T()\n"
     "  Dim head, p, i, r\n"
     "  Set head = Nothing\n"
     "  For i = 1 To 3\n"
     "    Set r = New Rec: r.id = i\n"
     "    Set r.NextRec = head\n"
     "    Set head = r\n"
     "  Next\n"
     "  Set r = Nothing\n"
     "  log = log & \"|\"\n"
     "  Set p = head\n"
     "  Set head = Nothing\n"
     "  Do While Not p Is Nothing\n"
     "    log = log & \"[\" & p.id\n"
     "    Set p = p.NextRec\n"
     "    log = log & \"]\"\n"
     "  Loop\n"
     "  log = log & \"|\"\n"
     "  Set p = New Rec: p.id = \"a\"\n"
     "  Set p = New Rec: p.id = \"b\"\n"
     "  log = log & \"|\"\n"
     "End Sub\n"
     "T\n"
     "Out.Echo log\n",
     "+++|[3-3][2-2][1-1]|++-a|-b\n"},
    // A value that is no object (424, the variable kept), a member missing
    // (438), a member of Nothing (91), a class that does not exist (506), a
    // constant (501), each resumed.
    {"SetErrorsResumed",
     "Class C\n"
     "  Public f\n"
     "End Class\n"
     "Sub T()\n"
     "  Dim x, y, i, s, n\n"
     "  On Error Resume Next\n"
     "  Set y = New C: y.f = 7\n"
     "  For i = 1 To 2\n"
     "    Set x = y\n"
     "    Set x = 5: s = s & Err.Number & \":\" & TypeName(x) & \" \": Err.Clear\n"
     "    Set x = y.f: s = s & Err.Number & \" \": Err.Clear\n"
     "    Set x = y.Missing: s = s & Err.Number & \" \": Err.Clear\n"
     "    Set n = Nothing\n"
     "    Set x = n.f: s = s & Err.Number & \":\" & TypeName(x) & \" \": Err.Clear\n"
     "    Set x = New Nowhere: s = s & Err.Number & \" \": Err.Clear\n"
     "    Set vbCrLf = y: s = s & Err.Number & \" \": Err.Clear\n"
     "  Next\n"
     "  Out.Echo s\n"
     "End Sub\n"
     "T\n",
     "424:C 424 438 91:C 506 501 424:C 424 438 91:C 506 501 \n"},
    // An error of a Set in a compiled procedure has the statement's line and column.
    {"SetErrorLine",
     "Sub T()\n"
     "  Dim x, i\n"
     "  For i = 1 To 3\n"
     "    Set x = New RegExp\n"
     "    If i = 2 Then Set x = i\n"
     "  Next\n"
     "End Sub\n"
     "T\n",
     "error 424 at 5:19"},
    // Is, Not ... Is and Not (... Is ...) of objects and Nothing; the left
    // operand taken before a call on the right clears its variable.
    {"IsComparisons",
     "Class C\n"
     "  Public id\n"
     "End Class\n"
     "Dim g\n"
     "Function Clear()\n"
     "  Set Clear = g\n"
     "  Set g = Nothing\n"
     "End Function\n"
     "Sub T()\n"
     "  Dim a, b, n, i, s\n"
     "  Set a = New C: Set b = New C: Set n = Nothing\n"
     "  For i = 1 To 2\n"
     "    s = s & (a Is b) & (a Is a) & (Not a Is b) & (Not (a Is a)) & (n Is Nothing) & (Nothing Is n) & \" \"\n"
     "    If Not a Is Nothing Then s = s & \"A\"\n"
     "    If b Is a Then s = s & \"B\"\n"
     "    Set g = a\n"
     "    s = s & (g Is Clear()) & TypeName(g) & \" \"\n"
     "    Set b = a\n"
     "  Next\n"
     "  Out.Echo s\n"
     "End Sub\n"
     "T\n",
     "FalseTrueTrueFalseTrueTrue ATrueNothing TrueTrueFalseFalseTrueTrue ABTrueNothing \n"},
    // Is of an operand that turns from an object to values and back within
    // one loop: 424 where it is no object, resumed.
    {"IsOfValuesResumed",
     "Sub T()\n"
     "  Dim v, o, i, s\n"
     "  On Error Resume Next\n"
     "  Set o = New RegExp\n"
     "  For i = 1 To 4\n"
     "    If i = 1 Then Set v = o\n"
     "    If i = 2 Then v = 5\n"
     "    If i = 3 Then v = Empty\n"
     "    If i = 4 Then Set v = Nothing\n"
     "    s = s & i & \":\" & (v Is o)\n"
     "    s = s & Err.Number & \" \": Err.Clear\n"
     "    If Not v Is Nothing Then s = s & \"in \"\n"
     "    s = s & Err.Number & \" \": Err.Clear\n"
     "  Next\n"
     "  Out.Echo s\n"
     "End Sub\n"
     "T\n",
     "1:True0 in 0 424 424 424 424 4:False0 0 \n"},
    // An error of Is at the top level has the statement's line and column.
    {"IsErrorLine",
     "Dim a, i\n"
     "Set a = Nothing\n"
     "For i = 1 To 3\n"
     "  If i = 3 Then a = 1\n"
     "  If a Is Nothing Then Out.Echo i\n"
     "Next\n",
     "1\n"
     "2\n"
     "error 424 at 5:3"},
    // Class_Initialize runs for each New; one that raises leaves the variable
    // as it was, resumed.
    {"NewRunsInitializeEachTime",
     "Dim made\n"
     "Class K\n"
     "  Public n\n"
     "  Private Sub Class_Initialize(): made = made + 1: n = made: End Sub\n"
     "End Class\n"
     "Class Bad\n"
     "  Private Sub Class_Initialize(): Err.Raise 5: End Sub\n"
     "End Class\n"
     "Sub T()\n"
     "  Dim k, i, s\n"
     "  On Error Resume Next\n"
     "  For i = 1 To 3\n"
     "    Set k = New K\n"
     "    s = s & k.n\n"
     "    Set k = New Bad\n"
     "    s = s & \" \" & Err.Number & TypeName(k) & \" \": Err.Clear\n"
     "  Next\n"
     "  Out.Echo s, made\n"
     "End Sub\n"
     "T\n",
     "1 5K 2 5K 3 5K  3\n"},
    // New of a class ExecuteGlobal defines only after the first pass.
    {"ClassDefinedLater",
     "Sub T()\n"
     "  Dim o, i, s\n"
     "  On Error Resume Next\n"
     "  For i = 1 To 3\n"
     "    Set o = Nothing\n"
     "    Set o = New Later\n"
     "    s = s & Err.Number & TypeName(o) & \" \": Err.Clear\n"
     "    If i = 1 Then ExecuteGlobal \"Class Later\" & vbCrLf & \"Public n\" & vbCrLf & \"End Class\"\n"
     "  Next\n"
     "  Out.Echo s\n"
     "End Sub\n"
     "T\n",
     "506Nothing 0Later 0Later \n"},
    // Set of a name Execute declares later, of a function ExecuteGlobal
    // defines anew.
    {"LateBoundNames",
     "Function Make(): Set Make = New RegExp: End Function\n"
     "Sub T()\n"
     "  Dim i, s\n"
     "  For i = 1 To 3\n"
     "    Set o = Make()\n"
     "    s = s & TypeName(o) & \" \"\n"
     "    If i = 1 Then ExecuteGlobal \"Class Q: End Class\" & vbCrLf & \"Function Make(): Set Make = New Q: End "
     "Function\"\n"
     "    If i = 2 Then Execute \"Dim o\"\n"
     "  Next\n"
     "  Out.Echo s, TypeName(o)\n"
     "End Sub\n"
     "T\n"
     "Out.Echo TypeName(o)\n",
     "IRegExp2 Q Q  Q\n"
     "Empty\n"},
    // One Set p = p.NextRec site meeting two classes, Set of a dictionary's
    // item by Item and by default member, Set of Me and of a field in a method.
    {"SiteMeetsSeveralKinds",
     "Class A\n"
     "  Public NextRec, tag\n"
     "End Class\n"
     "Class B\n"
     "  Public NextRec, tag\n"
     "  Public Default Property Get V(): V = \"b\" & tag: End Property\n"
     "  Function Link(n)\n"
     "    Dim i, p\n"
     "    For i = 1 To n\n"
     "      Set p = Me\n"
     "      Set NextRec = p.NextRec\n"
     "    Next\n"
     "    Set Link = p\n"
     "  End Function\n"
     "End Class\n"
     "Sub T()\n"
     "  Dim d, p, i, s, m, x\n"
     "  Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "  Set p = New A: p.tag = 1\n"
     "  Set p.NextRec = New B: p.NextRec.tag = 2\n"
     "  Set p.NextRec.NextRec = New A: p.NextRec.NextRec.tag = 3\n"
     "  Set p.NextRec.NextRec.NextRec = Nothing\n"
     "  d.Add \"k\", p.NextRec\n"
     "  Do Until p Is Nothing\n"
     "    s = s & p.tag\n"
     "    Set p = p.NextRec\n"
     "  Loop\n"
     "  For i = 1 To 2\n"
     "    Set m = d.Item(\"k\"): s = s & \" \" & m.tag & m\n"
     "    Set m = d(\"k\"): x = d(\"k\")\n"
     "    Set m = m.Link(2)\n"
     "    s = s & \" \" & TypeName(m) & x & TypeName(m.NextRec)\n"
     "  Next\n"
     "  Out.Echo s\n"
     "End Sub\n"
     "T\n",
     "123 2b2 Bb2A 2b2 Bb2A\n"},
    // Item and Exists of a key that is an element or a call: a dictionary's
    // (a missing key added, an index out of range resumed, the dictionary
    // held while a call for the key replaces its variable), and a class's
    // members of those names, which take the element by reference.
    {"KeyedByElements",
     "Class Shelf\n"
     "  Function Item(k): k = k & \"!\": Item = \"s\" & k: End Function\n"
     "  Function Exists(k): Exists = \"e\" & k: End Function\n"
     "End Class\n"
     "Dim names(2), d, e\n"
     "Function Swap()\n"
     "  Set d = e\n"
     "  Swap = \"a\"\n"
     "End Function\n"
     "Sub T()\n"
     "  Dim loc(1), i, s, o, sh\n"
     "  Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "  Set e = CreateObject(\"Scripting.Dictionary\")\n"
     "  d.Add \"a\", \"A\": d.Add \"b\", \"B\": e.Add \"a\", \"E\"\n"
     "  names(0) = \"a\": names(1) = \"b\": names(2) = \"z\"\n"
     "  loc(0) = \"b\": loc(1) = \"a\"\n"
     "  Set sh = New Shelf\n"
     "  On Error Resume Next\n"
     "  For i = 0 To 2\n"
     "    s = s & d.Item(names(i)) & d.Exists(loc(i Mod 2)) & d.Exists(names(i)) & \"|\"\n"
     "    s = s & sh.Item(names(i)) & sh.Exists(loc(i Mod 2)) & \"|\"\n"
     "    s = s & d.Item(names(i + 1)) & Err.Number & \" \": Err.Clear\n"
     "  Next\n"
     "  s = s & d.Count & d.Item(Swap()) & d.Item(names(0)) & d.Count & \" \" & names(0) & names(2)\n"
     "  Out.Echo s\n"
     "End Sub\n"
     "T\n",
     "ATrueTrue|sa!eb|B0 BTrueTrue|sb!ea|0 TrueTrue|sz!eb|3A2 a!z!\n"},
    // New of a class ExecuteGlobal defines anew with more members: the
    // next pass makes the new class's instances.
    {"ClassRedefined",
     "Class K\n"
     "  Public a\n"
     "End Class\n"
     "Sub T()\n"
     "  Dim o, i, s\n"
     "  On Error Resume Next\n"
     "  For i = 1 To 2\n"
     "    Set o = New K\n"
     "    o.a = 1: o.b = 2\n"
     "    s = s & Err.Number & \" \": Err.Clear\n"
     "    Set o = o.Self\n"
     "    s = s & Err.Number & TypeName(o) & \" \": Err.Clear\n"
     "    If i = 1 Then ExecuteGlobal \"Class K\" & vbCrLf & \"Public a, b\" & vbCrLf & \"Function Self(): Set Self = "
     "Me: End Function\" & vbCrLf & \"End Class\"\n"
     "  Next\n"
     "  Out.Echo s\n"
     "End Sub\n"
     "T\n",
     "438 438K 0 0K \n"},
    // Set of an element or a variable read where it is: into itself, a name made by it, a
    // constant (501), an element out of bounds (9), a value that is no object (424), the old object's
    // Class_Terminate seeing the variable as it is then.
    {"SetOfAValueReadInPlace",
     "s = \"\"\n"
     "Class T\n"
     "  Public N\n"
     "  Private Sub Class_Terminate: s = s & \" term\" & N & TypeName(g): End Sub\n"
     "End Class\n"
     "Const K = 1\n"
     "Dim arr(2), g\n"
     "Set arr(0) = New T: arr(0).N = 0\n"
     "Set arr(1) = New T: arr(1).N = 1\n"
     "arr(2) = 5\n"
     "For i = 1 To 2\n"
     "  Set g = arr(0)\n"
     "  Set g = g\n"
     "  s = s & \" a\" & g.N\n"
     "  Set arr(0) = Nothing\n"
     "  Set g = arr(1)\n"
     "  s = s & \" b\" & g.N\n"
     "  Set fresh = arr(i - 1)\n"
     "  s = s & \" c\" & TypeName(fresh)\n"
     "  On Error Resume Next\n"
     "  Err.Clear: Set g = arr(2): s = s & \" e\" & Err.Number & TypeName(g)\n"
     "  Err.Clear: Set K = arr(1): s = s & \" e\" & Err.Number\n"
     "  Err.Clear: Set arr(9) = g: s = s & \" e\" & Err.Number\n"
     "  On Error GoTo 0\n"
     "  Set arr(0) = New T: arr(0).N = 10 + i\n"
     "Next\n"
     "Set g = Nothing\n"
     "Out.Echo s\n",
     " a0 term0Empty b1 cNothing e424T e501 e9 a11 term11Empty b1 cT e424T e501 e9\n"},
    // A value that is no object is 424 before the name is looked at (500 once it is an object).
    {"SetInPlaceOfNoObjectBeforeTheName",
     "Option Explicit\n"
     "Dim a(1), s\n"
     "Set a(0) = New RegExp\n"
     "Sub Run()\n"
     "  Dim i\n"
     "  For i = 1 To 1\n"
     "    On Error Resume Next\n"
     "    Err.Clear: Set undeclared = a(1): s = s & \" e\" & Err.Number\n"
     "    Err.Clear: Set undeclared = a(0): s = s & \" e\" & Err.Number\n"
     "  Next\n"
     "End Sub\n"
     "Run\n"
     "Out.Echo s\n",
     " e424 e500\n"},
    // Set of an element at an index that is a global's name holding each
    // kind of value (an Integer or Long read where it is, any other by the
    // general rules: rounded, converted, out of bounds, Null).
    {"SetFromAnElementAtANamesIndexOfEachKind",
     "Class Box\n"
     "  Public Tag\n"
     "End Class\n"
     "Dim boxes(3), k\n"
     "For j = 0 To 3\n"
     "  Set boxes(j) = New Box: boxes(j).Tag = \"b\" & j\n"
     "Next\n"
     "Function Two(): Two = 2: End Function\n"
     "On Error Resume Next\n"
     "For Each k In Array(0, 3, CLng(1), 1.5, 2.5, \"2\", Empty, True, 4, -1, Null)\n"
     "  Err.Clear\n"
     "  Set x = Nothing\n"
     "  Set x = boxes(k)\n"
     "  If x Is Nothing Then Out.Echo TypeName(k), Err.Number Else Out.Echo TypeName(k), x.Tag, Err.Number\n"
     "Next\n"
     "k = 1\n"
     "For j = 1 To 2\n"
     "  Set x = boxes(k)\n"
     "  Out.Echo x.Tag\n"
     "  k = k + 1\n"
     "Next\n",
     "Integer b0 0\n"
     "Integer b3 0\n"
     "Long b1 0\n"
     "Double b2 0\n"
     "Double b2 0\n"
     "String b2 0\n"
     "Empty b0 0\n"
     "Boolean 9\n"
     "Integer 9\n"
     "Integer 9\n"
     "Null 94\n"
     "b1\n"
     "b2\n"},
    // Instances made and ended in turn, of classes of as many fields (the
    // block of one ended taken by the next): every field Empty, an array field
    // made anew, an instance still held keeping its own.
    {"InstancesStartEmptyWhereBlocksAreReused",
     "Class A\n"
     "  Public p, q, r\n"
     "  Public arr(2)\n"
     "  Public Sub Fill(n): p = n: q = \"t\" & n: Set r = Me: arr(1) = n: End Sub\n"
     "End Class\n"
     "Class B\n"
     "  Public x, y, z, w\n"
     "End Class\n"
     "Dim s, i, o, b, keep(2)\n"
     "For i = 1 To 3\n"
     "  Set o = New A\n"
     "  s = s & TypeName(o.p) & TypeName(o.q) & TypeName(o.r) & UBound(o.arr) & TypeName(o.arr(1)) & \" \"\n"
     "  o.Fill i\n"
     "  If i = 2 Then Set keep(0) = o\n"
     "  Set o.r = Nothing\n"
     "  Set o = Nothing\n"
     "  Set b = New B\n"
     "  s = s & TypeName(b.x) & TypeName(b.w) & \";\"\n"
     "  b.x = i: b.w = Array(i)\n"
     "  Set b = Nothing\n"
     "Next\n"
     "Out.Echo s & \" \" & keep(0).p & keep(0).q & keep(0).arr(1)\n",
     "EmptyEmptyEmpty2Empty EmptyEmpty;EmptyEmptyEmpty2Empty EmptyEmpty;EmptyEmptyEmpty2Empty EmptyEmpty; 2t22\n"},
    // Set of an object into an element: from a local, a global, Nothing; at a
    // global's index, a Double's and a text's; into an array shared with a copy,
    // out of bounds (9), of a value that is no object (424, the element kept),
    // of a by-reference parameter bound to the element itself (its object
    // held by the element alone) and to another, into a field's
    // array; the old object's Class_Terminate seeing the element's new value
    // and storing into it.
    {"SetOfObjectsIntoElements",
     "Dim log, slots(3), copy, g, k\n"
     "Class T\n"
     "  Public N\n"
     "  Private Sub Class_Terminate\n"
     "    log = log & \" end\" & N & \":\" & TypeName(slots(0))\n"
     "    If N = 7 Then Set slots(0) = New T: slots(0).N = 70\n"
     "  End Sub\n"
     "End Class\n"
     "Class Q\n"
     "  Private items(2)\n"
     "  Public Sub Put(i, o): Set items(i) = o: End Sub\n"
     "  Public Sub Drop(i): Set items(i) = Nothing: End Sub\n"
     "  Public Function At(i): Set At = items(i): End Function\n"
     "End Class\n"
     "Sub PutRef(x)\n"
     "  Set slots(0) = x\n"
     "End Sub\n"
     "Sub PutSame(x)\n"
     "  Set slots(1) = x\n"
     "End Sub\n"
     "Sub Run()\n"
     "  Dim a, i, qq\n"
     "  For i = 1 To 2\n"
     "    Set a = New T: a.N = i\n"
     "    Set slots(0) = a\n"
     "    Set a = Nothing\n"
     "    log = log & \" [\" & slots(0).N\n"
     "    Set slots(0) = Nothing\n"
     "    log = log & \"]\"\n"
     "    Set g = New T: g.N = 10 + i: k = 1\n"
     "    Set slots(k) = g\n"
     "    Set g = Nothing\n"
     "    copy = slots\n"
     "    Set slots(1) = New T: slots(1).N = 20 + i\n"
     "    log = log & \" c\" & copy(1).N & \"/\" & slots(1).N\n"
     "    copy = Empty\n"
     "    On Error Resume Next\n"
     "    Err.Clear: Set slots(5) = slots(1): log = log & \" e\" & Err.Number\n"
     "    Err.Clear: Set slots(2) = 5: log = log & \" e\" & Err.Number & TypeName(slots(2))\n"
     "    Err.Clear: Set slots(k) = k: log = log & \" e\" & Err.Number & slots(1).N\n"
     "    On Error GoTo 0\n"
     "    PutSame slots(1)\n"
     "    log = log & \" p\" & slots(1).N\n"
     "    PutRef slots(1)\n"
     "    log = log & \" r\" & slots(0).N & \"/\" & slots(1).N\n"
     "    Set slots(0.6) = Nothing\n"
     "    Set slots(\"0\") = Nothing\n"
     "    log = log & \" d\" & TypeName(slots(1))\n"
     "    Set a = New T: a.N = 7\n"
     "    Set slots(0) = a: Set a = Nothing\n"
     "    Set slots(0) = Nothing\n"
     "    log = log & \" s\" & slots(0).N\n"
     "    Set slots(0) = Nothing\n"
     "    Set qq = New Q\n"
     "    Set a = New T: a.N = 30 + i\n"
     "    qq.Put 2, a: Set a = Nothing\n"
     "    log = log & \" q\" & qq.At(2).N\n"
     "    qq.Drop 2\n"
     "    log = log & \" |\"\n"
     "  Next\n"
     "End Sub\n"
     "Run\n"
     "Out.Echo log\n",
     " [1 end1:Nothing] c11/21 end11:Nothing e9 e424Empty e42421 p21 r21/21 end21:Nothing dNothing end7:Nothing s70 "
     "end70:Nothing q31 end31:Nothing | [2 end2:Nothing] c12/22 end12:Nothing e9 e424Empty e42422 p22 r22/22 "
     "end22:Nothing dNothing end7:Nothing s70 end70:Nothing q32 end32:Nothing |\n"},
    // A class defined again by ExecuteGlobal: an instance made before keeps
    // the name and members it was made with.
    {"InstancesOutliveTheirClassRedefined",
     "Class MyRec\n"
     "  Public v\n"
     "  Function Who(): Who = \"old\" & v: End Function\n"
     "End Class\n"
     "Dim a, b, s, i\n"
     "Set a = New MyRec: a.v = 1\n"
     "ExecuteGlobal \"Class MYREC\" & vbCrLf & \"Public v, w\" & vbCrLf & \"Function Who(): Who = \"\"new\"\" & v & w: "
     "End Function\" & vbCrLf & \"End Class\"\n"
     "Set b = New MyRec: b.v = 2: b.w = 3\n"
     "For i = 1 To 2\n"
     "  s = s & TypeName(a) & a.Who() & \" \" & TypeName(b) & b.Who() & \";\"\n"
     "  Set a = New MyRec\n"
     "  a.v = 4\n"
     "Next\n"
     "Out.Echo s\n",
     "MyRecold1 MYRECnew23;MYRECnew4 MYRECnew23;\n"},
    // An error in Class_Initialize fails the New (the variable kept, the
    // instance ended with its Class_Terminate, whose own error reaches no one);
    // the next instances start Empty.
    {"ErrorsInClassInitializeAndTerminate",
     "Dim log, x, i\n"
     "Class Bad\n"
     "  Public f, g\n"
     "  Private Sub Class_Initialize\n"
     "    f = \"set\"\n"
     "    If log = \"\" Then Err.Raise 5\n"
     "    g = 1 / 0\n"
     "  End Sub\n"
     "  Private Sub Class_Terminate\n"
     "    log = log & \" term\" & f\n"
     "    Err.Raise 6\n"
     "  End Sub\n"
     "End Class\n"
     "Class Good\n"
     "  Public f, g\n"
     "End Class\n"
     "On Error Resume Next\n"
     "For i = 1 To 2\n"
     "  Set x = New Good: x.f = \"kept\"\n"
     "  Err.Clear\n"
     "  Set x = New Bad\n"
     "  log = log & \" e\" & Err.Number & TypeName(x) & x.f\n"
     "  Err.Clear\n"
     "  Set x = New Good\n"
     "  log = log & \" n\" & Err.Number & TypeName(x) & TypeName(x.f)\n"
     "  Set x = Nothing\n"
     "  log = log & \" z\" & Err.Number\n"
     "Next\n"
     "Out.Echo log\n",
     " termset e5Goodkept n0GoodEmpty z0 termset e11Goodkept n0GoodEmpty z0\n"},
    // Set of a dictionary's item d(k), into a local and a global, one site meeting in turn items
    // that are objects, Nothing, a number (424, resumed), a missing key (added, then 424), a key of
    // another number subtype, a CompareMode 1 dictionary, the dictionary itself as its own item, an
    // array of objects and a class of the script whose default member takes the key, a key whose
    // evaluation changes what the name holds (the dictionary it holds then is the one looked in); the
    // old object ending (its Class_Terminate) after the new one is in.
    {"SetOfADictionarysItem",
     "Dim log\n"
     "Class T\n"
     "  Public n\n"
     "  Private Sub Class_Terminate\n"
     "    log = log & \" ~\" & n\n"
     "  End Sub\n"
     "End Class\n"
     "Class Own\n"
     "  Public Default Function Pick(k)\n"
     "    Set Pick = New T: Pick.n = \"own\" & k\n"
     "  End Function\n"
     "End Class\n"
     "Function Made(n)\n"
     "  Set Made = New T: Made.n = n\n"
     "End Function\n"
     "Function Swap(i)\n"
     "  Set d = c\n"
     "  If i = 1 Then Swap = \"Up\" Else Swap = \"a\"\n"
     "End Function\n"
     "Function Walk(d, keys)\n"
     "  Dim k, x\n"
     "  On Error Resume Next\n"
     "  For Each k In keys\n"
     "    Err.Clear\n"
     "    Set x = d(k)\n"
     "    log = log & \" \" & k & \":\" & Err.Number & TypeName(x)\n"
     "    If TypeName(x) = \"T\" Then log = log & x.n\n"
     "  Next\n"
     "  Walk = log\n"
     "End Function\n"
     "Dim d, c, g, i, arr, w, keep\n"
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "d.Add \"a\", Made(\"A\"): d.Add 2, Made(\"B\"): d.Add \"z\", Nothing: d.Add \"n\", 5\n"
     "d.Add \"me\", d\n"
     "Set c = CreateObject(\"Scripting.Dictionary\")\n"
     "c.CompareMode = 1\n"
     "c.Add \"Up\", Made(\"C\")\n"
     "arr = Array(Made(\"E0\"), Made(\"E1\"))\n"
     "On Error Resume Next\n"
     "Walk d, Array(\"a\", 2, CLng(2), 2.0, \"z\", \"n\", \"gone\", \"a\")\n"
     "Out.Echo log, d.Count, IsEmpty(d(\"gone\"))\n"
     "log = \"\"\n"
     "Walk c, Array(\"UP\", \"up\")\n"
     "Walk arr, Array(1, 0)\n"
     "Walk New Own, Array(\"q\")\n"
     "Out.Echo log\n"
     "log = \"\"\n"
     "For i = 1 To 3\n"
     "  Set g = d(\"a\")\n"
     "  Set g = d(2)\n"
     "  log = log & \" \" & g.n\n"
     "  Set w = d(\"me\")\n"
     "  Set d = w(\"me\")\n"
     "Next\n"
     "Out.Echo log, TypeName(d), d.Count\n"
     "Set keep = d\n"
     "On Error Resume Next\n"
     "For i = 1 To 2\n"
     "  Err.Clear\n"
     "  Set g = Nothing\n"
     "  Set g = d(Swap(i))\n"
     "  Out.Echo i, Err.Number, TypeName(g), keep.Count, c.Count, keep.Exists(\"Up\"), keep.Exists(\"a\")\n"
     "  Set g = arr(Swap(i) = \"a\")\n"
     "  Out.Echo Err.Number, g.n\n"
     "  Set d = keep\n"
     "Next\n"
     "On Error GoTo 0\n"
     "Set g = c(\"UP\")\n"
     "c.Remove \"Up\"\n"
     "log = \"\"\n"
     "Set g = Nothing\n"
     "Out.Echo log, c.Count\n"
     "keep.Remove \"me\"\n", // (the dictionary no longer holds itself, so it ends)
     " a:0TA 2:0TB 2:0TB 2:0TB z:0Nothing n:424Nothing gone:424Nothing a:0TA 6 True\n"
     " UP:0TC up:0TC 1:0TE1 0:0TE0 q:0Townq ~ownq\n"
     " B B B Dictionary 6\n"
     "1 0 T 6 1 False True\n"
     "0 E0\n"
     "2 424 Nothing 6 2 False True\n"
     " ~C 1\n"},
    // Set between fields named bare in the methods of two instances called
    // in turn (each call's names bound to its own instance's fields), locals
    // and fields read from and written to; a Set over a field whose object
    // ends there, its Class_Terminate reading the field (Empty while the old
    // object ends); a Set of a name that is a Property Set of Me's class.
    {"SetFieldsOfInstancesInTurn",
     "Dim log, lists(1)\n"
     "Class Rec\n"
     "  Public NextRec, id\n"
     "  Private Sub Class_Terminate(): log = log & \"-\" & id & lists(0).HeadName & lists(1).HeadName: End Sub\n"
     "End Class\n"
     "Class List\n"
     "  Private mHead, mSpare\n"
     "  Public name\n"
     "  Private Sub Class_Initialize(): Set mHead = Nothing: End Sub\n"
     "  Public Property Get HeadName()\n"
     "    If Not IsObject(mHead) Then\n"
     "      HeadName = \"?\"\n"
     "    ElseIf mHead Is Nothing Then\n"
     "      HeadName = \".\"\n"
     "    Else\n"
     "      HeadName = mHead.id\n"
     "    End If\n"
     "  End Property\n"
     "  Public Property Set Spare(o): Set mSpare = o: log = log & \"s\" & name & o.id: End Property\n"
     "  Public Sub Push(c)\n"
     "    Set c.NextRec = mHead\n"
     "    Set mHead = c\n"
     "  End Sub\n"
     "  Public Function Pop()\n"
     "    Dim top\n"
     "    Set top = mHead\n"
     "    Set mHead = mHead.NextRec\n"
     "    Set Pop = top\n"
     "  End Function\n"
     "  Public Sub DropTop()\n"
     "    Set mHead = mHead.NextRec\n"
     "  End Sub\n"
     "  Public Sub KeepSpare()\n"
     "    Set Spare = mHead\n"
     "  End Sub\n"
     "  Public Function Ids()\n"
     "    Dim cur\n"
     "    Set cur = mHead\n"
     "    Do Until cur Is Nothing\n"
     "      Ids = Ids & cur.id\n"
     "      Set cur = cur.NextRec\n"
     "    Loop\n"
     "  End Function\n"
     "End Class\n"
     "Sub T()\n"
     "  Dim i, r\n"
     "  Set lists(0) = New List: lists(0).name = \"a\"\n"
     "  Set lists(1) = New List: lists(1).name = \"b\"\n"
     "  For i = 1 To 8\n"
     "    Set r = New Rec: r.id = i\n"
     "    lists(i Mod 2).Push r\n"
     "  Next\n"
     "  Set r = Nothing\n"
     "  log = log & lists(0).Ids() & \" \" & lists(1).Ids() & \" \"\n"
     "  For i = 0 To 3\n"
     "    Set r = lists(i Mod 2).Pop()\n"
     "    log = log & \"[\" & r.id & \"]\"\n"
     "  Next\n"
     "  Set r = Nothing\n"
     "  log = log & \" \" & lists(0).Ids() & \" \" & lists(1).Ids() & \" \"\n"
     "  For i = 0 To 1\n"
     "    lists(i).DropTop\n"
     "    log = log & \"|\"\n"
     "  Next\n"
     "  lists(0).KeepSpare: lists(1).KeepSpare\n"
     "  For i = 0 To 1\n"
     "    lists(i).DropTop\n"
     "    log = log & \"|\"\n"
     "  Next\n"
     "  log = log & \" \" & lists(0).Ids() & \" \" & lists(1).Ids()\n"
     "End Sub\n"
     "T\n"
     "Out.Echo log\n",
     "8642 7531 [8]-865[7]-745[6]-643[5]-543 42 31 -4?3|-32?|sa2sb1||  \n"},
    // Set of fields and globals by bare name from parameters, fields and
    // globals in a method; a Set of a value that is no object in a method,
    // resumed by its caller's On Error Resume Next (the field kept); names
    // declared anew by ExecuteGlobal between the calls.
    {"SetNamesInMethodsResumed",
     "Dim g, h, s\n"
     "Class Box\n"
     "  Public v, other\n"
     "  Public Sub Take(o)\n"
     "    Set other = o\n"
     "    Set g = other\n"
     "    Set h = g\n"
     "  End Sub\n"
     "  Public Sub Bad()\n"
     "    Set other = v\n"
     "    s = s & \"not here\"\n"
     "  End Sub\n"
     "End Class\n"
     "Sub Caller(b, c)\n"
     "  On Error Resume Next\n"
     "  b.Bad\n"
     "  s = s & Err.Number & \" \" & TypeName(b.other) & \" \"\n"
     "  Err.Clear\n"
     "End Sub\n"
     "Sub T()\n"
     "  Dim a, b, c, i\n"
     "  Set a = New Box: a.v = 1\n"
     "  Set b = New Box: b.v = 2\n"
     "  For i = 1 To 3\n"
     "    a.Take b\n"
     "    s = s & (g Is b) & (h Is b) & (a.other Is b) & \" \"\n"
     "    b.Take a\n"
     "    s = s & (g Is a) & (h Is a) & (b.other Is a) & \" \"\n"
     "    If i = 2 Then ExecuteGlobal \"Dim g2: Set g2 = Nothing\"\n"
     "    Caller a, c\n"
     "  Next\n"
     "  Set c = a\n"
     "  c.v = Empty\n"
     "  Caller c, Nothing\n"
     "  Set c = Nothing\n"
     "  Set a.other = Nothing: Set b.other = Nothing\n"
     "  Out.Echo s, TypeName(g2), TypeName(c)\n"
     "End Sub\n"
     "T\n",
     "TrueTrueTrue TrueTrueTrue 424 Box TrueTrueTrue TrueTrueTrue 424 Box TrueTrueTrue TrueTrueTrue 424 Box 424 Box  "
     "Nothing Nothing\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ObjectStatements, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace object_statements
