// Format and its relatives in the fixed English locale.

#include <vbrt/Format.h>
#include <vbrt/Strings.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "DateCore.h"
#include "Decimal.h"
#include <vbrt/Convert.h>
#include <vbrt/Error.h>

namespace vbrt {

using namespace detail;

namespace {

// These are ordinary patterns for formatDateSection. None contains c, ttttt or a run of five or
// more d, the codes that expand to another pattern, so expanding one of them inside another
// pattern cannot recurse further.
const char* const kLongDate = "dddd, mmmm dd, yyyy";
const char* const kShortDate = "m/d/yyyy";
const char* const kLongTime = "h:mm:ss AM/PM";

// pos must not be beyond the end of s, because the subtraction is unsigned and would wrap to a
// huge length.
bool startsNoCase(std::string_view s, std::size_t pos, std::string_view prefix) {
    return s.size() - pos >= prefix.size() && textEquals(s.substr(pos, prefix.size()), prefix);
}

std::string twoDigits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

// The position of the first character at or after `from` that stands outside
// quoted text, is not escaped and satisfies `match`; npos when there is none.
template <class Match>
std::size_t findUnquoted(std::string_view p, std::size_t from, Match match) {
    // The scan assumes that `from` itself lies outside quotes. splitSections meets this by
    // restarting just after a semicolon that was found unquoted.
    bool quoted = false;
    for (std::size_t i = from; i < p.size(); ++i) {
        char c = p[i];
        if (quoted) {
            if (c == '"') quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '\\') {
            // Steps over the escaped character as well, so \; does not split and \" does not open
            // a quotation. A backslash at the very end just finishes the loop.
            ++i;
        } else if (match(c)) {
            return i;
        }
    }
    return std::string_view::npos;
}

// Splits a pattern into its ';' sections, leaving quoted text and escaped characters alone.
std::vector<std::string_view> splitSections(std::string_view pattern) {
    // The sections are views into the pattern, so the pattern's text must outlive them.
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t semi = findUnquoted(pattern, start, [](char c) { return c == ';'; });
        if (semi == std::string_view::npos) break;
        out.push_back(pattern.substr(start, semi - start));
        start = semi + 1;
    }
    // The rest is added even when it is empty, so there is at least one section and callers may
    // read sections[0] unchecked. "0;" gives "0" and an empty section.
    out.push_back(pattern.substr(start));
    return out;
}

// ---- Date patterns ------------------------------------------------------------------------------

struct DateToken {
    // Each kind but Literal is one field to fill in from the date. Kinds ending in 2 are written
    // with two digits, and ShortDate, LongDate, LongTime and General expand to whole patterns of
    // their own.
    enum Kind {
        Literal,
        Day,
        Day2,
        DayAbbr,
        DayName,
        ShortDate,
        LongDate,
        Weekday,
        WeekOfYear,
        Month,
        Month2,
        MonthAbbr,
        MonthName,
        Quarter,
        DayOfYear,
        Year2,
        Year4,
        Hour,
        Hour2,
        Minute,
        Minute2,
        Second,
        Second2,
        LongTime,
        General,
        AmPm
    } kind;
    std::string text; // Literal; AmPm: the two texts "AM" "PM" joined by '/'
};

// len, am and pm are set only on a match. In the two forms with a slash the case of the first
// letter decides both texts, so "Am/pm" gives AM and PM, while "ampm" gives capitals however it is
// typed.
bool isAmPmAt(std::string_view p, std::size_t i, std::size_t& len, std::string& am, std::string& pm) {
    if (startsNoCase(p, i, "am/pm")) {
        len = 5;
        bool upper = p[i] == 'A';
        am = upper ? "AM" : "am";
        pm = upper ? "PM" : "pm";
        return true;
    }
    if (startsNoCase(p, i, "a/p")) {
        len = 3;
        bool upper = p[i] == 'A';
        am = upper ? "A" : "a";
        pm = upper ? "P" : "p";
        return true;
    }
    if (startsNoCase(p, i, "ampm")) {
        len = 4;
        am = "AM";
        pm = "PM";
        return true;
    }
    return false;
}

// Cuts a date pattern into fields by runs of one letter, ignoring case. The length of the run
// picks the form of the field, and neighbouring literal pieces are joined into one token.
std::vector<DateToken> tokenizeDate(std::string_view p) {
    std::vector<DateToken> out;
    auto literal = [&](std::string_view text) {
        if (!out.empty() && out.back().kind == DateToken::Literal)
            out.back().text += text;
        else
            out.push_back({DateToken::Literal, std::string(text)});
    };
    // The last field before this point, skipping literals such as the colon in "h:mm". It settles
    // whether an m means minutes or months, and gives Literal when no field came before.
    auto lastTimeKind = [&]() -> DateToken::Kind {
        for (auto it = out.rbegin(); it != out.rend(); ++it)
            if (it->kind != DateToken::Literal) return it->kind;
        return DateToken::Literal;
    };
    std::size_t i = 0;
    while (i < p.size()) {
        char c = p[i];
        char lc = asciiLower(c);
        std::size_t run = 1;
        while (i + run < p.size() && asciiLower(p[i + run]) == lc) ++run;
        std::size_t len = 0;
        std::string am, pm;
        if (c == '"') {
            std::size_t end = p.find('"', i + 1);
            // A quotation that is never closed runs to the end of the pattern. The index may then
            // pass the size, which the loop condition allows for.
            if (end == std::string_view::npos) end = p.size();
            literal(p.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        if (c == '\\') {
            if (i + 1 < p.size()) literal(p.substr(i + 1, 1));
            i += 2;
            continue;
        }
        // Has to come before the switch, where an a is plain text and the m after it would be
        // taken for a month or minute.
        if (lc == 'a' && isAmPmAt(p, i, len, am, pm)) {
            out.push_back({DateToken::AmPm, am + "/" + pm});
            i += len;
            continue;
        }
        switch (lc) {
        case 'd':
            // Six or more d are still one LongDate, since the whole run is consumed below.
            out.push_back({run == 1       ? DateToken::Day
                               : run == 2 ? DateToken::Day2
                               : run == 3 ? DateToken::DayAbbr
                               : run == 4 ? DateToken::DayName
                               : run == 5 ? DateToken::ShortDate
                                          : DateToken::LongDate,
                           {}});
            break;
        case 'w': out.push_back({run == 1 ? DateToken::Weekday : DateToken::WeekOfYear, {}}); break;
        case 'm':
            if (run <= 2) {
                // Only an hour as the previous field makes this minutes: "hh:mm" ends in minutes,
                // but the mm in "mm:ss" is the month. An n means minutes anywhere. Runs of three
                // or more are month names even after an hour.
                DateToken::Kind last = lastTimeKind();
                bool minute = last == DateToken::Hour || last == DateToken::Hour2;
                out.push_back({minute ? (run == 1 ? DateToken::Minute : DateToken::Minute2)
                                      : (run == 1 ? DateToken::Month : DateToken::Month2),
                               {}});
            } else {
                out.push_back({run == 3 ? DateToken::MonthAbbr : DateToken::MonthName, {}});
            }
            break;
        case 'q':
            // Resetting the run makes each q a field of its own, so "qq" writes the quarter twice.
            run = 1;
            out.push_back({DateToken::Quarter, {}});
            break;
        case 'y':
            // "y" is the day of the year, "yy" and "yyy" the two-digit year, and longer runs the
            // full year.
            out.push_back({run == 1 ? DateToken::DayOfYear : run <= 3 ? DateToken::Year2 : DateToken::Year4, {}});
            break;
        case 'h': out.push_back({run == 1 ? DateToken::Hour : DateToken::Hour2, {}}); break;
        case 'n': out.push_back({run == 1 ? DateToken::Minute : DateToken::Minute2, {}}); break;
        case 's': out.push_back({run == 1 ? DateToken::Second : DateToken::Second2, {}}); break;
        case 't':
            // Exactly five t are the long time; a run of any other length is plain text.
            if (run == 5)
                out.push_back({DateToken::LongTime, {}});
            else
                literal(p.substr(i, run));
            break;
        case 'c':
            run = 1;
            out.push_back({DateToken::General, {}});
            break;
        default:
            // Takes one character at a time, so that in "aam/pm" the first a is text and the
            // marker starting at the second is still found.
            run = 1;
            literal(p.substr(i, 1));
            break;
        }
        i += run;
    }
    return out;
}

// One unquoted date letter is enough: "0 days" counts as a date section because of its d, y and s.
// A number pattern has to quote such a word, as in 0 "days".
bool hasDateTokens(std::string_view section) {
    for (const DateToken& t : tokenizeDate(section))
        if (t.kind != DateToken::Literal) return true;
    return false;
}

// Declared early because it and generalDate call each other: the c code leads to generalDate,
// which comes back with the fixed patterns.
std::string formatDateSection(double date, std::string_view section, int firstDay, int firstWeek);

std::string generalDate(double date) {
    SplitDate s = splitDate(date);
    // Tested before the seconds, so a value on day 0 is shown as a time even when its seconds are
    // 0 too. Other days leave the time out when there are no seconds.
    if (s.day == 0) return formatDateSection(date, kLongTime, vbSunday, vbFirstJan1);
    if (s.seconds == 0) return formatDateSection(date, kShortDate, vbSunday, vbFirstJan1);
    return formatDateSection(date, kShortDate, vbSunday, vbFirstJan1) + " " +
        formatDateSection(date, kLongTime, vbSunday, vbFirstJan1);
}

// Writes one section in two passes over its tokens: the first looks for an AM/PM marker, the
// second writes the fields. firstDay and firstWeek affect only the weekday number and the week of
// the year.
std::string formatDateSection(double date, std::string_view section, int firstDay, int firstWeek) {
    std::vector<DateToken> tokens = tokenizeDate(section);
    SplitDate s = splitDate(date);
    DateParts p = dateParts(date);
    // The hour usually stands before the marker, so the clock has to be chosen before any field is
    // written. Only this section's own marker counts: "hh ttttt" keeps hh on the 24-hour clock
    // although the long time brings its own AM/PM.
    bool twelve = false;
    for (const DateToken& t : tokens)
        if (t.kind == DateToken::AmPm) twelve = true;
    int hour = p.hour;
    if (twelve) {
        // Hour 0 becomes 12, 12 stays 12 and 13 becomes 1.
        hour = p.hour % 12;
        if (hour == 0) hour = 12;
    }
    std::string out;
    for (const DateToken& t : tokens) {
        switch (t.kind) {
        case DateToken::Literal: out += t.text; break;
        case DateToken::Day: out += std::to_string(p.day); break;
        case DateToken::Day2: out += twoDigits(p.day); break;
        // Names are looked up counting from Sunday whatever firstDay says, because firstDay
        // changes the number of a weekday but not its name.
        case DateToken::DayAbbr: out += std::string(dayNames[weekdayOf(s.day, vbSunday) - 1]).substr(0, 3); break;
        case DateToken::DayName: out += dayNames[weekdayOf(s.day, vbSunday) - 1]; break;
        case DateToken::ShortDate: out += formatDateSection(date, kShortDate, firstDay, firstWeek); break;
        case DateToken::LongDate: out += formatDateSection(date, kLongDate, firstDay, firstWeek); break;
        case DateToken::Weekday: out += std::to_string(weekdayOf(s.day, firstDay)); break;
        case DateToken::WeekOfYear: out += std::to_string(weekOfYear(s.day, firstDay, firstWeek)); break;
        case DateToken::Month: out += std::to_string(p.month); break;
        case DateToken::Month2: out += twoDigits(p.month); break;
        case DateToken::MonthAbbr: out += std::string(monthNames[p.month - 1]).substr(0, 3); break;
        case DateToken::MonthName: out += monthNames[p.month - 1]; break;
        // Integer division groups the months by three: May gives (5 - 1) / 3 + 1 = 2.
        case DateToken::Quarter: out += std::to_string((p.month - 1) / 3 + 1); break;
        // The + 1 makes 1 January day 1, so 1 February is 31 + 1 = 32.
        case DateToken::DayOfYear: out += std::to_string(s.day - dayNumber(p.year, 1, 1) + 1); break;
        case DateToken::Year2: out += twoDigits(p.year % 100); break;
        case DateToken::Year4: out += std::to_string(p.year); break;
        case DateToken::Hour: out += std::to_string(hour); break;
        case DateToken::Hour2: out += twoDigits(hour); break;
        case DateToken::Minute: out += std::to_string(p.minute); break;
        case DateToken::Minute2: out += twoDigits(p.minute); break;
        case DateToken::Second: out += std::to_string(p.second); break;
        case DateToken::Second2: out += twoDigits(p.second); break;
        case DateToken::LongTime: out += formatDateSection(date, kLongTime, firstDay, firstWeek); break;
        case DateToken::General: out += generalDate(date); break;
        case DateToken::AmPm: {
            std::size_t slash = t.text.find('/');
            // Uses the 24-hour value, since the reduced hour can no longer tell morning from
            // afternoon.
            out += p.hour < 12 ? t.text.substr(0, slash) : t.text.substr(slash + 1);
            break;
        }
        }
    }
    return out;
}

// ---- Number patterns ----------------------------------------------------------------------------

struct NumItem {
    enum Kind { Literal, Zero, Hash, Point, Comma, Percent, Exponent } kind;
    std::string text; // Literal; Exponent: "E+", "E-", "e+", "e-"
};

// Cuts a number pattern into items, one for each placeholder or sign, with quoted, escaped and
// unknown characters joined into literals. Only the first point is a decimal point; later ones are
// plain text.
std::vector<NumItem> tokenizeNumber(std::string_view p) {
    std::vector<NumItem> out;
    auto literal = [&](std::string_view text) {
        if (!out.empty() && out.back().kind == NumItem::Literal)
            out.back().text += text;
        else
            out.push_back({NumItem::Literal, std::string(text)});
    };
    bool pointSeen = false;
    for (std::size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        if (c == '"') {
            std::size_t end = p.find('"', i + 1);
            if (end == std::string_view::npos) end = p.size();
            literal(p.substr(i + 1, end - i - 1));
            // Stops on the closing quote, and the loop's own step then moves past it.
            i = end;
        } else if (c == '\\') {
            if (i + 1 < p.size()) literal(p.substr(++i, 1));
        } else if (c == '0') {
            out.push_back({NumItem::Zero, {}});
        } else if (c == '#') {
            out.push_back({NumItem::Hash, {}});
        } else if (c == '.' && !pointSeen) {
            pointSeen = true;
            out.push_back({NumItem::Point, {}});
        } else if (c == ',') {
            out.push_back({NumItem::Comma, {}});
        } else if (c == '%') {
            out.push_back({NumItem::Percent, {}});
        } else if ((c == 'E' || c == 'e') && i + 1 < p.size() && (p[i + 1] == '+' || p[i + 1] == '-')) {
            // An e counts as an exponent only with a sign right after it; the sign is kept in the
            // text because exponentPart needs to know which one it was.
            out.push_back({NumItem::Exponent, std::string(p.substr(i, 2))});
            ++i;
        } else {
            literal(p.substr(i, 1));
        }
    }
    return out;
}

bool isDigitItem(const NumItem& it) { return it.kind == NumItem::Zero || it.kind == NumItem::Hash; }

bool hasDigitPlaceholders(std::string_view section) {
    for (const NumItem& it : tokenizeNumber(section))
        if (isDigitItem(it)) return true;
    return false;
}

// A comma follows a digit when the number of digits still to come is a multiple of three: in
// "1234567" that is after the 1, with 6 left, and after the 4, with 3 left. Empty input gives
// empty output.
std::string groupThousands(const std::string& digits) {
    std::string out;
    std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back(digits[i]);
        std::size_t left = n - 1 - i;
        if (left > 0 && left % 3 == 0) out.push_back(',');
    }
    return out;
}

// Where the parts of a number section are and what its integer part asks for.
struct NumLayout {
    // The positions below are indexes into this list. The integer part runs up to pointAt, the
    // fraction from there to expAt, and the exponent from expAt to the end.
    std::vector<NumItem> items;
    std::size_t pointAt = 0; // the decimal point (or expAt when none)
    std::size_t expAt = 0; // the exponent (items.size() when none)
    int intPlaces = 0; // digit placeholders before the point
    std::size_t firstDigit = 0, lastDigit = 0; // of those (items.size() when none)
    bool group = false; // a comma between them: thousands separators
    int scale = 0; // commas right after them: divide by 1000 each
    int fracPlaces = 0;
    int percents = 0;
    bool hasExponent() const { return expAt < items.size(); }
};

NumLayout layoutOf(std::string_view section) {
    NumLayout l;
    l.items = tokenizeNumber(section);
    const std::vector<NumItem>& items = l.items;
    const std::size_t none = items.size();
    // items.size() serves as "not found", so the positions can be used directly as loop limits.
    l.pointAt = l.expAt = none;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].kind == NumItem::Point && l.pointAt == none) l.pointAt = i;
        if (items[i].kind == NumItem::Exponent && l.expAt == none) {
            l.expAt = i;
            // The search ends at the exponent, so a point after it is not taken for the decimal
            // point.
            break;
        }
    }
    // Without a point the integer part ends at the exponent and the fraction range is empty. With
    // neither, both positions are the end of the list.
    if (l.pointAt > l.expAt) l.pointAt = l.expAt;
    l.firstDigit = l.lastDigit = none;
    for (std::size_t i = 0; i < l.pointAt; ++i)
        if (isDigitItem(items[i])) {
            ++l.intPlaces;
            if (l.firstDigit == none) l.firstDigit = i;
            l.lastDigit = i;
        }
    // Needs a pass of its own, because a comma's meaning depends on where the last placeholder
    // stands. "#,##0," has one comma between placeholders and one after them: it groups and
    // divides by 1000, showing 1234567 as 1,235.
    for (std::size_t i = 0; i < l.pointAt; ++i) {
        if (items[i].kind != NumItem::Comma || l.firstDigit == none) continue;
        if (i > l.firstDigit && i < l.lastDigit)
            l.group = true;
        else if (i > l.lastDigit)
            ++l.scale;
    }
    for (std::size_t i = l.pointAt; i < l.expAt; ++i)
        if (isDigitItem(items[i])) ++l.fracPlaces;
    // Percent signs count wherever they stand, even in or after the exponent. Quoted and escaped
    // ones are literals and do not scale the value.
    for (const NumItem& it : items)
        if (it.kind == NumItem::Percent) ++l.percents;
    return l;
}

// The digits to show: the value scaled by the section's percents and
// commas, rounded to its places; with an exponent, as many whole digits as
// the section has placeholders (at least one) and the exponent that takes.
Decimal sectionDigits(const NumLayout& l, double value, int& exponent) {
    // The sign is dropped here and written by formatValue.
    double v = std::fabs(value);
    for (int k = 0; k < l.percents; ++k) v *= 100;
    for (int k = 0; k < l.scale; ++k) v /= 1000;
    // Cutting to 15 digits after the scaling removes binary noise before rounding: 0.285 * 100 is
    // 28.499999999999996 as a double, but becomes 28.5 here, so "0%" shows 29%.
    Decimal d = toDecimal(v);
    exponent = 0;
    if (!l.hasExponent()) {
        d.roundTo(l.fracPlaces, false);
        return d;
    }
    int lead = l.intPlaces > 0 ? l.intPlaces : 1;
    if (!d.isZero()) {
        // Moving the point does the division by a power of ten without touching the digits: 12345
        // has intDigits 5, so "0.00E+00" takes exponent 4 and leaves 1.2345, shown as 1.23E+04.
        // Zero skips this and keeps exponent 0.
        exponent = d.intDigits - lead;
        d.intDigits = lead;
        d.roundTo(l.fracPlaces, false);
        // Rounding can carry into a new digit: 9996 becomes 9.996 with exponent 3, rounds to
        // 10.00, and is put back to 1.00 with exponent 4.
        if (d.intDigits > lead) {
            d.intDigits = lead;
            ++exponent;
        }
    }
    return d;
}

// The integer part with thousands separators: the digits, padded to the
// placeholders from the first 0 on, where the first placeholder stands.
std::string groupedIntegerPart(const NumLayout& l, const std::string& intDigits) {
    const std::vector<NumItem>& items = l.items;
    int minWidth = 0;
    bool zeroSeen = false;
    for (std::size_t i = 0; i < l.pointAt; ++i) {
        if (items[i].kind == NumItem::Zero) zeroSeen = true;
        // Once a 0 has been seen, a later # counts too, because a place to the right of a forced
        // digit must be filled. "0,000" has width 4 and shows 5 as 0,005.
        if (zeroSeen && isDigitItem(items[i])) ++minWidth;
    }
    std::string digits = intDigits;
    while (static_cast<int>(digits.size()) < minWidth) digits.insert(digits.begin(), '0');
    std::string out;
    for (std::size_t i = 0; i < l.pointAt; ++i) {
        // The whole grouped number is written at the first placeholder and the other placeholders
        // and commas write nothing, so a literal between placeholders comes after the number.
        if (i == l.firstDigit)
            out += groupThousands(digits);
        else if (items[i].kind == NumItem::Literal)
            out += items[i].text;
        else if (items[i].kind == NumItem::Percent)
            out += '%';
    }
    return out;
}

// The integer part digit by placeholder: the first placeholder also shows
// the digits beyond the placeholders, a 0 shows where no digit is.
std::string plainIntegerPart(const NumLayout& l, const std::string& intDigits) {
    const std::vector<NumItem>& items = l.items;
    std::string out;
    int placeholder = 0;
    const int n = static_cast<int>(intDigits.size());
    for (std::size_t i = 0; i < l.pointAt; ++i) {
        const NumItem& it = items[i];
        if (isDigitItem(it)) {
            // Lines the digits up with the placeholders from the right. With "000", 7 gives the
            // indexes -2, -1 and 0 and shows 007, while 12345 starts at index 2, so the first
            // placeholder writes "12" before its own 3. Literals stay in between: "(000) 000-0000"
            // shows 5551234567 as (555) 123-4567.
            int idx = n - l.intPlaces + placeholder; // the digit this placeholder shows
            if (placeholder == 0 && idx > 0) out += intDigits.substr(0, static_cast<std::size_t>(idx));
            if (idx >= 0)
                out.push_back(intDigits[static_cast<std::size_t>(idx)]);
            else if (it.kind == NumItem::Zero)
                out.push_back('0');
            ++placeholder;
        } else if (it.kind == NumItem::Literal) {
            out += it.text;
        } else if (it.kind == NumItem::Percent) {
            out += '%';
        }
    }
    // No placeholder has taken the digits, so they go after any literals and before the point:
    // "$.00" shows 12.5 as $12.50.
    if (l.intPlaces == 0 && n > 0 && l.pointAt < items.size())
        out += intDigits; // "." or ".00" alone still shows the whole part
    return out;
}

// The point and the fraction: a # place shows its digit only when a later
// place is shown or it is not 0.
std::string fractionPart(const NumLayout& l, const std::string& fracDigits) {
    const std::vector<NumItem>& items = l.items;
    int lastShown = -1; // last fraction place that must be shown
    int place = 0;
    for (std::size_t i = l.pointAt + 1; i < l.expAt; ++i) {
        if (isDigitItem(items[i])) {
            // A 0 placeholder also forces out the # places before it, as lastShown moves up to it.
            // fracDigits must hold one digit for each fraction placeholder, which the caller
            // ensures by asking for fracPlaces digits.
            if (items[i].kind == NumItem::Zero || fracDigits[static_cast<std::size_t>(place)] != '0') lastShown = place;
            ++place;
        }
    }
    // The point is written even if no place follows: "0.###" shows 1.5 as "1.5" but 2 as "2.".
    std::string out(1, '.');
    place = 0;
    for (std::size_t i = l.pointAt + 1; i < l.expAt; ++i) {
        const NumItem& it = items[i];
        if (isDigitItem(it)) {
            if (place <= lastShown) out.push_back(fracDigits[static_cast<std::size_t>(place)]);
            ++place;
        } else if (it.kind == NumItem::Literal) {
            out += it.text;
        } else if (it.kind == NumItem::Percent) {
            out += '%';
        }
        // a comma after the point has no meaning
    }
    return out;
}

// E+ / E- with the exponent's digits (as many as its 0 placeholders at least)
// and what follows them.
std::string exponentPart(const NumLayout& l, int exponent) {
    const std::vector<NumItem>& items = l.items;
    const std::string& e = items[l.expAt].text;
    std::string out(1, e[0]);
    // A negative exponent shows its minus with either form; only E+ marks the others with a plus.
    // Exponent 4 is E+04 under "E+00" and E4 under "E-0".
    if (exponent < 0)
        out.push_back('-');
    else if (e[1] == '+')
        out.push_back('+');
    int minDigits = 0;
    std::size_t i = l.expAt + 1;
    // Only placeholders directly after the sign belong to the exponent. The loop below goes on
    // from the same index and writes just literals and percent signs, so placeholders further on
    // show nothing.
    for (; i < items.size() && isDigitItem(items[i]); ++i)
        if (items[i].kind == NumItem::Zero) ++minDigits;
    std::string ed = std::to_string(exponent < 0 ? -exponent : exponent);
    while (static_cast<int>(ed.size()) < minDigits) ed.insert(ed.begin(), '0');
    out += ed;
    for (; i < items.size(); ++i) {
        if (items[i].kind == NumItem::Literal)
            out += items[i].text;
        else if (items[i].kind == NumItem::Percent)
            out += '%';
    }
    return out;
}

// Formats the absolute value of `value` by one number section (no sign is written).
std::string formatNumberSection(double value, std::string_view section) {
    NumLayout l = layoutOf(section);
    int exponent = 0;
    // Has to run before the parts are written, because it sets the exponent and rounding can
    // change the integer digits as well as the fraction.
    Decimal d = sectionDigits(l, value, exponent);
    std::string intDigits = d.integerDigits();
    std::string out = l.group ? groupedIntegerPart(l, intDigits) : plainIntegerPart(l, intDigits);
    // False for a section without a point, whose value was already rounded to a whole number.
    if (l.pointAt < l.expAt) out += fractionPart(l, d.fractionDigits(l.fracPlaces));
    if (l.hasExponent()) out += exponentPart(l, exponent);
    return out;
}

// ---- Text patterns ------------------------------------------------------------------------------

bool hasTextPlaceholders(std::string_view section) {
    // A lone ! does not count, since it only sets the fill direction and has no place for text.
    return findUnquoted(section, 0, [](char c) { return c == '@' || c == '&' || c == '<' || c == '>'; }) !=
        std::string_view::npos;
}

std::string formatTextSection(std::string_view text, std::string_view section) {
    // The section is parsed completely before anything is written, because !, < and > apply to the
    // whole text wherever they stand and the fill needs the total number of placeholders.
    struct Item {
        char kind; // '@', '&' or 'L' (literal)
        std::string literal;
    };
    std::vector<Item> items;
    bool leftToRight = false, lower = false, upper = false;
    int placeholders = 0;
    for (std::size_t i = 0; i < section.size(); ++i) {
        char c = section[i];
        if (c == '"') {
            std::size_t end = section.find('"', i + 1);
            if (end == std::string_view::npos) end = section.size();
            items.push_back({'L', std::string(section.substr(i + 1, end - i - 1))});
            i = end;
        } else if (c == '\\') {
            if (i + 1 < section.size()) items.push_back({'L', std::string(section.substr(++i, 1))});
        } else if (c == '@' || c == '&') {
            items.push_back({c, {}});
            ++placeholders;
        } else if (c == '!') {
            leftToRight = true;
        } else if (c == '<') {
            lower = true;
            // The last of < and > in the section wins.
            upper = false;
        } else if (c == '>') {
            upper = true;
            lower = false;
        } else {
            items.push_back({'L', std::string(1, c)});
        }
    }
    // The case change applies to a copy of the text only; literals in the section keep theirs.
    std::string t(text);
    if (lower)
        for (char& ch : t) ch = asciiLower(ch);
    if (upper)
        for (char& ch : t) ch = asciiUpper(ch);
    // With nowhere to put the text it follows the literals, so ">" alone returns the text in
    // capitals.
    if (placeholders == 0) {
        std::string out;
        for (const Item& it : items) out += it.literal;
        return out + t;
    }
    // Share the text out over the placeholders; what does not fit goes with the first (right to
    // left) or the last (left to right) placeholder.
    std::vector<std::string> fill(static_cast<std::size_t>(placeholders));
    const std::size_t n = t.size(), ph = static_cast<std::size_t>(placeholders);
    for (std::size_t k = 0; k < ph; ++k) {
        std::size_t idx;
        bool present;
        if (leftToRight) {
            idx = k;
            present = idx < n;
        } else {
            // Filling from the right leaves the first placeholders without a character when the
            // text is short: "ab" under "@@@@" reaches only the last two and gives two spaces and
            // ab, while "!@@@@" gives ab and two spaces.
            present = n >= ph - k;
            idx = present ? n - (ph - k) : 0;
        }
        if (present) fill[k] = t.substr(idx, 1);
    }
    // The end placeholder takes its own character and all the surplus: "abcd" goes under "@@" as
    // "abc" and "d", and under "!@@" as "a" and "bcd".
    if (n > ph) {
        if (leftToRight)
            fill[ph - 1] += t.substr(ph);
        else
            fill[0] = t.substr(0, n - ph + 1);
    }
    std::string out;
    std::size_t k = 0;
    for (const Item& it : items) {
        if (it.kind == 'L') {
            out += it.literal;
        } else {
            // The only difference between the two placeholders: without a character, @ holds the
            // place with a space and & writes nothing.
            if (fill[k].empty() && it.kind == '@')
                out.push_back(' ');
            else
                out += fill[k];
            ++k;
        }
    }
    return out;
}

// ---- Choosing the way ---------------------------------------------------------------------------

bool namedFormat(double value, std::string_view pattern, std::string& out) {
    struct Named {
        const char* name;
        const char* pattern;
    };
    // Names that are mere shorthand for a pattern. None of these patterns is itself a name, so the
    // call back into Format goes one level deep. They hold no weekday number or week code, so
    // leaving out the caller's week settings there changes nothing.
    static const Named named[] = {
        {"Currency", "$#,##0.00;($#,##0.00)"},
        {"Fixed", "0.00"},
        {"Standard", "#,##0.00"},
        {"Percent", "0.00%"},
        {"Scientific", "0.00E+00"},
        {"Long Date", kLongDate},
        {"Medium Date", "dd-mmm-yy"},
        {"Short Date", kShortDate},
        {"Long Time", kLongTime},
        {"Medium Time", "hh:mm AMPM"},
        {"Short Time", "hh:mm"},
    };
    // These names choose a text by the value or use another conversion, so no pattern can stand
    // for them.
    if (textEquals(pattern, "General Number")) {
        out = CStr(value);
        return true;
    }
    if (textEquals(pattern, "General Date")) {
        out = generalDate(value);
        return true;
    }
    if (textEquals(pattern, "Yes/No")) {
        out = value != 0 ? "Yes" : "No";
        return true;
    }
    if (textEquals(pattern, "True/False")) {
        out = value != 0 ? "True" : "False";
        return true;
    }
    if (textEquals(pattern, "On/Off")) {
        out = value != 0 ? "On" : "Off";
        return true;
    }
    for (const Named& n : named) {
        if (textEquals(pattern, n.name)) {
            out = Format(value, n.pattern);
            return true;
        }
    }
    return false;
}

std::string formatValue(double value, std::string_view pattern, bool isDate, int firstDay, int firstWeek) {
    // The week settings are checked before the pattern is looked at, so the checks also run when
    // the pattern does not use them.
    firstDay = checkFirstDay(firstDay);
    firstWeek = checkFirstWeek(firstWeek);
    if (pattern.empty()) return isDate ? generalDate(value) : CStr(value);
    std::string named;
    // Names have to be tried before the pattern is split into fields, as "Fixed" would otherwise
    // be read as a date section because of its d.
    if (namedFormat(value, pattern, named)) return named;

    std::vector<std::string_view> sections = splitSections(pattern);
    std::string_view section = sections[0];
    // A section meant for negative values brings its own marking, so the minus is dropped: -5 is
    // (5) under "0;(0)" but -5 under "0". An empty second section, as in "0;", falls back to the
    // first with the minus kept.
    bool writeSign = value < 0;
    if (value < 0 && sections.size() >= 2 && !sections[1].empty()) {
        section = sections[1];
        writeSign = false;
    } else if (value == 0 && sections.size() >= 3 && !sections[2].empty()) {
        section = sections[2];
    }

    // The order of these tests decides mixed sections: a date letter beats digit placeholders, and
    // those beat text placeholders. Dates get the signed value, and the text form has its sign
    // from CStr, so writeSign matters for numbers only.
    if (hasDateTokens(section)) return formatDateSection(value, section, firstDay, firstWeek);
    if (hasDigitPlaceholders(section)) return (writeSign ? "-" : "") + formatNumberSection(value, section);
    if (hasTextPlaceholders(section)) return formatTextSection(isDate ? generalDate(value) : CStr(value), section);
    // Literal text only (a section such as "Zero" or "(none)").
    return formatTextSection({}, section);
}

// Accepts -2 (use the default), -1 and 1 (yes) and 0 (no). Anything else throws.
int checkTristate(int v) {
    if (v < -2 || v > 1) raise(errInvalidCall);
    return v;
}

std::string formatFixed(double value, int digits, int leading, int parens, int group, bool& negative) {
    // -1 is a valid input that asks for the default of two places, so it has to pass this check
    // before it is replaced.
    if (digits < -1 || digits > 255) raise(errInvalidCall);
    if (digits == -1) digits = 2;
    // The default is not 0 and so counts as yes without a case of its own.
    bool useLeading = checkTristate(leading) != 0; // default: yes
    bool useGroups = checkTristate(group) != 0; // default: yes
    // Only checked here. Each caller works out its own meaning, because the default differs
    // between currency and the other two.
    checkTristate(parens);
    Decimal d = toDecimal(std::fabs(value));
    // Ties go away from zero: 2.5 with no places gives 3.
    d.roundTo(digits, false);
    std::string intDigits = d.integerDigits();
    // integerDigits is empty for values below 1, so without the leading digit 0.5 shows as ".50".
    if (intDigits.empty() && useLeading) intDigits = "0";
    std::string out = useGroups ? groupThousands(intDigits) : intDigits;
    if (digits > 0) out += "." + d.fractionDigits(digits);
    // The body has no sign; the caller adds the minus or parentheses once its own symbols are in
    // place.
    negative = value < 0;
    return out;
}

std::string withNegative(const std::string& body, bool negative, bool parens) {
    if (!negative) return body;
    return parens ? "(" + body + ")" : "-" + body;
}

} // namespace

std::string Format(double value, std::string_view pattern, int firstDayOfWeek, int firstWeekOfYear) {
    return formatValue(value, pattern, false, firstDayOfWeek, firstWeekOfYear);
}

// The date flag changes only two results: an empty pattern and a section of text placeholders both
// use the general date instead of the plain number.
std::string FormatDate(double date, std::string_view pattern, int firstDayOfWeek, int firstWeekOfYear) {
    return formatValue(date, pattern, true, firstDayOfWeek, firstWeekOfYear);
}

std::string Format(std::string_view text, std::string_view pattern, int firstDayOfWeek, int firstWeekOfYear) {
    // Returns before the week settings are checked, unlike the numeric overload with an empty
    // pattern.
    if (pattern.empty()) return std::string(text);
    // A text that reads as a number is never tried as a date. One that is neither can only fill
    // text placeholders in the first section: "abc" under "0.00" comes back unchanged.
    if (std::optional<double> n = toNumber(text)) return Format(*n, pattern, firstDayOfWeek, firstWeekOfYear);
    if (std::optional<double> d = parseDate(text)) return FormatDate(*d, pattern, firstDayOfWeek, firstWeekOfYear);
    std::vector<std::string_view> sections = splitSections(pattern);
    if (hasTextPlaceholders(sections[0])) return formatTextSection(text, sections[0]);
    return std::string(text);
}

std::string FormatNumber(double value, int digitsAfterPoint, int includeLeadingDigit, int useParensForNegative,
                         int groupDigits) {
    bool negative = false;
    std::string body =
        formatFixed(value, digitsAfterPoint, includeLeadingDigit, useParensForNegative, groupDigits, negative);
    // The default means a minus here, so it has to be told apart from yes, although both are
    // nonzero.
    bool parens = useParensForNegative != vbUseDefault && useParensForNegative != 0;
    return withNegative(body, negative, parens);
}

std::string FormatPercent(double value, int digitsAfterPoint, int includeLeadingDigit, int useParensForNegative,
                          int groupDigits) {
    bool negative = false;
    // The percent sign joins the body before the negative form is applied, so -0.125 gives -12.50%
    // or (12.50%).
    std::string body =
        formatFixed(value * 100, digitsAfterPoint, includeLeadingDigit, useParensForNegative, groupDigits, negative) +
        "%";
    bool parens = useParensForNegative != vbUseDefault && useParensForNegative != 0;
    return withNegative(body, negative, parens);
}

std::string FormatCurrency(double value, int digitsAfterPoint, int includeLeadingDigit, int useParensForNegative,
                           int groupDigits) {
    bool negative = false;
    // The dollar sign goes inside the negative form: -5 gives ($5.00) by default and -$5.00 when
    // parentheses are turned off.
    std::string body =
        "$" + formatFixed(value, digitsAfterPoint, includeLeadingDigit, useParensForNegative, groupDigits, negative);
    bool parens = useParensForNegative != 0; // the locale's currency form uses parentheses
    return withNegative(body, negative, parens);
}

// The week settings are fixed because none of these patterns shows a weekday number or a week.
std::string FormatDateTime(double date, int namedFormat) {
    switch (namedFormat) {
    case vbGeneralDate: return generalDate(date);
    case vbLongDate: return formatDateSection(date, kLongDate, vbSunday, vbFirstJan1);
    case vbShortDate: return formatDateSection(date, kShortDate, vbSunday, vbFirstJan1);
    case vbLongTime: return formatDateSection(date, kLongTime, vbSunday, vbFirstJan1);
    // Without an AM/PM marker this is the 24-hour clock, so five past one in the afternoon is
    // 13:05.
    case vbShortTime: return formatDateSection(date, "hh:mm", vbSunday, vbFirstJan1);
    // raise throws, so no path reaches the end without a value.
    default: raise(errInvalidCall);
    }
}

// Gives the same text as FormatDate with an empty pattern.
std::string CStrDate(double date) { return generalDate(date); }

} // namespace vbrt
