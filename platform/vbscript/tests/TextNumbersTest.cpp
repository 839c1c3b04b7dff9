// Built-ins whose values are numbers (Len, Asc, AscW, InStr, UBound, LBound)
// called from compiled bodies where a number is wanted: their values read
// with the arguments in place, and every value, type, error and binding as
// the general call gives it, for each kind of argument the built-in meets.
#include <gtest/gtest.h>

#include "ScriptOutput.h"

namespace text_numbers {

using script_output::Case;

class TextNumbers : public ::testing::TestWithParam<Case> {};

TEST_P(TextNumbers, Prints) { EXPECT_EQ(script_output::Printed(GetParam().code), GetParam().out) << GetParam().code; }

const Case kCases[] = {
    // Len read as a number (a value stored, a sum, a comparison) of a text, Empty, numbers, a
// Boolean, a date and Null, one site meeting each in turn; of elements of a local and of a
// global array, an index past the end raising 9 at its line.
    {"LenOfEachKind",
     "Function Sizes(list)\n"
     "  Dim v, t, x, r\n"
     "  For Each v In list\n"
     "    x = Len(v)\n"
     "    t = 10\n"
     "    t = t + Len(v)\n"
     "    If Len(v) > 2 Then r = r & \"+\" Else r = r & \"-\"\n"
     "    r = r & TypeName(x) & x & \",\" & t & \" \"\n"
     "  Next\n"
     "  Sizes = r\n"
     "End Function\n"
     "Function Elements(k)\n"
     "  Dim a(2), i, t\n"
     "  a(0) = \"ab\": a(2) = 123\n"
     "  For i = 0 To k\n"
     "    t = t + Len(a(i)) + Len(g(i Mod 3))\n"
     "  Next\n"
     "  Elements = t\n"
     "End Function\n"
     "Dim g(2)\n"
     "g(0) = \"xyz\": g(2) = \"q\"\n"
     "Out.Echo Sizes(Array(\"abc\", \"\", Empty, 1234, -2.5, True, #1/2/2003#, Null, \"abcd\"))\n"
     "Out.Echo Elements(0), Elements(1), Elements(2)\n"
     "On Error Resume Next\n"
     "Out.Echo Elements(3)\n"
     "Out.Echo Err.Number\n"
     "On Error GoTo 0\n"
     "t = Len(g(3))",
     "+Long3,13 -Long0,10 -Long0,10 +Long4,14 +Long4,14 +Long4,14 +Long8,18 -Null, +Long4,14 \n"
     "5 5 9\n"
     "9\n"
     "error 9 at 28:1"},
    // InStr of two values and from a start: texts, Empty, numbers, a start past the end, an empty
// text sought, a start given as a Double or a text, Null among the values; a start of 0, -1,
// Null or a word raising 5, 5, 94 and 13, resumed at the next statement.
    {"InStrOfEachKind",
     "Function Finds(a, b, st)\n"
     "  Dim i, r, x\n"
     "  For i = 1 To 2\n"
     "    x = InStr(a, b)\n"
     "    r = TypeName(x) & x\n"
     "    x = InStr(st, a, b)\n"
     "    r = r & \",\" & TypeName(x) & x\n"
     "  Next\n"
     "  Finds = r\n"
     "End Function\n"
     "Function Tried(a, b, st)\n"
     "  On Error Resume Next\n"
     "  Dim i, x, r\n"
     "  For i = 1 To 2\n"
     "    x = \"-\"\n"
     "    x = InStr(st, a, b)\n"
     "    r = r & Err.Number & \":\" & x & \" \"\n"
     "    Err.Clear\n"
     "  Next\n"
     "  Tried = r\n"
     "End Function\n"
     "Out.Echo Finds(\"hello\", \"l\", 1), Finds(\"hello\", \"l\", 4), Finds(\"hello\", \"l\", 5), Finds(\"hello\", \"lo\", 1)\n"
     "Out.Echo Finds(\"hello\", \"\", 3), Finds(\"hello\", \"\", 6), Finds(\"hello\", \"\", 7), Finds(\"\", \"\", 1), Finds(\"\", \"a\", 1)\n"
     "Out.Echo Finds(Empty, \"a\", 1), Finds(\"abc\", Empty, 2), Finds(\"abc\", Empty, 9), Finds(Empty, Empty, 1)\n"
     "Out.Echo Finds(\"a1b\", 1, 1), Finds(123, \"2\", 1), Finds(\"abc\", \"c\", 2.5), Finds(\"abc\", \"c\", \"3\"), Finds(\"hello\", \"LL\", 1)\n"
     "Out.Echo Finds(Null, \"a\", 1), Finds(\"a\", Null, 1), Finds(\"aaa\", \"aa\", 2)\n"
     "Out.Echo Tried(\"abc\", \"b\", 0), Tried(\"abc\", \"b\", -1), Tried(\"abc\", \"b\", Null), Tried(\"abc\", \"b\", \"z\")",
     "Long3,Long3 Long3,Long4 Long3,Long0 Long4,Long4\n"
     "Long1,Long3 Long1,Long0 Long1,Long0 Long0,Long0 Long0,Long0\n"
     "Long0,Long0 Long1,Long2 Long1,Long0 Long0,Long0\n"
     "Long2,Long2 Long2,Long2 Long3,Long3 Long3,Long3 Long0,Long0\n"
     "Null,Null Null,Null Long1,Long2\n"
     "5:- 5:-  5:- 5:-  94:- 94:-  13:- 13:- \n"},
    // A search that goes on from the place found plus one, in a Do loop, and from a Long start.
    {"CountingWithInStr",
     "Function CountIn(text, ch)\n"
     "  Dim p, n\n"
     "  n = 0\n"
     "  p = InStr(text, ch)\n"
     "  Do While p > 0\n"
     "    n = n + 1\n"
     "    p = InStr(p + 1, text, ch)\n"
     "  Loop\n"
     "  CountIn = n\n"
     "End Function\n"
     "Function FromLong(text, ch)\n"
     "  Dim p, i\n"
     "  For i = 1 To 2\n"
     "    p = InStr(CLng(2), text, ch) + InStr(32767 + 1, text, ch)\n"
     "  Next\n"
     "  FromLong = p\n"
     "End Function\n"
     "Out.Echo CountIn(\"a,b,,c,\", \",\"), CountIn(\"\", \",\"), CountIn(\"abc\", \"\"), CountIn(\",,,\", \",\"), CountIn(\"abc\", \",\")\n"
     "Out.Echo FromLong(\"a,b\", \",\"), FromLong(\"a,b\", \"a\")",
     "4 0 3 3 0\n"
     "2 0\n"},
    // Asc and AscW of a text, and of Mid's part of one (a walk over its characters), of each kind
// of value, of a start or length out of range, Null or a text, each error resumed.
    {"AscOfEachKind",
     "Function Codes(s)\n"
     "  Dim i, t\n"
     "  t = 0\n"
     "  For i = 1 To Len(s)\n"
     "    t = t * 3 + Asc(Mid(s, i, 1)) + AscW(Mid(s, i)) + Asc(Mid(s, i, 2))\n"
     "  Next\n"
     "  Codes = t\n"
     "End Function\n"
     "Function MidAt(s, i, k)\n"
     "  On Error Resume Next\n"
     "  Dim j, x\n"
     "  For j = 1 To 1\n"
     "    x = \"-\"\n"
     "    x = Asc(Mid(s, i, k))\n"
     "  Next\n"
     "  MidAt = Err.Number & \":\" & x\n"
     "End Function\n"
     "Function AscOf(v)\n"
     "  On Error Resume Next\n"
     "  Dim j, x\n"
     "  For j = 1 To 1\n"
     "    x = \"-\"\n"
     "    x = Asc(v) + 0\n"
     "  Next\n"
     "  AscOf = Err.Number & \":\" & x & TypeName(Asc(\"a\"))\n"
     "End Function\n"
     "Out.Echo Codes(\"aZ~\"), Codes(\"\"), Codes(Chr(255) & Chr(0))\n"
     "Out.Echo MidAt(\"abc\", 1, 1), MidAt(\"abc\", 3, 1), MidAt(\"abc\", 4, 1), MidAt(\"abc\", 0, 1), MidAt(\"abc\", 2, 0)\n"
     "Out.Echo MidAt(\"abc\", 2, -1), MidAt(Null, 1, 1), MidAt(\"abc\", Null, 1), MidAt(\"abc\", 1, Null), MidAt(Empty, 1, 1)\n"
     "Out.Echo MidAt(123, 2, 1), MidAt(\"abc\", 2.5, 1), MidAt(\"abc\", \"2\", 1), MidAt(\"abc\", 1, 5), MidAt(\"abc\", 40000, 1)\n"
     "Out.Echo AscOf(\"a\"), AscOf(\"\"), AscOf(Null), AscOf(Empty), AscOf(7), AscOf(3.5), AscOf(True), AscOf(\"xyz\")",
     "3807 0 2295\n"
     "0:97 0:99 5:- 5:- 5:-\n"
     "5:- 94:- 94:- 94:- 5:-\n"
     "0:50 0:98 0:98 0:97 5:-\n"
     "0:97Integer 5:-Integer 94:-Integer 5:-Integer 0:55Integer 0:51Integer 0:84Integer 0:120Integer\n"},
    // UBound and LBound of arrays of one and two dimensions, of an empty one and of one never
// dimensioned, of a dimension out of range, Null or a text, and of values that are no arrays.
    {"BoundsOfEachKind",
     "Function Bounds(a)\n"
     "  Dim j, r\n"
     "  For j = 1 To 1\n"
     "    r = UBound(a) & \",\" & LBound(a) & \",\" & (UBound(a, 1) + 0) & \",\" & (LBound(a, 1) + 0)\n"
     "  Next\n"
     "  Bounds = r\n"
     "End Function\n"
     "Function Bounds2(a, d)\n"
     "  On Error Resume Next\n"
     "  Dim j, r\n"
     "  For j = 1 To 1\n"
     "    r = \"-\"\n"
     "    r = UBound(a, d) + LBound(a, d)\n"
     "  Next\n"
     "  Bounds2 = Err.Number & \":\" & r\n"
     "End Function\n"
     "Dim m(2, 5), e(), one(4)\n"
     "Out.Echo Bounds(one), Bounds(m), Bounds(Array())\n"
     "Out.Echo Bounds2(m, 2), Bounds2(m, 1), Bounds2(m, 3), Bounds2(m, 0), Bounds2(one, 2), Bounds2(m, Null)\n"
     "Out.Echo Bounds2(m, \"2\"), Bounds2(m, 1.6), Bounds2(5, 1), Bounds2(\"abc\", 1), Bounds2(Empty, 1), Bounds2(e, 1)",
     "4,0,4,0 2,0,2,0 -1,0,-1,0\n"
     "0:5 0:2 9:- 9:- 9:- 94:-\n"
     "0:5 0:5 13:- 13:- 13:- 9:-\n"},
    // Sites run as numbers, then the names made the script's own functions by ExecuteGlobal one
// after another; a class's own method named Len called from its methods; an object whose
// default property is read (its code run) where Len, InStr and Asc are given it.
    {"NamesThatStopMeaningTheBuiltIns",
     "Function Site(s)\n"
     "  Dim j, r\n"
     "  For j = 1 To 2\n"
     "    r = r + Len(s) + InStr(s, \"b\") + Asc(s) + Asc(Mid(s, 2, 1)) + UBound(Array(1, 2))\n"
     "  Next\n"
     "  Site = r\n"
     "End Function\n"
     "Class Own\n"
     "  Function Len(x)\n"
     "    Len = -5\n"
     "  End Function\n"
     "  Function Use(s)\n"
     "    Dim j, r\n"
     "    For j = 1 To 2\n"
     "      r = r + Len(s) + InStr(s, \"a\")\n"
     "    Next\n"
     "    Use = r\n"
     "  End Function\n"
     "End Class\n"
     "Class Box\n"
     "  Public Default Property Get Value()\n"
     "    calls = calls + 1\n"
     "    Value = \"boxed\"\n"
     "  End Property\n"
     "End Class\n"
     "Function Sizes(v)\n"
     "  Dim j, r\n"
     "  For j = 1 To 2\n"
     "    r = r + Len(v) + InStr(v, \"x\") + Asc(v)\n"
     "  Next\n"
     "  Sizes = r\n"
     "End Function\n"
     "Dim calls, o\n"
     "Set o = New Own\n"
     "calls = 0\n"
     "Out.Echo Site(\"abc\"), o.Use(\"banana\"), Sizes(New Box), calls\n"
     "ExecuteGlobal \"Function Len(x): Len = 100: End Function\"\n"
     "Out.Echo Site(\"abc\"), o.Use(\"banana\")\n"
     "ExecuteGlobal \"Function InStr(a, b): InStr = 1000: End Function\"\n"
     "ExecuteGlobal \"Function Mid(a, b, c): Mid = \"\"z\"\": End Function\"\n"
     "Out.Echo Site(\"abc\")\n"
     "ExecuteGlobal \"Function Asc(a): Asc = -1: End Function\"\n"
     "ExecuteGlobal \"Function UBound(a): UBound = 0.5: End Function\"\n"
     "Out.Echo Site(\"abc\")",
     "402 -6 212 6\n"
     "596 -6\n"
     "2640\n"
     "2197\n"},
    // One site meeting a text, then Null, a number, Empty and a text again within one loop; the
// top level's own loop with global names; an error raised at a site and resumed, its number
// kept, and one that ends the script at its line and column.
    {"TypesThatChangeInTheLoop",
     "Function Changing()\n"
     "  Dim j, r, v, t\n"
     "  For j = 1 To 200\n"
     "    v = \"abcd\"\n"
     "    If j Mod 50 = 0 Then v = Null\n"
     "    If j Mod 70 = 0 Then v = 12345\n"
     "    If j Mod 90 = 0 Then v = Empty\n"
     "    t = Len(v) + InStr(v, \"c\")\n"
     "    If IsNull(t) Then r = r + 1000 Else r = r + t\n"
     "  Next\n"
     "  Changing = r\n"
     "End Function\n"
     "Function Resumed(v)\n"
     "  On Error Resume Next\n"
     "  Dim j, r, e\n"
     "  r = 0\n"
     "  For j = 1 To 3\n"
     "    r = r + Asc(v) + UBound(v)\n"
     "    e = e & Err.Number & \" \"\n"
     "    Err.Clear\n"
     "  Next\n"
     "  Resumed = e & r\n"
     "End Function\n"
     "Out.Echo Changing(), Resumed(\"\"), Resumed(\"a\"), Resumed(Array(1))\n"
     "s = \"the quick brown fox\"\n"
     "n = 0\n"
     "For i = 1 To 3\n"
     "  p = InStr(s, \"o\")\n"
     "  n = n + p + Len(s) + Asc(Mid(s, i, 1)) + InStr(p + 1, s, \"o\")\n"
     "Next\n"
     "Out.Echo n\n"
     "v = \"x\"\n"
     "For i = 1 To 3\n"
     "  If i = 3 Then v = \"\"\n"
     "  n = n + Asc(v)\n"
     "Next",
     "5354 5 5 5 0 13 13 13 0 13 13 13 0\n"
     "471\n"
     "error 5 at 35:3"},
};

INSTANTIATE_TEST_SUITE_P(Sites, TextNumbers, ::testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace text_numbers
