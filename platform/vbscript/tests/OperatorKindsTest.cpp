// The number paths of +, -, * and the other operators in a compiled body,
// for each way an operand is read (a local, a global's name, a literal, an
// element or a call): the type and value of each result at the edges of
// Integer and Long (promotion to Long, to Double), and operands that are no
// Integer or Long (Doubles, Booleans, texts, Empty, Null), which the general
// rules take.
#include <gtest/gtest.h>

#include <string>

#include "ScriptOutput.h"

namespace operator_kinds {

using script_output::Case;

// Runs small VBScript programs and compares everything they print with the text stored beside
// them. Each table below holds cases made of a name, a script and its output, and each table is
// handed to this one parameterized fixture under its own prefix, so a new case needs only a table
// entry. The fixture keeps no state, and a case's variables are set up by its own script. The
// scripts mostly print a value with its TypeName, because Integer 5, Long 5 and Double 5 would
// look alike, and the type an operator picks is half of what is tested.
class OperatorKinds : public ::testing::TestWithParam<Case> {};

// The whole output is compared as one string, so spaces, line ends and the order of the lines all
// count: Out.Echo puts one space between its arguments and ends the line, and an error no
// statement resumes shows up as a last line such as "error 9 at 5:5" with no line end. One
// differing result therefore fails the whole case, and the script is added to the failure message
// so that it can be matched with the output there.
TEST_P(OperatorKinds, Prints) { EXPECT_EQ(script_output::Printed(GetParam().code), GetParam().out) << GetParam().code; }

// Show prints each result's type and value; the pairs are the operands.
#define OPERATOR_KINDS_PAIRS                                                                                           \
    "Function Show(v)\n  If IsNull(v) Then Show = \"Null\" Else Show = TypeName(v) & \":\" & v\nEnd Function\n"        \
    "Dim pairs\n"                                                                                                      \
    "pairs = Array(32767, 1, -32768, 1, -32768, -1, 181, 181, 182, 182, 2147483647, 1, -2147483647 - 1, 1, "           \
    "65536, 32768, CLng(2), CInt(3), 2.5, 1, True, 1, \"3\", 1, Empty, 1, Null, 1, 1, 2147483647, -1, -32768)\n"

// The shared pairs are read two at a time, so the list must keep an even length. 181 * 181 = 32761
// still fits an Integer, while 182 * 182 = 33124 becomes a Long. The lowest Long is written
// -2147483647 - 1 because 2147483648 alone is beyond Long. Each pair prints two lines in TwoLocals
// (the operands are swapped for the second), three in GlobalsAndLiterals and one in
// ElementsAndCalls, so a new pair needs lines in all three. &H80000000 is the Long -2147483648,
// hence 0 - &H80000000 gives Double 2147483648 and 0 + &H80000000 stays a Long.
const Case kKinds[] = {
    {"SlotPlusMinusLongEdges",
     // a local plus or minus a Long literal at the ends of Long's range,
     // stored and as an argument (the lowest Long subtracted is no Long)
     "Function Show(v)\n  Show = TypeName(v) & \":\" & v\nEnd Function\n"
     "Sub Run(i)\n  Dim s, d\n  s = i - &H80000000: d = i + &H80000000\n"
     "  Out.Echo Show(s), Show(d), Show(i - &H80000000), Show(i + &H7FFFFFFF), Show(i - &H7FFFFFFF)\nEnd Sub\n"
     "Run 0: Run 5: Run -5: Run CInt(-1): Run 2147483647",
     "Double:2147483648 Long:-2147483648 Double:2147483648 Long:2147483647 Long:-2147483647\n"
     "Double:2147483653 Long:-2147483643 Double:2147483653 Double:2147483652 Long:-2147483642\n"
     "Long:2147483643 Double:-2147483653 Long:2147483643 Long:2147483642 Double:-2147483652\n"
     "Long:2147483647 Double:-2147483649 Long:2147483647 Long:2147483646 Long:-2147483648\n"
     "Double:4294967295 Long:-1 Double:4294967295 Double:4294967294 Long:0\n"},
    {"TwoLocals",
     OPERATOR_KINDS_PAIRS
     "Sub Run(a, b)\n  Dim s, d, m\n  s = a + b: d = a - b: m = a * b\n"
     "  Out.Echo Show(s), Show(d), Show(m)\n  s = b - a: m = b * a\n  Out.Echo Show(s), Show(m)\nEnd Sub\n"
     "For k = 0 To UBound(pairs) Step 2: Run pairs(k), pairs(k + 1): Next",
     "Long:32768 Integer:32766 Integer:32767\nInteger:-32766 Integer:32767\n"
     "Long:-32767 Long:-32769 Long:-32768\nLong:32769 Long:-32768\nLong:-32769 Long:-32767 Long:32768\n"
     "Long:32767 Long:32768\nInteger:362 Integer:0 Integer:32761\nInteger:0 Integer:32761\n"
     "Integer:364 Integer:0 Long:33124\nInteger:0 Long:33124\n"
     "Double:2147483648 Long:2147483646 Long:2147483647\nLong:-2147483646 Long:2147483647\n"
     "Long:-2147483647 Double:-2147483649 Long:-2147483648\nDouble:2147483649 Long:-2147483648\n"
     "Long:98304 Long:32768 Double:2147483648\nLong:-32768 Double:2147483648\nLong:5 Long:-1 Long:6\n"
     "Long:1 Long:6\nDouble:3.5 Double:1.5 Double:2.5\nDouble:-1.5 Double:2.5\n"
     "Integer:0 Integer:-2 Integer:-1\nInteger:2 Integer:-1\nDouble:4 Double:2 Double:3\n"
     "Double:-2 Double:3\nInteger:1 Integer:-1 Integer:0\nInteger:1 Integer:0\nNull Null Null\nNull Null\n"
     "Double:2147483648 Long:-2147483646 Long:2147483647\nLong:2147483646 Long:2147483647\n"
     "Long:-32769 Long:32767 Long:32768\nLong:-32767 Long:32768\n"},
    {"GlobalsAndLiterals",
     // a global's name with a local, literals of each kind on the right
     OPERATOR_KINDS_PAIRS
     "Dim g\n"
     "Sub Run(b)\n  Dim s, d, m, l\n  s = g + b: d = g - b: m = g * b\n  Out.Echo Show(s), Show(d), Show(m)\n"
     "  s = b + 1: d = b - 32767: m = b * 65536: l = b * 2.5\n  Out.Echo Show(s), Show(d), Show(m), Show(l)\n"
     "  s = b \\ 2: d = b Mod 3: m = b / 4: l = b < 2\n  Out.Echo Show(s), Show(d), Show(m), Show(l)\nEnd Sub\n"
     "For k = 0 To UBound(pairs) Step 2: g = pairs(k): Run pairs(k + 1): Next",
     "Long:32768 Integer:32766 Integer:32767\nInteger:2 Integer:-32766 Long:65536 Double:2.5\n"
     "Integer:0 Integer:1 Double:0.25 Boolean:True\nLong:-32767 Long:-32769 Long:-32768\n"
     "Integer:2 Integer:-32766 Long:65536 Double:2.5\nInteger:0 Integer:1 Double:0.25 Boolean:True\n"
     "Long:-32769 Long:-32767 Long:32768\nInteger:0 Integer:-32768 Long:-65536 Double:-2.5\n"
     "Integer:0 Integer:-1 Double:-0.25 Boolean:True\nInteger:362 Integer:0 Integer:32761\n"
     "Integer:182 Integer:-32586 Long:11862016 Double:452.5\n"
     "Integer:90 Integer:1 Double:45.25 Boolean:False\nInteger:364 Integer:0 Long:33124\n"
     "Integer:183 Integer:-32585 Long:11927552 Double:455\n"
     "Integer:91 Integer:2 Double:45.5 Boolean:False\nDouble:2147483648 Long:2147483646 Long:2147483647\n"
     "Integer:2 Integer:-32766 Long:65536 Double:2.5\nInteger:0 Integer:1 Double:0.25 Boolean:True\n"
     "Long:-2147483647 Double:-2147483649 Long:-2147483648\n"
     "Integer:2 Integer:-32766 Long:65536 Double:2.5\nInteger:0 Integer:1 Double:0.25 Boolean:True\n"
     "Long:98304 Long:32768 Double:2147483648\nLong:32769 Long:1 Double:2147483648 Double:81920\n"
     "Long:16384 Long:2 Double:8192 Boolean:False\nLong:5 Long:-1 Long:6\n"
     "Integer:4 Integer:-32764 Long:196608 Double:7.5\nInteger:1 Integer:0 Double:0.75 Boolean:False\n"
     "Double:3.5 Double:1.5 Double:2.5\nInteger:2 Integer:-32766 Long:65536 Double:2.5\n"
     "Integer:0 Integer:1 Double:0.25 Boolean:True\nInteger:0 Integer:-2 Integer:-1\n"
     "Integer:2 Integer:-32766 Long:65536 Double:2.5\nInteger:0 Integer:1 Double:0.25 Boolean:True\n"
     "Double:4 Double:2 Double:3\nInteger:2 Integer:-32766 Long:65536 Double:2.5\n"
     "Integer:0 Integer:1 Double:0.25 Boolean:True\nInteger:1 Integer:-1 Integer:0\n"
     "Integer:2 Integer:-32766 Long:65536 Double:2.5\nInteger:0 Integer:1 Double:0.25 Boolean:True\n"
     "Null Null Null\nInteger:2 Integer:-32766 Long:65536 Double:2.5\n"
     "Integer:0 Integer:1 Double:0.25 Boolean:True\nDouble:2147483648 Long:-2147483646 Long:2147483647\n"
     "Double:2147483648 Long:2147450880 Double:140737488289792 Double:5368709117.5\n"
     "Long:1073741823 Long:1 Double:536870911.75 Boolean:False\nLong:-32769 Long:32767 Long:32768\n"
     "Long:-32767 Long:-65535 Long:-2147483648 Double:-81920\n"
     "Long:-16384 Long:-2 Double:-8192 Boolean:True\n"},
    {"ElementsAndCalls",
     // operands read through their own number paths: an element of a local
     // array, a call's value, an expression of its own
     OPERATOR_KINDS_PAIRS
     "Function Id(x): Id = x: End Function\n"
     "Sub Run(a, b)\n  Dim v(1), s, d, m\n  v(0) = a: v(1) = b\n  s = v(0) + v(1): d = Id(a) - b: m = (a + 0) * v(1)\n"
     "  Out.Echo Show(s), Show(d), Show(m)\nEnd Sub\n"
     "For k = 0 To UBound(pairs) Step 2: Run pairs(k), pairs(k + 1): Next",
     "Long:32768 Integer:32766 Integer:32767\nLong:-32767 Long:-32769 Long:-32768\n"
     "Long:-32769 Long:-32767 Long:32768\nInteger:362 Integer:0 Integer:32761\n"
     "Integer:364 Integer:0 Long:33124\nDouble:2147483648 Long:2147483646 Long:2147483647\n"
     "Long:-2147483647 Double:-2147483649 Long:-2147483648\nLong:98304 Long:32768 Double:2147483648\n"
     "Long:5 Long:-1 Long:6\nDouble:3.5 Double:1.5 Double:2.5\nInteger:0 Integer:-2 Integer:-1\n"
     "Double:4 Double:2 Double:3\nInteger:1 Integer:-1 Integer:0\nNull Null Null\n"
     "Double:2147483648 Long:-2147483646 Long:2147483647\nLong:-32769 Long:32767 Long:32768\n"},
    {"LocalStepped",
     // a local plus or minus an Integer or a Long literal, computed in place
     "Function Show(v)\n"
     "  If IsNull(v) Then Show = \"Null\" Else Show = TypeName(v) & \":\" & v\n"
     "End Function\n"
     "Sub Run(b)\n"
     "  Dim s, d, l, m\n"
     "  s = b + 1: d = b - 1: l = b + 40000: m = b - 40000\n"
     "  Out.Echo Show(s), Show(d), Show(l), Show(m)\n"
     "End Sub\n"
     "For Each v In Array(CInt(32767), CInt(-32768), 2147483647, -2147483647 - 1, CLng(5), 1.5, \"2\", Empty, True, "
     "Null)\n"
     "  Run v\n"
     "Next\n",
     "Long:32768 Integer:32766 Long:72767 Long:-7233\n"
     "Integer:-32767 Long:-32769 Long:7232 Long:-72768\n"
     "Double:2147483648 Long:2147483646 Double:2147523647 Long:2147443647\n"
     "Long:-2147483647 Double:-2147483649 Long:-2147443648 Double:-2147523648\n"
     "Long:6 Long:4 Long:40005 Long:-39995\n"
     "Double:2.5 Double:0.5 Double:40001.5 Double:-39998.5\n"
     "Double:3 Double:1 Double:40002 Double:-39998\n"
     "Integer:1 Integer:-1 Long:40000 Long:-40000\n"
     "Integer:0 Integer:-2 Long:39999 Long:-40001\n"
     "Null Null Null Null\n"},
    {"LongLiteralsAndTrees",
     // an Integer or Long literal on the right of each operator, of a
     // local, of an operator's result and of a global, the remainder of a
     // Double beyond Long's range an overflow at its statement
     "Function Show(v)\n"
     "  If IsNull(v) Then Show = \"Null\" Else Show = TypeName(v) & \":\" & v\n"
     "End Function\n"
     "Dim pairs, g\n"
     "pairs = Array(5, CInt(-7), CLng(40000), 2147483647, -2147483647 - 1, 2.5, True, \"9\", Empty, Null, 32767, "
     "-32768)\n"
     "Sub Run(b)\n"
     "  Dim s, d, m, l\n"
     "  On Error Resume Next\n"
     "  s = b + 65536: d = b - 65536: m = b * 65536: l = b Mod 65536\n"
     "  Out.Echo Show(s), Show(d), Show(m), Show(l)\n"
     "  m = \"kept\": s = b \\ 65536: d = b / 65536: m = (b * 3) Mod 65536: l = (b + 1) \\ 7\n"
     "  Out.Echo Show(s), Show(d), Show(m), Show(l), Err.Number: Err.Clear\n"
     "  s = g * 1103 + 12345: d = (g * 1103 + 12345) Mod 65536: m = g Mod 20: l = (g \\ 20) Mod 11\n"
     "  Out.Echo Show(s), Show(d), Show(m), Show(l)\n"
     "End Sub\n"
     "For k = 0 To UBound(pairs): g = pairs(k): Run pairs(k): Next",
     "Long:65541 Long:-65531 Long:327680 Long:5\n"
     "Long:0 Double:7.62939453125E-05 Long:15 Integer:0 0\n"
     "Integer:17860 Long:17860 Integer:5 Integer:0\n"
     "Long:65529 Long:-65543 Long:-458752 Long:-7\n"
     "Long:0 Double:-0.0001068115234375 Long:-21 Integer:0 0\n"
     "Integer:4624 Long:4624 Integer:-7 Integer:0\n"
     "Long:105536 Long:-25536 Double:2621440000 Long:40000\n"
     "Long:0 Double:0.6103515625 Long:54464 Long:5714 0\n"
     "Long:44132345 Long:26617 Long:0 Long:9\n"
     "Double:2147549183 Long:2147418111 Double:140737488289792 Long:65535\n"
     "Long:32767 Double:32767.9999847412 String:kept Long:65535 6\n"
     "Double:2368674474986 Double:32767.9999847412 Long:7 Long:3\n"
     "Long:-2147418112 Double:-2147549184 Double:-140737488355328 Long:0\n"
     "Long:-32768 Double:-32768 String:kept Long:-306783378 6\n"
     "Double:-2368674451399 Double:-32768 Long:-8 Long:-3\n"
     "Double:65538.5 Double:-65533.5 Double:163840 Long:2\n"
     "Long:0 Double:3.814697265625E-05 Long:8 Long:0 0\n"
     "Double:15102.5 Long:15102 Long:2 Long:0\n"
     "Long:65535 Long:-65537 Long:-65536 Long:-1\n"
     "Long:0 Double:-1.52587890625E-05 Long:-3 Integer:0 0\n"
     "Integer:11242 Long:11242 Integer:-1 Integer:0\n"
     "Double:65545 Double:-65527 Double:589824 Long:9\n"
     "Long:0 Double:0.0001373291015625 Long:27 Long:1 0\n"
     "Double:22272 Long:22272 Long:9 Long:0\n"
     "Long:65536 Long:-65536 Long:0 Long:0\n"
     "Long:0 Double:0 Long:0 Integer:0 0\n"
     "Integer:12345 Long:12345 Integer:0 Integer:0\n"
     "Null Null Null Null\n"
     "Null Null Null Null 0\n"
     "Null Null Null Null\n"
     "Long:98303 Long:-32769 Long:2147418112 Long:32767\n"
     "Long:0 Double:0.499984741210938 Long:32765 Long:4681 0\n"
     "Long:36154346 Long:44010 Integer:7 Integer:10\n"
     "Long:32768 Long:-98304 Long:-2147483648 Long:-32768\n"
     "Long:0 Double:-0.5 Long:-32768 Long:-4681 0\n"
     "Long:-36130759 Long:-20423 Long:-8 Long:-10\n"},
};
// Whole-number division and remainder where the quotient leaves the
// operands' width (by -1) or there is none (by 0), and with Doubles rounded.
const Case kDivisions[] = {
    {"DivisionsAtTheEdges",
     "Sub Run(a, b)\n  Dim q, r\n  On Error Resume Next\n"
     "  q = a \\ b: If Err.Number Then q = \"err\" & Err.Number: Err.Clear\n"
     "  r = a Mod b: If Err.Number Then r = \"err\" & Err.Number: Err.Clear\n"
     "  Out.Echo TypeName(q) & \":\" & q, TypeName(r) & \":\" & r\nEnd Sub\n"
     "Dim pairs\npairs = Array(CInt(-32768), -1, CInt(-32768), CInt(-1), -2147483647 - 1, -1, CInt(7), CInt(-1), 7, "
     "CLng(2), CInt(-7), CInt(2), 7, 0, CInt(32767), CInt(-32768), 2147483647, -2147483647 - 1, 7.5, 2, 9, 2.5)\n"
     "For k = 0 To UBound(pairs) Step 2: Run pairs(k), pairs(k + 1): Next",
     "Long:32768 Integer:0\nLong:32768 Integer:0\nDouble:2147483648 Long:0\nInteger:-7 Integer:0\nLong:3 Long:1\n"
     "Integer:-3 Integer:-1\nString:err11 String:err11\nInteger:0 Integer:32767\nLong:0 Long:2147483647\n"
     "Long:4 Long:0\nLong:4 Long:1\n"},
    {"LiteralDivisors",
     // a literal on the right: none of its checks of 0 and -1 left to the run
     "Sub Run(a)\n"
     "  Dim q, r, h, n, e\n"
     "  On Error Resume Next\n"
     "  q = a \\ 7: r = a Mod -3: h = a / 2: n = a \\ -1\n"
     "  e = a Mod 0: If Err.Number Then e = \"err\" & Err.Number: Err.Clear\n"
     "  Out.Echo TypeName(q) & \":\" & q, TypeName(r) & \":\" & r, TypeName(h) & \":\" & h, TypeName(n) & \":\" & n, "
     "e\n"
     "End Sub\n"
     "For Each v In Array(CInt(-32768), 32767, -2147483647 - 1, 2147483647, CInt(-20), 2.5, \"9\", True, Empty)\n"
     "  Run v\n"
     "Next\n",
     "Integer:-4681 Integer:-2 Double:-16384 Long:32768 err11\n"
     "Integer:4681 Integer:1 Double:16383.5 Integer:-32767 err11\n"
     "Long:-306783378 Long:-2 Double:-1073741824 Double:2147483648 err11\n"
     "Long:306783378 Long:1 Double:1073741823.5 Long:-2147483647 err11\n"
     "Integer:-2 Integer:-2 Double:-10 Integer:20 err11\n"
     "Long:0 Long:2 Double:1.25 Long:-2 err11\n"
     "Long:1 Long:0 Double:4.5 Long:-9 err11\n"
     "Integer:0 Integer:-1 Double:-0.5 Integer:1 err11\n"
     "Integer:0 Integer:0 Double:0 Integer:0 err11\n"},
};
INSTANTIATE_TEST_SUITE_P(Divisions, OperatorKinds, ::testing::ValuesIn(kDivisions),
                         [](const auto& i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(Kinds, OperatorKinds, ::testing::ValuesIn(kKinds),
                         [](const auto& i) { return std::string(i.param.name); });

// A loop whose operands change type between its runs: the number path of
// each operator gives the general rules' result each time (a comparison of
// an operator's result stored, in a procedure and at the top level, too).
const Case kChanging[] = {
    {"TypesChangeMidLoop",
     "Sub Run()\n  Dim a, b, s, k, vals\n  vals = Array(1, 32767, 2147483647, 1.5, \"2\", True, Empty, CLng(7), Null)\n"
     "  b = 1\n  For k = 0 To UBound(vals)\n    a = vals(k)\n    s = a + b: b = s - a\n"
     "    If IsNull(s) Then Out.Echo \"Null\" Else Out.Echo TypeName(s), s, TypeName(b), b\n    If IsNull(b) Then b = "
     "1\n"
     "  Next\nEnd Sub\nRun",
     "Integer 2 Integer 1\nLong 32768 Long 1\nDouble 2147483648 Double 1\nDouble 2.5 Double 1\nDouble 3 Double 1\n"
     "Double 0 Double 1\nDouble 1 Double 1\nDouble 8 Double 1\nNull\n"},
    {"StoredComparisonOfAnOperator",
     "Sub Local(v, w)\n"
     "  Dim p, q, r\n"
     "  p = (v Mod 3) = 0\n"
     "  q = (v + 1) < w\n"
     "  r = (v * 2) <> w\n"
     "  Out.Echo TypeName(p), p, TypeName(q), q, r\n"
     "End Sub\n"
     "Dim v, w, p, q, s, vals\n"
     "vals = Array(3, 4, 40000, -32768, 2147483647, 2.5, True, \"6\", Empty, Null)\n"
     "For Each v In vals\n"
     "  On Error Resume Next\n"
     "  w = 5\n"
     "  p = Empty\n"
     "  q = Empty\n"
     "  p = (v Mod 3) = 0\n"
     "  q = (v + 1) < w\n"
     "  Out.Echo TypeName(p), p, TypeName(q), q, Err.Number\n"
     "  Err.Clear\n"
     "  Local v, 5\n"
     "  If Err.Number <> 0 Then Out.Echo \"E\", Err.Number\n"
     "  Err.Clear\n"
     "  On Error GoTo 0\n"
     "Next\n"
     "s = \"\"\n"
     "For w = 1 To 3\n"
     "  p = (w Mod 2) = 1\n"
     "  s = s & p & \" \"\n"
     "Next\n"
     "Out.Echo s\n",
     "Boolean True Boolean True 0\n"
     "Boolean True Boolean True True\n"
     "Boolean False Boolean False 0\n"
     "Boolean False Boolean False True\n"
     "Boolean False Boolean False 0\n"
     "Boolean False Boolean False True\n"
     "Boolean False Boolean True 0\n"
     "Boolean False Boolean True True\n"
     "Boolean False Boolean False 0\n"
     "Boolean False Boolean False True\n"
     "Boolean False Boolean True 0\n"
     "Boolean False Boolean True False\n"
     "Boolean False Boolean True 0\n"
     "Boolean False Boolean True True\n"
     "Boolean True Boolean False 0\n"
     "Boolean True Boolean False True\n"
     "Boolean True Boolean True 0\n"
     "Boolean True Boolean True True\n"
     "Null Null Null Null 0\n"
     "Null Null Null Null Null\n"
     "True False True \n"},
};
// In TypesChangeMidLoop b is fed back from s - a, so its type carries over: 32767 + 1 makes s a
// Long and b a Long 1, then 2147483647 + 1 makes both Double, and b stays Double until Null. That
// is why CLng(7) + 1 prints as a Double 8; reordering the values changes later lines.
// StoredComparisonOfAnOperator prints two lines for each value, the top level's and then the
// procedure's; p and q are emptied first so that an old result can't pass for a new one. With 2.5,
// v + 1 < 5 is True and v * 2 <> 5 is False.
INSTANTIATE_TEST_SUITE_P(Changing, OperatorKinds, ::testing::ValuesIn(kChanging),
                         [](const auto& i) { return std::string(i.param.name); });

// Elements that are Empty (or of another kind than a number: a text, a
// Boolean, Null) as operands of the arithmetic operators and the
// comparisons (local and global arrays, one and two indexes), with each kind
// of value on the other side: Empty counts as the Integer 0 with a number
// or with Empty, a text, a Boolean or Null gives what the general rules
// give, and the element itself (stored, joined with &) stays Empty. An index
// out of bounds raises 9 on the statement that reads it. A procedure
// calling itself over global arrays that start Empty (texts in some
// elements, then an index out of bounds deep in the calls, resumed by the
// caller) counts as the general rules do, its conditions joined by And or
// nested, one comparing with a Double.
const Case kEmptyElements[] = {
    {"EmptyElementsAsOperands",
     "Function Show(v)\n"
     "  If IsNull(v) Then Show = \"Null\" Else Show = TypeName(v) & \":\" & v\n"
     "End Function\n"
     "Dim g(3), h(2, 2), others\n"
     "others = Array(Empty, 1, CLng(70000), 2.5, True, \"3\", \"\", \"x\", Null, 32767, -1, 0)\n"
     "Sub Run(o)\n"
     "  Dim a(3), b(2, 2), k, s, v, x\n"
     "  On Error Resume Next\n"
     "  For k = 1 To 2\n"
     "    s = \"\"\n"
     "    v = Show(a(k) + o): If Err.Number Then v = \"E\" & Err.Number: Err.Clear\n"
     "    s = s & \" \" & v\n"
     "    v = Show(o - g(k)): If Err.Number Then v = \"E\" & Err.Number: Err.Clear\n"
     "    s = s & \" \" & v\n"
     "    v = Show(b(k, 1) * o): If Err.Number Then v = \"E\" & Err.Number: Err.Clear\n"
     "    s = s & \" \" & v\n"
     "    v = Show(h(1, k) + 1): If Err.Number Then v = \"E\" & Err.Number: Err.Clear\n"
     "    s = s & \" \" & v\n"
     "    v = Show(a(k) = o): If Err.Number Then v = \"E\" & Err.Number: Err.Clear\n"
     "    s = s & \" \" & v\n"
     "    v = Show(o < g(k)): If Err.Number Then v = \"E\" & Err.Number: Err.Clear\n"
     "    s = s & \" \" & v\n"
     "    v = Show(b(1, k) >= o): If Err.Number Then v = \"E\" & Err.Number: Err.Clear\n"
     "    s = s & \" \" & v\n"
     "    v = Show(h(k, k) <> 0): If Err.Number Then v = \"E\" & Err.Number: Err.Clear\n"
     "    s = s & \" \" & v\n"
     "    v = Show(a(k) & o): If Err.Number Then v = \"E\" & Err.Number: Err.Clear\n"
     "    s = s & \" \" & v\n"
     "    v = Show(g(k) + g(k + 1)): If Err.Number Then v = \"E\" & Err.Number: Err.Clear\n"
     "    s = s & \" \" & v\n"
     "    v = Show(o \\ (a(k) + 1)): If Err.Number Then v = \"E\" & Err.Number: Err.Clear\n"
     "    s = s & \" \" & v\n"
     "    v = Show(a(k) / o): If Err.Number Then v = \"E\" & Err.Number: Err.Clear\n"
     "    s = s & \" \" & v\n"
     "    v = Show(g(k) Mod o): If Err.Number Then v = \"E\" & Err.Number: Err.Clear\n"
     "    s = s & \" \" & v\n"
     "    v = Show(a(k) + 32767): If Err.Number Then v = \"E\" & Err.Number: Err.Clear\n"
     "    s = s & \" \" & v\n"
     "    v = Show(a(k) - 32768 - 1): If Err.Number Then v = \"E\" & Err.Number: Err.Clear\n"
     "    s = s & \" \" & v\n"
     "    x = a(k): s = s & \" \" & Show(x) & \" \" & Show(g(k))\n"
     "  Next\n"
     "  If a(1) = o Then s = s & \" eq\" Else s = s & \" ne\"\n"
     "  If g(2) < o Then s = s & \" lt\" Else s = s & \" ge\"\n"
     "  Out.Echo Mid(s, 2)\n"
     "End Sub\n"
     "Dim i\n"
     "For i = 0 To UBound(others): Run others(i): Next\n",
     "Integer:0 Integer:0 Integer:0 Integer:1 Boolean:True Boolean:False Boolean:True Boolean:False String: Integer:0 "
     "Integer:0 E6 E11 Integer:32767 Long:-32769 Empty: Empty: eq ge\n"
     "Integer:1 Integer:1 Integer:0 Integer:1 Boolean:False Boolean:False Boolean:False Boolean:False String:1 "
     "Integer:0 Integer:1 Double:0 Integer:0 Integer:32767 Long:-32769 Empty: Empty: ne lt\n"
     "Long:70000 Long:70000 Long:0 Integer:1 Boolean:False Boolean:False Boolean:False Boolean:False String:70000 "
     "Integer:0 Long:70000 Double:0 Long:0 Integer:32767 Long:-32769 Empty: Empty: ne lt\n"
     "Double:2.5 Double:2.5 Double:0 Integer:1 Boolean:False Boolean:False Boolean:False Boolean:False String:2.5 "
     "Integer:0 Long:2 Double:0 Long:0 Integer:32767 Long:-32769 Empty: Empty: ne lt\n"
     "Integer:-1 Integer:-1 Integer:0 Integer:1 Boolean:False Boolean:True Boolean:True Boolean:False String:True "
     "Integer:0 Integer:-1 Double:0 Integer:0 Integer:32767 Long:-32769 Empty: Empty: ne ge\n"
     "String:3 Double:3 Double:0 Integer:1 Boolean:False Boolean:False Boolean:False Boolean:False String:3 Integer:0 "
     "Long:3 Double:0 Long:0 Integer:32767 Long:-32769 Empty: Empty: ne lt\n"
     "String: E13 E13 Integer:1 Boolean:True Boolean:False Boolean:True Boolean:False String: Integer:0 E13 E13 E13 "
     "Integer:32767 Long:-32769 Empty: Empty: eq ge\n"
     "String:x E13 E13 Integer:1 Boolean:False Boolean:False Boolean:False Boolean:False String:x Integer:0 E13 E13 "
     "E13 Integer:32767 Long:-32769 Empty: Empty: ne lt\n"
     "Null Null Null Integer:1 Null Null Null Boolean:False String: Integer:0 Null Null Null Integer:32767 Long:-32769 "
     "Empty: Empty: ne ge\n"
     "Integer:32767 Integer:32767 Integer:0 Integer:1 Boolean:False Boolean:False Boolean:False Boolean:False "
     "String:32767 Integer:0 Integer:32767 Double:0 Integer:0 Integer:32767 Long:-32769 Empty: Empty: ne lt\n"
     "Integer:-1 Integer:-1 Integer:0 Integer:1 Boolean:False Boolean:True Boolean:True Boolean:False String:-1 "
     "Integer:0 Integer:-1 Double:0 Integer:0 Integer:32767 Long:-32769 Empty: Empty: ne ge\n"
     "Integer:0 Integer:0 Integer:0 Integer:1 Boolean:True Boolean:False Boolean:True Boolean:False String:0 Integer:0 "
     "Integer:0 E6 E11 Integer:32767 Long:-32769 Empty: Empty: eq ge\n"},
    {"IndexOutOfRangeRaisesWhereItIs",
     "Dim g(3), n\n"
     "Function F(m)\n"
     "  Dim a(2), k, c\n"
     "  For k = 0 To m\n"
     "    If a(k) = 0 And g(k + 1) < 1 Then c = c + 1\n"
     "  Next\n"
     "  F = c\n"
     "End Function\n"
     "On Error Resume Next\n"
     "n = F(1): Out.Echo n, Err.Number: Err.Clear\n"
     "n = Empty: n = F(3): Out.Echo TypeName(n), Err.Number\n"
     "On Error GoTo 0\n"
     "n = F(4)\n",
     "2 0\n"
     "Empty 9\n"
     "error 9 at 5:5"},
    {"ElementsOfEachKind",
     "Function Show(v)\n"
     "  If IsNull(v) Then Show = \"Null\" Else Show = TypeName(v) & \":\" & v\n"
     "End Function\n"
     "Dim g(9)\n"
     "g(0) = \"7\": g(1) = \"\": g(2) = \"x\": g(3) = True: g(4) = Null: g(6) = 2.5: g(7) = CLng(9): g(8) = 3\n"
     "Sub Run()\n"
     "  Dim a(9), k, s, v\n"
     "  For k = 0 To 9: a(k) = g(k): Next\n"
     "  On Error Resume Next\n"
     "  For k = 0 To 8\n"
     "    s = \"\"\n"
     "    v = Show(a(k) + 1): If Err.Number Then v = \"E\" & Err.Number: Err.Clear\n"
     "    s = s & \" \" & v\n"
     "    v = Show(g(k) * 2): If Err.Number Then v = \"E\" & Err.Number: Err.Clear\n"
     "    s = s & \" \" & v\n"
     "    v = Show(a(k) = 0): If Err.Number Then v = \"E\" & Err.Number: Err.Clear\n"
     "    s = s & \" \" & v\n"
     "    v = Show(g(k) < a(k + 1)): If Err.Number Then v = \"E\" & Err.Number: Err.Clear\n"
     "    s = s & \" \" & v\n"
     "    v = Show(1 - g(k)): If Err.Number Then v = \"E\" & Err.Number: Err.Clear\n"
     "    s = s & \" \" & v\n"
     "    If a(k) = 0 Then s = s & \" z\" Else s = s & \" nz\"\n"
     "    Out.Echo Mid(s, 2)\n"
     "  Next\n"
     "End Sub\n"
     "Run\n",
     "Double:8 Double:14 Boolean:False Boolean:False Double:-6 nz\n"
     "E13 E13 Boolean:False Boolean:True E13 nz\n"
     "E13 E13 Boolean:False Boolean:False E13 nz\n"
     "Integer:0 Integer:-2 Boolean:False Null Integer:2 nz\n"
     "Null Null Null Null Null nz\n"
     "Integer:1 Integer:0 Boolean:True Boolean:True Integer:1 z\n"
     "Double:3.5 Double:5 Boolean:False Boolean:True Double:-1.5 nz\n"
     "Long:10 Long:18 Boolean:False Boolean:False Long:-8 nz\n"
     "Integer:4 Integer:6 Boolean:False Boolean:False Integer:-2 nz\n"},
    {"RecursionOverEmptyGlobalArrays",
     "Dim n, cols(8), diagA(17), diagB(17), tried\n"
     "Function Place(row)\n"
     "  Dim c, count\n"
     "  If row = n Then\n"
     "    Place = 1\n"
     "  Else\n"
     "    count = 0\n"
     "    For c = 0 To n - 1\n"
     "      tried = tried + 1\n"
     "      If cols(c) = 0 Then\n"
     "        If diagA(row + c) = 0 And diagB(row - c + n) = 0 Then\n"
     "          cols(c) = 1: diagA(row + c) = 1: diagB(row - c + n) = 1\n"
     "          count = count + Place(row + 1)\n"
     "          cols(c) = 0: diagA(row + c) = Empty: diagB(row - c + n) = 0\n"
     "        End If\n"
     "      End If\n"
     "    Next\n"
     "    Place = count\n"
     "  End If\n"
     "End Function\n"
     "Dim s\n"
     "For n = 1 To 7: tried = 0: s = s & \" \" & Place(0) & \"/\" & tried: Next\n"
     "Out.Echo Mid(s, 2), TypeName(diagA(1)), TypeName(diagB(1)), TypeName(cols(8))\n"
     "cols(2) = \"0\": diagA(3) = \"1\": n = 5: tried = 0\n"
     "Out.Echo Place(0), tried\n"
     "cols(2) = Empty: diagA(3) = Empty: n = 10: tried = 0: s = \"kept\"\n"
     "On Error Resume Next\n"
     "s = Place(0)\n"
     "Out.Echo Err.Number, TypeName(s), tried\n",
     "1/1 0/6 0/18 2/60 10/220 4/894 40/3584 Empty Integer Empty\n"
     "2 110\n"
     "9 String 34\n"},
    {"NestedConditionsAtComputedIndexes",
     "Dim n, cols(8), diagA(17), diagB(17), tried\n"
     "Function Place(row)\n"
     "  Dim c, count\n"
     "  If row = n Then\n"
     "    Place = 1\n"
     "  Else\n"
     "    count = 0\n"
     "    For c = 0 To n - 1\n"
     "      tried = tried + 1\n"
     "      If cols(c) = 0 Then\n"
     "        If diagA(row + c) = 0 Then\n"
     "          If diagB(row - c + n) <= 0.5 Then\n"
     "            cols(c) = 1: diagA(row + c) = 1: diagB(row - c + n) = 1\n"
     "            count = count + Place(row + 1)\n"
     "            cols(c) = 0: diagA(row + c) = Empty: diagB(row - c + n) = 0\n"
     "          End If\n"
     "        End If\n"
     "      End If\n"
     "    Next\n"
     "    Place = count\n"
     "  End If\n"
     "End Function\n"
     "Dim s\n"
     "For n = 1 To 7: tried = 0: s = s & \" \" & Place(0) & \"/\" & tried: Next\n"
     "Out.Echo Mid(s, 2), TypeName(diagA(1)), TypeName(diagB(1)), TypeName(cols(8))\n"
     "cols(2) = \"0\": diagA(3) = \"1\": diagB(5) = \"0.25\": n = 5: tried = 0\n"
     "Out.Echo Place(0), tried\n"
     "cols(2) = Empty: diagA(3) = Empty: diagB(5) = Empty: n = 10: tried = 0: s = \"kept\"\n"
     "On Error Resume Next\n"
     "s = Place(0)\n"
     "Out.Echo Err.Number, TypeName(s), tried\n",
     "1/1 0/6 0/18 2/60 10/220 4/894 40/3584 Empty Integer Empty\n"
     "2 110\n"
     "9 String 34\n"},
};
// EmptyElementsAsOperands resets s in each pass, so just the pass with k = 2 is printed, after the
// same statements have run once. Empty / Empty raises 6, while Empty Mod Empty raises 11. In F(3)
// the index 3 is past a(2), so the assignment never happens and n stays Empty. With n = 5, Place
// needs all five columns, so its count of 2 also shows that the text "0" in cols(2) compares equal
// to 0. With n = 10 column 9 is past cols(8): error 9 leaves the nested calls and s keeps its
// text.
INSTANTIATE_TEST_SUITE_P(EmptyElements, OperatorKinds, ::testing::ValuesIn(kEmptyElements),
                         [](const auto& i) { return std::string(i.param.name); });

// Chains of operators on Integer and Long literals over a local, a global's
// name or a field (`(s * 1103 + 12345) Mod 65536`), which one number path
// computes whole: each kind of leaf in turn through the same chains, an
// Integer becoming a Long and a Long a Double at any step, a Double or a
// Currency leaf, texts, Booleans, Empty and Null, whole-number division of
// Doubles rounding half to even and overflowing, a zero divisor resumed;
// a parameter bound to an element or a global, and a name whose binding
// ExecuteGlobal changes (each after the statements' first runs, which try
// their number programs).
const Case kChains[] = {
    {"LeafKinds",
     "Function Show(v, e)\n"
     "  If e Then Show = \"E\" & e Else If IsNull(v) Then Show = \"Null\" Else Show = TypeName(v) & \":\" & v\n"
     "End Function\n"
     "Dim g, vals, quiet\n"
     "vals = Array(200, -32768, 65536, 2147483647, 2.5, 3.5, True, \"12\", Empty, Null, CCur(1.5))\n"
     "Sub Run(a)\n"
     "  On Error Resume Next\n"
     "  Dim s, t, u, v, w, x\n"
     "  g = a\n"
     "  s = (a * 300 + 1) Mod 7: s = Show(s, Err.Number): Err.Clear\n"
     "  t = (g * 1103 + 12345) Mod 65536: t = Show(t, Err.Number): Err.Clear\n"
     "  u = (a \\ 2) Mod 3: u = Show(u, Err.Number): Err.Clear\n"
     "  v = (g - 1) * 2: v = Show(v, Err.Number): Err.Clear\n"
     "  w = a * 2 * 2 * 2: w = Show(w, Err.Number): Err.Clear\n"
     "  x = (g * 65536 + 1) \\ 7: x = Show(x, Err.Number): Err.Clear\n"
     "  If Not quiet Then Out.Echo s, t, u, v, w, x\n"
     "End Sub\n"
     "quiet = True\n"
     "For k = 1 To 20: Run k: Next\n"
     "quiet = False\n"
     "For k = 0 To UBound(vals): Run vals(k): Next",
     "Long:4 Long:36337 Integer:1 Integer:398 Integer:1600 Long:1872457\n"
     "Long:-5 Long:-20423 Long:-1 Long:-65538 Long:-262144 Long:-306783378\n"
     "Long:6 Long:12345 Long:2 Long:131070 Long:524288 E6\n"
     "E6 E6 Long:0 Double:4294967292 Double:17179869176 E6\n"
     "Long:2 Long:15102 Long:1 Double:3 Double:20 Long:23405\n"
     "Long:1 Long:16206 Long:2 Double:5 Double:28 Long:32768\n"
     "Integer:-5 Long:11242 Integer:0 Integer:-4 Integer:-8 Long:-9362\n"
     "Long:3 Long:25581 Long:0 Double:22 Double:96 Long:112347\n"
     "Integer:1 Long:12345 Integer:0 Integer:-2 Integer:0 Long:0\n"
     "Null Null Null Null Null Null\n"
     "Long:3 Long:14000 Long:1 Currency:1 Currency:12 Long:14043\n"},
    {"BindingsAndSteps",
     "Sub Bump(x)\n"
     "  x = (x * 3 + 1) Mod 1000\n"
     "End Sub\n"
     "Function F()\n"
     "  F = (hv * 3 + 1) Mod 7\n"
     "End Function\n"
     "Function Calc(g)\n"
     "  Calc = TypeName((g + 1) * 2 - 3) & \":\" & ((g + 1) * 2 - 3)\n"
     "End Function\n"
     "Class C\n"
     "  Private n\n"
     "  Function Stepped()\n"
     "    n = (n * 5 + 3) Mod 11\n"
     "    Stepped = n\n"
     "  End Function\n"
     "End Class\n"
     "Dim arr(2), g, hv, o, i, r, z\n"
     "For i = 1 To 20: z = i: Bump z: hv = i: r = F(): r = Calc(i): Next\n"
     "arr(1) = 5: Bump arr(1): Bump arr(1)\n"
     "g = 300: Bump g: Bump g\n"
     "Out.Echo arr(1), g\n"
     "hv = 2: r = F()\n"
     "ExecuteGlobal \"hv = 5\"\n"
     "r = r & \" \" & F()\n"
     "ExecuteGlobal \"Function Ghost(): Ghost = 1: End Function\"\n"
     "hv = 6: r = r & \" \" & F()\n"
     "Out.Echo r\n"
     "Set o = New C\n"
     "r = \"\"\n"
     "For i = 1 To 24: r = o.Stepped(): Next\n"
     "Out.Echo r, o.Stepped(), o.Stepped(), o.Stepped()\n"
     "For Each i In Array(CInt(16382), CInt(16383), -2147483647 - 1, 2.5, \"7\", True)\n"
     "  Out.Echo Calc(i)\n"
     "Next",
     "49 704\n"
     "0 2 5\n"
     "6 0 3 7\n"
     "Integer:32763\n"
     "Long:32765\n"
     "Double:-4294967297\n"
     "Double:4\n"
     "Double:13\n"
     "Integer:-3\n"},
};
INSTANTIATE_TEST_SUITE_P(Chains, OperatorKinds, ::testing::ValuesIn(kChains),
                         [](const auto& i) { return std::string(i.param.name); });

#undef OPERATOR_KINDS_PAIRS

} // namespace operator_kinds
