// Arrays of every origin (Dim, ReDim, ReDim Preserve, Split, Array, a
// dictionary's Keys, a copy made by a store, Erase of a fixed array, the
// host's, with and without their bounds kept beside the rest by
// Array::Shaped, from 0 or 1, of one dimension or two, empty) read, stored,
// updated and compared at one index by every path a compiled body, the top
// level and a number loop take: the same results and the same errors (9
// out of bounds, or for one index of two dimensions) whatever made them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ScriptOutput.h"

namespace array_shapes {

using vbscript::Variant;

// The same operations on the array `a`, indexes from lo - 1 to hi + 1 (the
// case's first lines make a, lo and hi), errors resumed and printed.
const char* const kBody = "Dim s, i, t\n"
                          "Function Get1(k)\n"
                          "  Get1 = a(k)\n"
                          "End Function\n"
                          "Sub Put1(k, v)\n"
                          "  a(k) = v\n"
                          "End Sub\n"
                          "Sub Bump(k)\n"
                          "  a(k) = a(k) + 1\n"
                          "End Sub\n"
                          "Sub Zero(k)\n"
                          "  a(k) = 0\n"
                          "End Sub\n"
                          "Function Big(k)\n"
                          "  If a(k) >= 3 Then Big = \"y\" Else Big = \"n\"\n"
                          "End Function\n"
                          "Function Sum()\n"
                          "  Dim k, n\n"
                          "  n = 0\n"
                          "  For k = lo To hi\n"
                          "    n = n + a(k)\n"
                          "  Next\n"
                          "  Sum = n\n"
                          "End Function\n"
                          "On Error Resume Next\n"
                          "For i = lo - 1 To hi + 1\n"
                          "  t = i - lo\n"
                          "  Put1 i, t\n"
                          "  s = s & \" p\" & Err.Number: Err.Clear\n"
                          "  Bump i\n"
                          "  s = s & \" b\" & Err.Number: Err.Clear\n"
                          "  s = s & \" g\" & Get1(i) & Err.Number: Err.Clear\n"
                          "  s = s & \" \" & Big(i) & Err.Number: Err.Clear\n"
                          "Next\n"
                          "For i = lo To hi: a(i) = a(i) * 1: Next\n"
                          "Err.Clear\n"
                          "i = hi + 1: a(i) = a(i) + 1: s = s & \" t\" & Err.Number: Err.Clear\n"
                          "Zero lo\n"
                          "s = s & \" z\" & Err.Number: Err.Clear\n"
                          "For i = lo To hi: s = s & \" \" & TypeName(a(i)) & a(i): Next\n"
                          "s = s & \" sum\" & Sum()\n"
                          "Out.Echo s\n";

// What kBody prints for four elements, for an array of two dimensions (no
// element at one index) and for an array of none.
const char* const kFour = " p9 b9 p0 b0 g10 n0 p0 b0 g20 n0 p0 b0 g30 y0 p0 b0 g40 y0 p9 b9 t9 z0 Integer0 Integer2 "
                          "Integer3 Integer4 sum9\n";
const char* const kTwoDims = " p9 b9 p9 b9 p9 b9 p9 b9 p9 b9 p9 b9 t9 z9\n";
const char* const kNone = " p9 b9 p9 b9 t9 z9 sum0\n";

// HostArray(lb, n, shaped, two): an array the host makes, n elements from
// lb (times two in a second dimension where two), its bounds kept by
// Shaped where shaped (else only in lbound and count).
Variant HostArray(vbscript::ArgList& args) {
    const int32_t lb = vbscript::ToLong(*args[0]), n = vbscript::ToLong(*args[1]);
    const bool shaped = vbscript::ToLong(*args[2]) != 0, two = vbscript::ToLong(*args[3]) != 0;
    vbscript::Ref<vbscript::Array> a(new vbscript::Array);
    a->lbound = two ? std::vector<int32_t>{lb, 0} : std::vector<int32_t>{lb};
    a->count = two ? std::vector<int32_t>{n, 2} : std::vector<int32_t>{n};
    a->data.resize(static_cast<size_t>(two ? 2 * n : n));
    if (shaped) a->Shaped();
    return Variant::MakeArray(a);
}

std::string Printed(const std::string& code) {
    vbscript::ScriptControl sc;
    vbscript::Ref<script_output::Printer> p(new script_output::Printer);
    sc.AddObject("Out", p);
    sc.AddFunction("HostArray", HostArray);
    sc.SetCreateObject([](const std::string& id) {
        return id == "Scripting.Dictionary" ? vbscript::NewDictionary() : vbscript::Ref<vbscript::Object>();
    });
    if (sc.AddCode(code)) return p->text;
    return p->text + "error " + std::to_string(sc.Error().Number) + " at " + std::to_string(sc.Error().Line);
}

struct Shape {
    const char* name;
    const char* make; // lines before kBody that make a, lo and hi
    const char* after; // lines after it
    std::string out;
};

void PrintTo(const Shape& s, std::ostream* os) { *os << s.name; }

class ArrayShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(ArrayShapes, SameWhateverMadeThem) {
    const Shape& c = GetParam();
    const std::string code = std::string(c.make) + "\n" + kBody + c.after;
    EXPECT_EQ(Printed(code), c.out) << code;
}

const Shape kShapes[] = {
    {"Dim", "Dim a(3), lo, hi: lo = 0: hi = 3", "", kFour},
    {"ReDim", "Dim a, lo, hi: ReDim a(3): lo = 0: hi = 3", "", kFour},
    {"ReDimPreserveGrown", "Dim a, lo, hi: ReDim a(1): a(1) = 7: ReDim Preserve a(3): lo = 0: hi = 3", "", kFour},
    {"Split", "Dim a, lo, hi: a = Split(\"x,x,x,x\", \",\"): lo = 0: hi = 3", "", kFour},
    {"ArrayOfValues", "Dim a, lo, hi: a = Array(9, \"9\", Null, 9.5): lo = 0: hi = 3", "", kFour},
    {"DictionaryKeys",
     "Dim a, d, lo, hi: Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "d.Add 1, 1: d.Add 2, 2: d.Add 3, 3: d.Add 4, 4: a = d.Keys: lo = 0: hi = 3",
     "Out.Echo d.Count, d.Exists(1), d.Exists(0)\n", std::string(kFour) + "4 True False\n"},
    // a shares b's array until its first store copies it: b keeps its Empty elements.
    {"CopyOfAnother", "Dim a, b(3), lo, hi: a = b: lo = 0: hi = 3",
     "Out.Echo TypeName(b(0)), TypeName(b(3)), UBound(b)\n", std::string(kFour) + "Empty Empty 3\n"},
    {"ErasedFixed", "Dim a(3), lo, hi: a(0) = 5: Erase a: lo = 0: hi = 3", "", kFour},
    {"HostFromZero", "Dim a, lo, hi: a = HostArray(0, 4, 0, 0): lo = 0: hi = 3", "", kFour},
    {"HostFromZeroShaped", "Dim a, lo, hi: a = HostArray(0, 4, 1, 0): lo = 0: hi = 3", "", kFour},
    {"HostFromOne", "Dim a, lo, hi: a = HostArray(1, 4, 0, 0): lo = 1: hi = 4", "", kFour},
    {"HostFromOneShaped", "Dim a, lo, hi: a = HostArray(1, 4, 1, 0): lo = 1: hi = 4", "", kFour},
    {"TwoDimensions", "Dim a(3, 1), lo, hi: lo = 0: hi = 3", "", kTwoDims},
    {"HostTwoDimensions", "Dim a, lo, hi: a = HostArray(0, 4, 0, 1): lo = 0: hi = 3", "", kTwoDims},
    {"HostTwoDimensionsShaped", "Dim a, lo, hi: a = HostArray(0, 4, 1, 1): lo = 0: hi = 3", "", kTwoDims},
    {"NoElements", "Dim a, lo, hi: a = Array(): lo = 0: hi = -1", "", kNone},
    {"HostNoElements", "Dim a, lo, hi: a = HostArray(0, 0, 1, 0): lo = 0: hi = -1", "", kNone},
    // ReDim Preserve while the procedures are bound to the array: they see the new one.
    {"ReDimWhileBound", "Dim a, lo, hi: ReDim a(3): lo = 0: hi = 3",
     "ReDim Preserve a(hi + 2): Bump hi + 2: Put1 hi + 1, 8\n"
     "Out.Echo Get1(hi + 2), Get1(hi + 1), Big(hi + 1), Get1(0), UBound(a), Sum()\n",
     std::string(kFour) + "1 8 y 0 5 9\n"},
};

std::string ShapeName(const ::testing::TestParamInfo<Shape>& i) { return i.param.name; }

INSTANTIATE_TEST_SUITE_P(Origins, ArrayShapes, ::testing::ValuesIn(kShapes), ShapeName);

} // namespace array_shapes
