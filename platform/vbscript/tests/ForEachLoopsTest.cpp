// For Each loops: each case's statements run as a procedure's body, at a
// unit's top level and inside a block of the top level (where the syntax
// tree runs them), each printing the same: the collection evaluated once,
// its elements as they were when the loop began, Exit For, errors under On
// Error Resume Next, the arrays a loop holds given back on every way out.
#include <gtest/gtest.h>

#include <string>

#include "ScriptOutput.h"

namespace for_each_loops {

// procs: declarations before the statements (procedures, classes, globals);
// body: the statements; out: what they print.
struct Loop {
    const char* name;
    const char* procs;
    const char* body;
    const char* out;
};

// The body with procs before it, as a Sub's body, at the top level and
// within `If True Then` at the top level; each form puts the body's lines
// at the same line numbers.
std::string AsSub(const Loop& l) { return std::string(l.procs) + "Sub Main()\n" + l.body + "End Sub\nMain\n"; }
std::string AtTop(const Loop& l) { return std::string(l.procs) + "'\n" + l.body; }
std::string InBlock(const Loop& l) { return std::string(l.procs) + "If True Then\n" + l.body + "End If\n"; }

class ForEachLoop : public ::testing::TestWithParam<Loop> {};

TEST_P(ForEachLoop, PrintsAlikeInEveryForm) {
    const Loop& l = GetParam();
    for (const std::string& code : {AsSub(l), AtTop(l), InBlock(l)})
        EXPECT_EQ(script_output::Printed(code.c_str(), nullptr, true), l.out) << code;
}

const Loop kLoops[] = {
    // Elements in their order (an array of two dimensions first index
    // fastest), of every type, an Integer sum going on as a Long, nothing
    // run over an empty array; the variable Empty after the last.
    {"ArrayElements", "",
     "Dim a(2, 1), i, x, s, t\n"
     "For i = 0 To 5: a(i Mod 3, i \\ 3) = i: Next\n"
     "For Each x In a: s = s & x & \",\": Next\n"
     "Out.Echo s, TypeName(x)\n"
     "s = \"\"\n"
     "For Each x In Array(1, \"two\", 3.5, Null, Empty, True, CInt(2)): s = s & TypeName(x) & \" \": Next\n"
     "Out.Echo s\n"
     "For Each x In Array(CInt(32767), CInt(1)): t = t + x: Next\n"
     "Out.Echo t, TypeName(t)\n"
     "x = 7: s = \"none\"\n"
     "For Each x In Array(): s = \"ran\": Next\n"
     "Out.Echo s, IsEmpty(x)\n"
     "For Each x In Split(\"p q r\"): s = s & x: Next\n"
     "Out.Echo s\n",
     "0,1,2,3,4,5, Empty\nInteger String Double Null Empty Boolean Integer \n32768 Long\nnone True\nnonepqr\n"},
    // Exit For leaves the variable at its element and ends only its own
    // loop, also from a With block and a Select Case.
    {"ExitFor", "Class C\n  Public v\nEnd Class\n",
     "Dim x, y, s, c\n"
     "Set c = New C\n"
     "For Each x In Array(1, 2, 3)\n"
     "  For Each y In Array(\"a\", \"b\", \"c\")\n"
     "    If y = \"b\" And x = 2 Then Exit For\n"
     "    s = s & x & y & \" \"\n"
     "  Next\n"
     "  s = s & \"[\" & y & \"] \"\n"
     "Next\n"
     "Out.Echo s & TypeName(x)\n"
     "For Each x In Array(5, 6, 7)\n"
     "  With c\n"
     "    .v = .v & x\n"
     "    If x = 6 Then Exit For\n"
     "  End With\n"
     "Next\n"
     "Out.Echo c.v, x\n"
     "For Each x In Array(8, 9, 10)\n"
     "  Select Case x\n"
     "  Case 9: Exit For\n"
     "  End Select\n"
     "Next\n"
     "Out.Echo x\n"
     "For i = 1 To 3\n"
     "  For Each x In Array(1, 2)\n"
     "    If i = 2 Then Exit For\n"
     "  Next\n"
     "  s = s & i\n"
     "Next\n"
     "Out.Echo Right(s, 3), i\n",
     "1a 1b 1c [] 2a [b] 3a 3b 3c [] Empty\n56 6\n9\n123 4\n"},
    // The elements are those the array had when the loop began; the loop's
    // variable is a copy of each; an element passed by reference; ReDim and
    // Erase of the array are refused while the loop runs.
    {"ArraySnapshotAndLock", "Sub Twice(v)\n  v = v * 2\nEnd Sub\n",
     "Dim a, b, x, s\n"
     "a = Array(1, 2, 3, 4)\n"
     "On Error Resume Next\n"
     "For Each x In a\n"
     "  a(3) = 7\n"
     "  x = x * 10\n"
     "  s = s & x & \" \"\n"
     "Next\n"
     "Out.Echo s & Join(a, \",\")\n"
     "s = \"\"\n"
     "For Each x In a\n"
     "  Twice x\n"
     "  Twice a(0)\n"
     "  s = s & x & \"/\" & a(0) & \" \"\n"
     "Next\n"
     "Out.Echo s\n"
     "b = Array(1, 2)\n"
     "s = \"\"\n"
     "For Each x In b\n"
     "  ReDim Preserve b(5)\n"
     "  s = s & Err.Number & \" \"\n"
     "  Err.Clear\n"
     "  Erase b\n"
     "  s = s & Err.Number & \" \"\n"
     "  Err.Clear\n"
     "Next\n"
     "ReDim Preserve b(3)\n"
     "Out.Echo s & UBound(b), Err.Number\n",
     "10 20 30 40 1,2,3,7\n2/2 4/4 6/8 14/16 \n10 10 10 10 3 0\n"},
    // A dictionary's keys as they were when the loop began: one added is
    // not met, one removed still is; its Items; an empty one.
    {"Dictionaries", "",
     "Dim d, k, s\n"
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "d.Add \"a\", 1: d.Add \"b\", 2: d.Add \"c\", 3\n"
     "For Each k In d\n"
     "  If k = \"a\" Then d.Add \"z\", 26: d.Remove \"b\"\n"
     "  s = s & k & \"=\" & d(k) & \" \"\n"
     "Next\n"
     "Out.Echo s & d.Count, Join(d.Keys, \",\"), IsEmpty(k)\n"
     "s = \"\"\n"
     "For Each k In d.Items\n"
     "  s = s & k & \",\"\n"
     "  d.RemoveAll\n"
     "Next\n"
     "Out.Echo s, d.Count\n"
     "k = 1: s = \"none\"\n"
     "For Each k In d: s = \"ran\": Next\n"
     "Out.Echo s, IsEmpty(k)\n"
     "d.Add 2, \"two\": d.Add 1.5, \"x\"\n"
     "For Each k In d: s = s & TypeName(k) & d(k): Next\n"
     "Out.Echo s\n",
     "a=1 b= c=3 4 a,c,z,b True\n1,3,26,, 0\nnone True\nnoneIntegertwoDoublex\n"},
    // What is no collection raises 451 (Nothing 91, an instance of a class
    // 451) before the variable is set; under On Error Resume Next the loop
    // is passed over.
    {"NoCollection", "Class K\nEnd Class\n",
     "Dim x, n, v, o\n"
     "On Error Resume Next\n"
     "For Each v In Array(5, \"abc\", Empty, Null, 2.5)\n"
     "  Err.Clear\n"
     "  n = 0: x = 99\n"
     "  For Each x In v\n"
     "    n = n + 1\n"
     "  Next\n"
     "  Out.Echo TypeName(v), Err.Number, n, x\n"
     "Next\n"
     "Err.Clear\n"
     "For Each x In Nothing: n = 1: Next\n"
     "Out.Echo Err.Number, n\n"
     "Err.Clear\n"
     "Set o = New K\n"
     "For Each x In o: n = 2: Next\n"
     "Out.Echo Err.Number, n\n",
     "Integer 451 0 99\nString 451 0 99\nEmpty 451 0 99\nNull 451 0 99\nDouble 451 0 99\n91 0\n451 0\n"},
    // Errors in the body go on with the next statement (after an If whose
    // condition failed, into the next element after the last statement);
    // one in the collection passes the loop over.
    {"ErrorsResumed", "",
     "Dim x, s, y\n"
     "On Error Resume Next\n"
     "For Each x In Array(1, 0, 2)\n"
     "  y = 10 \\ x\n"
     "  s = s & x & \">\" & y & \"(\" & Err.Number & \") \"\n"
     "  Err.Clear\n"
     "  If 10 \\ x > 3 Then s = s & \"big \" Else s = s & \"small \"\n"
     "  y = Empty\n"
     "Next\n"
     "Out.Echo s\n"
     "s = \"\"\n"
     "For Each x In Array(2, 0, 5)\n"
     "  s = s & x\n"
     "  y = 1 \\ x\n"
     "Next\n"
     "Out.Echo s, Err.Number, x\n"
     "Err.Clear\n"
     "s = \"before\"\n"
     "For Each x In CInt(\"z\"): s = \"ran\": Next\n"
     "Out.Echo s, Err.Number, IsEmpty(x)\n",
     "1>10(0) big 0>(11) 2>5(11) big \n205 11 \nbefore 13 True\n"},
    // The collection is evaluated once, before the variable is found (an
    // undeclared one under Option Explicit is 500 after it).
    {"EvaluatedOnceFirst",
     "Option Explicit\nDim log\nFunction Items()\n  log = log & \"i\"\n  Items = Array(1, 2, 3)\nEnd Function\n",
     "Dim x\n"
     "For Each x In Items()\n"
     "  log = log & x\n"
     "Next\n"
     "Out.Echo log\n"
     "On Error Resume Next\n"
     "For Each undeclared In Items(): log = log & \"ran\": Next\n"
     "Out.Echo log, Err.Number\n",
     "i123\ni123i 500\n"},
    // The variable a global, an implicit name, the function's own value, a
    // field of the instance.
    {"Variables",
     "Dim g, s\n"
     "Function Pick(a)\n  For Each Pick In a\n    If Pick > 2 Then Exit For\n  Next\nEnd Function\n"
     "Class Bag\n  Private items, last\n  Public Sub Fill(): items = Array(\"x\", \"y\"): End Sub\n"
     "  Public Function All()\n    For Each last In items\n      All = All & last\n    Next\n"
     "    All = All & IsEmpty(last)\n  End Function\nEnd Class\n",
     "For Each g In Array(1, 2, 3)\n"
     "  s = s & g\n"
     "  If g = 2 Then Exit For\n"
     "Next\n"
     "Out.Echo s, g\n"
     "For Each impl In Array(\"p\", \"q\")\n"
     "  s = s & impl\n"
     "Next\n"
     "Out.Echo s, IsEmpty(impl)\n"
     "Out.Echo Pick(Array(1, 3, 5)), IsEmpty(Pick(Array(1)))\n"
     "Dim b\n"
     "Set b = New Bag\n"
     "b.Fill\n"
     "Out.Echo b.All()\n",
     "12 2\n12pq True\n3 True\nxyTrue\n"},
    // The array is given back (ReDim allowed again) after Exit Function,
    // an error that leaves the procedure, Exit Sub from a With block, Exit
    // Do, Exit For.
    {"ArrayGivenBack",
     "Dim a, log\n"
     "Class C\nEnd Class\n"
     "Function FirstBig(n)\n  Dim x\n  For Each x In a\n    If x > n Then FirstBig = x: Exit Function\n  Next\n"
     "  FirstBig = -1\nEnd Function\n"
     "Sub Fails()\n  Dim x\n  For Each x In a\n    log = log & x\n    If x = 2 Then Err.Raise 5\n  Next\nEnd Sub\n"
     "Sub Leaves()\n  Dim x\n  For Each x In a\n    With New C\n      If x = 1 Then Exit Sub\n    End With\n  Next\n"
     "End Sub\n",
     "a = Array(1, 2, 3)\n"
     "Out.Echo FirstBig(1)\n"
     "ReDim Preserve a(3)\n"
     "Out.Echo UBound(a)\n"
     "On Error Resume Next\n"
     "Fails\n"
     "Out.Echo log, Err.Number\n"
     "Err.Clear\n"
     "ReDim Preserve a(4)\n"
     "Out.Echo UBound(a), Err.Number\n"
     "Leaves\n"
     "ReDim Preserve a(5)\n"
     "Out.Echo UBound(a), Err.Number\n"
     "Dim x, n\n"
     "Do\n"
     "  For Each x In a\n"
     "    n = n + 1\n"
     "    If n = 2 Then Exit Do\n"
     "  Next\n"
     "Loop\n"
     "ReDim Preserve a(5)\n"
     "Out.Echo n, x, UBound(a), Err.Number\n"
     "Do While n < 9\n"
     "  For Each x In a\n"
     "    n = n + 1\n"
     "    With New C\n"
     "      If n = 4 Then Exit Do\n"
     "    End With\n"
     "  Next\n"
     "Loop\n"
     "ReDim Preserve a(6)\n"
     "Out.Echo n, UBound(a), Err.Number\n"
     "For Each x In a\n"
     "  If x = 2 Then Exit For\n"
     "Next\n"
     "ReDim a(1)\n"
     "Out.Echo x, UBound(a), Err.Number\n",
     "2\n3\n12 5\n4 0\n5 0\n2 2 5 0\n4 6 0\n2 1 0\n"},
    // Objects among the elements end once the loop has given its array back
    // (the variable keeps the one Exit For left it at).
    {"ObjectsEndAfterTheLoop",
     "Dim log\n"
     "Class T\n  Public n\n  Private Sub Class_Terminate(): log = log & \"~\" & n: End Sub\nEnd Class\n"
     "Function Make(n)\n  Set Make = New T\n  Make.n = n\nEnd Function\n",
     "Dim o\n"
     "For Each o In Array(Make(1), Make(2))\n"
     "  log = log & o.n\n"
     "Next\n"
     "log = log & \"|\"\n"
     "For Each o In Array(Make(3), Make(4))\n"
     "  Exit For\n"
     "Next\n"
     "log = log & \"|\" & o.n\n"
     "Set o = Nothing\n"
     "Out.Echo log\n",
     "12~1~2|~4|3~3\n"},
    // Loops within loops over one array, and in a recursion.
    {"NestedAndRecursive",
     "Dim a\n"
     "Function Walk(depth)\n  Dim x, s\n  For Each x In a\n    s = s & x\n"
     "    If depth > 0 Then s = s & \"(\" & Walk(depth - 1) & \")\"\n  Next\n  Walk = s\nEnd Function\n",
     "a = Array(1, 2)\n"
     "Out.Echo Walk(2)\n"
     "Dim x, y, s\n"
     "For Each x In a\n"
     "  For Each y In a\n"
     "    s = s & x & y & \" \"\n"
     "  Next\n"
     "Next\n"
     "Out.Echo s\n",
     "1(1(12)2(12))2(1(12)2(12))\n11 12 21 22 \n"},
    // Other objects through their own enumeration: a RegExp's matches.
    {"Matches", "",
     "Dim re, m, s\n"
     "Set re = New RegExp\n"
     "re.Global = True\n"
     "re.Pattern = \"\\d+\"\n"
     "For Each m In re.Execute(\"a1 b22 c333\")\n"
     "  s = s & m.Value & \"@\" & m.FirstIndex & \" \"\n"
     "Next\n"
     "Out.Echo s, IsEmpty(m)\n",
     "1@1 22@4 333@8  True\n"},
    // ExecuteGlobal in the body declares names the statements after it read.
    {"ExecuteGlobalInTheBody", "",
     "Dim x, s\n"
     "For Each x In Array(\"p\", \"q\")\n"
     "  ExecuteGlobal \"Dim v_\" & x & \": v_\" & x & \" = \"\"\" & x & x & \"\"\"\"\n"
     "  s = s & x & Eval(\"v_\" & x)\n"
     "Next\n"
     "Out.Echo s, v_p, v_q\n",
     "pppqqq pp qq\n"},
};
INSTANTIATE_TEST_SUITE_P(Forms, ForEachLoop, ::testing::ValuesIn(kLoops),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace for_each_loops
