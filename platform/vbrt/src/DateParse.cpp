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

} // namespace

std::optional<double> parseDate(std::string_view text, int currentYear) {
    std::vector<Token> tokens;
    if (!tokenize(text, tokens) || tokens.empty()) return std::nullopt;

    std::vector<DateNumber> numbers;
    int monthName = 0;
    bool haveTime = false;
    int64_t hour = 0, minute = 0, second = 0;
    int ampm = 0;

    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind == Token::Number) {
            bool colonNext = i + 1 < tokens.size() && tokens[i + 1].kind == Token::Colon;
            bool ampmNext =
                i + 1 < tokens.size() && tokens[i + 1].kind == Token::Word && ampmOfWord(tokens[i + 1].word) != 0;
            if (colonNext || ampmNext) {
                if (haveTime) return std::nullopt;
                haveTime = true;
                hour = t.value;
                if (colonNext) {
                    if (i + 2 >= tokens.size() || tokens[i + 2].kind != Token::Number) return std::nullopt;
                    minute = tokens[i + 2].value;
                    i += 2;
                    if (i + 2 < tokens.size() && tokens[i + 1].kind == Token::Colon &&
                        tokens[i + 2].kind == Token::Number) {
                        second = tokens[i + 2].value;
                        i += 2;
                    }
                }
                if (i + 1 < tokens.size() && tokens[i + 1].kind == Token::Word) {
                    ampm = ampmOfWord(tokens[i + 1].word);
                    if (ampm != 0) ++i;
                }
                continue;
            }
            numbers.push_back({t.value, t.digits});
        } else if (t.kind == Token::Word) {
            if (int m = monthOfWord(t.word)) {
                if (monthName != 0) return std::nullopt;
                monthName = m;
            } else if (!isWeekdayWord(t.word)) {
                return std::nullopt;
            }
        } else if (t.kind == Token::Colon) {
            return std::nullopt;
        }
    }

    if (haveTime) {
        if (ampm != 0) {
            if (hour > 23) return std::nullopt;
            if (hour == 12) hour = 0;
            if (ampm == 2 && hour < 12) hour += 12;
        }
        if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    }
    double timeFraction = static_cast<double>(hour * 3600 + minute * 60 + second) / 86400.0;

    if (numbers.empty() && monthName == 0) return haveTime ? std::optional<double>(timeFraction) : std::nullopt;

    int64_t y = 0, m = 0, d = 0;
    bool found = false;
    auto tryYmd = [&](int64_t yy, int64_t mm, int64_t dd) {
        if (!found && validYmd(yy, mm, dd)) {
            y = yy;
            m = mm;
            d = dd;
            found = true;
        }
    };

    if (monthName != 0) {
        if (numbers.size() == 1) {
            if (numbers[0].yearLike())
                tryYmd(numbers[0].value, monthName, 1);
            else if (currentYear != 0)
                tryYmd(currentYear, monthName, numbers[0].value);
        } else if (numbers.size() == 2) {
            if (numbers[0].yearLike())
                tryYmd(numbers[0].value, monthName, numbers[1].value);
            else
                tryYmd(expandYear(numbers[1]), monthName, numbers[0].value);
        }
    } else if (numbers.size() == 3) {
        const DateNumber &a = numbers[0], &b = numbers[1], &c = numbers[2];
        if (a.yearLike()) {
            tryYmd(a.value, b.value, c.value);
        } else {
            tryYmd(expandYear(c), a.value, b.value); // month/day/year
            tryYmd(expandYear(c), b.value, a.value); // day/month/year
            tryYmd(expandYear(a), b.value, c.value); // year/month/day
        }
    } else if (numbers.size() == 2) {
        const DateNumber &a = numbers[0], &b = numbers[1];
        if (a.yearLike()) {
            tryYmd(a.value, b.value, 1);
        } else {
            bool dayMonthPossible = validYmd(2000, a.value, b.value) || validYmd(2000, b.value, a.value);
            if (dayMonthPossible && !b.yearLike()) {
                if (currentYear != 0) {
                    tryYmd(currentYear, a.value, b.value);
                    tryYmd(currentYear, b.value, a.value);
                }
            } else {
                tryYmd(expandYear(b), a.value, 1); // month/year
            }
        }
    }
    if (!found) return std::nullopt;
    return joinDate(dayNumber(y, static_cast<int>(m), static_cast<int>(d)), timeFraction);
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
