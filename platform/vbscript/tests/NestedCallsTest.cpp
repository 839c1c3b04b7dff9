// Procedures called as statements, calling others in turn: an error leaving
// several calls at once up to the frame that resumes it, the loops' states of
// the calls it leaves ended with them, Exit Sub and Exit Function from inside
// a statement the tree runs, the depth limit where statement calls and calls
// in expressions take turns, and a host's failure leaving the calls running.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include <vbscript/ScriptControl.h>

#include "ScriptOutput.h"

namespace nested_calls {

using script_output::Case;

class NestedCalls : public ::testing::TestWithParam<Case> {};

TEST_P(NestedCalls, Prints) {
    EXPECT_EQ(script_output::PrintedOnLargeStack(GetParam().code), GetParam().out) << GetParam().code;
}

const Case kCases[] = {
    {"ErrorLeavesCallsUpToTheFrameResumingIt",
     // C's error leaves C and B; A resumes it where it has On Error Resume
     // Next (after its call of B), else the loop at the top does
     "Dim quietA\n"
     "Sub C(n): Out.Echo \"C\", n: x = 1 \\ (n Mod 2): Out.Echo \"C done\": End Sub\n"
     "Sub B(n): Out.Echo \"B\", n: C n: Out.Echo \"B done\": End Sub\n"
     "Sub A(n)\n"
     "  If quietA Then On Error Resume Next\n"
     "  B n\n"
     "  Out.Echo \"A after\", Err.Number\n"
     "End Sub\n"
     "On Error Resume Next\n"
     "For i = 1 To 4\n"
     "  quietA = i > 2\n"
     "  A i\n"
     "  Out.Echo \"top\", i, Err.Number: Err.Clear\n"
     "Next\n"
     "On Error GoTo 0\n"
     "quietA = False\n"
     "For i = 1 To 2: A i: Next",
     "B 1\nC 1\nC done\nB done\nA after 0\ntop 1 0\n"
     "B 2\nC 2\ntop 2 11\n"
     "B 3\nC 3\nC done\nB done\nA after 0\ntop 3 0\n"
     "B 4\nC 4\nA after 11\ntop 4 11\n"
     "B 1\nC 1\nC done\nB done\nA after 0\n"
     "B 2\nC 2\nerror 11 at 2:28"},
    {"LoopsOfCallsLeftByAnErrorEndWithThem",
     // the For Each loop's array of the inner call ends (its last object
     // with it) before the call's variables, then the outer call's; the
     // calls after find their loops as new
     "Class T\n"
     "  Public name\n"
     "  Sub Class_Terminate(): Out.Echo \"end\", name: End Sub\n"
     "End Class\n"
     "Function Pair(n)\n"
     "  Dim a(1)\n"
     "  Set a(0) = New T: a(0).name = n & \"a\"\n"
     "  Set a(1) = New T: a(1).name = n & \"b\"\n"
     "  Pair = a\n"
     "End Function\n"
     "Dim failing\n"
     "Sub Walk(n)\n"
     "  Dim o, k\n"
     "  For k = 1 To 2\n"
     "    For Each o In Pair(n & k)\n"
     "      If failing And n = 2 And k = 2 Then x = 1 / 0\n"
     "      If n < 2 Then Walk n + 1\n"
     "    Next\n"
     "  Next\n"
     "  Out.Echo \"walked\", n, k\n"
     "End Sub\n"
     "On Error Resume Next\n"
     "For i = 1 To 2\n"
     "  failing = i = 1\n"
     "  Walk 1\n"
     "  Out.Echo \"after\", i, Err.Number: Err.Clear\n"
     "Next",
     "end 21a\nend 21b\nend 22b\nend 22a\nend 11b\nend 11a\nafter 1 11\n"
     "end 21a\nend 21b\nend 22a\nend 22b\nwalked 2 3\n"
     "end 21a\nend 21b\nend 22a\nend 22b\nwalked 2 3\nend 11a\nend 11b\n"
     "end 21a\nend 21b\nend 22a\nend 22b\nwalked 2 3\n"
     "end 21a\nend 21b\nend 22a\nend 22b\nwalked 2 3\nend 12a\nend 12b\n"
     "walked 1 3\nafter 2 0\n"},
    {"ExitFromAStatementTheTreeRuns",
     // (a With block is run by the tree: its Exit returns from the call)
     "Class P: Public v: End Class\n"
     "Sub S(o, n)\n"
     "  With o\n"
     "    .v = .v + n\n"
     "    If n > 1 Then Exit Sub\n"
     "    .v = .v * 10\n"
     "  End With\n"
     "  Out.Echo \"end of S\", o.v\n"
     "End Sub\n"
     "Function F(o, n)\n"
     "  F = \"early\"\n"
     "  With o\n"
     "    If n > 2 Then Exit Function\n"
     "  End With\n"
     "  F = \"late\"\n"
     "End Function\n"
     "Set p = New P: p.v = 0\n"
     "For i = 1 To 3: S p, i: F p, i: Out.Echo \"top\", p.v, F(p, i): Next",
     "end of S 10\ntop 10 late\ntop 12 late\ntop 15 early\n"},
    {"DepthLimitWhereStatementAndValueCallsTakeTurns",
     // each count of calls is the same on every run: the depth of the calls
     // left by the error is given back
     "Dim depth\n"
     "Sub A(n): depth = depth + 1: x = F(n + 1): End Sub\n"
     "Function F(n): depth = depth + 1: A n + 1: F = 0: End Function\n"
     "Sub D(n): depth = depth + 1: D n + 1: End Sub\n"
     "Sub Down(n): If n > 0 Then Down n - 1\nEnd Sub\n"
     "On Error Resume Next\n"
     "For i = 1 To 2: depth = 0: A 0: Out.Echo depth, Err.Number: Err.Clear: Next\n"
     "For i = 1 To 2: depth = 0: D 0: Out.Echo depth, Err.Number: Err.Clear: Next\n"
     "Down 399: Out.Echo Err.Number\n"
     "Down 400: Out.Echo Err.Number",
     "400 28\n400 28\n400 28\n400 28\n0\n28\n"},
};
INSTANTIATE_TEST_SUITE_P(Statements, NestedCalls, ::testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

// A host object failing with an exception that is no script's error.
class Failing : public vbscript::Object {
public:
    std::string TypeName() const override { return "Failing"; }
    vbscript::Variant Invoke(const vbscript::MemberName&, vbscript::InvokeKind, vbscript::ArgList&) override {
        throw std::bad_alloc();
    }
};

// The host's failure in the innermost of three calls leaves all of them (no
// On Error resumes it): the control's next code runs at the top again, with
// the whole depth for its calls: as deep as the same calls went before the
// failure (the depth limit's 400, or less where the build's frames are
// larger than the native stack gives room for 400 of).
TEST(NestedCallsHost, AHostFailureLeavesTheCallsRunning) {
    vbscript::ScriptControl sc;
    vbscript::Ref<script_output::Printer> out(new script_output::Printer);
    sc.AddObject("Out", out);
    sc.AddObject("Fail", vbscript::Ref<vbscript::Object>(new Failing));
    ASSERT_TRUE(sc.AddCode("Dim depth, g\n"
                           "Sub C(n): g = \"in C\": Fail.Now: g = \"after\": End Sub\n"
                           "Sub B(n): Dim own: own = n: C own: End Sub\n"
                           "Sub A(n): On Error Resume Next: B n: End Sub\n"
                           "Sub D(n): depth = depth + 1: D n + 1: End Sub\n"));
    const char* deepest = "On Error Resume Next\n"
                          "For i = 1 To 2: depth = 0: D 0: Out.Echo depth, Err.Number: Err.Clear: Next";
    ASSERT_TRUE(sc.AddCode(deepest)) << sc.Error().Description;
    const std::string before = out->text;
    ASSERT_NE(before.find(" 28\n"), std::string::npos) << before;
    out->text.clear();
    EXPECT_FALSE(sc.AddCode("For i = 1 To 2: A i: Next"));
    EXPECT_EQ(sc.Error().Number, 7);
    EXPECT_TRUE(sc.AddCode("Out.Echo g, TypeName(own), TypeName(n)")) << sc.Error().Description;
    EXPECT_TRUE(sc.AddCode(deepest)) << sc.Error().Description;
    EXPECT_EQ(out->text, "in C Empty Empty\n" + before);
}

} // namespace nested_calls
