// Small text rules of the configuration files and the call set-up words:
// whole-word comparison without regard to case, a word's place in a list,
// blanks trimmed, and a decimal number read from the start of a text.
#pragma once

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zktel {

inline bool SameWordNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// The place of the first name that is the word (without regard to case), -1 for none.
template <std::size_t N>
int WordIndex(const char* const (&names)[N], std::string_view word) {
    for (std::size_t i = 0; i < N; ++i)
        if (SameWordNoCase(names[i], word)) return static_cast<int>(i);
    return -1;
}

// A parameter entry of a configuration file: <SetParm> or <Parameter>.
inline bool IsParmEntry(std::string_view name) {
    return SameWordNoCase(name, "SetParm") || SameWordNoCase(name, "Parameter");
}

// Without the blanks, tabs and line ends at either end.
inline std::string Trimmed(std::string_view text) {
    const auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t b = 0, e = text.size();
    while (b < e && blank(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && blank(static_cast<unsigned char>(text[e - 1]))) --e;
    return std::string(text.substr(b, e - b));
}

// A signed decimal number from the start of the text: leading blanks, an
// optional sign, digits up to the first other character; no digits give 0.
// False (value 0) when the number does not fit 32 bits.
inline bool LeadingDecimal(std::string_view text, std::int32_t& value) {
    value = 0;
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long n = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        n = n * 10 + (text[i] - '0');
        if (n > static_cast<long long>(INT32_MAX) + 1) return false;
    }
    if (negative) n = -n;
    if (n > INT32_MAX || n < INT32_MIN) return false;
    value = static_cast<std::int32_t>(n);
    return true;
}

// The same where an over-long number simply counts as 0.
inline std::int32_t DecimalOrZero(std::string_view text) {
    std::int32_t value = 0;
    return LeadingDecimal(text, value) ? value : 0;
}

} // namespace zktel
