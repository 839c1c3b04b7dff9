// Reading dates and times from text in the fixed English locale.

#include <cmath>
#include <string>
#include <vector>

#include "DateCore.h"
#include "Decimal.h"
#include <vbrt/Dates.h>
#include <vbrt/Error.h>

namespace vbrt {

using namespace detail;

namespace {

struct Token {
    enum Kind { Number, Word, Colon, Separator } kind;
    int64_t value = 0; // Number
    int digits = 0; // Number: how many digits were written
    std::string word; // Word, lower case
};

bool tokenize(std::string_view s, std::vector<Token>& out) {
    std::size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (isDigit(c)) {
            Token t{Token::Number, 0, 0, {}};
            while (i < s.size() && isDigit(s[i])) {
                if (t.digits < 9)
                    t.value = t.value * 10 + (s[i] - '0');
                else
                    return false;
                ++t.digits;
                ++i;
            }
            out.push_back(t);
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            Token t{Token::Word, 0, 0, {}};
            while (i < s.size() && ((s[i] >= 'a' && s[i] <= 'z') || (s[i] >= 'A' && s[i] <= 'Z'))) {
                t.word.push_back(asciiLower(s[i]));
                ++i;
            }
            out.push_back(t);
        } else if (c == ':') {
            out.push_back(Token{Token::Colon, 0, 0, {}});
            ++i;
        } else if (c == '/' || c == '-' || c == '.' || c == ',') {
            out.push_back(Token{Token::Separator, 0, 0, {}});
            ++i;
        } else if (c == ' ' || c == '\t') {
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

// 1..12 for a month name or its first three letters, else 0.
int monthOfWord(const std::string& w) {
    for (int m = 0; m < 12; ++m) {
        std::string full;
        for (const char* p = monthNames[m]; *p; ++p) full.push_back(asciiLower(*p));
        if (w == full || (w.size() == 3 && full.compare(0, 3, w) == 0) || (m == 8 && w == "sept")) return m + 1;
    }
    return 0;
}

bool isWeekdayWord(const std::string& w) {
    for (const char* name : dayNames) {
        std::string full;
        for (const char* p = name; *p; ++p) full.push_back(asciiLower(*p));
        if (w == full || (w.size() == 3 && full.compare(0, 3, w) == 0)) return true;
    }
    return false;
}

// 1 for AM, 2 for PM, 0 otherwise.
int ampmOfWord(const std::string& w) {
    if (w == "am" || w == "a") return 1;
    if (w == "pm" || w == "p") return 2;
    return 0;
}

struct DateNumber {
    int64_t value;
    int digits;
    bool yearLike() const { return digits >= 3 || value > 31; }
};

int64_t expandYear(const DateNumber& n) {
    if (n.digits <= 2 && n.value < 100) return n.value < 30 ? 2000 + n.value : 1900 + n.value;
    return n.value;
}

bool validYmd(int64_t y, int64_t m, int64_t d) {
    return y >= 100 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 &&
        d <= daysInMonth(static_cast<int>(y), static_cast<int>(m));
}

// What the words and numbers of a date text say, before they are read as one.
struct TextParts {
    std::vector<DateNumber> numbers; // of the date
    int monthName = 0; // 1..12 when a month is named
    bool haveTime = false;
    int64_t hour = 0, minute = 0, second = 0;
    int ampm = 0; // 1 AM, 2 PM
};

// The time at tokens[i] (a number before a colon or AM/PM): hour, minutes,
// seconds and AM/PM; i is left at its last token. False when a time was
// already read or the minutes are missing.
bool readTime(const std::vector<Token>& tokens, std::size_t& i, bool colonNext, TextParts& p) {
    if (p.haveTime) return false;
    p.haveTime = true;
    p.hour = tokens[i].value;
    if (colonNext) {
        if (i + 2 >= tokens.size() || tokens[i + 2].kind != Token::Number) return false;
        p.minute = tokens[i + 2].value;
        i += 2;
        if (i + 2 < tokens.size() && tokens[i + 1].kind == Token::Colon && tokens[i + 2].kind == Token::Number) {
            p.second = tokens[i + 2].value;
            i += 2;
        }
    }
    if (i + 1 < tokens.size() && tokens[i + 1].kind == Token::Word) {
        p.ampm = ampmOfWord(tokens[i + 1].word);
        if (p.ampm != 0) ++i;
    }
    return true;
}

// Sorts the tokens into the parts; false for a text that is no date.
bool collectParts(const std::vector<Token>& tokens, TextParts& p) {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind == Token::Number) {
            bool colonNext = i + 1 < tokens.size() && tokens[i + 1].kind == Token::Colon;
            bool ampmNext =
                i + 1 < tokens.size() && tokens[i + 1].kind == Token::Word && ampmOfWord(tokens[i + 1].word) != 0;
            if (colonNext || ampmNext) {
                if (!readTime(tokens, i, colonNext, p)) return false;
                continue;
            }
            p.numbers.push_back({t.value, t.digits});
        } else if (t.kind == Token::Word) {
            if (int m = monthOfWord(t.word)) {
                if (p.monthName != 0) return false;
                p.monthName = m;
            } else if (!isWeekdayWord(t.word)) {
                return false;
            }
        } else if (t.kind == Token::Colon) {
            return false;
        }
    }
    return true;
}

// The time as a fraction of a day (0 without one); none when out of range.
std::optional<double> timeOf(TextParts p) {
    if (p.haveTime) {
        if (p.ampm != 0) {
            if (p.hour > 23) return std::nullopt;
            if (p.hour == 12) p.hour = 0;
            if (p.ampm == 2 && p.hour < 12) p.hour += 12;
        }
        if (p.hour > 23 || p.minute > 59 || p.second > 59) return std::nullopt;
    }
    return static_cast<double>(p.hour * 3600 + p.minute * 60 + p.second) / 86400.0;
}

// The first reading of the numbers that is a valid day.
struct DayReading {
    int64_t y = 0, m = 0, d = 0;
    bool found = false;
    void Try(int64_t yy, int64_t mm, int64_t dd) {
        if (!found && validYmd(yy, mm, dd)) {
            y = yy;
            m = mm;
            d = dd;
            found = true;
        }
    }
};

// The day the numbers (and month name) give: with a month name, the other
// numbers are a day and a year; three numbers are month/day/year,
// day/month/year or year/month/day, the first that is valid; two are a day
// and month of this year or a month and year.
DayReading dayOf(const TextParts& p, int currentYear) {
    DayReading r;
    const std::vector<DateNumber>& numbers = p.numbers;
    if (p.monthName != 0) {
        if (numbers.size() == 1) {
            if (numbers[0].yearLike())
                r.Try(numbers[0].value, p.monthName, 1);
            else if (currentYear != 0)
                r.Try(currentYear, p.monthName, numbers[0].value);
        } else if (numbers.size() == 2) {
            if (numbers[0].yearLike())
                r.Try(numbers[0].value, p.monthName, numbers[1].value);
            else
                r.Try(expandYear(numbers[1]), p.monthName, numbers[0].value);
        }
    } else if (numbers.size() == 3) {
        const DateNumber &a = numbers[0], &b = numbers[1], &c = numbers[2];
        if (a.yearLike()) {
            r.Try(a.value, b.value, c.value);
        } else {
            r.Try(expandYear(c), a.value, b.value); // month/day/year
            r.Try(expandYear(c), b.value, a.value); // day/month/year
            r.Try(expandYear(a), b.value, c.value); // year/month/day
        }
    } else if (numbers.size() == 2) {
        const DateNumber &a = numbers[0], &b = numbers[1];
        if (a.yearLike()) {
            r.Try(a.value, b.value, 1);
        } else {
            bool dayMonthPossible = validYmd(2000, a.value, b.value) || validYmd(2000, b.value, a.value);
            if (dayMonthPossible && !b.yearLike()) {
                if (currentYear != 0) {
                    r.Try(currentYear, a.value, b.value);
                    r.Try(currentYear, b.value, a.value);
                }
            } else {
                r.Try(expandYear(b), a.value, 1); // month/year
            }
        }
    }
    return r;
}

} // namespace

std::optional<double> parseDate(std::string_view text, int currentYear) {
    std::vector<Token> tokens;
    if (!tokenize(text, tokens) || tokens.empty()) return std::nullopt;
    TextParts parts;
    if (!collectParts(tokens, parts)) return std::nullopt;
    std::optional<double> time = timeOf(parts);
    if (!time) return std::nullopt;
    if (parts.numbers.empty() && parts.monthName == 0) return parts.haveTime ? time : std::nullopt;
    DayReading day = dayOf(parts, currentYear);
    if (!day.found) return std::nullopt;
    return joinDate(dayNumber(day.y, static_cast<int>(day.m), static_cast<int>(day.d)), *time);
}

double CDate(std::string_view text, int currentYear) {
    std::optional<double> d = parseDate(text, currentYear);
    if (!d) raise(errTypeMismatch);
    return *d;
}

bool IsDate(std::string_view text, int currentYear) { return parseDate(text, currentYear).has_value(); }

double DateValue(std::string_view text, int currentYear) { return DateValueOf(CDate(text, currentYear)); }

double TimeValue(std::string_view text, int currentYear) { return TimeValueOf(CDate(text, currentYear)); }

} // namespace vbrt
