// Objects kept in fields of script classes and read or set through a
// member in compiled bodies (Set cur = cur.NextCall, Set c.NextCall = d,
// cur.NextCall Is Nothing): the field's object itself, each object ending
// when its last reference goes (its Class_Terminate then), a property of the
// name instead of a field, a class redefined, and the errors of each.
#include <gtest/gtest.h>

#include "ScriptOutput.h"

namespace field_objects {

using script_output::Case;

class FieldObjects : public ::testing::TestWithParam<Case> {};

TEST_P(FieldObjects, Prints) {
    EXPECT_EQ(script_output::Printed(GetParam().code, nullptr, true), GetParam().out) << GetParam().code;
}

// A node of a list whose end logs its tag (and what its own field holds).
#define NODE_CLASS                                                                                                     \
    "Dim ended\n"                                                                                                      \
    "Class Node\n  Public Tag, NextCall\n"                                                                             \
    "  Sub Class_Terminate\n"                                                                                          \
    "    ended = ended & Tag\n    If IsObject(NextCall) Then If Not NextCall Is Nothing Then ended = ended & \">\" & " \
    "NextCall.Tag\n"                                                                                                   \
    "    ended = ended & \" \"\n"                                                                                      \
    "  End Sub\nEnd Class\n"                                                                                           \
    "Function MakeNode(t, nx): Set MakeNode = New Node: MakeNode.Tag = t: Set MakeNode.NextCall = nx: End Function\n"

const Case kValues[] = {
    // A list made by Set of fields, walked by locals, by a global and by a
    // class's private field, a node taken out by Set prev.NextCall =
    // cur.NextCall; each node ends when the walk or the unlink lets go of it.
    {"ListsWalked",
     NODE_CLASS "Class List\n  Private mHead\n  Sub Class_Initialize: Set mHead = Nothing: End Sub\n"
                "  Sub Push(c): Set c.NextCall = mHead: Set mHead = c: End Sub\n"
                "  Function Walk(): Dim cur: Set cur = mHead\n"
                "    Do Until cur Is Nothing: Walk = Walk & cur.Tag: Set cur = cur.NextCall: Loop\n  End Function\n"
                "  Sub DropFirst(): Set mHead = mHead.NextCall: End Sub\n"
                "  Sub Unlink(t): Dim prev, cur: Set cur = mHead\n"
                "    Do Until cur.NextCall Is Nothing\n"
                "      Set prev = cur: Set cur = cur.NextCall\n"
                "      If cur.Tag = t Then Set prev.NextCall = cur.NextCall: Exit Sub\n"
                "    Loop\n  End Sub\nEnd Class\n"
                "Dim g\n"
                "Sub T()\n  Dim l, i, n, s\n  Set l = New List\n"
                "  For i = 1 To 5: l.Push MakeNode(i, Nothing): Next\n"
                "  Out.Echo l.Walk()\n  l.Unlink 3: Out.Echo l.Walk(), ended\n"
                "  l.DropFirst: Out.Echo l.Walk(), ended\n"
                "  Set n = MakeNode(\"a\", MakeNode(\"b\", MakeNode(\"c\", Nothing)))\n"
                "  Set g = n: Set n = Nothing\n"
                "  Do Until g Is Nothing: s = s & g.Tag: Set g = g.NextCall: Loop\n"
                "  Out.Echo s, ended\nEnd Sub\nT",
     "54321\n5421 3>2 \n421 3>2 5>4 \nabc 3>2 5>4 a>b b>c c \n"},
    // The last reference to a node going as the variable that walks it is
    // overwritten with the node's own field (local and global), as a field
    // is set over the object it held, and as the object whose field is set
    // loses its last reference while the old value ends.
    {"EndsWhenTheLastReferenceGoes",
     NODE_CLASS
     "Dim holder\n"
     "Class Ender\n  Sub Class_Terminate: ended = ended & \"ender \": Set holder = Nothing: End Sub\nEnd Class\n"
     "Class Holder\n  Public Child\n"
     "  Sub Class_Terminate: ended = ended & \"holder \": End Sub\nEnd Class\n"
     "Sub T()\n  Dim x, i, d\n"
     "  For i = 1 To 2\n"
     "    ended = \"\"\n"
     "    Set x = MakeNode(\"p\", MakeNode(\"q\", Nothing))\n"
     "    Set x = x.NextCall: Out.Echo \"a\", ended, x.Tag\n"
     "    Set d = MakeNode(\"r\", Nothing)\n"
     "    Set x.NextCall = d: Set d = Nothing: Set x.NextCall = MakeNode(\"s\", Nothing)\n"
     "    Out.Echo \"b\", ended, x.NextCall.Tag\n"
     "    Set holder = New Holder: Set holder.Child = New Ender\n"
     "    Set holder.Child = Nothing: Out.Echo \"c\", ended, IsObject(holder)\n"
     "  Next\nEnd Sub\nT",
     "a p>q  q\nb p>q r  s\nc p>q r ender holder  True\n"
     "a q>s s p>q  q\nb q>s s p>q r  s\nc q>s s p>q r ender holder  True\n"},
    // A field passed to a parameter is a copy: a Sub that sets its parameter
    // leaves the field as it was.
    {"FieldPassedIsACopy",
     NODE_CLASS "Sub Clear(x): Set x = Nothing: End Sub\n"
                "Sub Retag(x): x.Tag = \"z\": End Sub\n"
                "Sub T()\n  Dim n, i, r\n"
                "  For i = 1 To 2\n"
                "    Set n = MakeNode(\"m\" & i, MakeNode(\"k\" & i, Nothing))\n"
                "    Clear n.NextCall: r = r & n.NextCall.Tag & \" \"\n"
                "    Retag n.NextCall: r = r & n.NextCall.Tag & \" \"\n"
                "  Next\n  Out.Echo r\nEnd Sub\nT",
     "k1 z k2 z \n"},
    // One site meets a field, then a Property Get and Set of the name (which
    // run), then the field again; a class redefined by ExecuteGlobal with a
    // property where its field was, its old instances keeping the field.
    {"PropertiesOfTheName",
     NODE_CLASS
     "Dim calls\n"
     "Class PNode\n  Public Tag\n  Private mNext\n  Sub Class_Initialize: Set mNext = Nothing: End Sub\n"
     "  Property Get NextCall: calls = calls + 1: Set NextCall = mNext: End Property\n"
     "  Property Set NextCall(v): calls = calls + 10: Set mNext = v: End Property\nEnd Class\n"
     "Function Walk(h)\n  Dim cur: Set cur = h\n"
     "  Do Until cur Is Nothing: Walk = Walk & cur.Tag: Set cur = cur.NextCall: Loop\nEnd Function\n"
     "Sub Link(a, b): Set a.NextCall = b: End Sub\n"
     "Sub T()\n  Dim a, b, c, p, q\n"
     "  Set a = MakeNode(\"a\", Nothing): Set b = MakeNode(\"b\", Nothing): Link a, b\n"
     "  Set p = New PNode: p.Tag = \"p\": Set q = New PNode: q.Tag = \"q\": Link p, q\n"
     "  Link b, p\n  Out.Echo Walk(a), calls\n"
     "  Set c = MakeNode(\"c\", Nothing): Link q, c\n  Out.Echo Walk(a), calls\n"
     "  ExecuteGlobal \"Class Node: Public Tag: Private mN: Sub Class_Initialize: Set mN = Nothing: End Sub: \" & _\n"
     "    \"Property Get NextCall: calls = calls + 100: \" & _\n"
     "    \"Set NextCall = mN: End Property: Property Set NextCall(v): Set mN = v: End Property: End Class\"\n"
     "  Set c = New Node: c.Tag = \"n\": Link q, c\n  Out.Echo Walk(a), calls\nEnd Sub\nT",
     "abpq 12\nabpqc 24\nabpqn 136\n"},
    // Objects of two classes whose field of the name is at another place
    // in each, linked in turn and walked by one site into a local and into
    // a global: each object's own field read, each object ending as the
    // global walk lets go of it.
    {"ClassesAlternate",
     NODE_CLASS "Class Wide\n  Public A, B, C, Tag, NextCall\n"
                "  Sub Class_Terminate: ended = ended & \"w\" & Tag & \" \": End Sub\nEnd Class\n"
                "Function MakeWide(t, nx): Set MakeWide = New Wide: MakeWide.Tag = t: Set MakeWide.NextCall = nx: "
                "End Function\n"
                "Dim g\n"
                "Function Walk(h)\n  Dim cur: Set cur = h\n"
                "  Do Until cur Is Nothing: Walk = Walk & cur.Tag: Set cur = cur.NextCall: Loop\nEnd Function\n"
                "Sub T()\n  Dim h, s\n"
                "  Set h = MakeNode(1, MakeWide(2, MakeNode(3, MakeWide(4, MakeWide(5, MakeNode(6, Nothing))))))\n"
                "  Out.Echo Walk(h), Walk(h.NextCall.NextCall)\n"
                "  Set g = h: Set h = Nothing\n"
                "  Do Until g Is Nothing: s = s & g.Tag: Set g = g.NextCall: Loop\n"
                "  Out.Echo s, ended\nEnd Sub\nT",
     "123456 3456\n123456 1>2 w2 3>4 w4 w5 6 \n"},
};
INSTANTIATE_TEST_SUITE_P(Values, FieldObjects, ::testing::ValuesIn(kValues),
                         [](const auto& i) { return std::string(i.param.name); });

const Case kErrors[] = {
    // A member of Nothing (91) and of a value that is no object (424), a Set
    // of a field that holds no object (424) or of a value that is none, a
    // member missing (438), a private field from outside (438): each
    // resumed after its statement, which stores nothing.
    {"ErrorsResumed",
     NODE_CLASS "Class Secret\n  Private mHidden\n  Sub Class_Initialize: Set mHidden = Nothing: End Sub\nEnd Class\n"
                "Sub T()\n  Dim n, x, i, r, s, k\n  Set s = New Secret: k = 5\n  On Error Resume Next\n"
                "  For i = 1 To 2\n"
                "    Set n = MakeNode(i, Nothing): Set x = n\n"
                "    Set x = x.NextCall: r = r & Err.Number & TypeName(x) & \" \": Err.Clear\n"
                "    Set x = x.NextCall: r = r & Err.Number & TypeName(x) & \" \": Err.Clear\n"
                "    Set x = n: Set x = k.NextCall: r = r & Err.Number & TypeName(x) & \" \": Err.Clear\n"
                "    Set x = n.Tag: r = r & Err.Number & TypeName(x) & \" \": Err.Clear\n"
                "    Set n.NextCall = k: r = r & Err.Number & TypeName(n.NextCall) & \" \": Err.Clear\n"
                "    Set x = Nothing: Set x.NextCall = n: r = r & Err.Number & \" \": Err.Clear\n"
                "    Set n.Nope = n: r = r & Err.Number & \" \": Err.Clear\n"
                "    Set x = n.Nope: r = r & Err.Number & \" \": Err.Clear\n"
                "    Set x = s.mHidden: r = r & Err.Number & \" \": Err.Clear\n"
                "    If n.NextCall.NextCall Is Nothing Then r = r & \"no\"\n"
                "    r = r & Err.Number & \"|\": Err.Clear\n"
                "  Next\n  Out.Echo r\nEnd Sub\nT",
     "0Nothing 91Nothing 424Node 424Node 424Nothing 91 438 438 438 91|"
     "0Nothing 91Nothing 424Node 424Node 424Nothing 91 438 438 438 91|\n"},
};
INSTANTIATE_TEST_SUITE_P(Errors, FieldObjects, ::testing::ValuesIn(kErrors),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace field_objects
