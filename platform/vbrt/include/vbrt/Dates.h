#pragma once
// Dates: a date is a double day number. 0.0 is 30 December 1899 at midnight; the whole part counts
// days, the fraction is the time of day. For dates before day 0 the whole part (towards zero) is
// still the day and the fraction's absolute value the time: -1.25 is 29 December 1899 06:00.
// Valid dates run from 1 January 100 to 31 December 9999, at any time of those days: a value is
// valid when its day is, and every function that makes, reads or prints a date uses this one rule
// (isValidDate); a value outside raises error 6 where a date is taken apart or made. Times are
// taken to the nearest second, never past 31 December 9999 23:59:59.
//
// The clock is not here: functions that need "today" or "this year" take it as an argument.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vbrt {

inline constexpr double minDate = -657434.0; // 1 January 100
inline constexpr double maxDate = 2958465.99998842593; // 31 December 9999 23:59:59

// First day of the week (Weekday, DatePart, DateDiff, Format).
inline constexpr int vbUseSystemDayOfWeek = 0; // the locale's: Sunday
inline constexpr int vbSunday = 1;
inline constexpr int vbMonday = 2;
inline constexpr int vbTuesday = 3;
inline constexpr int vbWednesday = 4;
inline constexpr int vbThursday = 5;
inline constexpr int vbFriday = 6;
inline constexpr int vbSaturday = 7;
// First week of the year.
inline constexpr int vbUseSystem = 0; // the locale's: the week of 1 January
inline constexpr int vbFirstJan1 = 1;
inline constexpr int vbFirstFourDays = 2;
inline constexpr int vbFirstFullWeek = 3;

// Whether the value is a valid date: its day lies in the date range, -657435 < date < 2958466
// (no error; false for NaN).
bool isValidDate(double date);
// CDate of a number: the same value; error 6 outside the date range.
double CDate(double value);

// ---- Making and taking apart ------------------------------------------------------------------

// DateSerial: years 0..29 mean 2000..2029, 30..99 mean 1930..1999; months and days beyond their
// range carry over (DateSerial(2026, 13, 1) = 1 January 2027, day 0 = the last day of the month
// before). Error 5 when the result is outside the date range.
double DateSerial(int year, int month, int day);
// TimeSerial: hours, minutes and seconds carry over; the result may pass midnight (a day number
// other than 0) or lie before it (negative). Error 5 outside the date range.
double TimeSerial(int hour, int minute, int second);
// The date part (midnight) and the time part (a fraction < 1 of date zero) of a date.
double DateValueOf(double date);
double TimeValueOf(double date);

struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
};
// The calendar parts of a date (error 6 outside the date range).
DateParts dateParts(double date);
// A date from parts that are already in range (no carrying): the inverse of dateParts.
double dateFromParts(const DateParts& parts);

int Year(double date);
int Month(double date);
int Day(double date);
int Hour(double date);
int Minute(double date);
int Second(double date);

// Weekday 1..7 counted from firstDayOfWeek (Sunday = 1 by default). Error 5 when firstDayOfWeek
// is not 0..7.
int Weekday(double date, int firstDayOfWeek = vbSunday);
// Names: "Sunday".."Saturday" ("Sun".."Sat"), weekday counted from firstDayOfWeek; error 5
// when weekday is not 1..7.
std::string WeekdayName(int weekday, bool abbreviate = false, int firstDayOfWeek = vbSunday);
// "January".."December" ("Jan".."Dec"); error 5 when month is not 1..12.
std::string MonthName(int month, bool abbreviate = false);

// ---- Arithmetic --------------------------------------------------------------------------------

// Intervals (any case): "yyyy" years, "q" quarters, "m" months, "y" / "d" / "w" days, "ww" weeks,
// "h" hours, "n" minutes, "s" seconds. Anything else: error 5.

// DateAdd: n is taken towards zero to a whole number. Adding months/quarters/years keeps the day
// but no later than the last day of the month reached (31 January + 1 month = 28/29 February).
// The time of day is kept. Error 5 when the result is outside the date range.
double DateAdd(std::string_view interval, double number, double date);
// DateDiff: the number of interval boundaries from date1 to date2 (negative when date2 is
// earlier). "yyyy"/"q"/"m" count year/quarter/month changes, "y"/"d" calendar days, "w" whole
// weeks of 7 days, "ww" the days that are firstDayOfWeek, "h"/"n"/"s" hour/minute/second changes.
int64_t DateDiff(std::string_view interval, double date1, double date2, int firstDayOfWeek = vbSunday,
                 int firstWeekOfYear = vbFirstJan1);
// DatePart: "yyyy" year, "q" quarter 1..4, "m" month, "y" day of year, "d" day, "w" weekday from
// firstDayOfWeek, "ww" week of the year (firstWeekOfYear rule), "h", "n", "s".
int DatePart(std::string_view interval, double date, int firstDayOfWeek = vbSunday, int firstWeekOfYear = vbFirstJan1);

// ---- Dates from text ---------------------------------------------------------------------------

// CDate of text in the fixed English locale (month/day/year order first). Accepted forms, with
// "/", "-", ".", "," or blanks between the date's pieces:
//   numbers only: m/d/y; when that is no date d/m/y ("31/12/2099"); y/m/d when the first number
//     has three or more digits or is above 31 ("2099/12/12");
//   a month name (full or three letters, any case) with day and year in either order
//     ("15 December 2026", "December 15, 2026", "15-Dec-2026"); a leading weekday name is skipped;
//   a time: h:mm[:ss] or h alone before AM/PM, optional "AM"/"PM"/"A"/"P" ("3:04 PM", "23:59:59").
// A text with only a time gives the time on date zero (a fraction < 1); one with only a date gives
// midnight. Two-digit years: 0..29 are 2000..2029, 30..99 are 1930..1999. When the year is missing
// ("12/15", "15 December") currentYear is used; with currentYear 0 such a text is not a date.
// Not a date: error 13.
double CDate(std::string_view text, int currentYear = 0);
// nullopt instead of error 13.
std::optional<double> parseDate(std::string_view text, int currentYear = 0);
// IsDate of text (never raises).
bool IsDate(std::string_view text, int currentYear = 0);
// DateValue / TimeValue of text: the date part / the time part only.
double DateValue(std::string_view text, int currentYear = 0);
double TimeValue(std::string_view text, int currentYear = 0);

// A date as text: the "General Date" form, short date + " " + long time ("12/15/2026 3:04:05 PM");
// only the time when the day is date zero, only the date when the time is midnight.
std::string CStrDate(double date);

} // namespace vbrt
