// Text forms of numbers and dates used by the variant conversions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <hvbase/Text.h>

namespace vbscript::text {

// A numeric string as CDbl reads it: blanks around, sign, digits with a
// point, exponent, &H / &O forms. False when the text is not a number.
bool ParseNumber(std::string_view s, double& out);
// A date or time string (M/d/yyyy, yyyy-mm-dd, month names, h:mm[:ss] [AM|PM]).
bool ParseDate(std::string_view s, double& out);

std::string DoubleText(double d);
std::string SingleText(float f);
std::string CurrencyText(int64_t scaled);
std::string DateText(double serial);

// Case-insensitive equality of ASCII letters.
inline bool IEquals(std::string_view a, std::string_view b) { return hvbase::EqualsNoCase(a, b); }
using hvbase::Lower;

} // namespace vbscript::text
