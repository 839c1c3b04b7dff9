// Dictionaries in number regions (NumCode.cpp, NativeCode.cpp): d(k),
// d.Item(k) and d.Exists(k) of whole-number, Double and other keys read, and
// d(k) stored, in loops that run as regions, by the threaded ops and by
// native code (written at a region's first run, at its second, or never).
// What a script prints is what the usual ops print: a key the dictionary
// does not have read (added), an item of another kind, a name that holds an
// array or an object of a class with such members instead, or Nothing,
// leaves the statement to them.
#include <gtest/gtest.h>

#include <string>

#include "NativeStarts.h"
#include "ScriptOutput.h"

namespace region_dictionaries {

using script_output::Case;

class RegionDictionaries : public ::testing::TestWithParam<Case> {};

TEST_P(RegionDictionaries, PrintWhatTheUsualOpsPrint) {
    const Case& c = GetParam();
    native_starts::ExpectAtEveryStart([](const char* s) { return script_output::Printed(s, nullptr, true); }, c.code,
                                      c.out);
}

const Case kCases[] = {
    // Dense, sparse and negative whole-number keys; Integer, Long and Double of one number one key; text not.
    {"WholeNumberKeysOfEveryKind",
     "Function Sums(d, n)\n"
     "  Dim i, k, s, hit\n"
     "  s = 0: hit = 0\n"
     "  For i = 1 To n\n"
     "    k = (i * 7) Mod 23 - 3\n"
     "    If d.Exists(k) Then s = s + d(k): hit = hit + 1\n"
     "    If d.Exists(k * 1000003) Then s = s + d.Item(k * 1000003)\n"
     "    If d.Exists(k / 2) Then s = s + d(k / 2) * 100\n"
     "  Next\n"
     "  Sums = hit & \" \" & s & \" \" & TypeName(s)\n"
     "End Function\n"
     "Dim a, i\n"
     "Set a = CreateObject(\"Scripting.Dictionary\")\n"
     "For i = 0 To 9: a.Add i, i * 3: Next\n"
     "a.Add CLng(12), 1000\n"
     "a.Add 2.5, 77777\n"
     "a.Add -2, 5\n"
     "a.Add 5000015, 8\n"
     "a.Add \"4\", 99999\n"
     "a.Add True, 40000\n"
     "Out.Echo Sums(a, 60), a.Count\n"
     "a.Remove 3\n"
     "a.Remove 2.5\n"
     "a.Add 3.5, 11\n"
     "a(3) = 333\n"
     "Out.Echo Sums(a, 60), a.Count, a.Exists(\"3\"), a.Exists(3)\n",
     "35 35453399 Long 16\n"
     "35 12189371 Long 16 False True\n"},
    // Missing keys read and counted up in a loop (added Empty, as usual); items that are no numbers.
    {"MissingKeysAndItemsOfOtherKinds",
     "Dim d, i, s, k\n"
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "d.Add 1, \"5\"\n"
     "d.Add 2, Null\n"
     "d.Add 3, 32766\n"
     "d.Add 4, 2147483646\n"
     "s = 0\n"
     "For i = 1 To 12\n"
     "  k = i Mod 8\n"
     "  d(k) = d(k) + 1\n"
     "  s = s + d(k)\n"
     "Next\n"
     "Out.Echo d.Count, s, TypeName(d(0)), d(0), d(1), TypeName(d(1)), TypeName(d(2)), d(3), TypeName(d(3)), d(4), "
     "TypeName(d(4))\n"
     "For i = 0 To 9\n"
     "  s = s + d.Item(i + 10)\n"
     "Next\n"
     "Out.Echo d.Count, s, TypeName(d(15)), TypeName(d.Item(12))\n"
     "Dim ks: ks = d.Keys\n"
     "Out.Echo ks(0), ks(4), ks(8), ks(d.Count - 1)\n",
     "8 Null Integer 1 7 Double Null 32768 Long 2147483648 Double\n"
     "18 Null Empty Empty\n"
     "1 5 10 19\n"},
    // One name an array in one call and a dictionary in the next; a class with Exists and Item; Nothing.
    {"ArraysClassesAndNothingByOneName",
     "Class Fake\n"
     "  Public hits\n"
     "  Function Exists(k)\n"
     "    hits = hits + 1\n"
     "    Exists = (k Mod 2 = 0)\n"
     "  End Function\n"
     "  Property Get Item(k)\n"
     "    Item = k * 10\n"
     "  End Property\n"
     "End Class\n"
     "Function Total(x, n)\n"
     "  Dim i, s\n"
     "  s = 0\n"
     "  For i = 0 To n\n"
     "    s = s + x(i) * 2\n"
     "    x(i) = x(i) + 1\n"
     "  Next\n"
     "  Total = s\n"
     "End Function\n"
     "Function Probe(o, n)\n"
     "  Dim i, s\n"
     "  s = 0\n"
     "  For i = 0 To n\n"
     "    If o.Exists(i) Then s = s + o.Item(i)\n"
     "  Next\n"
     "  Probe = s\n"
     "End Function\n"
     "Dim arr(5), d, f, j\n"
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "For j = 0 To 5: arr(j) = j: d.Add j, j * j: Next\n"
     "Out.Echo Total(d, 5), Total(arr, 5), Total(d, 5), Total(arr, 5), d(5), arr(5)\n"
     "Set f = New Fake\n"
     "f.hits = 0\n"
     "Out.Echo Probe(d, 8), Probe(f, 8), f.hits, Probe(d, 3)\n"
     "On Error Resume Next\n"
     "Dim none\n"
     "Set none = Nothing\n"
     "Out.Echo Probe(none, 4)\n"
     "Out.Echo Err.Number\n"
     "Err.Clear\n"
     "Out.Echo Total(none, 2), Err.Number\n"
     "Out.Echo Err.Number\n",
     "110 30 122 42 27 7\n"
     "67 200 9 22\n"
     "91\n"
     "91\n"},
    // Items overflowing Integer into Long and Long into Double where they are counted up; text mode.
    {"ItemsOverflowingInTextMode",
     "Dim d, i, k, s\n"
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "d.CompareMode = 1\n"
     "d.Add 0, 32760\n"
     "d.Add 1, 2147483640\n"
     "d.Add 2, 1.5\n"
     "d.Add \"A\", 1\n"
     "s = 0\n"
     "For i = 1 To 30\n"
     "  k = i Mod 3\n"
     "  d(k) = d(k) + 1\n"
     "  If d.Exists(k) Then s = s + d(k)\n"
     "Next\n"
     "Out.Echo d(0), TypeName(d(0)), d(1), TypeName(d(1)), d(2), d.Exists(\"a\"), d.Count, s, TypeName(s)\n",
     "32770 Long 2147483650 Double 11.5 True 4 21475164180 Double\n"},
    // A local dictionary and one passed in, counted up and missed (Not d.Exists) in loops.
    {"LocalAndPassedDictionaries",
     "Function Local(n)\n"
     "  Dim d, i, s\n"
     "  Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "  For i = 0 To 99: d.Add i, i: Next\n"
     "  s = 0\n"
     "  For i = 1 To n\n"
     "    d(i Mod 100) = d(i Mod 100) + 2\n"
     "    s = s + d(i Mod 100)\n"
     "  Next\n"
     "  Local = s & \" \" & d(0) & \" \" & d(99)\n"
     "End Function\n"
     "Function Missed(d, n)\n"
     "  Dim i, m\n"
     "  m = 0\n"
     "  For i = 1 To n\n"
     "    If Not d.Exists(i Mod 150) Then m = m + 1 Else d(i Mod 150) = d(i Mod 150) - 1\n"
     "  Next\n"
     "  Missed = m & \" \" & d(1) & \" \" & d(149) & \" \" & d.Count\n"
     "End Function\n"
     "Dim g, j\n"
     "Set g = CreateObject(\"Scripting.Dictionary\")\n"
     "For j = 0 To 99 Step 3: g.Add j, 0: Next\n"
     "Out.Echo Local(2000), Local(7)\n"
     "Out.Echo Missed(g, 3000), Missed(g, 10)\n",
     "141000 40 139 42 0 99\n"
     "2320   36 6 -1  36\n"},
    // Keys that are Empty, an object, a Boolean or a text of a number met in a loop of whole-number look-ups.
    {"EmptyObjectBooleanAndTextKeys",
     "Class Box\n"
     "  Public v\n"
     "End Class\n"
     "Dim d, b, i, k, s, e, keys(5)\n"
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "Set b = New Box\n"
     "d.Add e, 100\n"
     "d.Add b, 200\n"
     "d.Add True, 300\n"
     "d.Add \"7\", 400\n"
     "For i = 0 To 9: d.Add i, i: Next\n"
     "keys(0) = 1: keys(1) = e: keys(3) = -1: keys(4) = 7: keys(5) = \"7\"\n"
     "Set keys(2) = b\n"
     "s = 0\n"
     "For i = 0 To 17\n"
     "  If d.Exists(keys(i Mod 6)) Then s = s + d(keys(i Mod 6))\n"
     "  k = i Mod 12\n"
     "  If d.Exists(k) Then s = s + d(k) * 1000\n"
     "Next\n"
     "Out.Echo s, d.Count, d.Exists(Empty), d(-1), d(CDbl(7)), d(\"7\")\n",
     "63024 14 True 300 7 400\n"},
};

INSTANTIATE_TEST_SUITE_P(Regions, RegionDictionaries, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

} // namespace region_dictionaries
