// Number functions that call the built-ins of one number (Int, Fix, Abs, Sgn, Sqr, CDbl, CLng, Round,
// Round to a literal count of digits) and read the constants of the top level, and the top level's
// loops that round to digits: the values, types and errors of the usual calls, whether the loops get
// native code at their first run, at their second or never; where a name comes to mean a script's
// function, or a constant a value a run does not take, the call is made as usual.
#include <gtest/gtest.h>

#include <string>

#include "NativeStarts.h"
#include "ScriptOutput.h"

namespace number_builtins {

using script_output::Case;

class NumberBuiltins : public ::testing::TestWithParam<Case> {};

TEST_P(NumberBuiltins, PrintWhatTheUsualCallsPrint) {
    const Case& c = GetParam();
    native_starts::ExpectAtEveryStart([](const char* s) { return script_output::PrintedOnLargeStack(s); }, c.code,
                                      c.out);
}

const Case kCases[] = {
    // Each built-in of one number in a number function, over Doubles at their halves, Integers and Longs
    // at their edges and a Double beyond a Long: the value and type the built-in gives (Round half to
    // even, Round to digits by its own rule, Abs of the least Integer a Long), from the top level's loops
    // and from a call's; the errors (5, 6) and the arguments that are no numbers (Empty, Null, a
    // Boolean, a text) the usual call's, resumed by the caller.
    {"BuiltinsOfNumbers",
     "Function Kinds(x, k)\n"
     "  If k = 0 Then Kinds = Int(x)\n"
     "  If k = 1 Then Kinds = Fix(x)\n"
     "  If k = 2 Then Kinds = Abs(x)\n"
     "  If k = 3 Then Kinds = Sgn(x)\n"
     "  If k = 4 Then Kinds = Sqr(Abs(x))\n"
     "  If k = 5 Then Kinds = CDbl(x)\n"
     "  If k = 6 Then Kinds = CLng(x)\n"
     "  If k = 7 Then Kinds = Round(x)\n"
     "  If k = 8 Then Kinds = Round(x, 2)\n"
     "  If k = 9 Then Kinds = Round(x, 0)\n"
     "  If k = 10 Then Kinds = Sqr(x)\n"
     "End Function\n"
     "Function Charge(secs, rate)\n"
     "  Dim c, left\n"
     "  c = Round(rate * 1.5, 2)\n"
     "  left = secs - 60\n"
     "  Do While left > 0\n"
     "    c = c + rate * -Int(-left / 6) / 10\n"
     "    rate = rate * 0.9\n"
     "    left = left - 300\n"
     "  Loop\n"
     "  Charge = Round(c * 100) / 100\n"
     "End Function\n"
     "Dim v, k, i, line, h\n"
     "v = Array(-2.5, -0.5, 0.5, 1.5, 2.5, 0.125, 0.135, 1.005, 2.675, -32768, 32767, 2147483647, 12, -7, 4, "
     "123456.789)\n"
     "v(9) = CInt(-32768): v(10) = CInt(32767)\n"
     "For k = 0 To 9\n"
     "  line = \"\"\n"
     "  For i = 0 To UBound(v)\n"
     "    line = line & \" \" & Kinds(v(i), k) & \":\" & TypeName(Kinds(v(i), k))\n"
     "  Next\n"
     "  Out.Echo k & line\n"
     "Next\n"
     "h = 0\n"
     "For k = 0 To 9\n"
     "  For i = 0 To 8\n"
     "    h = h + Kinds(v(i), k) * (k + 1)\n"
     "  Next\n"
     "Next\n"
     "Out.Echo h\n"
     "h = 0\n"
     "For i = 1 To 400\n"
     "  h = h + Charge(i * 7, 0.0437)\n"
     "Next\n"
     "Out.Echo h, Charge(1000, 0.5), TypeName(Charge(10, 1))\n"
     "On Error Resume Next\n"
     "Dim r\n"
     "r = 1: r = Kinds(-4, 10): Out.Echo r, Err.Number: Err.Clear\n"
     "r = 1: r = Kinds(3E+9, 6): Out.Echo r, Err.Number: Err.Clear\n"
     "r = 1: r = Kinds(-2147483648, 2): Out.Echo r, Err.Number: Err.Clear\n"
     "r = Kinds(Empty, 0): Out.Echo r, TypeName(r), Err.Number: Err.Clear\n"
     "r = Kinds(Null, 7): Out.Echo r, TypeName(r), Err.Number: Err.Clear\n"
     "r = Kinds(True, 7): Out.Echo r, TypeName(r), Err.Number: Err.Clear\n"
     "r = Kinds(True, 2): Out.Echo r, TypeName(r), Err.Number: Err.Clear\n"
     "r = Kinds(\"2.5\", 8): Out.Echo r, TypeName(r), Err.Number: Err.Clear\n"
     "r = Kinds(-32768, 2): Out.Echo r, TypeName(r), Err.Number: Err.Clear\n",
     "0 -3:Double -1:Double 0:Double 1:Double 2:Double 0:Double 0:Double 1:Double 2:Double -32768:Integer "
     "32767:Integer 2147483647:Long 12:Integer -7:Integer 4:Integer 123456:Double\n"
     "1 -2:Double 0:Double 0:Double 1:Double 2:Double 0:Double 0:Double 1:Double 2:Double -32768:Integer 32767:Integer "
     "2147483647:Long 12:Integer -7:Integer 4:Integer 123456:Double\n"
     "2 2.5:Double 0.5:Double 0.5:Double 1.5:Double 2.5:Double 0.125:Double 0.135:Double 1.005:Double 2.675:Double "
     "32768:Long 32767:Integer 2147483647:Long 12:Integer 7:Integer 4:Integer 123456.789:Double\n"
     "3 -1:Integer -1:Integer 1:Integer 1:Integer 1:Integer 1:Integer 1:Integer 1:Integer 1:Integer -1:Integer "
     "1:Integer 1:Integer 1:Integer -1:Integer 1:Integer 1:Integer\n"
     "4 1.58113883008419:Double 0.707106781186548:Double 0.707106781186548:Double 1.22474487139159:Double "
     "1.58113883008419:Double 0.353553390593274:Double 0.367423461417477:Double 1.00249688278817:Double "
     "1.63554272337961:Double 181.019335983756:Double 181.016573826818:Double 46340.950001052:Double "
     "3.46410161513775:Double 2.64575131106459:Double 2:Double 351.364182864446:Double\n"
     "5 -2.5:Double -0.5:Double 0.5:Double 1.5:Double 2.5:Double 0.125:Double 0.135:Double 1.005:Double 2.675:Double "
     "-32768:Double 32767:Double 2147483647:Double 12:Double -7:Double 4:Double 123456.789:Double\n"
     "6 -2:Long 0:Long 0:Long 2:Long 2:Long 0:Long 0:Long 1:Long 3:Long -32768:Long 32767:Long 2147483647:Long 12:Long "
     "-7:Long 4:Long 123457:Long\n"
     "7 -2:Double 0:Double 0:Double 2:Double 2:Double 0:Double 0:Double 1:Double 3:Double -32768:Integer 32767:Integer "
     "2147483647:Long 12:Integer -7:Integer 4:Integer 123457:Double\n"
     "8 -2.5:Double -0.5:Double 0.5:Double 1.5:Double 2.5:Double 0.12:Double 0.14:Double 1:Double 2.68:Double "
     "-32768:Integer 32767:Integer 2147483647:Long 12:Integer -7:Integer 4:Integer 123456.79:Double\n"
     "9 -2:Double 0:Double 0:Double 2:Double 2:Double 0:Double 0:Double 1:Double 3:Double -32768:Integer 32767:Integer "
     "2147483647:Long 12:Integer -7:Integer 4:Integer 123457:Double\n"
     "341.721262760558\n"
     "1190.87 15.98 Double\n"
     "1 5\n"
     "1 6\n"
     "2147483648 0\n"
     "0 Integer 0\n"
     "Null Null 0\n"
     "True Boolean 0\n"
     "1 Integer 0\n"
     "2.5 Double 0\n"
     "32768 Long 0\n"},
    // Constants of the top level read by number functions (a Double, an Integer, a Boolean), and the
    // built-ins they call, where ExecuteGlobal then makes a function of a built-in's name or gives a
    // constant another value (a text among them: the usual call's 13).
    {"NamesOverBuiltinsAndConstants",
     "Const RATE = 0.25, STEPS = 4, BIG = 32767, FLAG = True\n"
     "Function Cost(secs)\n"
     "  Dim c, n\n"
     "  c = 0\n"
     "  For n = 1 To STEPS\n"
     "    c = c + Round(secs * RATE / n, 2)\n"
     "  Next\n"
     "  Cost = Int(c) + BIG\n"
     "End Function\n"
     "Function Flagged(x)\n"
     "  If FLAG Then Flagged = x + 1 Else Flagged = x - 1\n"
     "End Function\n"
     "Function Twice(x)\n"
     "  Twice = Round(x, 1) * 2 + Abs(x)\n"
     "End Function\n"
     "Dim i, t\n"
     "t = 0\n"
     "For i = 1 To 50\n"
     "  t = t + Cost(i) + Twice(i / 4) + Flagged(i)\n"
     "Next\n"
     "Out.Echo t, Cost(3), TypeName(Cost(3)), Cost(100000), TypeName(Cost(100000)), Flagged(2), Twice(2.5)\n"
     "ExecuteGlobal \"Function Round(x, d) : Round = 1000 : End Function\"\n"
     "t = 0\n"
     "For i = 1 To 50\n"
     "  t = t + Cost(i) + Twice(i / 4)\n"
     "Next\n"
     "Out.Echo t, Cost(3)\n"
     "ExecuteGlobal \"Function Abs(x) : Abs = -x : End Function\"\n"
     "Out.Echo Twice(-3), Twice(2.5)\n"
     "ExecuteGlobal \"Const STEPS = 2\"\n"
     "Out.Echo Cost(10)\n"
     "ExecuteGlobal \"Const RATE = \"\"x\"\"\"\n"
     "On Error Resume Next\n"
     "t = 1\n"
     "t = Cost(10)\n"
     "Out.Echo t, Err.Number\n"
     "Err.Clear\n"
     "ExecuteGlobal \"Const FLAG = 0\"\n"
     "Out.Echo Flagged(5)\n",
     "1641271.15 32768 Double 84850 Double 3 7.5\n"
     "1938668.75 36767\n"
     "2003 1997.5\n"
     "34767\n"
     "1 13\n"
     "4\n"},
    // A zero divisor inside a call (11) and the depth limit of a recursion through a built-in (28), both
    // resumed by the caller; a parameter assigned by reference of a caller's variable; a loop calling
    // them whose divisor passes zero.
    {"ErrorsDepthAndByRef",
     "Const ZERO = 0\n"
     "Function Per(x, n)\n"
     "  Per = Round(x / n, 2) + ZERO\n"
     "End Function\n"
     "Function Deep(n)\n"
     "  If n <= 0 Then Deep = 0 Else Deep = Abs(Deep(n - 1)) + 1\n"
     "End Function\n"
     "Function Half(n)\n"
     "  n = Int(n / 2)\n"
     "  Half = Fix(n) + ZERO\n"
     "End Function\n"
     "Dim r, a, i, t\n"
     "On Error Resume Next\n"
     "r = 5: r = Per(1, 0): Out.Echo r, Err.Number: Err.Clear\n"
     "r = Per(1, 3): Out.Echo r, TypeName(r)\n"
     "r = 5: r = Deep(1000): Out.Echo r, Err.Number: Err.Clear\n"
     "Out.Echo Deep(100), TypeName(Deep(100))\n"
     "a = 7.5\n"
     "Out.Echo Half(a), a\n"
     "t = 0\n"
     "For i = 1 To 20\n"
     "  a = i * 3\n"
     "  t = t + Half(a) + a + Per(i, 7)\n"
     "Next\n"
     "Out.Echo t\n"
     "t = 0\n"
     "For i = -3 To 3\n"
     "  t = t + Per(10, i)\n"
     "Next\n"
     "Out.Echo t, Err.Number\n",
     "5 11\n"
     "0.33 Double\n"
     "5 28\n"
     "100 Integer\n"
     "3 3\n"
     "650\n"
     "1.77635683940025E-15 11\n"},
    // Round to digits in the loops of the top level (regions: their threaded ops and native code), of
    // elements that are Doubles and Integers, into a variable and an element, over halves; an element
    // that is a text, Empty or Null, a product beyond the Double's range (6), and Round made a script's
    // function by ExecuteGlobal.
    {"RoundToDigitsInLoops",
     "Dim i, t, x, a(20), b(20), c\n"
     "t = 0\n"
     "For i = 0 To 20\n"
     "  a(i) = i * 0.0125 + 0.005\n"
     "  b(i) = i * 3\n"
     "Next\n"
     "For i = 0 To 20\n"
     "  x = Round(a(i) * 7, 2) + Round(a(i), 3)\n"
     "  t = t + x + Round(b(i), 2) + Round(i / 8, 1)\n"
     "  b(i) = Round(a(i) * 100, 1)\n"
     "Next\n"
     "Out.Echo t, TypeName(Round(b(3), 2)), b(3), TypeName(b(4))\n"
     "c = 0\n"
     "For i = -30000 To 30000 Step 7\n"
     "  c = c + Round(i / 3, 2)\n"
     "Next\n"
     "Out.Echo c\n"
     "b(5) = \"2.345\"\n"
     "b(6) = Empty\n"
     "b(7) = Null\n"
     "On Error Resume Next\n"
     "t = 0\n"
     "For i = 0 To 20\n"
     "  t = t + Round(b(i), 2)\n"
     "Next\n"
     "Out.Echo t, Err.Number\n"
     "Err.Clear\n"
     "t = 0\n"
     "For i = 0 To 9\n"
     "  t = t + Round(a(i) * 1E+300 * 1E+300, 2)\n"
     "Next\n"
     "Out.Echo t, Err.Number\n"
     "ExecuteGlobal \"Function Round(x, d) : Round = d : End Function\"\n"
     "t = 0\n"
     "For i = 0 To 20\n"
     "  t = t + Round(a(i), 2)\n"
     "Next\n"
     "Out.Echo t\n",
     "678.04 Double 4.2 Double\n"
     "-4286.00000000189\n"
     "Null 0\n"
     "0 6\n"
     "42\n"},
};
INSTANTIATE_TEST_SUITE_P(BuiltinsAndConstants, NumberBuiltins, ::testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace number_builtins
