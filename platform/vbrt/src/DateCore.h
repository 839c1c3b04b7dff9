#pragma once
// Calendar arithmetic shared by the date functions and Format.

#include <cstdint>

namespace vbrt::detail {

// Days from date zero (30 December 1899) to the given day of the proleptic Gregorian calendar.
int64_t dayNumber(int64_t year, int month, int day);
void civilFromDay(int64_t dayNum, int& year, int& month, int& day);
int daysInMonth(int year, int month);
int64_t floorDiv(int64_t a, int64_t b);

// A date as the day (whole part towards zero) and the seconds of its time, rounded to the second;
// error 6 outside the date range.
struct SplitDate {
    int64_t day = 0;
    int seconds = 0;
};
SplitDate splitDate(double date);
// Seconds on one continuous time line (day * 86400 + seconds), and back; the way back raises
// error `err` outside the date range.
int64_t linearSeconds(double date);
double fromLinearSeconds(int64_t seconds, int err);
// Joins a day and a time fraction the way dates are stored.
double joinDate(int64_t day, double timeFraction);

// Weekday of a day number, 1..7 from firstDayOfWeek (already 1..7).
int weekdayOf(int64_t dayNum, int firstDayOfWeek);
// Validates a first-day-of-week / first-week-of-year argument (0 = the locale's) and returns 1..7 / 1..3.
int checkFirstDay(int firstDayOfWeek);
int checkFirstWeek(int firstWeekOfYear);
int weekOfYear(int64_t dayNum, int firstDayOfWeek, int firstWeekOfYear);

extern const char* const monthNames[12];
extern const char* const dayNames[7]; // Sunday first

} // namespace vbrt::detail
