// Member calls, dictionary look-ups and text built-ins on the paths that
// find a member once for each kind of object at the call site, bind a
// class's procedure straight into its frame and read text in place.
#include <gtest/gtest.h>

#include <string>

#include <vbscript/Dictionary.h>
#include <vbscript/ScriptControl.h>

#include "ScriptOutput.h"

namespace member_paths {

using script_output::Case;

using vbscript::ArgList;
using vbscript::InvokeKind;
using vbscript::MemberName;
using vbscript::Variant;

// Fixes the second and third arguments once, so every table in this namespace runs its scripts
// under the same settings. The reset test at the end does not go through here: it has to keep one
// control alive across a Reset and read the printer itself.
std::string Printed(const char* code) { return script_output::Printed(code, nullptr, true); }

// An empty fixture whose parameter is one Case: a name, a script and the text it must print. One
// test body serves all five tables below, so a new case is a new table entry and needs no C++ of
// its own. The prefix given at each instantiation keeps the tables apart in the test names, as in
// Classes/MemberPaths.Prints/MeAndWithReachPrivateMembers.
class MemberPaths : public ::testing::TestWithParam<Case> {};

// The whole printed text is compared, line ends included, so a missing or extra Echo fails the
// case as much as a wrong value does. An error that stops a script has to show in this text too:
// the MemberArguments table, run with the same settings, expects "error 91 at 35:5" for one. The
// script is added to the failure message because the parameter's name alone does not show which
// line printed what.
TEST_P(MemberPaths, Prints) { EXPECT_EQ(Printed(GetParam().code), GetParam().out) << GetParam().code; }

// Each call site below meets instances of more than one class, or one
// class defined anew, or members it may not reach from where it runs.
const Case kClassMembers[] = {
    {"OneSiteTwoClassesMethodFieldAndProperty",
     "Class A\n"
     "  Public Function Size(): Size = \"method\": End Function\n"
     "End Class\n"
     "Class B\n"
     "  Public Size\n"
     "End Class\n"
     "Class C\n"
     "  Private v\n"
     "  Public Property Get Size(): Size = \"get \" & v: End Property\n"
     "  Public Property Let Size(x): v = x: End Property\n"
     "End Class\n"
     "Set a = New A: Set b = New B: Set c = New C\n"
     "On Error Resume Next\n"
     "For Each o In Array(a, b, c, a, b, c)\n"
     "  Err.Clear\n"
     "  o.Size = \"set\"\n"
     "  r = Err.Number\n"
     "  Out.Echo TypeName(o), o.Size, r\n"
     "Next\n",
     "A method 450\n"
     "B set 0\n"
     "C get set 0\n"
     "A method 450\n"
     "B set 0\n"
     "C get set 0\n"},
    {"PrivateMembersAtOneSiteFromInsideAndOutside",
     "Class S\n"
     "  Private hidden\n"
     "  Public Name\n"
     "  Private Sub Class_Initialize: hidden = \"h\": End Sub\n"
     "  Public Function Peek(x): Peek = x.hidden: End Function\n"
     "  Private Function Secret(): Secret = \"s\": End Function\n"
     "  Public Function Ask(x): Ask = x.Secret(): End Function\n"
     "End Class\n"
     "Set s1 = New S: Set s2 = New S\n"
     "On Error Resume Next\n"
     "For Each t In Array(s1, s2, s1)\n"
     "  Err.Clear\n"
     "  r = s1.Peek(t)\n"
     "  Out.Echo \"peek\", r, Err.Number\n"
     "  Err.Clear\n"
     "  r = \"\"\n"
     "  r = s1.Ask(t)\n"
     "  Out.Echo \"ask\", r, Err.Number\n"
     "Next\n",
     "peek h 0\n"
     "ask s 0\n"
     "peek s 438\n"
     "ask  438\n"
     "peek h 0\n"
     "ask s 0\n"},
    {"ClassRedefinedByExecuteGlobalBetweenCalls",
     "ExecuteGlobal \"Class K\" & vbLf & \"Public Function V(): V = \"\"one\"\": End Function\" & vbLf & \"End "
     "Class\"\n"
     "Set k1 = New K\n"
     "Sub Show(o): Out.Echo o.V: End Sub\n"
     "Show k1\n"
     "ExecuteGlobal \"Class K\" & vbLf & \"Public V\" & vbLf & \"End Class\"\n"
     "Set k2 = New K: k2.V = \"two\"\n"
     "Show k2\n"
     "Show k1\n"
     "ExecuteGlobal \"Class K\" & vbLf & \"Public Property Get V(): V = \"\"three\"\": End Property\" & vbLf & \"End "
     "Class\"\n"
     "Show New K\n"
     "Show k2\n",
     "one\n"
     "two\n"
     "one\n"
     "three\n"
     "two\n"},
    {"PropertyLetAndSetAtOneSite",
     "Class P\n"
     "  Private o, s\n"
     "  Public Property Let Item(x): s = \"let \" & x: End Property\n"
     "  Public Property Set Item(x): s = \"set \" & TypeName(x): End Property\n"
     "  Public Property Get Item(): Item = s: End Property\n"
     "End Class\n"
     "Class Q\n"
     "  Public Default Property Get Value(): Value = 7: End Property\n"
     "End Class\n"
     "Set p = New P: Set q = New Q\n"
     "For i = 1 To 4\n"
     "  If i Mod 2 = 0 Then Set p.Item = q Else p.Item = q\n"
     "  Out.Echo p.Item\n"
     "Next\n"
     "On Error Resume Next\n"
     "Set p.Item = 5\n"
     "Out.Echo Err.Number, p.Item\n",
     "let 7\n"
     "set Q\n"
     "let 7\n"
     "set Q\n"
     "424 set Q\n"},
    {"DefaultMembersAndArrayFields",
     "Class D\n"
     "  Private items(3)\n"
     "  Public Default Property Get Item(i): Item = items(i): End Property\n"
     "  Public Property Let Item(i, v): items(i) = v: End Property\n"
     "  Public Arr(2)\n"
     "End Class\n"
     "Set d = New D\n"
     "For i = 0 To 3: d(i) = i * 10: d.Item(i) = d(i) + 1: Next\n"
     "d.Arr(1) = \"one\"\n"
     "Out.Echo d(0), d.Item(3), d(2) + d.Item(1), d.Arr(1), UBound(d.Arr)\n",
     "1 31 32 one 2\n"},
    {"ArgumentsByReferenceCountsAndOrder",
     "Class R\n"
     "  Public Count\n"
     "  Public Sub Bump(n): n = n + 1: Count = Count + 1: End Sub\n"
     "  Public Sub Keep(ByVal n): n = n + 1: End Sub\n"
     "  Public Function Twice(n): n = n * 2: Twice = n: End Function\n"
     "  Public Sub Add(x): Count = Count + x: End Sub\n"
     "End Class\n"
     "Function F(x): Out.Echo \"F\" & x: F = x: End Function\n"
     "Set r = New R\n"
     "a = 1: Dim arr(2): arr(1) = 5\n"
     "r.Bump a: r.Keep a: r.Bump arr(1): Call r.Bump(a)\n"
     "Out.Echo a, arr(1), r.Twice(a), a, r.Count\n"
     "t = r.Twice((a))\n"
     "Out.Echo a, t\n"
     "On Error Resume Next\n"
     "r.Add F(1), F(2)\n"
     "Out.Echo Err.Number: Err.Clear\n"
     "r.Nope F(3)\n"
     "Out.Echo Err.Number: Err.Clear\n"
     "x = r.Twice()\n"
     "Out.Echo Err.Number, r.Count\n",
     "6 6 6 6 3\n"
     "6 12\n"
     "F1\n"
     "F2\n"
     "450\n"
     "F3\n"
     "438\n"
     "450 3\n"},
    {"InitializeAndTerminateAroundMemberCalls",
     "Class L\n"
     "  Public Tag\n"
     "  Sub Class_Initialize: Out.Echo \"init\": End Sub\n"
     "  Sub Class_Terminate: Out.Echo \"term \" & Tag: End Sub\n"
     "End Class\n"
     "Class U\n"
     "  Public Sub Take(o): o.Tag = \"t\": Out.Echo \"take \" & TypeName(o): End Sub\n"
     "  Public Function Make(): Set Make = New L: Make.Tag = \"m\": End Function\n"
     "End Class\n"
     "Set u = New U\n"
     "u.Take New L\n"
     "Out.Echo \"after\"\n"
     "u.Make().Tag = \"x\"\n"
     "Out.Echo \"end\"\n",
     "init\n"
     "take L\n"
     "term t\n"
     "after\n"
     "init\n"
     "term x\n"
     "end\n"},
    {"RecursionThroughOneSiteOverTwoClasses",
     "Class X\n"
     "  Public Tag, NextOne\n"
     "End Class\n"
     "Class Y\n"
     "  Public NextOne\n"
     "  Public Property Get Tag(): Tag = \"y\" & Depth(NextOne): End Property\n"
     "End Class\n"
     "Function Depth(n)\n"
     "  If n Is Nothing Then Depth = \".\" Else Depth = n.Tag & Depth(n.NextOne)\n"
     "End Function\n"
     "Set head = Nothing\n"
     "For i = 1 To 4\n"
     "  If i Mod 2 = 0 Then Set n = New Y Else Set n = New X: n.Tag = \"x\" & i\n"
     "  Set n.NextOne = head: Set head = n\n"
     "Next\n"
     "Out.Echo Depth(head)\n",
     "yx3yx1.x1.x3yx1.x1.\n"},
    {"MeAndWithReachPrivateMembers",
     "Class M\n"
     "  Public F\n"
     "  Private G\n"
     "  Public Sub Run()\n"
     "    Me.F = 1: G = 2\n"
     "    Me.F = Me.F + G\n"
     "    With Me\n"
     "      .F = .F * 10\n"
     "    End With\n"
     "  End Sub\n"
     "  Public Property Get H(): H = Me.F + Me.Half: End Property\n"
     "  Private Function Half(): Half = 0.5: End Function\n"
     "End Class\n"
     "Set m = New M\n"
     "m.Run: Out.Echo m.F, m.H\n",
     "30 30.5\n"},
};
// In the recursion case the list is y4, x3, y2, x1, and a Y's Tag walks the rest of the list
// before Depth walks it again. Depth(x1) is "x1.", Depth(y2) is "yx1." and "x1.", Depth(x3) is
// "x3yx1.x1.", and y4 gives "y" and that text twice. The call n.Tag is thus entered again for the
// other class while still running. In the private members case "peek s 438" shows the s left by
// the Ask before it: the failed call assigns nothing, and s1 may not reach s2's private field
// although both are of class S.
INSTANTIATE_TEST_SUITE_P(Classes, MemberPaths, ::testing::ValuesIn(kClassMembers),
                         [](const auto& i) { return std::string(i.param.name); });

// Dictionary members through their numbers; keys compared by value (text
// without case in CompareMode 1), texts of every length hashed in place.
const Case kDictionary[] = {
    {"KeysOfEachKindThroughMemberNumbers",
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "d.CompareMode = 1\n"
     "d.Add \"Key\", 1\n"
     "Out.Echo d.Exists(\"KEY\"), d(\"kEy\"), d.Item(\"key\"), d.Count\n"
     "d.Item(\"KEY\") = 2: d(\"kEY\") = d(\"Key\") + 1\n"
     "Out.Echo d(\"key\"), d.Count, Join(d.Keys, \",\")\n"
     "On Error Resume Next\n"
     "d.Add \"KEY\", 9: Out.Echo Err.Number: Err.Clear\n"
     "d.CompareMode = 0: Out.Echo Err.Number: Err.Clear\n"
     "On Error GoTo 0\n"
     "Set e = CreateObject(\"Scripting.Dictionary\")\n"
     "e.Add 1, \"int\": e.Add 2.5, \"dbl\": e.Add #1/2/2026 10:00:00 AM#, \"date\": e.Add Empty, \"empty\": e.Add "
     "\"1\", \"text\"\n"
     "Out.Echo e(1.0), e(CLng(1)), e(CByte(1)), e(5/2), e(CDate(\"1/2/2026 10:00:00 AM\")), e(Empty), e(\"1\"), "
     "e.Count\n"
     "Out.Echo e.Exists(\"\"), e.Exists(0), e.Exists(CDbl(#1/2/2026 10:00:00 AM#)), e.Exists(#1/2/2026#), e.Count\n"
     "e(#1/2/2026 10:00:00 AM#) = \"date2\": e(Empty) = \"empty2\"\n"
     "Out.Echo Join(e.Items, \",\"), e.Count\n"
     "x = e(\"missing\"): Out.Echo e.Count, IsEmpty(x), e.Exists(\"missing\")\n"
     "Set f = CreateObject(\"Scripting.Dictionary\")\n"
     "k = \"\"\n"
     "For i = 0 To 20\n"
     "  f.Add k, i\n"
     "  k = k & Chr(97 + i Mod 3)\n"
     "Next\n"
     "found = 0: k = \"\"\n"
     "For i = 0 To 20\n"
     "  If f.Exists(Left(k & \"zzzz\", i)) And f(Mid(\".\" & k, 2)) = i Then found = found + 1\n"
     "  k = k & Chr(97 + i Mod 3)\n"
     "Next\n"
     "Out.Echo found, f.Count, f.Exists(\"abcabcabcabcabcabcabcabc\")\n",
     "True 1 1 1\n"
     "3 1 Key\n"
     "457\n"
     "5\n"
     "int int int dbl date empty text 5\n"
     "False False False False 5\n"
     "int,dbl,date2,empty2,text 5\n"
     "6 True True\n"
     "21 21 False\n"},
};
// The last loop looks up 21 keys of lengths 0 to 20. Left(k & "zzzz", i) and Mid("." & k, 2) both
// equal k, but are cut from longer texts, one from the start and one from offset 1, so hash and
// comparison must respect the length and start of the piece. Reading a missing key adds it, as the
// step from 5 to 6 entries shows. VBScript's And evaluates both sides, so a failed look-up would
// also raise f.Count above 21. Err 457 is the duplicate key, equal without case; 5 is CompareMode
// changed once entries exist.
INSTANTIATE_TEST_SUITE_P(Dictionary, MemberPaths, ::testing::ValuesIn(kDictionary),
                         [](const auto& i) { return std::string(i.param.name); });

// Text built-ins that read their arguments in place and make their result
// once: the cases at the edges of each, and texts that are also the
// variable assigned (by reference) or the default value of an object that
// changes it when read.
const Case kText[] = {
    {"BytesComparedInPlaceAndTheEdges",
     "s = \"a,b,,c,\"\n"
     "Out.Echo Join(Split(s, \",\"), \"|\"), UBound(Split(s, \",\")), UBound(Split(\"\", \",\")), UBound(Split(s, "
     "\"\")), Join(Split(s, \",\", 2), \"|\")\n"
     "Out.Echo Join(Split(\"aXbxc\", \"x\"), \"|\"), Join(Split(\"aXbxc\", \"x\", -1, 1), \"|\"), "
     "Join(Split(\"a<>b<>c\", \"<>\", 2), \"|\"), Join(Split(\"abc\", \",\", 0), \"|\") = \"\"\n"
     "Out.Echo Join(Split(\"  two  words \"), \"|\"), Join(Split(\"x\", \"longer than x\"), \"|\")\n"
     "Out.Echo Replace(\"aaa\", \"a\", \"bb\"), Replace(\"abcabc\", \"bc\", \"\"), Replace(\"abcabc\", \"b\", \"X\", "
     "3), Replace(\"abcabc\", \"b\", \"X\", 1, 1), Replace(\"abc\", \"\", \"X\"), Replace(\"abc\", \"b\", \"X\", 1, "
     "0), \"[\" & Replace(\"abc\", \"b\", \"X\", 4) & \"]\", Replace(\"AbAB\", \"ab\", \"x\", 1, -1, 1)\n"
     "Out.Echo InStr(\"hello\", \"l\"), InStr(4, \"hello\", \"l\"), InStr(6, \"hello\", \"l\"), InStr(\"hello\", "
     "\"\"), InStr(3, \"hello\", \"\"), InStr(\"\", \"a\"), InStr(\"aXa\", \"x\"), InStr(1, \"aXa\", \"x\", 1), "
     "IsNull(InStr(Null, \"a\")), InStr(2, \"abab\", \"ab\")\n"
     "Out.Echo \"[\" & Trim(\"  a b  \") & \"]\", \"[\" & LTrim(\"  a \") & \"]\", \"[\" & RTrim(\" a  \") & \"]\", "
     "\"[\" & Trim(\"    \") & \"]\", \"[\" & RTrim(\"\") & \"]\", IsNull(Trim(Null))\n"
     "Out.Echo UCase(\"abc-XYZ_{}`@\"), LCase(\"ABC-xyz[]@\"), UCase(Chr(233)) = Chr(233), LCase(Chr(201)) = Chr(201), "
     "UCase(12), LCase(True), IsNull(UCase(Null))\n"
     "Out.Echo Left(\"abc\", 2), Left(\"abc\", 5), \"[\" & Left(\"abc\", 0) & \"]\", Right(\"abc\", 2), Right(\"abc\", "
     "9), \"[\" & Right(\"abc\", 0) & \"]\", Left(12345, 2), Right(12345, 2)\n"
     "Dim e(): ReDim e(-1)\n"
     "Out.Echo \"[\" & Join(e, \",\") & \"]\", Join(Array(1, \"b\", 2.5, True), \"\"), Join(Array(\"a\", \"b\")), "
     "Join(Array(), \"-\") = \"\"\n"
     "On Error Resume Next\n"
     "x = Left(\"abc\", -1): Out.Echo Err.Number: Err.Clear\n"
     "x = Replace(\"abc\", \"b\", \"X\", 0): Out.Echo Err.Number: Err.Clear\n"
     "x = Replace(\"abc\", \"b\", \"X\", 1, -2): Out.Echo Err.Number: Err.Clear\n"
     "x = Split(\"abc\", \"b\", -2): Out.Echo Err.Number: Err.Clear\n"
     "x = InStr(0, \"abc\", \"b\"): Out.Echo Err.Number: Err.Clear\n"
     "x = Right(\"abc\", -1): Out.Echo Err.Number: Err.Clear\n",
     "a|b||c| 4 -1 0 a|b,,c,\n"
     "aXb|c a|b|c a|b<>c True\n"
     "||two||words| x\n"
     "bbbbbb aa caXc aXcabc abc abc [] xx\n"
     "3 4 0 1 3 0 0 2 True 3\n"
     "[a b] [a ] [ a] [] [] True\n"
     "ABC-XYZ_{}`@ abc-xyz[]@ True True 12 true True\n"
     "ab abc [] bc abc [] 12 45\n"
     "[] 1b2.5True a b True\n"
     "5\n"
     "5\n"
     "5\n"
     "5\n"
     "5\n"
     "5\n"},
    {"ArgumentsThatAreAlsoTheVariablesAssigned",
     "Class T\n"
     "  Public Text\n"
     "  Public Default Property Get Value(): Text = Text & \"!\": Value = Text: End Property\n"
     "End Class\n"
     "Sub Edit(ByRef s, ByRef t)\n"
     "  s = Mid(s, 2) & Replace(t, \"b\", \"B\")\n"
     "  t = Replace(s, \"c\", \"C\") & Mid(t, 1, 1)\n"
     "End Sub\n"
     "Sub Same(ByRef s)\n"
     "  s = Replace(s, \"a\", s)\n"
     "  s = Mid(s, 2, 3) & Mid(s, 1, 1)\n"
     "End Sub\n"
     "a = \"abc\": Edit a, a: Out.Echo a\n"
     "b = \"xab\": Same b: Out.Echo b\n"
     "Set o = New T: o.Text = \"ab\"\n"
     "Out.Echo Replace(o.Text, \"b\", o), o.Text\n"
     "Out.Echo Mid(o.Text, 1, 4) & Mid(o, 2), o.Text\n"
     "Out.Echo InStr(o.Text, o), o.Text, Len(Join(Split(o.Text, \"!\"), \"\")), Left(o.Text, 2) & UCase(o)\n"
     "s = \"abcdef\": Mid(s, 2, 3) = s: Out.Echo s\n",
     "bCaBCb\n"
     "xabx\n"
     "aab! ab!\n"
     "ab!b!! ab!!\n"
     "0 ab!!! 2 abAB!!!!\n"
     "aabcef\n"},
};
// In the second case a result must be complete before its target is overwritten. Edit a, a binds s
// and t to one variable: "abc" becomes "bc" & "aBc", then "bCaBC" & "b". Same turns "xab" into
// "xxabb", then "xab" & "x". Reading o appends "!" to its Text, so an argument already taken must
// keep its old value: Replace(o.Text, "b", o) searches "ab" while o gives "ab!", which makes
// "aab!". In InStr(o.Text, o) the text searched is "ab!!" and the text sought "ab!!!", hence 0.
// Mid(s, 2, 3) = s copies from the string it changes and gives "aabcef".
INSTANTIATE_TEST_SUITE_P(Text, MemberPaths, ::testing::ValuesIn(kText),
                         [](const auto& i) { return std::string(i.param.name); });

// Elements read and written with their indexes computed as integers where
// they can be: the conversions of other index values, and the errors.
const Case kElements[] = {
    {"IndexesComputedInPlaceAndTheirErrors",
     "Dim a(5), m(2, 3)\n"
     "For i = 0 To 5: a(i) = i * 10: Next\n"
     "For i = 0 To 2: For j = 0 To 3: m(i, j) = i & j: Next: Next\n"
     "j = 2: k = 32767\n"
     "Out.Echo a(j + 1), a(j - 2), a(j * 2 + 1), a(1.5), a(2.5), a(\"3\"), a(j \\ 2), a(j Mod 2), m(j, j + 1), m(j - "
     "1, 0)\n"
     "a(j + 1) = a(j + 1) + 1: m(j - 2, j + 1) = \"x\"\n"
     "Out.Echo a(3), m(0, 3)\n"
     "On Error Resume Next\n"
     "x = a(j + 4): Out.Echo \"past\", Err.Number: Err.Clear\n"
     "x = a(j - 3): Out.Echo \"below\", Err.Number: Err.Clear\n"
     "x = a(k + 1): Out.Echo \"long\", Err.Number: Err.Clear\n"
     "x = a(1 > 0): Out.Echo \"bool\", Err.Number: Err.Clear\n"
     "x = a(1 < 0): Out.Echo \"false\", x, Err.Number: Err.Clear\n"
     "x = a(Null): Out.Echo \"null\", Err.Number: Err.Clear\n"
     "x = m(j + 1, 0): Out.Echo \"dim\", Err.Number: Err.Clear\n"
     "x = m(1): Out.Echo \"count\", Err.Number: Err.Clear\n"
     "a(j + 4) = 1: Out.Echo \"store\", Err.Number: Err.Clear\n"
     "x = a(2147483647 + 1): Out.Echo \"double\", Err.Number: Err.Clear\n"
     "Function Grow(): ReDim Preserve a(20): Grow = 7: End Function\n"
     "x = a(Grow()): Out.Echo \"grown\", x, UBound(a), Err.Number\n",
     "30 0 50 20 20 30 10 0 23 10\n"
     "31 x\n"
     "past 9\n"
     "below 9\n"
     "long 9\n"
     "bool 9\n"
     "false 0 0\n"
     "null 94\n"
     "dim 9\n"
     "count 9\n"
     "store 9\n"
     "double 6\n"
     "grown 0 5 5\n"},
    {"ElementsOfFieldsAndOfValues",
     "Class H\n"
     "  Public Arr(3), Grid(1, 2)\n"
     "  Public Function Items(): Items = Array(\"p\", \"q\", \"r\"): End Function\n"
     "End Class\n"
     "Set h = New H\n"
     "For i = 0 To 3: h.Arr(i) = i * i: Next\n"
     "h.Grid(1, 2) = \"g\"\n"
     "Out.Echo h.Arr(2), h.Arr(3.4), h.Arr(\"1\"), h.Grid(1, 2), h.Items()(1), Split(\"a b c\")(2), Array(Array(1, 2), "
     "3)(0)(1)\n"
     "On Error Resume Next\n"
     "x = h.Arr(4): Out.Echo Err.Number: Err.Clear\n"
     "x = h.Arr(-1): Out.Echo Err.Number: Err.Clear\n"
     "x = h.Arr(1, 1): Out.Echo Err.Number: Err.Clear\n"
     "x = h.Grid(1): Out.Echo Err.Number: Err.Clear\n"
     "x = h.Arr(Null): Out.Echo Err.Number: Err.Clear\n"
     "x = h.Arr(\"x\"): Out.Echo Err.Number: Err.Clear\n"
     "x = Split(\"\")(0): Out.Echo Err.Number: Err.Clear\n",
     "4 9 1 g q c 2\n"
     "9\n"
     "9\n"
     "9\n"
     "9\n"
     "94\n"
     "13\n"
     "9\n"},
};
// Index values round halves to the even number, so a(1.5) and a(2.5) both read a(2), which is 20.
// True is -1 and falls below the lower bound (9), while False is 0 and reads the first element.
// With k = 32767, k + 1 widens to the Long 32768 and must fail as out of range, not wrap to a
// negative Integer. 2147483647 + 1 becomes a Double too large for an index, so it gives 6 and not
// 9. A failed read leaves x alone: the 0 printed after "grown" is still the one read by a(1 < 0).
INSTANTIATE_TEST_SUITE_P(Elements, MemberPaths, ::testing::ValuesIn(kElements),
                         [](const auto& i) { return std::string(i.param.name); });

// A method's names bound on one instance of its class and taken over on
// another (its fields then the other's): instances taken in turn or made
// in a loop, a method of one instance running one of another, and what may
// change a name's meaning in between.
const Case kOtherInstances[] = {
    {"ExecuteGlobalAddsGlobalsOfAFieldsNameAndAnotherName",
     "Class Acc\n"
     "  Private total, count\n"
     "  Public Sub Init(t): total = t: count = 0: End Sub\n"
     "  Public Sub Add(n): total = total + n: count = count + 1: End Sub\n"
     "  Public Function Show(): Show = total & \"/\" & count & \"/\" & extra: End Function\n"
     "End Class\n"
     "Set a = New Acc: a.Init 10\n"
     "Set b = New Acc: b.Init 20\n"
     "For i = 1 To 3: a.Add i: b.Add i * 2: Next\n"
     "Out.Echo a.Show(), b.Show()\n"
     "ExecuteGlobal \"Dim total, extra: total = 99: extra = 5\"\n"
     "For i = 1 To 2: a.Add 1: b.Add 1: Next\n"
     "Out.Echo a.Show(), b.Show(), total\n",
     "16/3/ 32/3/\n"
     "18/5/5 34/5/5 99\n"},
    {"TwoClassesWithAFieldOfOneNameCalledAlternately",
     "Class P\n"
     "  Private v\n"
     "  Public Sub SetV(x): v = x: End Sub\n"
     "  Public Function Get2(): Get2 = \"P\" & v: End Function\n"
     "  Public Function Both(q): Both = Get2() & q.Get2() & v: End Function\n"
     "End Class\n"
     "Class Q\n"
     "  Private v\n"
     "  Public Sub SetV(x): v = x * 10: End Sub\n"
     "  Public Function Get2(): Get2 = \"Q\" & v: End Function\n"
     "End Class\n"
     "Set p1 = New P: Set p2 = New P: Set q1 = New Q\n"
     "p1.SetV 1: p2.SetV 2: q1.SetV 3\n"
     "s = \"\"\n"
     "For Each o In Array(p1, q1, p2, q1, p1)\n"
     "  s = s & o.Get2() & \" \"\n"
     "Next\n"
     "Out.Echo s\n"
     "Out.Echo p1.Both(p2), p2.Both(q1), p1.Both(p1)\n",
     "P1 Q30 P2 Q30 P1 \n"
     "P1P21 P2Q302 P1P11\n"},
    {"MethodsOnNewInstancesMadeInALoopAndOnOthersFromInside",
     "Class Node\n"
     "  Private val, nxt\n"
     "  Public Sub Init(v, n): val = v: Set nxt = n: End Sub\n"
     "  Public Function Sum()\n"
     "    If nxt Is Nothing Then\n"
     "      Sum = val\n"
     "    Else\n"
     "      Sum = val + nxt.Sum() * 2 + val\n"
     "    End If\n"
     "  End Function\n"
     "  Public Sub Bump(n): val = val + n: If Not nxt Is Nothing Then nxt.Bump n + 1: val = val * 2\n"
     "  End Sub\n"
     "End Class\n"
     "Set head = Nothing\n"
     "t = 0\n"
     "For i = 1 To 6\n"
     "  Set head = New Node\n"
     "  head.Init i, Nothing\n"
     "  t = t + head.Sum()\n"
     "Next\n"
     "Out.Echo t\n"
     "Set head = Nothing\n"
     "For i = 1 To 4\n"
     "  Set n = New Node: n.Init i, head: Set head = n\n"
     "Next\n"
     "Out.Echo head.Sum()\n"
     "head.Bump 1\n"
     "Out.Echo head.Sum()\n",
     "21\n"
     "44\n"
     "180\n"},
    {"ExecuteMakesALocalOfAFieldsName",
     "Class Box\n"
     "  Private total\n"
     "  Public Sub Init(t): total = t: End Sub\n"
     "  Public Function Peek(makeLocal)\n"
     "    If makeLocal Then Execute \"Dim total: total = 7\"\n"
     "    total = total + 1\n"
     "    Peek = total\n"
     "  End Function\n"
     "  Public Function Field(): Field = total: End Function\n"
     "End Class\n"
     "Set a = New Box: a.Init 100\n"
     "Set b = New Box: b.Init 200\n"
     "Out.Echo a.Peek(False), b.Peek(True), a.Peek(True), b.Peek(False), a.Peek(False)\n"
     "Out.Echo a.Field(), b.Field()\n",
     "101 8 8 201 102\n"
     "102 201\n"},
    {"PropertyLetOfTheOwnClassAssignedByName",
     "Class Item\n"
     "  Private mQty, mLog\n"
     "  Public Property Get Qty: Qty = mQty: End Property\n"
     "  Public Property Let Qty(v)\n"
     "    If v < 0 Then v = 0\n"
     "    mQty = v: mLog = mLog & v & \",\"\n"
     "  End Property\n"
     "  Public Property Get Only: Only = 1: End Property\n"
     "  Public Property Let Checked(ByVal v)\n"
     "    If v > 100 Then Err.Raise 6\n"
     "    mQty = v\n"
     "  End Property\n"
     "  Public Sub Take(n): Qty = Qty - n: End Sub\n"
     "  Public Sub Fill(n): x = n + 1: Qty = x: Qty = Qty & \"\": End Sub\n"
     "  Public Function Try(n)\n"
     "    On Error Resume Next\n"
     "    Checked = n\n"
     "    Try = Err.Number & \":\" & mQty\n"
     "    Only = 5\n"
     "    Try = Try & \":\" & Err.Number\n"
     "  End Function\n"
     "  Public Property Get Log: Log = mLog: End Property\n"
     "End Class\n"
     "Set a = New Item: Set b = New Item\n"
     "a.Fill 9: b.Fill 4\n"
     "For i = 1 To 3: a.Take 2: b.Take 3: Next\n"
     "Out.Echo a.Qty, b.Qty, TypeName(a.Qty), a.Log, b.Log\n"
     "Out.Echo a.Try(50), a.Try(500), b.Try(7)\n",
     "4 0 Double 10,10,8,6,4, 5,5,2,0,0,\n"
     "0:50:450 6:50:450 0:7:450\n"},
    {"OwnPropertiesComputedInPlaceByName",
     "Class Cell\n"
     "  Private mV, mW\n"
     "  Public Property Get V: V = mV: End Property\n"
     "  Public Property Let V(x): mV = x: End Property\n"
     "  Public Property Get Twice: Twice = mV * 2: End Property\n"
     "  Public Property Let Both(x): mV = x: mW = mV + 1: End Property\n"
     "  Public Property Get W: W = mW: End Property\n"
     "  Public Sub Run()\n"
     "    V = 16384: a = Twice: b = TypeName(Twice)\n"
     "    V = \"7\": c = Twice & TypeName(Twice) & TypeName(V)\n"
     "    V = Null: d = TypeName(Twice) & TypeName(V)\n"
     "    V = 2147483647: e = Twice & TypeName(Twice)\n"
     "    Both = 5: f = V & W\n"
     "    Both = \"4\": g = V & W & TypeName(W)\n"
     "    Out.Echo a, b, c, d, e, f, g\n"
     "  End Sub\n"
     "  Public Sub Objects(o)\n"
     "    On Error Resume Next\n"
     "    V = o\n"
     "    h = Err.Number & TypeName(mV): Err.Clear\n"
     "    Set mV = o\n"
     "    i = TypeName(V) & Err.Number: Err.Clear\n"
     "    j = Twice & Err.Number: Err.Clear\n"
     "    Out.Echo h, i, j\n"
     "  End Sub\n"
     "  Public Property Get Value: Value = 42: End Property\n"
     "End Class\n"
     "Set c1 = New Cell: Set c2 = New Cell\n"
     "c1.Run: c2.Run\n"
     "c1.Objects c2\n"
     "c2.Objects New RegExp\n",
     "32768 Long 14DoubleString NullNull 4294967294Double 56 45Double\n"
     "32768 Long 14DoubleString NullNull 4294967294Double 56 45Double\n"
     "438String  \n"
     "438String  \n"},
};
// Node's chain is 4, 3, 2, 1 and each Sum is twice its value plus twice the next Sum: 1, 6, 18,
// 44. The outer val is read again after nxt.Sum() returns, so it must still be the caller's field.
// Bump 1 makes every val 5, and the doubling belongs to the one-line If, so the last node stays 5
// while the others become 10: 5, 30, 80, 180. In the Execute case b.Peek(True) works on a local 7
// and prints 8, leaving the field at 200 for the 201 that follows. A name bound to a field earlier
// must therefore be looked up again.
INSTANTIATE_TEST_SUITE_P(OtherInstances, MemberPaths, ::testing::ValuesIn(kOtherInstances),
                         [](const auto& i) { return std::string(i.param.name); });

// Keeper.Keep o holds an object across a Reset; Keeper.Give returns it.
class Keeper : public vbscript::Object {
public:
    std::string TypeName() const override { return "Keeper"; }
    // The kind of call is left unnamed and ignored, so members are chosen by name alone and Give
    // answers however the script asks for it. The comparison uses the lower-case form of the name
    // because VBScript names do not depend on case: the literals below must stay in lower case to
    // match.
    Variant Invoke(const MemberName& name, InvokeKind, ArgList& args) override {
        // The count is tested together with the name, which makes args[0] valid in the branch.
        // Keep with no argument or with two falls through to the 438 at the end, not to a 450 for
        // a wrong count.
        if (name.lower == "keep" && args.size() == 1) {
            // Stores a Variant of its own in place of the pointer to the argument, which belongs
            // to the call. That is what lets the value outlast the script's variable k, and a
            // second Keep replaces the first value.
            kept = *args[0];
            // Keep has no result: the empty braces return a default Variant, and the script calls
            // it as a statement.
            return {};
        }
        // Gives a copy, so the member keeps its hold and Give can be asked again. Arguments are
        // not counted here, and before a Keep the result is just a default Variant, so the order
        // Keep, Reset, Give matters to the test.
        if (name.lower == "give") return kept;
        // Ends every path that matched no member. Control must not come back from Raise, since
        // Invoke has no return value to give after it. The number is the one the tables above
        // expect for a member that does not exist.
        vbscript::Raise(438);
    }
    // Public so that the test can empty it from C++ once the scripts are done. Between Reset and
    // that point it is what carries the old instance over to the new code.
    Variant kept;
};

// An instance of a class from before a Reset reached by new code: its class
// is gone, so each kind of member call refuses it (424) instead of looking
// in it.
TEST(MemberPathsReset, AnInstanceFromBeforeAResetIsRefused) {
    // The test holds its own reference, because it needs the object after the scripts have run.
    // Being declared before the control, keeper and out are destroyed after it, so they remain
    // valid for as long as the control may use them.
    vbscript::Ref<Keeper> keeper(new Keeper);
    vbscript::Ref<script_output::Printer> out(new script_output::Printer);
    // One control runs both scripts. A second control would not do, as the case is about an
    // instance whose class was dropped by a Reset of the control that made it.
    vbscript::ScriptControl sc;
    // Both names are added once, before the Reset, and the second script uses them again with no
    // further AddObject. The test therefore also relies on Reset leaving added objects in place.
    sc.AddObject("Keeper", keeper);
    sc.AddObject("Out", out);
    // This class has both V and M, so each of the four uses made later would be valid before the
    // Reset, and only the Reset can explain their refusal. ASSERT ends the test here on failure,
    // since without a kept instance the second half would check nothing.
    ASSERT_TRUE(sc.AddCode("Class K\nPublic V\nPublic Sub M(): End Sub\nEnd Class\n"
                           "Set k = New K: k.V = 1: Keeper.Keep k"))
        << sc.Error().Description;
    // Drops the class K and the global k of the first script. The instance itself must live on
    // through the keeper: without the Keep before this line there would be nothing left to reach
    // from the new code.
    sc.Reset();
    // The new class has the old name but no M, so an instance wrongly matched by name would read V
    // without an error and give 438 for M, and neither prints 424. The four uses are a read, a
    // write, a call as a statement and a call for its value. On Error Resume Next comes after Set
    // o, so a failing Give stops the script and fails the ASSERT instead of being passed over. The
    // last line makes an instance of the new K to show that the name itself works again.
    ASSERT_TRUE(sc.AddCode("Class K\nPublic V\nEnd Class\nSet o = Keeper.Give\nOn Error Resume Next\n"
                           "x = o.V: Out.Echo Err.Number: Err.Clear\n"
                           "o.V = 2: Out.Echo Err.Number: Err.Clear\n"
                           "o.M: Out.Echo Err.Number: Err.Clear\n"
                           "x = o.M(): Out.Echo Err.Number: Err.Clear\n"
                           "Set n = New K: n.V = 3: Out.Echo n.V"))
        << sc.Error().Description;
    // Err is cleared after each of the four uses, so each 424 is that line's own error and not one
    // left from before. The final 3 is the field of the new instance. EXPECT, unlike ASSERT, lets
    // the test go on after a mismatch, so the line below still runs.
    EXPECT_EQ(out->text, "424\n424\n424\n424\n3\n");
    // Lets go of the old instance while the control still exists. Without this line the keeper,
    // destroyed after sc, would hold the instance until the control that made it was gone.
    keeper->kept = Variant();
}

} // namespace member_paths
