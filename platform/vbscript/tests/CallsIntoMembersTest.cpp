// Calls as the arguments of member calls in compiled bodies (q.Put F(x),
// r = q.Id(q.Id(t)), q.Two(Len(s), F(t))): values of script procedures,
// built-ins, members and the function itself, passed as the tree passes
// them, the object evaluated first and the arguments left to right; a
// name that comes to mean an array or a procedure of the script's own the
// tree's call; errors in them with their resume point.
#include <gtest/gtest.h>

#include "ScriptOutput.h"

namespace calls_into_members {

using script_output::Case;

class CallsIntoMembers : public ::testing::TestWithParam<Case> {};

TEST_P(CallsIntoMembers, Prints) {
    EXPECT_EQ(script_output::Printed(GetParam().code, nullptr, true), GetParam().out) << GetParam().code;
}

// Q's members give back or join what they are given; Bump changes its
// parameter; F doubles and counts its calls; Trace logs its argument.
#define CALL_CLASSES                                                                                                   \
    "Dim calls, traced, x\n"                                                                                           \
    "Class Q\n  Public log, tag\n"                                                                                     \
    "  Function Id(v): Id = v: End Function\n"                                                                         \
    "  Function Two(a, b): Two = a & \",\" & b: End Function\n"                                                        \
    "  Function LateV(ByVal a, b): LateV = a & \"/\" & b: End Function\n"                                              \
    "  Sub Put(v): log = log & \"[\" & v & \"]\": End Sub\n"                                                           \
    "  Sub Pair(a, b): log = log & \"{\" & a & \",\" & b & \"}\": End Sub\n"                                           \
    "  Sub Late(ByVal a, b): log = log & \"<\" & a & \">\": End Sub\n"                                                 \
    "  Sub Bump(v): v = v + 1: log = log & \"(\" & v & \")\": End Sub\n"                                               \
    "  Function BumpV(v): v = v + 1: BumpV = v: End Function\n"                                                        \
    "  Sub SetFirst(a, b): a = 99: End Sub\n"                                                                          \
    "  Function Twice(v): Twice = v * 2: End Function\n"                                                               \
    "  Function Via(o, v): Via = o.Id(Twice(v)): End Function\n"                                                       \
    "  Sub PutVia(o, v): o.Put Twice(v): End Sub\n"                                                                    \
    "End Class\n"                                                                                                      \
    "Function F(v): calls = calls + 1: F = v * 2: End Function\n"                                                      \
    "Function Trace(v): traced = traced & v & \" \": Trace = v: End Function\n"                                        \
    "Function Change(): x = x + 5: Change = 0: End Function\n"                                                         \
    "Function Fact(n)\n  If n <= 1 Then Fact = 1 Else Fact = n * qq.Id(Fact(n - 1))\nEnd Function\n"                   \
    "Dim qq: Set qq = New Q\n"

const Case kValues[] = {
    // A member's value of a member's, of a procedure's, of a built-in's, of
    // the function itself and of a member of the instance's own class by its
    // name, as values and as statements' arguments; a call's value passed
    // to a parameter that changes it (its source stays).
    {"EachKindOfCall",
     CALL_CLASSES "Sub T()\n  Dim q, o, i, r\n  Set q = New Q: Set o = New Q\n"
                  "  For i = 1 To 2\n"
                  "    r = r & q.Id(q.Id(i)) & \" \" & q.Two(q.Id(i), i) & \" \" & q.Id(F(i)) & \" \"\n"
                  "    r = r & q.Two(Len(\"ab\" & i), F(i)) & \" \" & q.Id(Fact(i + 2)) & \" \" & q.Via(o, i) & \" \"\n"
                  "    q.Put F(i)\n    q.Put Len(\"abc\")\n    q.Pair F(i), q.Id(i)\n    q.Bump F(i)\n"
                  "    q.PutVia o, i\n"
                  "  Next\n"
                  "  Out.Echo r\n  Out.Echo q.log, o.log, i, calls\nEnd Sub\nT",
     "1 1,1 2 3,2 6 2 2 2,2 4 3,4 24 4 \n[2][3]{2,1}(3)[4][3]{4,2}(5) [2][4] 3 10\n"},
    // A name before a call that changes it, passed to a ByVal parameter:
    // copied once all the arguments are evaluated; by reference it is the
    // variable itself; a name after the call, or in parentheses before it,
    // as it is then.
    {"NameBeforeTheCall",
     CALL_CLASSES "Sub T()\n  Dim q, i, r\n  Set q = New Q\n"
                  "  For i = 1 To 2\n"
                  "    x = i: r = r & q.LateV(x, Change()) & \" \"\n"
                  "    x = i: r = r & q.LateV((x), Change()) & \" \"\n"
                  "    x = i: r = r & q.Two(Change(), x) & \" \"\n"
                  "    x = i: q.Late x, Change()\n"
                  "    x = i: q.Late x, q.Id(Change())\n"
                  "    x = i: q.SetFirst x, F(1): r = r & x & \" \"\n"
                  "  Next\n"
                  "  Out.Echo r\n  Out.Echo q.log\nEnd Sub\nT",
     "6/0 1/0 0,6 99 7/0 2/0 0,7 99 \n<6><6><7><7>\n"},
    // The object first, then the arguments left to right; the object held
    // while they run, when they end the variable's hold on it (its
    // Class_Terminate after the call) or put another in the variable.
    {"ObjectFirstAndHeld",
     CALL_CLASSES "Class Ends\n  Public tag\n  Function Two(a, b): Two = tag & \":\" & a & b: End Function\n"
                  "  Sub Class_Terminate: traced = traced & \"end\" & tag & \" \": End Sub\nEnd Class\n"
                  "Dim e\n"
                  "Function MakeEnds(t): Set MakeEnds = New Ends: MakeEnds.tag = t: End Function\n"
                  "Function Pick(t): traced = traced & \"pick \": Set Pick = e: End Function\n"
                  "Function Drop(): Set e = Nothing: Drop = \"d\": End Function\n"
                  "Function Swap(): Set e = MakeEnds(\"s\"): Swap = \"w\": End Function\n"
                  "Sub T()\n  Dim i, r\n"
                  "  For i = 1 To 2\n"
                  "    Set e = MakeEnds(i)\n"
                  "    r = r & Pick(0).Two(Trace(\"a\"), Trace(\"b\")) & \" \"\n"
                  "    r = r & e.Two(Drop(), Trace(\"c\")) & \" \"\n"
                  "    Set e = MakeEnds(\"x\" & i)\n"
                  "    r = r & e.Two(Swap(), 1) & \" \" & e.tag & \" \"\n"
                  "  Next\n"
                  "  Out.Echo r\n  Out.Echo traced\nEnd Sub\nT",
     "1:ab 1:dc x1:w1 s 2:ab 2:dc x2:w1 s \n"
     "pick a b c end1 endx1 ends pick a b c end2 endx2 \n"},
    // A name that means an array (a global's, a field's) is an element passed
    // by reference; an object's default member the tree's call; a built-in
    // and a procedure a procedure of the script's defines later, and a
    // procedure an array, each as the name means it when the call runs.
    {"NamesAsTheyMeanThen",
     CALL_CLASSES "Class Cell\n  Public v\n  Public Default Function Value(k): Value = v & k: End Function\nEnd Class\n"
                  "Class Holder\n  Public items(1)\n"
                  "  Sub Run(q): q.Bump items(1): q.Put q.BumpV(items(1)): End Sub\nEnd Class\n"
                  "Dim G(2)\nG(1) = 40\nFunction H(k): H = k * 10: End Function\n"
                  "Sub T(q)\n  Dim i, c, hd\n  Set c = New Cell: c.v = \"c\": Set hd = New Holder: hd.items(1) = 5\n"
                  "  For i = 1 To 2\n"
                  "    q.Bump G(1)\n    q.Put q.BumpV(G(1))\n    q.Put q.Id(c(i))\n    q.Put Len(\"abc\")\n"
                  "    q.Put q.Two(Len(\"ab\"), H(i))\n    q.Bump H(1)\n    q.Put q.BumpV(H(1))\n    hd.Run q\n"
                  "  Next\nEnd Sub\n"
                  "Dim qq2: Set qq2 = New Q\nT qq2\nOut.Echo qq2.log\nqq2.log = \"\"\n"
                  "ExecuteGlobal \"Function Len(s): Len = -1: End Function\"\n"
                  "ExecuteGlobal \"Dim H(3): H(1) = 7: H(2) = 8\"\n"
                  "T qq2\nOut.Echo qq2.log, G(1), H(1)\n",
     "(41)[42][c1][3][2,10](11)[11](6)[7](43)[44][c2][3][2,20](11)[11](8)[9]\n"
     "(45)[46][c1][-1][-1,7](8)[9](6)[7](47)[48][c2][-1][-1,8](10)[11](8)[9] 48 11\n"},
};
INSTANTIATE_TEST_SUITE_P(Values, CallsIntoMembers, ::testing::ValuesIn(kValues),
                         [](const auto& i) { return std::string(i.param.name); });

const Case kErrors[] = {
    // Raised inside the argument's call: the statement skipped (neither the
    // member called nor the value stored); Nothing and a value that is no
    // object before the arguments run; no such member and a wrong count of
    // arguments after them.
    {"ErrorsResumed",
     CALL_CLASSES "Function Fail(v): Fail = v / 0: End Function\n"
                  "Sub T()\n  Dim q, n, i, r, v\n  Set q = New Q: n = 5\n  On Error Resume Next\n"
                  "  For i = 1 To 2\n"
                  "    v = \"kept\": v = q.Id(Fail(i)): r = r & Err.Number & v & \" \": Err.Clear\n"
                  "    q.Put Fail(i): r = r & Err.Number & \" \": Err.Clear\n"
                  "    v = q.Two(F(i), Fail(i)): r = r & Err.Number & v & \" \": Err.Clear\n"
                  "    Set q = Nothing: v = q.Id(F(i)): r = r & Err.Number & \" \": Err.Clear\n"
                  "    q.Put F(i): r = r & Err.Number & \" \": Err.Clear: Set q = New Q\n"
                  "    v = n.Id(F(i)): r = r & Err.Number & \" \": Err.Clear\n"
                  "    v = q.Nope(F(i)): r = r & Err.Number & \" \": Err.Clear\n"
                  "    v = q.Id(F(i), F(i)): r = r & Err.Number & \" \": Err.Clear\n"
                  "  Next\n  Out.Echo r\n  Out.Echo q.log, calls\nEnd Sub\nT",
     "11kept 11 11kept 91 91 424 438 450 11kept 11 11kept 91 91 424 438 450 \n 8\n"},
    // Without On Error the error stops the script at the statement.
    {"ErrorStopsAtTheStatement",
     CALL_CLASSES "Function Fail(v): Fail = v / 0: End Function\n"
                  "Sub T()\n  Dim q, i\n  Set q = New Q\n"
                  "  For i = 1 To 2\n    q.Put q.Id(i)\n    If i = 2 Then q.Put Fail(i)\n  Next\nEnd Sub\nT",
     "error 11 at 24:19"},
};
INSTANTIATE_TEST_SUITE_P(Errors, CallsIntoMembers, ::testing::ValuesIn(kErrors),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace calls_into_members
