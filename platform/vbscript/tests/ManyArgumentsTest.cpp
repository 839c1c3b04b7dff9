// Calls of script procedures of five or more arguments, made by the compiled
// body's call paths for any count (those of up to four are made for each
// count): arguments bound by reference and by value, wrong counts, errors
// resumed by the caller, procedures redefined, values made for the call
// held until it returns, and a call of more arguments than a frame binds
// straight (the tree's).
#include <gtest/gtest.h>

#include <string>

#include "ScriptOutput.h"

namespace many_arguments {

using script_output::Case;

class ManyArguments : public ::testing::TestWithParam<Case> {};

TEST_P(ManyArguments, PrintWhatTheCallsPrint) {
    const Case& c = GetParam();
    EXPECT_EQ(script_output::PrintedOnLargeStack(c.code), c.out) << c.code;
}

const Case kCases[] = {
    // Variables, elements and fields passed by reference (the same one to several parameters too), values in
    // parentheses, ByVal parameters among ByRef ones.
    {"ByReferenceAndByValue",
     "Dim g, arr(3), m(1, 1)\n"
     "Class Box\n"
     "  Public v\n"
     "  Sub Twice(): Bump5 v, v, v, v, v: End Sub\n"
     "End Class\n"
     "Sub Bump5(a, b, c, d, e)\n"
     "  a = a + 1: b = b + 10: c = c + 100: d = d + 1000: e = e + 10000\n"
     "End Sub\n"
     "Sub Mixed(a, ByVal b, c, ByVal d, e, ByVal f)\n"
     "  a = \"a\": b = \"b\": c = \"c\": d = \"d\": e = \"e\": f = \"f\"\n"
     "End Sub\n"
     "Sub Run()\n"
     "  Dim x, y, loc(2), i\n"
     "  x = 1: y = 2: g = 3: arr(0) = 4: m(1, 0) = 5\n"
     "  Bump5 x, y, g, arr(0), m(1, 0)\n"
     "  Out.Echo x, y, g, arr(0), m(1, 0)\n"
     "  Bump5 (x), y, (g), arr(0), (m(1, 0))\n"
     "  Out.Echo x, y, g, arr(0), m(1, 0)\n"
     "  For i = 0 To 2: loc(i) = i: Next\n"
     "  Mixed x, y, loc(0), loc(1), loc(2), g\n"
     "  Out.Echo x, y, loc(0), loc(1), loc(2), g\n"
     "  Call Mixed(x, y, g, g, g, g)\n"
     "  Out.Echo x, y, g\n"
     "  Dim o: Set o = New Box: o.v = 0\n"
     "  o.Twice\n"
     "  Out.Echo o.v\n"
     "  x = 0\n"
     "  Bump5 x, x, x, x, x\n"
     "  Out.Echo x\n"
     "End Sub\n"
     "Run",
     "2 12 103 1004 10005\n2 22 103 2004 10005\na 22 c 1 e 103\na 22 e\n11111\n11111\n"},
    // Too few and too many arguments (450), as values and as statements; errors inside the callee resumed after
    // the call; an element's array pinned while the call runs (10); Integer sums into Longs; text and Null.
    {"CountsAndErrorsResumedByTheCaller",
     "Dim a()\n"
     "ReDim a(2)\n"
     "Function Sum5(p, q, r, s, t)\n"
     "  Sum5 = p + q + r + s + t\n"
     "End Function\n"
     "Function Div5(p, q, r, s, t)\n"
     "  Div5 = p \\ q\n"
     "  Out.Echo \"after\", p\n"
     "End Function\n"
     "Sub Grow(p, q, r, s, t)\n"
     "  ReDim Preserve a(5)\n"
     "  Out.Echo \"grown\"\n"
     "End Sub\n"
     "Sub Try()\n"
     "  On Error Resume Next\n"
     "  Dim v, i\n"
     "  v = Sum5(1, 2, 3, 4)\n"
     "  Out.Echo Err.Number, TypeName(v): Err.Clear\n"
     "  v = Sum5(1, 2, 3, 4, 5, 6)\n"
     "  Out.Echo Err.Number, TypeName(v): Err.Clear\n"
     "  Sum5 1, 2, 3, 4, 5, 6\n"
     "  Out.Echo Err.Number: Err.Clear\n"
     "  v = Div5(7, 0, 1, 2, 3)\n"
     "  Out.Echo Err.Number, TypeName(v): Err.Clear\n"
     "  Div5 7, 0, 1, 2, 3\n"
     "  Out.Echo Err.Number: Err.Clear\n"
     "  Grow a(0), 1, 2, 3, 4\n"
     "  Out.Echo Err.Number, UBound(a): Err.Clear\n"
     "  For i = 1 To 2\n"
     "    v = Sum5(i, 32767, 0, 0, i)\n"
     "    Out.Echo v, TypeName(v)\n"
     "  Next\n"
     "  v = Sum5(\"a\", \"b\", 1, 2, Empty)\n"
     "  Out.Echo Err.Number: Err.Clear\n"
     "  v = Sum5(Null, 1, 2, 3, 4)\n"
     "  Out.Echo TypeName(v)\n"
     "End Sub\n"
     "Try",
     "450 Empty\n450 Empty\n450\n11 Empty\n11\n10 2\n32769 Long\n32771 Long\n13\nNull\n"},
    // A Sub and a Function replaced between calls from the same sites, and a Sub replaced by one of fewer
    // parameters (450 from then on).
    {"RedefinedByExecuteGlobal",
     "Sub Loud(p, q, r, s, t)\n"
     "  Out.Echo \"old\", p + t\n"
     "End Sub\n"
     "Function Twice5(p, q, r, s, t)\n"
     "  Twice5 = (p + q + r + s + t) * 2\n"
     "End Function\n"
     "Sub Redefine()\n"
     "  Dim i\n"
     "  For i = 1 To 3\n"
     "    Loud i, 0, 0, 0, i\n"
     "    Out.Echo Twice5(i, i, i, i, i)\n"
     "    If i = 2 Then ExecuteGlobal \"Sub Loud(p, q, r, s, t): Out.Echo \"\"new\"\", p * t: End Sub\" & vbLf & "
     "\"Function Twice5(p, q, r, s, t): Twice5 = p - t: End Function\"\n"
     "  Next\n"
     "End Sub\n"
     "Redefine\n"
     "Sub Mid3(p, q, r, s, t)\n"
     "  Out.Echo \"one\", p\n"
     "End Sub\n"
     "Sub Recount()\n"
     "  Dim i\n"
     "  On Error Resume Next\n"
     "  For i = 1 To 2\n"
     "    Mid3 i, 2, 3, 4, 5\n"
     "    Out.Echo Err.Number: Err.Clear\n"
     "    If i = 1 Then ExecuteGlobal \"Sub Mid3(p, q, r, s): Out.Echo \"\"four\"\", p: End Sub\"\n"
     "  Next\n"
     "End Sub\n"
     "Recount",
     "old 2\n10\nold 4\n20\nnew 9\n0\none 1\n0\n450\n"},
    // Objects made for the arguments (more than four at once) end after the call has returned, in the order
    // made, one set to Nothing by reference at once; one kept by the caller ends with it; arrays made for it.
    {"ObjectsAndArraysMadeForTheCall",
     "Class T\n"
     "  Public name\n"
     "  Sub Class_Terminate(): Out.Echo \"end \" & name: End Sub\n"
     "End Class\n"
     "Function Make(n)\n"
     "  Set Make = New T\n"
     "  Make.name = n\n"
     "End Function\n"
     "Sub Six(a, b, c, d, e, ByVal f)\n"
     "  Out.Echo \"in\", a.name & b.name & c.name & d.name & e.name & f.name\n"
     "  Set e = Nothing\n"
     "  Out.Echo \"set\"\n"
     "End Sub\n"
     "Function Pick(a, b, c, d, e, f)\n"
     "  Set Pick = e\n"
     "End Function\n"
     "Sub Run()\n"
     "  Dim i, k\n"
     "  For i = 1 To 2\n"
     "    Six Make(\"a\"), Make(\"b\"), Make(\"c\"), Make(\"d\"), Make(\"e\" & i), Make(\"f\")\n"
     "    Out.Echo \"back\"\n"
     "  Next\n"
     "  Set k = Pick(Make(\"p\"), Make(\"q\"), Make(\"r\"), Make(\"s\"), Make(\"t\"), Make(\"u\"))\n"
     "  Out.Echo \"kept\", k.name\n"
     "  Dim arr1, arr2\n"
     "  arr1 = Array(1, 2): arr2 = Array(3)\n"
     "  Out.Echo Count6(arr1, arr2, Array(4, 5, 6), Array(), Array(7), Array(8, 9))\n"
     "End Sub\n"
     "Function Count6(a, b, c, d, e, f)\n"
     "  Count6 = UBound(a) + UBound(b) + UBound(c) + UBound(d) + UBound(e) + UBound(f) + 6\n"
     "End Function\n"
     "Run\n"
     "Out.Echo \"done\"",
     "in abcde1f\nend e1\nset\nend a\nend b\nend c\nend d\nend f\nback\nin abcde2f\nend e2\nset\nend a\nend b\nend "
     "c\nend d\nend f\nback\nend p\nend q\nend r\nend s\nend u\nkept t\n9\nend t\ndone\n"},
    // Elements of five indexes by reference; functions and Subs of five parameters calling themselves (a call
    // among the arguments, a counter by reference); a function of numbers calling one of five; 32 arguments (the
    // last ByVal) and 33.
    {"ElementsRecursionAndTheWidest",
     "Dim cube(1, 1, 1, 1, 1), flat(3)\n"
     "Sub Set5(a, b, c, d, e)\n"
     "  a = 1: b = 2: c = 3: d = 4: e = 5\n"
     "End Sub\n"
     "Function Ack5(m, n, x, y, z)\n"
     "  If m = 0 Then\n"
     "    Ack5 = n + 1\n"
     "  ElseIf n = 0 Then\n"
     "    Ack5 = Ack5(m - 1, 1, x, y, z + 1)\n"
     "  Else\n"
     "    Ack5 = Ack5(m - 1, Ack5(m, n - 1, x, y, z), x, y, z)\n"
     "  End If\n"
     "End Function\n"
     "Sub Count5(n, ByRef t, a, b, c)\n"
     "  If n = 0 Then Exit Sub\n"
     "  t = t + a\n"
     "  Count5 n - 1, t, a, b, c\n"
     "  Count5 n - 1, t, b, a, c\n"
     "End Sub\n"
     "Function Wide(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, "
     "a22, a23, a24, a25, a26, a27, a28, a29, a30, a31, a32, a33)\n"
     "  Wide = a1 + a33\n"
     "  a33 = \"changed\"\n"
     "End Function\n"
     "Function W32(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, "
     "a22, a23, a24, a25, a26, a27, a28, a29, a30, a31, ByVal a32)\n"
     "  a31 = \"r\": a32 = \"v\"\n"
     "  W32 = a1 & a32 & a30\n"
     "End Function\n"
     "Function G5(a, b, c, d, e)\n"
     "  G5 = a * b + c - d + e\n"
     "End Function\n"
     "Function F5(n)\n"
     "  If n < 0 Then F5 = 0 Else F5 = G5(n, 32767, 3, 4, 5) + 1\n"
     "End Function\n"
     "Sub Run()\n"
     "  Dim i, t, loc(4), v\n"
     "  Set5 cube(1, 0, 1, 0, 1), cube(0, 0, 0, 0, 0), flat(3), loc(4), i\n"
     "  Out.Echo cube(1, 0, 1, 0, 1), cube(0, 0, 0, 0, 0), flat(3), loc(4), i\n"
     "  Out.Echo Ack5(2, 3, 0, 0, 0)\n"
     "  t = 0\n"
     "  Count5 10, t, 1, 2, 0\n"
     "  Out.Echo t\n"
     "  v = 7\n"
     "  Out.Echo Wide(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, "
     "27, 28, 29, 30, 31, 32, v), v\n"
     "  For i = 1 To 2: t = t + Wide(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, "
     "23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33): Next\n"
     "  Out.Echo t\n"
     "  Dim x31, x32\n"
     "  x31 = 31: x32 = 32\n"
     "  v = 0\n"
     "  For i = 1 To 3: v = v + F5(i): Out.Echo v, TypeName(v): Next\n"
     "  Out.Echo W32(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, "
     "27, 28, 29, 30, x31, x32), x31, x32\n"
     "End Sub\n"
     "Run",
     "1 2 3 4 5\n9\n1534\n8 changed\n1602\n32772 Long\n98311 Long\n196617 Long\n1v30 r 32\n"},
};

INSTANTIATE_TEST_SUITE_P(Calls, ManyArguments, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

} // namespace many_arguments
