// A member call's value as an argument of a Sub or method called as a
// statement (s.Put b.Take(), Log d.Item(k)) from compiled bodies: a value,
// never a variable passed by reference, of every kind of member, with its
// errors and their resume point as the syntax tree gives them.
#include <gtest/gtest.h>

#include <vbscript/ScriptControl.h>

#include "ScriptOutput.h"

namespace member_arguments {

using script_output::Case;

class MemberArguments : public ::testing::TestWithParam<Case> {};

TEST_P(MemberArguments, Prints) {
    EXPECT_EQ(script_output::Printed(GetParam().code, nullptr, true), GetParam().out) << GetParam().code;
}

// The classes the cases call: Box's members give values of each kind, Sink
// and Log take them.
#define MEMBER_CLASSES                                                                                                 \
    "Class Cell\n  Public tag\n  Public Default Property Get Value(): Value = \"cell \" & tag: End Property\n"         \
    "End Class\n"                                                                                                      \
    "Class Box\n  Public arr(1)\n  Private n_\n"                                                                       \
    "  Sub Class_Initialize: arr(0) = 10: arr(1) = 20: n_ = 0: End Sub\n"                                              \
    "  Function Take(): n_ = n_ + 1: Take = n_ * 100: End Function\n"                                                  \
    "  Property Get Size(): Size = n_: End Property\n"                                                                 \
    "  Function Self(): Set Self = Me: End Function\n"                                                                 \
    "  Function At(i): At = arr(i): End Function\n"                                                                    \
    "  Function Child(t): Set Child = New Cell: Child.tag = t: End Function\n"                                         \
    "  Function Fail(): Fail = 1 / 0: End Function\n"                                                                  \
    "  Function Raised(n): Err.Raise 1000 + n: Raised = n: End Function\n"                                             \
    "  Function Resumed(): On Error Resume Next: Resumed = 1 / 0: Resumed = \"r\" & Err.Number: End Function\n"        \
    "End Class\n"                                                                                                      \
    "Class Sink\n  Public log\n"                                                                                       \
    "  Sub Put(x)\n"                                                                                                   \
    "    If IsObject(x) Then log = log & \"[\" & TypeName(x) & \"]\" Else log = log & \"[\" & TypeName(x) & \" \" & "  \
    "x & \"]\"\n"                                                                                                      \
    "  End Sub\n"                                                                                                      \
    "  Sub Bump(x): x = x + 1: log = log & \"(\" & x & \")\": End Sub\n"                                               \
    "  Sub Two(a, b): log = log & \"{\" & a & \",\" & b & \"}\": End Sub\n"                                            \
    "  Sub Late(ByVal a, b): log = log & \"<\" & a & \">\": End Sub\n"                                                 \
    "End Class\n"                                                                                                      \
    "Dim logged\n"                                                                                                     \
    "Sub Log(x): If IsObject(x) Then logged = logged & TypeName(x) & \"=\" & x & \" \" Else logged = logged & x & \" " \
    "\"\n"                                                                                                             \
    "End Sub\n"

const Case kValues[] = {
    // A method, a Property Get, a dictionary's Item and Exists, an object
    // given back, a RegExp's method, a field's element and a property passed
    // to a parameter that changes it (their sources stay), two such
    // arguments, an object with a default member, the With object's member,
    // and a Sub by its name.
    {"EachKindOfMember",
     MEMBER_CLASSES "Sub T()\n  Dim b, s, d, i, re\n  Set b = New Box: Set s = New Sink\n"
                    "  Set d = CreateObject(\"Scripting.Dictionary\"): d.Add \"k\", \"dv\"\n"
                    "  Set re = New RegExp: re.Pattern = \"b+\"\n"
                    "  For i = 1 To 2\n"
                    "    s.Put b.Take()\n    s.Put b.Size()\n    s.Put d.Item(\"k\")\n    s.Put d.Exists(\"z\")\n"
                    "    s.Put b.Self()\n    s.Put re.Test(\"abbc\")\n    s.Put b.Child(i)\n"
                    "    s.Bump b.arr(0)\n    s.Bump b.Size()\n    s.Two b.Take(), b.At(1)\n"
                    "    With b: s.Put .Take(): End With\n"
                    "    Log b.Take()\n    Log d.Item(\"k\")\n    Log b.Child(\"c\" & i)\n"
                    "  Next\n"
                    "  Out.Echo s.log\n  Out.Echo logged\n  Out.Echo b.arr(0), b.Size(), d.Count\nEnd Sub\nT",
     "[Integer 100][Integer 1][String dv][Boolean False][Box][Boolean True][Cell](11)(2){200,20}[Integer 300]"
     "[Integer 500][Integer 5][String dv][Boolean False][Box][Boolean True][Cell](11)(6){600,20}[Integer 700]\n"
     "400 dv Cell=cell c1 800 dv Cell=cell c2 \n10 8 1\n"},
    // The object and the Sub change kind between passes: a script class's
    // Item then a dictionary's, a method then a Sub of another class.
    {"KindsChangeBetweenPasses",
     MEMBER_CLASSES "Class Items\n  Function Item(k): Item = \"cls-\" & k: End Function\nEnd Class\n"
                    "Class Other\n  Public log\n  Sub Put(x): log = log & \"other:\" & x & \" \": End Sub\nEnd Class\n"
                    "Sub T()\n  Dim src(1), dst(1), d, i, o, s\n  Set d = CreateObject(\"Scripting.Dictionary\"): "
                    "d(\"k\") = \"dict\"\n"
                    "  Set src(0) = New Items: Set src(1) = d: Set dst(0) = New Sink: Set dst(1) = New Other\n"
                    "  For i = 0 To 3\n    Set o = src(i Mod 2): Set s = dst(i \\ 2)\n    s.Put o.Item(\"k\")\n  Next\n"
                    "  Out.Echo dst(0).log, dst(1).log\nEnd Sub\nT",
     "[String cls-k][String dict] other:cls-k other:dict \n"},
    // A name before a call (a member's, a built-in's that runs code), passed
    // to a ByVal parameter: copied once all the arguments are evaluated,
    // after the call has changed it; a value in parentheses before them.
    {"NameBeforeTheMemberCall",
     MEMBER_CLASSES "Dim x\n"
                    "Class Changer\n  Function Change(): x = x + 5: Change = 0: End Function\nEnd Class\n"
                    "Sub Late(ByVal a, b): logged = logged & a & \" \": End Sub\n"
                    "Sub T()\n  Dim c, s, i\n  Set c = New Changer: Set s = New Sink\n"
                    "  For i = 1 To 2\n    x = i: s.Late x, c.Change()\n    x = i: s.Late x, Eval(\"c.Change()\")\n"
                    "    x = i: s.Late (x), c.Change()\n    x = i: Late x, c.Change()\n  Next\n"
                    "  Out.Echo s.log, logged\nEnd Sub\nT",
     "<6><6><1><7><7><2> 6 7 \n"},
    // A member whose value is a number for a while, then a text for more
    // passes than a number path is tried, then a number again.
    {"NumbersThenTextsThenNumbers",
     "Class Acc\n  Public total, log\n"
     "  Sub Add(x)\n    If VarType(x) = vbString Then log = log & x Else total = total + x\n  End Sub\nEnd Class\n"
     "Class Src\n  Public v\n  Property Get Value(): Value = v: End Property\n"
     "  Function Bump(): v = v + 1: Bump = v: End Function\nEnd Class\n"
     "Sub T()\n  Dim a, s, i\n  Set a = New Acc: Set s = New Src: s.v = 1\n"
     "  For i = 1 To 300\n    If i = 100 Then s.v = \"t\"\n    If i = 200 Then s.v = 2.5\n"
     "    a.Add s.Value()\n    If i >= 200 Then a.Add s.Bump()\n  Next\n"
     "  Out.Echo a.total, Len(a.log), TypeName(s.v), s.v\nEnd Sub\nT",
     "10805 100 Double 103.5\n"},
};
INSTANTIATE_TEST_SUITE_P(Values, MemberArguments, ::testing::ValuesIn(kValues),
                         [](const auto& i) { return std::string(i.param.name); });

const Case kErrors[] = {
    // Raised inside the member (by the run time, by Err.Raise), no such
    // member, a wrong count of arguments, the Sub missing: each resumed after
    // the statement, whose Sub is not called; an error the member resumes
    // itself.
    {"ErrorsInsideResumed",
     MEMBER_CLASSES "Sub T()\n  Dim b, s, i, r\n  Set b = New Box: Set s = New Sink\n  On Error Resume Next\n"
                    "  For i = 1 To 2\n"
                    "    s.Put b.Fail(): r = r & Err.Number & \" \": Err.Clear\n"
                    "    s.Put b.Raised(i): r = r & Err.Number & \" \": Err.Clear\n"
                    "    Log b.Fail(): r = r & Err.Number & \" \": Err.Clear\n"
                    "    s.Put b.Nope(): r = r & Err.Number & \" \": Err.Clear\n"
                    "    s.Put b.Take(1): r = r & Err.Number & \" \": Err.Clear\n"
                    "    s.Nope b.Take(): r = r & Err.Number & \" \": Err.Clear\n"
                    "    s.Put b.Resumed(): r = r & Err.Number & \" \": Err.Clear\n"
                    "  Next\n  Out.Echo r\n  Out.Echo s.log, logged, b.Size()\nEnd Sub\nT",
     "11 1001 11 438 450 438 11 11 1002 11 438 450 438 11 \n[String r11][String r11]  2\n"},
    // Without On Error the error stops the script at the statement.
    {"ErrorStopsAtTheStatement",
     MEMBER_CLASSES "Sub T()\n  Dim b, s, i\n  Set b = New Box: Set s = New Sink\n"
                    "  For i = 1 To 2\n    If i = 2 Then Set b = Nothing\n    s.Put b.Take()\n  Next\nEnd Sub\nT",
     "error 91 at 35:5"},
};
INSTANTIATE_TEST_SUITE_P(Errors, MemberArguments, ::testing::ValuesIn(kErrors),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace member_arguments
