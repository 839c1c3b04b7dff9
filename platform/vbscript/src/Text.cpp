#include "Text.h"

#include <hvbase/Clock.h>
#include <vbrt/vbrt.h>
#include <vbscript/Variant.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace vbscript::text {

namespace {

// A text of plain digits, a sign before them at most and fewer than sixteen
// of them (so that its value is a Double exactly), as most texts converted
// to numbers are ("03", "-12"): its value, read here; false for any other.
bool PlainDigits(std::string_view s, double& out) {
    const size_t n = s.size();
    if (n == 0 || n > 16) return false;
    const bool neg = s[0] == '-';
    size_t i = neg || s[0] == '+' ? 1 : 0;
    if (i == n || n - i > 15) return false;
    int64_t v = 0;
    for (; i < n; ++i) {
        const unsigned d = static_cast<unsigned char>(s[i]) - unsigned{'0'};
        if (d > 9) return false;
        v = v * 10 + d;
    }
    // (-0 as the general reading gives it: the negated zero)
    out = neg ? -static_cast<double>(v) : static_cast<double>(v);
    return true;
}

} // namespace

bool ParseNumber(std::string_view s, double& out) {
    if (PlainDigits(s, out)) return true;
    try {
        auto v = vbrt::toNumber(s);
        if (!v) return false;
        out = *v;
        return true;
    } catch (const vbrt::VbError& e) {
        throw ScriptError(e.number(), e.description());
    }
}

std::string DoubleText(double d) { return vbrt::CStr(d); }

std::string SingleText(float f) {
    if (f == 0) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(f));
    return buf;
}

std::string CurrencyText(int64_t scaled) {
    bool neg = scaled < 0;
    uint64_t u = neg ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
    std::string r = std::to_string(u / 10000);
    uint64_t frac = u % 10000;
    if (frac) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%04u", static_cast<unsigned>(frac));
        std::string f = buf;
        while (!f.empty() && f.back() == '0') f.pop_back();
        r += "." + f;
    }
    return neg ? "-" + r : r;
}

std::string DateText(double serial) {
    try {
        return vbrt::CStrDate(serial);
    } catch (const vbrt::VbError& e) {
        throw ScriptError(e.number(), e.description());
    }
}

bool ParseDate(std::string_view s, double& out) {
    auto v = vbrt::parseDate(s, hvbase::VbDateToParts(hvbase::Clock::Now()).year);
    if (!v) return false;
    out = *v;
    return true;
}

} // namespace vbscript::text
