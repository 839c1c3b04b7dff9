// Reads of the script's constants in compiled bodies, which take a constant
// of one literal value as that literal: each kind of value and what the
// number paths, Select Cases and joins make of it; names that mean something
// else where they are read (a procedure's own Dim, Const or parameter, a
// class's field or property); a constant declared after the code reading it
// and one whose value is an expression; a name declared twice in one text;
// constants passed by reference and assigned; text run by Execute,
// ExecuteGlobal and Eval; and the host giving a constant another value
// between its calls.
#include <gtest/gtest.h>

#include <string>

#include <vbscript/ScriptControl.h>

#include "ScriptOutput.h"

namespace constant_reads {

using script_output::Case;

class ConstantReads : public ::testing::TestWithParam<Case> {};

TEST_P(ConstantReads, Prints) { EXPECT_EQ(script_output::Printed(GetParam().code), GetParam().out) << GetParam().code; }

const Case kCases[] = {
    // Integer into Long into Double from constants at the top of their
    // types, a Double, a text, a Boolean, Empty, Null, a negative number;
    // as Select Cases (a text against numbers, Empty against 0); in a
    // method of two instances in turn; in a loop of numbers that overflows
    // into a Double.
    {"KindsOfValue",
     "Const KI = 32767, KL = 2147483647, KD = 2.5, KT = \"ab\", KB = True, KE = Empty, KN = Null, KM = -1, KZ = 0\n"
     "Class Acc\n  Public n\n  Function Add(v)\n    n = n + v\n    Add = n\n  End Function\nEnd Class\n"
     "Function Kinds()\n  Dim s, i, x\n  For i = 1 To 2\n"
     "    x = KI + i\n    s = s & x & \":\" & TypeName(x) & \" \"\n"
     "    x = KL + i\n    s = s & x & \":\" & TypeName(x) & \" \"\n"
     "    x = KD * i\n    s = s & x & \":\" & TypeName(x) & \" \"\n"
     "    x = KM * i - KZ\n    s = s & x & \":\" & TypeName(x) & \" \"\n"
     "    s = s & KT & i & \" \" & (KB And i = 1) & \" \" & TypeName(KE + i) & \" \" & IsNull(KN + i) & \" \" & "
     "Len(KT) & \" \"\n"
     "  Next\n  Kinds = s\nEnd Function\n"
     "Function Pick(v)\n  Select Case v\n    Case KZ: Pick = \"z\"\n    Case KI: Pick = \"i\"\n"
     "    Case KM: Pick = \"m\"\n    Case KT: Pick = \"t\"\n    Case Else: Pick = \"-\"\n  End Select\nEnd Function\n"
     "Function Sum(n)\n  Dim i, t\n  t = KZ\n  For i = 1 To n\n    t = t + i * KI\n  Next\n  Sum = t\nEnd Function\n"
     "Out.Echo Kinds()\n"
     "Dim p, q, r, j\nSet p = New Acc: p.n = 0\nSet q = New Acc: q.n = 0\n"
     "For j = 1 To 3\n  r = r & p.Add(KI) & \"/\" & TypeName(p.n) & \" \" & q.Add(KD) & \" \"\nNext\n"
     "Out.Echo r\n"
     "Out.Echo Pick(0), Pick(32767), Pick(-1), Pick(\"ab\"), Pick(Empty), Pick(\"\"), Pick(2)\n"
     "Out.Echo Sum(1), TypeName(Sum(1)), Sum(3), TypeName(Sum(3)), Sum(70000), TypeName(Sum(70000))\n",
     "32768:Long 2147483648:Double 2.5:Double -1:Integer ab1 True Integer True 2 32769:Long 2147483649:Double "
     "5:Double -2:Integer ab2 False Integer True 2 \n"
     "32767/Integer 2.5 65534/Long 5 98301/Long 7.5 \n"
     "z i m t z - -\n"
     "32767 Integer 196602 Long 80280296845000 Double\n"},
    // The constants' names where a procedure declares them (Dim, Const, a
    // parameter), where a class has a field (public or private) or a
    // property of the name, and in a class with neither, each method on
    // two instances in turn.
    {"NamesMeaningOthers",
     "Const K = 1, T = \"t\"\n"
     "Function Own()\n  Dim K\n  K = 5\n  Own = K + 1\nEnd Function\n"
     "Function OwnConst()\n  Const T = \"own\"\n  OwnConst = T & K\nEnd Function\n"
     "Function Param(K)\n  K = K * 10\n  Param = K\nEnd Function\n"
     "Function Global()\n  Global = K & T\nEnd Function\n"
     "Class Line\n  Public K\n  Private T\n  Sub Class_Initialize()\n    T = \"f\"\n  End Sub\n"
     "  Function Show()\n    Show = K & T\n  End Function\nEnd Class\n"
     "Class Probe\n  Public tag\n  Property Get K()\n    K = \"p\" & tag\n  End Property\n"
     "  Function Show()\n    Show = K & T\n  End Function\nEnd Class\n"
     "Class Reader\n  Public tag\n  Function Show()\n    Show = tag & K & T\n  End Function\nEnd Class\n"
     "Dim a, b, c, d, e, f, s, i\n"
     "Set a = New Line: a.K = 7\nSet b = New Line: b.K = 8\nSet c = New Probe: c.tag = 1\n"
     "Set d = New Probe: d.tag = 2\nSet e = New Reader: e.tag = \"e\"\nSet f = New Reader: f.tag = \"r\"\n"
     "For i = 1 To 2\n"
     "  s = s & Own() & \" \" & OwnConst() & \" \" & Param(3) & \" \" & Global() & \" \"\n"
     "  s = s & a.Show() & b.Show() & c.Show() & d.Show() & e.Show() & f.Show() & \" \"\n"
     "Next\nOut.Echo s\n",
     "6 own1 30 1t 7f8fp1tp2te1tr1t 6 own1 30 1t 7f8fp1tp2te1tr1t \n"},
    // Constants read before their Const statements run: one of a literal
    // (set from the start), one whose value is an expression of another
    // (Empty until its statement runs), in procedures and in the top
    // level's loop.
    {"DeclaredAfterTheirReads",
     "Function Early()\n  Early = TypeName(A) & A & \" \" & TypeName(B) & B & \" \" & TypeName(C) & C\nEnd Function\n"
     "Sub Loop3()\n  Dim i, s\n  For i = 1 To 3\n    s = s & A + i & C & \" \"\n  Next\n  Out.Echo s\nEnd Sub\n"
     "Out.Echo Early()\nLoop3\n"
     "Dim i, t\nFor i = 1 To 2\n  t = t & A * i & \",\" & TypeName(B) & \";\"\nNext\nOut.Echo t\n"
     "Const A = 4\nConst B = A * 3\nOut.Echo Early()\nConst C = \"c\"\nLoop3\n",
     "Integer4 Empty Stringc\n5c 6c 7c \n4,Empty;8,Empty;\nInteger4 Integer12 Stringc\n5c 6c 7c \n"},
    // A name given two values by two Consts of one text, the second run in
    // the loop that reads it, and a name declared by Dim before its Const.
    {"DeclaredTwice",
     "Const K = 1\nDim V\nConst V = 2\n"
     "Function Read()\n  Read = K & \"/\" & V & \" \"\nEnd Function\n"
     "Dim s, i\nFor i = 1 To 3\n  s = s & Read()\n  If i = 2 Then Const K = 9\nNext\nOut.Echo s\n",
     "1/2 1/2 9/2 \n"},
    // Constants passed to parameters by reference and by value, in
    // parentheses, to a Call and into a function's value: the callee
    // changes its copy, the constant keeps its value.
    {"PassedByReference",
     "Const K = 5, T = \"t\"\n"
     "Sub Bump(ByRef v)\n  v = v + 1\n  Out.Echo \"in\", v, K\nEnd Sub\n"
     "Sub Add(v, w)\n  v = v & w\n  w = w * 2\n  Out.Echo \"add\", v, w, T, K\nEnd Sub\n"
     "Function Twice(ByRef v)\n  v = v * 2\n  Twice = v + K\nEnd Function\n"
     "Sub Run()\n  Dim i\n  For i = 1 To 2\n    Bump K\n    Bump (K)\n    Call Bump(K)\n    Add T, K\n"
     "    Out.Echo Twice(K), K, T\n  Next\nEnd Sub\n"
     "Function Sq(x)\n  Sq = x * x\nEnd Function\n"
     "Function Inc(v)\n  v = v + 1\n  Inc = v\nEnd Function\n"
     "Class Box\n  Function Put(v)\n    v = v & \"!\"\n    Put = v\n  End Function\nEnd Class\n"
     "Function Numbers()\n  Dim i, n, u, b\n  Set b = New Box\n  For i = 1 To 3\n    n = n + Sq(K) + Inc(K) + Sq(i)\n"
     "    u = u & b.Put(T)\n  Next\n  Numbers = n & \" \" & u & \" \" & K & T\nEnd Function\n"
     "Run\nOut.Echo K, T\nOut.Echo Numbers()\n",
     "in 6 5\nin 6 5\nin 6 5\nadd t5 10 t 5\n15 5 t\nin 6 5\nin 6 5\nin 6 5\nadd t5 10 t 5\n15 5 t\n5 t\n"
     "107 t!t!t! 5t\n"},
    // Stores to a constant (501, resumed) in a procedure's loop and in the
    // top level's: the constant keeps its value.
    {"StoresRefused",
     "Const K = 3\n"
     "Sub Store()\n  On Error Resume Next\n  Dim i\n  For i = 1 To 2\n    K = K + i\n    Out.Echo Err.Number, K\n"
     "    Err.Clear\n  Next\nEnd Sub\n"
     "Store\nOn Error Resume Next\nDim j\nFor j = 1 To 2\n  K = j\n  Out.Echo Err.Number, K\n  Err.Clear\nNext\n",
     "501 3\n501 3\n501 3\n501 3\n"},
    // Text run by Execute in a procedure's loop hiding a constant with a
    // variable and a constant of its call; ExecuteGlobal giving one other
    // values between and after a procedure's reads of it; Eval reading it.
    {"RunText",
     "Const K = 1, T = \"t\"\n"
     "Function Read()\n  Read = K & T\nEnd Function\n"
     "Sub Hide()\n  Dim i, s\n  For i = 1 To 3\n    s = s & K & T & \" \"\n"
     "    If i = 1 Then Execute \"Dim K: K = 7\"\n    If i = 2 Then Execute \"Const T = \"\"h\"\"\"\n"
     "  Next\n  Out.Echo s, Read()\nEnd Sub\n"
     "Hide\nDim s, n\nFor n = 1 To 3\n  s = s & Read() & \" \"\n  ExecuteGlobal \"Const K = \" & n * 10\n"
     "  s = s & Read() & K & \" \"\nNext\nOut.Echo s\nOut.Echo Eval(\"K + 1\"), Read()\n",
     "1t 7t 7h  1t\n1t 10t10 10t 20t20 20t 30t30 \n31 30t\n"},
};

INSTANTIATE_TEST_SUITE_P(Constants, ConstantReads, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// The host's code given between calls of procedures already compiled: a
// Const of the same value, of another, of an expression, a Dim of the name,
// text that names ExecuteGlobal, and an object added by the name. Each step
// runs a procedure, a method on two instances and a top-level loop.
TEST(ConstantReadsFromTheHost, FollowTheHostsCode) {
    vbscript::ScriptControl sc;
    vbscript::Ref<script_output::Printer> out(new script_output::Printer);
    sc.AddObject("Out", out);
    ASSERT_TRUE(sc.AddCode("Const K = 1, T = \"a\", D = 2\n"
                           "Function F()\n  Dim i\n  For i = 1 To 2: F = F & K & T & D: Next\nEnd Function\n"
                           "Class C\n  Public n\n  Function G()\n    G = n * K + D\n  End Function\nEnd Class\n"
                           "Dim o, p\nSet o = New C: o.n = 10\nSet p = New C: p.n = 20\n"));
    auto step = [&](const char* code) {
        out->text.clear();
        if (code && !sc.AddCode(code)) return "error " + std::to_string(sc.Error().Number);
        std::string r = vbscript::DisplayString(sc.Run("F"));
        r += " " + vbscript::DisplayString(sc.Eval("o.G() & \",\" & p.G() & \",\" & o.G()"));
        sc.ExecuteStatement("Dim i, s\ns = \"\"\nFor i = 1 To 2: s = s & K * i & T: Next\nOut.Echo s");
        return r + " " + out->text;
    };
    struct {
        const char* code;
        const char* out;
    } steps[] = {
        {nullptr, "1a21a2 12,22,12 1a2a\n"},
        {"Const K = 1", "1a21a2 12,22,12 1a2a\n"},
        {"Const K = 3", "3a23a2 32,62,32 3a6a\n"},
        {"Const D = K + 1", "3a43a4 34,64,34 3a6a\n"},
        {"Dim T", "3a43a4 34,64,34 3a6a\n"},
        {"Dim i\nFor i = 1 To 2: ExecuteGlobal \"Const K = \" & i * 4: Next", "8a48a4 84,164,84 8a16a\n"},
        {"Const T = \"b\"", "8b48b4 84,164,84 8b16b\n"},
    };
    for (auto& s : steps) EXPECT_EQ(step(s.code), s.out) << (s.code ? s.code : "(first)");
}

// An object the host adds by a constant's name after a procedure read it:
// what reads it finds the object (whose default value Printer has not: 438).
TEST(ConstantReadsFromTheHost, GiveWayToAnObjectAdded) {
    vbscript::ScriptControl sc;
    vbscript::Ref<script_output::Printer> out(new script_output::Printer);
    sc.AddObject("Out", out);
    ASSERT_TRUE(sc.AddCode("Const W = 7\nFunction H()\n  Dim i\n  For i = 1 To 2: H = H & W: Next\nEnd Function\n"));
    EXPECT_EQ(vbscript::DisplayString(sc.Run("H")), "77");
    sc.AddObject("W", out);
    EXPECT_EQ(vbscript::DisplayString(sc.Eval("TypeName(W)")), "Printer");
    sc.Run("H");
    EXPECT_EQ(sc.Error().Number, 438);
}

} // namespace constant_reads
