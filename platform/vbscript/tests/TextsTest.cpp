// Texts compared, truth values combined and one-byte texts taken in compiled
// bodies: what a script sees is what the general rules give (the outputs are
// those of the syntax tree's evaluation of the same scripts).
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include <vbscript/ScriptControl.h>

#include "ScriptOutput.h"

namespace texts {

using script_output::Case;

class Texts : public ::testing::TestWithParam<Case> {};

TEST_P(Texts, Prints) { EXPECT_EQ(script_output::Printed(GetParam().code), GetParam().out) << GetParam().code; }

const Case kCases[] = {
    // Texts of different lengths, equal prefixes shorter and longer than a word, empty texts,
    // bytes above 127, a text and a number, Empty, Null: in conditions and as values.
    {"TextComparisons",
     "Function Ops(a, b)\n"
     "  Dim r\n"
     "  r = \"\"\n"
     "  If a = b Then r = r & \"=\"\n"
     "  If a <> b Then r = r & \"#\"\n"
     "  If a < b Then r = r & \"<\"\n"
     "  If a <= b Then r = r & \"{\"\n"
     "  If a > b Then r = r & \">\"\n"
     "  If a >= b Then r = r & \"}\"\n"
     "  Ops = r & \":\" & (a = b) & (a < b) & (a >= b)\n"
     "End Function\n"
     "Function Pairs()\n"
     "  Dim p, i, s\n"
     "  p = Array(\"abc\", \"abd\", \"abc\", \"abc\", \"ab\", \"abc\", \"\", \"a\", \"\", \"\", \"B\", \"a\", _\n"
     "    \"caller12345678_1\", \"caller12345678_10\", \"caller12345678_9\", \"caller12345678_10\", \"xxxxxxab9\", "
     "\"xxxxxxba9\", \"xyxxxxxxab\", \"xyxxxxxxba\", _\n"
     "    String(40, \"x\") & \"a\", String(40, \"x\") & \"b\", String(40, \"x\"), String(41, \"x\"), _\n"
     "    Chr(200), \"z\", Chr(128) & \"a\", Chr(127), Chr(195) & Chr(169), \"e\", _\n"
     "    \"10\", 9, 9, \"10\", \"abc\", 5, \"\", Empty, Empty, \"a\", \"a\", Null, Null, \"a\", 2.5, \"2.5\")\n"
     "  For i = 0 To UBound(p) Step 2\n"
     "    s = s & Ops(p(i), p(i + 1)) & \" \"\n"
     "  Next\n"
     "  Pairs = s\n"
     "End Function\n"
     "Out.Echo Pairs()\n",
     "#<{:FalseTrueFalse ={}:TrueFalseTrue #<{:FalseTrueFalse #<{:FalseTrueFalse ={}:TrueFalseTrue #<{:FalseTrueFalse "
     "#<{:FalseTrueFalse #>}:FalseFalseTrue #<{:FalseTrueFalse #<{:FalseTrueFalse #<{:FalseTrueFalse "
     "#<{:FalseTrueFalse #>}:FalseFalseTrue #>}:FalseFalseTrue #>}:FalseFalseTrue #>}:FalseFalseTrue "
     "#<{:FalseTrueFalse #>}:FalseFalseTrue ={}:TrueFalseTrue #<{:FalseTrueFalse : : ={}:TrueFalseTrue \n"},
    // Elements of a local array compared in place, a left operand that the right one changes
    // (kept as it was read), an index that is a Double, values that change type in the loop, and errors
    // of the elements (resumed, then one that ends the script at its line).
    {"ElementsAndOperandsThatRunCode",
     "Function Grid()\n"
     "  Dim t(6), i, j, s, v\n"
     "  t(0) = \"b\": t(1) = \"ab\": t(2) = \"\": t(3) = 5: t(4) = Null: t(5) = \"abc\": t(6) = \"b\"\n"
     "  For i = 0 To 6\n"
     "    For j = 0 To 6\n"
     "      If t(i) < t(j) Then s = s & \"<\" Else s = s & \".\"\n"
     "      v = t(j) = t(i)\n"
     "      s = s & Left(v & \"-\", 1)\n"
     "    Next\n"
     "    s = s & \" \"\n"
     "  Next\n"
     "  Grid = s\n"
     "End Function\n"
     "Dim g\n"
     "g = \"m\"\n"
     "Function Change(x)\n"
     "  x = \"zzz\"\n"
     "  Change = \"m\"\n"
     "End Function\n"
     "Function SetG()\n"
     "  g = \"a\"\n"
     "  SetG = \"b\"\n"
     "End Function\n"
     "Function Copies()\n"
     "  Dim s, t(2), d, k, r\n"
     "  s = \"a\"\n"
     "  r = (s < Change(s)) & \" \" & s\n"
     "  t(0) = \"a\"\n"
     "  r = r & \" \" & (t(0) < Change(t(0))) & \" \" & t(0)\n"
     "  r = r & \" \" & (g < SetG()) & \" \" & g\n"
     "  t(0) = \"b\": t(1) = \"c\": t(2) = \"d\": d = 0.5: k = 1.5\n"
     "  r = r & \" \" & (t(1) > t(d)) & (t(0) < t(k)) & (g < \"b\") & (\"b\" > g)\n"
     "  Copies = r\n"
     "End Function\n"
     "Function Mixed()\n"
     "  Dim t, i, r\n"
     "  t = Array(\"10\", 9, \"abc\", Empty, 2.5, \"9\", True, Null)\n"
     "  For i = 0 To UBound(t)\n"
     "    If t(i) < \"9\" Then r = r & \"<\" Else r = r & \".\"\n"
     "    r = r & (t(i) >= \"9\")\n"
     "  Next\n"
     "  Mixed = r\n"
     "End Function\n"
     "Function Errors()\n"
     "  Dim t(2), s, i, r, x\n"
     "  On Error Resume Next\n"
     "  t(0) = \"a\": t(1) = \"b\": s = \"x\"\n"
     "  For i = 0 To 3\n"
     "    x = \"?\"\n"
     "    x = (t(i) < t(1))\n"
     "    r = r & x & Err.Number & \" \"\n"
     "    Err.Clear\n"
     "  Next\n"
     "  x = (s(1) < t(0))\n"
     "  r = r & x & Err.Number\n"
     "  Err.Clear\n"
     "  x = (t(0) < Array(1))\n"
     "  r = r & \" \" & x & Err.Number\n"
     "  Errors = r\n"
     "End Function\n"
     "Out.Echo Grid()\n"
     "Out.Echo Copies()\n"
     "Out.Echo Mixed()\n"
     "Out.Echo Errors()\n"
     "Function Fails()\n"
     "  Dim t(1), n\n"
     "  t(0) = \"a\": t(1) = \"b\"\n"
     "  For n = 0 To 2\n"
     "    If t(0) < t(n) Then Fails = Fails & n\n"
     "  Next\n"
     "End Function\n"
     "Out.Echo Fails()\n",
     ".T.F.F.F.-.F.T <F.T.F.F.-<F<F <F<F.T.F.-<F<F <F<F<F.T.-<F<F .-.-.-.-.-.-.- <F.F.F.F.-.T<F .T.F.F.F.-.F.T \nTrue "
     "zzz True zzz False a TrueTrueTrueTrue\n<False.True.True<False<False.True<False.\nTrue0 False0 True0 ?9 ?13 "
     "?13\nerror 9 at 69:5"},
    // Elements of a global array (a name's) and elements at a computed index compared in place, as
    // values and conditions; values of other kinds among them, indexes out of range (resumed, then
    // one that ends the script at its line), the array made smaller, its element a number, the
    // name then a text.
    {"ElementsOfNamesAndComputedIndexes",
     "Dim g(3)\n"
     "g(0) = \"b\": g(1) = \"ab\": g(2) = 7: g(3) = \"b\"\n"
     "Function Names()\n"
     "  Dim i, j, r, v, t(3)\n"
     "  t(0) = \"ab\": t(1) = \"b\": t(2) = 6: t(3) = Empty\n"
     "  For i = 0 To 3\n"
     "    For j = 0 To 3\n"
     "      v = g(i) < g(j)\n"
     "      r = r & Left(v & \"\", 1)\n"
     "      v = t(j) >= g(i)\n"
     "      r = r & Left(v & \"\", 1)\n"
     "      v = t((j + 1) Mod 4) = t(i)\n"
     "      r = r & Left(v & \"\", 1)\n"
     "      If g(j) > t(i) Then r = r & \"+\"\n"
     "    Next\n"
     "    r = r & \" \"\n"
     "  Next\n"
     "  Names = r\n"
     "End Function\n"
     "Function Errs()\n"
     "  Dim i, r, x, t(1)\n"
     "  On Error Resume Next\n"
     "  t(0) = \"a\": t(1) = \"b\"\n"
     "  For i = 2 To 5\n"
     "    x = \"?\"\n"
     "    x = g(i) > t(1)\n"
     "    r = r & x & Err.Number & \" \"\n"
     "    Err.Clear\n"
     "    x = \"?\"\n"
     "    x = t(i - 3) < \"c\"\n"
     "    r = r & x & Err.Number & \" \"\n"
     "    Err.Clear\n"
     "    x = \"?\"\n"
     "    x = t(0) < g(i)\n"
     "    r = r & x & Err.Number & \" \"\n"
     "    Err.Clear\n"
     "  Next\n"
     "  Errs = r\n"
     "End Function\n"
     "Function Changes()\n"
     "  Dim i, r, x\n"
     "  On Error Resume Next\n"
     "  For i = 0 To 3\n"
     "    x = \"?\"\n"
     "    x = g(1) < \"b\"\n"
     "    r = r & x & Err.Number & \" \"\n"
     "    Err.Clear\n"
     "    If i = 0 Then ReDim g(1): g(1) = \"c\"\n"
     "    If i = 1 Then g(1) = 0\n"
     "    If i = 2 Then g = \"text\"\n"
     "  Next\n"
     "  Changes = r\n"
     "End Function\n"
     "Out.Echo Names()\n"
     "Out.Echo Errs()\n"
     "Out.Echo Changes()\n"
     "Function Stops()\n"
     "  Dim t(1), k\n"
     "  t(0) = \"a\": t(1) = \"b\"\n"
     "  For k = 1 To 3\n"
     "    If t(k - 1) < t(1) Then Stops = Stops & k\n"
     "  Next\n"
     "End Function\n"
     "Out.Echo Stops()\n",
     "FFF+FTFFFFFFT+ TTTFTFFFFTFF TTF+TTT+FFF+TFF+ FFF+FTF+FFT+FFF+ \n"
     "False0 ?9 False0 False0 True0 True0 ?9 True0 ?9 ?9 ?9 ?9 \n"
     "True0 False13 True0 ?13 \n"
     "error 9 at 61:5"},
    // And, Or, Xor, Not of truth values with truth values, Integers, a Byte, a text, Null;
    // a truth value with a text or an array that is no number (13).
    {"TruthValues",
     "Function L(a, b)\n"
     "  Dim r\n"
     "  If a And b Then r = \"&\" Else r = \".\"\n"
     "  If a Or b Then r = r & \"|\" Else r = r & \".\"\n"
     "  If a Xor b Then r = r & \"^\" Else r = r & \".\"\n"
     "  If Not a Then r = r & \"!\" Else r = r & \".\"\n"
     "  L = r & \":\" & (a And b) & \",\" & (a Or b) & \",\" & (a Xor b) & \",\" & (Not a) & \",\" & TypeName(a And b) "
     "& TypeName(a Or b) & TypeName(a Xor b)\n"
     "End Function\n"
     "Function IsDigit(c)\n"
     "  IsDigit = (c >= \"0\" And c <= \"9\")\n"
     "End Function\n"
     "Function Table()\n"
     "  Dim p, i, s\n"
     "  p = Array(True, False, True, True, False, False, False, True, True, 5, 0, True, True, Null, False, Null, Null, "
     "True, Null, False, 3, 5, CByte(6), True, \"True\", False)\n"
     "  For i = 0 To UBound(p) Step 2\n"
     "    s = s & L(p(i), p(i + 1)) & \" \"\n"
     "  Next\n"
     "  Table = s\n"
     "End Function\n"
     "Function Digits(t)\n"
     "  Dim i, c, r\n"
     "  For i = 1 To Len(t)\n"
     "    c = Mid(t, i, 1)\n"
     "    If IsDigit(c) Or c = \"+\" Then r = r & c\n"
     "    If Not IsDigit(c) And c <> \" \" Then r = r & \"_\"\n"
     "  Next\n"
     "  Digits = r\n"
     "End Function\n"
     "Function Bad()\n"
     "  Dim r, x\n"
     "  On Error Resume Next\n"
     "  x = True\n"
     "  r = \"?\"\n"
     "  r = (x And \"x\")\n"
     "  r = r & Err.Number\n"
     "  Err.Clear\n"
     "  r = (x Or Array(1))\n"
     "  r = r & \" \" & Err.Number\n"
     "  Bad = r\n"
     "End Function\n"
     "Out.Echo Table()\n"
     "Out.Echo Digits(\"+1 (555) 0x9\"), IsDigit(\"\"), IsDigit(\"5a\"), TypeName(IsDigit(Null))\n"
     "Out.Echo Bad()\n",
     ".|^.:False,True,True,False,BooleanBooleanBoolean &|..:True,True,False,False,BooleanBooleanBoolean "
     "...!:False,False,False,True,BooleanBooleanBoolean .|^!:False,True,True,True,BooleanBooleanBoolean "
     "&|^.:5,-1,-6,False,IntegerIntegerInteger .|^!:0,-1,-1,-1,IntegerIntegerInteger .|..:,True,,False,NullBooleanNull "
     "...!:False,,,True,BooleanNullNull .|..:,True,,,NullBooleanNull ....:False,,,,BooleanNullNull "
     "&|^!:1,7,6,-4,IntegerIntegerInteger &|^!:6,-1,-7,249,IntegerIntegerInteger .|^.:0,-1,-1,False,LongLongLong "
     "\n+_1_555_0_9 False True Null\n?13 13\n"},
    // One-byte texts from Mid, Left, Right and Chr changed afterwards (by & and by the Mid
    // statement) while another text of the same byte is held, parts past the end, of Null, and errors.
    {"OneByteTexts",
     "Function Chars()\n"
     "  Dim t, s, u, v, w, a, b, i, r\n"
     "  t = \"hello\"\n"
     "  s = Mid(t, 1, 1): s = s & \"x\"\n"
     "  u = Mid(t, 2, 1): v = Mid(t, 2, 1)\n"
     "  Mid(u, 1, 1) = \"Z\"\n"
     "  w = Left(t, 1): w = w & w\n"
     "  a = Right(t, 1)\n"
     "  For i = 1 To 3\n"
     "    a = a & Mid(t, i, 1)\n"
     "  Next\n"
     "  b = Mid(t, 1, 1) & Left(t, 1) & Right(t, 1) & Mid(t, 2, 1) & Mid(t, 5, 1)\n"
     "  r = s & \" \" & u & v & \" \" & w & \" \" & a & \" \" & b\n"
     "  r = r & \" [\" & Mid(t, 9, 1) & \"|\" & Mid(t, 5, 3) & \"|\" & Mid(t, 6) & \"|\" & Mid(\"\", 1, 1) & \"|\" & "
     "Left(\"\", 1) & \"|\" & Right(t, 0) & \"]\"\n"
     "  r = r & \" \" & IsNull(Mid(Null, 1, 1)) & IsNull(Left(Null, 1)) & IsNull(Right(Null, 1))\n"
     "  r = r & \" \" & Len(Chr(0)) & Asc(Chr(200)) & Asc(Mid(Chr(1) & Chr(255), 2, 1)) & (Chr(97) = \"a\") & "
     "(Left(Chr(195) & Chr(169), 1) = Chr(195))\n"
     "  Chars = r\n"
     "End Function\n"
     "Function Walk(t)\n"
     "  Dim i, c, r\n"
     "  For i = 1 To Len(t)\n"
     "    c = Mid(t, i, 1)\n"
     "    r = r & c & c\n"
     "    c = c & \".\"\n"
     "    r = r & c\n"
     "  Next\n"
     "  Walk = r & \" \" & Mid(t, 1, 1) & Chr(Asc(Mid(t, 1, 1)))\n"
     "End Function\n"
     "Function ChrErrors()\n"
     "  Dim r, x\n"
     "  On Error Resume Next\n"
     "  x = Chr(256): r = r & Err.Number & IsEmpty(x)\n"
     "  Err.Clear\n"
     "  x = Chr(-1): r = r & Err.Number\n"
     "  Err.Clear\n"
     "  x = Mid(\"abc\", 0, 1): r = r & Err.Number\n"
     "  Err.Clear\n"
     "  x = Mid(\"abc\", Null, 1): r = r & Err.Number\n"
     "  Err.Clear\n"
     "  x = Chr(Null): r = r & Err.Number\n"
     "  Err.Clear\n"
     "  x = Left(\"abc\", -1): r = r & Err.Number\n"
     "  ChrErrors = r\n"
     "End Function\n"
     "Out.Echo Chars()\n"
     "Out.Echo Walk(\"ab1\")\n"
     "Out.Echo ChrErrors()\n",
     "hx Ze hh ohel hhoeo [|o||||] TrueTrueTrue 1200255TrueTrue\naaa.bbb.111. aa\n5True5594945\n"},
    // Mid, Left and Right of a text read in place at whole numbers, and where they fall back: a number that is a
    // Double, Null or out of range (resumed, then one that ends the script), a value that is no text, a
    // name's text, past the end.
    {"PartsInPlace",
     "Dim g\n"
     "g = \"global\"\n"
     "Function Parts(s)\n"
     "  Dim i, r, c, v, n\n"
     "  On Error Resume Next\n"
     "  n = 2\n"
     "  For i = 0 To Len(s) + 1\n"
     "    v = \"?\"\n"
     "    v = Mid(s, i, 1)\n"
     "    r = r & \"[\" & v & Err.Number & \"]\"\n"
     "    Err.Clear\n"
     "    r = r & Mid(s, i + 1, n) & \"|\" & Mid(s, n) & \"|\" & Mid(g, i + 1, 1) & \"|\" & Mid(s, i + 1, 0) & \"|\" & "
     "Mid(\"lit\", i + 1) & \"|\"\n"
     "    v = \"?\"\n"
     "    v = Right(s, i - 1)\n"
     "    r = r & Left(s, i) & \"|\" & Right(s, i) & \"|\" & Left(g, n + i) & \"|\" & v & Err.Number & \" \"\n"
     "    Err.Clear\n"
     "  Next\n"
     "  Parts = r\n"
     "End Function\n"
     "Function Kinds()\n"
     "  Dim t, i, r, v\n"
     "  t = Array(\"abc\", 12345, Null, Empty, 2.5, True)\n"
     "  For i = 0 To UBound(t)\n"
     "    v = Mid(t(i), 2, 2)\n"
     "    r = r & TypeName(v) & \":\" & v & \" \"\n"
     "    v = t(i)\n"
     "    r = r & Mid(v, 2, 1) & Mid(v, 1.5, 1) & Mid(\"abcd\", 2, 1.5) & Left(v, 2) & Right(v, 1) & Left(v, 0.6) & "
     "\"/\"\n"
     "  Next\n"
     "  Kinds = r\n"
     "End Function\n"
     "Function Bad()\n"
     "  Dim s, r, z, x\n"
     "  On Error Resume Next\n"
     "  s = \"abc\": z = 0\n"
     "  x = Mid(s, z, 1): r = r & Err.Number & \" \"\n"
     "  Err.Clear\n"
     "  x = Mid(s, 1, z - 1): r = r & Err.Number & \" \"\n"
     "  Err.Clear\n"
     "  z = Null\n"
     "  x = Mid(s, z, 1): r = r & Err.Number & \" \"\n"
     "  Err.Clear\n"
     "  x = Mid(s, 1, z): r = r & Err.Number\n"
     "  Bad = r\n"
     "End Function\n"
     "Function Stops()\n"
     "  Dim s, k\n"
     "  s = \"abc\": k = 0\n"
     "  Stops = Mid(s, 1, 1) & Mid(s, k, 1)\n"
     "End Function\n"
     "On Error Resume Next\n"
     "Out.Echo Parts(\"hey\")\n"
     "Out.Echo Kinds()\n"
     "Out.Echo Bad()\n"
     "On Error GoTo 0\n"
     "Out.Echo Stops()\n",
     "[?5]he|ey|g||lit|||gl|?5 [h0]ey|ey|l||it|h|y|glo|0 [e0]y|ey|o||t|he|ey|glob|y0 [y0]|ey|b|||hey|hey|globa|ey0 "
     "[0]|ey|a|||hey|hey|global|hey0 \nString:bc bbbcabca/String:23 22bc1251/Null: bc/String: bc/String:.5 "
     "..bc2.52/String:ru rrbcTreT/\n5 5 94 94\nerror 5 at 48:3"},
    // Left, Right and Mid of each kind of value (Empty, Null, numbers, a Boolean), and at one site
    // of numbers, then texts, then numbers and Null again (past the times a part in place may give up).
    {"PartsOfEachKind",
     "Function Cuts(list)\n"
     "  Dim v, r, n\n"
     "  n = 2\n"
     "  For Each v In list\n"
     "    r = r & \"[\" & Left(v, n) & \"|\" & Right(v, n) & \"|\" & Mid(v, n) & \"|\" & TypeName(Left(v, 1)) & \"]\"\n"
     "  Next\n"
     "  Cuts = r\n"
     "End Function\n"
     "Function Turns()\n"
     "  Dim i, v, n, r, k\n"
     "  k = 1\n"
     "  For i = 1 To 150\n"
     "    If i <= 70 Or i > 140 Then v = i * 11 Else v = \"t\" & i\n"
     "    If i = 145 Then v = Null\n"
     "    If Not IsNull(v) Then n = n + Len(Mid(v, 2, k)) + Len(Left(v, k)) + Len(Right(v, k + 1))\n"
     "    If i Mod 30 = 0 Or i > 144 Then _\n"
     "      r = r & Mid(v, 2, k) & Left(v, k) & Right(v, k + 1) & TypeName(Mid(v, 2, k)) & \" \"\n"
     "  Next\n"
     "  Turns = n & \" \" & r\n"
     "End Function\n"
     "Out.Echo Cuts(Array(\"abc\", Empty, \"x\", Null, 12345, \"\", True, 2.5))\n"
     "Out.Echo Turns()\n",
     "[ab|bc|bc|String][|||String][x|x||String][|||Null][12|45|2345|String][|||String][Tr|ue|rue|String]"
     "[2.|.5|.5|String]\n"
     "596 3330String 6660String 9t90String 1t20String Null 6106String 6117String 6128String 6139String 6150String \n"},
    // The same comparisons where the syntax tree runs them: Select Case over texts, operators, StrComp.
    {"TextsInTheTree",
     "Dim t, i, r, k\n"
     "t = Array(\"b\", \"ab\", \"\", Chr(200), \"z\", \"caller12345678_9\", \"caller12345678_10\", 5, Null)\n"
     "i = 0\n"
     "Select Case t(3)\n"
     "  Case \"z\": r = \"z\"\n"
     "  Case Chr(200): r = \"200\"\n"
     "End Select\n"
     "Select Case \"caller12345678_1\"\n"
     "  Case t(5): r = r & \" 9\"\n"
     "  Case \"caller12345678_1\": r = r & \" 1\"\n"
     "End Select\n"
     "r = r & \" \" & (t(0) < t(1)) & (t(3) > t(4)) & (t(5) > t(6)) & (t(2) < t(0)) & (t(7) < t(0)) & (t(8) < t(0))\n"
     "r = r & \" \" & StrComp(t(0), \"B\", vbTextCompare) & StrComp(t(0), \"B\") & StrComp(t(3), t(4))\n"
     "Out.Echo r\n",
     "200 1 FalseTrueTrueTrueTrue 011\n"},
};
INSTANTIATE_TEST_SUITE_P(Compiled, Texts, ::testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

// A one-byte text made on a thread that has ended (its shared blocks given
// up) is still held, read, copied and changed.
TEST(OneByteTexts, OutliveTheirThread) {
    vbscript::Variant kept, other;
    std::thread t([&] {
        vbscript::ScriptControl sc;
        kept = sc.Eval("Mid(\"abc\", 2, 1)");
        other = sc.Eval("Chr(98)");
    });
    t.join();
    ASSERT_TRUE(kept.IsString());
    EXPECT_EQ(kept.str(), "b");
    vbscript::Variant copy = kept;
    copy.mutableStr() += "x";
    EXPECT_EQ(copy.str(), "bx");
    EXPECT_EQ(kept.str(), "b");
    EXPECT_EQ(other.str(), "b");
    other = vbscript::Variant();
    EXPECT_EQ(kept.str(), "b");
}

} // namespace texts
