// Member sites bound to the member they found for one class (a public
// method, Property Get or field), met again by instances of that class, of
// other classes, of the class defined anew, and by values that are no
// instance at all: each time what the member means for that object, as a
// site that finds it anew gives it.
#include <gtest/gtest.h>

#include <string>

#include "ScriptOutput.h"

namespace member_sites {

using script_output::Case;

// Runs small VBScript programs that evaluate the same member expressions repeatedly, and compares
// what they print with fixed text. The fixture holds no state of its own: a Case brings the
// script, its expected output and a name, and GetParam hands it to the test body. Because the
// scripts loop, a later pass meets an expression that an earlier pass has already run, often with
// a different object in the variable; a script without repetition would show only the first
// lookup. Scripts that provoke errors resume them and print Err.Number, so failures are compared
// as text as well.
class MemberSites : public ::testing::TestWithParam<Case> {};

// The whole output is one string, so the order of lines is checked along with the values. In
// ObjectEndedInsideItsOwnCall that order is the point: Drop clears g, the last variable holding
// the object, yet still prints Name, and "end 1" follows only when the call is over. With g.Gone()
// as an argument, "end 4" comes before "value 8", because the object ends when the call returns
// and the Echo that uses its result runs afterwards.
TEST_P(MemberSites, Prints) {
    // PrintedOnLargeStack is used because DepthLimitThroughABoundSite recurses deeply: Down(399)
    // makes 400 nested calls and returns 399, while Down(400) needs one more, raises error 28 and
    // leaves r at -1. The 5 that follows the failed 1000 shows that the depth is unwound after an
    // error. The comparison is exact, down to spaces and the final newline: an Empty result prints
    // as nothing, which gives the two spaces in "0  11 23". The script is streamed so that a
    // mismatch shows its source.
    EXPECT_EQ(script_output::PrintedOnLargeStack(GetParam().code), GetParam().out) << GetParam().code;
}

// The order of objects in a script's loop matters: a, a2, b, b, a, b, a2 repeats a class,
// switches, then returns. Assigning to B's method Size gives 450 and changes nothing, while a ends
// with 5 and a2 with 7, their last passes. In Total, a failed read skips the whole assignment, so
// t keeps its sum: 1 + 2 + 1 + 40 + 2 + 200, then 91 and 424 add nothing, then 1 makes 247. An
// error inside a method also leaves its earlier effects: Div(0) takes Count from 22 to 23 and
// never reaches the + 10.
const Case kSites[] = {
    {"FieldAndMethodOfOneNameAtEachSite",
     "Class A\n"
     "  Public Size\n"
     "End Class\n"
     "Class B\n"
     "  Public Function Size(): Size = \"method\": End Function\n"
     "End Class\n"
     "Set a = New A: Set a2 = New A: Set b = New B\n"
     "On Error Resume Next\n"
     "n = 0\n"
     "For Each o In Array(a, a2, b, b, a, b, a2)\n"
     "  n = n + 1\n"
     "  Err.Clear\n"
     "  o.Size = n\n"
     "  r = Err.Number\n"
     "  Out.Echo TypeName(o), o.Size, Len(o.Size), r\n"
     "Next\n"
     "Out.Echo a.Size, a2.Size\n",
     "A 1 1 0\n"
     "A 2 1 0\n"
     "B method 6 450\n"
     "B method 6 450\n"
     "A 5 1 0\n"
     "B method 6 450\n"
     "A 7 1 0\n"
     "5 7\n"},
    {"ClassRedefinedWhileSitesAreBound",
     "Class K\n"
     "  Public V\n"
     "  Public Function M(x): M = x + 1: End Function\n"
     "End Class\n"
     "Set k = New K: k.V = 1\n"
     "For i = 1 To 5\n"
     "  If i = 3 Then\n"
     "    Set old = k\n"
     "    ExecuteGlobal \"Class K\" & vbCrLf & \"Public Function V(): V = 42: End Function\" & vbCrLf & \"Public "
     "Function M(x): M = x * 10: End Function\" & vbCrLf & \"End Class\"\n"
     "    Set k = New K\n"
     "  End If\n"
     "  Out.Echo i, k.V, k.M(i), k.V + 1\n"
     "Next\n"
     "Out.Echo old.V, old.M(2)\n",
     "1 1 2 2\n"
     "2 1 3 2\n"
     "3 42 30 43\n"
     "4 42 40 43\n"
     "5 42 50 43\n"
     "1 3\n"},
    {"ObjectEndedInsideItsOwnCall",
     "Class T\n"
     "  Public Name\n"
     "  Public Sub Drop()\n"
     "    Set g = Nothing\n"
     "    Out.Echo \"dropped\", Name\n"
     "  End Sub\n"
     "  Public Function Gone()\n"
     "    Set g = Nothing\n"
     "    Gone = Name * 2\n"
     "  End Function\n"
     "  Private Sub Class_Terminate: Out.Echo \"end\", Name: End Sub\n"
     "End Class\n"
     "For i = 1 To 3\n"
     "  Set g = New T: g.Name = i\n"
     "  g.Drop\n"
     "  Out.Echo \"after\", i\n"
     "Next\n"
     "For i = 4 To 5\n"
     "  Set g = New T: g.Name = i\n"
     "  Out.Echo \"value\", g.Gone()\n"
     "Next\n",
     "dropped 1\n"
     "end 1\n"
     "after 1\n"
     "dropped 2\n"
     "end 2\n"
     "after 2\n"
     "dropped 3\n"
     "end 3\n"
     "after 3\n"
     "end 4\n"
     "value 8\n"
     "end 5\n"
     "value 10\n"},
    {"ErrorsInsideBoundMethodsResumedByTheCaller",
     "Class E\n"
     "  Public Count\n"
     "  Public Function Div(x): Count = Count + 1: Div = 10 / x: Count = Count + 10: End Function\n"
     "  Public Sub Go(x): Count = Count + 1: y = 10 / x: Count = Count + 10: End Sub\n"
     "End Class\n"
     "Set e = New E: e.Count = 0\n"
     "On Error Resume Next\n"
     "For Each x In Array(2, 0, 5)\n"
     "  Err.Clear\n"
     "  r = Empty\n"
     "  r = e.Div(x)\n"
     "  Out.Echo x, r, Err.Number, e.Count\n"
     "  Err.Clear\n"
     "  e.Go x\n"
     "  Out.Echo x, Err.Number, e.Count\n"
     "Next\n",
     "2 5 0 11\n"
     "2 0 22\n"
     "0  11 23\n"
     "0 11 24\n"
     "5 2 0 35\n"
     "5 0 46\n"},
    {"NothingAndNumbersAtBoundSites",
     "Class A\n"
     "  Public F\n"
     "  Public Function M(): M = \"m\": End Function\n"
     "End Class\n"
     "Set a = New A: a.F = 1\n"
     "On Error Resume Next\n"
     "For Each o In Array(a, Nothing, a, 5, a)\n"
     "  Err.Clear\n"
     "  r = o.M()\n"
     "  e1 = Err.Number: Err.Clear\n"
     "  s = o.F\n"
     "  e2 = Err.Number: Err.Clear\n"
     "  o.F = 3\n"
     "  e3 = Err.Number: Err.Clear\n"
     "  o.M\n"
     "  Out.Echo r, e1, s, e2, e3, Err.Number\n"
     "  r = Empty: s = Empty\n"
     "Next\n",
     "m 0 1 0 0 0\n"
     " 91  91 91 91\n"
     "m 0 3 0 0 0\n"
     " 424  424 424 424\n"
     "m 0 3 0 0 0\n"},
    {"ArgumentsByReferenceThroughBoundSites",
     "Class C\n"
     "  Public F\n"
     "  Public Sub Inc(n): n = n + 1: End Sub\n"
     "  Public Sub IncVal(ByVal n): n = n + 1: End Sub\n"
     "  Public Sub Both(a, b): a = a + 1: b = b + 10: End Sub\n"
     "End Class\n"
     "Set o = New C: o.F = 100\n"
     "x = 0\n"
     "For i = 1 To 3\n"
     "  o.Inc x\n"
     "  o.Inc (x)\n"
     "  o.IncVal x\n"
     "  o.Inc o.F\n"
     "  o.Both x, x\n"
     "  Out.Echo i, x, o.F\n"
     "Next\n",
     "1 12 100\n"
     "2 24 100\n"
     "3 36 100\n"},
    {"DepthLimitThroughABoundSite",
     "Class N\n"
     "  Public Function Down(k)\n"
     "    If k > 0 Then Down = node.Down(k - 1) + 1 Else Down = 0\n"
     "  End Function\n"
     "End Class\n"
     "Set node = New N\n"
     "On Error Resume Next\n"
     "For Each k In Array(10, 1000, 5, 399, 400)\n"
     "  Err.Clear\n"
     "  r = -1\n"
     "  r = node.Down(k)\n"
     "  Out.Echo k, r, Err.Number\n"
     "Next\n",
     "10 10 0\n"
     "1000 -1 28\n"
     "5 5 0\n"
     "399 399 0\n"
     "400 -1 28\n"},
    {"InlineBodyOfABoundPropertyMeetsEveryKind",
     "Class Q\n"
     "  Public mCount\n"
     "  Public Property Get Count: Count = mCount: End Property\n"
     "End Class\n"
     "Set q = New Q\n"
     "For Each v In Array(0, 3, \"x\", 2, Empty, Null, 7)\n"
     "  q.mCount = v\n"
     "  Out.Echo q.Count > 1, q.Count & \"\", TypeName(q.Count)\n"
     "Next\n",
     "False 0 Integer\n"
     "True 3 Integer\n"
     "True x String\n"
     "True 2 Integer\n"
     "False  Empty\n"
     "Null  Null\n"
     "True 7 Integer\n"},
    {"CountOfArgumentsOfAnotherClass",
     "Class A\n"
     "  Public Function M(x): M = \"a\" & x: End Function\n"
     "End Class\n"
     "Class B\n"
     "  Public Function M(x, y): M = \"b\" & x & y: End Function\n"
     "End Class\n"
     "Set a = New A: Set b = New B\n"
     "On Error Resume Next\n"
     "For Each o In Array(a, b, a, b)\n"
     "  Err.Clear\n"
     "  r = Empty\n"
     "  r = o.M(1)\n"
     "  Out.Echo TypeName(o), r, Err.Number\n"
     "Next\n",
     "A a1 0\n"
     "B  450\n"
     "A a1 0\n"
     "B  450\n"},
    {"DefaultValuesAndObjectsIntoABoundField",
     "Class W\n"
     "  Public Tag\n"
     "  Public Default Property Get Value: Value = 7: End Property\n"
     "  Private Sub Class_Terminate: Out.Echo \"end\", Tag: End Sub\n"
     "End Class\n"
     "Class H\n"
     "  Public F\n"
     "End Class\n"
     "Set h = New H\n"
     "For i = 1 To 4\n"
     "  Set w = New W: w.Tag = i\n"
     "  If i Mod 2 = 1 Then h.F = w Else Set h.F = w\n"
     "  Set w = Nothing\n"
     "  Out.Echo i, TypeName(h.F)\n"
     "Next\n"
     "h.F = 0\n"
     "Out.Echo \"done\", h.F\n",
     "end 1\n"
     "1 Integer\n"
     "2 W\n"
     "end 2\n"
     "end 3\n"
     "3 Integer\n"
     "4 W\n"
     "end 4\n"
     "done 0\n"},
    {"MePassedOutOfABoundMethod",
     "Class P\n"
     "  Public F\n"
     "  Public Function Self(): Set Self = Me: End Function\n"
     "End Class\n"
     "Set p = New P\n"
     "For i = 1 To 3\n"
     "  p.F = i\n"
     "  Set s = p.Self()\n"
     "  Out.Echo s.F, p.Self().F, s Is p\n"
     "Next\n",
     "1 1 True\n"
     "2 2 True\n"
     "3 3 True\n"},
    {"FieldNumbersOfALocalObjectOfEachKind",
     "Class A\n"
     "  Public Size\n"
     "End Class\n"
     "Class B\n"
     "  Public Function Size(): Size = 40: End Function\n"
     "End Class\n"
     "Class C\n"
     "  Private mSize\n"
     "  Public Property Get Size: Size = mSize * 2: End Property\n"
     "  Public Property Let Size(v): mSize = v: End Property\n"
     "End Class\n"
     "Function Total(items)\n"
     "  Dim o, t, e\n"
     "  On Error Resume Next\n"
     "  t = 0\n"
     "  For Each o In items\n"
     "    Err.Clear\n"
     "    t = t + o.Size * 1\n"
     "    e = e & Err.Number & \" \"\n"
     "  Next\n"
     "  Total = t & \": \" & e\n"
     "End Function\n"
     "Set a = New A: a.Size = 1\n"
     "Set a2 = New A: a2.Size = 2\n"
     "Set c = New C: c.Size = 100\n"
     "Set b = New B\n"
     "Out.Echo Total(Array(a, a2, a, b, a2, c, Nothing, 5, a))\n"
     "a2.Size = \"x\"\n"
     "Out.Echo Total(Array(a2, a))\n",
     "247: 0 0 0 0 0 0 91 424 0 \n"
     "1: 13 0 \n"},
};
// ValuesIn takes the size from the array, so a row added to kSites becomes a test without any
// change here. The lambda replaces the default numeric suffix with the case's name, giving
// Bound/MemberSites.Prints/DepthLimitThroughABoundSite, which can be used in a test filter.
// GoogleTest requires these names to be unique within the instantiation, not empty, and made of
// letters, digits and underscores, so a new row must not reuse a name or put spaces in it.
INSTANTIATE_TEST_SUITE_P(Bound, MemberSites, ::testing::ValuesIn(kSites),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace member_sites
