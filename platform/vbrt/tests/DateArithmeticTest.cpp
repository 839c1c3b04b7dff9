/*
 * Checks date arithmetic on doubles that count days from 30 December 1899, with the time of day as
 * the fraction. The cases go from building a date out of numbers and taking it apart, through
 * weekdays and names, to moving dates, counting between them and reading single parts. Refused
 * input is passed through errorOf, which turns the thrown VbError into its number so that it can
 * be compared like a result. The value -1.25 comes back in several tests, because before day zero
 * the fraction still counts forward from midnight while the number itself falls.
 */
#include <gtest/gtest.h>

#include "ErrorOf.h"
#include <vbrt/Dates.h>

using namespace vbrt;

namespace {

// Plain addition of day and time holds from day zero onward. Before it the time must be
// subtracted: 29 December 1899 06:00 is -1.25, while -1 + 0.25 gives -0.75, which reads as 30
// December 18:00. The tables therefore write negative dates as raw numbers.
double at(int y, int m, int d, int h = 0, int n = 0, int s = 0) { return DateSerial(y, m, d) + TimeSerial(h, n, s); }

TEST(DateSerial, DayNumbersAndCarries) {
    EXPECT_EQ(DateSerial(1899, 12, 30), 0);
    EXPECT_EQ(DateSerial(1899, 12, 29), -1);
    EXPECT_EQ(DateSerial(1900, 1, 1), 2);
    EXPECT_EQ(DateSerial(2000, 1, 1), 36526);
    EXPECT_EQ(DateSerial(1970, 1, 1), 25569);
    EXPECT_EQ(DateSerial(100, 1, 1), minDate);
    EXPECT_EQ(DateSerial(9999, 12, 31), 2958465);
    // Months and days outside their usual range carry into the neighbouring year or month. Day 0
    // is the last day of the month before, so 0 March gives 28 February in 2026 and 29 February in
    // leap year 2024.
    EXPECT_EQ(DateSerial(2026, 13, 1), DateSerial(2027, 1, 1));
    EXPECT_EQ(DateSerial(2026, 0, 1), DateSerial(2025, 12, 1));
    EXPECT_EQ(DateSerial(2026, 3, 0), DateSerial(2026, 2, 28));
    EXPECT_EQ(DateSerial(2024, 3, 0), DateSerial(2024, 2, 29));
    EXPECT_EQ(DateSerial(2026, 1, 32), DateSerial(2026, 2, 1));
    // Years below 100 are taken as two-digit years, 26 as 2026 and 99 as 1999, so year 99 itself
    // cannot be reached this way.
    EXPECT_EQ(DateSerial(26, 1, 1), DateSerial(2026, 1, 1));
    EXPECT_EQ(DateSerial(99, 1, 1), DateSerial(1999, 1, 1));
    EXPECT_EQ(errorOf([] { DateSerial(10000, 1, 1); }), errInvalidCall);
    // The range applies to the date after the carry: each argument looks harmless, but 32 December
    // 9999 is 1 January 10000.
    EXPECT_EQ(errorOf([] { DateSerial(9999, 12, 32); }), errInvalidCall);
}

TEST(DateSerial, TimesAndParts) {
    EXPECT_DOUBLE_EQ(TimeSerial(12, 0, 0), 0.5);
    EXPECT_DOUBLE_EQ(TimeSerial(0, 90, 0), 1.5 / 24);
    // Hours past 23 are not wrapped: 25 hours is one whole day plus 1/24.
    EXPECT_DOUBLE_EQ(TimeSerial(25, 0, 0), 1 + 1.0 / 24);
    DateParts p = dateParts(-1.25); // before date zero: the day, then the time as a positive fraction
    EXPECT_EQ(p.year, 1899);
    EXPECT_EQ(p.month, 12);
    EXPECT_EQ(p.day, 29);
    EXPECT_EQ(p.hour, 6);
    p = dateParts(45000.75);
    EXPECT_EQ(p.year, 2023);
    EXPECT_EQ(p.month, 3);
    EXPECT_EQ(p.day, 15);
    EXPECT_EQ(p.hour, 18);
    // 0.99999999 of 86400 seconds is 86399.999, which rounds to 86400 and so carries into 31
    // December 1899 at hour 0.
    p = dateParts(0.99999999); // a hair before midnight rounds to the next day
    EXPECT_EQ(p.day, 31);
    EXPECT_EQ(p.hour, 0);
    double d = at(2026, 12, 15, 15, 4, 5);
    EXPECT_EQ(Year(d), 2026);
    EXPECT_EQ(Month(d), 12);
    EXPECT_EQ(Day(d), 15);
    EXPECT_EQ(Hour(d), 15);
    EXPECT_EQ(Minute(d), 4);
    EXPECT_EQ(Second(d), 5);
    // The comparison is exact, so taking a date apart and putting it together must give the same
    // double. For -1.25 the six hours have to be subtracted from day -1 again.
    EXPECT_EQ(dateFromParts(dateParts(d)), d);
    EXPECT_EQ(dateFromParts(dateParts(-1.25)), -1.25);
    // A number outside the range raises overflow when it is read as a date, whereas building or
    // moving a date out of the range raises an invalid call.
    EXPECT_EQ(errorOf([] { Year(3e6); }), errOverflow);
    EXPECT_EQ(errorOf([] { CDate(-7e5); }), errOverflow);
}

TEST(Weekday, CountsFromTheFirstDay) {
    double tue = DateSerial(2026, 12, 15);
    EXPECT_EQ(Weekday(0), 7); // 30 December 1899 was a Saturday
    EXPECT_EQ(Weekday(tue), 3);
    EXPECT_EQ(Weekday(tue, vbMonday), 2);
    EXPECT_EQ(Weekday(tue, vbUseSystemDayOfWeek), 3);
    // The result is the position in a week that begins on the given day. With Wednesday as day 1,
    // Tuesday comes last and gets 7.
    EXPECT_EQ(Weekday(tue, vbWednesday), 7);
    // The day of -1.25 is -1, a Friday. Rounding down to -2 would give Thursday, 5.
    EXPECT_EQ(Weekday(-1.25), 6);
    EXPECT_EQ(errorOf([&] { Weekday(tue, 8); }), errInvalidCall);
    EXPECT_EQ(WeekdayName(1), "Sunday");
    EXPECT_EQ(WeekdayName(7, true), "Sat");
    // The number is a position counted from the first day, not a fixed weekday, so 1 is Monday and
    // 7 is Sunday when the week starts on Monday.
    EXPECT_EQ(WeekdayName(1, false, vbMonday), "Monday");
    EXPECT_EQ(WeekdayName(7, false, vbMonday), "Sunday");
    EXPECT_EQ(errorOf([] { WeekdayName(0); }), errInvalidCall);
    EXPECT_EQ(errorOf([] { WeekdayName(8); }), errInvalidCall);
    EXPECT_EQ(MonthName(12), "December");
    EXPECT_EQ(MonthName(1, true), "Jan");
    EXPECT_EQ(errorOf([] { MonthName(13); }), errInvalidCall);
}

// Month, quarter and year steps keep the day of the month and fall back to the last day where it
// does not exist: 30 November 2026 plus a quarter is 28 February 2027. The count is cut to a whole
// number, so 1.9 days move one day, and "w" moves by plain days like "d" and "y". From -1.25,
// which is 06:00, one hour more gives 07:00, a smaller number: -1 - 7/24.
TEST(DateAdd, Intervals) {
    struct Case {
        const char* interval;
        double n;
        double date;
        double expected;
    } cases[] = {
        {"m", 1, at(2026, 1, 31), at(2026, 2, 28)},
        {"m", 1, at(2024, 1, 31), at(2024, 2, 29)},
        {"M", -1, at(2026, 3, 31, 8, 0, 0), at(2026, 2, 28, 8, 0, 0)},
        {"m", 13, at(2026, 1, 15), at(2027, 2, 15)},
        {"yyyy", 1, at(2024, 2, 29), at(2025, 2, 28)},
        {"q", 1, at(2026, 11, 30), at(2027, 2, 28)},
        {"d", 1, at(2026, 12, 31, 23, 0, 0), at(2027, 1, 1, 23, 0, 0)},
        {"y", -1, at(2026, 1, 1), at(2025, 12, 31)},
        {"w", 2, at(2026, 12, 15), at(2026, 12, 17)},
        {"ww", 1, at(2026, 12, 15), at(2026, 12, 22)},
        {"h", 25, at(2026, 12, 15, 1, 0, 0), at(2026, 12, 16, 2, 0, 0)},
        {"n", -90, at(2026, 12, 15, 1, 0, 0), at(2026, 12, 14, 23, 30, 0)},
        {"s", 3600, at(2026, 12, 15), at(2026, 12, 15, 1, 0, 0)},
        {"d", 1.9, at(2026, 12, 15), at(2026, 12, 16)},
        {"d", 1, -1.25, 0.25},
        {"h", 1, -1.25, -1.0 - 7.0 / 24},
        {"d", -1, 0.25, -1.25},
    };
    // The tolerance of 1e-9 days is under a tenth of a millisecond; it absorbs floating-point
    // rounding but not a wrong second.
    for (const Case& c : cases)
        EXPECT_NEAR(DateAdd(c.interval, c.n, c.date), c.expected, 1e-9) << c.interval << " " << c.n;
    EXPECT_EQ(errorOf([] { DateAdd("x", 1, 0); }), errInvalidCall);
    EXPECT_EQ(errorOf([] { DateAdd("yyyy", 1, at(9999, 12, 31)); }), errInvalidCall);
    // 1e15 does not fit a 32-bit integer, so the count must be refused before a narrowing
    // conversion could turn it into a plausible date.
    EXPECT_EQ(errorOf([] { DateAdd("d", 1e15, 0); }), errInvalidCall);
}

// Apart from "w", the result is the number of calendar or clock boundaries passed, not the time
// elapsed: 23:59 to 00:01 is one day, and 1 January to 31 December is no year. "w" counts full
// spans of seven days, so Monday 14 to Sunday 20 gives 0. "ww" counts first days of the week after
// the start date, up to and including the end date.
TEST(DateDiff, CountsBoundaries) {
    // 13 December 2026 is a Sunday.
    struct Case {
        const char* interval;
        double d1, d2;
        int firstDay;
        // In seconds, the span from the first to the last valid date is about 3.1e11, which needs
        // more than 32 bits.
        int64_t expected;
    } cases[] = {
        {"d", at(2026, 1, 1, 23, 59, 0), at(2026, 1, 2, 0, 1, 0), vbSunday, 1},
        {"d", at(2026, 1, 2), at(2026, 1, 1, 12, 0, 0), vbSunday, -1},
        {"y", at(2026, 1, 1), at(2026, 12, 31), vbSunday, 364},
        {"yyyy", at(2025, 12, 31), at(2026, 1, 1), vbSunday, 1},
        {"yyyy", at(2026, 1, 1), at(2026, 12, 31), vbSunday, 0},
        {"m", at(2026, 1, 31), at(2026, 2, 1), vbSunday, 1},
        {"m", at(2026, 3, 1), at(2025, 12, 31), vbSunday, -3},
        {"q", at(2026, 3, 31), at(2026, 4, 1), vbSunday, 1},
        {"h", at(2026, 1, 1, 10, 59, 0), at(2026, 1, 1, 11, 0, 0), vbSunday, 1},
        {"n", at(2026, 1, 1, 10, 0, 59), at(2026, 1, 1, 10, 1, 0), vbSunday, 1},
        {"s", at(2026, 1, 1, 10, 0, 0), at(2026, 1, 1, 10, 1, 1), vbSunday, 61},
        {"w", at(2026, 12, 14), at(2026, 12, 20), vbSunday, 0},
        {"w", at(2026, 12, 14), at(2026, 12, 21), vbSunday, 1},
        {"ww", at(2026, 12, 19), at(2026, 12, 20), vbSunday, 1},
        {"ww", at(2026, 12, 13), at(2026, 12, 19), vbSunday, 0},
        {"ww", at(2026, 12, 13), at(2026, 12, 20), vbSunday, 1},
        {"ww", at(2026, 12, 20), at(2026, 12, 21), vbMonday, 1},
        {"ww", at(2026, 12, 20), at(2026, 12, 13), vbSunday, -1},
        {"d", -1.25, 0.25, vbSunday, 1},
        {"h", -1.25, 0.25, vbSunday, 24},
    };
    for (const Case& c : cases) EXPECT_EQ(DateDiff(c.interval, c.d1, c.d2, c.firstDay), c.expected) << c.interval;
    // "dd" is a format token, not an interval; the interval must match as a whole, not by its
    // first letter.
    EXPECT_EQ(errorOf([] { DateDiff("dd", 0, 1); }), errInvalidCall);
}

TEST(DatePart, Parts) {
    double d = at(2026, 12, 15, 15, 4, 5); // a Tuesday
    EXPECT_EQ(DatePart("yyyy", d), 2026);
    EXPECT_EQ(DatePart("q", d), 4);
    EXPECT_EQ(DatePart("m", d), 12);
    EXPECT_EQ(DatePart("y", d), 349);
    EXPECT_EQ(DatePart("d", d), 15);
    EXPECT_EQ(DatePart("w", d), 3);
    EXPECT_EQ(DatePart("w", d, vbMonday), 2);
    // Week 1 holds 1 to 3 January and week 2 starts on Sunday the 4th. Sunday 13 December is 343
    // days, or 49 weeks, after that, hence 51.
    EXPECT_EQ(DatePart("ww", d), 51);
    EXPECT_EQ(DatePart("h", d), 15);
    EXPECT_EQ(DatePart("n", d), 4);
    EXPECT_EQ(DatePart("s", d), 5);
    // 1 January 2026 is a Thursday.
    EXPECT_EQ(DatePart("ww", at(2026, 1, 1)), 1);
    EXPECT_EQ(DatePart("ww", at(2026, 1, 4)), 2);
    // The Monday week from 29 December to 4 January has exactly four days in January, just enough
    // to be week 1.
    EXPECT_EQ(DatePart("ww", at(2026, 1, 1), vbMonday, vbFirstFourDays), 1);
    EXPECT_EQ(DatePart("ww", d, vbMonday, vbFirstFourDays), 51);
    // The first full week of 2026 starts on 4 January, so 1 January still belongs to 2025. That
    // year's first full week starts on 5 January, and the week of 28 December is its 52nd.
    EXPECT_EQ(DatePart("ww", at(2026, 1, 1), vbSunday, vbFirstFullWeek), 52);
    EXPECT_EQ(DatePart("ww", at(2026, 1, 4), vbSunday, vbFirstFullWeek), 1);
    EXPECT_EQ(errorOf([&] { DatePart("ww", d, vbSunday, 4); }), errInvalidCall);
}

} // namespace
