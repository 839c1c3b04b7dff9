// Calls of small global procedures compiled into their callers (Compile.cpp's
// InlineCall): each script prints what it prints with every call made as a
// call, and the scripts that should have a call compiled in have one.
#include <gtest/gtest.h>

#include <string>

#include "Code.h"
#include "ScriptOutput.h"

namespace inlined_calls {

struct Case {
    const char* name;
    const char* code;
    const char* out;
    bool inlines; // some call of the script is compiled into its caller
};

// What code prints with calls compiled into their callers or not, and how
// many calls were compiled in meanwhile.
std::string PrintedInlining(bool on, const char* code, uint64_t& inlined) {
    bool& setting = vbscript::InlineCallsOn();
    const bool was = setting;
    const uint64_t before = vbscript::InlinedCalls();
    setting = on;
    // (on a stack large enough that the depth limit, not the stack, ends
    // the deep recursions of some cases, in any build)
    std::string out = script_output::PrintedOnLargeStack(code);
    setting = was;
    inlined = vbscript::InlinedCalls() - before;
    return out;
}

class InlinedCalls : public ::testing::TestWithParam<Case> {};

TEST_P(InlinedCalls, PrintWhatTheCallsPrint) {
    const Case& c = GetParam();
    uint64_t inlined = 0;
    EXPECT_EQ(PrintedInlining(false, c.code, inlined), c.out) << "as calls";
    EXPECT_EQ(inlined, 0u);
    EXPECT_EQ(PrintedInlining(true, c.code, inlined), c.out) << "compiled in";
    EXPECT_EQ(inlined > 0, c.inlines);
}

const Case kCases[] = {
    // A parameter by reference is the caller's variable: its Integer grows into a Long, its Long into
    // a Double; one by value is a copy; the same variable passed twice is one variable.
    {"ByRefOverflowAndByValCopies",
     "Sub Bump(n, k)\n"
     "  n = n + k\n"
     "End Sub\n"
     "Sub Twice(ByRef a, ByVal b)\n"
     "  a = a * 2\n"
     "  b = b * 2\n"
     "End Sub\n"
     "Sub Add2(p, q)\n"
     "  p = p + 1\n"
     "  q = q + 10\n"
     "End Sub\n"
     "Sub Run()\n"
     "  Dim a, i, x, y\n"
     "  a = 32760\n"
     "  For i = 1 To 10\n"
     "    Bump a, 1\n"
     "  Next\n"
     "  Out.Echo a, TypeName(a)\n"
     "  a = 2147483640\n"
     "  For i = 1 To 10\n"
     "    Bump a, 1\n"
     "  Next\n"
     "  Out.Echo a, TypeName(a)\n"
     "  x = 3: y = 4\n"
     "  Twice x, y\n"
     "  Out.Echo x, y\n"
     "  Twice x, (x)\n"
     "  Out.Echo x\n"
     "  Twice x, 1 + 2\n"
     "  Add2 x, x\n"
     "  Out.Echo x\n"
     "End Sub\n"
     "Run\n",
     "32770 Long\n2147483650 Double\n6 4\n12\n35\n", true},
    // Variables start Empty at every entry, a function's value too (Empty where never set), its name
    // read inside its body; a global passed by reference is read as the caller's variable.
    {"LocalsAndValuesStartEmpty",
     "Dim g, log\n"
     "Function Seen(x)\n"
     "  Dim t\n"
     "  Seen = t & \"/\" & x\n"
     "  t = x\n"
     "End Function\n"
     "Function Acc(n)\n"
     "  If n > 0 Then\n"
     "    Acc = Acc + n\n"
     "    Acc = Acc * 2\n"
     "  End If\n"
     "End Function\n"
     "Sub Note(v)\n"
     "  log = log & v & \";\"\n"
     "End Sub\n"
     "Dim i, r\n"
     "For i = 1 To 3\n"
     "  r = Seen(i)\n"
     "  Out.Echo r\n"
     "  g = i * 10\n"
     "  Note g\n"
     "Next\n"
     "r = Acc(4)\n"
     "Out.Echo r, log\n"
     "r = Acc(0)\n"
     "Out.Echo TypeName(r)\n",
     "/1\n/2\n/3\n8 10;20;30;\nEmpty\n", true},
    // An error in the body goes to the caller as the call's: under On Error Resume Next after the
    // statement (the value not stored), with no handler out of the caller to its own caller.
    {"ErrorsLeaveAsTheCallsErrors",
     "Function Div(a, b)\n"
     "  Dim t\n"
     "  t = a\n"
     "  Div = t \\ b\n"
     "End Function\n"
     "Function Risky(b)\n"
     "  Dim t\n"
     "  Risky = t & \"|\" & Risky\n"
     "  t = \"stale\"\n"
     "  Risky = Risky & (10 \\ b)\n"
     "End Function\n"
     "Sub Inner(x)\n"
     "  x = x / 0\n"
     "End Sub\n"
     "Sub Outer()\n"
     "  Dim v\n"
     "  v = 1\n"
     "  Inner v\n"
     "  Out.Echo \"not reached\"\n"
     "End Sub\n"
     "Sub Run()\n"
     "  Dim r, i\n"
     "  On Error Resume Next\n"
     "  For i = 0 To 2\n"
     "    r = \"none\"\n"
     "    r = Div(10, i)\n"
     "    Out.Echo i, r, Err.Number\n"
     "    Err.Clear\n"
     "    r = Risky(i)\n"
     "    Out.Echo r, Err.Number\n"
     "    Err.Clear\n"
     "  Next\n"
     "End Sub\n"
     "Run\n"
     "On Error Resume Next\n"
     "Outer\n"
     "Out.Echo Err.Number\n"
     "On Error GoTo 0\n"
     "Outer\n",
     "0 none 11\nnone 11\n1 10 0\n|10 0\n2 5 0\n|5 0\n11\nerror 11 at 13:3", true},
    // Exit Function from the body, Exit For of the caller's loop around the call.
    {"ExitsOfTheBodyAndOfTheCaller",
     "Function FirstOver(n, lim)\n"
     "  If n * n > lim Then\n"
     "    FirstOver = \"big\"\n"
     "    Exit Function\n"
     "  End If\n"
     "  FirstOver = \"small\"\n"
     "End Function\n"
     "Sub Run()\n"
     "  Dim k, s, v\n"
     "  For k = 1 To 9\n"
     "    v = FirstOver(k, 8)\n"
     "    s = s & v & \",\"\n"
     "    If k = 4 Then Exit For\n"
     "  Next\n"
     "  Out.Echo s, k\n"
     "End Sub\n"
     "Run\n",
     "small,small,big,big, 4\n", true},
    // A Sub whose Select and Exit Sub are compiled in, and the Subs it calls in turn; a Select of
    // an object's default value there.
    {"NestedSubsAndSelects",
     "Dim state, count, h\n"
     "Class Box\n"
     "  Public Default Property Get V\n"
     "    V = 2\n"
     "  End Property\n"
     "End Class\n"
     "Sub Tick()\n"
     "  count = count + 1\n"
     "End Sub\n"
     "Sub Reset()\n"
     "  count = 0\n"
     "  state = 0\n"
     "End Sub\n"
     "Sub Step(ev)\n"
     "  Select Case ev\n"
     "    Case 1: Tick\n"
     "    Case 2: Tick: Tick\n"
     "    Case 3\n"
     "      Reset\n"
     "      Exit Sub\n"
     "  End Select\n"
     "  state = state + 1\n"
     "End Sub\n"
     "Sub Run()\n"
     "  Dim i, e\n"
     "  For i = 1 To 7\n"
     "    e = i Mod 4\n"
     "    Step e\n"
     "    h = h & state & \":\" & count & \" \"\n"
     "  Next\n"
     "  Set e = New Box\n"
     "  Step e\n"
     "  h = h & state & \":\" & count\n"
     "  Out.Echo h\n"
     "End Sub\n"
     "Run\n",
     "1:1 2:3 0:0 1:0 2:1 3:3 0:0 1:2\n", true},
    // A procedure defined again by ExecuteGlobal after its caller was compiled, a name that
    // no longer means it: the calls as the names mean them then.
    {"RedefinedAfterCompiling",
     "Function Kind(x)\n"
     "  Kind = \"first \" & x\n"
     "End Function\n"
     "Sub Run()\n"
     "  Dim i, r\n"
     "  For i = 1 To 3\n"
     "    r = Kind(i)\n"
     "    Out.Echo r\n"
     "    If i = 1 Then ExecuteGlobal \"Function Kind(x)\" & vbCrLf & \"Kind = \"\"second \"\" & x\" & vbCrLf & \"End "
     "Function\"\n"
     "  Next\n"
     "End Sub\n"
     "Run\n",
     "first 1\nsecond 2\nsecond 3\n", true},
    // Execute declaring a name in the caller's frame: the callee still reads the global.
    {"ExecuteInTheCaller",
     "Dim g\n"
     "g = \"global\"\n"
     "Function ReadG()\n"
     "  ReadG = g\n"
     "End Function\n"
     "Sub Run()\n"
     "  Dim r\n"
     "  r = ReadG()\n"
     "  Out.Echo r\n"
     "  Execute \"Dim g: g = \"\"local\"\"\"\n"
     "  r = ReadG()\n"
     "  Out.Echo r, g\n"
     "End Sub\n"
     "Run\n",
     "global\nglobal local\n", false},
    // A caller's own variable of a name the callee means as a global.
    {"CallersVariableOfTheCalleesName",
     "Dim total\n"
     "total = 5\n"
     "Sub AddOne()\n"
     "  total = total + 1\n"
     "End Sub\n"
     "Sub Run()\n"
     "  Dim total\n"
     "  total = 100\n"
     "  AddOne\n"
     "  Out.Echo total\n"
     "End Sub\n"
     "Run\n"
     "Out.Echo total\n",
     "100\n6\n", false},
    // Recursion through another procedure is made as calls: the depth's error where it was.
    {"RecursionThroughAnother",
     "Sub Deep(n)\n"
     "  If n > 0 Then Deeper n\n"
     "End Sub\n"
     "Sub Deeper(n)\n"
     "  Deep n - 1\n"
     "End Sub\n"
     "Sub Leaf(d)\n"
     "  d = d + 1\n"
     "End Sub\n"
     "Sub R(n, d)\n"
     "  If n > 0 Then\n"
     "    R n - 1, d\n"
     "  Else\n"
     "    Leaf d\n"
     "  End If\n"
     "End Sub\n"
     "Dim d\n"
     "On Error Resume Next\n"
     "Deep 150\n"
     "Out.Echo Err.Number\n"
     "Deep 1000\n"
     "Out.Echo Err.Number\n"
     "Err.Clear\n"
     "d = 0\n"
     "R 398, d\n"
     "Out.Echo d, Err.Number\n"
     "R 399, d\n"
     "Out.Echo d, Err.Number\n",
     "0\n28\n1 0\n1 28\n", true},
    // Objects passed by value and made for an argument end with the call's frame (their
    // Class_Terminate before the value is stored), the caller's own kept.
    {"ObjectArgumentsEndWithTheFrame",
     "Class C\n"
     "  Public Id\n"
     "  Private Sub Class_Terminate()\n"
     "    Out.Echo \"end\", Id\n"
     "  End Sub\n"
     "End Class\n"
     "Function Same(a, ByVal b)\n"
     "  Same = a Is b\n"
     "End Function\n"
     "Sub Run()\n"
     "  Dim x, r, i\n"
     "  Set x = New C\n"
     "  x.Id = 1\n"
     "  For i = 1 To 2\n"
     "    r = Same(x, x)\n"
     "    Out.Echo r\n"
     "    r = Same(New C, x)\n"
     "    Out.Echo \"after\", r\n"
     "  Next\n"
     "End Sub\n"
     "Run\n",
     "True\nend \nafter False\nTrue\nend \nafter False\nend 1\n", true},
};

INSTANTIATE_TEST_SUITE_P(Calls, InlinedCalls, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace inlined_calls
