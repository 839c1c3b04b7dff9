// Select Case in compiled bodies: the test value evaluated once, each Case's
// expressions compared in order until one matches, the blocks, Case Else,
// errors under On Error Resume Next and Exits from the blocks, as the syntax
// tree runs them.
#include <gtest/gtest.h>

#include "ScriptOutput.h"

namespace select_case {

using script_output::Case;

class SelectCase : public ::testing::TestWithParam<Case> {};

TEST_P(SelectCase, Prints) { EXPECT_EQ(script_output::Printed(GetParam().code), GetParam().out) << GetParam().code; }

const Case kCases[] = {
    // Numbers, texts and the other types against each form of Case: the
    // comparisons of a text with a number, Empty and Null, a Double in a
    // range, several expressions per Case and no match without Case Else.
    {"ValuesOfEachType",
     "Function K(v)\n"
     "  K = \"-\"\n"
     "  Select Case v\n"
     "    Case 1: K = \"one\"\n"
     "    Case 2, 3: K = \"two\"\n"
     "    Case 4 To 6: K = \"range\"\n"
     "    Case \"a\", \"B\": K = \"text\"\n"
     "    Case \"c\" To \"f\": K = \"texts\"\n"
     "    Case Is > 10: K = \"big\"\n"
     "    Case \"\": K = \"none\"\n"
     "  End Select\n"
     "End Function\n"
     "Function E(v)\n"
     "  Select Case v\n"
     "    Case 0: E = \"zero\"\n"
     "    Case \"10\": E = \"ten\"\n"
     "    Case Is < \"m\": E = \"low\"\n"
     "    Case Else: E = \"else\"\n"
     "  End Select\n"
     "End Function\n"
     "Dim s, x\n"
     "For Each x In Array(0, 1, 2, 3, 5.5, 6, 7, 11, \"1\", \"5\", \"a\", \"b\", \"B\", \"d\", \"\", True, Null, "
     "Empty, "
     "-1, 2.5, CByte(3), CDbl(4))\n"
     "  s = s & K(x) & \" \"\n"
     "Next\n"
     "Out.Echo s\n"
     "s = \"\"\n"
     "For Each x In Array(0, Empty, 10, \"10\", 10.0, \"1e1\", \"abc\", \"z\", Null, False, -1, \"\")\n"
     "  s = s & E(x) & \" \"\n"
     "Next\n"
     "Out.Echo s\n",
     "- one two two range range - big one range text big text texts big - - none - - two range \nzero zero ten ten ten "
     "low low else else zero low low \n"},
    // The test value is evaluated once, before the Cases: a Case that
    // changes the variable tested does not change what is compared; the
    // expressions are evaluated in order, up to the first that matches.
    {"EvaluatedOnceAndInOrder",
     "Dim log\n"
     "Function Hit(n)\n"
     "  log = log & n\n"
     "  Hit = n\n"
     "End Function\n"
     "Function Bump(v)\n"
     "  v = v + 1\n"
     "  Bump = v\n"
     "End Function\n"
     "Function Once()\n"
     "  log = log & \"o\"\n"
     "  Once = 3\n"
     "End Function\n"
     "Function F(n)\n"
     "  Select Case n\n"
     "    Case Hit(1), Hit(2)\n"
     "      F = \"a\"\n"
     "    Case Hit(3), Hit(4)\n"
     "      F = \"b\"\n"
     "    Case Hit(5) To Hit(6)\n"
     "      F = \"c\"\n"
     "    Case Else\n"
     "      F = \"e\"\n"
     "  End Select\n"
     "End Function\n"
     "Function G(x)\n"
     "  Select Case x\n"
     "    Case Bump(x): G = \"bumped\"\n"
     "    Case 1: G = \"first \" & x\n"
     "    Case Else: G = \"else \" & x\n"
     "  End Select\n"
     "End Function\n"
     "Function H()\n"
     "  Select Case Once()\n"
     "    Case 1, 2: H = \"low\"\n"
     "    Case 3: H = \"three\"\n"
     "  End Select\n"
     "End Function\n"
     "Dim r, i\n"
     "For i = 1 To 7\n"
     "  log = \"\"\n"
     "  r = r & F(i) & \":\" & log & \" \"\n"
     "Next\n"
     "Out.Echo r\n"
     "i = 1\n"
     "Out.Echo G(i), i\n"
     "log = \"\"\n"
     "Out.Echo H(), log\n",
     "a:1 a:12 b:123 b:1234 c:123456 c:123456 e:123456 \nfirst 2 2\nthree o\n"},
    // Select Case within Select Case, and a menu's state machine over texts.
    {"Nested",
     "Function Next1(state, digit)\n"
     "  Select Case state\n"
     "    Case \"main\"\n"
     "      Select Case digit\n"
     "        Case \"1\": Next1 = \"billing\"\n"
     "        Case \"3\", \"4\": Next1 = \"sales\"\n"
     "        Case Else: Next1 = \"invalid\"\n"
     "      End Select\n"
     "    Case \"billing\"\n"
     "      Select Case digit\n"
     "        Case \"9\": Next1 = \"main\"\n"
     "        Case Else\n"
     "          Select Case CInt(digit)\n"
     "            Case 1 To 5: Next1 = \"pay\" & digit\n"
     "          End Select\n"
     "      End Select\n"
     "    Case \"invalid\"\n"
     "      Next1 = \"main\"\n"
     "    Case Else\n"
     "      Next1 = \"done\"\n"
     "  End Select\n"
     "End Function\n"
     "Dim st, k, path\n"
     "st = \"main\"\n"
     "For Each k In Array(\"1\", \"9\", \"7\", \"0\", \"1\", \"2\", \"5\", \"1\")\n"
     "  st = Next1(st, k)\n"
     "  path = path & st & \" \"\n"
     "Next\n"
     "Out.Echo path\n"
     "Out.Echo Next1(\"main\", \"4\"), TypeName(Next1(\"billing\", \"8\"))\n",
     "billing main invalid main billing pay2 done done \nsales Empty\n"},
    // Exit For, Exit Do and Exit Function from a Case block, and a block
    // that ends a loop the Select is in.
    {"ExitsFromBlocks",
     "Function F()\n"
     "  Dim i, j, s\n"
     "  For i = 1 To 5\n"
     "    Do\n"
     "      j = j + 1\n"
     "      Select Case j Mod 4\n"
     "        Case 0: Exit Do\n"
     "        Case 1: s = s & \"a\"\n"
     "        Case Else\n"
     "          s = s & \"b\"\n"
     "          If j > 12 Then Exit For\n"
     "      End Select\n"
     "    Loop\n"
     "    s = s & \"|\"\n"
     "  Next\n"
     "  F = s & i & j\n"
     "End Function\n"
     "Function G(n)\n"
     "  Dim i\n"
     "  G = \"end\"\n"
     "  For i = 1 To 10\n"
     "    Select Case i\n"
     "      Case n\n"
     "        G = \"at \" & i\n"
     "        Exit Function\n"
     "    End Select\n"
     "  Next\n"
     "End Function\n"
     "Out.Echo F(), G(4), G(20)\n",
     "abb|abb|abb|ab414 at 4 end\n"},
    // An error in the test value or in a Case's expression goes on after
    // End Select under On Error Resume Next (no block runs); one in a block
    // goes on with the block's next statement.
    {"ErrorsResumed",
     "Dim z\n"
     "Function F(n)\n"
     "  On Error Resume Next\n"
     "  Dim s\n"
     "  s = \"<\"\n"
     "  Select Case 10 / n\n"
     "    Case 5: s = s & \"five\"\n"
     "    Case Else: s = s & \"else\"\n"
     "  End Select\n"
     "  s = s & \" \" & Err.Number & \">\"\n"
     "  Err.Clear\n"
     "  Select Case n\n"
     "    Case 1, 10 / z, 2\n"
     "      s = s & \"hit\"\n"
     "    Case Else\n"
     "      s = s & \"else\"\n"
     "  End Select\n"
     "  s = s & \" \" & Err.Number\n"
     "  Err.Clear\n"
     "  Select Case n\n"
     "    Case 2\n"
     "      s = s & \" a\" & (1 / z)\n"
     "      s = s & \" b\" & Err.Number\n"
     "  End Select\n"
     "  F = s\n"
     "End Function\n"
     "Out.Echo F(1)\n"
     "Out.Echo F(2)\n"
     "Out.Echo F(0)\n",
     "<else 0>hit 0\n<five 0> 11 b11\n< 11> 11\n"},
    // Without On Error Resume Next an error in a Case's expression ends the
    // script at the Select's line.
    {"ErrorEndsTheScript",
     "Function F(n)\n"
     "  Select Case n\n"
     "    Case 1\n"
     "      F = 1\n"
     "    Case \"x\" + 1\n"
     "      F = 2\n"
     "  End Select\n"
     "End Function\n"
     "Out.Echo F(1)\n"
     "Out.Echo F(2)\n",
     "1\nerror 13 at 2:3"},
    // Loops of numbers inside the blocks (which run as number regions),
    // one left by Exit For, and the loop's variable read after the Select.
    {"LoopsInBlocks",
     "Function Sums(n)\n"
     "  Dim i, j, t, u\n"
     "  For i = 1 To n\n"
     "    Select Case i Mod 4\n"
     "      Case 0\n"
     "        For j = 1 To i\n"
     "          t = t + j\n"
     "        Next\n"
     "      Case 1, 2\n"
     "        j = 0\n"
     "        Do While j < i\n"
     "          j = j + 2\n"
     "          u = u + j\n"
     "        Loop\n"
     "      Case Else\n"
     "        t = t - 1\n"
     "        For j = i To 1 Step -1\n"
     "          u = u + 1\n"
     "          If j = 2 Then Exit For\n"
     "        Next\n"
     "    End Select\n"
     "  Next\n"
     "  Sums = t & \" \" & u & \" \" & j\n"
     "End Function\n"
     "Out.Echo Sums(40), Sums(3), Sums(0)\n",
     "3180 3060 41 -1 6 2   \n"},
    // The test value's type changes from one pass of the loop to the next,
    // in a loop of numbers only and at the top level.
    {"TypesChangingInALoop",
     "Function Count(n)\n"
     "  Dim i, a, b, c\n"
     "  For i = 1 To n\n"
     "    Select Case i Mod 3\n"
     "      Case 0: a = a + i\n"
     "      Case 1: b = b + 1\n"
     "      Case Else: c = c + 2\n"
     "    End Select\n"
     "  Next\n"
     "  Count = a & \" \" & b & \" \" & c\n"
     "End Function\n"
     "Out.Echo Count(100)\n"
     "Dim v, i, s, vals\n"
     "vals = Array(Empty, 1, \"1\", Null, 2.5)\n"
     "v = 0\n"
     "For i = 1 To 8\n"
     "  Select Case v\n"
     "    Case 1: s = s & \"n\"\n"
     "    Case \"1\": s = s & \"t\"\n"
     "    Case Null: s = s & \"null\"\n"
     "    Case Empty: s = s & \"e\"\n"
     "    Case Else: s = s & \"?\" & TypeName(v)\n"
     "  End Select\n"
     "  v = vals(i Mod 5)\n"
     "Next\n"
     "Out.Echo s\n",
     "1683 34 66\nenn?Null?Doubleenn\n"},
    // An object as the test value: its default property compared, and the
    // object kept until the Select ends.
    {"ObjectTested",
     "Class T\n"
     "  Public v\n"
     "  Public Default Property Get Value(): Value = v: End Property\n"
     "  Private Sub Class_Terminate(): Out.Echo \"end \" & v: End Sub\n"
     "End Class\n"
     "Function Make(n)\n"
     "  Set Make = New T\n"
     "  Make.v = n\n"
     "End Function\n"
     "Function F(n)\n"
     "  Select Case Make(n)\n"
     "    Case 1\n"
     "      Out.Echo \"one\"\n"
     "    Case Else\n"
     "      Out.Echo \"other\"\n"
     "  End Select\n"
     "  F = n\n"
     "End Function\n"
     "Out.Echo F(1), F(2)\n",
     "one\nend 1\nother\nend 2\n1 2\n"},
    // An object as a Case's value (its default value read after the test
    // value is copied: reading it changes the variable tested), an object
    // tested whose blocks leave the loops and the function, and Cases of
    // names outside the procedure.
    {"ObjectsAndNames",
     "Dim g, lim\n"
     "Class D\n"
     "  Public Default Property Get V(): g = 99: V = 5: End Property\n"
     "End Class\n"
     "Class T\n"
     "  Public v\n"
     "  Public Default Property Get Value(): Value = v: End Property\n"
     "  Private Sub Class_Terminate(): Out.Echo \"end \" & v: End Sub\n"
     "End Class\n"
     "Function Make(n)\n"
     "  Set Make = New T\n"
     "  Make.v = n\n"
     "End Function\n"
     "Function Alias(x)\n"
     "  Dim o\n"
     "  Set o = New D\n"
     "  Select Case x\n"
     "    Case o: Alias = \"o\"\n"
     "    Case 99: Alias = \"99\"\n"
     "  End Select\n"
     "End Function\n"
     "Function Loops()\n"
     "  Dim i, s\n"
     "  For i = 1 To 5\n"
     "    Do\n"
     "      Select Case Make(i)\n"
     "        Case 1: s = s & \"a\"\n"
     "        Case 2: Exit Do\n"
     "        Case 4: Exit For\n"
     "        Case Else: s = s & \"e\"\n"
     "      End Select\n"
     "      s = s & \".\"\n"
     "    Loop While False\n"
     "  Next\n"
     "  Loops = s & i\n"
     "End Function\n"
     "Function Early(n)\n"
     "  Early = \"none\"\n"
     "  Select Case Make(n)\n"
     "    Case 7\n"
     "      Early = \"seven\"\n"
     "      Exit Function\n"
     "  End Select\n"
     "  Early = Early & \"!\"\n"
     "End Function\n"
     "g = 5\n"
     "Out.Echo Alias(g), g\n"
     "Out.Echo Loops()\n"
     "Out.Echo Early(7), Early(8)\n"
     "lim = 3\n"
     "For g = 1 To 4\n"
     "  Select Case g\n"
     "    Case lim: Out.Echo \"lim\"\n"
     "    Case lim + 1, Is < lim - 1: Out.Echo \"near \" & g\n"
     "  End Select\n"
     "Next\n",
     "o 99\nend 1\nend 2\nend 3\nend 4\na.e.4\nend 7\nend 8\nseven none!\nnear 1\nlim\nnear 4\n"},
};
INSTANTIATE_TEST_SUITE_P(Compiled, SelectCase, ::testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace select_case
