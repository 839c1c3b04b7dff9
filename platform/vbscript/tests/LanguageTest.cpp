// The language: snippets run through the script control, with what they
// print through a test object.
#include <gtest/gtest.h>

#include <hvbase/Clock.h>
#include <vbscript/Dictionary.h>
#include <vbscript/ScriptControl.h>

#include "Interp.h"
#include "ScriptOutput.h"

namespace {

using script_output::Case;
using script_output::Printed;
using script_output::Printer;

using vbscript::Variant;

// Gives the tables of this file one shared fixture. It has no state of its own, so each case
// starts from whatever its own run of the script sets up. A table becomes a group of tests through
// INSTANTIATE_TEST_SUITE_P, and a case then shows up as, for example,
// Values/Language.Prints/HexLiterals. Two tables may therefore reuse a case name, as "Recursion"
// is in Procedures and LeafCalls, while two cases of one table may not.
class Language : public ::testing::TestWithParam<Case> {};

std::string RunScript(const char* code, vbscript::ScriptControlError* err = nullptr) { return Printed(code, err); }

// Compares the whole text, the line break after every Echo included, so a missing or an extra line
// fails as well as a wrong value. The script is added to the message because the case name alone
// does not show what was run.
TEST_P(Language, Prints) { EXPECT_EQ(RunScript(GetParam().code), GetParam().out) << GetParam().code; }

// Fields go by position: name, script, expected text. Echo puts one blank between its arguments
// and a line break at the end, which is how several values are checked at once. Types widen by
// value: 32767 + 1 no longer fits an Integer and prints "Long 32768". &HFFFF is read as a 16-bit
// Integer and is -1, while &H10000 needs more bits and stays 65536. Null with & counts as empty
// text unless both sides are Null.
const Case kValues[] = {
    {"EmptyEqualsEmptyText", "Dim x\nOut.Echo x = \"\", x = 0, IsEmpty(x)", "True True True\n"},
    {"ConcatNumbers", "Out.Echo 1 & 100000", "1100000\n"},
    {"IntegerSumBecomesLong", "x = 32767 + 1\nOut.Echo TypeName(x), x", "Long 32768\n"},
    {"LongSumBecomesDouble", "x = 2147483647 + 1\nOut.Echo TypeName(x), x", "Double 2147483648\n"},
    {"IntegerStaysInteger", "Out.Echo TypeName(1 + 2), TypeName(1.5 + 1), TypeName(\"1\" + 1)",
     "Integer Double Double\n"},
    {"StringPlusString", "Out.Echo \"1\" + \"2\", \"3\" + 1, TypeName(\"3\" + 1)", "12 4 Double\n"},
    {"NullPropagates", "Out.Echo IsNull(Null + 1), IsNull(Null & Null), \"a\" & Null, IsNull(Null = 1)",
     "True True a True\n"},
    {"NullLogic", "Out.Echo Null And False, IsNull(Null And True), Null Or True, IsNull(Null Or False)",
     "False True True True\n"},
    {"Booleans", "Out.Echo True + True, CInt(True), Not True, CStr(False)", "-2 -1 False False\n"},
    {"DoubleText", "Out.Echo 1/3, 1E+20, 0.5, 1/4 * 4, 100000000000000",
     "0.333333333333333 1E+20 0.5 1 100000000000000\n"},
    {"CurrencyText", "Out.Echo CCur(1.5) + CCur(2.25), TypeName(CCur(1))", "3.75 Currency\n"},
    {"HexLiterals", "Out.Echo &HFF, &HFFFF, &H10000, &O17", "255 -1 65536 15\n"},
    {"NumberVsText", "Out.Echo 2 < \"10\", \"2\" < \"10\", 5 = \"5\"", "True False True\n"},
    {"DateLiteral", "d = #1/15/2026 3:04:05 PM#\nOut.Echo d, Year(d), Month(d), Day(d), Hour(d)",
     "1/15/2026 3:04:05 PM 2026 1 15 15\n"},
    {"DateArithmetic", "Out.Echo #1/31/2026# + 1, TypeName(#1/1/2026# + 1)", "2/1/2026 Date\n"},
};
// The last argument names each test after its case, in place of a running number. Google Test
// wants these names unique within the group and made of letters, digits and underscores, so a new
// case with a blank, a dash or a repeated name breaks the registration of the tests instead of
// failing one of them.
INSTANTIATE_TEST_SUITE_P(Values, Language, ::testing::ValuesIn(kValues),
                         [](const auto& i) { return std::string(i.param.name); });

const Case kOperators[] = {
    {"NegationBindsTighterThanPower", "Out.Echo -3^2, 2^3^2, 2^-1", "9 64 0.5\n"},
    {"WholeDivisionSigns", "Out.Echo 7 Mod -1, -7 \\ -1, &H80000000 Mod -1, -7 Mod 3, 7 \\ -2, TypeName(-32768 \\ -1)",
     "0 7 0 -1 -3 Long\n"},
    {"IntDivAfterDivide", "Out.Echo 5\\4/2, 7 \\ 2, -7 \\ 2, 7.5 \\ 2", "2 3 -3 4\n"},
    {"Mod", "Out.Echo 7 Mod 3, -7 Mod 3, 7.6 Mod 3, 5 Mod 2.5", "1 -1 2 1\n"},
    {"Precedence", "Out.Echo 1 + 2 * 3, (1 + 2) * 3, 2 * 3 Mod 4, 1 + 2 & 3", "7 9 2 33\n"},
    {"Comparisons", "Out.Echo 1 < 2, 2 <= 2, 3 >= 4, \"a\" <> \"A\", 1 = 1 = True", "True True False True True\n"},
    {"Bitwise", "Out.Echo 12 And 10, 12 Or 3, 5 Xor 1, Not 0, 6 Eqv 3, 0 Imp 5", "8 15 4 -1 -6 -1\n"},
    {"Logic", "Out.Echo True And False, True Or False, True Xor True, False Eqv False, True Imp False",
     "False True False True False\n"},
    {"NotBelowComparison", "Out.Echo Not 1 = 2, Not (1 = 1) Or True", "True True\n"},
    {"IsOperator", "Set a = New C: Set b = a\nOut.Echo a Is b, a Is New C, Nothing Is Nothing\nClass C\nEnd Class",
     "True False True\n"},
    // Runs of several operators: each applies to the value so far, left to right.
    {"RunPromotesLikeSingleOperators",
     "Out.Echo TypeName(1 + 2 + 3), TypeName(20000 + 20000 - 1), TypeName(2147483647 + 1 - 1), 2147483647 + 1 - 1",
     "Integer Long Double 2147483647\n"},
    {"RunPropagatesNull",
     "Out.Echo IsNull(1 + Null + 2), \"a\" & Null & \"b\" & Null, IsNull(Null & Null & Null), IsNull(1 + 2 = Null)",
     "True ab True True\n"},
    {"RunEvaluatesLeftToRight",
     "Function F(x): Out.Echo x: F = x: End Function\nOut.Echo F(1) - F(2) * F(3) + F(4) & F(5)",
     "1\n2\n3\n4\n5\n-15\n"},
    {"RunMixesTextAndNumbers", "s = \"a\"\nt = s & 1 + 2 & \"-\" & s & 3 * 2\nOut.Echo s, t", "a a3-a6\n"},
    {"RunWithIs", "Set a = New C: Set b = a\nx = a Is b Is a\nClass C\nEnd Class", "error 424 at 2:1"},
    {"RunWithIsAndComparison",
     "Set a = New C: Set b = a\nOut.Echo a Is b = True, a Is b And b Is a, 1 = 1 = True\nClass C\nEnd Class",
     "True True True\n"},
};
// In the runs above, a type that has widened does not shrink back: 20000 + 20000 is the Long
// 40000, and taking 1 away leaves a Long although 39999 came from Integers. F(1) - F(2) * F(3) +
// F(4) & F(5) calls F in written order, then gives 1 - 6 + 4 = -1 and joins "5" to it: "-15". In a
// Is b Is a the first Is yields True, which is no object, hence error 424.
INSTANTIATE_TEST_SUITE_P(Operators, Language, ::testing::ValuesIn(kOperators),
                         [](const auto& i) { return std::string(i.param.name); });

// The loop cases also pin down the counter after the loop. For i = 10 To 1 Step -3 runs with 10,
// 7, 4 and 1 and leaves i at -2, the first value past the end. An empty range still stores the
// start, so For i = 1 To 0 leaves 1, and Exit For keeps the value of the round it left. A
// condition at the bottom is tested after the first round: i = 10 becomes 11 before Until i > 5
// ends the loop.
const Case kStatements[] = {
    {"IfBlock",
     "x = 5\nIf x > 3 Then\n Out.Echo \"big\"\nElseIf x > 1 Then\n Out.Echo \"mid\"\nElse\n Out.Echo \"small\"\nEnd If",
     "big\n"},
    {"IfElseIfChain",
     "For Each x In Array(0, 2, 9)\nIf x > 3 Then\nOut.Echo \"big\"\nElseIf x > 1 Then\nOut.Echo "
     "\"mid\"\nElse\nOut.Echo \"small\"\nEnd If\nNext",
     "small\nmid\nbig\n"},
    {"IfOneLine",
     "x = 1\nIf x = 1 Then Out.Echo \"a\" : Out.Echo \"b\" Else Out.Echo \"c\"\nIf x = 2 Then Out.Echo \"d\" Else "
     "Out.Echo \"e\"",
     "a\nb\ne\n"},
    {"SelectCase",
     "For Each v In Array(1, 4, 7, 12, \"x\")\nSelect Case v\nCase 1, 2: Out.Echo \"one-two\"\nCase 3 To 5\nOut.Echo "
     "\"range\"\n"
     "Case \"x\"\nOut.Echo \"text\"\nCase Is >= 10\nOut.Echo \"big\"\nCase Else\nOut.Echo \"else\"\nEnd Select\nNext",
     "one-two\nrange\nelse\nbig\ntext\n"},
    {"ForStep", "For i = 10 To 1 Step -3: s = s & i & \",\": Next\nOut.Echo s, i", "10,7,4,1, -2\n"},
    {"ForFractionalStep", "For x = 0 To 1 Step 0.25: n = n + 1: Next\nOut.Echo n", "5\n"},
    {"ForEmptyRange", "For i = 1 To 0: Out.Echo \"never\": Next\nOut.Echo i", "1\n"},
    {"ExitFor", "For i = 1 To 10\nIf i = 3 Then Exit For\nNext\nOut.Echo i", "3\n"},
    {"DoWhileTop", "i = 0\nDo While i < 3\ni = i + 1\nLoop\nOut.Echo i", "3\n"},
    {"DoUntilBottom", "i = 10\nDo\ni = i + 1\nLoop Until i > 5\nOut.Echo i", "11\n"},
    {"DoExit", "Do\nn = n + 1\nIf n = 4 Then Exit Do\nLoop\nOut.Echo n", "4\n"},
    {"WhileWend", "While n < 2\nn = n + 1\nWend\nOut.Echo n", "2\n"},
    {"NestedExit", "For i = 1 To 3\nDo\nExit Do\nLoop\nc = c + 1\nNext\nOut.Echo c", "3\n"},
    {"Continuation", "x = 1 + _\n    2\nOut.Echo _\n x", "3\n"},
    {"Comments", "' a comment\nx = 1 ' trailing\nRem whole line\nx = x + 1 : Rem after colon\nOut.Echo x", "2\n"},
    {"Const", "Const A = 5, B = \"t\"\nOut.Echo A * 2, B", "10 t\n"},
    {"ArraysFixed", "Dim a(2)\na(0) = 1: a(2) = 3\nOut.Echo UBound(a), a(0) + a(2), IsEmpty(a(1))", "2 4 True\n"},
    {"ArraysMultiDim", "Dim m(1, 2)\nm(1, 2) = \"x\"\nOut.Echo UBound(m, 1), UBound(m, 2), m(1, 2)", "1 2 x\n"},
    {"ReDimPreserve",
     "Dim a()\nReDim a(1)\na(0) = \"p\": a(1) = \"q\"\nReDim Preserve a(3)\nOut.Echo a(0), a(1), UBound(a)\nReDim "
     "a(0)\nOut.Echo IsEmpty(a(0))",
     "p q 3\nTrue\n"},
    {"ArrayCopyOnAssign", "a = Array(1, 2)\nb = a\nb(0) = 9\nOut.Echo a(0), b(0)", "1 9\n"},
    {"Erase", "Dim a(1)\na(0) = 5\nErase a\nOut.Echo IsEmpty(a(0)), UBound(a)", "True 1\n"},
    {"ForEachArray", "For Each x In Array(\"a\", \"b\")\ns = s & x\nNext\nOut.Echo s", "ab\n"},
    {"With", "Set o = New P\nWith o\n.Name = \"w\"\nOut.Echo .Name & \"!\"\nEnd With\nClass P\nPublic Name\nEnd Class",
     "w!\n"},
    {"ExecuteAndEval",
     "Execute \"y = 6\"\nOut.Echo Eval(\"y * 7\")\nExecuteGlobal \"Function Sq(n): Sq = n * n: End "
     "Function\"\nOut.Echo Sq(4)",
     "42\n16\n"},
    {"ExecuteInProcedureIsLocal", "Sub T\nExecute \"z = 1\"\nOut.Echo z\nEnd Sub\nT\nOut.Echo IsEmpty(z)", "1\nTrue\n"},
};
// Arrays are values here: after b = a, writing b(0) leaves a(0) alone. ReDim without Preserve
// drops the elements, while Erase of a fixed array empties them and keeps the bounds, so UBound
// stays 1. A name first assigned by Execute inside a procedure belongs to that call, which is why
// z prints 1 in T and is Empty outside.
INSTANTIATE_TEST_SUITE_P(Statements, Language, ::testing::ValuesIn(kStatements),
                         [](const auto& i) { return std::string(i.param.name); });

// Parameters are by reference unless marked ByVal, so Inc n and Call Inc(n) take n from 1 to 3.
// Parentheses around a lone argument, as in Inc (n), make it an expression: the Sub changes a
// temporary and n stays 1. An array element can be passed by reference too, but its array is
// locked for the length of the call, and a ReDim of it meanwhile is error 10.
const Case kProcedures[] = {
    {"FunctionResult", "Function Twice(n)\nTwice = n * 2\nEnd Function\nOut.Echo Twice(21)", "42\n"},
    {"Recursion", "Function F(n)\nIf n <= 1 Then\nF = 1\nElse\nF = n * F(n - 1)\nEnd If\nEnd Function\nOut.Echo F(10)",
     "3628800\n"},
    {"ByRefDefault", "Sub Inc(x)\nx = x + 1\nEnd Sub\nn = 1\nInc n\nCall Inc(n)\nOut.Echo n", "3\n"},
    {"ByValAndParens",
     "Sub Inc(x)\nx = x + 1\nEnd Sub\nSub IncV(ByVal x)\nx = x + 1\nEnd Sub\nn = 1\nInc (n)\nIncV n\nOut.Echo n",
     "1\n"},
    {"ByRefArrayElement", "Sub Inc(x)\nx = x + 1\nEnd Sub\nDim a(1)\na(1) = 5\nInc a(1)\nOut.Echo a(1)", "6\n"},
    {"SwapArrayElements",
     "Sub Swap(a, b)\nt = a: a = b: b = t\nEnd Sub\nx = Array(1, 2)\ny = x\nSwap x(0), x(1)\nOut.Echo x(0), x(1), "
     "y(0), y(1)",
     "2 1 1 2\n"},
    {"ReDimOfPassedArrayRefused",
     "Sub S(e)\nReDim a(5)\nEnd Sub\nReDim a(1)\nOn Error Resume Next\nS a(0)\nOut.Echo Err.Number", "10\n"},
    {"LocalsAreLocal", "x = \"global\"\nSub T\nDim x\nx = \"local\"\nEnd Sub\nT\nOut.Echo x", "global\n"},
    {"GlobalsFromProcedures", "Sub T\ng = g + 1\nEnd Sub\ng = 1\nT\nT\nOut.Echo g", "3\n"},
    {"ExitSubAndFunction",
     "Function F\nF = 1\nExit Function\nF = 2\nEnd Function\nSub S\nOut.Echo \"in\"\nExit Sub\nOut.Echo \"no\"\nEnd "
     "Sub\nS\nOut.Echo F",
     "in\n1\n"},
    {"CalledBeforeDefined", "Out.Echo Later(1)\nFunction Later(a): Later = a + 1: End Function", "2\n"},
    {"EchoWithParenthesisedFirstArgument", "Out.Echo (1) + 2, \"x\"", "3 x\n"},
};
// Swapping x(0) and x(1) through two references must not reach y, which was assigned from x
// earlier and still prints 1 2. In Out.Echo (1) + 2, "x" the parenthesis opens the first argument
// and not an argument list, so 3 is printed and not 1.
INSTANTIATE_TEST_SUITE_P(Procedures, Language, ::testing::ValuesIn(kProcedures),
                         [](const auto& i) { return std::string(i.param.name); });

// Integer and Long arithmetic evaluated without Variant temporaries where
// a statement assigns it or tests it: the types, overflows and errors of the
// general rules, and the general rules for every other operand.
const Case kIntegerPaths[] = {
    {"IntegerStaysIntegerUntilItOverflows",
     "a = 32766: b = a + 1: c = b + 1: d = 200 * a: e = -32768: f = e - 1\n"
     "Out.Echo TypeName(b), b, TypeName(c), c, TypeName(d), d, TypeName(f), f",
     "Integer 32767 Long 32768 Long 6553200 Long -32769\n"},
    {"IntegerSumBecomesLongInALoop", "n = 32760\nFor i = 1 To 10\nn = n + 1\nNext\nOut.Echo TypeName(n), n",
     "Long 32770\n"},
    {"LongBecomesDoubleAtTwoToThe31",
     "a = 2147483647: b = a + 1: c = -a - 2: d = 65536: e = d * d: f = a - 1\n"
     "Out.Echo TypeName(b), b, TypeName(c), c, TypeName(e), e, TypeName(f), f",
     "Double 2147483648 Double -2147483649 Double 4294967296 Long 2147483646\n"},
    {"ModAndIntDivByLiteralsWithNegatives",
     "a = -7: b = a Mod 3: c = a \\ 3: d = 7: e = d Mod -3: f = d \\ -3\n"
     "Out.Echo TypeName(b), b, c, e, f, TypeName(f)",
     "Integer -1 -2 1 -2 Integer\n"},
    {"ModAndIntDivOfTheLowestLong",
     "a = -2147483647 - 1: b = a Mod 1000003: c = a \\ 1000003: d = a \\ 2: e = a Mod -1: f = a \\ -1\n"
     "g = -32767 - 1: h = g Mod 7: k = g \\ 7\n"
     "Out.Echo b, TypeName(b), c, d, e, TypeName(e), TypeName(f), f, h, k, TypeName(k)",
     "-477207 Long -2147 -1073741824 0 Long Double 2147483648 -1 -4681 Integer\n"},
    {"ModAndIntDivByOne", "a = 5: b = a Mod 1: c = a \\ 1: d = a \\ -1: Out.Echo b, c, d, TypeName(d)",
     "0 5 -5 Integer\n"},
    {"ModAndIntDivByZero",
     "On Error Resume Next\na = 5: z = 0\nb = a Mod 0: Out.Echo Err.Number, IsEmpty(b): Err.Clear\n"
     "b = a \\ 0: Out.Echo Err.Number, IsEmpty(b): Err.Clear\nb = a Mod z: Out.Echo Err.Number, IsEmpty(b)",
     "11 True\n11 True\n11 True\n"},
    {"OtherOperandsTakeTheGeneralRules",
     "a = CByte(200): b = a + a: t = True: c = t + t: d = e + 1: x = 1.5: f = x * 2: s = \"2\": g = s + 1\n"
     "Out.Echo TypeName(b), b, TypeName(c), c, TypeName(d), d, TypeName(f), f, TypeName(g), g",
     "Integer 400 Integer -2 Integer 1 Double 3 Double 3\n"},
    {"NullInArithmetic", "n = Null: a = n + 1: b = 1 Mod n: Out.Echo IsNull(a), IsNull(b)", "True True\n"},
    {"OperandTurnsDoubleAfterManyIntegers",
     "x = 1\nFor i = 1 To 200\nIf i = 150 Then x = 0.5\ny = x * 2 + i\nNext\nOut.Echo TypeName(y), y", "Double 201\n"},
    {"ComparisonsAsOperands",
     "Function Add(a, b)\nAdd = a + b\nEnd Function\na = 1: b = 2\nn = (a < b) + 1: m = 1 + (a < b) - 2: k = Add(a < "
     "b, 1)\n"
     "If (a < b) < (b < a) Then Out.Echo \"true first\"\nOut.Echo TypeName(n), n, m, TypeName(k), k",
     "true first\nInteger 0 -2 Integer 0\n"},
    {"RunsOfOperators", "a = 10: b = a - 3 + 2 * 4 - 1: c = 32767: d = c - 1 + 2: Out.Echo b, TypeName(d), d",
     "14 Long 32768\n"},
    {"ConstantsLocalsAndFields",
     "Const K = 7\nClass C\nPublic v\nFunction Twice\nTwice = v * 2 + K\nEnd Function\nEnd Class\n"
     "Sub T\nDim x\nx = 4\ny = x * K\nOut.Echo y, TypeName(y)\nEnd Sub\nSet o = New C\no.v = 20\nT\n"
     "Out.Echo o.Twice",
     "28 Integer\n47\n"},
    {"VariablesMadeByExecute",
     "Sub T\nExecute \"q = 5\"\nr = q * 2\nOut.Echo r\nEnd Sub\nT\nExecute \"w = 3\"\nv = w * w\n"
     "Out.Echo v",
     "10\n9\n"},
    {"AProcedureNamedLikeAVariableRuns",
     "Function Seven\nOut.Echo \"called\"\nSeven = 7\nEnd Function\nx = Seven * 2\nOut.Echo x", "called\n14\n"},
    {"Conditions",
     "a = 5: b = 32768: n = Null: s = \"10\"\nIf a < b Then Out.Echo \"lt\"\nIf n < b Then Out.Echo \"no\" Else "
     "Out.Echo "
     "\"null\"\nIf s > a Then Out.Echo \"text\"\nIf a = 5 Then Out.Echo \"eq\"\ni = 0\nDo While i < 3\ni = i + "
     "1\nLoop\n"
     "Do\ni = i + 2\nLoop Until i >= 9\nOut.Echo i",
     "lt\nnull\ntext\neq\n9\n"},
};
INSTANTIATE_TEST_SUITE_P(IntegerPaths, Language, ::testing::ValuesIn(kIntegerPaths),
                         [](const auto& i) { return std::string(i.param.name); });

// The variable a name was last read from on the fast path is read again
// only while nothing that may change the name's meaning has happened.
const Case kFastNames[] = {
    {"EachCallReadsItsOwnLocals",
     "Function Sum(n)\nIf n <= 0 Then\nSum = 0\nElse\nr = Sum(n - 1)\nt = n * 1\nSum = r + t\nEnd If\nEnd Function\n"
     "Out.Echo Sum(10)",
     "55\n"},
    {"ByRefParametersOfEachCall",
     "Sub Twice(x, k)\nx = x * 2\nIf k > 0 Then\nTwice y, k - 1\nEnd If\nEnd Sub\na = 3: y = 5\nTwice a, 2\nOut.Echo "
     "a, y",
     "6 20\n"},
    {"FieldsOfEachInstance",
     "Class C\nPublic v\nFunction Twice\nTwice = v * 2\nEnd Function\nEnd Class\nSet a = New C: a.v = 1\n"
     "Set b = New C: b.v = 10\nFor i = 1 To 2\nOut.Echo a.Twice, b.Twice\nNext",
     "2 20\n2 20\n"},
    {"ANameBecomesAVariableOfTheCall",
     "x = 1\nSub T\ny = x + 0\nOut.Echo y\nExecute \"Dim x\": x = 5\ny = x + 0\nOut.Echo y\nEnd Sub\nT\nOut.Echo x",
     "1\n5\n1\n"},
    {"VariableMadeConstantAfterItsAssignmentRan",
     "On Error Resume Next\nFor i = 1 To 3\nx = i * 2\nOut.Echo x, Err.Number\nErr.Clear\nIf i = 2 Then Const x = 3 + "
     "4\nNext",
     "2 0\n4 0\n7 501\n"},
    {"GlobalMadeAfterTheFirstRead",
     "Sub T\nz = w + 1\nOut.Echo z\nEnd Sub\nOn Error Resume Next\nT\nExecuteGlobal \"w = 41\"\nT", "1\n42\n"},
};
// These cases change what a name means between two runs of the same statement. In T, w is Empty at
// first and z becomes 1; once ExecuteGlobal has made w = 41, the same line has to give 42. When x
// becomes a constant after round 2, the assignment of round 3 raises 501 and x prints as 7. In
// Twice, y is doubled by the two inner calls: 5, 10, 20.
INSTANTIATE_TEST_SUITE_P(FastNames, Language, ::testing::ValuesIn(kFastNames),
                         [](const auto& i) { return std::string(i.param.name); });

// The For counter is read from its variable each round, whatever wrote it.
const Case kForCounters[] = {
    {"ChangedByTheBody", "For i = 1 To 10\nOut.Echo i\ni = i + 3\nNext\nOut.Echo i", "1\n5\n9\n13\n"},
    {"ChangedByAByRefCall", "Sub Bump(x)\nx = x + 4\nEnd Sub\nFor i = 1 To 10\nOut.Echo i\nBump i\nNext", "1\n6\n"},
    {"ChangedByExecute", "For i = 1 To 10\nOut.Echo i\nExecute \"i = i + 4\"\nNext", "1\n6\n"},
    {"LocalChangedByExecute", "Sub T\nDim i\nFor i = 1 To 10\nOut.Echo i\nExecute \"i = i * 3\"\nNext\nEnd Sub\nT",
     "1\n4\n"},
    {"IntegerCounterBecomesLong", "For i = 32765 To 32768\nk = i\nNext\nOut.Echo TypeName(k), k, TypeName(i), i",
     "Long 32768 Long 32769\n"},
};
// Next adds the step to whatever the variable holds by then. With i = i + 3 in the body, 1 becomes
// 4 and then 5, 5 becomes 9, and 9 becomes 13, which is past 10 and ends the loop. A count of
// rounds worked out at the start would print more lines. The counter also widens like any sum:
// 32767 + 1 makes it a Long in the middle of the loop.
INSTANTIATE_TEST_SUITE_P(ForCounters, Language, ::testing::ValuesIn(kForCounters),
                         [](const auto& i) { return std::string(i.param.name); });

// Loops of enough rounds run their bodies as compiled code; what a script
// sees is the same: types and overflows, errors and their numbers, the
// counter's value, where each value is not what the code handles (the
// statement then runs as usual).
const Case kCompiledLoops[] = {
    {"IntegerOverflowsToLong", "k = 32760\nFor i = 1 To 20\nk = k + 1\nNext\nOut.Echo TypeName(k), k, TypeName(i), i",
     "Long 32780 Integer 21\n"},
    {"ProductOverflowsToLongThenDouble",
     "k = 1: m = 1\nFor i = 1 To 25\nk = k * 2\nm = m * 3\nNext\nOut.Echo TypeName(k), k, TypeName(m), m",
     "Long 33554432 Double 847288609443\n"},
    {"LongOverflowsToDoubleMidLoop",
     "k = 2147483600: m = 0\nFor i = 1 To 30\nk = k + 10\nm = k - 1\nNext\nOut.Echo TypeName(k), k, TypeName(m), m",
     "Double 2147483900 Double 2147483899\n"},
    {"DivisorBecomesZero",
     "On Error Resume Next\nd = 3: n = 0\nFor i = 1 To 20\nn = n + 100 Mod d\nIf i = 10 Then d = 0\nNext\n"
     "Out.Echo n, Err.Number, i",
     "10 11 21\n"},
    {"IntegerDivisionByAVariableCrossingZero",
     "On Error Resume Next\nd = 5: q = 0\nFor i = 1 To 30\nq = 100 \\ d\nd = d - 1\nNext\nOut.Echo i, d, q, Err.Number",
     "31 -25 -4 11\n"},
    {"ErrorLeavesTheLoopWithItsValues",
     "Dim i, d, q\nSub Run\nd = 5\nFor i = 1 To 30\nq = 100 \\ d\nd = d - 1\nNext\nEnd Sub\n"
     "On Error Resume Next\nRun\nOut.Echo Err.Number, i, d, q",
     "11 6 0 100\n"},
    {"OtherTypesAtEntry",
     "x = 1.5: y = \"5\": Dim e: z = Null\nFor i = 1 To 20\nx = x + 1\ny = y + 1\ne = e + i\nz = z + i\nNext\n"
     "Out.Echo TypeName(x), x, TypeName(y), y, TypeName(e), e, IsNull(z)",
     "Double 21.5 Double 25 Integer 210 True\n"},
    {"ValuesBecomingOtherTypes",
     "f = 0.5: s = 12: Dim t: k = 0\nFor i = 1 To 30\nk = k + 1\nIf i = 15 Then k = k + f\ns = s & \"ab\"\n"
     "If Len(s) >= 10 Then t = t + Len(s): s = \"\"\nNext\n"
     "Out.Echo TypeName(k), k, TypeName(t), t, TypeName(s), s",
     "Double 30.5 Long 60 String ab\n"},
    {"CounterAssignedByTheBody", "n = 0\nFor i = 1 To 100\nn = n + 1\nIf i = 50 Then i = 90\nNext\nOut.Echo i, n",
     "101 60\n"},
    {"CounterBecomesADouble",
     "f = 0.5: n = 0\nFor i = 1 To 30\nn = n + 1\nIf i = 20 Then i = i + f\nNext\nOut.Echo TypeName(i), i, n",
     "Double 31.5 30\n"},
    {"NegativeAndZeroSteps",
     "k = 0\nFor i = 100 To 1 Step -3\nk = k + 1\nNext\nn = 0\nFor j = 1 To 50 Step 0\nj = j + 2\nn = n + 1\nNext\n"
     "Out.Echo i, k, j, n",
     "-2 34 51 25\n"},
    {"CounterOverflowResumed",
     "On Error Resume Next\nk = 0\nFor i = 2147483600 To 2147483647\nk = i\nNext\nOut.Echo Err.Number, TypeName(i), i, "
     "k",
     "6 Long 2147483647 2147483647\n"},
    {"IntegerCounterBecomesLong",
     "k = 0\nFor i = 32740 To 32767\nk = i + 0\nNext\nOut.Echo TypeName(i), i, TypeName(k), k",
     "Long 32768 Integer 32767\n"},
    {"ExitForLeftToTheGeneralPath", "k = 0\nFor i = 1 To 100\nIf i = 40 Then Exit For\nk = k + i\nNext\nOut.Echo i, k",
     "40 780\n"},
    {"NestedLoops", "t = 0\nFor i = 1 To 20\nFor j = i To 20\nt = t + j * i\nNext\nNext\nOut.Echo t, i, j",
     "23485 21 21\n"},
    {"ByRefParametersInTheBody",
     "Sub Acc(total, count)\nFor i = 1 To count\ntotal = total + i\ncount = count - 0\nNext\nEnd Sub\n"
     "t = 5: c = 30: Acc t, c: Out.Echo TypeName(t), t, c",
     "Integer 470 30\n"},
    {"OneVariableUnderTwoNames",
     "Sub Twice(a, b)\nFor i = 1 To 20\na = a + 1\nb = b * 1 + 1\nNext\nEnd Sub\nx = 0: Twice x, x: Out.Echo x",
     "40\n"},
    {"LeafCallsOverflow",
     "Function Add(a, b)\nAdd = a + b\nEnd Function\nn = 32700\nFor i = 1 To 100\nn = Add(n, 1)\nNext\n"
     "Out.Echo TypeName(n), n",
     "Long 32800\n"},
    {"FunctionResultInTheBody",
     "Function Sum(n)\nFor i = 1 To n\nSum = Sum + i\nNext\nEnd Function\n"
     "Out.Echo Sum(100), TypeName(Sum(100))",
     "5050 Integer\n"},
    {"DeclarationsMadeByAStatementRunAsUsual",
     "Class C\nPublic Default Property Get V\nExecuteGlobal \"Dim zz\" & cnt\ncnt = cnt + 1\nV = 1\nEnd Property\nEnd "
     "Class\n"
     "Set o = New C: cnt = 0: n = 0: k = 0\nFor i = 1 To 20\nIf i = 10 Then n = o: k = k + 100\nk = k + n\nNext\n"
     "Out.Echo n, k, cnt, i, IsEmpty(zz0)",
     "1 111 1 21 True\n"},
    {"LastValueCarriedIntoTheNextRound",
     "n = 0: m = 0\nFor i = 1 To 40\nm = n + i\nIf i = 20 Then m = m + 0.5\nn = m Mod 1000\nNext\n"
     "Out.Echo TypeName(n), n, TypeName(m), m",
     "Long 820 Long 820\n"},
    {"ElseIfChains",
     "a = 0: b = 0: c = 0\nFor i = 1 To 30\nIf i Mod 3 = 0 Then\na = a + 1\nElseIf i Mod 3 = 1 Then\nb = b + i\n"
     "Else\nc = c - i\nEnd If\nNext\nOut.Echo a, b, c",
     "10 145 -155\n"},
};
// The rounds are enough for a value to change its kind while the loop runs. In DivisorBecomesZero,
// ten rounds add 100 Mod 3 = 1 each; after that the statement fails, n keeps 10, and the loop
// still counts to 21. Setting i = 90 in round 50 leaves ten more rounds, 91 to 100, so n is 60. In
// OneVariableUnderTwoNames, a and b are the same x and gain 1 twice a round, so a copy of either
// held across statements would miss 40.
INSTANTIATE_TEST_SUITE_P(CompiledLoops, Language, ::testing::ValuesIn(kCompiledLoops),
                         [](const auto& i) { return std::string(i.param.name); });

// Len read in place, by what the name means when it runs.
// Elements of array variables read and written with their indexes as
// values, and where reading the indexes changes the variable.
const Case kElementPaths[] = {
    {"IndexTypes",
     "a = Array(10, 20, 30)\nOut.Echo a(\"1\"), a(1.5), a(True + 1), a(CByte(2))\na(\"0\") = 5: a(2.4) = 6\n"
     "Out.Echo a(0), a(2)",
     "20 30 10 30\n5 6\n"},
    {"IndexErrors",
     "a = Array(1)\nOn Error Resume Next\nx = a(Null)\nOut.Echo Err.Number\nErr.Clear\nx = a(1)\nOut.Echo "
     "Err.Number\nErr.Clear\na(-1) = 2\nOut.Echo Err.Number\nErr.Clear\nx = a(0, 0)\nOut.Echo Err.Number",
     "94\n9\n9\n9\n"},
    {"ThreeDimensions",
     "Dim m(1, 2, 3)\nm(1, 2, 3) = \"x\": m(0, 1, 2) = \"y\"\nOut.Echo m(1, 2, 3), m(0, 1, 2), IsEmpty(m(1, 1, 1))",
     "x y True\n"},
    {"IndexMakesTheArrayAnObject",
     "Class D\nPublic Default Property Get V(i): V = i * 10: End Property\nEnd Class\n"
     "Function F(): Set a = New D: F = 2: End Function\na = Array(1, 2, 3)\nx = a(F())\nOut.Echo x\n"
     "a = Array(1, 2, 3)\nOut.Echo a(F())",
     "20\n20\n"},
    {"IndexReDimsTheArray",
     "ReDim a(1)\nFunction G(): ReDim a(5): G = 4: End Function\na(G()) = 7\nOut.Echo a(4), UBound(a)", "7 5\n"},
    {"SharedArrayWrittenApart", "a = Array(1, 2)\nb = a\nb(0) = 9\nOut.Echo a(0), b(0)", "1 9\n"},
    {"ElementOfLocalsAndFields",
     "Class C\nPublic f(2)\nFunction T(): Dim l(1): l(1) = 4: f(2) = l(1) + 1: T = f(2) * l(1): End Function\n"
     "End Class\nSet c = New C\nOut.Echo c.T(), c.f(2)",
     "20 5\n"},
};
// Indexes are evaluated before the array is looked at. F() replaces a by an object and returns 2,
// so a(F()) asks that object's default property and prints 20, where the old array would have
// given 3. Likewise G() enlarges a to 5 before a(4) is stored; checked against the old bound of 1,
// the store would be error 9. Fractions round to the even index: a(1.5) is a(2).
INSTANTIATE_TEST_SUITE_P(ElementPaths, Language, ::testing::ValuesIn(kElementPaths),
                         [](const auto& i) { return std::string(i.param.name); });

// Doubles with Doubles, Integers and Longs: the operators' results as the
// general rules give them, and where those rules raise.
const Case kDoublePaths[] = {
    {"Results",
     "x = 2.5: i = 2: l = 100000\nOut.Echo x + i, x - l, x * i, l / 4, 7 / 2, TypeName(7 / 2), TypeName(i * x), "
     "TypeName(l + x)\nOut.Echo i < x, x > l, x = 2.5, 3 = 3.0, l <> x, i >= 2.0, x <= i",
     "4.5 -99997.5 5 25000 3.5 Double Double Double\nTrue False True True True True False\n"},
    {"Errors",
     "On Error Resume Next\nx = 1.5 / 0\nOut.Echo Err.Number\nErr.Clear\nx = 0 / 0\nOut.Echo Err.Number\nErr.Clear\n"
     "x = 1E+308 * 10\nOut.Echo Err.Number\nErr.Clear\nx = -1E+308 - 1E+308\nOut.Echo Err.Number\nErr.Clear\n"
     "x = 5 / 0\nOut.Echo Err.Number",
     "11\n6\n6\n6\n11\n"},
    {"WholeNumberDivisionStaysItsOwn", "x = 7.5\nOut.Echo x \\ 2, x Mod 2, TypeName(x \\ 2)", "4 0 Long\n"},
    {"WhileLoop",
     "x = 0.0: i = 0\nWhile i < 10\n  x = x + (i * 0.5) / (i + 1.5)\n  i = i + 1\nWend\nOut.Echo Round(x, 6)",
     "3.228688\n"},
};
INSTANTIATE_TEST_SUITE_P(DoublePaths, Language, ::testing::ValuesIn(kDoublePaths),
                         [](const auto& i) { return std::string(i.param.name); });

// Frames, by-reference arguments and members where the fast paths read
// locals from their slots and pass arguments without a holder.
const Case kFramePaths[] = {
    {"RecursionAcrossExecute",
     "Function Down(n): Down = F(n - 1): End Function\nFunction F(n)\n  Dim t\n  t = n * 2\n"
     "  If n > 0 Then Execute \"u = n: t = t + Down(n)\"\n  F = t + u\nEnd Function\nOut.Echo F(3), IsEmpty(u)",
     "18 True\n"},
    {"ByReferenceIntoFrames",
     "Sub Bump(a, ByVal b)\n  Dim t\n  t = a + 1\n  a = t\n  b = b + 1\nEnd Sub\nx = 1: y = 1\nBump x, y\nDim arr(1)\n"
     "arr(1) = 5\nBump arr(1), arr(1)\nOut.Echo x, y, arr(1)",
     "2 1 6\n"},
    {"ByReferenceIntoObjectMembers",
     "Class C\n  Sub Twice(v): v = v * 2: End Sub\n  Public Default Function Item(v): v = v + 1: Item = v: End "
     "Function\n"
     "End Class\nSet c = New C\nn = 3\nc.Twice n\nm = c(n)\nk = c.Item(n)\nOut.Echo n, m, k",
     "8 7 8\n"},
    {"ErrorInCallResumedByCaller",
     "Function Half(n)\n  Dim t\n  t = n / 0\n  Half = 1\nEnd Function\nOn Error Resume Next\nx = Half(4)\n"
     "Out.Echo Err.Number, IsEmpty(x)\nErr.Clear\nSet d = New RegExp\ny = d.Nope(1)\nOut.Echo Err.Number",
     "11 True\n438\n"},
    {"ClassMemberChangedByExecuteGlobal",
     "Class K\n  Function V(): V = 1: End Function\nEnd Class\nSet k = New K\nFor i = 1 To 3\n  s = s & k.V()\n"
     "  If i = 1 Then ExecuteGlobal \"Class K2: Function V(): V = 2: End Function: End Class: Set k = New K2\"\nNext\n"
     "Out.Echo s",
     "122\n"},
    {"NameCopies",
     "Class D\nPublic Default Property Get V: V = 7: End Property\nEnd Class\nSet o = New D\nx = o\na = Array(1, 2)\n"
     "b = a\nb(0) = 5\nConst K = 3\ny = K\nc = vbCrLf\nOut.Echo x, TypeName(x), a(0), b(0), y, Len(c)\n"
     "On Error Resume Next\nK = y\nOut.Echo Err.Number",
     "7 Integer 1 5 3 2\n501\n"},
    {"NameCopyOfUndeclaredUnderOptionExplicit", "Option Explicit\nDim x\nx = nope", "error 500 at 3:1"},
    // Text arguments read in place: an object argument's default member
    // that writes another argument's variable again.
    {"TextArgumentRewrittenByDefaultMember",
     "Class O\nPublic Default Property Get V: s = Left(\"abcd\", 3): V = \"b\": End Property\nEnd Class\n"
     "Set o = New O\ns = \"ab\" & \"c\"\nOut.Echo InStr(s, o), Replace(s, o, \"x\"), Join(Split(s, o), \"-\"), "
     "StrComp(s, o)",
     "2 axc a-c -1\n"},
    {"DimAtTheTopOfEachCallIsEmpty",
     "Option Explicit\nFunction R(n)\n  Dim t, u\n  Dim a(1)\n  t = n: a(1) = n\n  If n > 0 Then u = R(n - 1)\n  Dim "
     "w\n"
     "  Execute \"t = t & \"\"x\"\"\"\n  R = t & IsEmpty(w) & UBound(a) & a(1) & u\n  w = 1\nEnd Function\nOut.Echo "
     "R(2)",
     "2xTrue121xTrue110xTrue10\n"},
    {"ObjectsMadeForArgumentsEndAfterTheCallsVariables",
     "Dim n\nClass C\nPublic nm\nSub Class_Initialize: n = n + 1: nm = \"o\" & n: End Sub\n"
     "Sub Class_Terminate: Out.Echo \"end \" & nm: End Sub\nEnd Class\nSub Use(o, ByVal p)\nDim l: Set l = New C\n"
     "o.nm = o.nm & \"!\"\nOut.Echo o.nm, p.nm, l.nm\nEnd Sub\nUse New C, New C\nOut.Echo \"after\"",
     "o1! o2 o3\nend o3\nend o1!\nend o2\nafter\n"},
    {"WrongArgumentCountOfADirectCall",
     "Function Two(a, b): Two = a: End Function\nOn Error Resume Next\nk = 1\nx = Two(k + 1)\n"
     "Out.Echo Err.Number, IsEmpty(x)\nErr.Clear\nTwo k, k, k\nOut.Echo Err.Number",
     "450 True\n450\n"},
    {"DimInLoopKeepsTheValue",
     "Function F()\n  For i = 1 To 3\n    Dim t\n    t = t & i\n  Next\n  F = t\nEnd Function\nOut.Echo F()", "123\n"},
};
// F(3) above shows that each call keeps its own t and u across Execute: F(0) is 0, F(1) is 2 + 0 +
// 1 = 3, F(2) is 4 + 3 + 2 = 9 and F(3) is 6 + 9 + 3 = 18. With Bump arr(1), arr(1) the first
// parameter is the element and the second a copy, so the element ends at 6. When Use returns, its
// local object ends first, then the two made for its arguments, and only then does the caller go
// on.
INSTANTIATE_TEST_SUITE_P(FramePaths, Language, ::testing::ValuesIn(kFramePaths),
                         [](const auto& i) { return std::string(i.param.name); });

// Len of Null is Null, so n's comparison is neither true nor false and the If takes its Else. Len
// of a number is the length of its text: 12345 gives 5 and -1.5 gives 4. The result is a Long, and
// adding an Integer such as the 1 in Len(e) + 1 keeps it one.
const Case kLenPaths[] = {
    {"OfNullEmptyAndNumbers",
     "n = Null: a = Len(n) + 1: If Len(n) >= 0 Then Out.Echo \"no\" Else Out.Echo \"null\"\n"
     "b = Len(e) + 1: x = 12345: c = Len(x) + 0: y = -1.5: d = Len(y) * 1: s = \"abc\": f = Len(s) + Len(\"de\")\n"
     "Out.Echo IsNull(a), TypeName(b), b, c, d, f, TypeName(f)",
     "null\nTrue Long 1 5 4 5 Long\n"},
    {"OfAGrowingText",
     "s = \"\": t = 0\nFor i = 1 To 1000\ns = s & \"ab\"\nIf Len(s) >= 100 Then t = t + Len(s): s = \"\"\nNext\n"
     "Out.Echo t + Len(s), Len(s)",
     "2000 0\n"},
    {"AScriptFunctionNamedLen", "Function Len(s)\nLen = 99\nEnd Function\nt = Len(\"abc\") + 1\nOut.Echo t", "100\n"},
};
// In OfAGrowingText both statements after Then belong to the If. s reaches 100 characters every 50
// rounds, is counted and emptied, so 1000 rounds make 20 * 100 = 2000 and leave s empty. A length
// remembered from before s = "" would spoil both numbers. A script's own Len takes the place of
// the built-in one, hence 99 + 1.
INSTANTIATE_TEST_SUITE_P(LenPaths, Language, ::testing::ValuesIn(kLenPaths),
                         [](const auto& i) { return std::string(i.param.name); });

// A function whose body is one assignment of an expression of its
// parameters is evaluated at the call site; what a script sees is the call.
const Case kLeafCalls[] = {
    {"ResultTypes",
     "Function Add(a, b)\nAdd = a + b\nEnd Function\nx = Add(1, 2): y = Add(32767, 1): z = Add(2147483647, 1)\n"
     "w = Add(1.5, 1): v = Add(\"a\", \"b\")\nOut.Echo TypeName(x), x, TypeName(y), y, TypeName(z), z, w, v",
     "Integer 3 Long 32768 Double 2147483648 2.5 ab\n"},
    {"InALoop",
     "Function Add(a, b)\nAdd = a + b\nEnd Function\nn = 0\nFor i = 1 To 1000\nn = Add(n, i)\nNext\nOut.Echo n",
     "500500\n"},
    {"RedefinedByExecuteGlobalAfterItsCallSiteRan",
     "Function F(a, b)\nF = a + b\nEnd Function\nk = 1\nFor i = 1 To 4\nn = F(i, 10)\nOut.Echo n\n"
     "If i = 1 Then ExecuteGlobal \"Function F(a, b): F = a * b: End Function\"\n"
     "If i = 2 Then ExecuteGlobal \"Function F(a, b): Out.Echo \"\"called\"\": a = a + 100: F = a: End Function\"\n"
     "Next\nm = F(k, 1)\nOut.Echo m, k",
     "11\n20\ncalled\n103\ncalled\n101 101\n"}, // the ByRef a is the loop's i
    {"ByRefArgumentsStay",
     "Function Add(a, b)\nAdd = a + b\nEnd Function\nn = 5\nm = Add(n, n)\nDim arr(1)\narr(0) = 4\n"
     "Out.Echo m, n, Add(arr(0), 1), Add(Add(n, 1), 1)",
     "10 5 5 7\n"},
    {"WrongArgumentCount",
     "Function Add(a, b)\nAdd = a + b\nEnd Function\nOn Error Resume Next\nn = Add(1)\nOut.Echo Err.Number", "450\n"},
    {"FromACompiledBody",
     "Function Add(a, b)\nAdd = a + b\nEnd Function\n"
     "Function Run(n)\nDim i, s\nFor i = 1 To 3\ns = s & TypeName(Add(n, i)) & \" \" & Add(n, i) & \" \"\nNext\n"
     "On Error Resume Next\ns = s & Add(n, 0.5) & \" \" & TypeName(Add(\"1\", n)) & \" \"\nx = Add(n)\n"
     "Run = s & Err.Number\nEnd Function\nOut.Echo Run(32766)",
     "Integer 32767 Long 32768 Long 32769 32766.5 Double 450\n"},
    // A call site that gave texts many times no longer computes the
    // function in place: its calls then give the same values, types,
    // overflows and errors (resumed by the caller) as before.
    {"ManyTextsThenNumbersAtOneSite",
     "Function Add(a, b)\nAdd = a + b\nEnd Function\n"
     "Function Run(v, w)\nDim i, s, n\nOn Error Resume Next\nFor i = 1 To 200\nn = Add(v(i Mod 5), w(i Mod 3))\n"
     "If i Mod 40 = 0 Or i = 41 Or i = 42 Or i > 197 Then s = s & TypeName(n) & \" \" & n & \" \" & Err.Number & \"; "
     "\"\n"
     "Err.Clear\nNext\nRun = s\nEnd Function\n"
     "Out.Echo Run(Array(\"a\", \"b\", \"c\", \"d\", \"e\"), Array(\"x\", \"y\", \"z\"))\n"
     "Out.Echo Run(Array(32767, 2147483647, \"q\", \"7\", Null), Array(1, 2, 3))",
     "String ay 0; String bz 0; String cx 0; String az 0; String ax 0; String ay 0; String dx 0; String ey 0; "
     "String az 0; \n"
     "Long 32769 0; Double 2147483650 0; Double 2147483650 13; Long 32770 0; Long 32768 0; Long 32769 0; Double 8 0; "
     "Null  0; Long 32770 0; \n"},
    {"Recursion",
     "Function Fib(n)\nIf n < 2 Then\nFib = n\nElse\nFib = Fib(n - 1) + Fib(n - 2)\nEnd If\nEnd Function\n"
     "Function Half(n)\nHalf = n \\ 2\nEnd Function\nOut.Echo Fib(Half(30))",
     "610\n"},
};
// The redefinition case walks one call site through three meanings of F: 1 + 10 = 11, then 2 * 10
// = 20, then a version that prints and adds 100 to its first parameter. That parameter is i, so i
// becomes 103 and the loop ends. In ManyTextsThenNumbersAtOneSite, "Double 2147483650 13" is the
// value of round 41 still in n after round 42 failed on "q" + 1: a failed call must not store
// anything.
INSTANTIATE_TEST_SUITE_P(LeafCalls, Language, ::testing::ValuesIn(kLeafCalls),
                         [](const auto& i) { return std::string(i.param.name); });

// An error in a leaf function is the error of the call, as from the same
// function written so that it is not evaluated in place ("Dim unused").
TEST(LanguageLeafCalls, ErrorsAreTheCallsOwn) {
    const char* kFunctions = "Function Leaf(a, b)\nLeaf = a + b\nEnd Function\n"
                             "Function Full(a, b)\nDim unused\nFull = a + b\nEnd Function\n"
                             "Function LeafMod(a, b)\nLeafMod = a Mod b\nEnd Function\n"
                             "Function FullMod(a, b)\nDim unused\nFullMod = a Mod b\nEnd Function\n";
    // Each row is one failing call in its two forms, the leaf function first. The three fail in
    // different ways: a text that is no number (13), a remainder by zero (11), and a missing
    // argument (450), which is found before any body could run.
    const char* kCalls[][2] = {
        {"n = Leaf(n, \"x\")", "n = Full(n, \"x\")"},
        {"n = LeafMod(n, 0)", "n = FullMod(n, 0)"},
        {"n = Leaf(1)", "n = Full(1)"},
    };
    // Both forms of a row run as separate scripts, and their printed lines are then compared with
    // each other and not with fixed text. Only the function's name may differ between them, which
    // is why 'Full' is turned into 'Leaf' in the second output first.
    for (auto& call : kCalls) {
        std::string out[2];
        for (int k = 0; k < 2; ++k) {
            // The loop calls the plain sum a hundred times before the failing call, so n goes from
            // 1 to 101 and the function has run often by then. k picks the same form for the loop
            // and for the call after it, 0 for the leaf functions and 1 for the full ones. The
            // last line prints all that a script can see of the error, and n.
            std::string code = std::string(kFunctions) +
                "On Error Resume Next\nn = 1\nFor i = 1 To 100\nn = " + (k ? "Full" : "Leaf") + "(n, 1)\nNext\n" +
                call[k] + "\nOut.Echo Err.Number, Err.Source, Err.Description, n\n";
            out[k] = RunScript(code.c_str());
        }
        // The messages of 450 name the function.
        for (size_t at; (at = out[1].find("'Full'")) != std::string::npos;) out[1].replace(at, 6, "'Leaf'");
        // One comparison covers number, source, description and the value left in n.
        EXPECT_EQ(out[0], out[1]) << call[0];
        // The line ends with n. 101 there shows that the loop ran to its end and that the failed
        // assignment left n alone; a result stored in spite of the error would change it.
        EXPECT_NE(out[0].find("101\n"), std::string::npos) << out[0];
        // rfind with position 0 looks at the start of the text alone, so this tests whether the
        // line begins with "0 ". Without it, two scripts that both went through without an error
        // would still count as equal.
        EXPECT_NE(out[0].rfind("0 ", 0), 0u) << out[0]; // an error was raised
    }
    // Uncaught, the error stops the script where the function's statement is.
    vbscript::ScriptControlError errs[2];
    // The first call succeeds, so the second fails in a function that has already run. "a" + 1 is
    // a type mismatch, and with no On Error in the script it ends the run. These scripts use Leaf
    // and Full only; the Mod functions are just part of the shared text.
    std::string code[2] = {std::string(kFunctions) + "x = Leaf(1, 2)\ny = Leaf(\"a\", 1)\n",
                           std::string(kFunctions) + "x = Full(1, 2)\ny = Full(\"a\", 1)\n"};
    // The printed text is dropped here, since the checks below read the fields of the error
    // itself.
    for (int k = 0; k < 2; ++k) RunScript(code[k].c_str(), &errs[k]);
    // The fixed number guards the comparison after it, which two empty errors would pass as well.
    EXPECT_EQ(errs[0].Number, 13);
    EXPECT_EQ(errs[0].Number, errs[1].Number);
    EXPECT_EQ(errs[0].Description, errs[1].Description);
    EXPECT_EQ(errs[0].Source, errs[1].Source);
    // The line is that of the statement inside the function, not that of the call: 2 for "Leaf = a
    // + b". The caller stands much further down, so a leaf function computed at its call site must
    // still report the place its body came from. Full has "Dim unused" in between and reports 6.
    EXPECT_EQ(errs[0].Line, 2);
    EXPECT_EQ(errs[1].Line, 6);
}

// Out of stack space at the same depth whether the innermost call is a leaf
// function or not.
TEST(LanguageLeafCalls, DepthLimitIsTheSame) {
    // R and S differ only in the function they call at each level. Both store n in the global m
    // before that call, so after error 28 has unwound everything to the main code, m tells how
    // deep the recursion came. Err.Clear between the two keeps the second 28 from being the first
    // one still standing.
    const char* kCode = "Dim m\nFunction Leaf(a)\nLeaf = a + 1\nEnd Function\n"
                        "Function Full(a)\nDim unused\nFull = a + 1\nEnd Function\n"
                        "Sub R(n)\nm = n\nx = Leaf(n)\nR n + 1\nEnd Sub\n"
                        "Sub S(n)\nm = n\nx = Full(n)\nS n + 1\nEnd Sub\n"
                        "On Error Resume Next\nR 1\nOut.Echo Err.Number, m\nErr.Clear\nS 1\nOut.Echo Err.Number, m\n";
    // The depth limit, not a sanitized build's larger frames, ends the recursion.
    std::string out = script_output::PrintedOnLargeStack(kCode);
    // The output is two lines, one for R and one for S, and this is where the first ends.
    size_t nl = out.find('\n');
    ASSERT_NE(nl, std::string::npos) << out;
    // Both lines hold the error number and the depth, so equal lines mean equal limits. The depth
    // itself is not written into the test and may change without breaking it.
    EXPECT_EQ(out.substr(0, nl + 1), out.substr(nl + 1)) << out;
    // Error 28 is the language's "out of stack space"; any other number at the front would mean
    // the recursion ended for another reason.
    EXPECT_EQ(out.rfind("28 ", 0), 0u) << out;
    // An Empty m prints as nothing and would give "28 " in both lines, which the comparison above
    // would let through.
    EXPECT_NE(out.substr(0, nl + 1), "28 \n") << out; // the depth reached
}

// Names of procedures: declared ones, names used without a declaration that
// become variables of one call, globals and names made by Execute.
const Case kNames[] = {
    {"NameFirstAssignedInsideExecute",
     "Sub P\nExecute \"For k = 1 To 3: Out.Echo TypeName(q): q = k: Next\"\nOut.Echo q, k\nEnd Sub\nP\nP\n"
     "Out.Echo IsEmpty(q), IsEmpty(k)",
     "Empty\nInteger\nInteger\n3 4\nEmpty\nInteger\nInteger\n3 4\nTrue True\n"},
    {"NameOnlyInsideExecute",
     "Sub P\nExecute \"For k = 1 To 2: Out.Echo TypeName(z): z = k: Next\"\nExecute \"Out.Echo z\"\nEnd Sub\nP\nP",
     "Empty\nInteger\n2\nEmpty\nInteger\n2\n"},
    {"NameReadThenAssignedByExecute",
     "Sub P\nOut.Echo IsEmpty(w)\nExecute \"w = 7\"\nOut.Echo w\nEnd Sub\nP\nP\nOut.Echo IsEmpty(w)",
     "True\n7\nTrue\n7\nTrue\n"},
    {"DimInsideExecute", "Sub P\nExecute \"Dim d: d = 2\"\nOut.Echo d\nEnd Sub\nP\nOut.Echo IsEmpty(d)", "2\nTrue\n"},
    {"ExecuteGlobalInsideProcedure", "Sub P\nExecuteGlobal \"gz = 3\"\nOut.Echo gz\nEnd Sub\nP\nOut.Echo gz", "3\n3\n"},
    {"EvalReadsUndeclaredLocal", "Function E(n)\nv = n * 2\nE = Eval(\"v + 1\")\nEnd Function\nOut.Echo E(4), E(5)",
     "9 11\n"},
    // A name that was a variable of one call means the global made since.
    {"GlobalMadeAfterAnImplicitLocal",
     "Sub S\nt = 5\nOut.Echo t\nEnd Sub\nS\nOut.Echo IsEmpty(t)\nt = 10\nS\nOut.Echo t", "5\nTrue\n5\n5\n"},
    {"RecursionKeepsEachCallsVariables",
     "Function F(n)\nt = n * 10\nIf n > 1 Then F = F(n - 1) + t Else F = t\nOut.Echo n, t\nEnd Function\nOut.Echo F(3)",
     "1 10\n2 20\n3 30\n60\n"},
    {"RecursionInnerCallStartsEmpty",
     "Function G(n)\nIf n = 0 Then\nG = IsEmpty(u)\nExit Function\nEnd If\nu = n\nG = G(n - 1)\nOut.Echo u\nEnd "
     "Function\nOut.Echo G(2)",
     "1\n2\nTrue\n"},
    {"ReDimOfByRefArgument",
     "Sub Grow(a, n)\nReDim Preserve a(n)\na(n) = n\nEnd Sub\nSub Fresh(b)\nReDim b(2)\nb(0) = \"new\"\nEnd Sub\n"
     "Sub Local(ByVal c)\nReDim c(4)\nEnd Sub\nDim arr()\nReDim arr(1)\narr(1) = \"x\"\nGrow arr, 3\n"
     "Out.Echo UBound(arr), arr(1), arr(3)\nv = 5\nFresh v\nOut.Echo UBound(v), v(0)\nLocal arr\nOut.Echo UBound(arr)",
     "3 x 3\n2 new\n3\n"},
    {"GlobalReachedFromClass",
     "count = 0\nClass Counter\nPrivate n\nSub Hit: n = n + 1: count = count + 1: last = n: End Sub\n"
     "Sub Touch: Out.Echo TypeName(late): End Sub\nProperty Get Value: Value = n: End Property\nEnd Class\n"
     "Set c = New Counter\nc.Hit\nc.Hit\nOut.Echo c.Value, count, IsEmpty(last)\nc.Touch\nlate = \"x\"\nc.Touch",
     "2 2 True\nEmpty\nString\n"},
    {"ErrorInCalleeResumesInCaller",
     "Sub Inner\nx = 1 / 0\nOut.Echo \"not here\"\nEnd Sub\nSub Outer\nOn Error Resume Next\nInner\nOut.Echo "
     "Err.Number\nEnd Sub\nOuter\nOn Error Resume Next\nInner\nOut.Echo Err.Number",
     "11\n11\n"},
    {"UndeclaredLocalUnderOptionExplicit",
     "Option Explicit\nSub P\nOn Error Resume Next\ny = 1\nOut.Echo Err.Number\nEnd Sub\nP", "500\n"},
};
// Whether an undeclared name is a variable of the call or a global depends on what exists when the
// procedure runs. The first S makes a t of its own and leaves the global one Empty; after t = 10
// in the main code the same S writes that global, and both last lines print 5. In F(3) each level
// has its own t, giving 10 + 20 + 30 = 60; a shared t would have lost the outer values.
INSTANTIATE_TEST_SUITE_P(Names, Language, ::testing::ValuesIn(kNames),
                         [](const auto& i) { return std::string(i.param.name); });

// s = s & x grows the text in place only when nothing else holds it.
const Case kAppends[] = {
    {"CopiesKeepTheirText", "s = \"a\"\nt = s\ns = s & \"b\"\nu = Array(s)\ns = s & \"c\"\nOut.Echo s, t, u(0)",
     "abc a ab\n"},
    {"AppendItself", "s = \"ab\"\ns = s & s\ns = s & s\nOut.Echo s", "abababab\n"},
    {"ByRefArgument", "Sub Add(x)\nx = x & \"!\"\nEnd Sub\ns = \"hi\"\nAdd s\nAdd s\nOut.Echo s", "hi!!\n"},
    {"OtherTypes",
     "n = 5\nn = n & \"x\"\ne = Empty\ne = e & \"y\"\nz = Null\nz = z & \"z\"\nq = \"q\"\nq = q & 1\nOut.Echo n, e, z, "
     "q, TypeName(q)",
     "5x y z q1 String\n"},
    {"RightSideChangesTheText", "Function F()\ns = \"zz\"\nF = \"!\"\nEnd Function\ns = \"a\"\ns = s & F()\nOut.Echo s",
     "a!\n"},
    {"ClassField",
     "Class B\nPrivate t\nSub Add(x): t = t & x: End Sub\nProperty Get Text: Text = t: End Property\nEnd Class\n"
     "Set b = New B\nFor i = 1 To 3: b.Add i: Next\nOut.Echo b.Text",
     "123\n"},
    {"Constant", "Const c = \"a\"\nOn Error Resume Next\nc = c & \"b\"\nOut.Echo Err.Number, c", "501 a\n"},
    {"LongText", "s = \"\"\nFor i = 1 To 100000: s = s & \"ab\": Next\nOut.Echo Len(s), Mid(s, 199999)", "200000 ab\n"},
};
// In RightSideChangesTheText the left s is read before F runs. F puts "zz" into s, but the result
// is still "a" & "!" = "a!", so text added in place must not pick up the changed variable. In
// CopiesKeepTheirText, t and u(0) were taken at "a" and "ab" and must not grow with s. LongText
// ends at 100000 * 2 = 200000 characters, whose last two start at 199999.
INSTANTIATE_TEST_SUITE_P(Appends, Language, ::testing::ValuesIn(kAppends),
                         [](const auto& i) { return std::string(i.param.name); });

// Assigning to a property runs its Property Let, so p.Value = 4 stores 4 * 10 and reading gives
// 40. A member marked Default answers for the object itself, as in d("bob"). Class_Terminate runs
// at once when the last reference goes: Set a = Nothing prints "term" before the next statement
// prints "end". A property without parameters may be read with or without parentheses.
const Case kClasses[] = {
    {"FieldsAndMethods",
     "Class Counter\nPrivate n\nPublic Sub Add(k): n = n + k: End Sub\nPublic Function Total: Total = n: End "
     "Function\nEnd Class\n"
     "Set c = New Counter\nc.Add 2\nc.Add 3\nOut.Echo c.Total, TypeName(c)",
     "5 Counter\n"},
    {"Properties",
     "Class P\nPrivate v\nPublic Property Get Value: Value = v: End Property\nPublic Property Let Value(x): v = x * "
     "10: End Property\nEnd Class\n"
     "Set p = New P\np.Value = 4\nOut.Echo p.Value",
     "40\n"},
    {"PropertySet",
     "Class Holder\nPrivate o\nPublic Property Set Item(x): Set o = x: End Property\nPublic Property Get Item: Set "
     "Item = o: End Property\nEnd Class\n"
     "Class T\nPublic Name\nEnd Class\nSet h = New Holder\nSet t = New T\nt.Name = \"inner\"\nSet h.Item = t\nOut.Echo "
     "h.Item.Name",
     "inner\n"},
    {"DefaultMember",
     "Class D\nPublic Default Function Greet(who): Greet = \"hi \" & who: End Function\nEnd Class\nSet d = New "
     "D\nOut.Echo d(\"bob\")",
     "hi bob\n"},
    {"InitializeTerminate",
     "Class L\nSub Class_Initialize: Out.Echo \"init\": End Sub\nSub Class_Terminate: Out.Echo \"term\": End Sub\nEnd "
     "Class\n"
     "Set a = New L\nOut.Echo \"mid\"\nSet a = Nothing\nOut.Echo \"end\"",
     "init\nmid\nterm\nend\n"},
    {"ObjectFieldChain",
     "Class N\nPublic Child, Value\nPublic Property Get Twice(): Twice = Value * 2: End Property\nEnd Class\n"
     "Set n = New N\nSet n.Child = New N\nn.Child.Value = 21\nOut.Echo TypeName(n.Child), n.Child.Twice(), "
     "n.Child.Twice",
     "N 42 42\n"},
    {"Me",
     "Class M\nPublic X\nFunction Self: Set Self = Me: End Function\nEnd Class\nSet m = New M\nm.X = 3\nOut.Echo "
     "m.Self.X",
     "3\n"},
    {"PrivateRefused",
     "Class Q\nPrivate s\nEnd Class\nSet q = New Q\nOn Error Resume Next\nx = q.s\nOut.Echo Err.Number", "438\n"},
};
// Set h.Item = t goes to Property Set, and the getter has to use Set as well, or it would try to
// return t's default value in place of t. Reading a private member from outside gives 438, the
// same number as for a member that does not exist.
INSTANTIATE_TEST_SUITE_P(Classes, Language, ::testing::ValuesIn(kClasses),
                         [](const auto& i) { return std::string(i.param.name); });

// A runtime error is placed at the start of its statement, a syntax error where reading stopped.
// "x = (1 +" has eight characters, and the missing expression is reported at 1:9; the text that is
// not closed is reported at its opening quote, 2:7. On Error GoTo 0 also clears Err, so 0 is
// printed before the next division stops the script at 5:1.
const Case kErrors[] = {
    {"ResumeNextSetsErr",
     "On Error Resume Next\nx = 1 / 0\nOut.Echo Err.Number, Err.Description\nErr.Clear\nOut.Echo Err.Number",
     "11 Division by zero\n0\n"},
    {"GoToZeroClearsAndStops", "On Error Resume Next\nx = CInt(\"a\")\nOn Error GoTo 0\nOut.Echo Err.Number\ny = 1 / 0",
     "0\nerror 11 at 5:1"},
    {"RaiseWithText",
     "On Error Resume Next\nErr.Raise 1234, \"src\", \"custom\"\nOut.Echo Err.Number, Err.Source, Err.Description",
     "1234 src custom\n"},
    {"ErrorInProcedureReachesCaller",
     "Sub Bad\nx = 1 / 0\nOut.Echo \"not here\"\nEnd Sub\nOn Error Resume Next\nBad\nOut.Echo Err.Number", "11\n"},
    {"OptionExplicit", "Option Explicit\nDim a\na = 1\nb = 2", "error 500 at 4:1"},
    {"ReDimDeclaresUnderOptionExplicit", "Option Explicit\nReDim z(1)\nz(1) = 4\nOut.Echo UBound(z), z(1)", "1 4\n"},
    {"Overflow", "x = CInt(40000)", "error 6 at 1:1"},
    {"RunawayRecursion",
     "Function R(n)\nR = R(n + 1)\nEnd Function\nOn Error Resume Next\nx = R(1)\nOut.Echo Err.Number", "28\n"},
    {"SubscriptOutOfRange", "Dim a(1)\n\na(2) = 1", "error 9 at 3:1"},
    {"TypeMismatch", "x = \"a\" * 2", "error 13 at 1:1"},
    {"ObjectRequired", "x = 1\nx.Foo", "error 424 at 2:1"},
    {"NoSuchMember", "Class E\nEnd Class\nSet e = New E\ne.Nope", "error 438 at 4:1"},
    {"UndefinedCall", "Nope 1", "error 13 at 1:1"},
    {"WrongArgCount", "Sub S(a)\nEnd Sub\nS 1, 2", "error 450 at 3:1"},
    {"FixedArrayReDim", "Dim a(2)\nReDim a(3)", "error 13 at 2:1"},
    {"SyntaxError", "x = 1\nIf x Then\nOut.Echo 1\n", "error 1014 at 4:1"},
    {"SyntaxExpectedExpression", "x = (1 +\n", "error 1023 at 1:9"},
    {"UnterminatedString", "x = 1\n  y = \"abc", "error 1033 at 2:7"},
    {"ParensAroundSubArgs", "Sub S(a, b)\nEnd Sub\nS(1, 2)", "error 1044 at 3:1"},
    {"RuntimeErrorLeavesEarlierOutput", "Out.Echo \"first\"\nx = Nothing + 1", "first\nerror 91 at 2:1"},
    // An array without dimensions has no element to read or write.
    {"EmptyDynamicArrayRead", "Dim a()\nx = a()", "error 9 at 2:1"},
    {"EmptyDynamicArrayWrite", "Dim a()\na() = 5", "error 9 at 2:1"},
    {"EmptyPublicArrayCalled", "Public e()\ne()", "error 9 at 2:1"},
    {"ErasedArray",
     "ReDim a(1)\nErase a\nOn Error Resume Next\nx = a()\nOut.Echo Err.Number\nErr.Clear\na() = 1\nOut.Echo Err.Number",
     "9\n9\n"},
    {"EmptyArrayField", "Class C\nPublic f()\nSub T\nx = f()\nEnd Sub\nEnd Class\nSet c = New C\nc.T",
     "error 9 at 4:1"},
    {"ReDimBeyondMemory", "ReDim a(2147483647)", "error 7 at 1:1"},
    {"ReDimDimensionBeyondMemory", "ReDim a(-1, 2147483647)", "error 7 at 1:1"},
    {"DimBeyondMemory", "Dim a(1000, 1000, 1000)", "error 7 at 1:1"},
    {"ExecuteOfItself", "s = \"Execute s\"\nOn Error Resume Next\nExecute s\nOut.Echo Err.Number", "28\n"},
    {"EvalOfItself", "s = \"Eval(s)\"\nOn Error Resume Next\nx = Eval(s)\nOut.Echo Err.Number", "28\n"},
};
// The memory cases have to be refused before anything is allocated. ReDim a(-1, 2147483647) is the
// tricky one: an upper bound of -1 means no elements, so the product of the sizes is 0, and still
// the second dimension is error 7. Scripts that Execute or Eval themselves must end in error 28
// like any other endless recursion, here caught by the script itself.
INSTANTIATE_TEST_SUITE_P(Errors, Language, ::testing::ValuesIn(kErrors),
                         [](const auto& i) { return std::string(i.param.name); });

// A conversion function called as a statement: a variable passed by
// reference is error 458; a value (a literal, an expression, an argument in
// parentheses) is converted and dropped, and conversion errors stay theirs.
const Case kConversionStatements[] = {
    {"VariableWithoutParentheses", "x = \"5\"\nOn Error Resume Next\nCInt x\nOut.Echo Err.Number, TypeName(x)",
     "458 String\n"},
    {"CallWithVariable", "x = 5\nCall CStr(x)", "error 458 at 2:1"},
    {"EveryConversion",
     "x = 1\nOn Error Resume Next\nFor Each f In Array(\"CBool\", \"CByte\", \"CCur\", \"CDate\", \"CDbl\", "
     "\"CInt\", \"CLng\", \"CSng\", \"CStr\")\n  Err.Clear\n  Execute f & \" x\"\n  s = s & Err.Number & \" \"\nNext\n"
     "Out.Echo s",
     "458 458 458 458 458 458 458 458 458 \n"},
    {"ArrayElement", "Dim a(1)\na(0) = 2\nOn Error Resume Next\nCLng a(0)\nOut.Echo Err.Number", "458\n"},
    {"ValuesAreConverted", "x = 5\nCInt(x)\nCInt 7\nCStr x + 1\nCall CDbl(2)\nOut.Echo \"ok\", x", "ok 5\n"},
    {"ConversionErrorsStayTheirs", "On Error Resume Next\nCInt \"abc\"\nOut.Echo Err.Number", "13\n"},
    {"OtherBuiltinsTakeVariables", "x = \"abc\"\nLen x\nUCase x\nOut.Echo x", "abc\n"},
};
// Parentheses decide the outcome: CInt(x) as a statement passes the value of x and is fine, while
// CInt x and Call CStr(x) pass the variable and give 458. An array element counts as a variable
// too. EveryConversion builds its nine statements as text for Execute and clears Err before each,
// so each 458 comes from its own conversion. Len x and UCase x show that the rule is limited to
// conversions.
INSTANTIATE_TEST_SUITE_P(ConversionStatements, Language, ::testing::ValuesIn(kConversionStatements),
                         [](const auto& i) { return std::string(i.param.name); });

// CInt and Round take halves to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Int goes down and
// Fix towards zero, so -2.5 gives -3 and -2. VarType of an array is 8192 for the array plus 12 for
// Variant elements, 8204. Adding a month to 31 January stops at the last day of February. Rnd with
// a negative number before Randomize is what makes the sequence repeat.
const Case kBuiltins[] = {
    {"Conversions",
     "Out.Echo CInt(2.5), CInt(3.5), CLng(\"12\"), CDbl(\"1.5\"), CBool(\"true\"), CStr(12.5), CByte(255)",
     "2 4 12 1.5 True 12.5 255\n"},
    {"Tests",
     "Out.Echo IsNumeric(\"12\"), IsNumeric(\"x\"), IsArray(Array()), IsObject(Nothing), IsDate(\"1/2/2026\"), "
     "VarType(\"s\"), VarType(Array())",
     "True False True True True 8 8204\n"},
    {"TypeNames",
     "Out.Echo TypeName(Empty), TypeName(Null), TypeName(1), TypeName(1.5), TypeName(\"s\"), TypeName(Nothing), "
     "TypeName(Array())",
     "Empty Null Integer Double String Nothing Variant()\n"},
    {"Strings",
     "s = \"Hello World\"\nOut.Echo Len(s), Left(s, 2), Right(s, 3), Mid(s, 7), Mid(s, 2, 3), InStr(s, \"o\"), "
     "InStr(6, s, \"o\"), InStrRev(s, \"o\")",
     "11 He rld World ell 5 8 8\n"},
    {"StringFunctions",
     "Out.Echo UCase(\"ab\"), LCase(\"CD\"), \"[\" & Trim(\"  x  \") & \"]\", Replace(\"aXbX\", \"X\", \"-\"), "
     "StrReverse(\"abc\"), Space(2) & \"|\", String(3, \"z\")",
     "AB cd [x] a-b- cba   | zzz\n"},
    {"CompareText", "Out.Echo StrComp(\"a\", \"B\"), StrComp(\"a\", \"A\", vbTextCompare), InStr(1, \"ABC\", \"b\", 1)",
     "1 0 2\n"},
    {"SplitJoinFilter",
     "a = Split(\"a,b,,c\", \",\")\nOut.Echo UBound(a), Join(a, \"|\"), Join(Filter(a, \"b\"), \"+\")", "3 a|b||c b\n"},
    {"AscChrHexOct", "Out.Echo Asc(\"A\"), Chr(66), Hex(255), Hex(-1), Oct(8)", "65 B FF FFFF 10\n"},
    {"Math", "Out.Echo Abs(-3), Int(-2.5), Fix(-2.5), Round(2.5), Round(3.5), Round(1.2345, 2), Sgn(-4), Sqr(16)",
     "3 -3 -2 2 4 1.23 -1 4\n"},
    {"Formatting", "Out.Echo FormatNumber(1234.567, 2), FormatDateTime(#3/4/2026#, vbLongDate)",
     "1,234.57 Wednesday, March 04, 2026\n"},
    {"Dates",
     "d = DateSerial(2026, 1, 31)\nOut.Echo DateAdd(\"m\", 1, d), DateDiff(\"d\", d, #2/3/2026#), DatePart(\"yyyy\", "
     "d), Weekday(d), WeekdayName(1), MonthName(2, True)",
     "2/28/2026 3 2026 7 Sunday Feb\n"},
    {"TimeSerial", "Out.Echo TimeSerial(13, 5, 0), Hour(TimeSerial(25, 0, 0))", "1:05:00 PM 1\n"},
    {"Constants", "Out.Echo Len(vbCrLf), vbTrue, vbTextCompare, vbObjectError, Asc(vbTab)", "2 -1 1 -2147221504 9\n"},
    {"RndRepeatsWithSeed",
     "Rnd -1\nRandomize 5\na = Rnd\nRnd -1\nRandomize 5\nb = Rnd\nOut.Echo a = b, a >= 0 And a < 1", "True True\n"},
    {"ArrayBounds", "a = Array(1, 2, 3)\nOut.Echo LBound(a), UBound(a), UBound(Array())", "0 2 -1\n"},
    // 1 January 100 at any time of day is a date for every date function.
    {"FirstDayAtNoon",
     "d = CDate(\"1/1/100 12:00 PM\")\nOut.Echo d, CStr(d), Year(d), Month(d), Day(d), Hour(d), IsDate(d), "
     "IsDate(CStr(d))\nOut.Echo DateValue(d), TimeValue(d), DateAdd(\"h\", 12, #1/1/100#) = d, d = "
     "#1/1/100 12:00:00 PM#, FormatDateTime(d, vbLongDate)",
     "1/1/100 12:00:00 PM 1/1/100 12:00:00 PM 100 1 1 12 True True\n1/1/100 12:00:00 PM True True Friday, January 01, "
     "100\n"},
    {"FirstDayFromNumbers", "Out.Echo CDate(-657434.5), CDate(-657434.75) + 0, DateSerial(100, 1, 1)",
     "1/1/100 12:00:00 PM 1/1/100 6:00:00 PM 1/1/100\n"},
    {"LastMomentRoundsWithinTheLastDay", "Out.Echo CDate(2958465.9999999), Year(CDate(2958465.9999999))",
     "12/31/9999 11:59:59 PM 9999\n"},
    {"DayBeforeTheFirstIsNoDate",
     "On Error Resume Next\nx = CDate(-657435)\nOut.Echo Err.Number\nErr.Clear\nx = #1/1/100# - 1\nOut.Echo "
     "Err.Number\nErr.Clear\nx = Year(2958466)\nOut.Echo Err.Number, IsDate(\"12/31/0099\")",
     "6\n6\n6 False\n"},
};
// Dates before the end of 1899 are negative numbers whose fraction still counts forward in the
// day: -657434 is 1/1/100, -657434.5 is noon of that day and -657434.75 is 6 PM. The smaller
// number is thus the later time, and a range check by plain comparison would refuse it. At the
// other end, 2958465.9999999 is less than a hundredth of a second before midnight and must not
// round up into 2958466, which is error 6.
INSTANTIATE_TEST_SUITE_P(Builtins, Language, ::testing::ValuesIn(kBuiltins),
                         [](const auto& i) { return std::string(i.param.name); });

// Text of a size no script is written with, as a fuzzer or a generator may
// produce it: long runs are evaluated and freed without a stack level per
// term, and what would still nest too deep is error 28, never a crash.
std::string Repeat(const std::string& piece, int n) {
    // Returns piece written n times in a row. The full size is reserved first, so 100000 pieces
    // are added without moving the text again and again. n must not be negative, since it is
    // converted to an unsigned size for the reserve; 0 gives an empty text.
    std::string r;
    r.reserve(piece.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) r += piece;
    return r;
}

// Runs far longer than any written script have to give the result of the same operators taken two
// at a time. The first has 1 and 99999 more ones, which makes 100000.
TEST(LanguageLimits, LongOperatorRunsEvaluate) {
    // Integer sums become Long past 32767, as with two operands.
    EXPECT_EQ(RunScript(("x = 1" + Repeat(" + 1", 99999) + "\nOut.Echo x, TypeName(x)").c_str()), "100000 Long\n");
    // One "a" and 9999 times "b" give 10000 characters; the first three and the last show that the
    // order was kept.
    EXPECT_EQ(
        RunScript(("x = \"a\"" + Repeat(" & \"b\"", 9999) + "\nOut.Echo Len(x), Left(x, 3), Right(x, 1)").c_str()),
        "10000 abb b\n");
    // The last = is a comparison and ranks below + and -, so the sum is finished first: 7 plus
    // 50000 pairs of + 1 - 1 is 7 again, and x becomes True.
    EXPECT_EQ(RunScript(("x = 7" + Repeat(" + 1 - 1", 50000) + " = 7\nOut.Echo x").c_str()), "True\n");
    // Once the sum is Null it stays Null over the remaining terms.
    EXPECT_EQ(RunScript(("x = 1" + Repeat(" + Null", 30000) + "\nOut.Echo IsNull(x)").c_str()), "True\n");
    // A run that fails part way leaves nothing behind but the error.
    EXPECT_EQ(RunScript(("x = 1" + Repeat(" + 1", 50000) + " + \"a\"" + Repeat(" + 1", 50000)).c_str()),
              "error 13 at 1:1");
    // The same through Eval, as the engine evaluates its expressions.
    vbscript::ScriptControl sc;
    // Here the expression goes to the control directly and not through a script. Eval returns only
    // the value, so the error number has to be asked for separately; without that check a failure
    // would show up merely as a wrong text.
    sc.SetUseSafeSubset(true);
    Variant v = sc.Eval("1" + Repeat("+1", 99999));
    EXPECT_EQ(sc.Error().Number, 0);
    EXPECT_EQ(vbscript::DisplayString(v), "100000");
}

// Checks both sides of the nesting limit: what is deep but reasonable still works, and what is far
// too deep ends in error 28. The long cases compare just the first 11 characters, "error 28 at",
// because the position depends on where the limit strikes.
TEST(LanguageLimits, DeepChainsAndNestingAreOutOfStackSpace) {
    // B returns the object itself, so a chain o.B.B.B may have any length and still end at the
    // same V = 5. That leaves the length of the chain as the one thing that differs between the
    // cases.
    const std::string selfClass = "Class K\nPublic Property Get B: Set B = Me: End Property\nPublic V\nEnd Class\n"
                                  "Set o = New K\no.V = 5\n";
    // A few hundred members in a chain still work ...
    EXPECT_EQ(RunScript((selfClass + "Out.Echo o" + Repeat(".B", 500) + ".V").c_str()), "5\n");
    // ... a longer chain, of members or of calls, is refused while it is read.
    EXPECT_EQ(RunScript((selfClass + "x = o" + Repeat(".B", 100000)).c_str()).substr(0, 11), "error 28 at");
    // f is declared nowhere, but that does not matter: the chain is refused during reading, before
    // anything asks what f is.
    EXPECT_EQ(RunScript(("x = f" + Repeat("(1)", 100000)).c_str()).substr(0, 11), "error 28 at");
    // Each If is the Then part of the one before it, so this nests statements where the cases
    // above nest expressions.
    EXPECT_EQ(RunScript((Repeat("If 1 Then ", 100000) + "x = 1").c_str()).substr(0, 11), "error 28 at");
    // A few levels of the same form must still run. All three conditions are non-zero, so 4 is
    // printed and the Else is passed over.
    EXPECT_EQ(RunScript("If 1 Then If 2 Then If 3 Then Out.Echo 4 Else Out.Echo 5"), "4\n");
}

// Declarations and procedures are known before the code runs; forms of
// statements and operators users write.
const Case kSyntax[] = {
    {"SubInsideFalseIf", "If False Then\nSub X\nOut.Echo \"x\"\nEnd Sub\nEnd If\nX", "x\n"},
    {"FunctionInsideLoop", "Do While False\nFunction F(): F = 4: End Function\nLoop\nOut.Echo F()", "4\n"},
    // A name declared further down exists from the start, Empty until its Dim runs.
    {"GlobalArrayMadeByItsDim",
     "Out.Echo TypeName(a), TypeName(x)\nDim a(3), x\na(2) = 5\nOut.Echo a(2), UBound(a)\nSub P: Out.Echo "
     "TypeName(b): End Sub\nP\nDim b(1)\nP",
     "Empty Empty\n5 3\nEmpty\nVariant()\n"},
    {"ConstInOneLineIf", "If False Then Const K = 7\nOut.Echo K", "7\n"},
    {"LaterProcedureWins", "Function G(): G = 1: End Function\nFunction G(): G = 2: End Function\nOut.Echo G()", "2\n"},
    {"OneLineSub", "Sub F() Out.Echo \"one\" End Sub\nF", "one\n"},
    {"EndIfAfterStatement", "If True Then\nOut.Echo 1 End If", "1\n"},
    {"ComparisonSpellings", "Out.Echo 3 => 2, 2 =< 1, 1 >< 2, 2 => 2", "True False True True\n"},
    {"ContinuationAfterEquals", "x =_\n  4\nOut.Echo x", "4\n"},
    {"BlankBeforeIndex", "Dim arr(2)\narr (1) = 9\nOut.Echo arr(1)", "9\n"},
    {"ParenthesisedCallee",
     "Class C\nFunction M(): M = \"m\": Out.Echo \"called\": End Function\nEnd Class\nCall (New C).M\n"
     "Out.Echo (New C).M",
     "called\ncalled\nm\n"},
    {"ParenthesisedFunction", "Function H(v): H = v * 2: End Function\nOut.Echo (H)(4)", "8\n"},
    {"PropertyAsName", "Property = 3\nOut.Echo Property + 1", "4\n"},
    {"StopDoesNothing", "Out.Echo 1\nStop\nIf True Then Stop\nOut.Echo 2", "1\n2\n"},
    {"MidStatement", "s = \"abcdefg\"\nMid(s, 2, 3) = \"XYZW\"\nOut.Echo s\nMid(s, 6) = \"123\"\nOut.Echo s",
     "aXYZefg\naXYZe12\n"},
    {"MidStatementStartPastEnd", "s = \"ab\"\nMid(s, 3) = \"x\"", "error 5 at 2:1"},
    {"GetRef", "Function Twice(x): Twice = x * 2: End Function\nSet f = GetRef(\"Twice\")\nOut.Echo f(21)", "42\n"},
    {"GetRefUnknown", "Set f = GetRef(\"Nope\")", "error 5 at 1:1"},
};
// The Mid statement replaces characters and never changes the length. Mid(s, 2, 3) = "XYZW" takes
// three of the four letters, giving "aXYZefg"; Mid(s, 6) = "123" has room for two, giving
// "aXYZe12". A start past the end is error 5. Since declarations come first, X can be called
// although its Sub stands in an If that is False, and K is 7 although its Const is never reached.
INSTANTIATE_TEST_SUITE_P(Syntax, Language, ::testing::ValuesIn(kSyntax),
                         [](const auto& i) { return std::string(i.param.name); });

// Comparisons and conversions as VBScript makes them.
const Case kConversions[] = {
    {"TextAgainstBoolean", "Out.Echo \"true\" = True, \"-1\" = True, True = \"True\"", "False True False\n"},
    {"HashTrueConverts", "Out.Echo CBool(\"#TRUE#\"), CBool(\"#FALSE#\")\nIf \"#TRUE#\" Then Out.Echo \"yes\"",
     "True False\nyes\n"},
    {"SingleComparesAtItsPrecision", "Out.Echo CSng(0.1) = 0.1, CDbl(0.1) = CSng(0.1), CSng(0.5) < 0.5",
     "True True False\n"},
    {"CByteOfTrue", "Out.Echo CByte(True), CByte(False)", "255 0\n"},
    {"CDateOfNumberText", "Out.Echo CDate(\"1\"), CDate(\"2.5\")", "12/31/1899 1/1/1900 12:00:00 PM\n"},
    {"RoundKeepsBoolean", "Out.Echo TypeName(Round(True)), Round(True)", "Boolean True\n"},
    {"AbsKeepsByte", "Out.Echo TypeName(Abs(CByte(3)))", "Byte\n"},
    {"HexLiteralTypes",
     "Out.Echo TypeName(&h10&), TypeName(&hffFFffFF&), &hffFFffFF&, TypeName(&hFFFF), &hFFFF, TypeName(&hFFFF&), "
     "&hFFFF&, TypeName(&h8000&), TypeName(&H10000), TypeName(&O177777), &O177777&",
     "Integer Integer -1 Integer -1 Long 65535 Long Long Integer 65535\n"},
    {"RgbRefusesNegative", "x = RGB(1, -1, 0)", "error 5 at 1:1"},
    {"RgbClampsAbove", "Out.Echo RGB(300, 0, 1)", "65791\n"},
    {"ReDimBoundNotANumber", "ReDim a(\"x\")", "error 13 at 1:1"},
    {"DefaultPropertyInIsNumeric",
     "Class N\nPublic Default Property Get V: V = \"12\": End Property\nEnd Class\nSet o = New N\n"
     "Out.Echo IsNumeric(o), CLng(o) + 1",
     "True 13\n"},
    // Texts of plain digits (signs, zeros, fifteen digits and more), and texts that are not,
    // converted: values, overflow (6) and type mismatch (13) at the Long's bounds.
    {"DigitTexts",
     "s = Array(\"03\", \"-12\", \"7\", \"+5\", \"123456789012345\", \"1234567890123456\", \" 4\", \"4 \", \"5-\", "
     "\"1e3\", \"&H10\", \"2.5\", \"-0\", \"0\", \"000\")\n"
     "x = \"\"\n"
     "For i = 0 To UBound(s)\n"
     "  x = x & CDbl(s(i)) & \"/\" & (s(i) + 1) & \" \"\n"
     "Next\n"
     "Out.Echo x, 1 / CDbl(\"-0.5\") < 0, CDbl(\"-0\") = 0\n"
     "On Error Resume Next\n"
     "For Each t In Array(\"2147483647\", \"2147483648\", \"-2147483648\", \"-2147483649\", \"12a\", \"\", \"-\", "
     "\"+\", \"--5\", \"99999999999999999\")\n"
     "  Err.Clear\n"
     "  x = CLng(t)\n"
     "  Out.Echo t, Err.Number, x\n"
     "Next\n"
     "Err.Clear: x = CInt(\"32768\"): Out.Echo Err.Number",
     "3/4 -12/-11 7/8 5/6 123456789012345/123456789012346 1.23456789012346E+15/1.23456789012346E+15 4/5 4/5 -5/-4 "
     "1000/1001 16/17 2.5/3.5 0/1 0/1 0/1  True True\n2147483647 0 2147483647\n2147483648 6 2147483647\n-2147483648 0 "
     "-2147483648\n-2147483649 6 -2147483648\n12a 13 -2147483648\n 13 -2147483648\n- 13 -2147483648\n+ 13 "
     "-2147483648\n--5 13 -2147483648\n99999999999999999 6 -2147483648\n6\n"},
    // Space and String of counts 0, negative (5), Null (94), a text, a fraction; String of a
    // text's first byte, of a code (taken modulo 256), of an empty text (5) and of Null.
    {"SpaceAndStringCounts",
     "Out.Echo \"[\" & Space(0) & \"|\" & Space(3) & \"|\" & String(0, \"x\") & \"|\" & String(3, \"xy\") & \"|\" & "
     "String(2, 65) & \"|\" & String(2, 321) & \"|\" & Len(Space(100000)) & \"|\" & Space(\"2\") & \"|\" & "
     "Len(String(2.5, \"a\")) & \"]\"\n"
     "On Error Resume Next\n"
     "For Each t In Array(-1, Null, \"x\")\n"
     "  Err.Clear: x = Space(t): Out.Echo \"Space\", t, Err.Number\n"
     "  Err.Clear: x = String(t, \"a\"): Out.Echo \"String\", t, Err.Number\n"
     "Next\n"
     "Err.Clear: x = String(2, \"\"): Out.Echo Err.Number\n"
     "Err.Clear: x = String(3, Null): Out.Echo Err.Number, IsNull(x)\n"
     "Err.Clear: x = String(-1, Null): Out.Echo Err.Number, IsNull(x)\n"
     "Err.Clear: x = String(2, -1): Out.Echo Err.Number, Asc(x)\n"
     "Err.Clear: x = String(-1, -1): Out.Echo Err.Number",
     "[|   ||xxx|AA|AA|100000|  |2]\nSpace -1 5\nString -1 5\nSpace Null 94\nString Null 94\nSpace x 13\nString x "
     "13\n5\n0 True\n0 True\n0 255\n5\n"},
};
// In the table above, hex literals of up to four digits are 16-bit, so &hFFFF is -1, and the
// suffix & makes it the Long 65535. RGB cuts each part to 255: RGB(300, 0, 1) is 255 + 65536 =
// 65791. A character code is taken modulo 256, so 321 is 65, "A". In DigitTexts a failed CLng
// leaves x alone, which is why the line of "2147483648" shows error 6 beside the value of the text
// before it.
INSTANTIATE_TEST_SUITE_P(Conversions, Language, ::testing::ValuesIn(kConversions),
                         [](const auto& i) { return std::string(i.param.name); });

// Null: refused with 94 where VBScript refuses it, passed through elsewhere.
const Case kNullRules[] = {
    {"InStrStart", "x = InStr(Null, \"a\", \"b\")", "error 94 at 1:1"},
    {"InStrText", "Out.Echo IsNull(InStr(1, Null, \"b\"))", "True\n"},
    {"InStrRev", "x = InStrRev(Null, \"a\")", "error 94 at 1:1"},
    {"MidStart", "x = Mid(\"abc\", Null)", "error 94 at 1:1"},
    {"MidLengthOfNullText", "x = Mid(Null, 1, Null)", "error 94 at 1:1"},
    {"MidNullText", "Out.Echo IsNull(Mid(Null, 1))", "True\n"},
    {"RightLength", "x = Right(Null, Null)", "error 94 at 1:1"},
    {"Replace", "x = Replace(\"abc\", Null, \"x\")", "error 94 at 1:1"},
    {"Join", "x = Join(Null)", "error 94 at 1:1"},
    {"Sgn", "x = Sgn(Null)", "error 94 at 1:1"},
    {"WeekdayFirstDay", "x = Weekday(Now, Null)", "error 94 at 1:1"},
    {"FormatNumberDigits", "x = FormatNumber(1, Null)", "error 94 at 1:1"},
    {"FormatDateTimeKind", "x = FormatDateTime(Now, Null)", "error 94 at 1:1"},
    {"DateAddPassesNull", "Out.Echo IsNull(DateAdd(\"d\", 1, Null))", "True\n"},
};
// Where Null is allowed as the text, the other arguments are still checked: Mid(Null, 1) is Null,
// but Mid(Null, 1, Null) is error 94. Returning Null as soon as the text is Null would lose that
// error. InStr makes the same difference between its start, which may not be Null, and its text,
// which may.
INSTANTIATE_TEST_SUITE_P(NullRules, Language, ::testing::ValuesIn(kNullRules),
                         [](const auto& i) { return std::string(i.param.name); });

// The functions added for everyday scripts, and Err.Raise.
const Case kMoreBuiltins[] = {
    {"EscapeUnescape",
     "e = Escape(\"a b&c/\" & Chr(200))\nOut.Echo e, Unescape(e) = \"a b&c/\" & Chr(200)\n"
     "Out.Echo Unescape(\"%41%u0042%zz%\")",
     "a%20b%26c/%C8 True\nAB%zz%\n"},
    {"Locale", "Out.Echo GetLocale(), SetLocale(1031), GetLocale()", "1033 1033 1033\n"},
    {"ByteFunctions",
     "Out.Echo LenB(\"abc\"), LeftB(\"abc\", 2), RightB(\"abc\", 1), MidB(\"abc\", 2, 1), InStrB(\"abc\", \"c\"), "
     "AscB(\"A\"), ChrB(66)",
     "3 ab c b 3 65 B\n"},
    {"MessageBoxConstants",
     "Out.Echo vbDefaultButton4, vbMsgBoxHelpButton, vbMsgBoxSetForeground, vbMsgBoxRight, vbMsgBoxRtlReading",
     "768 16384 65536 524288 1048576\n"},
    {"RndRepeatsTheSeededSequence",
     "Out.Echo Rnd(-1)\nRandomize 10\na = Rnd: b = Rnd\nx = Rnd(-1)\nRandomize 10\nOut.Echo a = Rnd, b = Rnd",
     "0.224007\nTrue True\n"},
    {"RaiseZeroIsError5", "On Error Resume Next\nErr.Raise 0\nOut.Echo Err.Number", "5\n"},
    {"RaiseOutOfRangeIsError5", "On Error Resume Next\nErr.Raise 70000\nOut.Echo Err.Number", "5\n"},
    {"RaiseKeepsEarlierFields",
     "On Error Resume Next\nErr.Raise 1000, \"src\", \"desc\", \"h.chm\", 7\nErr.Raise 1001\n"
     "Out.Echo Err.Number, Err.Source, Err.Description, Err.HelpFile, Err.HelpContext",
     "1001 src desc h.chm 7\n"},
    {"RaiseAfterClearTakesTheStandardText",
     "On Error Resume Next\nErr.Raise 1000, \"s\", \"d\"\nErr.Clear\n"
     "Err.Raise 11\nOut.Echo Err.Number, Err.Description, Err.HelpFile = \"\"",
     "11 Division by zero True\n"},
    {"RaiseHresultOfRuntimeError", "On Error Resume Next\nErr.Raise &H800A000D\nOut.Echo Err.Number, Err.Description",
     "13 Type mismatch\n"},
    {"HelpFieldsStored", "Err.HelpFile = \"x.chm\": Err.HelpContext = 3\nOut.Echo Err.HelpFile, Err.HelpContext",
     "x.chm 3\n"},
};
// Err.Raise changes the fields it is given and leaves the others: raising 1001 after a full Raise
// of 1000 keeps "src", "desc" and the help fields. After Err.Clear nothing is left to keep, and
// error 11 gets its standard text. &H800A000D carries the error in its low 16 bits, 13. Unescape
// turns %41 and %u0042 into A and B and leaves "%zz%" as it stands, since no valid code follows.
INSTANTIATE_TEST_SUITE_P(MoreBuiltins, Language, ::testing::ValuesIn(kMoreBuiltins),
                         [](const auto& i) { return std::string(i.param.name); });

// Rules of the language scripts meet at its edges: how a snippet ends as the
// script control reports it (number, description, source; 0 when it runs
// through) and what it printed.
struct Outcome {
    // Also becomes the last part of the test's name, so it must be unique in the table.
    const char* name;
    const char* code;
    // 0 stands for a script that runs to its end, and AddCode then has to return true. Errors that
    // the script resumes after do not count, even when Err is still set at the end, as in
    // BoundsArgumentCounts.
    int number;
    // The full text as the control reports it, with the name some errors add, such as "Type
    // mismatch: 'Randomize'"; empty when the script runs through.
    const char* description;
    const char* source;
    // Only what the script itself printed. Unlike in the Language tables, no "error N at" is added
    // here, since the text is read from the printer and the error from the control.
    const char* out;
};

// The source expected of the errors that end a script in the table below. Cases that run through
// have an empty source instead.
constexpr const char* kRuntime = "VBScript runtime error";

// A fixture of its own because its cases are of type Outcome; the Language fixture takes Case and
// can compare nothing but text.
class LanguageRules : public ::testing::TestWithParam<Outcome> {};

// Runs the script on a control of its own and compares output, result and the three fields of the
// error. The checks do not stop at the first failure, so one run shows everything that differs for
// a case.
TEST_P(LanguageRules, EndAsTheLanguageDoes) {
    const Outcome& c = GetParam();
    vbscript::ScriptControl sc;
    // p is kept besides the reference handed to the control, so the printed text can be read once
    // the code has run.
    vbscript::Ref<Printer> p(new Printer);
    // Out has to be known before AddCode, because AddCode also runs the script's main code.
    sc.AddObject("Out", p);
    bool ok = sc.AddCode(c.code);
    EXPECT_EQ(p->text, c.out) << c.code;
    // The return value and the error number must agree: true exactly when the expected number is
    // 0.
    EXPECT_EQ(ok, c.number == 0) << c.code;
    EXPECT_EQ(sc.Error().Number, c.number) << c.code;
    EXPECT_EQ(sc.Error().Description, c.description) << c.code;
    EXPECT_EQ(sc.Error().Source, c.source) << c.code;
}

// The conversion is tried first and 458 comes last: CInt of a variable holding "" is 13, CByte of
// "-1" is 6, and only CLng of "12", which works, ends in 458. System error codes are turned into
// the language's own numbers where one matches, so &h8007000E becomes 7 and &h80020005 becomes 13;
// &h80004005 has no match and keeps its own value. A number such as &h10000, beyond 16 bits and no
// HRESULT, is error 5.
const Outcome kLanguageRules[] = {
    // A conversion called as a statement raises its own error first; 458
    // only when it would have succeeded.
    {"ConversionStatementOfEmptyText", "x = \"\"\nCall CInt(x)", 13, "Type mismatch", kRuntime, ""},
    {"ConversionStatementOverflows", "x = \"-1\"\nCByte x", 6, "Overflow", kRuntime, ""},
    {"ConversionStatementOfNull", "x = Null\nCall CDate(x)", 94, "Invalid use of Null", kRuntime, ""},
    {"ConversionStatementOfLiteral", "Call CInt(\"\")", 13, "Type mismatch", kRuntime, ""},
    {"ConversionStatementThatSucceeds", "x = \"12\"\nCall CLng(x)", 458,
     "Variable uses an Automation type not supported in VBScript: 'CLng'", kRuntime, ""},
    // Err.Raise with an HRESULT.
    // The system's error codes stand for the language's errors they match.
    {"RaiseSystemHresult", "Err.Raise &h8007000E", 7, "Out of memory", kRuntime, ""},
    {"RaiseSystemHresultsCaught",
     "On Error Resume Next\nFor Each h In Array(&h8007000E&, &h80070008, &h80070002)\nErr.Clear\n"
     "Err.Raise h\nOut.Echo Err.Number, Err.Description\nNext",
     0, "", "", "7 Out of memory\n7 Out of memory\n53 File not found\n"},
    {"RaiseHresults",
     "On Error Resume Next\nFor Each h In Array(&h80070057, &h80020005, &h8002000B, &h80070005, &h800A0009, "
     "&h80004005)\nErr.Clear\nErr.Raise h\nOut.Echo Err.Number, Err.Description\nNext",
     0, "", "",
     "5 Invalid procedure call or argument\n13 Type mismatch\n9 Subscript out of range\n70 Permission denied\n"
     "9 Subscript out of range\n-2147467259 Unknown runtime error\n"},
    {"RaiseHresultKeepsEarlierSource",
     "On Error Resume Next\nErr.Raise 1, \"test\"\nErr.Raise &h80070005&\nOut.Echo Err.Number, Err.Source, "
     "Err.Description\nErr.Clear\nErr.Raise &h80070005&\nOut.Echo Err.Source",
     0, "", "", "70 test Permission denied\nVBScript runtime error\n"},
    {"RaiseBeyondSixteenBits", "Err.Raise &h10000&", 5, "Invalid procedure call or argument", kRuntime, ""},
    // Arguments the built-ins refuse.
    {"RightNegativeLength", "x = Right(\"abc\", -1)", 5, "Invalid procedure call or argument", kRuntime, ""},
    {"WeekdayFirstDayOutOfRange", "x = Weekday(Now, 8)", 5, "Invalid procedure call or argument", kRuntime, ""},
    {"WeekdayOfNoDate", "x = Weekday(\"abc\")", 13, "Type mismatch", kRuntime, ""},
    {"RandomizeText", "Randomize \"abc\"", 13, "Type mismatch", kRuntime, ""},
    {"FormatsOfNull",
     "On Error Resume Next\nFor Each f In Array(\"FormatCurrency\", \"FormatPercent\", \"FormatDateTime\", "
     "\"FormatNumber\")\nErr.Clear\nExecute \"x = \" & f & \"(Null)\"\nOut.Echo f, Err.Number\nNext",
     0, "", "", "FormatCurrency 13\nFormatPercent 13\nFormatDateTime 13\nFormatNumber 13\n"},
    {"MidStartZero", "x = Mid(\"abc\", 0)", 5, "Invalid procedure call or argument", kRuntime, ""},
    {"MidNullTextStartZero", "x = Mid(Null, 0)", 5, "Invalid procedure call or argument", kRuntime, ""},
    {"MidNullTextNegativeLength", "x = Mid(Null, 1, -1)", 5, "Invalid procedure call or argument", kRuntime, ""},
    {"MidStartNotANumber", "x = Mid(\"abc\", \"x\")", 13, "Type mismatch", kRuntime, ""},
    {"MidNullTextValidArguments", "Out.Echo IsNull(Mid(Null, 2)), Mid(\"abc\", 4) = \"\"", 0, "", "", "True True\n"},
    {"JoinOfNoArray", "x = Join(\"a b\")", 13, "Type mismatch", kRuntime, ""},
    {"JoinOfTwoDimensions", "Dim m(1, 1)\nx = Join(m)", 13, "Type mismatch", kRuntime, ""},
    {"JoinOfObject", "Set r = New RegExp\nx = Join(r)", 438, "Object doesn't support this property or method", kRuntime,
     ""},
    {"JoinOfArrayHoldingNull", "x = Join(Array(\"a\", Null, \"b\"), \",\")", 13, "Type mismatch", kRuntime, ""},
    {"UBoundOfNoArray", "x = UBound(5)", 13, "Type mismatch", kRuntime, ""},
    {"LBoundOfNull", "x = LBound(Null)", 13, "Type mismatch", kRuntime, ""},
    {"UBoundDimensionBeyondTheArray", "Dim a(2)\nx = UBound(a, 2)", 9, "Subscript out of range", kRuntime, ""},
    {"LBoundDimensionZero", "Dim a(2)\nx = LBound(a, 0)", 9, "Subscript out of range", kRuntime, ""},
    {"UBoundWithoutDimensions", "Dim a()\nx = UBound(a)", 9, "Subscript out of range", kRuntime, ""},
    {"MidNullLength", "x = Mid(\"abc\", 1, Null)", 94, "Invalid use of Null", kRuntime, ""},
    {"WeekdayFirstDayNegative", "x = Weekday(Now, -1)", 5, "Invalid procedure call or argument", kRuntime, ""},
    {"WeekdayFirstDayText", "x = Weekday(Now, \"x\")", 13, "Type mismatch", kRuntime, ""},
    {"JoinNullDelimiter", "x = Join(Array(1), Null)", 94, "Invalid use of Null", kRuntime, ""},
    {"JoinOfArrayWithoutDimensions", "Dim a()\nOut.Echo \"[\" & Join(a, \",\") & \"]\", Join(Array(1, \"b\"), 0)", 0,
     "", "", "[] 10b\n"},
    // Rnd: Rnd(0) repeats the seed as it stands.
    {"RndZeroBeforeAndAfterNumbers", "Out.Echo Rnd(0), Rnd, Rnd(0), Rnd", 0, "", "",
     "0.01953125 0.7055475 0.7055475 0.533424\n"},
    {"RndAfterRandomize", "x = Rnd(-1)\nRandomize 10\nOut.Echo Rnd(0), Rnd, Rnd", 0, "", "",
     "0.2505573 0.1436949 0.200305\n"},
    // IsDate of objects.
    {"IsDateOfObjects",
     "Class K\nEnd Class\nClass D\nPublic Default Property Get V: V = \"1/2/2026\": End Property\nEnd Class\n"
     "Out.Echo IsDate(Nothing), IsDate(New K), IsDate(New D)",
     0, "", "", "False False True\n"},
    // Not of a truth value's text.
    {"NotOfText", "Out.Echo Not \"#FALSE#\", TypeName(Not \"#FALSE#\"), Not \"#true#\", Not \"1\", TypeName(Not \"1\")",
     0, "", "", "True Boolean False -2 Long\n"},
    {"NotOfOtherText", "x = Not \"abc\"", 13, "Type mismatch", kRuntime, ""},
    // Statements.
    {"EndClassAfterMember",
     "Class C\nPublic x End Class\nClass D\nFunction F() F = 1 End Function\n"
     "Property Get P() P = 2 End Property End Class\nSet c = New C\nc.x = 3\nOut.Echo c.x, (New D).F(), (New D).P",
     0, "", "", "3 1 2\n"},
    {"CallOfParenthesisedName",
     "Sub Inc(a): a = a + 1: End Sub\nn = 1\nCall (((Inc))) (n)\nCall (Inc)(n)\nCall Inc((n))\nOut.Echo n", 0, "", "",
     "3\n"},
    {"ForEachVariableAfterTheLoop",
     "x = 5\nFor Each x In Array(): Next\nOut.Echo IsEmpty(x)\nFor Each y In Array(1, 2): Next\nOut.Echo VarType(y)\n"
     "For Each z In Array(1, 2): If z = 1 Then Exit For\nNext\nOut.Echo z\n"
     "Set re = New RegExp: re.Pattern = \"a\": re.Global = True\nFor Each m In re.Execute(\"aa\"): Next\n"
     "Out.Echo VarType(m)",
     0, "", "", "True\n0\n1\n0\n"},
    {"ForEachVariableInProcedure",
     "Function Last(a)\nFor Each e In a: Last = e: Next\nIf IsEmpty(e) Then Last = Last & \"!\"\nEnd Function\n"
     "Out.Echo Last(Array(\"p\", \"q\"))",
     0, "", "", "q!\n"},
    {"EmptyAfterLoopsOverArrays",
     "Dim a(1)\nFor Each e In a: t = VarType(e): Next\nFor i = 0 To 1: v = a(i): Next\nOut.Echo t, VarType(e), "
     "VarType(v), TypeName(v)",
     0, "", "", "0 0 0 Empty\n"},
    {"ReDimPreserveOfFixedArray",
     "Dim a(3)\na(1) = 7\nOn Error Resume Next\nReDim Preserve a(5)\nOut.Echo Err.Number, UBound(a), a(1)\nErr.Clear\n"
     "ReDim Preserve a(3)\nOut.Echo Err.Number\nOn Error GoTo 0\nReDim Preserve a(5)",
     5, "Invalid procedure call or argument", kRuntime, "5 3 7\n5\n"},
    {"ReDimOfFixedArrayBeforeItsBounds",
     "Function F(): Out.Echo \"bounds\": F = 3: End Function\nDim a(2)\nReDim a(F())", 13, "Type mismatch", kRuntime,
     ""},
    {"ReDimOfLockedArray", "Sub S(e): ReDim a(1): End Sub\nReDim a(2)\nS a(0)", 10,
     "This array is fixed or temporarily locked", kRuntime, ""},
    // The outside suite's cases: the language's own answers.
    {"RightNullTextNegativeLength", "x = Right(Null, -1)", 5, "Invalid procedure call or argument", kRuntime, ""},
    {"MidNullLengthBeforeStartText", "x = Mid(\"test\", \"a\", Null)", 94, "Invalid use of Null", kRuntime, ""},
    {"WeekdayNullDateFirstDayNegative", "x = Weekday(Null, -1)", 5, "Invalid procedure call or argument", kRuntime, ""},
    {"WeekdayNullDateFirstDayText", "x = Weekday(Null, \"a\")", 13, "Type mismatch", kRuntime, ""},
    {"WeekdayDateFirstDayText", "x = Weekday(Date, \"a\")", 13, "Type mismatch", kRuntime, ""},
    {"WeekdayNullDate", "Out.Echo IsNull(Weekday(Null, 2))", 0, "", "", "True\n"},
    {"RandomizeAsValue", "x = Randomize(0)", 13, "Type mismatch: 'Randomize'", kRuntime, ""},
    {"RandomizeAsBareValue", "x = Randomize", 13, "Type mismatch: 'Randomize'", kRuntime, ""},
    {"BoundsArgumentCounts",
     "On Error Resume Next\nx = LBound()\nOut.Echo Err.Number, Err.Description\nErr.Clear\nx = UBound(Array(1), 1, 2)\n"
     "Out.Echo Err.Number, Err.Description",
     0, "", "",
     "450 Wrong number of arguments or invalid property assignment\n450 Wrong number of arguments or invalid property "
     "assignment\n"},
};
// Some of the cases above fix the order of checks. Mid("test", "a", Null) is 94 and not 13, so a
// Null length is found before the start is converted, and ReDim of a fixed array fails before its
// bounds are evaluated, so "bounds" is not printed. A For Each variable is Empty after a complete
// loop and keeps its element after Exit For. Call (Inc)(n) still passes n by reference, while
// Inc((n)) passes a copy, hence 3.
INSTANTIATE_TEST_SUITE_P(Rules, LanguageRules, ::testing::ValuesIn(kLanguageRules),
                         [](const auto& i) { return std::string(i.param.name); });

// RegExp: a pattern, a text, and the matches Execute finds with Global set
// (value@index, sub-matches in brackets).
struct RegexCase {
    // Handed to the script as an argument and not pasted into its code, so quotes in it would need
    // no doubling.
    const char* pattern;
    const char* text;
    // Matches are separated by one blank, each as value@index with the index counted from 0. "@0
    // @1 @2" is therefore three empty matches. A group that took no part is written Empty, one
    // that matched nothing is written as nothing: [a|bcd|] has an empty third group.
    const char* matches;
    // Both switches default to false, so most rows leave them out; a row that needs multiline has
    // to give ignoreCase too.
    bool ignoreCase = false;
    bool multiline = false;
};

// Alternatives are tried from the left and the first that leads to a match wins: in
// (a|ab)(c|bcd)(d*) on "abcd" the first group stays "a", the second takes "bcd", and nothing is
// left for the third. The search goes on behind each match, so \d{2,3} finds 123 in "1234" and the
// single 4 is too short. Without multiline ^ and $ mean the ends of the whole text, which is why
// "b$" finds only the b at 4.
const RegexCase kRegexCases[] = {
    {"a.c", "abc adc a\nc", "abc@0 adc@4"},
    {"(\\w+)@(\\w+)\\.com", "bob@site.com, ann@web.com", "bob@site.com@0[bob|site] ann@web.com@14[ann|web]"},
    {"^a", "ab\nac", "a@0"},
    {"^a", "ab\nac", "a@0 a@3", false, true},
    {"b$", "ab\nab", "b@4"},
    {"b$", "ab\nab", "b@1 b@4", false, true},
    {"A+", "aAa", "A@1"},
    {"A+", "aAa", "aAa@0", true},
    {"[^a-c]+", "abxyzcab", "xyz@2"},
    {"[a\\-]+", "b-a-c", "-a-@1"},
    {"\\d{2,3}", "1 12 1234", "12@2 123@5"},
    {"a*?b", "aaab", "aaab@0"},
    {"<.+?>", "<a><b>", "<a>@0 <b>@3"},
    {"<.+>", "<a><b>", "<a><b>@0"},
    {"x*", "ab", "@0 @1 @2"},
    {"(a|ab)(c|bcd)(d*)", "abcd", "abcd@0[a|bcd|]"},
    {"(a)|(b)", "b", "b@0[Empty|b]"},
    {"\\bfoo\\b", "foo food foo", "foo@0 foo@9"},
    {"\\Bo", "foo o", "o@1 o@2"},
    {"(?:ab)+", "ababx", "abab@0"},
    {"\\x41\\u0042\\t", "AB\t", "AB\t@0"},
    {"\\s\\S", "a b", " b@1"},
    {"a{,2}", "a{,2}", "a{,2}@0"},
    {"colou?r", "color colour", "color@0 colour@6"},
};

// Lets a script function collect the matches, so the objects of RegExp are tested the way scripts
// use them: For Each over the matches, Value, FirstIndex, Length and SubMatches. The result is one
// line of text in the form the table expects.
std::string RegexMatches(const RegexCase& c) {
    vbscript::ScriptControl sc;
    sc.AddObject("Out", vbscript::Ref<Printer>(new Printer));
    // M is both the function and the text gathered so far: inside its own body the bare name reads
    // the value set up to then. The blank goes in front of every match but the first. A match
    // whose Length disagrees with its Value gets a "!", which no row expects, so the mismatch
    // makes the comparison fail. IsEmpty tells a group that took no part from one that matched an
    // empty text.
    sc.AddCode("Function M(p, t, ic, ml)\n"
               "Set re = New RegExp: re.Pattern = p: re.Global = True: re.IgnoreCase = ic: re.Multiline = ml\n"
               "For Each x In re.Execute(t)\n"
               "  If M <> \"\" Then M = M & \" \"\n"
               "  M = M & x.Value & \"@\" & x.FirstIndex\n"
               "  If x.Length <> Len(x.Value) Then M = M & \"!\"\n"
               "  If x.SubMatches.Count > 0 Then\n"
               "    s = \"\"\n"
               "    For i = 0 To x.SubMatches.Count - 1\n"
               "      If i > 0 Then s = s & \"|\"\n"
               "      If IsEmpty(x.SubMatches(i)) Then s = s & \"Empty\" Else s = s & x.SubMatches(i)\n"
               "    Next\n"
               "    M = M & \"[\" & s & \"]\"\n"
               "  End If\n"
               "Next\nEnd Function");
    // The order follows M(p, t, ic, ml). The two switches arrive as Booleans and are assigned to
    // the properties as they are.
    Variant r = sc.Run(
        "M",
        {Variant::String(c.pattern), Variant::String(c.text), Variant::Bool(c.ignoreCase), Variant::Bool(c.multiline)});
    // An error is returned as text, so a pattern that is refused shows its number in the failed
    // comparison and does not look like "no match".
    if (sc.Error().Number) return "error " + std::to_string(sc.Error().Number);
    return vbscript::ToString(r);
}

// All rows run in one test, and a failure does not stop the others; pattern and text are printed
// because the rows have no names.
TEST(LanguageRegExp, ExecuteFindsTheMatchesOfEachPattern) {
    for (const RegexCase& c : kRegexCases) EXPECT_EQ(RegexMatches(c), c.matches) << c.pattern << " on " << c.text;
}

// In a replacement $1 and $2 are the groups, $& the match, $$ a dollar sign, and $` and $' the
// text before and behind the match. For "hello world!" nothing stands before the match, so <$`> is
// "<>", and <$'> is "<!>"; the last "!" is the rest of the text, which is kept. A pattern that
// matches the empty text also matches at the end: "abc" becomes "-a-b-c-".
const Case kRegExp[] = {
    {"Test", "Set re = New RegExp: re.Pattern = \"^\\d+$\"\nOut.Echo re.Test(\"123\"), re.Test(\"12a\")",
     "True False\n"},
    {"ReplaceReferences",
     "Set re = New RegExp: re.Pattern = \"(\\w+) (\\w+)\"\n"
     "Out.Echo re.Replace(\"hello world!\", \"$2 $1 [$&] $$ <$`> <$'>\")",
     "world hello [hello world] $ <> <!>!\n"},
    {"ReplaceFirstOnlyUnlessGlobal",
     "Set re = New RegExp: re.Pattern = \"o\"\nOut.Echo re.Replace(\"foo\", \"0\")\nre.Global = True\n"
     "Out.Echo re.Replace(\"foo\", \"0\")",
     "f0o\nf00\n"},
    {"EmptyMatchesBetweenCharacters",
     "Set re = New RegExp: re.Pattern = \"x*\": re.Global = True\nOut.Echo re.Replace(\"abc\", \"-\")", "-a-b-c-\n"},
    {"MatchesCollection",
     "Set re = New RegExp: re.Pattern = \"\\d\": re.Global = True\nSet ms = re.Execute(\"a1b2\")\n"
     "Out.Echo ms.Count, ms(1), ms.Item(0).Value, TypeName(ms)",
     "2 2 1 IMatchCollection2\n"},
    {"BadPattern", "Set re = New RegExp: re.Pattern = \"(a\"\nx = re.Test(\"a\")", "error 5020 at 2:1"},
    {"UnexpectedQuantifier", "Set re = New RegExp: re.Pattern = \"*a\"\nx = re.Test(\"a\")", "error 5018 at 2:1"},
    {"BuiltInRegExpDespiteClassOfThatName",
     "Class RegExp\nPublic Pattern\nEnd Class\nSet r = New RegExp\nr.Pattern = \"b+\"\nOut.Echo TypeName(r), "
     "r.Test(\"abbc\")",
     "IRegExp2 True\n"},
    {"NestedQuantifiersOnLongText",
     "Set re = New RegExp: re.Pattern = \"(x+x+)+y\"\nOut.Echo re.Test(String(100000, \"x\"))", "False\n"},
};
INSTANTIATE_TEST_SUITE_P(RegExp, Language, ::testing::ValuesIn(kRegExp),
                         [](const auto& i) { return std::string(i.param.name); });

// Scripting.Dictionary's index: keys by value over growth, removal and
// renaming.
TEST(LanguageDictionary, KeysAreFoundByValueAcrossGrowthAndRemoval) {
    // One dictionary goes through growth, a removal, a renaming and keys of several types in one
    // script, because faults of an index tend to show only after such a sequence.
    vbscript::ScriptControl sc;
    vbscript::Ref<Printer> p(new Printer);
    sc.AddObject("Out", p);
    // CreateObject in the script ends up here. The test answers for one name and returns an empty
    // reference for others, so no other object can be made by this script. It has to be set before
    // the code runs.
    sc.SetCreateObject([](const std::string& id) {
        return id == "Scripting.Dictionary" ? vbscript::NewDictionary() : vbscript::Ref<vbscript::Object>();
    });
    // The script asks Exists before it reads an entry, because reading a missing key of a
    // Scripting.Dictionary adds it and would change the count printed after the loop.
    ASSERT_TRUE(
        sc.AddCode("Set d = CreateObject(\"Scripting.Dictionary\")\n"
                   "For i = 0 To 99: d.Add \"k\" & i, i: Next\n"
                   "d.Remove \"k50\"\nd.Key(\"k7\") = \"seven\"\n"
                   "For i = 0 To 99\n  If d.Exists(\"k\" & i) Then t = t + d(\"k\" & i)\nNext\n"
                   "Out.Echo d.Count, t, d(\"seven\"), d.Exists(\"k7\"), d.Exists(\"k99\")\n"
                   "d.Add 1, \"one\"\nOut.Echo d(1.0), d(CLng(1)), d.Exists(\"1\"), d.Exists(True), d.Exists(-1)\n"
                   "d(True) = \"t\"\nOut.Echo d(-1), d.Exists(0), d.Exists(-0), d.Exists(Empty), d.Exists(Null)\n"
                   "d.Add #1/2/2026#, \"day\"\nOut.Echo d(CDate(\"1/2/2026\")), d.Exists(CDbl(#1/2/2026#))\n"
                   "Out.Echo Join(d.Keys, \",\") = Join(d.Keys, \",\"), d.Count"))
        << sc.Error().Description;
    // After "k50" is removed, 99 keys are left. The numbers 0 to 99 add up to 4950; without 50,
    // and without 7, whose key is now "seven", that is 4893. The key 1 is found as 1.0 and as a
    // Long but not as "1" or True, while True is found as -1. With 1, True and the date added
    // there are 102 keys, so none of the questions by Exists has added one.
    EXPECT_EQ(p->text,
              "99 4893 7 False True\none one False False False\nt False False False False\nday False\nTrue 102\n");
}

// An object still held by a global when the control goes away gets its Class_Terminate, and that
// code can still use Out. This fixes an order within the control's destruction: the script's
// variables have to be released while the named objects are still there.
TEST(LanguageLifetime, ObjectsLeftAtTheEndAreTerminatedWhileNamedObjectsRemain) {
    // Declared outside the inner block, so the printer outlives the control and can be read after
    // it.
    vbscript::Ref<Printer> p(new Printer);
    {
        // The closing brace of this block destroys the control, and that is the event under test.
        vbscript::ScriptControl sc;
        sc.AddObject("Out", p);
        ASSERT_TRUE(sc.AddCode(
            "Class T\nSub Class_Terminate: Out.Echo \"bye\": End Sub\nEnd Class\nSet keep = New T\nOut.Echo \"end\""));
        // keep still holds its object after the code has finished, so nothing but "end" may have
        // been printed so far.
        EXPECT_EQ(p->text, "end\n");
    }
    // "bye" has been added by the destruction alone.
    EXPECT_EQ(p->text, "end\nbye\n");
}

// A procedure with more undeclared names than a frame keeps in place: each
// is a variable of its call, also when first made by Execute.
TEST(LanguageNames, ManyUndeclaredNamesInOneProcedure) {
    // k decides whether the names get values, so the same procedure runs once with all of them
    // unset and once with all of them set.
    std::string code = "Function P(k)\n";
    // Seventy names, v0 to v69, each with its own number as value, so a name that ended up with
    // its neighbour's variable would print a wrong number.
    for (int i = 0; i < 70; ++i) code += "If k = 2 Then v" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    // Execute changes v69, the last of the names, and makes w, which the procedure's own text does
    // not mention. P then adds an early name and the last one, v1 + v69.
    code += "Execute \"v69 = v69 + k: w = 1\"\nOut.Echo IsEmpty(v0), v68, v69\nP = v1 + v69\nEnd Function\n"
            "Out.Echo P(1), P(2), IsEmpty(v69)";
    // In P(1) nothing is set: v68 prints as nothing, which leaves two blanks, and v69 is Empty + 1
    // = 1, so P is 1. In P(2) v69 is 69 + 2 = 71 and P is 1 + 71 = 72. The inner lines come first
    // because the arguments of the last Echo are evaluated before it prints. The final True shows
    // that no global v69 was made.
    EXPECT_EQ(RunScript(code.c_str()), "True  1\nFalse 68 71\n1 72 True\n");
}

// A value assigned to itself (as the interpreter does with a temporary that
// already holds the operand) keeps its text, array or object.
TEST(LanguageValues, AssignedToItselfKeepsItsValue) {
    // Three kinds of value that own something outside the Variant, which an assignment that first
    // releases the old content would destroy before copying it.
    Variant s = Variant::String(std::string("text"));
    Variant a = Variant::MakeArray(vbscript::NewArray({1}, false));
    vbscript::Ref<Printer> p(new Printer);
    Variant o = Variant::Obj(p);
    // The list holds pointers, so the assignment below works on s, a and o themselves and not on
    // copies.
    for (Variant* v : {&s, &a, &o}) {
        // A second name for the very Variant that v points to; the next line therefore has the
        // same object on both sides.
        const Variant& same = *v;
        *v = same;
    }
    EXPECT_EQ(s.str(), "text");
    ASSERT_TRUE(a.IsArray());
    // One reference, held by a. A higher count would mean the assignment took a reference without
    // giving one back, and the array would never be freed.
    EXPECT_EQ(a.array()->refs, 1);
    EXPECT_EQ(o.object(), p.get());
    // p and o hold one reference each.
    EXPECT_EQ(p->RefCount(), 2);
}

TEST(LanguageClock, NowDateTimeFollowTheClock) {
    // Stops the clock at 4 July 2026, 13:02:03. The setting is not tied to a control and would
    // stay in force for the tests after this one, so it has to be undone at the end.
    hvbase::Clock::SetFixed(hvbase::VbDateFromParts(2026, 7, 4, 13, 2, 3));
    // The first line is Now as one value; the second is Date and Time as two, which look the same
    // because Echo puts a blank between them. Three readings of the clock can be compared with
    // fixed text only because it stands still.
    EXPECT_EQ(RunScript("Out.Echo Now\nOut.Echo Date, Time\nOut.Echo Year(Now), Minute(Now)"),
              "7/4/2026 1:02:03 PM\n7/4/2026 1:02:03 PM\n2026 2\n");
    // Reached also when the comparison fails, since EXPECT lets the test go on; an ASSERT there
    // would return early and leave the clock fixed.
    hvbase::Clock::UseSystem();
}

} // namespace
