#include "Text.h"

#include <hvbase/Clock.h>
#include <vbrt/vbrt.h>
#include <vbscript/Variant.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace vbscript::text {

bool ParseNumber(std::string_view s, double& out) {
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
