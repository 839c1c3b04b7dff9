// Elements of arrays passed by reference to script procedures from compiled
// code: the element bound in the callee's frame (its assignments write the
// element), its indexes read once, in order, before the call; a bad index
// raising before anything of the call is done; the array pinned while the
// call runs (a ReDim or Erase of it raises 10) and free again after it,
// also where the call ended by an error.
#include <gtest/gtest.h>

#include <string>

#include "ScriptOutput.h"

namespace element_arguments {

using script_output::Case;

class ElementArguments : public ::testing::TestWithParam<Case> {};

TEST_P(ElementArguments, Prints) {
    EXPECT_EQ(script_output::PrintedOnLargeStack(GetParam().code), GetParam().out) << GetParam().code;
}

const Case kCases[] = {
    {"ElementsOfOneTwoAndThreeIndexes",
     // global and local arrays, the callee assigning its parameter; ByVal and parenthesized elements copied
     "Sub SetIt(x, v): x = v: End Sub\n"
     "Sub SetVal(ByVal x, v): x = v: End Sub\n"
     "Sub Bump(x): x = x + 1: End Sub\n"
     "Function Twice(x): x = x * 2: Twice = x: End Function\n"
     "Dim a1(3), a2(2, 2), a3(1, 2, 1), i, r\n"
     "For i = 0 To 3\n"
     "  SetIt a1(i), i * 10\n"
     "  Bump a2(i Mod 3, 2)\n"
     "  Call SetIt(a3(i Mod 2, 2, 1), a3(i Mod 2, 2, 1) & i)\n"
     "  SetVal a1(0), 99\n"
     "Next\n"
     "Out.Echo Join(a1, \",\"), a2(0, 2), a2(1, 2), a2(2, 2), a3(0, 2, 1), a3(1, 2, 1)\n"
     "For i = 1 To 3: r = r + Twice(a1(i)) + Twice((a1(i))): Next\n"
     "Out.Echo r, Join(a1, \",\")\n"
     "Sub Local()\n"
     "  Dim b1(2), b2(1, 1), b3(1, 1, 1), j\n"
     "  For j = 0 To 2\n"
     "    SetIt b1(j), j + 5\n"
     "    Bump b2(j Mod 2, 1)\n"
     "    Bump b3(1, j Mod 2, 0)\n"
     "    SetVal b1(0), 0\n"
     "  Next\n"
     "  Out.Echo Join(b1, \",\"), b2(0, 1), b2(1, 1), b3(1, 0, 0), b3(1, 1, 0), Twice(b1(2)), b1(2)\n"
     "End Sub\n"
     "Local\n",
     "0,10,20,30 2 1 1 02 13\n360 0,20,40,60\n5,6,7 2 1 2 1 14 14\n"},
    {"ElementsOfAFieldsArray",
     // passed to a global procedure, to a method of the class by its name and to a leaf function
     "Sub Bump(x): x = x + 1: End Sub\n"
     "Function Inc(x): Inc = x + 1: End Function\n"
     "Class Tally\n"
     "  Private counts(2)\n"
     "  Public grid(1, 1)\n"
     "  Sub Count(k)\n"
     "    Dim i\n"
     "    For i = 1 To k: Bump counts(i Mod 3): Next\n"
     "    Bump grid(1, k Mod 2)\n"
     "    Twice grid(0, 1)\n"
     "    grid(0, 0) = Doubled(counts(2)) + Inc(counts(2))\n"
     "  End Sub\n"
     "  Sub Twice(x): x = x & \"2\": End Sub\n"
     "  Function Doubled(x): x = x * 2: Doubled = x: End Function\n"
     "  Function Show(): Show = counts(0) & \"/\" & counts(1) & \"/\" & counts(2) & \" \" & grid(1, 0) & grid(1, 1): "
     "End Function\n"
     "End Class\n"
     "Set t = New Tally\n"
     "t.Count 4\n"
     "t.Count 5\n"
     "Out.Echo t.Show(), t.grid(0, 1), t.grid(0, 0)\n",
     "2/4/8 11 22 17\n"},
    {"ReDimOrEraseOfThePinnedArrayRaises",
     // 10 inside the callee, resumed by the caller; the array free again after the call
     "Dim d(), k\n"
     "ReDim d(3)\n"
     "Sub Grow(x): x = \"in\": ReDim d(10): x = \"after\": End Sub\n"
     "Sub Wipe(x): Erase d: x = \"kept\": End Sub\n"
     "Function Tail(x, y): ReDim Preserve d(5): Tail = \"no\": End Function\n"
     "On Error Resume Next\n"
     "For k = 1 To 2\n"
     "  Grow d(1)\n"
     "  Out.Echo Err.Number, UBound(d), d(1)\n"
     "  Err.Clear\n"
     "  Wipe d(2)\n"
     "  Out.Echo Err.Number, UBound(d), d(2)\n"
     "  Err.Clear\n"
     "  Out.Echo Tail(1, d(0))\n"
     "  Out.Echo Err.Number, UBound(d)\n"
     "  Err.Clear\n"
     "Next\n"
     "On Error GoTo 0\n"
     "ReDim d(6)\n"
     "Out.Echo UBound(d)\n"
     "Sub Loc()\n"
     "  Dim m()\n"
     "  ReDim m(2)\n"
     "  On Error Resume Next\n"
     "  Again m(1), m\n"
     "  Out.Echo Err.Number, UBound(m), m(1)\n"
     "  On Error GoTo 0\n"
     "  ReDim m(4)\n"
     "  Out.Echo UBound(m)\n"
     "End Sub\n"
     "Sub Again(x, arr): x = 7: ReDim arr(9): End Sub\n"
     "Loc\n",
     "10 3 in\n10 3 \n10 3\n10 3 in\n10 3 \n10 3\n6\n10 2 7\n4\n"},
    {"SixElementsPinned",
     // more elements than a call binds into its frame (the tree's call): each array pinned, the
     // first and the last ones alike, and each free again after the call
     "Dim a(), b(), c(), d(), e(), f(), log\n"
     "ReDim a(1), b(1), c(1), d(1), e(1), f(1)\n"
     "Sub Six(p, q, r, s, t, u)\n"
     "  On Error Resume Next\n"
     "  ReDim a(3): log = log & Err.Number & \" \": Err.Clear\n"
     "  ReDim e(3): log = log & Err.Number & \" \": Err.Clear\n"
     "  ReDim f(3): log = log & Err.Number & \" \": Err.Clear\n"
     "  p = 1: t = 5: u = 6\n"
     "End Sub\n"
     "Six a(0), b(0), c(0), d(0), e(1), f(1)\n"
     "ReDim Preserve a(2), e(2), f(2)\n"
     "Out.Echo log & a(0) & e(1) & f(1) & UBound(a) & UBound(e) & UBound(f)\n",
     "10 10 10 156222\n"},
    {"ElementsOfFourIndexes",
     // as many indexes as a call's arguments, passed to a procedure and to a default member
     "Class Box\n"
     "  Public Default Function Item(k): k = k & \"b\": Item = k: End Function\n"
     "End Class\n"
     "Dim g(1, 1, 1, 1), b\n"
     "Sub SetIt(x, v): x = v: End Sub\n"
     "Sub Main\n"
     "  Dim i, s\n"
     "  Set b = New Box\n"
     "  For i = 0 To 1\n"
     "    SetIt g(1, 0, 1, i), i + 7\n"
     "    s = s & b(g(1, 0, 1, i)) & \" \"\n"
     "  Next\n"
     "  Out.Echo s & g(1, 0, 1, 0) & g(1, 0, 1, 1)\n"
     "End Sub\n"
     "Main\n",
     "7b 8b 7b8b\n"},
    {"BadIndexRaisesBeforeTheCall",
     // 9, the callee not run; an index read once, before the arguments after it
     "Dim g(3), calls, idx\n"
     "Sub Show(x): calls = calls + 1: Out.Echo \"ran\", x: End Sub\n"
     "Function Next1(): idx = idx + 1: Next1 = idx: End Function\n"
     "Sub SetIt(x, v): x = v: End Sub\n"
     "On Error Resume Next\n"
     "idx = 0\n"
     "Show g(9)\n"
     "Out.Echo Err.Number, calls\n"
     "Err.Clear\n"
     "Show g(1, 1)\n"
     "Out.Echo Err.Number, calls\n"
     "Err.Clear\n"
     "SetIt g(Next1()), \"one\"\n"
     "Out.Echo idx, g(1), g(2)\n"
     "SetIt g(Next1() + 10), Next1()\n"
     "Out.Echo Err.Number, idx\n"
     "Err.Clear\n"
     "Sub Local()\n"
     "  Dim m(1)\n"
     "  On Error Resume Next\n"
     "  Show m(-1)\n"
     "  Out.Echo Err.Number, calls\n"
     "End Sub\n"
     "Local\n",
     "9 \n9 \n1 one \n9 2\n9 \n"},
    {"ArraysInArraysSharedAndReplaced",
     // an element holding an array, an array shared by another variable, the array variable assigned anew while its element is bound, one element passed twice
     "Sub Put(a, v): a(0) = v: End Sub\n"
     "Sub PutVal(ByVal a, v): a(0) = v: End Sub\n"
     "Sub SetIt(x, v): x = v: End Sub\n"
     "Dim outer(2), inner(1), copy, i\n"
     "outer(1) = inner\n"
     "For i = 1 To 2\n"
     "  Put outer(1), \"x\" & i\n"
     "  PutVal outer(1), \"lost\"\n"
     "Next\n"
     "Out.Echo outer(1)(0), TypeName(inner(0))\n"
     "copy = outer\n"
     "SetIt outer(2), \"only outer\"\n"
     "Out.Echo outer(2), TypeName(copy(2))\n"
     "Sub Renew(x): outer = Array(1, 2, 3): x = \"late\": End Sub\n"
     "Renew outer(0)\n"
     "Out.Echo Join(outer, \",\"), UBound(outer)\n"
     "Sub Two(x, y): x = 1: y = y + 1: End Sub\n"
     "Dim p(1)\n"
     "Two p(1), p(1)\n"
     "Out.Echo p(1)\n",
     "x2 Empty\nonly outer Empty\n1,2,3 2\n2\n"},
    {"RecursionPassingElements",
     // of a global array, pinned at every level, and of each call's own array
     "Dim acc(5), d()\n"
     "Function Walk(x, n)\n"
     "  x = x + n\n"
     "  If n > 0 Then Walk = x + Walk(acc(n - 1), n - 1) Else Walk = x\n"
     "End Function\n"
     "Out.Echo Walk(acc(5), 5), Join(acc, \",\")\n"
     "Out.Echo Walk(acc(5), 5), Join(acc, \",\")\n"
     "ReDim d(3)\n"
     "Function Deep(x, n)\n"
     "  x = n\n"
     "  If n > 0 Then\n"
     "    Deep = Deep(d(n - 1), n - 1)\n"
     "  Else\n"
     "    ReDim d(8)\n"
     "    Deep = \"bottom\"\n"
     "  End If\n"
     "End Function\n"
     "On Error Resume Next\n"
     "r = \"none\"\n"
     "r = Deep(d(3), 3)\n"
     "Out.Echo r, Err.Number, UBound(d), d(0), d(1), d(2), d(3)\n"
     "On Error GoTo 0\n"
     "ReDim d(1)\n"
     "Out.Echo UBound(d)\n"
     "Function Fill(a, n)\n"
     "  Dim own(2)\n"
     "  a = n\n"
     "  If n > 0 Then Fill = Fill(own(n Mod 3), n - 1) & own(n Mod 3) Else Fill = \"|\"\n"
     "End Function\n"
     "Out.Echo Fill(acc(0), 4), acc(0)\n",
     "15 0,1,2,3,4,5\n30 0,2,4,6,8,10\nnone 10 3 0 1 2 3\n1\n|0123 4\n"},
    {"ErrorsInsideTheCallResumedByTheCaller",
     // the element keeps what the callee wrote before the error; the pins end with the call
     "Dim g(), k\n"
     "ReDim g(2)\n"
     "Sub Fail(x): x = \"written\": Err.Raise 5: x = \"not reached\": End Sub\n"
     "Function FailF(x): x = x & \"+\": FailF = 1 / 0: End Function\n"
     "On Error Resume Next\n"
     "For k = 1 To 2\n"
     "  Fail g(k)\n"
     "  Out.Echo Err.Number, g(k)\n"
     "  Err.Clear\n"
     "  r = FailF(g(0))\n"
     "  Out.Echo Err.Number, g(0), TypeName(r)\n"
     "  Err.Clear\n"
     "Next\n"
     "ReDim g(4)\n"
     "Out.Echo Err.Number\n"
     "Err.Clear\n"
     "Dim h()\n"
     "ReDim h(2)\n"
     "Fail h(1)\n"
     "Err.Clear\n"
     "ReDim Preserve h(5)\n"
     "Out.Echo Err.Number, UBound(h), h(1)\n",
     "5 written\n11 + Empty\n5 written\n11 ++ Empty\n0\n0 5 written\n"},
    {"NameThatIsNoLongerAnArray",
     // reading the index made the variable a number; a text indexed
     "Dim g(3), s\n"
     "Function Change(): g = 7: Change = 0: End Function\n"
     "Sub SetIt(x, v): x = v: End Sub\n"
     "On Error Resume Next\n"
     "SetIt g(Change()), 5\n"
     "Out.Echo Err.Number, g\n"
     "Err.Clear\n"
     "s = \"text\"\n"
     "SetIt s(0), 1\n"
     "Out.Echo Err.Number, s\n",
     "13 7\n13 text\n"},
    {"SelfCallStatementsPassingElements",
     // a function and a Sub calling themselves as statements with elements of a global array and of their own
     "Dim g(4), d()\n"
     "Function R(x, n)\n"
     "  x = n\n"
     "  If n > 0 Then R g(n - 1), n - 1\n"
     "  R = n\n"
     "End Function\n"
     "Sub S(x, n)\n"
     "  Dim own(1)\n"
     "  x = n * 10\n"
     "  If n > 0 Then S own(1), n - 1: x = x & \"+\" & own(1)\n"
     "End Sub\n"
     "v = R(g(4), 4)\n"
     "Out.Echo v, Join(g, \",\")\n"
     "S g(0), 3\n"
     "Out.Echo g(0)\n"
     "ReDim d(2)\n"
     "Function T(x, n)\n"
     "  If n > 0 Then T d(n - 1), n - 1 Else ReDim d(5)\n"
     "  T = UBound(d)\n"
     "End Function\n"
     "On Error Resume Next\n"
     "T d(2), 2\n"
     "Out.Echo Err.Number, UBound(d)\n",
     "4 0,1,2,3,4\n30+20+10+0\n10 2\n"},
    {"TheArrayCopiedWhileAnElementIsBound",
     // a copy of the array made during the call is a value of its own: the
     // parameter stays bound to the element of the array passed, whichever of
     // the two is stored into next (statement, function, method, the tree's
     // call by Execute, the array passed ByVal beside its own element)
     "Dim a, b, c, y\n"
     "Sub T(p): p = p + 1: a = b: p = p + 1: b(1) = 7: p = p + 1: End Sub\n"
     "Sub U(p): p = 5: a = b: b(0) = 1: p = p + 1: a(0) = a(0) + 10: End Sub\n"
     "Function F(x): c = b: x = x * 2: c(2) = -1: F = x: End Function\n"
     "Sub V(p, ByVal arr): p = 1: arr(1) = 9: p = p + arr(1): Out.Echo Join(arr, \",\"): End Sub\n"
     "Class K\n"
     "  Sub M(p): a = b: p = \"m\": b(2) = b(2) & \"!\": End Sub\n"
     "End Class\n"
     "b = Array(0, 100, 200): T b(1): Out.Echo a(1), b(1)\n"
     "b = Array(0, 100, 200): U b(0): Out.Echo a(0), b(0)\n"
     "b = Array(1, 2, 3): y = F(b(2)): Out.Echo Join(b, \",\"), Join(c, \",\"), y\n"
     "b = Array(1, 2, 3): V b(0), b: Out.Echo Join(b, \",\")\n"
     "b = Array(1, 2, 3): Set o = New K: o.M b(2): Out.Echo Join(a, \",\"), Join(b, \",\")\n"
     "b = Array(0, 100, 200): Execute \"T b(1)\": Out.Echo a(1), b(1)\n",
     "101 8\n15 2\n1,2,6 1,2,-1 6\n1,9,3\n10,2,3\n1,2,3 1,2,m!\n101 8\n"},
};

INSTANTIATE_TEST_SUITE_P(Calls, ElementArguments, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace element_arguments
