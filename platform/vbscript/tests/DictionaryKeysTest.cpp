// Keys of each kind in dictionaries used from compiled bodies: whole
// numbers (an Integer and a Long of one number are one key, found again at
// once where it is the key found last), texts, Empty, Null and objects; what
// a script sees is what the general look-up gives.
#include <gtest/gtest.h>

#include "ScriptOutput.h"

namespace dictionary_keys {

using script_output::Case;

class DictionaryKeys : public ::testing::TestWithParam<Case> {};

TEST_P(DictionaryKeys, Prints) {
    EXPECT_EQ(script_output::Printed(GetParam().code, nullptr, true), GetParam().out) << GetParam().code;
}

const Case kKeys[] = {
    // Add and Remove of array elements: keys of every kind, an existing key (457), a missing one (32811), an
    // index out of bounds (9), an element of two indexes, a name holding no array (13), resumed; a class whose
    // Add and Remove assign their by-reference parameters (the elements change); text keys under CompareMode 1.
    {"AddAndRemoveOfElements",
     "Class Bag\n"
     "  Public Sub Add(k, v)\n"
     "    k = k & \"!\"\n"
     "    v = v * 2\n"
     "  End Sub\n"
     "  Public Sub Remove(k)\n"
     "    k = \"gone\"\n"
     "  End Sub\n"
     "End Class\n"
     "Dim keys(4), items(4), grid(1, 1), d, b, i, s, o\n"
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "Set o = New Bag\n"
     "keys(0) = \"a\": keys(1) = 7: keys(2) = Empty: keys(3) = 2.5: Set keys(4) = o\n"
     "For i = 0 To 4: items(i) = i * 10: Next\n"
     "For i = 0 To 4\n"
     "  d.Add keys(i), items(i)\n"
     "Next\n"
     "Out.Echo d.Count, d(\"a\"), d(7), d(Empty), d(2.5), d(o)\n"
     "d.Remove keys(1)\n"
     "d.Remove keys(4)\n"
     "Out.Echo d.Count, d.Exists(7), d.Exists(o)\n"
     "On Error Resume Next\n"
     "d.Add keys(0), items(1)\n"
     "Out.Echo Err.Number, d(\"a\"): Err.Clear\n"
     "d.Remove keys(1)\n"
     "Out.Echo Err.Number: Err.Clear\n"
     "d.Remove keys(5)\n"
     "Out.Echo Err.Number: Err.Clear\n"
     "d.Add keys(i + 3), 1\n"
     "Out.Echo Err.Number, d.Count: Err.Clear\n"
     "grid(0, 1) = \"g\"\n"
     "d.Add grid(0, 1), items(2)\n"
     "Out.Echo Err.Number, d(\"g\"): Err.Clear\n"
     "s = keys\n"
     "keys = 5\n"
     "d.Remove keys(0)\n"
     "Out.Echo Err.Number, d.Exists(\"a\"): Err.Clear\n"
     "keys = s\n"
     "On Error GoTo 0\n"
     "Set b = New Bag\n"
     "b.Add keys(0), items(3)\n"
     "b.Remove keys(2)\n"
     "Out.Echo keys(0), items(3), keys(2)\n"
     "Set b = d\n"
     "d.RemoveAll\n"
     "d.CompareMode = 1\n"
     "keys(0) = \"ABC\": keys(1) = \"abc\"\n"
     "b.Add keys(0), items(0)\n"
     "On Error Resume Next\n"
     "d.Add keys(1), items(1)\n"
     "Out.Echo Err.Number, d.Count: Err.Clear\n"
     "On Error GoTo 0\n"
     "d.Remove keys(1)\n"
     "Out.Echo d.Count\n",
     "5 0 10 20 30 40\n"
     "3 False False\n"
     "457 0\n"
     "32811\n"
     "9\n"
     "9 3\n"
     "0 20\n"
     "13 True\n"
     "a! 60 gone\n"
     "457 1\n"
     "0\n"},
    // Count read as a number: in a loop of Adds and Removes, after RemoveAll, of keys of every kind; a site
    // whose name then holds an instance of a class with a Count property (run each time), Nothing (91) and a
    // number (424), resumed; the name assigned another dictionary by ExecuteGlobal.
    {"CountsAsNumbers",
     "Class Fake\n"
     "  Public n\n"
     "  Public Property Get Count()\n"
     "    n = n + 1\n"
     "    Count = n * 10\n"
     "  End Property\n"
     "End Class\n"
     "Function Fill(d, k)\n"
     "  Dim i, s\n"
     "  For i = 1 To k\n"
     "    If d.Count < 3 Then d.Add i, i Else d.Remove d.Keys()(0): d.Add \"k\" & i, i\n"
     "    s = s & d.Count\n"
     "  Next\n"
     "  Fill = s\n"
     "End Function\n"
     "Dim d, e, f, i, s, t\n"
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "Out.Echo Fill(d, 6), d.Count + 1, TypeName(d.Count + 1)\n"
     "d.RemoveAll\n"
     "Out.Echo d.Count * 2, Fill(d, 2)\n"
     "d.Add Empty, 1: d.Add Null, 2: d.Add 2.5, 3: d.Add d, 4\n"
     "Out.Echo d.Count - 1\n"
     "Set e = d\n"
     "Set f = New Fake\n"
     "f.n = 0\n"
     "s = \"\"\n"
     "For i = 1 To 4\n"
     "  If i = 3 Then Set d = f\n"
     "  t = d.Count + 0\n"
     "  s = s & t & \" \"\n"
     "Next\n"
     "Out.Echo s, f.n\n"
     "Set d = e\n"
     "Out.Echo d.Count + 0, Fill(f, 0)\n"
     "On Error Resume Next\n"
     "Set d = Nothing\n"
     "t = 7\n"
     "t = d.Count + 1\n"
     "Out.Echo t, Err.Number: Err.Clear\n"
     "d = 5\n"
     "t = d.Count + 1\n"
     "Out.Echo t, Err.Number: Err.Clear\n"
     "On Error GoTo 0\n"
     "Set d = e\n"
     "Out.Echo d.Count + 0\n"
     "ExecuteGlobal \"Set d = CreateObject(\"\"Scripting.Dictionary\"\")\"\n"
     "Out.Echo d.Count + 0, e.Count + 0\n"
     "e.RemoveAll\n", // (e holds itself as a key: the cycle broken)
     "123333 4 Long\n"
     "0 12\n"
     "5\n"
     "6 6 10 20  2\n"
     "6 \n"
     "7 91\n"
     "7 424\n"
     "6\n"
     "0 6\n"},
    // Exists, Item and d(k) sites whose object or key is no name (a parameter, a literal, an expression) and sites
    // of two names whose name then holds an instance of a class with members Exists and Item, or an array.
    {"SitesOfOtherShapesAndObjects",
     "Class Fake\n"
     "  Public Function Exists(k)\n"
     "    If VarType(k) = vbString Then Exists = False Else Exists = (k = 3)\n"
     "  End Function\n"
     "  Public Property Get Item(k)\n"
     "    Item = k * 100\n"
     "  End Property\n"
     "End Class\n"
     "Dim d, e, k, i, s, n\n"
     "Set e = CreateObject(\"Scripting.Dictionary\")\n"
     "For i = 0 To 4: e.Add i, i + 1: Next\n"
     "e.Add \"x\", 7\n"
     "Sub Sites(o)\n"
     "  Dim j, t\n"
     "  t = 0\n"
     "  For j = 0 To 5\n"
     "    If o.Exists(j) Then t = t + o.Item(j)\n"
     "    If o.Exists(j - 1) Then t = t + o.Item(j - 1) * 10\n"
     "    If o.Exists(3) Then t = t + o.Item(3) * 100\n"
     "  Next\n"
     "  Out.Echo t\n"
     "End Sub\n"
     "Set d = e\n"
     "s = 0\n"
     "For i = 0 To 11\n"
     "  k = i Mod 6\n"
     "  If i = 6 Then Set d = New Fake\n"
     "  If d.Exists(k) Then s = s + d.Item(k)\n"
     "  If d.Exists(\"x\") Then s = s + d.Item(\"x\") * 1000\n"
     "Next\n"
     "Out.Echo s\n"
     "Sites e\n"
     "Sites New Fake\n"
     "Set d = e\n"
     "n = 0\n"
     "For i = 0 To 9\n"
     "  If i = 5 Then Set d = Nothing: d = Array(10, 20, 30, 40, 50)\n"
     "  n = n + d(i Mod 5) + d(2) * 100\n"
     "Next\n"
     "Out.Echo n, e.Count\n",
     "42315\n"
     "2565\n"
     "183300\n"
     "16665 6\n"},
    // Thousands of whole-number keys (negative ones among them) looked up by
    // Exists and read by d(k) in a loop: an Integer, a Long and a Double of
    // one number are one key, "5" another, True the key -1, -0.5 and a Single
    // 2.5 found as the Doubles they equal.
    {"WholeNumberKeysOfEachType",
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "For i = 0 To 2999: d.Add i * 7 - 9000, i: Next\n"
     "d.Add CLng(40000), \"long\": d.Add 2.5, \"dbl\": d.Add \"5\", \"text\": d.Add -0.5, \"neg\": d.Add -1, \"m1\"\n"
     "n = 0: s = \"\"\n"
     "For i = 0 To 2999\n"
     "  k = i * 7 - 9000\n"
     "  If d.Exists(k) Then n = n + d(k)\n"
     "  If d.Exists(k + 1) Then n = n + 1000000\n"
     "Next\n"
     "s = n & \" \" & d.Count\n"
     "For Each k In Array(5, CLng(5), 5.0, \"5\", 40000, CInt(-9000), CDbl(-9000), True, -1, 0, -0.5, CSng(2.5))\n"
     "  s = s & \" \" & TypeName(k) & \":\" & d.Exists(k)\n"
     "Next\n"
     "Out.Echo s\n",
     "4498500 3005 Integer:False Long:False Double:False String:True Long:True Integer:True Double:True Boolean:True "
     "Integer:True Integer:False Double:True Single:True\n"},
    // d.Exists(7) then d(k) of a copy of a text key's text, then d(7) and
    // d.Item(8): the number found last is not the key found last once the
    // text is; 7 removed through another variable (d(7) adds it again,
    // Empty), added again, keys removed until their places move down, 8
    // removed and added as a Long, 7 renamed and added as a Double; errors
    // resumed.
    {"WholeNumberFoundLastThenOtherKeys",
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "Set e = d\n"
     "Dim keys(3)\n"
     "keys(0) = \"a\": keys(1) = \"b\": keys(2) = 7: keys(3) = 8\n"
     "For i = 0 To 3: d.Add keys(i), i * 10: Next\n"
     "For i = 1 To 20: d.Add \"h\" & i, i: Next\n"
     "s = \"\"\n"
     "On Error Resume Next\n"
     "For i = 0 To 23\n"
     "  k = keys(i Mod 4)\n"
     "  If d.Exists(7) Then s = s & d(k) & \",\"\n"
     "  If i = 5 Then e.Remove 7\n"
     "  If i = 9 Then e.Add 7, 70\n"
     "  If i = 13 Then For j = 1 To 20: e.Remove \"h\" & j: Next\n"
     "  If i = 17 Then e.Remove 8: e.Add CLng(8), 80\n"
     "  If i = 19 Then e.Key(7) = \"seven\": e.Add 7.0, 77\n"
     "  s = s & d(7) & d.Item(8) & \" \"\n"
     "Next\n"
     "Out.Echo s\n"
     "Out.Echo d.Count, Join(d.Keys, \",\"), Join(d.Items, \",\")\n",
     "0,2030 10,2030 20,2030 30,2030 0,2030 10,30 ,30 30,30 0,30 10,30 ,30 30,30 0,30 10,30 ,30 30,30 0,30 10,80 ,80 "
     "80,7780 0,7780 10,7780 77,7780 80,7780 \n"
     "5 a,b,seven,8,7 0,10,,80,77\n"},
    // Counting without case, numbers and texts as keys of one dictionary:
    // d(k) = d(k) + 1 of numbers, Exists then Add or d(w) = d(w) + 1 of texts
    // in both cases, a number's text ("2") a key of its own; Add of a key
    // there (a number, a Long of it, a text in another case) raises 457.
    {"CountsOfNumberAndTextKeys",
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "d.CompareMode = 1\n"
     "For i = 1 To 60\n"
     "  k = i Mod 7\n"
     "  d(k) = d(k) + 1\n"
     "  w = Chr(65 + i Mod 3)\n"
     "  If Not d.Exists(w) Then\n"
     "    d.Add LCase(w), 1\n"
     "  Else\n"
     "    d(w) = d(w) + 1\n"
     "  End If\n"
     "  If i = 30 Then k = CStr(k): d(k) = d(k) + 100\n"
     "Next\n"
     "s = \"\"\n"
     "For Each k In d.Keys: s = s & TypeName(k) & \":\" & k & \"=\" & d(k) & \" \": Next\n"
     "Out.Echo s\n"
     "On Error Resume Next\n"
     "d.Add 3, 1: Out.Echo Err.Number: Err.Clear\n"
     "d.Add CLng(3), 1: Out.Echo Err.Number: Err.Clear\n"
     "d.Add \"3\", 1: Out.Echo Err.Number: Err.Clear\n"
     "d.Add \"a\", 1: Out.Echo Err.Number: Err.Clear\n",
     "Integer:1=9 String:b=20 Integer:2=9 String:c=20 Integer:3=9 String:a=20 Integer:4=9 Integer:5=8 Integer:6=8 "
     "Integer:0=8 String:2=100 \n"
     "457\n"
     "457\n"
     "0\n"
     "457\n"},
    // In a procedure's slots: one Exists site and one d(k) site meet a
    // number, Empty, an object, Null, a Long of the number and a missing
    // number in turn, then the same keys on another dictionary (the number
    // found last on the first one is not that one's).
    {"NumberSiteMeetsOtherKeysAndDictionaries",
     "Sub Run()\n"
     "  Dim d, e, f, g, ks(5), s, i, k\n"
     "  Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "  Set f = CreateObject(\"Scripting.Dictionary\")\n"
     "  Set e = CreateObject(\"Scripting.Dictionary\")\n"
     "  d.Add 1, \"one\": d.Add Empty, \"empty\": d.Add Null, \"null\": d.Add e, \"obj\"\n"
     "  f.Add 1, \"f-one\"\n"
     "  ks(0) = 1: ks(1) = Empty: Set ks(2) = e: ks(3) = Null: ks(4) = CLng(1): ks(5) = 2\n"
     "  s = \"\"\n"
     "  For i = 0 To 11\n"
     "    If IsObject(ks(i Mod 6)) Then Set k = ks(i Mod 6) Else k = ks(i Mod 6)\n"
     "    If i = 6 Then Set g = d: Set d = f: Set f = g\n"
     "    s = s & d.Exists(k) & \":\" & d(k) & \" \"\n"
     "  Next\n"
     "  Out.Echo s\n"
     "  Out.Echo d.Count, f.Count\n"
     "End Sub\n"
     "Run\n",
     "True:one True:empty True:obj True:null True:one False: True:f-one False: False: False: True:f-one False: \n"
     "5 5\n"},
    // Far-apart whole numbers and texts as keys, a third of each removed (the
    // keys after each in its run of the index moved back) and found again
    // or missed, the numbers added back.
    {"FarKeysAndTextsRemovedFromTheIndex",
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "For i = 0 To 2999: d.Add 5551000 + i * 37, i: d.Add \"ext\" & i, -i: Next\n"
     "For i = 0 To 2999 Step 3: d.Remove 5551000 + i * 37: d.Remove \"ext\" & (i + 1): Next\n"
     "n = 0: m = 0: s = 0\n"
     "For i = 0 To 2999\n"
     "  If d.Exists(5551000 + i * 37) Then n = n + 1: s = s + d(5551000 + i * 37)\n"
     "  If d.Exists(\"ext\" & i) Then m = m + 1: s = s + d(\"ext\" & i)\n"
     "Next\n"
     "For i = 0 To 2999 Step 3: d.Add 5551000 + i * 37, 1: Next\n"
     "Out.Echo d.Count, n, m, s, d.Exists(5551000), d.Exists(\"ext1\"), d.Exists(\"ext3\"), d(5551000 + 2999 * 37)\n",
     "5000 2000 2000 1000 True False True 2999\n"},
    // Whole numbers from 0 up as keys with a few others (a Double, a far one, a
    // negative one): removed, renamed, positions moved down, added again as an
    // Integer and a Double, all removed.
    {"WholeNumbersFromZeroRemovedAndRenamed",
     "Sub Cut(a, b)\n"
     "  For j = a To b\n"
     "    If d.Exists(j) Then d.Remove j\n"
     "  Next\n"
     "End Sub\n"
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "For i = 0 To 99: d.Add i, \"v\" & i: Next\n"
     "d.Add 100.0, \"dbl\": d.Add CLng(5000), \"far\": d.Add -3, \"neg\": d.Add 101.5, \"half\": d.Add 102, \"v102\"\n"
     "s = \"\"\n"
     "For i = 0 To 40\n"
     "  If i = 10 Then For j = 0 To 60 Step 2: d.Remove j: Next\n"
     "  If i = 20 Then d.Key(7) = 1000: d.Key(9) = \"nine\": d.Key(CLng(5000)) = 1011\n"
     "  If i = 25 Then Cut 30, 99\n"
     "  If i = 30 Then d.Add 0, \"zero\": d.Add CDbl(2), \"two\"\n"
     "  k = (i * 3) Mod 104\n"
     "  If d.Exists(k) Then s = s & k & \"=\" & d(k) & \" \" Else s = s & k & \"- \"\n"
     "Next\n"
     "Out.Echo s\n"
     "Out.Echo d.Exists(100), d(100), d.Exists(CLng(5000)), d(1011), d(1000), d.Exists(7), d.Exists(-3), d(CDbl(3)), "
     "d(CSng(4))\n"
     "d.RemoveAll\n"
     "d.Add 3, \"after\": d(4) = \"four\"\n"
     "Out.Echo d.Count, d(3), d(4), d.Exists(5), d.Count\n",
     "0=v0 3=v3 6=v6 9=v9 12=v12 15=v15 18=v18 21=v21 24=v24 27=v27 30- 33=v33 36- 39=v39 42- 45=v45 48- 51=v51 54- "
     "57=v57 60- 63=v63 66=v66 69=v69 72=v72 75- 78- 81- 84- 87- 90- 93- 96- 99- 102=v102 1=v1 4- 7- 10- 13=v13 16- \n"
     "True dbl False far v7 False True v3 \n"
     "2 after four False 2\n"},
    // Text keys that two dictionaries hold (each key's text noting its position
    // in the one that added or found it last): read through copies from both,
    // one removed and added again, a copy changed, most removed until the
    // positions move down, then the other's taken out through the first's Keys.
    {"TextKeysSharedByTwoDictionaries",
     "Dim ks(19)\n"
     "For i = 0 To 19: ks(i) = \"key\" & i: Next\n"
     "Set a = CreateObject(\"Scripting.Dictionary\")\n"
     "Set b = CreateObject(\"Scripting.Dictionary\")\n"
     "For i = 0 To 19: k = ks(i): a.Add k, i: Next\n"
     "For i = 19 To 0 Step -1: k = ks(i): b.Add k, i * 10: Next\n"
     "s = \"\"\n"
     "For i = 0 To 19 Step 4: s = s & a(ks(i)) & \",\" & b(ks(i)) & \" \": Next\n"
     "Out.Echo s\n"
     "k = ks(2): a.Remove k: a.Add k, 22\n"
     "Out.Echo a.Exists(ks(2)), a(ks(2)), b(ks(2)), a.Count, Join(a.Keys, \",\")\n"
     "k = ks(3): k = k & \"x\"\n"
     "Out.Echo a.Exists(k), a.Exists(ks(3)), ks(3), a.Count\n"
     "For i = 4 To 15: k = ks(i): a.Remove k: Next\n"
     "s = \"\"\n"
     "For i = 0 To 19\n"
     "  If a.Exists(ks(i)) Then s = s & a(ks(i)) & \"/\" & a(\"key\" & i) & \" \" Else s = s & \"-\" & b(ks(i)) & \" "
     "\"\n"
     "Next\n"
     "Out.Echo s, a.Count, b.Count\n"
     "For Each k In a.Keys: b.Remove k: Next\n"
     "Out.Echo Join(b.Keys, \",\"), b.Exists(ks(5)), b(ks(5)), b.Count\n",
     "0,0 4,40 8,80 12,120 16,160 \n"
     "True 22 20 20 "
     "key0,key1,key3,key4,key5,key6,key7,key8,key9,key10,key11,key12,key13,key14,key15,key16,key17,key18,key19,key2\n"
     "False True key3 20\n"
     "0/0 1/1 22/22 3/3 -40 -50 -60 -70 -80 -90 -100 -110 -120 -130 -140 -150 16/16 17/17 18/18 19/19  8 20\n"
     "key15,key14,key13,key12,key11,key10,key9,key8,key7,key6,key5,key4 True 50 12\n"},
    // The same texts as keys compared without case and with case: copies, other
    // cases, an Add of a key there in another case (457 without case only), a
    // Remove in another case then an Add in a third.
    {"TextAndBinaryCompareOfOneText",
     "Set t = CreateObject(\"Scripting.Dictionary\")\n"
     "t.CompareMode = vbTextCompare\n"
     "Set c = CreateObject(\"Scripting.Dictionary\")\n"
     "k1 = \"Apple\": k2 = \"BANANA\"\n"
     "t.Add k1, 1: t.Add k2, 2: c.Add k1, 10: c.Add k2, 20\n"
     "Out.Echo t.Exists(k1), t(\"apple\"), t(k2), t.Exists(\"Banana\"), c.Exists(\"apple\"), c(k1), "
     "c.Exists(\"BANANA\")\n"
     "On Error Resume Next\n"
     "t.Add \"APPLE\", 3: Out.Echo Err.Number: Err.Clear\n"
     "c.Add \"APPLE\", 30: Out.Echo Err.Number: Err.Clear\n"
     "On Error GoTo 0\n"
     "t.Remove \"banana\": t.Add \"Banana\", 4\n"
     "Out.Echo Join(t.Keys, \",\"), t(k2), t.Exists(k2), c(k2), Join(c.Keys, \",\")\n",
     "True 1 2 True False 10 True\n"
     "457\n"
     "0\n"
     "Apple,Banana 4 True 20 Apple,BANANA,APPLE\n"},
    // In a procedure's slots: 1, "1", Empty, "" and 1.5 are five keys; Adds of
    // the same number as a Long or a Double raise 457, of Empty again 457, a
    // Remove of a key not there 32811; Remove then Add puts a key last.
    {"NumberTextAndEmptyKeysAddedAndRemoved",
     "Sub Run()\n"
     "  Dim d, one, s, k\n"
     "  Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "  one = 1\n"
     "  d.Add one, \"int\": d.Add \"1\", \"text\": d.Add Empty, \"empty\": d.Add \"\", \"blank\": d.Add 1.5, \"dbl\"\n"
     "  On Error Resume Next\n"
     "  d.Add CLng(1), \"x\": Out.Echo Err.Number: Err.Clear\n"
     "  d.Add 1.0, \"x\": Out.Echo Err.Number: Err.Clear\n"
     "  d.Add k, \"x\": Out.Echo Err.Number: Err.Clear\n"
     "  d.Remove 7: Out.Echo Err.Number: Err.Clear\n"
     "  On Error GoTo 0\n"
     "  d.Remove \"1\"\n"
     "  Out.Echo d.Exists(1), d.Exists(\"1\"), d(CLng(1)), d.Count\n"
     "  d.Remove k\n"
     "  Out.Echo d.Exists(Empty), d.Exists(\"\"), d(\"\"), d.Count\n"
     "  d.Remove one: d.Add \"1\", \"again\": d.Add one, \"back\"\n"
     "  s = \"\"\n"
     "  For Each k In d.Keys: s = s & TypeName(k) & \":\" & k & \"=\" & d(k) & \" \": Next\n"
     "  Out.Echo s\n"
     "End Sub\n"
     "Run\n",
     "457\n"
     "457\n"
     "457\n"
     "32811\n"
     "True False int 4\n"
     "False True blank 3\n"
     "String:=blank Double:1.5=dbl String:1=again Integer:1=back \n"},
    // d.Add and d.Remove with arguments that run code: a key named by a variable
    // is its value once the item is evaluated (passed by reference), an
    // element's the call's, a function's name its value; the dictionary held
    // while an argument sets its variable to Nothing; the errors resumed.
    {"AddAndRemoveArgumentsEvaluated",
     "Dim a(0)\n"
     "Function F()\n"
     "  k = \"changed\": a(0) = \"moved\": F = \"item\"\n"
     "End Function\n"
     "Function G()\n"
     "  Set d = Nothing: G = 5\n"
     "End Function\n"
     "Function Nm()\n"
     "  Nm = \"fromfn\"\n"
     "End Function\n"
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "Set e = d\n"
     "For r = 1 To 1\n"
     "k = \"first\": d.Add k, F()\n"
     "a(0) = \"elem\": d.Add a(0), F()\n"
     "d.Add \"x\" & 1, 2 * 3\n"
     "d.Add Nm, 1\n"
     "d.Remove \"x\" & 1\n"
     "d.Add \"g\", G()\n"
     "Next\n"
     "Out.Echo Join(e.Keys, \",\"), e(\"changed\"), e(\"elem\"), e.Exists(\"x1\"), e(\"g\"), k, a(0), TypeName(d)\n"
     "On Error Resume Next\n"
     "For r = 1 To 1\n"
     "e.Add \"changed\", 1: Out.Echo Err.Number: Err.Clear\n"
     "e.Remove \"nope\": Out.Echo Err.Number: Err.Clear\n"
     "d.Add \"z\", 1: Out.Echo Err.Number: Err.Clear\n"
     "Next\n",
     "changed,moved,fromfn,g item  False 5 changed moved Nothing\n"
     "457\n"
     "32811\n"
     "91\n"},
    // Most keys of one dictionary removed (through copies from its Keys, by
    // texts made again and by numbers) with look-ups between the Removes,
    // which leave their places empty until an Add moves the keys after
    // them down: then found through copies of their texts, texts made
    // again and numbers, also in another dictionary of the same texts;
    // that one's keys removed until its Items, For Each and Keys read them
    // in order, then all of them, and one added again.
    {"KeysRemovedThenAddedAndReadInOrder",
     "Dim ks(39)\n"
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "Set e = CreateObject(\"Scripting.Dictionary\")\n"
     "For i = 0 To 39\n"
     "  If i Mod 2 = 0 Then ks(i) = \"k\" & i Else ks(i) = i\n"
     "  d.Add ks(i), i * 10: e.Add ks(i), i\n"
     "Next\n"
     "keys = d.Keys\n"
     "s = \"\"\n"
     "For i = 0 To 39\n"
     "  If i Mod 5 <> 0 Then\n"
     "    If i Mod 3 = 0 Then d.Remove keys(i) Else If i Mod 2 = 0 Then d.Remove \"k\" & i Else d.Remove i\n"
     "    If i Mod 7 = 0 Then s = s & d.Exists(ks(i)) & d.Exists(ks(i - 1)) & d.Count & \" \"\n"
     "  End If\n"
     "Next\n"
     "Out.Echo s\n"
     "s = \"\"\n"
     "For i = 0 To 39\n"
     "  If d.Exists(ks(i)) Then s = s & d(ks(i)) & \"/\" & e(ks(i)) & \" \"\n"
     "Next\n"
     "Out.Echo s, d.Count, e.Count\n"
     "d.Add \"new\", -1\n"
     "Out.Echo Join(d.Keys, \",\"), Join(d.Items, \",\")\n"
     "s = \"\"\n"
     "For i = 0 To 39 Step 5\n"
     "  s = s & d(ks(i)) & \":\" & d(\"k\" & i) & \":\" & d(i) & \":\" & e(ks(i)) & \" \"\n"
     "Next\n"
     "Out.Echo s, d.Count\n"
     "For i = 0 To 29: e.Remove ks(i): Next\n"
     "s = \"\"\n"
     "For Each k In e.Items: s = s & k & \",\": Next\n"
     "For Each k In e: s = s & k & \";\": Next\n"
     "Out.Echo s, e.Count, e.Exists(ks(35)), e(ks(35)), e.Exists(ks(3))\n"
     "For Each k In e.Keys: e.Remove k: Next\n"
     "Out.Echo e.Count, Join(e.Keys, \",\"), e.Exists(ks(31))\n"
     "e.Add ks(31), \"again\"\n"
     "Out.Echo e.Count, Join(e.Keys, \",\"), e(31), e(ks(31))\n",
     "FalseFalse34 FalseFalse28 FalseTrue23 FalseFalse17 \n"
     "0/0 50/5 100/10 150/15 200/20 250/25 300/30 350/35  8 40\n"
     "k0,5,k10,15,k20,25,k30,35,new 0,50,100,150,200,250,300,350,-1\n"
     "0:0::0 50::50:5 100:100::10 150::150:15 200:200::20 250::250:25 300:300::30 350::350:35  17\n"
     "30,31,32,33,34,35,36,37,38,39,k30;31;k32;33;k34;35;k36;37;k38;39; 10 True 35 False\n"
     "0  False\n"
     "1 31 again again\n"},
    // Not d.Exists(k) as a condition and as a value, one site meeting in turn dictionaries (text and
    // number keys, a key of another number subtype, a CompareMode 1 dictionary), a class of the script
    // with its own Exists (a number, Null, an error raised inside it and resumed by the caller),
    // Nothing (91) and a key computed at the site; in a procedure and at the top level.
    {"NotOfExists",
     "Class Own\n"
     "  Public v\n"
     "  Function Exists(k)\n"
     "    If IsEmpty(v) Then Err.Raise 7\n"
     "    Exists = v\n"
     "  End Function\n"
     "End Class\n"
     "Function Probe(list, k)\n"
     "  Dim o, r, x\n"
     "  For Each o In list\n"
     "    x = Empty\n"
     "    If Not o.Exists(k) Then r = r & \"N\" Else r = r & \"Y\"\n"
     "    x = Not o.Exists(k)\n"
     "    If Not o.Exists(k & \"\") Then r = r & \"n\" Else r = r & \"y\"\n"
     "    r = r & TypeName(x) & \":\" & x & \" \"\n"
     "  Next\n"
     "  Probe = r\n"
     "End Function\n"
     "Dim d, c, a, b, z, e, list, k, hits\n"
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "d.Add \"ab\", 1: d.Add 7, 2\n"
     "Set c = CreateObject(\"Scripting.Dictionary\")\n"
     "c.CompareMode = 1\n"
     "c.Add \"AB\", 1\n"
     "Set a = New Own: a.v = 5\n"
     "Set b = New Own: b.v = Null\n"
     "Set e = New Own\n"
     "list = Array(d, c, a, b)\n"
     "Out.Echo Probe(list, \"ab\")\n"
     "Out.Echo Probe(list, \"Ab\")\n"
     "Out.Echo Probe(Array(d, c), 7)\n"
     "Out.Echo Probe(Array(d, c), CLng(7))\n"
     "Out.Echo Probe(Array(d), 7.0)\n"
     "On Error Resume Next\n"
     "Out.Echo Probe(Array(e, d), \"ab\")\n"
     "Out.Echo Err.Number\n"
     "Err.Clear\n"
     "Set z = Nothing\n"
     "Out.Echo Probe(Array(z), \"ab\")\n"
     "Out.Echo Err.Number\n"
     "On Error GoTo 0\n"
     "hits = 0\n"
     "For Each k In Array(\"ab\", \"x\", 7, 8, \"AB\")\n"
     "  If Not d.Exists(k) Then hits = hits + 1: d.Add k, hits\n"
     "  If Not c.Exists(k) Then hits = hits + 10\n"
     "Next\n"
     "Out.Echo hits, d.Count, d(\"x\"), d(8), d(\"AB\")\n",
     "YyBoolean:False YyBoolean:False NnInteger:-6 YyNull: \n"
     "NnBoolean:True YyBoolean:False NnInteger:-6 YyNull: \n"
     "YnBoolean:False NnBoolean:True \n"
     "YnBoolean:False NnBoolean:True \n"
     "YnBoolean:False \n"
     "7\n"
     "91\n"
     "33 5 1 22 33\n"},
    // Texts of every length to 24 as keys compared without case and with
    // case: found in the other case (only without case), their letters'
    // neighbours ("@" and "`", "[" and "{", "^" and "~") and a letter's byte
    // with its high bit set kept apart, a text one longer missing, an Add in
    // the other case raising 457 without case only.
    {"TextKeysWithoutCaseOfEveryLength",
     "Function Swap(s)\n"
     "  Dim i, c, r\n"
     "  r = \"\"\n"
     "  For i = 1 To Len(s)\n"
     "    c = Mid(s, i, 1)\n"
     "    If c >= \"a\" And c <= \"z\" Then c = UCase(c) Else c = LCase(c)\n"
     "    r = r & c\n"
     "  Next\n"
     "  Swap = r\n"
     "End Function\n"
     "Function Punct(s)\n"
     "  Punct = Replace(Replace(Replace(Replace(s, \"@\", \"`\"), \"[\", \"{\"), \"^\", \"~\"), Chr(193), Chr(225))\n"
     "End Function\n"
     "Set t = CreateObject(\"Scripting.Dictionary\")\n"
     "t.CompareMode = 1\n"
     "Set b = CreateObject(\"Scripting.Dictionary\")\n"
     "Dim ks(24)\n"
     "For n = 0 To 24\n"
     "  k = \"\"\n"
     "  For j = 1 To n: k = k & Mid(\"aZ@q[Mx^\" & Chr(193) & \"Yb\", ((j * 3 + n) Mod 11) + 1, 1): Next\n"
     "  ks(n) = k\n"
     "  t.Add k, n: b.Add k, n\n"
     "Next\n"
     "s = \"\"\n"
     "On Error Resume Next\n"
     "For n = 0 To 24\n"
     "  k = ks(n): w = Swap(k): p = Punct(w)\n"
     "  s = s & n & \":\" & -t.Exists(w) & -b.Exists(w) & -t.Exists(p) & -t.Exists(UCase(k)) & -t.Exists(k & \"a\")\n"
     "  t.Add w, 0: s = s & \"/\" & Err.Number & \" \": Err.Clear\n"
     "Next\n"
     "On Error GoTo 0\n"
     "Out.Echo s\n"
     "Out.Echo t.Count, b.Count, t(Swap(ks(24))), t(UCase(ks(17))), t.Count\n",
     "0:11110/457 1:11010/457 2:10010/457 3:10110/457 4:10010/457 5:10010/457 6:10010/457 7:10010/457 8:10010/457 "
     "9:10010/457 10:10010/457 11:10010/457 12:10010/457 13:10010/457 14:10010/457 15:10010/457 16:10010/457 "
     "17:10010/457 18:10010/457 19:10010/457 20:10010/457 21:10010/457 22:10010/457 23:10010/457 24:10010/457 \n"
     "25 25 24 17 25\n"},
    // Far whole numbers added as Doubles and Longs with a Currency, a Byte,
    // True and a Single among them: found by Integers, Longs, Doubles and
    // Currencies of the same numbers, removed as one type and added as
    // another, an Add of one as another type raising 457; keys renamed to a
    // Double and a Currency in a dictionary of Longs only (found then by
    // whole numbers), a rename to a key there raising 457; RemoveAll, then
    // a Long found by a Double.
    {"NumberKeysOfOtherTypesFoundByWholeNumbers",
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "For i = 0 To 999\n"
     "  If i Mod 2 = 0 Then d.Add CDbl(7000000 + i * 3), i Else d.Add CLng(7000000 + i * 3), i\n"
     "Next\n"
     "d.Add CCur(7100000), \"cur\": d.Add CByte(200), \"byte\": d.Add True, \"true\": d.Add CSng(7000001), \"sng\": "
     "d.Add 7000000.5, \"half\"\n"
     "n = 0: m = 0\n"
     "For i = 0 To 2999\n"
     "  k = 7000000 + i\n"
     "  If d.Exists(k) Then If VarType(d(k)) = vbString Then n = n + 100000 Else n = n + d(k)\n"
     "  If d.Exists(CDbl(k)) Then m = m + 1\n"
     "Next\n"
     "s = n & \" \" & m & \" \" & d.Count\n"
     "For Each k In Array(CLng(7100000), 7100000.0, CInt(200), CLng(200), -1, CInt(-1), 7000001, 7000000.5, 7000000, "
     "CCur(7000006))\n"
     "  s = s & \" \" & TypeName(k) & \":\" & d.Exists(k)\n"
     "Next\n"
     "Out.Echo s\n"
     "d.Remove CLng(7000000): d.Remove 7000003.0: d.Add 7000000, \"int\": d.Add CDbl(7000003), \"dbl\"\n"
     "On Error Resume Next\n"
     "d.Add 7000006, 1: s = Err.Number: Err.Clear\n"
     "d.Add CLng(7000009), 1: s = s & Err.Number: Err.Clear\n"
     "d.Add CInt(200), 1: s = s & Err.Number: Err.Clear\n"
     "d.Add 7000000.5, 1: s = s & Err.Number: Err.Clear\n"
     "On Error GoTo 0\n"
     "Out.Echo s\n"
     "For i = 0 To 9: d(7000000 + i * 3) = d(7000000 + i * 3) & \"+\": Next\n"
     "Out.Echo d(7000000), d(CLng(7000003)), d(7000006.0), d(7000027), d.Count, Join(Array(d.Keys()(1002), "
     "d.Keys()(1003), d.Keys()(1004)), \",\")\n"
     "Set e = CreateObject(\"Scripting.Dictionary\")\n"
     "For i = 0 To 499: e.Add CLng(9000000 + i * 7), i: Next\n"
     "On Error Resume Next\n"
     "e.Key(CLng(9000007)) = CDbl(9500000): Out.Echo Err.Number: Err.Clear\n"
     "e.Key(9000014) = 9000000.0: Out.Echo Err.Number: Err.Clear\n"
     "On Error GoTo 0\n"
     "e.Key(9000021) = CCur(9600000)\n"
     "t = 0\n"
     "For i = 0 To 99\n"
     "  If e.Exists(9500000 + i) Then t = t + 1\n"
     "  If e.Exists(9600000 - i) Then t = t + 10\n"
     "Next\n"
     "Out.Echo t, e(CLng(9500000)), e(9600000), e.Exists(9000007), e.Exists(CDbl(9000028)), e.Count\n"
     "e.RemoveAll\n"
     "e.Add CLng(9500000), \"again\"\n"
     "Out.Echo e.Exists(9500000.0), e.Exists(CCur(9500000)), e(9500000), e.Count\n",
     "599500 1001 1005 Long:True Double:True Integer:True Long:True Integer:True Integer:True Long:True Double:True "
     "Long:True Currency:True\n"
     "457457457457\n"
     "int+ dbl+ 2+ 9+ 1005 7000000.5,7000000,7000003\n"
     "0\n"
     "457\n"
     "11 1 3 False True 500\n"
     "True True again 1\n"},
    // Rounds of text and far number keys added by d(k) = v, two thirds of
    // each round removed (the holes squeezed out as the index grows), the
    // rest walked through Keys and read by their keys, then the Items and
    // Keys in order.
    {"HolesSqueezedWhileTheKeysGrow",
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "s = \"\"\n"
     "For r = 1 To 6\n"
     "  For i = 1 To 150 * r\n"
     "    d(\"t\" & r & \"_\" & i) = i: d(r * 1000000 + i * 11) = -i\n"
     "  Next\n"
     "  For i = 1 To 150 * r\n"
     "    If i Mod 3 <> 0 Then d.Remove \"t\" & r & \"_\" & i: d.Remove r * 1000000 + i * 11\n"
     "  Next\n"
     "  n = 0: h = 0\n"
     "  For Each k In d.Keys\n"
     "    If VarType(k) = vbString Then n = n + d(k) Else h = h - d(k)\n"
     "  Next\n"
     "  s = s & d.Count & \":\" & n & \":\" & h & \":\" & d.Exists(\"t\" & r & \"_3\") & d.Exists(\"t\" & r & \"_4\") "
     "& d.Exists(r * 1000000 + 33) & \" \"\n"
     "Next\n"
     "Out.Echo s\n"
     "x = d.Items\n"
     "Out.Echo UBound(x), x(0), x(1), x(UBound(x)), d.Keys()(0), d.Keys()(UBound(x))\n",
     "100:3825:3825:TrueFalseTrue 300:18975:18975:TrueFalseTrue 600:52950:52950:TrueFalseTrue "
     "1000:113250:113250:TrueFalseTrue 1500:207375:207375:TrueFalseTrue 2100:342825:342825:TrueFalseTrue \n"
     "2099 3 -3 -900 t1_3 6009900\n"},
};
INSTANTIATE_TEST_SUITE_P(Keys, DictionaryKeys, ::testing::ValuesIn(kKeys),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace dictionary_keys
