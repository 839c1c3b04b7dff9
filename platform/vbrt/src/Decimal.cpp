/*
 * Turns a double into decimal digits by printing it in scientific form and parsing that text back,
 * then rounds and reads the digits without binary arithmetic. toDecimal builds the value and
 * roundTo changes it in place. Both end in trimZeros, which restores the form without outer zeros
 * that the readers count on. Empty digits stand for zero throughout.
 */
#include "Decimal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vbrt::detail {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Leading zeros move the point, trailing ones do not: "0050" with intDigits 3 becomes "5" with
// intDigits 1, still 5.
static void trimZeros(Decimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    std::size_t lead = 0;
    while (lead < d.digits.size() && d.digits[lead] == '0') ++lead;
    if (lead > 0) {
        d.digits.erase(0, lead);
        d.intDigits -= static_cast<int>(lead);
    }
    if (d.digits.empty()) d.intDigits = 0;
}

Decimal toDecimal(double value, int significant) {
    Decimal d;
    d.negative = std::signbit(value) && value != 0;
    if (value == 0 || !std::isfinite(value)) return d;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", significant - 1, std::fabs(value));
    // d.ddddde[+-]xx
    std::string s(buf);
    std::size_t e = s.find('e');
    for (std::size_t i = 0; i < e; ++i)
        if (isDigit(s[i])) d.digits.push_back(s[i]);
    // The printed form has one digit before the point and this one has none, hence the + 1: 1234.5
    // prints with e+03 and gets intDigits 4.
    d.intDigits = std::atoi(s.c_str() + e + 1) + 1;
    trimZeros(d);
    return d;
}

void Decimal::roundTo(int places, bool halfEven) {
    if (digits.empty()) return;
    long keep = static_cast<long>(intDigits) + places;
    if (keep >= static_cast<long>(digits.size())) return;
    // The value is below a tenth of the last kept place, so it cannot round up.
    if (keep < 0) {
        digits.clear();
        intDigits = 0;
        return;
    }
    const std::size_t k = static_cast<std::size_t>(keep);
    bool up = digits[k] > '5';
    if (digits[k] == '5') {
        bool tie = digits.find_first_not_of('0', k + 1) == std::string::npos;
        // Half-even takes 2.5 to 2 and 3.5 to 4; otherwise a tie goes away from zero.
        if (!tie || !halfEven)
            up = true;
        else
            up = k > 0 && ((digits[k - 1] - '0') % 2 == 1);
    }
    digits.resize(k);
    if (up) {
        long i = static_cast<long>(k) - 1;
        while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') {
            digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        // All kept digits were 9, or none were kept: 9.96 to one place becomes "100" with
        // intDigits 2, which is 10.
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            ++intDigits;
        } else {
            ++digits[static_cast<std::size_t>(i)];
        }
    }
    trimZeros(*this);
}

std::string Decimal::integerDigits() const {
    std::string out;
    for (int i = 0; i < intDigits; ++i)
        out.push_back(i < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(i)] : '0');
    return out;
}

std::string Decimal::fractionDigits(int places) const {
    std::string out;
    for (int i = 0; i < places; ++i) {
        long idx = static_cast<long>(intDigits) + i;
        out.push_back(idx >= 0 && idx < static_cast<long>(digits.size()) ? digits[static_cast<std::size_t>(idx)] : '0');
    }
    return out;
}

double Decimal::toDouble() const {
    if (digits.empty()) return 0.0;
    std::string s = (negative ? "-0." : "0.") + digits + "e" + std::to_string(intDigits);
    return std::strtod(s.c_str(), nullptr);
}

} // namespace vbrt::detail
