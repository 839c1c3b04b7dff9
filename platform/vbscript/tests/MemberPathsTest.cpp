// Member calls, dictionary look-ups and text built-ins on the paths that
// find a member once for each kind of object at the call site, bind a
// class's procedure straight into its frame and read text in place.
#include <gtest/gtest.h>

#include <string>

#include <vbscript/Dictionary.h>
#include <vbscript/ScriptControl.h>

namespace member_paths {

using vbscript::ArgList;
using vbscript::InvokeKind;
using vbscript::MemberName;
using vbscript::Variant;

// Out.Echo a, b prints "a b" and a line end.
class Lines : public vbscript::Object {
public:
    std::string TypeName() const override { return "Lines"; }
    Variant Invoke(const MemberName& name, InvokeKind, ArgList& args) override {
        if (name.lower != "echo") vbscript::Raise(438);
        for (size_t i = 0; i < args.size(); ++i) {
            if (i) text += ' ';
            text += vbscript::DisplayString(*args[i]);
        }
        text += '\n';
        return {};
    }
    std::string text;
};

struct Case {
    const char* name;
    const char* code;
    const char* out;
};

// What the code prints, then "error N at L:C" where it fails.
std::string Printed(const char* code) {
    vbscript::ScriptControl sc;
    vbscript::Ref<Lines> out(new Lines);
    sc.AddObject("Out", out);
    sc.SetCreateObject([](const std::string& id) {
        return id == "Scripting.Dictionary" ? vbscript::NewDictionary() : vbscript::Ref<vbscript::Object>();
    });
    if (!sc.AddCode(code))
        return out->text + "error " + std::to_string(sc.Error().Number) + " at " + std::to_string(sc.Error().Line) +
            ":" + std::to_string(sc.Error().Column);
    return out->text;
}

class MemberPaths : public ::testing::TestWithParam<Case> {};

TEST_P(MemberPaths, Prints) { EXPECT_EQ(Printed(GetParam().code), GetParam().out) << GetParam().code; }

// Each call site below meets instances of more than one class, or one
// class defined anew, or members it may not reach from where it runs.
const Case kClassMembers[] = {
    {"OneSiteTwoClassesMethodFieldAndProperty",
     "Class A\n"
     "  Public Function Size(): Size = \"method\": End Function\n"
     "End Class\n"
     "Class B\n"
     "  Public Size\n"
     "End Class\n"
     "Class C\n"
     "  Private v\n"
     "  Public Property Get Size(): Size = \"get \" & v: End Property\n"
     "  Public Property Let Size(x): v = x: End Property\n"
     "End Class\n"
     "Set a = New A: Set b = New B: Set c = New C\n"
     "On Error Resume Next\n"
     "For Each o In Array(a, b, c, a, b, c)\n"
     "  Err.Clear\n"
     "  o.Size = \"set\"\n"
     "  r = Err.Number\n"
     "  Out.Echo TypeName(o), o.Size, r\n"
     "Next\n",
     "A method 450\n"
     "B set 0\n"
     "C get set 0\n"
     "A method 450\n"
     "B set 0\n"
     "C get set 0\n"},
    {"PrivateMembersAtOneSiteFromInsideAndOutside",
     "Class S\n"
     "  Private hidden\n"
     "  Public Name\n"
     "  Private Sub Class_Initialize: hidden = \"h\": End Sub\n"
     "  Public Function Peek(x): Peek = x.hidden: End Function\n"
     "  Private Function Secret(): Secret = \"s\": End Function\n"
     "  Public Function Ask(x): Ask = x.Secret(): End Function\n"
     "End Class\n"
     "Set s1 = New S: Set s2 = New S\n"
     "On Error Resume Next\n"
     "For Each t In Array(s1, s2, s1)\n"
     "  Err.Clear\n"
     "  r = s1.Peek(t)\n"
     "  Out.Echo \"peek\", r, Err.Number\n"
     "  Err.Clear\n"
     "  r = \"\"\n"
     "  r = s1.Ask(t)\n"
     "  Out.Echo \"ask\", r, Err.Number\n"
     "Next\n",
     "peek h 0\n"
     "ask s 0\n"
     "peek s 438\n"
     "ask  438\n"
     "peek h 0\n"
     "ask s 0\n"},
    {"ClassRedefinedByExecuteGlobalBetweenCalls",
     "ExecuteGlobal \"Class K\" & vbLf & \"Public Function V(): V = \"\"one\"\": End Function\" & vbLf & \"End Class\"\n"
     "Set k1 = New K\n"
     "Sub Show(o): Out.Echo o.V: End Sub\n"
     "Show k1\n"
     "ExecuteGlobal \"Class K\" & vbLf & \"Public V\" & vbLf & \"End Class\"\n"
     "Set k2 = New K: k2.V = \"two\"\n"
     "Show k2\n"
     "Show k1\n"
     "ExecuteGlobal \"Class K\" & vbLf & \"Public Property Get V(): V = \"\"three\"\": End Property\" & vbLf & \"End Class\"\n"
     "Show New K\n"
     "Show k2\n",
     "one\n"
     "two\n"
     "one\n"
     "three\n"
     "two\n"},
    {"PropertyLetAndSetAtOneSite",
     "Class P\n"
     "  Private o, s\n"
     "  Public Property Let Item(x): s = \"let \" & x: End Property\n"
     "  Public Property Set Item(x): s = \"set \" & TypeName(x): End Property\n"
     "  Public Property Get Item(): Item = s: End Property\n"
     "End Class\n"
     "Class Q\n"
     "  Public Default Property Get Value(): Value = 7: End Property\n"
     "End Class\n"
     "Set p = New P: Set q = New Q\n"
     "For i = 1 To 4\n"
     "  If i Mod 2 = 0 Then Set p.Item = q Else p.Item = q\n"
     "  Out.Echo p.Item\n"
     "Next\n"
     "On Error Resume Next\n"
     "Set p.Item = 5\n"
     "Out.Echo Err.Number, p.Item\n",
     "let 7\n"
     "set Q\n"
     "let 7\n"
     "set Q\n"
     "424 set Q\n"},
    {"DefaultMembersAndArrayFields",
     "Class D\n"
     "  Private items(3)\n"
     "  Public Default Property Get Item(i): Item = items(i): End Property\n"
     "  Public Property Let Item(i, v): items(i) = v: End Property\n"
     "  Public Arr(2)\n"
     "End Class\n"
     "Set d = New D\n"
     "For i = 0 To 3: d(i) = i * 10: d.Item(i) = d(i) + 1: Next\n"
     "d.Arr(1) = \"one\"\n"
     "Out.Echo d(0), d.Item(3), d(2) + d.Item(1), d.Arr(1), UBound(d.Arr)\n",
     "1 31 32 one 2\n"},
    {"ArgumentsByReferenceCountsAndOrder",
     "Class R\n"
     "  Public Count\n"
     "  Public Sub Bump(n): n = n + 1: Count = Count + 1: End Sub\n"
     "  Public Sub Keep(ByVal n): n = n + 1: End Sub\n"
     "  Public Function Twice(n): n = n * 2: Twice = n: End Function\n"
     "  Public Sub Add(x): Count = Count + x: End Sub\n"
     "End Class\n"
     "Function F(x): Out.Echo \"F\" & x: F = x: End Function\n"
     "Set r = New R\n"
     "a = 1: Dim arr(2): arr(1) = 5\n"
     "r.Bump a: r.Keep a: r.Bump arr(1): Call r.Bump(a)\n"
     "Out.Echo a, arr(1), r.Twice(a), a, r.Count\n"
     "t = r.Twice((a))\n"
     "Out.Echo a, t\n"
     "On Error Resume Next\n"
     "r.Add F(1), F(2)\n"
     "Out.Echo Err.Number: Err.Clear\n"
     "r.Nope F(3)\n"
     "Out.Echo Err.Number: Err.Clear\n"
     "x = r.Twice()\n"
     "Out.Echo Err.Number, r.Count\n",
     "6 6 6 6 3\n"
     "6 12\n"
     "F1\n"
     "F2\n"
     "450\n"
     "F3\n"
     "438\n"
     "450 3\n"},
    {"InitializeAndTerminateAroundMemberCalls",
     "Class L\n"
     "  Public Tag\n"
     "  Sub Class_Initialize: Out.Echo \"init\": End Sub\n"
     "  Sub Class_Terminate: Out.Echo \"term \" & Tag: End Sub\n"
     "End Class\n"
     "Class U\n"
     "  Public Sub Take(o): o.Tag = \"t\": Out.Echo \"take \" & TypeName(o): End Sub\n"
     "  Public Function Make(): Set Make = New L: Make.Tag = \"m\": End Function\n"
     "End Class\n"
     "Set u = New U\n"
     "u.Take New L\n"
     "Out.Echo \"after\"\n"
     "u.Make().Tag = \"x\"\n"
     "Out.Echo \"end\"\n",
     "init\n"
     "take L\n"
     "term t\n"
     "after\n"
     "init\n"
     "term x\n"
     "end\n"},
    {"RecursionThroughOneSiteOverTwoClasses",
     "Class X\n"
     "  Public Tag, NextOne\n"
     "End Class\n"
     "Class Y\n"
     "  Public NextOne\n"
     "  Public Property Get Tag(): Tag = \"y\" & Depth(NextOne): End Property\n"
     "End Class\n"
     "Function Depth(n)\n"
     "  If n Is Nothing Then Depth = \".\" Else Depth = n.Tag & Depth(n.NextOne)\n"
     "End Function\n"
     "Set head = Nothing\n"
     "For i = 1 To 4\n"
     "  If i Mod 2 = 0 Then Set n = New Y Else Set n = New X: n.Tag = \"x\" & i\n"
     "  Set n.NextOne = head: Set head = n\n"
     "Next\n"
     "Out.Echo Depth(head)\n",
     "yx3yx1.x1.x3yx1.x1.\n"},
    {"MeAndWithReachPrivateMembers",
     "Class M\n"
     "  Public F\n"
     "  Private G\n"
     "  Public Sub Run()\n"
     "    Me.F = 1: G = 2\n"
     "    Me.F = Me.F + G\n"
     "    With Me\n"
     "      .F = .F * 10\n"
     "    End With\n"
     "  End Sub\n"
     "  Public Property Get H(): H = Me.F + Me.Half: End Property\n"
     "  Private Function Half(): Half = 0.5: End Function\n"
     "End Class\n"
     "Set m = New M\n"
     "m.Run: Out.Echo m.F, m.H\n",
     "30 30.5\n"},
};
INSTANTIATE_TEST_SUITE_P(Classes, MemberPaths, ::testing::ValuesIn(kClassMembers),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace member_paths
