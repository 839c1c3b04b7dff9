#pragma once
// Numbers: conversions between text and numbers, rounding and integer targets.
//
// Every function that VB accepts both a number and a text for has an overload for each, so that a
// variant type built on top can forward either. Errors are raised as VbError.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vbrt {

// ---- Rounding -----------------------------------------------------------------------------------

// Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double roundHalfEven(double value);
// Int: the greatest whole number not above the value (Int(-2.5) = -3).
double Int(double value);
// Fix: the whole part, towards zero (Fix(-2.5) = -2).
double Fix(double value);
// Round to `digits` places after the point, halves to even on the decimal value as printed with
// 15 significant digits (Round(2.5) = 2, Round(0.125, 2) = 0.12). digits < 0 -> error 5.
double Round(double value, int digits = 0);

// ---- Integer targets ----------------------------------------------------------------------------

// 16-bit: halves to even, error 6 outside -32768..32767 after rounding; error 13 for text that is
// not numeric.
int16_t CInt(double value);
int16_t CInt(std::string_view text);
// 32-bit: the same with -2147483648..2147483647.
int32_t CLng(double value);
int32_t CLng(std::string_view text);
// 8-bit unsigned (CByte): 0..255.
uint8_t CByte(double value);
uint8_t CByte(std::string_view text);

// ---- Double and Boolean ------------------------------------------------------------------------

// Text to double as a conversion reads it (see toNumber); error 13 when not numeric, error 6 when
// beyond the double range.
double CDbl(std::string_view text);
// Single precision: rounded to the nearest float; error 6 when the magnitude is beyond the largest
// float (3.402823E+38), infinities included; values below the smallest float become 0. Text is read
// as by CDbl (error 13 when not numeric).
float CSng(double value);
float CSng(std::string_view text);
// Boolean: a number is true when not 0; text "True"/"False" (any case, blanks around) or a
// numeric text; anything else error 13.
bool CBool(double value);
bool CBool(std::string_view text);
// VB's true is -1.
inline constexpr int16_t vbTrue = -1;
inline constexpr int16_t vbFalse = 0;
inline int16_t boolToInt(bool b) { return b ? vbTrue : vbFalse; }

// ---- Numbers to text ---------------------------------------------------------------------------

// A number as VB prints it: up to 15 significant digits, no trailing zeros or point, an exponent
// of at least two digits ("1E+16", "1.5E-07") when the decimal exponent is below -4 or above 14.
std::string CStr(double value);
// "True" / "False".
std::string CStr(bool value);
// Str: like CStr but with a leading blank for numbers that are not negative.
std::string Str(double value);
// Hexadecimal/octal without leading zeros. A 16-bit value gives at most 4 (6) digits of its two's
// complement, a 32-bit value 8 (11); a double is first rounded (halves to even) to 32 bits, error 6
// outside; text is read as a number first (error 13 when not numeric).
std::string Hex(int16_t value);
std::string Hex(int32_t value);
std::string Hex(double value);
std::string Hex(std::string_view text);
std::string Oct(int16_t value);
std::string Oct(int32_t value);
std::string Oct(double value);
std::string Oct(std::string_view text);

// ---- Text to numbers ---------------------------------------------------------------------------

// The number a conversion (CDbl, CInt, IsNumeric) reads from text: blanks and tabs around, an
// optional "$", a sign in front or behind or parentheses for negative, digits with "," thousand
// separators, one ".", an exponent (E or D, optional sign), or the &H / &O forms ("&HFFFF" is the
// 16-bit -1; up to 8 hex digits are 32-bit). nullopt when the text is not numeric. A value beyond
// the double range raises error 6.
std::optional<double> toNumber(std::string_view text);
// IsNumeric of text: toNumber gives a value (never raises).
bool IsNumeric(std::string_view text);

// Val: the leading number of the text. Blanks, tabs and line feeds are skipped everywhere
// ("1 2 3" -> 123); reading stops at the first character that cannot continue the number
// ("12abc" -> 12, "-3.5x" -> -3.5, "" -> 0, "1e3" -> 1000); &H and &O forms as in toNumber.
// Error 6 when the number is beyond the double range.
double Val(std::string_view text);
// Val that also tells how many bytes of the text it read (0 when no number was found).
double leadingNumber(std::string_view text, std::size_t* consumed);

// A numeric literal of VB source text starting at `pos`: decimal digits with an optional point and
// exponent (E or D), or &H/&O digits, followed by an optional type character (% & ! # @).
struct NumericLiteral {
    enum class Kind { Integer, Long, Single, Double, Currency };
    double value = 0;
    Kind kind = Kind::Integer;
    std::size_t length = 0; // bytes of the literal, type character included
};
// nullopt when no literal starts at pos. A decimal whole number takes the smallest of Integer,
// Long, Double that holds it; a hex/octal literal of up to 16 bits is an Integer (two's
// complement: &HFFFF = -1), up to 32 bits a Long (&HFFFFFFFF = -1), a trailing "&" makes it a
// Long (&HFFFF& = 65535). A hex/octal literal beyond 32 bits or a decimal beyond the double range
// raises error 6.
std::optional<NumericLiteral> scanNumericLiteral(std::string_view text, std::size_t pos = 0);

} // namespace vbrt
