#pragma once
// A double as decimal digits, for printing and decimal rounding.

#include <string>

namespace vbrt::detail {

// value = (negative ? -1 : 1) * 0.<digits> * 10^intDigits; digits has no leading or trailing
// zeros and is empty for zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    int intDigits = 0;

    bool isZero() const { return digits.empty(); }
    // Round to `places` digits after the point (places may be negative: tens, hundreds ...).
    void roundTo(int places, bool halfEven);
    // The digits before the point ("" when the value is below 1) and `places` digits after it.
    std::string integerDigits() const;
    std::string fractionDigits(int places) const;
    double toDouble() const;
};

// The value with 15 significant digits (how VB reads a double as a decimal number).
Decimal toDecimal(double value, int significant = 15);

bool isDigit(char c);
char asciiLower(char c);
char asciiUpper(char c);

} // namespace vbrt::detail
