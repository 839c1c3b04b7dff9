// Property procedures whose body is one assignment of a field (`Key =
// mKey`, `Set Left = mLeft`, `mCount = v`, `Set mLeft = nd`), read and
// stored at sites bound to their class: as numbers, in comparisons, as
// objects tested for Nothing, passed as arguments, walked through, met by
// other classes at the same site and by the class defined anew; each time
// what running the procedure gives, its errors included.
#include <gtest/gtest.h>

#include <string>

#include "ScriptOutput.h"

namespace field_properties {

using script_output::Case;

// Runs small scripts against one shared class and compares everything they print with a fixed
// text. Each row of the table supplies a name, a script and its expected output; the single test
// body puts the Node class in front of the script and runs the two as one program. Node echoes
// "end" and its Tag when an instance terminates, so the expected text pins down when an object
// ends as well as what its properties return. The order of lines therefore matters: "end b"
// printed before "dropped True" shows that b ended inside the Set that cleared a.Left.
class FieldProperties : public ::testing::TestWithParam<Case> {};

// A class whose properties each give or take one field, and whose
// instances say when they end.
const char* const kNode = "Class Node\n"
                          "  Private mKey, mCount, mLeft\n"
                          "  Public Tag\n"
                          "  Public Property Get Key(): Key = mKey: End Property\n"
                          "  Public Property Let Key(v): mKey = v: End Property\n"
                          "  Public Property Get Count(): Count = mCount: End Property\n"
                          "  Public Property Let Count(v): mCount = v: End Property\n"
                          "  Public Property Get Left(): Set Left = mLeft: End Property\n"
                          "  Public Property Set Left(nd): Set mLeft = nd: End Property\n"
                          "  Private Property Get Secret(): Secret = mKey: End Property\n"
                          "  Public Function Peek(o): Peek = o.Secret: End Function\n"
                          "  Public Function Mine(): Mine = Me.Secret + Me.Key: End Function\n"
                          "  Private Sub Class_Terminate(): Out.Echo \"end\", Tag: End Sub\n"
                          "End Class\n";

// Node is declared in the same global scope as the row's statements, so a row can use New Node at
// once and can replace the class through ExecuteGlobal. Objects still held by globals when a
// script finishes add no line to the expected text: the first row never releases o or p and
// expects no "end o". A row that wants an end line has to drop the last reference itself, as Set w
// = Nothing does.
TEST_P(FieldProperties, Prints) {
    // kNode is a plain pointer, so it is wrapped in a string before the row's script can be
    // appended with +. Its text must keep the newline after End Class, or the row's first
    // statement would join that line. The result is a named local so that the pointer from c_str()
    // stays valid for the whole run.
    const std::string code = std::string(kNode) + GetParam().code;
    // The deepest row needs room for 400 nested script calls. Down recurses until reading o.Key
    // fails with error 28 at n = 400, which shows that a property read still needs room for a call
    // although its body only copies a field. If the recursive call failed first, the text would
    // begin with "call" instead of "key". On a mismatch only the row's own script is printed, so
    // read it together with kNode.
    EXPECT_EQ(script_output::PrintedOnLargeStack(code.c_str()), GetParam().out) << GetParam().code;
}

// Loops repeat an access so that the same site runs more than once, and some totals are chosen to
// expose a skipped procedure body. In the row with four classes, Node, Plain and Counted return 1
// and add 1 + 1 on each of three passes, giving 6; Twice returns 2, fails the comparison and adds
// 2 + 2 + 2, also 6. Counted is visited twice with six reads each time, so Reads must be 12.
// Number types widen with the value: 32767 stays Integer, 32768 is Long, and 2147483647 + 1
// becomes Double.
const Case kCases[] = {
    // Numbers through a Property Get and Let of one field.
    {"NumbersThroughOneFieldProperties",
     "Set o = New Node: o.Tag = \"o\"\n"
     "o.Count = 32766\n"
     "For i = 1 To 3\n"
     "  o.Count = o.Count + 1\n"
     "  Out.Echo o.Count, TypeName(o.Count), o.Count > 32767, o.Count = 32768\n"
     "Next\n"
     "o.Count = 2147483646\n"
     "o.Count = o.Count + 1\n"
     "Out.Echo o.Count, TypeName(o.Count)\n"
     "o.Count = o.Count + 1\n"
     "Out.Echo o.Count, TypeName(o.Count)\n"
     "o.Count = 1.5\n"
     "o.Count = o.Count * 2\n"
     "Out.Echo o.Count, TypeName(o.Count)\n"
     "Out.Echo TypeName(o.Key), o.Key + 1, o.Key = 0, o.Key = \"\", IsEmpty(o.Key)\n"
     "o.Key = Null\n"
     "Out.Echo TypeName(o.Key), IsNull(o.Key + 1), IsNull(o.Key = 1)\n"
     "o.Key = \"abc\"\n"
     "Out.Echo o.Key & \"!\", o.Key < \"abd\", Len(o.Key)\n"
     "o.Key = 7\n"
     "k = 7\n"
     "If k = o.Key Then Out.Echo \"same\"\n"
     "If k < o.Key Then Out.Echo \"wrong\" Else Out.Echo \"not less\"\n"
     "Out.Echo o.Mine(), o.Peek(o)\n"
     "Set p = New Node: p.Tag = \"p\": p.Key = 5\n"
     "On Error Resume Next\n"
     "Out.Echo o.Peek(p)\n"
     "Out.Echo \"peek other\", Err.Number\n",
     "32767 Integer False False\n"
     "32768 Long True True\n"
     "32769 Long True False\n"
     "2147483647 Long\n"
     "2147483648 Double\n"
     "3 Double\n"
     "Empty 1 True True True\n"
     "Null True True\n"
     "abc! True 3\n"
     "same\n"
     "not less\n"
     "14 7\n"
     "peek other 438\n"},
    // Objects through a Property Get and Set of one field.
    {"ObjectsThroughOneFieldProperties",
     "Set a = New Node: a.Tag = \"a\"\n"
     "Set b = New Node: b.Tag = \"b\"\n"
     "On Error Resume Next\n"
     "If a.Left Is Nothing Then Out.Echo \"nothing\"\n"
     "Out.Echo \"empty left\", Err.Number\n"
     "Err.Clear\n"
     "Set x = a.Left\n"
     "Out.Echo \"set from empty\", Err.Number\n"
     "Err.Clear\n"
     "Set a.Left = b\n"
     "Set b = Nothing\n"
     "Out.Echo a.Left Is Nothing, a.Left.Tag\n"
     "Set a.Left = Nothing\n"
     "Out.Echo \"dropped\", a.Left Is Nothing\n"
     "a.Key = a\n"
     "Out.Echo \"key object\", Err.Number\n"
     "Err.Clear\n"
     "v = a.Key\n"
     "Out.Echo \"read key object\", Err.Number, IsEmpty(v)\n"
     "Err.Clear\n"
     "Set a.Left = 5\n"
     "Out.Echo \"set number\", Err.Number\n"
     "Err.Clear\n"
     "a.Count = a\n"
     "c = a.Count\n"
     "Out.Echo \"count object\", Err.Number\n"
     "Err.Clear\n"
     "Set n = Nothing\n"
     "x = n.Key\n"
     "Out.Echo \"nothing key\", Err.Number\n"
     "Err.Clear\n"
     "n = 5\n"
     "x = n.Key\n"
     "Out.Echo \"number key\", Err.Number\n"
     "Err.Clear\n"
     "x = a.Key(1)\n"
     "Out.Echo \"key args\", Err.Number\n"
     "Err.Clear\n"
     "x = a.Secret\n"
     "Out.Echo \"private\", Err.Number\n"
     "Err.Clear\n",
     "empty left 424\n"
     "set from empty 424\n"
     "False b\n"
     "end b\n"
     "dropped True\n"
     "key object 438\n"
     "read key object 0 True\n"
     "set number 424\n"
     "count object 438\n"
     "nothing key 91\n"
     "number key 424\n"
     "key args 450\n"
     "private 438\n"},
    // Arguments, walks and other classes at one site.
    {"ArgumentsWalksAndOtherClassesAtOneSite",
     "Sub Bump(x): x = x + 1: End Sub\n"
     "Sub Clear(nd): Set nd = Nothing: End Sub\n"
     "Function Depth(nd)\n"
     "  If nd Is Nothing Then Depth = 0 Else Depth = 1 + Depth(nd.Left)\n"
     "End Function\n"
     "Set head = Nothing\n"
     "For i = 1 To 4\n"
     "  Set nd = New Node: nd.Tag = \"n\" & i: nd.Count = i\n"
     "  Set nd.Left = head\n"
     "  Set head = nd\n"
     "Next\n"
     "Set nd = Nothing\n"
     "Bump head.Count\n"
     "Out.Echo \"count\", head.Count\n"
     "Clear head.Left\n"
     "Out.Echo \"left kept\", head.Left.Tag, Depth(head)\n"
     "Set c = head\n"
     "Set head = Nothing\n"
     "Do Until c Is Nothing\n"
     "  Out.Echo \"at\", c.Tag, c.Count\n"
     "  Set c = c.Left\n"
     "Loop\n"
     "Out.Echo \"walked\"\n"
     "Class Plain\n"
     "  Public Key, Left, Tag\n"
     "End Class\n"
     "Class Twice\n"
     "  Private mKey\n"
     "  Public Tag\n"
     "  Public Property Get Key(): Key = mKey * 2: End Property\n"
     "  Public Property Let Key(v): mKey = v: End Property\n"
     "End Class\n"
     "Class Counted\n"
     "  Private mKey\n"
     "  Public Reads, Tag\n"
     "  Public Property Get Key(): Key = mKey: Reads = Reads + 1: End Property\n"
     "  Public Property Let Key(v): mKey = v: Reads = 0: End Property\n"
     "End Class\n"
     "Set p = New Plain: p.Key = 1\n"
     "Set t = New Twice: t.Key = 1\n"
     "Set u = New Counted: u.Key = 1\n"
     "Set w = New Node: w.Tag = \"w\": w.Key = 1\n"
     "For Each o In Array(w, p, t, u, w, t, p, u, w)\n"
     "  s = 0\n"
     "  For i = 1 To 3\n"
     "    If o.Key = 1 Then s = s + 1\n"
     "    s = s + o.Key\n"
     "  Next\n"
     "  Out.Echo TypeName(o), s\n"
     "Next\n"
     "Out.Echo \"reads\", u.Reads\n"
     "Set w = Nothing\n",
     "count 4\n"
     "left kept n3 4\n"
     "at n4 4\n"
     "end n4\n"
     "at n3 3\n"
     "end n3\n"
     "at n2 2\n"
     "end n2\n"
     "at n1 1\n"
     "end n1\n"
     "walked\n"
     "Node 6\n"
     "Plain 6\n"
     "Twice 6\n"
     "Counted 6\n"
     "Node 6\n"
     "Twice 6\n"
     "Plain 6\n"
     "Counted 6\n"
     "Node 6\n"
     "reads 12\n"
     "end w\n"},
    // The class defined anew while its sites are bound.
    {"ClassDefinedAnewWhileSitesAreBound",
     "Function KeyOf(o): KeyOf = o.Key + 0: End Function\n"
     "Function LeftOf(o): Set LeftOf = o.Left: End Function\n"
     "Set a = New Node: a.Tag = \"a\": a.Key = 3\n"
     "Set b = New Node: b.Tag = \"b\"\n"
     "Set a.Left = b\n"
     "For i = 1 To 4\n"
     "  If i = 3 Then\n"
     "    ExecuteGlobal \"Class Node\" & vbCrLf & \"Public Tag, Left\" & vbCrLf & \"Public Property Get Key(): Key = "
     "100: End Property\" & vbCrLf & \"End Class\"\n"
     "    Set a = New Node: a.Tag = \"a2\"\n"
     "    Set a.Left = a\n"
     "  End If\n"
     "  Out.Echo i, KeyOf(a), LeftOf(a).Tag\n"
     "Next\n"
     "Set a.Left = Nothing\n",
     "1 3 b\n"
     "2 3 b\n"
     "end a\n"
     "3 100 a2\n"
     "4 100 a2\n"},
    // A read at the depth where no call has room.
    {"ReadWhereNoCallHasRoom",
     "Dim o, got\n"
     "Set o = New Node: o.Tag = \"o\": o.Key = 1\n"
     "Function Down(n)\n"
     "  On Error Resume Next\n"
     "  Down = n\n"
     "  x = o.Key\n"
     "  If Err.Number <> 0 Then\n"
     "    got = \"key \" & Err.Number & \" at \" & n\n"
     "    Exit Function\n"
     "  End If\n"
     "  Down = Down(n + 1)\n"
     "  If Err.Number <> 0 And got = \"\" Then got = \"call \" & Err.Number & \" at \" & n\n"
     "End Function\n"
     "Down 1\n"
     "Out.Echo got\n",
     "key 28 at 400\n"},
};

// The row's name becomes the last part of the test's name, as in
// OneField/FieldProperties.Prints/ReadWhereNoCallHasRoom, which is what a test filter matches.
// GoogleTest accepts only letters, digits and underscores there and needs each name to be unique
// within the suite, so a new row must follow both rules.
INSTANTIATE_TEST_SUITE_P(OneField, FieldProperties, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

} // namespace field_properties
