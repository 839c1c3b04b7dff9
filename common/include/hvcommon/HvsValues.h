#pragma once
// The value rules the script reader applies to key values, taken from the
// shared VB value library: 16- and 32-bit whole numbers with halves rounded
// to even, the leading number of a text, whole numbers rounded down, dates of
// text, and the default date-time text. A value that does not convert raises
// ScriptValueError with the run-time error number and text the reader logs.
#include <vbrt/Error.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace hvcommon {

using ScriptValueError = vbrt::VbError;

constexpr int kErrInvalidCall = vbrt::errInvalidCall;
constexpr int kErrOverflow = vbrt::errOverflow;
constexpr int kErrSubscript = vbrt::errSubscript;
constexpr int kErrTypeMismatch = vbrt::errTypeMismatch;

namespace hvsval {

// CInt / CLng of text (error 13 when not numeric, 6 outside the range).
std::int16_t ToInt16(std::string_view text);
std::int32_t ToInt32(std::string_view text);
// CInt / CLng of a number.
std::int16_t ToInt16(double value);
std::int32_t ToInt32(double value);
// CDbl of text.
double ToDouble(std::string_view text);
// Val: the leading number (0 when there is none).
double LeadingNumber(std::string_view text);
// Int: the greatest whole number not above the value.
double Floor(double value);
// CDate of text in the fixed English locale; a text without a year takes
// this year (error 13 when it is no date).
double ToDate(std::string_view text);
// The default text of a date ("M/d/yyyy h:mm:ss AM"; only the date at midnight).
std::string DateTimeText(double vbDate);

} // namespace hvsval
} // namespace hvcommon
