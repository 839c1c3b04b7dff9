// Unary minus in compiled bodies: in a loop run as a number region, in an
// expression's number program and on its own, over every type it takes, as
// the general code gives it (an Integer -32768 into a Long, a Long
// -2147483648 into a Double, Empty 0, Null Null, a text a Double).
#include <gtest/gtest.h>

#include "ScriptOutput.h"

namespace unary_minus {

using script_output::Case;

class UnaryMinus : public ::testing::TestWithParam<Case> {};

TEST_P(UnaryMinus, Prints) { EXPECT_EQ(script_output::Printed(GetParam().code), GetParam().out) << GetParam().code; }

// The values each case negates, one a pass of its outer loop.
#define MINUS_VALUES                                                                                                   \
    "  vals = Array(5, CInt(-32768), CLng(-2147483647) - 1, 70000, 2.5, -0.5, Empty, Null, \"12\", \"1e3\", True, "    \
    "False, CByte(7), CCur(1.5), CSng(0.25), #1/2/2000#, \"abc\", 32767)\n"

const Case kTypes[] = {
    // The inner loop is all numbers (a region); a value it cannot take leaves
    // the statement to the usual code, whose error is resumed.
    {"InARegion",
     "Sub T()\n  Dim vals, j, k, x, y, z, s\n" MINUS_VALUES "  On Error Resume Next\n"
     "  For j = 0 To UBound(vals)\n    x = vals(j): y = \"-\": z = \"-\"\n"
     "    For k = 1 To 3\n      y = -x\n      z = -y - x\n    Next\n"
     "    s = s & TypeName(y) & \" \" & y & \" \" & TypeName(z) & \" \" & z & \" \" & Err.Number & \"|\"\n"
     "    Err.Clear\n  Next\n  Out.Echo s\nEnd Sub\nT",
     "Integer -5 Integer 0 0|Long 32768 Long 0 0|Double 2147483648 Double 0 0|Long -70000 Long 0 0|Double -2.5 Double "
     "0 0|Double 0.5 Double 0 0|Integer 0 Integer 0 0|Null  Null  0|Double -12 Double 0 0|Double -1000 Double 0 "
     "0|Integer 1 Integer 0 0|Integer 0 Integer 0 0|Integer -7 Integer 0 0|Currency -1.5 Currency 0 0|Single -0.25 "
     "Single 0 0|Date 12/27/1799 Date 12:00:00 AM 0|String - String - 13|Integer -32767 Integer 0 0|\n"},
    // The loop has a statement of texts (no region): -x on its own and in an
    // expression's program.
    {"InExpressions",
     "Sub T()\n  Dim vals, j, x, y, z, s\n" MINUS_VALUES "  On Error Resume Next\n"
     "  For j = 0 To UBound(vals)\n    x = vals(j): y = \"-\": z = \"-\"\n"
     "    y = -x\n    z = -x * 2 - -x\n"
     "    s = s & TypeName(y) & \" \" & y & \" \" & TypeName(z) & \" \" & z & \" \" & Err.Number & \"|\"\n"
     "    Err.Clear\n  Next\n  Out.Echo s\nEnd Sub\nT",
     "Integer -5 Integer -5 0|Long 32768 Long 32768 0|Double 2147483648 Double 2147483648 0|Long -70000 Long -70000 "
     "0|Double -2.5 Double -2.5 0|Double 0.5 Double 0.5 0|Integer 0 Integer 0 0|Null  Null  0|Double -12 Double -12 "
     "0|Double -1000 Double -1000 0|Integer 1 Integer 1 0|Integer 0 Integer 0 0|Integer -7 Integer -7 0|Currency -1.5 "
     "Currency -1.5 0|Single -0.25 Single -0.25 0|Date 12/27/1799 Date 12/27/1799 0|String - String - 13|Integer "
     "-32767 Long -32767 0|\n"},
};
INSTANTIATE_TEST_SUITE_P(Types, UnaryMinus, ::testing::ValuesIn(kTypes),
                         [](const auto& i) { return std::string(i.param.name); });

const Case kLoops[] = {
    // The variable negated changes type within the loop: an Integer halved
    // into a Double, an Integer doubled past Integer and then past Long.
    {"TypeChangesMidLoop",
     "Function Series(n)\n  Dim k, sign, sum, v\n  sign = 1: sum = 0: v = 16383\n"
     "  For k = 1 To n\n    sum = sum + sign * k\n    sign = -sign\n    If k = 5 Then sign = sign / 2\n"
     "    v = -v * 4 - 1\n  Next\n"
     "  Series = TypeName(sign) & \" \" & sign & \" \" & sum & \" \" & TypeName(v) & \" \" & v\nEnd Function\n"
     "Out.Echo Series(4)\nOut.Echo Series(8)\nOut.Echo Series(16)\n",
     "Integer 1 -2 Long 4194099\nDouble 0.5 -0.5 Long 1073689395\nDouble 0.5 -2.5 Double 70365308203827\n"},
    // The alternating series of a Function with locals, and of globals at
    // the top level.
    {"AlternatingSeries",
     "Function Pi(n)\n  Dim k, sum, sign\n  sum = 0: sign = 1\n"
     "  For k = 0 To n - 1\n    sum = sum + sign / (2 * k + 1)\n    sign = -sign\n  Next\n  Pi = 4 * sum\nEnd "
     "Function\n"
     "Dim g, t, i\ng = 1: t = 0\nFor i = 1 To 7\n  t = t + g * i\n  g = -g\nNext\n"
     "Out.Echo Pi(1000), t, g, TypeName(g)\n",
     "3.14059265383979 4 -1 Integer\n"},
};
INSTANTIATE_TEST_SUITE_P(Loops, UnaryMinus, ::testing::ValuesIn(kLoops),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace unary_minus
