// Default members called with arguments that are calls (an element of an
// array, a function's value, a built-in's) from compiled bodies: the
// arguments passed as the tree passes them (an element by reference, its
// array pinned while the member runs), the variable read once they are
// evaluated, and what the member raises resumed by the caller.
#include <gtest/gtest.h>

#include <string>

#include "ScriptOutput.h"

namespace default_member_calls {

using script_output::Case;

class DefaultMemberCalls : public ::testing::TestWithParam<Case> {};

TEST_P(DefaultMemberCalls, Prints) {
    EXPECT_EQ(script_output::PrintedOnLargeStack(GetParam().code, true), GetParam().out) << GetParam().code;
}

const Case kCases[] = {
    {"DictionaryItems",
     // a dictionary's item by a key that is an element of a global's, a local's, a field's or
     // a two-index array, a function's value or a built-in's; a missing key added; an object item
     "Class Store\n"
     "  Private items, keys(1)\n"
     "  Public Sub Init(a, b)\n"
     "    Set items = CreateObject(\"Scripting.Dictionary\")\n"
     "    keys(0) = a: keys(1) = b\n"
     "    items(a) = \"first\": items(b) = \"second\"\n"
     "  End Sub\n"
     "  Public Function Both()\n"
     "    Dim i\n"
     "    For i = 1 To 0 Step -1: Both = Both & items(keys(i)) & \";\": Next\n"
     "  End Function\n"
     "End Class\n"
     "Function KeyOf(i)\n"
     "  KeyOf = keys(i Mod 3)\n"
     "End Function\n"
     "Dim keys(2), grid(1, 1), d, s\n"
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "keys(0) = \"a\": keys(1) = 1: keys(2) = \"c\"\n"
     "grid(1, 0) = \"c\"\n"
     "d(\"a\") = 10: d(1) = 20: d(\"c\") = 30: d(\"1\") = 40\n"
     "Set d(\"obj\") = New Store\n"
     "Set implicitD = d\n"
     "Sub Main\n"
     "  Dim i, loc(1), o\n"
     "  loc(0) = \"a\": loc(1) = \"new\"\n"
     "  For i = 0 To 2: s = s & d(keys(i)) & \",\": Next\n"
     "  s = s & d(loc(0)) & d(grid(1, 0)) & \"[\" & d(loc(1)) & \"]\" & d.Count\n"
     "  s = s & \" \" & d(CStr(1)) & d(CInt(\"1\")) & d(KeyOf(4)) & implicitD(keys(2))\n"
     "  Set o = d(Trim(\" obj \"))\n"
     "  o.Init keys(0), keys(2)\n"
     "  s = s & \" \" & o.Both() & TypeName(d(Trim(\"obj\")))\n"
     "  Out.Echo s\n"
     "End Sub\n"
     "Main\n",
     "10,20,30,1030[]6 40202030 second;first;Store\n"},
    {"ClassDefaultMembers",
     // a class's default Function and Property Get: an element passed by reference written,
     // one in parentheses or ByVal not; a name and an element by reference beside it
     "Class Box\n"
     "  Public calls\n"
     "  Public Default Function Item(k)\n"
     "    calls = calls & k & \";\"\n"
     "    k = k & \"!\"\n"
     "    Item = \"<\" & k & \">\"\n"
     "  End Function\n"
     "End Class\n"
     "Class Pair\n"
     "  Public Default Property Get Item(ByVal k, j)\n"
     "    k = \"x\": j = j + 1\n"
     "    Item = k & j\n"
     "  End Property\n"
     "End Class\n"
     "Dim keys(2), grid(1, 1), b, n, s\n"
     "Sub Main\n"
     "  Dim i, loc(1)\n"
     "  keys(0) = \"a\": keys(1) = 1: keys(2) = \"c\"\n"
     "  loc(1) = \"z\"\n"
     "  Set b = New Box\n"
     "  For i = 0 To 1: s = s & b(keys(i)) & keys(i) & \" \": Next\n"
     "  s = s & b(loc(1)) & loc(1) & \" \" & b((keys(2))) & keys(2) & \" \" & b(keys(2) & \"\") & keys(2) & \" \" & "
     "b.calls\n"
     "  Set b = New Pair\n"
     "  n = 5\n"
     "  s = s & \" \" & b(keys(0), n) & keys(0) & n & \" \" & b(n, grid(0, 1)) & grid(0, 1) & n\n"
     "  Out.Echo s\n"
     "End Sub\n"
     "Main\n",
     "<a!>a! <1!>1! <z!>z! <c!>c <c!>c a;1;z;c;c; x6a!6 x116\n"},
    {"RegExpMatches",
     // a match collection's item at an element's index; one past the end raising
     "Dim at(1), ms, s\n"
     "Sub Main\n"
     "  Dim re, i, m\n"
     "  Set re = New RegExp\n"
     "  re.Global = True\n"
     "  re.Pattern = \"[a-z]\\d+\"\n"
     "  Set ms = re.Execute(\"a1 b22 c333\")\n"
     "  at(0) = 2: at(1) = 0\n"
     "  For i = 0 To 1\n"
     "    Set m = ms(at(i))\n"
     "    s = s & m.Value & \"@\" & m.FirstIndex & \" \" & ms(at(i)).Length & \" \"\n"
     "  Next\n"
     "  On Error Resume Next\n"
     "  Set m = ms(at(0) + 5)\n"
     "  s = s & Err.Number\n"
     "  Out.Echo s\n"
     "End Sub\n"
     "Main\n",
     "c333@7 4 a1@0 2 5\n"},
    {"ReadAfterArguments",
     // the variable read after its arguments are: an argument that Sets it anew, makes it an
     // array, or runs ExecuteGlobal, which changes what names mean
     "Class Box\n"
     "  Public tag\n"
     "  Public Default Function Item(k): Item = tag & \":\" & k: End Function\n"
     "End Class\n"
     "Dim arr(2), o, second, log, s\n"
     "Function Swap(x)\n"
     "  log = log & \"swap;\"\n"
     "  Set o = second\n"
     "  Swap = x\n"
     "End Function\n"
     "Function ToArray(x)\n"
     "  o = Array(\"p\", \"q\", \"r\")\n"
     "  ToArray = x\n"
     "End Function\n"
     "Function Declares(x)\n"
     "  ExecuteGlobal \"Dim made\" & x & \": Set o = second\"\n"
     "  Declares = x\n"
     "End Function\n"
     "Sub Main\n"
     "  Dim i\n"
     "  Set o = New Box: o.tag = \"first\"\n"
     "  Set second = New Box: second.tag = \"second\"\n"
     "  arr(0) = 0: arr(1) = 1: arr(2) = 2\n"
     "  s = o(Swap(arr(1))) & \" \" & log\n"
     "  Set o = CreateObject(\"Scripting.Dictionary\")\n"
     "  o.Add 2, \"two\"\n"
     "  s = s & \" \" & o(ToArray(arr(2))) & TypeName(o)\n"
     "  For i = 0 To 2\n"
     "    Set o = CreateObject(\"Scripting.Dictionary\")\n"
     "    o(i) = \"d\" & i\n"
     "    Set second = New Box: second.tag = \"box\" & i\n"
     "    If i = 1 Then s = s & \" \" & o(Declares(arr(i))) & made1 Else s = s & \" \" & o(Swap(arr(i)))\n"
     "  Next\n"
     "  Out.Echo s\n"
     "End Sub\n"
     "Main\n",
     "second:1 swap; rVariant() box0:0 box1:1 box2:2\n"},
    {"ErrorsInsideAndNoDefault",
     // resumed by the caller: no default member (438), Nothing (91), no object (13), a wrong
     // count (450), a ReDim of the pinned array inside (10, the array free after), an error raised
     // after the member wrote its argument
     "Class NoDefault\n"
     "  Public v\n"
     "End Class\n"
     "Class Grower\n"
     "  Public Default Function Item(k)\n"
     "    k = \"in\"\n"
     "    ReDim arr(5)\n"
     "    k = \"after\"\n"
     "    Item = \"done\"\n"
     "  End Function\n"
     "End Class\n"
     "Class Raiser\n"
     "  Public Default Function Item(k)\n"
     "    k = \"touched\" & k\n"
     "    Err.Raise 5\n"
     "    Item = \"never\"\n"
     "  End Function\n"
     "End Class\n"
     "Dim arr(), o, r, s\n"
     "Sub Main\n"
     "  Dim i\n"
     "  ReDim arr(2)\n"
     "  arr(0) = 0: arr(1) = 1: arr(2) = 2\n"
     "  On Error Resume Next\n"
     "  Set o = New NoDefault\n"
     "  r = \"kept\": r = o(arr(0)): s = s & Err.Number & r & \" \": Err.Clear\n"
     "  Set o = Nothing\n"
     "  r = o(arr(0)): s = s & Err.Number & r & \" \": Err.Clear\n"
     "  o = 5\n"
     "  r = o(arr(0)): s = s & Err.Number & r & \" \": Err.Clear\n"
     "  Set o = CreateObject(\"Scripting.Dictionary\")\n"
     "  r = o(arr(0), arr(1)): s = s & Err.Number & r & \" \": Err.Clear\n"
     "  Set o = New Grower\n"
     "  r = o(arr(1)): s = s & Err.Number & r & arr(1) & UBound(arr) & \" \": Err.Clear\n"
     "  ReDim arr(3): s = s & Err.Number & UBound(arr) & \" \": arr(1) = 1: arr(2) = 2\n"
     "  Set o = New Raiser\n"
     "  For i = 0 To 2\n"
     "    r = o(arr(i)): s = s & Err.Number & r & arr(i) & \" \": Err.Clear\n"
     "  Next\n"
     "  ReDim Preserve arr(1): s = s & Err.Number & UBound(arr)\n"
     "  Out.Echo s\n"
     "End Sub\n"
     "Main\n",
     "438kept 91kept 13kept 450kept 10keptin2 03 5kepttouched 5kepttouched1 5kepttouched2 01\n"},
};
INSTANTIATE_TEST_SUITE_P(Cases, DefaultMemberCalls, ::testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace default_member_calls
