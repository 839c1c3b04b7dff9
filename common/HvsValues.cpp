#include "HvsValues.h"

#include "HvClock.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace hv {

namespace {

std::string StandardText(int number)
{
    switch (number) {
    case kErrInvalidCall: return "Invalid procedure call or argument";
    case kErrOverflow: return "Overflow";
    case kErrSubscript: return "Subscript out of range";
    case kErrTypeMismatch: return "Type mismatch";
    default: return "Application-defined or object-defined error";
    }
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanksTabs(std::string_view t)
{
    while (!t.empty() && IsBlank(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && IsBlank(t.back()))
        t.remove_suffix(1);
    return t;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads sign, digits (with "," between digit groups when allowed), one point
// and an exponent from the start of t. Returns the bytes read (0: no number).
std::size_t ScanNumber(std::string_view t, bool allowThousands, std::string& cleaned)
{
    std::size_t i = 0;
    cleaned.clear();
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        if (t[i] == '-')
            cleaned.push_back('-');
        ++i;
    }
    bool digits = false;
    while (i < t.size() && (IsDigit(t[i]) || (allowThousands && t[i] == ',' && digits))) {
        if (t[i] != ',')
            cleaned.push_back(t[i]);
        digits = true;
        ++i;
    }
    if (i < t.size() && t[i] == '.') {
        cleaned.push_back('.');
        ++i;
        while (i < t.size() && IsDigit(t[i])) {
            cleaned.push_back(t[i]);
            digits = true;
            ++i;
        }
    }
    if (!digits)
        return 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
        std::size_t j = i + 1;
        std::string exp = "e";
        if (j < t.size() && (t[j] == '+' || t[j] == '-'))
            exp.push_back(t[j++]);
        if (j < t.size() && IsDigit(t[j])) {
            while (j < t.size() && IsDigit(t[j]))
                exp.push_back(t[j++]);
            cleaned += exp;
            i = j;
        }
    }
    return i;
}

double ParseCleaned(const std::string& cleaned)
{
    const double v = std::strtod(cleaned.c_str(), nullptr);
    if (std::isinf(v))
        throw ScriptValueError(kErrOverflow);
    return v;
}

double RoundHalfEven(double v)
{
    const double r = std::nearbyint(v); // the default rounding mode rounds halves to even
    return r;
}

int MonthOfName(std::string_view word)
{
    static const char* const names[] = {"january", "february", "march",     "april",   "may",      "june",
                                        "july",    "august",   "september", "october", "november", "december"};
    if (word.size() < 3)
        return 0;
    std::string lower;
    for (char c : word)
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    for (int m = 0; m < 12; ++m) {
        const std::string n = names[m];
        if (lower == n || (lower.size() == 3 && n.compare(0, 3, lower) == 0))
            return m + 1;
    }
    return 0;
}

bool IsWeekdayName(std::string_view word)
{
    static const char* const names[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};
    std::string lower;
    for (char c : word)
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    for (const char* n : names) {
        const std::string s = n;
        if (lower == s || (lower.size() == 3 && s.compare(0, 3, lower) == 0))
            return true;
    }
    return false;
}

int DaysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0))
        return 29;
    return days[m - 1];
}

int FullYear(int y, std::size_t digits)
{
    if (digits <= 2)
        return y < 30 ? 2000 + y : 1900 + y;
    return y;
}

bool ValidDate(int y, int m, int d) { return y >= 100 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m); }

} // namespace

ScriptValueError::ScriptValueError(int number) : std::runtime_error(StandardText(number)), number_(number) {}

namespace hvsval {

double ToDouble(std::string_view text)
{
    const std::string_view t = TrimBlanksTabs(text);
    std::string cleaned;
    const std::size_t n = ScanNumber(t, true, cleaned);
    if (n == 0 || n != t.size())
        throw ScriptValueError(kErrTypeMismatch);
    return ParseCleaned(cleaned);
}

std::int16_t ToInt16(double value)
{
    const double r = RoundHalfEven(value);
    if (!(r >= -32768.0 && r <= 32767.0))
        throw ScriptValueError(kErrOverflow);
    return static_cast<std::int16_t>(r);
}

std::int32_t ToInt32(double value)
{
    const double r = RoundHalfEven(value);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        throw ScriptValueError(kErrOverflow);
    return static_cast<std::int32_t>(r);
}

std::int16_t ToInt16(std::string_view text) { return ToInt16(ToDouble(text)); }
std::int32_t ToInt32(std::string_view text) { return ToInt32(ToDouble(text)); }

double LeadingNumber(std::string_view text)
{
    while (!text.empty() && (IsBlank(text.front()) || text.front() == '\n'))
        text.remove_prefix(1);
    std::string cleaned;
    if (ScanNumber(text, false, cleaned) == 0)
        return 0;
    return ParseCleaned(cleaned);
}

double Floor(double value) { return std::floor(value); }

double ToDate(std::string_view text)
{
    // Words: numbers, month and weekday names, a time h:mm[:ss], AM/PM.
    std::vector<std::string> words;
    std::string cur;
    auto flush = [&] {
        if (!cur.empty())
            words.push_back(cur);
        cur.clear();
    };
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == ',' || c == '/' || c == '-' || (c == '.' && cur.find(':') == std::string::npos))
            flush();
        else
            cur.push_back(c);
    }
    flush();

    std::vector<std::pair<int, std::size_t>> numbers; // value, digits
    int month = 0;
    std::optional<double> time;
    int ampm = 0; // 1 am, 2 pm
    for (const std::string& w : words) {
        if (w.find(':') != std::string::npos) {
            int parts[3] = {0, 0, 0};
            int n = 0;
            std::string piece;
            for (std::size_t i = 0; i <= w.size(); ++i) {
                if (i == w.size() || w[i] == ':') {
                    if (piece.empty() || n >= 3)
                        throw ScriptValueError(kErrTypeMismatch);
                    for (char c : piece)
                        if (!IsDigit(c))
                            throw ScriptValueError(kErrTypeMismatch);
                    parts[n++] = std::stoi(piece);
                    piece.clear();
                } else {
                    piece.push_back(w[i]);
                }
            }
            if (n < 2 || parts[0] > 23 || parts[1] > 59 || parts[2] > 59)
                throw ScriptValueError(kErrTypeMismatch);
            time = (parts[0] * 3600.0 + parts[1] * 60.0 + parts[2]) / 86400.0;
            continue;
        }
        std::string upper;
        for (char c : w)
            upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        if (upper == "AM" || upper == "A") {
            ampm = 1;
            continue;
        }
        if (upper == "PM" || upper == "P") {
            ampm = 2;
            continue;
        }
        bool allDigits = true;
        for (char c : w)
            allDigits = allDigits && IsDigit(c);
        if (allDigits && w.size() <= 5) {
            numbers.emplace_back(std::stoi(w), w.size());
            continue;
        }
        if (const int m = MonthOfName(w); m != 0 && month == 0) {
            month = m;
            continue;
        }
        if (IsWeekdayName(w))
            continue;
        throw ScriptValueError(kErrTypeMismatch);
    }
    if (ampm != 0) {
        if (!time)
            throw ScriptValueError(kErrTypeMismatch);
        double secs = *time * 86400.0;
        const int hour = static_cast<int>(secs / 3600);
        if (hour > 12 || hour == 0)
            throw ScriptValueError(kErrTypeMismatch);
        if (ampm == 1 && hour == 12)
            secs -= 12 * 3600;
        if (ampm == 2 && hour != 12)
            secs += 12 * 3600;
        time = secs / 86400.0;
    }
    if (numbers.empty() && month == 0) {
        if (!time)
            throw ScriptValueError(kErrTypeMismatch);
        return *time;
    }
    int y = 0, m = 0, d = 0;
    bool ok = false;
    if (month != 0) {
        if (numbers.size() != 2)
            throw ScriptValueError(kErrTypeMismatch);
        m = month;
        if (numbers[0].first > 31 || numbers[0].second >= 3) {
            y = FullYear(numbers[0].first, numbers[0].second);
            d = numbers[1].first;
        } else {
            d = numbers[0].first;
            y = FullYear(numbers[1].first, numbers[1].second);
        }
        ok = ValidDate(y, m, d);
    } else if (numbers.size() == 3) {
        if (numbers[0].first > 31 || numbers[0].second >= 3) {
            y = FullYear(numbers[0].first, numbers[0].second);
            m = numbers[1].first;
            d = numbers[2].first;
            ok = ValidDate(y, m, d);
        } else {
            y = FullYear(numbers[2].first, numbers[2].second);
            m = numbers[0].first;
            d = numbers[1].first;
            ok = ValidDate(y, m, d);
            if (!ok) {
                std::swap(m, d);
                ok = ValidDate(y, m, d);
            }
        }
    }
    if (!ok)
        throw ScriptValueError(kErrTypeMismatch);
    return VbDateFromParts(y, m, d) + time.value_or(0.0);
}

std::string DateTimeText(double vbDate)
{
    // To the nearest second.
    const double whole = std::trunc(vbDate);
    double frac = std::fabs(vbDate - whole);
    long secs = std::lround(frac * 86400.0);
    double day = whole;
    if (secs >= 86400) {
        secs -= 86400;
        day += vbDate < 0 ? -1 : 1;
    }
    std::string out;
    if (day != 0) {
        const VbDateParts p = VbDateToParts(day);
        out = std::to_string(p.month) + "/" + std::to_string(p.day) + "/" + std::to_string(p.year);
    }
    if (secs != 0 || day == 0) {
        const int h = static_cast<int>(secs / 3600), mi = static_cast<int>(secs / 60 % 60), s = static_cast<int>(secs % 60);
        const int h12 = h % 12 == 0 ? 12 : h % 12;
        char buf[32];
        std::snprintf(buf, sizeof buf, "%d:%02d:%02d %s", h12, mi, s, h < 12 ? "AM" : "PM");
        if (!out.empty())
            out += " ";
        out += buf;
    }
    return out;
}

} // namespace hvsval
} // namespace hv
