#pragma once
// Format, FormatNumber, FormatDateTime ... in the fixed English locale: short date M/d/yyyy, long
// date "dddd, mmmm dd, yyyy", long time h:mm:ss AM/PM, "." as decimal point, "," between thousands,
// "$" as currency.

#include <string>
#include <string_view>

#include <vbrt/Dates.h>

namespace vbrt {

// Format of a number. The pattern is a named format or a user pattern; a user pattern holding
// date or time placeholders formats the number as a date, one holding "@"/"&" (and no digit
// placeholders) formats CStr of the number as text.
//   Named: "General Number", "Currency" ("$#,##0.00;($#,##0.00)"), "Fixed", "Standard", "Percent", "Scientific",
//     "Yes/No", "True/False", "On/Off", and the date ones below.
//   Number patterns: up to three sections "positive;negative;zero"; "0" digit or zero, "#" digit
//     or nothing, "." decimal point, "," thousands (or, just before the point or the end, divide
//     by 1000), "%" times 100, "E+ E- e+ e-" exponent; "\x" and "..." literals, other characters
//     printed as they are. Halves are rounded away from zero.
// An empty pattern gives CStr(value).
std::string Format(double value, std::string_view pattern = {}, int firstDayOfWeek = vbSunday,
                   int firstWeekOfYear = vbFirstJan1);
// Format of a date. The same as Format of a number except that an empty pattern gives the
// "General Date" form and "@"/"&" patterns take that form as their text.
//   Named: "General Date", "Long Date", "Medium Date" (dd-mmm-yy), "Short Date", "Long Time",
//     "Medium Time" (hh:mm AMPM), "Short Time" (hh:mm, 24-hour).
//   Date patterns (letters in any case): d dd ddd dddd ddddd(short date) dddddd(long date), w ww,
//     m mm mmm mmmm (m/mm just after h/hh means minutes), q, y (day of year), yy yyyy, h hh, n nn,
//     s ss, ttttt (long time), c (general date), AM/PM am/pm A/P a/p AMPM (12-hour clock), ":" and
//     "/" separators; "\x" and "..." literals; every other character, digits and unknown letters
//     included, is printed as it is.
std::string FormatDate(double date, std::string_view pattern = {}, int firstDayOfWeek = vbSunday,
                       int firstWeekOfYear = vbFirstJan1);
// Format of text: numeric text is formatted as a number, otherwise date text as a date, otherwise
// the pattern's text placeholders apply: "@" a character or a blank, "&" a character or nothing
// (filled from the right unless the pattern holds "!"), "<" lower case, ">" upper case.
std::string Format(std::string_view text, std::string_view pattern = {}, int firstDayOfWeek = vbSunday,
                   int firstWeekOfYear = vbFirstJan1);

// Tristate arguments of the Format... functions.
inline constexpr int vbUseDefault = -2; // the locale's: leading digit yes, parentheses no, groups yes

// FormatNumber(value, digits after the point (-1: 2), leading zero before the point, parentheses
// for negative, thousand groups). Each flag is vbTrue (-1), vbFalse (0) or vbUseDefault (-2).
// Error 5 for digits < -1 or a flag outside those values.
std::string FormatNumber(double value, int digitsAfterPoint = -1, int includeLeadingDigit = vbUseDefault,
                         int useParensForNegative = vbUseDefault, int groupDigits = vbUseDefault);
// The same with a trailing "%" after multiplying by 100.
std::string FormatPercent(double value, int digitsAfterPoint = -1, int includeLeadingDigit = vbUseDefault,
                          int useParensForNegative = vbUseDefault, int groupDigits = vbUseDefault);
// The same with a leading "$"; negative in parentheses "($1.50)" unless useParensForNegative is
// vbFalse ("-$1.50"), as the locale's currency form.
std::string FormatCurrency(double value, int digitsAfterPoint = -1, int includeLeadingDigit = vbUseDefault,
                           int useParensForNegative = vbUseDefault, int groupDigits = vbUseDefault);

inline constexpr int vbGeneralDate = 0;
inline constexpr int vbLongDate = 1;
inline constexpr int vbShortDate = 2;
inline constexpr int vbLongTime = 3;
inline constexpr int vbShortTime = 4;
// FormatDateTime(date, vbGeneralDate .. vbShortTime); error 5 for another format number.
std::string FormatDateTime(double date, int namedFormat = vbGeneralDate);

} // namespace vbrt
