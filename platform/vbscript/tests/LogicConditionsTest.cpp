// Conditions and values made of And, Or, Xor and Not of comparisons and truth
// values (NumLogic.h): in a number region, on the nodes' number paths, and
// where either gives up to the general rules, a script sees what the general
// rules give.
#include <gtest/gtest.h>

#include "ScriptOutput.h"

namespace logic_conditions {

using script_output::Case;

class LogicConditions : public ::testing::TestWithParam<Case> {};

TEST_P(LogicConditions, Prints) {
    EXPECT_EQ(script_output::Printed(GetParam().code), GetParam().out) << GetParam().code;
}

const Case kLogic[] = {
    // And, Or, Xor and Not of comparisons as the conditions of If, Do While,
    // Loop Until and While, in procedures (a region's loops) and at the top
    // level, on Integers, Doubles and both, with operands that change kind
    // inside the loop (a text, a Double bound).
    {"AndOrXorNotOfComparisonsAsConditions",
     "Function Merge(a, b, na, nb)\n"
     "  Dim i, j, s, n\n"
     "  i = 0: j = 0: s = \"\"\n"
     "  Do While i < na And j < nb\n"
     "    If a(i) <= b(j) Then\n"
     "      s = s & a(i) & \" \": i = i + 1\n"
     "    Else\n"
     "      s = s & b(j) & \" \": j = j + 1\n"
     "    End If\n"
     "  Loop\n"
     "  Merge = s & i & j\n"
     "End Function\n"
     "Function Counts(lo, hi)\n"
     "  Dim i, both, either, one, neither, k\n"
     "  For i = 0 To 30\n"
     "    k = i Mod 7\n"
     "    If k >= lo And k < hi Then both = both + 1\n"
     "    If k < lo Or k >= hi Then either = either + 1\n"
     "    If (k < lo) Xor (i < 15) Then one = one + 1\n"
     "    If Not (k >= lo) And Not (i > 20) Then neither = neither + 1\n"
     "  Next\n"
     "  Counts = both & \":\" & either & \":\" & one & \":\" & neither\n"
     "End Function\n"
     "Function Scan(v, lim)\n"
     "  Dim i, j, n\n"
     "  i = 0: j = 10: n = 0\n"
     "  Do While (i < lim Or j > 20) And Not (i = j)\n"
     "    i = i + v: n = n + 1\n"
     "  Loop\n"
     "  Do\n"
     "    j = j - v\n"
     "  Loop Until j < 0 Or j = 4\n"
     "  While i > 0 And j < 100\n"
     "    i = i - 1: j = j + 3\n"
     "  Wend\n"
     "  Scan = n & \":\" & i & \":\" & j\n"
     "End Function\n"
     "Dim x(3), y(2), g, h, t\n"
     "x(0) = 1: x(1) = 4: x(2) = 4.5: x(3) = 9\n"
     "y(0) = 2: y(1) = 4: y(2) = 10\n"
     "Out.Echo Merge(x, y, 4, 3), Merge(y, x, 3, 4), Merge(x, y, 0, 3)\n"
     "Out.Echo Counts(2, 5), Counts(0, 7), Counts(1.5, 4.5), Counts(6, 2)\n"
     "Out.Echo Scan(1, 5), Scan(2.5, 9), Scan(3, 0)\n"
     "g = 0: h = 0: t = 0\n"
     "Do While g < 10 And h < 25\n"
     "  If g Mod 3 = 0 Or h > 20 Then t = t + g Else t = t - 1\n"
     "  g = g + 1: h = h + g\n"
     "Loop\n"
     "Out.Echo g, h, t\n"
     "Function Drift(lim)\n"
     "  Dim i, n\n"
     "  i = 0: n = 0\n"
     "  Do While i < lim And n < 20\n"
     "    n = n + 1\n"
     "    If n = 3 Then i = i + 0.5\n"
     "    If n = 5 Then lim = \"9\"\n"
     "    If n = 7 Then lim = 9.5\n"
     "    i = i + 1\n"
     "  Loop\n"
     "  Drift = i & \":\" & n & \":\" & TypeName(lim)\n"
     "End Function\n"
     "Out.Echo Drift(8), Drift(4), Drift(30)\n",
     "1 2 4 4 4.5 9 42 1 2 4 4 4.5 9 24 00\n"
     "13:18:15:6 31::15: 13:18:15:6 :31:16:18\n"
     "5:0:19 4:0:27.5 0:0:4\n"
     "7 28 5\n"
     "9.5:9:Double 4.5:4:Integer 9.5:9:Double\n"},
    // Values of And, Or, Xor and Not stored: Booleans of Booleans, bitwise
    // Integers and Longs (True as -1, a Long where either is one), a Double
    // rounded and a Byte by the general rules.
    {"ValuesOfLogicOperators",
     "Function Kinds(v, w)\n"
     "  Dim i, r(5), s\n"
     "  For i = 0 To 5\n"
     "    r(0) = v And w\n"
     "    r(1) = v Or w\n"
     "    r(2) = v Xor w\n"
     "    r(3) = Not v\n"
     "    r(4) = (v < w) And (i < 3)\n"
     "    r(5) = (v > w) Or Not (i < 3)\n"
     "  Next\n"
     "  For i = 0 To 5\n"
     "    s = s & TypeName(r(i)) & \"=\" & r(i) & \" \"\n"
     "  Next\n"
     "  Kinds = s\n"
     "End Function\n"
     "Out.Echo Kinds(5, 3)\n"
     "Out.Echo Kinds(True, 6)\n"
     "Out.Echo Kinds(True, False)\n"
     "Out.Echo Kinds(70000, 65535)\n"
     "Out.Echo Kinds(-32768, 255)\n"
     "Out.Echo Kinds(2.5, 3)\n"
     "Out.Echo Kinds(7, 3.5)\n"
     "Out.Echo Kinds(12, CByte(10))\n"
     "Dim a, b, c, k\n"
     "For k = 1 To 3\n"
     "  a = (k * 5) And 6: b = k Or 2.5: c = Not (k = 2) Xor (k > 1)\n"
     "  Out.Echo TypeName(a), a, TypeName(b), b, TypeName(c), c, Not k, (k < 3) And k\n"
     "Next\n",
     "Integer=1 Integer=7 Integer=6 Integer=-6 Boolean=False Boolean=True \n"
     "Integer=6 Integer=-1 Integer=-7 Boolean=False Boolean=False Boolean=True \n"
     "Boolean=False Boolean=True Boolean=True Boolean=False Boolean=False Boolean=True \n"
     "Long=4464 Long=131071 Long=126607 Long=-70001 Boolean=False Boolean=True \n"
     "Long=0 Long=-32513 Long=-32513 Long=32767 Boolean=False Boolean=True \n"
     "Long=2 Long=3 Long=1 Long=-3 Boolean=False Boolean=True \n"
     "Long=4 Long=7 Long=3 Integer=-8 Boolean=False Boolean=True \n"
     "Integer=8 Integer=14 Integer=6 Integer=-13 Boolean=False Boolean=True \n"
     "Integer 4 Long 3 Boolean True -2 1\n"
     "Integer 2 Long 2 Boolean True -3 2\n"
     "Integer 6 Long 3 Boolean False -4 0\n"},
    // Operands of every kind in turn: Null's three-valued rules, Empty, texts
    // (a type mismatch resumed), Booleans, Doubles; Not of the elements of a
    // global array holding Booleans, numbers and Null.
    {"NullEmptyTextsAndKindChanges",
     "Function Every(vals, n)\n"
     "  Dim i, v, s, c, t\n"
     "  On Error Resume Next\n"
     "  For i = 0 To n - 1\n"
     "    v = vals(i)\n"
     "    c = (v > 0) And (i < 10)\n"
     "    t = \"-\"\n"
     "    t = v Or 4\n"
     "    If Err.Number <> 0 Then s = s & \"E\" & Err.Number: Err.Clear\n"
     "    If v >= 1 And i >= 0 Then s = s & \"+\" Else s = s & \"-\"\n"
     "    If Not (v = 3) Or i = 2 Then s = s & \"n\"\n"
     "    s = s & TypeName(c) & \"/\" & c & \"/\" & TypeName(t) & \"/\" & t & \" \"\n"
     "  Next\n"
     "  Every = s\n"
     "End Function\n"
     "Dim vals(8), i, v, s, flag\n"
     "vals(0) = 1: vals(1) = Null: vals(2) = Empty: vals(3) = \"7\": vals(4) = \"abc\"\n"
     "vals(5) = True: vals(6) = 2.5: vals(7) = 3: vals(8) = False\n"
     "Out.Echo Every(vals, 9)\n"
     "Out.Echo Null And False, Null And True, Null Or True, Null Or False, Null Xor True, Not Null, Empty And 1, Not "
     "Empty\n"
     "s = \"\"\n"
     "For i = 0 To 8\n"
     "  v = vals(i)\n"
     "  If (v > 0) And (i < 10) Then s = s & i Else s = s & \".\"\n"
     "  If i <> 4 Then If Not vals(i) Then s = s & \"!\"\n"
     "Next\n"
     "Out.Echo s\n"
     "flag = 1: i = 0: s = \"\"\n"
     "Do While i < 6 And flag\n"
     "  i = i + 1\n"
     "  If i = 2 Then flag = 2.5\n"
     "  If i = 3 Then flag = True\n"
     "  If i = 4 Then flag = \"1\"\n"
     "  If i = 5 Then flag = Empty\n"
     "  s = s & TypeName(flag)\n"
     "Loop\n"
     "Out.Echo i, s\n"
     "Dim used(5)\n"
     "Function Free(n)\n"
     "  Dim i, c\n"
     "  For i = 0 To n\n"
     "    If Not used(i) Then c = c & i\n"
     "    If Not used(i) And i > 0 Then c = c & \"a\"\n"
     "  Next\n"
     "  Free = c\n"
     "End Function\n"
     "used(1) = True: used(3) = True: used(4) = 2: used(5) = Null\n"
     "Out.Echo Free(5)\n"
     "used(0) = True: used(4) = -1: used(2) = 1.5\n"
     "Out.Echo Free(5)\n",
     "+nBoolean/True/Integer/5 -Null//Null/ -nBoolean/False/Integer/4 +nBoolean/True/Long/7 E13+nBoolean/True/String/- "
     "-nBoolean/False/Integer/-1 +nBoolean/True/Long/6 +Boolean/True/Integer/7 -nBoolean/False/Integer/4 \n"
     "False Null True Null Null Null 0 -1\n"
     "0!..!3!4.6!7!.!\n"
     "5 IntegerDoubleBooleanStringEmpty\n"
     "02a4a\n"
     "2a\n"},
    // Both operands are evaluated: a call with a side effect on the right
    // runs every time, an element out of bounds or a division by zero on the
    // right raises (resumed, or where it stops the script at its line).
    {"BothOperandsEvaluated",
     "Dim calls\n"
     "Function Bump(v)\n"
     "  calls = calls + 1\n"
     "  Bump = v\n"
     "End Function\n"
     "Function Walk(a, n)\n"
     "  Dim i, s\n"
     "  i = 0\n"
     "  Do While i < n And a(i) >= 0\n"
     "    s = s & a(i)\n"
     "    i = i + 1\n"
     "  Loop\n"
     "  Walk = s & \":\" & i\n"
     "End Function\n"
     "Function Resumed(a, n)\n"
     "  Dim i, s, d\n"
     "  On Error Resume Next\n"
     "  i = 0: d = 0\n"
     "  Do While i < n And a(i) >= 0\n"
     "    s = s & a(i)\n"
     "    i = i + 1\n"
     "  Loop\n"
     "  s = s & \"|\" & Err.Number & \":\" & i\n"
     "  Err.Clear\n"
     "  For i = 0 To 3\n"
     "    If i > 1 Or 6 / d > 1 Then s = s & \"T\" Else s = s & \"F\"\n"
     "    s = s & Err.Number\n"
     "    Err.Clear\n"
     "  Next\n"
     "  Resumed = s\n"
     "End Function\n"
     "Dim a(2), i, n, s\n"
     "a(0) = 3: a(1) = 5: a(2) = 7\n"
     "calls = 0: s = \"\"\n"
     "For i = 1 To 6\n"
     "  If i > 3 And Bump(i > 4) Then s = s & i\n"
     "  If i < 3 Or Bump(False) Then s = s & \"o\"\n"
     "Next\n"
     "Out.Echo s, calls\n"
     "i = 0: calls = 0\n"
     "Do While i < 10 And Bump(i < 4)\n"
     "  i = i + 1\n"
     "Loop\n"
     "Out.Echo i, calls\n"
     "a(1) = -5\n"
     "Out.Echo Walk(a, 3)\n"
     "a(1) = 5\n"
     "Out.Echo Resumed(a, 3)\n"
     "Out.Echo Walk(a, 3)\n",
     "oo56 12\n"
     "4 5\n"
     "3:1\n"
     "357|9:311111111\n"
     "error 9 at 9:3"},
    // Conditions and values of the top level's loop (with a call in it: no
    // region) as number programs: a part computed once for both comparisons,
    // logic of numbers in arithmetic, a Boolean in arithmetic (the general
    // rules), an operand that turns Null and a text.
    {"ProgramsOfLogic",
     "Function Id(v)\n"
     "  Id = v\n"
     "End Function\n"
     "Dim i, k, n, m, s, t, w\n"
     "n = 0: m = 0: s = \"\": t = 0\n"
     "For i = 1 To 60\n"
     "  k = Id(i)\n"
     "  If (i Mod 24) >= 8 And (i Mod 24) < 18 Then n = n + Id(1)\n"
     "  If Not ((k Mod 5) = 0 Or (k Mod 7) = 0) Then m = m + 1\n"
     "  w = ((k And 3) + 1) * ((k < 30) + 2)\n"
     "  t = t + w\n"
     "  If i = 40 Then k = Null\n"
     "  If i = 50 Then k = \"12\"\n"
     "  If (k > 10) Xor (i > 45) Then s = s & \"x\"\n"
     "Next\n"
     "Out.Echo n, m, t, s\n",
     "25 41 228 xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n"},
};

INSTANTIATE_TEST_SUITE_P(Logic, LogicConditions, ::testing::ValuesIn(kLogic),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace logic_conditions
