/*
 * Converts between day numbers counted from 30 December 1899 and calendar dates, and builds date
 * construction, part extraction, names and interval arithmetic on top. A date is a double whose
 * whole part is the day and whose fraction, read without its sign, is the time, so dates before
 * day zero cannot simply be added to or compared as numbers. The functions therefore split a date
 * into integers with splitDate, which checks the range and rounds to the second, work on days or
 * linear seconds, and go back through joinDate or fromLinearSeconds.
 */
#include <vbrt/Dates.h>

#include <cmath>
#include <string>

#include "DateCore.h"
#include "Decimal.h"
#include <vbrt/Error.h>

namespace vbrt {
namespace detail {

const char* const monthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                    "July",    "August",   "September", "October", "November", "December"};
const char* const dayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Rounds the quotient down where C++ rounds towards zero, so negative values fall into the right
// period: -1 / 12 gives -1, not 0. The divisor must not be zero.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Days since 1 January 1970 of a proleptic Gregorian date.
static int64_t daysFromCivil(int64_t y, int m, int d) {
    // The year is counted from March, which puts the leap day last; January and February therefore
    // belong to the year before.
    y -= m <= 2;
    const int64_t era = floorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    // Day of the March-based year. The fraction yields the days before the month: April is month
    // 1, and (153 + 2) / 5 = 31, the length of March.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years, and 719468 the days from 1 March of year 0 to 1
    // January 1970.
    return era * 146097 + doe - 719468;
}

// Days from 1 January 1970 back to date zero (a constant, so that dates work during static set-up).
constexpr int64_t kZeroFromEpoch = -25569;

int64_t dayNumber(int64_t year, int month, int day) { return daysFromCivil(year, month, day) - kZeroFromEpoch; }

void civilFromDay(int64_t dayNum, int& year, int& month, int& day) {
    int64_t z = dayNum + kZeroFromEpoch + 719468;
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. Day 1460, the 29 February closing the first
    // four years, becomes 1459 and so stays in year 3 instead of opening year 4.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// The month must be 1..12, because it indexes the table unchecked.
int daysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2) {
        bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    return days[month - 1];
}

// The sign belongs to the day alone: -1.25 is day -1 at 06:00, and -0.5 is the same moment as 0.5.
SplitDate splitDate(double date) {
    if (!isValidDate(date)) raise(errOverflow);
    SplitDate s;
    double whole = std::trunc(date);
    s.day = static_cast<int64_t>(whole);
    long long secs = std::llround(std::fabs(date - whole) * 86400.0);
    if (secs >= 86400) {
        // The time rounds up to the next midnight, but never past the last valid day.
        if (s.day < static_cast<int64_t>(maxDate)) {
            secs -= 86400;
            s.day += 1;
        } else {
            secs = 86399;
        }
    }
    s.seconds = static_cast<int>(secs);
    return s;
}

// Time runs forward here even before day zero: -1.25 gives -86400 + 21600 = -64800, later than the
// -86400 of -1.0, although the double is smaller.
int64_t linearSeconds(double date) {
    SplitDate s = splitDate(date);
    return s.day * 86400 + s.seconds;
}

// The fraction must not be negative; before day zero it is subtracted, so day -1 at 06:00 becomes
// -1.25.
double joinDate(int64_t day, double timeFraction) {
    return day >= 0 ? static_cast<double>(day) + timeFraction : static_cast<double>(day) - timeFraction;
}

double fromLinearSeconds(int64_t seconds, int err) {
    // Rounding down keeps the seconds within 0..86399: -64800 gives day -1 and 21600 seconds.
    int64_t day = floorDiv(seconds, 86400);
    int64_t secs = seconds - day * 86400;
    if (day < static_cast<int64_t>(minDate) || day > static_cast<int64_t>(maxDate)) raise(err);
    return joinDate(day, static_cast<double>(secs) / 86400.0);
}

int weekdayOf(int64_t dayNum, int firstDayOfWeek) {
    // Adding 7 after the first remainder keeps days before day zero from giving a negative
    // weekday.
    int sundayBased = static_cast<int>(((dayNum + 6) % 7 + 7) % 7) + 1; // day 0 was a Saturday
    return (sundayBased - firstDayOfWeek + 7) % 7 + 1;
}

int checkFirstDay(int firstDayOfWeek) {
    if (firstDayOfWeek < 0 || firstDayOfWeek > 7) raise(errInvalidCall);
    return firstDayOfWeek == 0 ? vbSunday : firstDayOfWeek;
}

int checkFirstWeek(int firstWeekOfYear) {
    if (firstWeekOfYear < 0 || firstWeekOfYear > 3) raise(errInvalidCall);
    return firstWeekOfYear == 0 ? vbFirstJan1 : firstWeekOfYear;
}

// Day number on which week 1 begins, which may lie in the previous December. Weekday wd leaves 8 -
// wd days of its week in the new year, so wd <= 4 means at least four. With wd 5 only three
// remain, and the four-day rule starts week 1 at 4 January.
static int64_t firstWeekStart(int year, int firstDayOfWeek, int firstWeekOfYear) {
    int64_t jan1 = dayNumber(year, 1, 1);
    int wd = weekdayOf(jan1, firstDayOfWeek);
    switch (firstWeekOfYear) {
    case vbFirstFourDays: return wd <= 4 ? jan1 - (wd - 1) : jan1 + (8 - wd);
    case vbFirstFullWeek: return wd == 1 ? jan1 : jan1 + (8 - wd);
    default: return jan1 - (wd - 1);
    }
}

int weekOfYear(int64_t dayNum, int firstDayOfWeek, int firstWeekOfYear) {
    int y, m, d;
    civilFromDay(dayNum, y, m, d);
    int64_t start = firstWeekStart(y, firstDayOfWeek, firstWeekOfYear);
    // A day before week 1 is counted in the last week of the previous year. This cannot happen
    // under the 1 January rule, whose week 1 starts no later than that day.
    if (dayNum < start) start = firstWeekStart(y - 1, firstDayOfWeek, firstWeekOfYear);
    return static_cast<int>((dayNum - start) / 7 + 1);
}

} // namespace detail

using namespace detail;

// The day is the whole part towards zero, so a valid date's value lies strictly between the day
// before the first and the day after the last: 1 January 100 at noon is -657434.5.
bool isValidDate(double date) { return date > minDate - 1.0 && date < std::trunc(maxDate) + 1.0; }

double CDate(double value) {
    if (!isValidDate(value)) raise(errOverflow);
    return value;
}

// ---- Making and taking apart ------------------------------------------------------------------

double DateSerial(int year, int month, int day) {
    int64_t y = year;
    if (y >= 0 && y <= 29)
        y += 2000;
    else if (y >= 30 && y <= 99)
        y += 1900;
    int64_t m0 = static_cast<int64_t>(month) - 1;
    // Months outside 1..12 carry into the year, after the two-digit year has been expanded: year
    // 2024 with month 0 becomes December 2023.
    y += floorDiv(m0, 12);
    int m = static_cast<int>(m0 - floorDiv(m0, 12) * 12) + 1;
    // A loose bound only, since a large day argument can still carry the date back into range; the
    // day number is checked exactly below.
    if (y < 0 || y > 20000) raise(errInvalidCall);
    // Days carry the same way, so day 0 is the last day of the previous month: 2024, 3, 0 gives 29
    // February 2024.
    int64_t dn = dayNumber(y, m, 1) + static_cast<int64_t>(day) - 1;
    if (dn < static_cast<int64_t>(minDate) || dn > static_cast<int64_t>(maxDate)) raise(errInvalidCall);
    return static_cast<double>(dn);
}

// Units may be negative or exceed their usual range, and the excess moves the day: 25 hours give
// day 1 at 01:00, and -6 hours give day -1 at 18:00, stored as -1.75. Widening first keeps the
// products from overflowing an int.
double TimeSerial(int hour, int minute, int second) {
    int64_t total = static_cast<int64_t>(hour) * 3600 + static_cast<int64_t>(minute) * 60 + second;
    return fromLinearSeconds(total, errInvalidCall);
}

// The day is taken after rounding, so a time within half a second of midnight counts as the next
// day, except on the last valid day.
double DateValueOf(double date) { return static_cast<double>(splitDate(date).day); }

double TimeValueOf(double date) { return splitDate(date).seconds / 86400.0; }

DateParts dateParts(double date) {
    SplitDate s = splitDate(date);
    DateParts p;
    civilFromDay(s.day, p.year, p.month, p.day);
    p.hour = s.seconds / 3600;
    p.minute = s.seconds / 60 % 60;
    p.second = s.seconds % 60;
    return p;
}

double dateFromParts(const DateParts& p) {
    int64_t dn = dayNumber(p.year, p.month, p.day);
    double date = joinDate(dn, (p.hour * 3600 + p.minute * 60 + p.second) / 86400.0);
    if (!isValidDate(date)) raise(errOverflow);
    return date;
}

int Year(double date) { return dateParts(date).year; }
int Month(double date) { return dateParts(date).month; }
int Day(double date) { return dateParts(date).day; }
int Hour(double date) { return dateParts(date).hour; }
int Minute(double date) { return dateParts(date).minute; }
int Second(double date) { return dateParts(date).second; }

int Weekday(double date, int firstDayOfWeek) {
    int f = checkFirstDay(firstDayOfWeek);
    return weekdayOf(splitDate(date).day, f);
}

std::string WeekdayName(int weekday, bool abbreviate, int firstDayOfWeek) {
    int f = checkFirstDay(firstDayOfWeek);
    if (weekday < 1 || weekday > 7) raise(errInvalidCall);
    // Turns a position counted from day f back into a Sunday-based index: weekday 1 with f = 2
    // gives index 1, Monday.
    std::string name = dayNames[(weekday - 1 + f - 1) % 7];
    return abbreviate ? name.substr(0, 3) : name;
}

std::string MonthName(int month, bool abbreviate) {
    if (month < 1 || month > 12) raise(errInvalidCall);
    std::string name = monthNames[month - 1];
    return abbreviate ? name.substr(0, 3) : name;
}

// ---- Arithmetic --------------------------------------------------------------------------------

namespace {

enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };

// Case is ignored, but the text must match exactly. Note that "m" is months and "n" minutes, while
// "y" is the day of the year and "yyyy" the year.
Interval parseInterval(std::string_view text) {
    std::string s;
    for (char c : text) s.push_back(asciiLower(c));
    if (s == "yyyy") return Interval::Year;
    if (s == "q") return Interval::Quarter;
    if (s == "m") return Interval::Month;
    if (s == "y") return Interval::DayOfYear;
    if (s == "d") return Interval::Day;
    if (s == "w") return Interval::Weekday;
    if (s == "ww") return Interval::Week;
    if (s == "h") return Interval::Hour;
    if (s == "n") return Interval::Minute;
    if (s == "s") return Interval::Second;
    raise(errInvalidCall);
}

double addMonths(double date, int64_t months) {
    SplitDate s = splitDate(date);
    int y, m, d;
    civilFromDay(s.day, y, m, d);
    int64_t total = static_cast<int64_t>(y) * 12 + (m - 1) + months;
    int64_t ny = floorDiv(total, 12);
    int nm = static_cast<int>(total - ny * 12) + 1;
    // Must come before the year is narrowed to int below, as a huge month count can exceed that
    // type.
    if (ny < 100 || ny > 9999) raise(errInvalidCall);
    int nd = d;
    int dim = daysInMonth(static_cast<int>(ny), nm);
    // A day the target month lacks becomes its last day: 31 January 2023 plus one month is 28
    // February 2023.
    if (nd > dim) nd = dim;
    return joinDate(dayNumber(ny, nm, nd), s.seconds / 86400.0);
}

} // namespace

double DateAdd(std::string_view interval, double number, double date) {
    Interval iv = parseInterval(interval);
    double n = std::trunc(number);
    // Written as a negation so that NaN is refused too. The limit also keeps the largest product
    // below, k * 7 * 86400, within 64 bits.
    if (!(std::fabs(n) < 1e12)) raise(errInvalidCall);
    int64_t k = static_cast<int64_t>(n);
    switch (iv) {
    case Interval::Year: return addMonths(date, k * 12);
    case Interval::Quarter: return addMonths(date, k * 3);
    case Interval::Month: return addMonths(date, k);
    case Interval::DayOfYear:
    case Interval::Day:
    case Interval::Weekday: return fromLinearSeconds(linearSeconds(date) + k * 86400, errInvalidCall);
    case Interval::Week: return fromLinearSeconds(linearSeconds(date) + k * 7 * 86400, errInvalidCall);
    case Interval::Hour: return fromLinearSeconds(linearSeconds(date) + k * 3600, errInvalidCall);
    case Interval::Minute: return fromLinearSeconds(linearSeconds(date) + k * 60, errInvalidCall);
    case Interval::Second: return fromLinearSeconds(linearSeconds(date) + k, errInvalidCall);
    }
    raise(errInvalidCall);
}

// Counts the period boundaries crossed rather than full periods elapsed, apart from "w": 31
// December to 1 January is one year. The result is negative when date2 is earlier.
int64_t DateDiff(std::string_view interval, double date1, double date2, int firstDayOfWeek, int firstWeekOfYear) {
    Interval iv = parseInterval(interval);
    int f = checkFirstDay(firstDayOfWeek);
    // Called only for its range check; the first-week rule does not affect a difference.
    checkFirstWeek(firstWeekOfYear);
    int64_t l1 = linearSeconds(date1), l2 = linearSeconds(date2);
    int64_t day1 = floorDiv(l1, 86400), day2 = floorDiv(l2, 86400);
    int y1, m1, d1, y2, m2, d2;
    civilFromDay(day1, y1, m1, d1);
    civilFromDay(day2, y2, m2, d2);
    switch (iv) {
    case Interval::Year: return y2 - y1;
    case Interval::Quarter: return (y2 * 4 + (m2 - 1) / 3) - (y1 * 4 + (m1 - 1) / 3);
    case Interval::Month: return (y2 * 12 + m2) - (y1 * 12 + m1);
    case Interval::DayOfYear:
    case Interval::Day: return day2 - day1;
    // Full seven-day spans, rounded towards zero: 13 days give 1, and -6 days give 0.
    case Interval::Weekday: return (day2 - day1) / 7;
    case Interval::Week: {
        // Both days move back to the start of their week, so Saturday to the following Sunday
        // counts 1 when weeks begin on Sunday.
        int64_t s1 = day1 - (weekdayOf(day1, f) - 1);
        int64_t s2 = day2 - (weekdayOf(day2, f) - 1);
        return (s2 - s1) / 7;
    }
    // Rounding down counts clock hours passed, also before day zero: 10:59 to 11:00 gives 1.
    case Interval::Hour: return floorDiv(l2, 3600) - floorDiv(l1, 3600);
    case Interval::Minute: return floorDiv(l2, 60) - floorDiv(l1, 60);
    case Interval::Second: return l2 - l1;
    }
    raise(errInvalidCall);
}

int DatePart(std::string_view interval, double date, int firstDayOfWeek, int firstWeekOfYear) {
    Interval iv = parseInterval(interval);
    int f = checkFirstDay(firstDayOfWeek);
    int w = checkFirstWeek(firstWeekOfYear);
    // Both values come from the same rounding in splitDate, so day number and calendar parts agree
    // near midnight.
    SplitDate s = splitDate(date);
    DateParts p = dateParts(date);
    switch (iv) {
    case Interval::Year: return p.year;
    case Interval::Quarter: return (p.month - 1) / 3 + 1;
    case Interval::Month: return p.month;
    case Interval::DayOfYear: return static_cast<int>(s.day - dayNumber(p.year, 1, 1)) + 1;
    case Interval::Day: return p.day;
    case Interval::Weekday: return weekdayOf(s.day, f);
    case Interval::Week: return weekOfYear(s.day, f, w);
    case Interval::Hour: return p.hour;
    case Interval::Minute: return p.minute;
    case Interval::Second: return p.second;
    }
    raise(errInvalidCall);
}

} // namespace vbrt
