// For loops of whole counters whose end is another number: what a script
// sees is what the loop of other numbers gives, wherever the loop runs (the
// usual ops, a compiled body, a region and its native code, a number
// function).
#include <gtest/gtest.h>

#include "NativeStarts.h"
#include "ScriptOutput.h"

namespace for_loop_ends {

using script_output::Case;

class ForLoopEnds : public ::testing::TestWithParam<Case> {};

TEST_P(ForLoopEnds, Prints) {
    const Case& c = GetParam();
    native_starts::ExpectAtEveryStart([](const char* s) { return script_output::Printed(s); }, c.code, c.out);
}

const Case kCases[] = {
    // Whole starts and steps to Double ends of both signs, fractional and whole, past the start and short of it,
    // from a division, Int, Sqr and a text; a loop at the top level whose end is a variable the body changes.
    {"WholeCountersToDoubleEnds",
     "Function Seq(a, b, c)\n"
     "  Dim k, s\n"
     "  For k = a To b Step c\n"
     "    s = s & k & \",\"\n"
     "  Next\n"
     "  Seq = s & TypeName(k) & k\n"
     "End Function\n"
     "Dim n, x\n"
     "n = 7: x = 2.75\n"
     "Out.Echo Seq(1, 3.5, 1), Seq(1, 3.0, 1), Seq(1, 0.5, 1), Seq(0, 2.9, 2), Seq(5, 9.99, 3)\n"
     "Out.Echo Seq(3, 0.5, -1), Seq(3, 1.0, -1), Seq(-1, -3.5, -1), Seq(-1, -0.5, -1), Seq(9, 2.01, -3)\n"
     "Out.Echo Seq(1, n / 2, 1), Seq(1, Int(x), 1), Seq(1, Sqr(n + 2), 1), Seq(1, \"2.5\", 1), Seq(-2, -1.5, 1)\n"
     "For n = 1 To x: x = x & \"|\" & n: Next\n"
     "Out.Echo x, TypeName(n), n\n",
     "1,2,3,Integer4 1,2,3,Integer4 Integer1 0,2,Integer4 5,8,Integer11\n"
     "3,2,1,Integer0 3,2,1,Integer0 -1,-2,-3,Integer-4 Integer-1 9,6,3,Integer0\n"
     "1,2,3,Integer4 1,2,Integer3 1,2,3,Integer4 1,2,Integer3 -2,Integer-1\n"
     "2.75|1|2 Integer 3\n"},
    // The counter of the type the start and step give it (an Integer until it passes 32767, a Long from a Long
    // start or step), at the Integer and Long limits: a step past the Long range turns it a Double, no overflow; an
    // end beyond the Longs, a Double start or step, a Currency and a Single end count as numbers of other kinds.
    {"CountersKeepTheirTypes",
     "Function Types(a, b, c)\n"
     "  Dim k, s\n"
     "  For k = a To b Step c\n"
     "    s = s & TypeName(k) & k & \",\"\n"
     "  Next\n"
     "  Types = s & TypeName(k) & k\n"
     "End Function\n"
     "Out.Echo Types(32765, 32767.5, 1)\n"
     "Out.Echo Types(32765, 32768.5, 1)\n"
     "Out.Echo Types(-32766, -32769.5, -1)\n"
     "Out.Echo Types(CLng(1), 2.5, 1), Types(1, 2.5, CLng(1)), Types(1, 2.5, 1)\n"
     "Out.Echo Types(2147483645, 2147483647.5, 1)\n"
     "Out.Echo Types(2147483645, 2147483647, 1.0)\n"
     "Out.Echo Types(-2147483646, -2147483648.5, -1)\n"
     "Out.Echo Types(2147483646, 2147483648.5, 1)\n"
     "Out.Echo Types(-2147483647, -2147483649.5, -1)\n"
     "Out.Echo Types(2147483640, 2147483647.5, 4)\n"
     "Out.Echo Types(0.5, 2.5, 1), Types(1, 2.5, 0.5), Types(1, CCur(2.5), 1), Types(1, CSng(2.5), 1)\n",
     "Integer32765,Integer32766,Integer32767,Long32768\n"
     "Integer32765,Integer32766,Integer32767,Long32768,Long32769\n"
     "Integer-32766,Integer-32767,Integer-32768,Long-32769,Long-32770\n"
     "Long1,Long2,Long3 Integer1,Long2,Long3 Integer1,Integer2,Integer3\n"
     "Long2147483645,Long2147483646,Long2147483647,Double2147483648\n"
     "Long2147483645,Double2147483646,Double2147483647,Double2147483648\n"
     "Long-2147483646,Long-2147483647,Long-2147483648,Double-2147483649\n"
     "Long2147483646,Long2147483647,Double2147483648,Double2147483649\n"
     "Long-2147483647,Long-2147483648,Double-2147483649,Double-2147483650\n"
     "Long2147483640,Long2147483644,Double2147483648\n"
     "Double0.5,Double1.5,Double2.5,Double3.5 Integer1,Double1.5,Double2,Double2.5,Double3 Integer1,Integer2,Integer3 Integer1,Integer2,Integer3\n"},
    // The end evaluated once, a variable end changed in the body, a step of 0 left by Exit For, an Empty end and a
    // Null end.
    {"EndsReadOnceAndOtherEnds",
     "Dim calls, cap, k, t\n"
     "Function Half(v)\n"
     "  calls = calls + 1\n"
     "  Half = v / 2\n"
     "End Function\n"
     "t = 0\n"
     "For k = 1 To Half(9)\n"
     "  t = t + k\n"
     "Next\n"
     "Out.Echo calls, t, k\n"
     "cap = 3.5: t = \"\"\n"
     "For k = 1 To cap\n"
     "  cap = 1\n"
     "  t = t & k\n"
     "Next\n"
     "Out.Echo t, k, cap\n"
     "t = \"\"\n"
     "For k = 1 To 2.5 Step 0\n"
     "  t = t & k\n"
     "  If Len(t) > 3 Then Exit For\n"
     "Next\n"
     "Out.Echo t\n"
     "t = \"\"\n"
     "For k = 1 To Empty: t = t & k: Next\n"
     "For k = -2 To Empty: t = t & k: Next\n"
     "Out.Echo t, TypeName(k), k\n"
     "On Error Resume Next\n"
     "t = \"\"\n"
     "For k = 1 To Null\n"
     "  t = t & k\n"
     "Next\n"
     "Out.Echo Err.Number, t\n"
     "Err.Clear\n",
     "1 10 5\n"
     "123 4 1\n"
     "1111\n"
     "-2-10 Integer 1\n"
     "0 \n"},
    // A counter the body makes a Double, a text or a Long, up and down: to a Double end compared with it as a
    // number and stepped as counter and step add; to a whole end as before (as a whole number, in the loop's type).
    {"CountersTheBodyChanges",
     "Function Made(a, b, c, at, v)\n"
     "  Dim k, s\n"
     "  For k = a To b Step c\n"
     "    If k = at Then k = v\n"
     "    s = s & k & \",\"\n"
     "  Next\n"
     "  Made = s & TypeName(k) & k\n"
     "End Function\n"
     "Out.Echo Made(1, 4, 1, 1, 1.4)\n"
     "Out.Echo Made(1, 4.5, 1, 1, 1.4)\n"
     "Out.Echo Made(1, 4.2, 1, 1, 1.4)\n"
     "Out.Echo Made(5, 1, -1, 5, 4.6)\n"
     "Out.Echo Made(5, 1.5, -1, 5, 4.6)\n"
     "Out.Echo Made(1, 3.5, 1, 2, \"2\")\n"
     "Out.Echo Made(1, 3.5, 1, 2, CLng(2))\n"
     "Out.Echo Made(1, 3, 1, 2, CLng(2)), Made(1, 3, 1, 2, \"2\")\n"
     "Out.Echo Made(CLng(1), 3.5, 1, 2, CInt(2)), Made(1, 3.5, CLng(1), 2, CInt(2)), Made(CLng(1), 3, 1, 2, CInt(2))\n",
     "1.4,2.4,3.4,4.4,Double5.4\n"
     "1.4,2.4,3.4,4.4,Double5.4\n"
     "1.4,2.4,3.4,Double4.4\n"
     "4.6,3.6,2.6,1.6,0.6,Double-0.4\n"
     "4.6,3.6,2.6,1.6,Double0.6\n"
     "1,2,3,Double4\n"
     "1,2,3,Long4\n"
     "1,2,3,Integer4 1,2,3,Double4\n"
     "1,2,3,Integer4 1,2,3,Long4 1,2,3,Long4\n"},
    // Errors raised in the body of a loop to a Double end: inside a call resumed by its caller, and at the top
    // level resumed at the next statement.
    {"ErrorsInLoopsResumed",
     "Dim log\n"
     "Function Inverses(c)\n"
     "  Dim k, t\n"
     "  For k = 1 To c\n"
     "    t = t + 10 / (k - 2)\n"
     "    log = log & k\n"
     "  Next\n"
     "  Inverses = t\n"
     "End Function\n"
     "On Error Resume Next\n"
     "Dim r\n"
     "r = Inverses(3.5)\n"
     "Out.Echo Err.Number, log, IsEmpty(r)\n"
     "Err.Clear\n"
     "log = \"\"\n"
     "r = Inverses(1.5)\n"
     "Out.Echo Err.Number, log, r\n"
     "Dim k, t\n"
     "t = 0\n"
     "For k = 0 To 4.5\n"
     "  t = t + 12 / (k - 2)\n"
     "Next\n"
     "Out.Echo Err.Number, t, k\n",
     "11 1 True\n"
     "0 1 -10\n"
     "11 0 5\n"},
    // Loops of number statements (regions, native code, number functions) to Double ends: up and down, an end
    // beyond the Integers, a body of whole numbers, a counter the body makes a Double.
    {"NumberLoopsToDoubleEnds",
     "Function Sum(n)\n"
     "  Dim k, t\n"
     "  t = 0\n"
     "  For k = 0 To n / 2\n"
     "    t = t + k * 0.5\n"
     "  Next\n"
     "  Sum = t & \" \" & TypeName(k) & k\n"
     "End Function\n"
     "Function Down(n)\n"
     "  Dim k, t\n"
     "  t = 0\n"
     "  For k = n To n / 3 Step -2\n"
     "    t = t + k * 0.25\n"
     "  Next\n"
     "  Down = t & \" \" & TypeName(k) & k\n"
     "End Function\n"
     "Function Wide(n)\n"
     "  Dim k, t\n"
     "  t = 0\n"
     "  For k = 1 To n + 0.5\n"
     "    t = t + 1.5\n"
     "  Next\n"
     "  Wide = t & \" \" & TypeName(k) & k\n"
     "End Function\n"
     "Function Whole(n)\n"
     "  Dim k, t\n"
     "  t = 0\n"
     "  For k = 1 To n / 2\n"
     "    t = t + k\n"
     "  Next\n"
     "  Whole = t & \" \" & TypeName(k) & k\n"
     "End Function\n"
     "Function Shift(n)\n"
     "  Dim k, t\n"
     "  t = 0\n"
     "  For k = 1 To n / 2\n"
     "    If k = 3 Then k = 3.5\n"
     "    t = t + k\n"
     "  Next\n"
     "  Shift = t & \" \" & TypeName(k) & k\n"
     "End Function\n"
     "Function Tri(n)\n"
     "  Dim k, t\n"
     "  t = 0\n"
     "  For k = 1 To n / 3\n"
     "    t = t + k\n"
     "  Next\n"
     "  Tri = t * 1000 + k\n"
     "End Function\n"
     "Function TriDown(n)\n"
     "  Dim k, t\n"
     "  t = 0\n"
     "  For k = n To n / 4 Step -1\n"
     "    t = t + k\n"
     "  Next\n"
     "  TriDown = t * 1000 + k\n"
     "End Function\n"
     "Function Tris(m)\n"
     "  Dim i, s\n"
     "  s = 0\n"
     "  For i = 1 To m\n"
     "    s = s + Tri(i) + TriDown(i) * 0.5\n"
     "  Next\n"
     "  Tris = s\n"
     "End Function\n"
     "Dim i\n"
     "For i = 1 To 3\n"
     "  Out.Echo Sum(41), Sum(40.5), Down(40), Wide(40000), Wide(100), Whole(61), Shift(40), Tris(30)\n"
     "Next\n",
     "105 Integer21 105 Integer21 94.5 Integer12 60000 Long40001 150 Integer101 465 Integer31 198.5 Double20.5 2890224\n"
     "105 Integer21 105 Integer21 94.5 Integer12 60000 Long40001 150 Integer101 465 Integer31 198.5 Double20.5 2890224\n"
     "105 Integer21 105 Integer21 94.5 Integer12 60000 Long40001 150 Integer101 465 Integer31 198.5 Double20.5 2890224\n"},
    // A counter made a Long or a Double by a body of whole-number statements, to a Double end and to a whole one.
    {"CountersMadeLongInCompiledBodies",
     "Function Widen(n)\n"
     "  Dim k, t\n"
     "  For k = 1 To n / 2\n"
     "    If k = 20 Then k = k + 40000 - 40000\n"
     "    t = t + k\n"
     "  Next\n"
     "  Widen = t & \" \" & TypeName(k) & k\n"
     "End Function\n"
     "Function WidenWhole(n)\n"
     "  Dim k, t\n"
     "  For k = 1 To n \\ 2\n"
     "    If k = 20 Then k = k + 40000 - 40000\n"
     "    t = t + k\n"
     "  Next\n"
     "  WidenWhole = t & \" \" & TypeName(k) & k\n"
     "End Function\n"
     "Function Doubled(e)\n"
     "  Dim k, t\n"
     "  For k = 1 To e\n"
     "    If k = 20 Then k = k + 0.5\n"
     "    t = t + k\n"
     "  Next\n"
     "  Doubled = t & \" \" & TypeName(k) & k\n"
     "End Function\n"
     "Function Narrow(n)\n"
     "  Dim k, t\n"
     "  For k = CLng(1) To n / 2\n"
     "    If k = 20 Then k = 20\n"
     "    t = t + k\n"
     "  Next\n"
     "  Narrow = t & \" \" & TypeName(k) & k\n"
     "End Function\n"
     "Out.Echo Narrow(61), Narrow(60)\n"
     "Out.Echo Widen(61), WidenWhole(61), Doubled(30), Doubled(30.5), Doubled(30.7)\n"
     "Dim k, t\n"
     "t = 0\n"
     "For k = 1 To 30.5\n"
     "  If k = 20 Then k = k + 40000 - 40000\n"
     "  t = t + k\n"
     "Next\n"
     "Out.Echo t, TypeName(k), k\n",
     "465 Integer31 465 Integer31\n"
     "465 Long31 465 Integer31 470.5 Double31.5 470.5 Double31.5 470.5 Double31.5\n"
     "465 Long 31\n"},
};

INSTANTIATE_TEST_SUITE_P(Loops, ForLoopEnds, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

} // namespace for_loop_ends
