// Fields of a script class used by their bare names in the class's own
// procedures (the compiled body reads and writes them as it does its own
// variables): numbers updated in place, Empty and Null, fields passed by
// reference, Execute seeing them and declaring a name of one, names that
// shadow them or call members, objects ending as a field lets them go, a
// class defined anew, other instances and nested calls, arrays in fields,
// a field as a loop's counter, errors resumed by the caller, loops and a
// dictionary in a field.
#include <gtest/gtest.h>

#include "ScriptOutput.h"

namespace field_names {

using script_output::Case;

class FieldNames : public ::testing::TestWithParam<Case> {};

TEST_P(FieldNames, Prints) {
    EXPECT_EQ(script_output::Printed(GetParam().code, nullptr, true), GetParam().out) << GetParam().code;
}

const Case kCases[] = {
    // Fields updated in place by methods run on two instances in turn: an
    // Integer sum past 32767 a Long, a Long product past its range a
    // Double, Empty plus 1 an Integer, a text appended to.
    {"NumbersInPlaceOnTwoInstances",
     "Class Acc\n"
     "  Private mN, mC, mZ\n"
     "  Sub Class_Initialize: mN = 32000: End Sub\n"
     "  Sub Step(k)\n"
     "    mN = mN + k\n"
     "    mC = mC + 1\n"
     "    mZ = mZ & \"x\"\n"
     "  End Sub\n"
     "  Function Show(): Show = mN & \":\" & TypeName(mN) & \" \" & mC & \":\" & TypeName(mC) & \" \" & mZ: End "
     "Function\n"
     "  Sub Grow(): mN = mN * 100000: End Sub\n"
     "End Class\n"
     "Dim a, b, i\n"
     "Set a = New Acc: Set b = New Acc\n"
     "For i = 1 To 2\n"
     "  a.Step 500: b.Step 1000\n"
     "Next\n"
     "Out.Echo a.Show(), \"|\", b.Show()\n"
     "b.Grow: Out.Echo b.Show()\n",
     "33000:Long 2:Integer xx | 34000:Long 2:Integer xx\n"
     "3400000000:Double 2:Integer xx\n"},
    // Empty and Null fields as operands: Empty is 0 or "", Null propagates.
    {"EmptyAndNull",
     "Class K\n"
     "  Private mA, mB\n"
     "  Sub Class_Initialize: mB = Null: End Sub\n"
     "  Function Both()\n"
     "    Both = TypeName(mA + 1) & \" \" & TypeName(mB + 1) & \" \" & TypeName(mA & \"\") & \" \" & IsNull(mB & Null) "
     "& \" \" & (mA = 0) & \" \" & IsNull(mB = 0)\n"
     "  End Function\n"
     "End Class\n"
     "Dim k: Set k = New K\n"
     "Out.Echo k.Both()\n",
     "Integer Null String True True True\n"},
    // A field passed by reference is the field's variable (a procedure's
    // parameter, a parameter of the class's own method beside the field's
    // own name, an element of a field's array); by value a copy.
    {"ByReferenceArguments",
     "Sub Bump(ByRef v): v = v + 1: End Sub\n"
     "Sub Copy(ByVal v): v = v + 100: End Sub\n"
     "Class C\n"
     "  Private mX, mList()\n"
     "  Sub Class_Initialize: mX = 1: ReDim mList(2): End Sub\n"
     "  Sub Run()\n"
     "    Bump mX: Copy mX: Bump mX\n"
     "    Out.Echo mX\n"
     "    Twice mX\n"
     "    Out.Echo mX\n"
     "    Bump mList(1): Bump mList(1)\n"
     "    Out.Echo mList(1)\n"
     "  End Sub\n"
     "  ' p is mX's variable here: a store through either is seen through the other\n"
     "  Sub Twice(p)\n"
     "    Dim a, b, i\n"
     "    a = mX\n"
     "    p = p * 7\n"
     "    b = mX\n"
     "    For i = 1 To 3\n"
     "      mX = mX + 1\n"
     "      b = b + p\n"
     "    Next\n"
     "    Out.Echo a, b, p, mX\n"
     "  End Sub\n"
     "End Class\n"
     "Dim c: Set c = New C\n"
     "c.Run\n",
     "3\n"
     "3 90 24 24\n"
     "24\n"
     "2\n"},
    // Execute inside a method reads and writes the fields; a Dim of a
    // field's name made there is the call's own variable, which the method's
    // name means from then on, until the call ends.
    {"ExecuteInsideAMethod",
     "Class E\n"
     "  Private mX\n"
     "  Sub Class_Initialize: mX = 5: End Sub\n"
     "  Function Field(): Field = mX: End Function\n"
     "  Sub Run()\n"
     "    Execute \"mX = mX + 1\"\n"
     "    Out.Echo mX, Field()\n"
     "    mX = mX * 2\n"
     "    Execute \"Out.Echo mX\"\n"
     "    Execute \"Dim mX: mX = 100\"\n"
     "    Out.Echo mX, Field()\n"
     "    mX = mX + 1\n"
     "    Out.Echo mX, Field()\n"
     "  End Sub\n"
     "End Class\n"
     "Dim e: Set e = New E\n"
     "e.Run\n"
     "e.Run\n"
     "Out.Echo e.Field()\n",
     "6 6\n"
     "12\n"
     "100 12\n"
     "101 12\n"
     "13 13\n"
     "26\n"
     "100 26\n"
     "101 26\n"
     "26\n"},
    // A parameter or a local of a field's name is that variable, not the
    // field; a Property of the class named bare runs (each time).
    {"NamesThatShadowOrCallMembers",
     "Dim calls\n"
     "Class S\n"
     "  Private mX, mY, mCount\n"
     "  Sub Class_Initialize: mX = 1: mY = 2: mCount = 0: End Sub\n"
     "  Property Get Count(): calls = calls + 1: Count = mCount * 10: End Property\n"
     "  Sub Param(mX): mX = mX + 50: Out.Echo mX: End Sub\n"
     "  Sub Local()\n"
     "    Dim mY\n"
     "    mY = 9\n"
     "    mCount = mCount + 1\n"
     "    Out.Echo mY, Count, Count + 1\n"
     "  End Sub\n"
     "  Function Show(): Show = mX & \" \" & mY & \" \" & mCount: End Function\n"
     "End Class\n"
     "Dim s: Set s = New S\n"
     "s.Param 3: s.Local: s.Local\n"
     "Out.Echo s.Show(), calls\n",
     "53\n"
     "9 10 11\n"
     "9 20 21\n"
     "1 2 2 4\n"},
    // An object ends (Class_Terminate) as the field store that held its
    // last reference runs, before the next statement.
    {"TerminateWhenAFieldLetsGo",
     "Dim log\n"
     "Class Child\n"
     "  Public Tag\n"
     "  Sub Class_Terminate: log = log & \"end\" & Tag & \" \": End Sub\n"
     "End Class\n"
     "Class Parent\n"
     "  Private mChild, mOther\n"
     "  Sub Give(t): Set mChild = New Child: mChild.Tag = t: End Sub\n"
     "  Sub Swap(t)\n"
     "    log = log & \"swap \"\n"
     "    Set mOther = mChild\n"
     "    Set mChild = New Child: mChild.Tag = t\n"
     "    Set mOther = Nothing\n"
     "    log = log & \"after \"\n"
     "  End Sub\n"
     "  Sub Drop(): Set mChild = Nothing: log = log & \"dropped \": End Sub\n"
     "  Function Has(): Has = Not mChild Is Nothing: End Function\n"
     "End Class\n"
     "Dim p: Set p = New Parent\n"
     "p.Give 1: p.Swap 2: Out.Echo log, p.Has()\n"
     "log = \"\": p.Drop: Out.Echo log, p.Has()\n",
     "swap end1 after  True\n"
     "end2 dropped  False\n"},
    // An instance made before its class was defined anew keeps its class's
    // fields, in their order, beside one of the new class.
    {"ClassRedefined",
     "Class R\n"
     "  Private mA, mB\n"
     "  Sub Class_Initialize: mA = \"a\": mB = \"b\": End Sub\n"
     "  Function Show(): Show = mA & mB: End Function\n"
     "  Sub Set2(x): mB = x: End Sub\n"
     "End Class\n"
     "Dim old, nw\n"
     "Set old = New R\n"
     "ExecuteGlobal \"Class R\" & vbLf & \"Private mZ, mB, mA\" & vbLf & \"Sub Class_Initialize: mA = \"\"A\"\": mB = "
     "\"\"B\"\": mZ = \"\"Z\"\": End Sub\" & vbLf & \"Function Show(): Show = mZ & mA & mB: End Function\" & vbLf & "
     "\"Sub Set2(x): mA = x: End Sub\" & vbLf & \"End Class\"\n"
     "Set nw = New R\n"
     "old.Set2 \"q\": nw.Set2 \"w\"\n"
     "Out.Echo old.Show(), nw.Show()\n",
     "aq ZwB\n"},
    // Another instance's field is read through it (o.mV); calls on one
    // instance from a method of another, and a method calling itself, each
    // read and write their own instance's fields, a field read after a
    // call in the same expression as it stands after the call.
    {"OtherInstancesAndNesting",
     "Class N\n"
     "  Public mV\n"
     "  Sub Init(v): mV = v: End Sub\n"
     "  Function V(): V = mV: End Function\n"
     "  Function Sum(o): Sum = mV + o.mV: End Function\n"
     "  Sub Relay(o, n)\n"
     "    mV = mV + 1\n"
     "    If n > 0 Then o.Relay Me, n - 1\n"
     "    mV = mV * 10\n"
     "  End Sub\n"
     "  Function Depth(n)\n"
     "    mV = mV + 1\n"
     "    If n = 0 Then Depth = mV Else Depth = Depth(n - 1) + mV\n"
     "  End Function\n"
     "End Class\n"
     "Dim a, b\n"
     "Set a = New N: Set b = New N\n"
     "a.Init 1: b.Init 2\n"
     "Out.Echo a.Sum(b), b.Sum(a)\n"
     "a.Relay b, 3\n"
     "Out.Echo a.V(), b.V()\n"
     "a.Init 0\n"
     "Out.Echo a.Depth(3), a.V()\n",
     "3 3\n"
     "300 400\n"
     "16 4\n"},
    // A field holding an array: grown with ReDim Preserve, elements stored,
    // read, updated in place, gone over by For Each.
    {"FieldArrays",
     "Class L\n"
     "  Private mItems(), mCount, mFixed(2)\n"
     "  Sub Class_Initialize: ReDim mItems(1): mCount = 0: End Sub\n"
     "  Sub Add(x)\n"
     "    If mCount > UBound(mItems) Then ReDim Preserve mItems(2 * mCount - 1)\n"
     "    mItems(mCount) = x\n"
     "    mCount = mCount + 1\n"
     "  End Sub\n"
     "  Function Total()\n"
     "    Dim i, x\n"
     "    For i = 0 To mCount - 1\n"
     "      mItems(i) = mItems(i) + 1\n"
     "      Total = Total + mItems(i)\n"
     "    Next\n"
     "    For Each x In mFixed\n"
     "      Total = Total & \",\" & IsEmpty(x)\n"
     "    Next\n"
     "    mFixed(1) = mCount\n"
     "    Total = Total & \",\" & mFixed(1) & \",\" & UBound(mItems)\n"
     "  End Function\n"
     "End Class\n"
     "Dim l, j: Set l = New L\n"
     "For j = 1 To 5: l.Add j * 10: Next\n"
     "Out.Echo l.Total()\n"
     "Out.Echo l.Total()\n",
     "155,True,True,True,5,7\n"
     "160,True,False,True,5,7\n"},
    // A field as a For loop's counter, changed by a method the loop calls.
    {"FieldAsLoopCounter",
     "Class F\n"
     "  Private mI, mSeen\n"
     "  Sub Skip(): mI = mI + 2: End Sub\n"
     "  Sub Run()\n"
     "    For mI = 1 To 10\n"
     "      mSeen = mSeen & mI & \" \"\n"
     "      Skip\n"
     "    Next\n"
     "    Out.Echo mSeen, mI\n"
     "  End Sub\n"
     "End Class\n"
     "Dim f: Set f = New F\n"
     "f.Run\n",
     "1 4 7 10  13\n"},
    // A field declared after the methods that use it is a field there too;
    // a name that is no field is the call's own variable.
    {"FieldDeclaredAfterItsMethods",
     "Class D\n"
     "  Private mEarly\n"
     "  Sub Inc(): mLate = mLate + 1: mEarly = mEarly + 2: mNone = mNone + 3: End Sub\n"
     "  Function Show(): Show = mLate & \" \" & mEarly & \" \" & mNone: End Function\n"
     "  Private mLate\n"
     "End Class\n"
     "Dim d: Set d = New D\n"
     "d.Inc: d.Inc\n"
     "Out.Echo d.Show()\n",
     "2 4 \n"},
    // An error inside a method resumed by the caller: the field stored
    // before it keeps its value; a procedure called next, on the same frames,
    // has its own variables Empty, and the instances keep theirs.
    {"ErrorsResumedByTheCaller",
     "Class X\n"
     "  Private mA, mB\n"
     "  Sub Class_Initialize: mA = 1: mB = 1: End Sub\n"
     "  Sub Fail(): mA = mA + 1: mB = mB / 0: mA = mA + 100: End Sub\n"
     "  Function Show(): Show = mA & \" \" & mB: End Function\n"
     "End Class\n"
     "Sub Fresh()\n"
     "  Dim a, b, c, d\n"
     "  Out.Echo IsEmpty(a) And IsEmpty(b) And IsEmpty(c) And IsEmpty(d)\n"
     "  a = 7: b = 8: c = 9: d = 10\n"
     "End Sub\n"
     "Dim x, y\n"
     "Set x = New X: Set y = New X\n"
     "On Error Resume Next\n"
     "x.Fail\n"
     "Out.Echo Err.Number, x.Show()\n"
     "Err.Clear\n"
     "Fresh\n"
     "y.Fail: Fresh\n"
     "Out.Echo x.Show(), y.Show()\n",
     "11 2 1\n"
     "True\n"
     "True\n"
     "2 1 2 1\n"},
    // Fields summed in loops with calls of the class's own methods reading
    // them between the loop's steps.
    {"RegionsOverFields",
     "Class G\n"
     "  Private mTotal, mLast\n"
     "  Sub Class_Initialize: mTotal = 0: End Sub\n"
     "  Function Peek(): Peek = mTotal: End Function\n"
     "  Function Run(n)\n"
     "    Dim i, s\n"
     "    For i = 1 To n\n"
     "      mTotal = mTotal + i\n"
     "      s = s + mTotal Mod 7\n"
     "    Next\n"
     "    mLast = Peek()\n"
     "    For i = 1 To n\n"
     "      mTotal = mTotal - 1\n"
     "      If i Mod 3 = 0 Then s = s + Peek()\n"
     "    Next\n"
     "    Run = s & \" \" & mTotal & \" \" & mLast\n"
     "  End Function\n"
     "End Class\n"
     "Dim g: Set g = New G\n"
     "Out.Echo g.Run(20)\n"
     "Out.Echo g.Run(20)\n",
     "1239 190 210\n"
     "2378 380 400\n"},
    // A dictionary in a field, its items read and stored by the field's name
    // with a key (a missing key read adds it), by Item and Exists.
    {"DictionaryInAField",
     "Class Cache\n"
     "  Private mD, mHits\n"
     "  Sub Class_Initialize: Set mD = CreateObject(\"Scripting.Dictionary\"): mHits = 0: End Sub\n"
     "  Sub Put(k, v): mD(k) = v: mD(k) = mD(k) + 1: End Sub\n"
     "  Function GetIt(k)\n"
     "    GetIt = mD(k) & \"/\" & mD.Item(k) & \"/\" & mD.Exists(k)\n"
     "    mHits = mHits + 1\n"
     "  End Function\n"
     "  Function Hits(): Hits = mHits & \" \" & mD.Count: End Function\n"
     "End Class\n"
     "Dim a, b\n"
     "Set a = New Cache: Set b = New Cache\n"
     "a.Put \"x\", 1: b.Put \"x\", 10: a.Put \"y\", 2\n"
     "Out.Echo a.GetIt(\"x\"), b.GetIt(\"x\"), a.GetIt(\"y\"), b.GetIt(\"y\")\n"
     "Out.Echo a.Hits(), b.Hits()\n",
     "2/2/True 11/11/True 3/3/True //True\n"
     "2 2 2 2\n"},
};
INSTANTIATE_TEST_SUITE_P(Uses, FieldNames, ::testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace field_names
