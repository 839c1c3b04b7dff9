// Time and date methods: durations as text and back, the date or the time
// of a date value, a time of day added to a date, the days of a month and
// the shape of a time text.
#include <cstdlib>

#include "Dispatch.h"
#include <vbrt/Convert.h>
#include <vbrt/Dates.h>
#include <vbrt/Strings.h>

namespace sidekit {

namespace {

std::string Two(int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

Variant Sec2Time(Call& c) {
    const int32_t n = c.L(0);
    if (n == INT32_MIN) vbscript::Raise(6); // its absolute value has no 32-bit form
    const int64_t a = std::llabs(n);
    const int64_t h = a / 3600, m = (a - h * 3600) / 60, s = a % 60;
    std::string t = n < 0 ? "-" : "";
    if (c.B(1))
        t += std::to_string(h) + ":" + Two(m) + (c.B(2) ? "" : ":" + Two(s));
    else
        t += std::to_string(h) + "h " + Two(m) + "m" + (c.B(2) ? "" : " " + Two(s) + "s");
    return Variant::String(t);
}

// The character at a 1-based position, or 0 past the end.
char At(const std::string& s, size_t p) { return p >= 1 && p <= s.size() ? s[p - 1] : '\0'; }

Variant Time2Sec(Call& c) {
    std::string t = c.S(0);
    if (t.empty()) return Variant::Long(0);
    int32_t r = Time2SecOf(t);
    c.WriteBack(0, Variant::String(t));
    return Variant::Long(r);
}

// The date value's calendar parts (error 6 outside the date range).
vbrt::DateParts Parts(double d) { return vbrt::dateParts(d); }

Variant CTime(Call& c) {
    vbrt::DateParts p = Parts(c.D(0));
    return Variant::Date(vbrt::TimeSerial(p.hour, p.minute, p.second));
}

double DateOnly(double d) {
    vbrt::DateParts p = Parts(d);
    p.hour = p.minute = p.second = 0;
    return vbrt::dateFromParts(p);
}

Variant DateTime2Date(Call& c) { return Variant::Date(DateOnly(c.D(0))); }

// The time of day of tTime is taken from its value, so that an afternoon
// time or a value that also carries a date adds its hours as they are.
Variant AddTime2Date(Call& c) {
    vbrt::DateParts t = Parts(c.D(0));
    const double seconds = t.hour * 3600.0 + t.minute * 60.0 + t.second;
    return Variant::Date(vbrt::DateAdd("s", seconds, DateOnly(c.D(1))));
}

Variant nDaysInMonth(Call& c) {
    const double first = vbrt::DateSerial(c.I(1), c.I(0), 1);
    const double next = vbrt::DateAdd("m", 1, first);
    return Variant::Integer(static_cast<int16_t>(next - first));
}

Variant IsTime(Call& c) {
    const std::string s = c.S(0);
    for (char ch : s)
        if (!(ch >= '0' && ch <= '9') && ch != ':') return Variant::Bool(false);
    if (s.size() < 3 || s[s.size() - 3] != ':') return Variant::Bool(false);
    const int last = (s[s.size() - 2] - '0') * 10 + (s[s.size() - 1] - '0');
    if (s[s.size() - 2] == ':' || s[s.size() - 1] == ':' || last > 59) return Variant::Bool(false);
    if (s.size() < 6) return Variant::Bool(true);
    return Variant::Bool(s[s.size() - 6] == ':');
}

} // namespace

int32_t Time2SecOf(std::string& text) {
    text = vbrt::Trim(text);
    try {
        size_t p = 0;
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == ':' || text[i] == 'h') {
                p = i + 1;
                break;
            }
        if (p == 0) return 9999999;
        const int64_t hours = vbrt::CLng(text.substr(0, p - 1));
        const int64_t minutes = vbrt::CLng(vbrt::Mid(text, static_cast<int>(p + 1), 2));
        int64_t seconds = 0;
        if (At(text, p + 3) == ':' || text.back() == 's')
            seconds = vbrt::CLng(vbrt::Mid(text, static_cast<int>(p + 4), 2));
        const int64_t total = hours * 3600 + minutes * 60 + seconds;
        if (total < INT32_MIN || total > INT32_MAX) return 9999999;
        return static_cast<int32_t>(total);
    } catch (const std::exception&) {
        return 9999999;
    }
}

void AddTimeMethods(Table& t) {
    t.push_back(
        {"Sec2Time", {Req(T::Long), Opt(T::Bool, Variant::Bool(false)), Opt(T::Bool, Variant::Bool(false))}, Sec2Time});
    t.push_back({"Time2Sec", {Req(T::Str)}, Time2Sec});
    t.push_back({"CTime", {Req(T::Date)}, CTime});
    t.push_back({"DateTime2Date", {Req(T::Date)}, DateTime2Date});
    t.push_back({"AddTime2Date", {Req(T::Date), Req(T::Date)}, AddTime2Date});
    t.push_back({"nDaysInMonth", {Req(T::Int), Req(T::Int)}, nDaysInMonth});
    t.push_back({"IsTime", {Req(T::Str)}, IsTime});
}

} // namespace sidekit
