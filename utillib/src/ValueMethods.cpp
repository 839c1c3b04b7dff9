// Text box aids, value checks, the array sort and the random identifier.
#include <cmath>
#include <random>

#include "Dispatch.h"
#include <hvbase/Clock.h>
#include <vbrt/Convert.h>

namespace sidekit {

namespace {

template <class F>
bool Converts(F&& f) {
    try {
        f();
        return true;
    } catch (...) {
        return false;
    }
}

Variant IsLong(Call& c) {
    return Variant::Bool(Converts([&] { vbscript::ToLong(c.V(0)); }));
}
Variant IsInteger(Call& c) {
    return Variant::Bool(Converts([&] { vbscript::ToInteger(c.V(0)); }));
}
Variant IsNumeric(Call& c) { return Variant::Bool(IsNumericValue(c.V(0))); }

bool IsEmptyText(const Variant& v) { return v.IsString() && v.str().empty(); }

// How the mixed sort orders two values: -1, 0, 1, or 2 when Null takes part
// (never a swap).
int CompareMixed(const Variant& a0, const Variant& b0) {
    Variant a = a0.IsObject() ? vbscript::ScalarOf(a0) : a0;
    Variant b = b0.IsObject() ? vbscript::ScalarOf(b0) : b0;
    if (a.IsNull() || b.IsNull()) return 2;
    if (a.IsArray() || b.IsArray()) vbscript::Raise(13);
    if (a.IsString() || b.IsString()) {
        if (!a.IsString() && !a.IsEmpty()) return -1; // a number sorts before a text
        if (!b.IsString() && !b.IsEmpty()) return 1;
        int r = a.str().compare(b.str()); // Empty reads as the empty text
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    double x = vbscript::ToDouble(a), y = vbscript::ToDouble(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

int CompareNumbers(const Variant& a, const Variant& b) {
    double x = vbscript::ToDouble(a), y = vbscript::ToDouble(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// The bubble sort of both kinds; false at the first failure, the swaps made
// so far kept.
bool Bubble(vbscript::Array& arr, bool descending, int (*cmp)(const Variant&, const Variant&)) {
    try {
        const int32_t lb = arr.lbound[0];
        const int32_t ub = lb + arr.count[0] - 1;
        int32_t first = lb;
        if (lb == 0 && arr.count[0] > 0 && IsEmptyText(arr.data[0])) first = 1;
        int32_t pass = 1;
        bool swapped;
        do {
            swapped = false;
            const int32_t last = ub - pass;
            for (int32_t i = first; i <= last; ++i) {
                Variant& x = arr.data[static_cast<size_t>(i - lb)];
                Variant& y = arr.data[static_cast<size_t>(i - lb + 1)];
                int r = cmp(x, y);
                if (r == 2) continue;
                if (descending ? r < 0 : r > 0) {
                    std::swap(x, y);
                    swapped = true;
                }
            }
            ++pass;
        } while (swapped);
        return true;
    } catch (...) {
        return false;
    }
}

Variant SortArray(Call& c) {
    Variant a = c.V(0);
    if (!a.IsArray() || a.array()->count.size() != 1) vbscript::Raise(13);
    {
        const vbscript::Array& arr = *a.array();
        const int64_t lb = arr.lbound[0], ub = lb + arr.count[0] - 1;
        if (lb < INT16_MIN || lb > INT16_MAX || ub < INT16_MIN || ub > INT16_MAX) vbscript::Raise(6);
    }
    bool numeric = true;
    for (const Variant& v : a.array()->data)
        if (!IsEmptyText(v) && !v.IsNull() && !IsNumericValue(v)) {
            numeric = false;
            break;
        }
    vbscript::Array& arr = a.mutableArray();
    bool ok = Bubble(arr, c.B(1), numeric ? CompareNumbers : CompareMixed);
    c.WriteBack(0, a);
    return Variant::Bool(ok);
}

Variant RndId(Call&) {
    std::mt19937_64 gen(static_cast<uint64_t>(hvbase::Clock::TickCount()) ^ std::random_device{}());
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const double r1 = u(gen), r2 = u(gen);
    const double x = std::floor(r1 * 214748364.0 + 214748364.0) * r2 + 1;
    return Variant::Long(static_cast<int32_t>(vbrt::roundHalfEven(x)));
}

// The lines of the text box's text: one more than its line breaks (CR LF,
// CR or LF), so an empty box has one; 0 when the object has no text.
Variant GetNrLineInTextBox(Call& c) {
    try {
        const std::string t = vbscript::ToString(GetProp(c.O(0), "Text"));
        int32_t n = 1;
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i] == '\r') {
                ++n;
                if (i + 1 < t.size() && t[i + 1] == '\n') ++i;
            } else if (t[i] == '\n') {
                ++n;
            }
        }
        return Variant::Long(n);
    } catch (...) {
        return Variant::Long(0);
    }
}

Variant SelectAllTextInTextBox(Call& c) {
    const std::string t = vbscript::ToString(GetProp(c.O(0), "Text"));
    LetProp(c.O(0), "SelStart", Variant::Long(0));
    LetProp(c.O(0), "SelLength", Variant::Long(static_cast<int32_t>(t.size())));
    return {};
}

Variant AllowOnlyNumericInput(Call& c) {
    GetProp(c.O(0), "hwnd");
    return Unavailable("AllowOnlyNumericInput", "scripts' controls have no edit window whose style could be set");
}

} // namespace

bool IsNumericValue(const Variant& x) {
    return Converts([&] { vbscript::ToDouble(x); });
}

void AddValueMethods(Table& t) {
    t.push_back({"AllowOnlyNumericInput", {Req(T::Obj)}, AllowOnlyNumericInput});
    t.push_back({"GetNrLineInTextBox", {Req(T::Obj)}, GetNrLineInTextBox});
    t.push_back({"SelectAllTextInTextBox", {Req(T::Obj)}, SelectAllTextInTextBox});
    t.push_back({"IsLong", {Req(T::Var)}, IsLong});
    t.push_back({"IsNumeric", {Req(T::Var)}, IsNumeric});
    t.push_back({"IsInteger", {Req(T::Var)}, IsInteger});
    t.push_back({"SortArray", {Req(T::Var), Opt(T::Bool, Variant::Bool(false))}, SortArray});
    t.push_back({"RndId", {}, RndId});
}

} // namespace sidekit
