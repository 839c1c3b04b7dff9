/*
 * Checks the way from text to date and back, then the two ends of the date range. Texts go through
 * IsDate and CDate, which have to agree on what is a date, and the result is compared part by part
 * with expectParts or as a number. CStrDate and FormatDate give the opposite direction, and some
 * of their output is parsed again. The last test sends the same border values through the parsing,
 * printing, splitting and moving functions, so that a range check that differs in one of them
 * shows up.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ErrorOf.h"
#include <vbrt/Dates.h>
#include <vbrt/Format.h>

using namespace vbrt;

namespace {

// Aggregate initialisation in the tables relies on this order: year, month, day, hour, minute,
// second.
struct Expected {
    int y, m, d, h, n, s;
};

// Splits the date once and compares the parts one by one without stopping, so a single bad parse
// shows which parts are wrong; what names the input in each message.
void expectParts(double date, const Expected& e, const std::string& what) {
    DateParts p = dateParts(date);
    EXPECT_EQ(p.year, e.y) << what;
    EXPECT_EQ(p.month, e.m) << what;
    EXPECT_EQ(p.day, e.d) << what;
    EXPECT_EQ(p.hour, e.h) << what;
    EXPECT_EQ(p.minute, e.n) << what;
    EXPECT_EQ(p.second, e.s) << what;
}

// Numeric dates are read month first, so 12/11/2026 is 11 December. Where the first number cannot
// be a month, as in 31/12/2099 or 15.12.2026, it becomes the day, and a leading four-digit number
// is the year.
TEST(DateText, AcceptedForms) {
    struct Case {
        const char* text;
        // Parts the text leaves out are filled in: 12/2026 gets day 1, and a time alone gets day
        // zero, 30 December 1899. Two-digit years split between 29, which is 2029, and 30, which
        // is 1930.
        Expected e;
    } cases[] = {
        {"31/12/2099 23:59", {2099, 12, 31, 23, 59, 0}},
        {"12/15/2026", {2026, 12, 15, 0, 0, 0}},
        {"12/11/2026", {2026, 12, 11, 0, 0, 0}}, // the locale's order: month first
        {"2099/12/12 23:59", {2099, 12, 12, 23, 59, 0}},
        {"2026-12-15", {2026, 12, 15, 0, 0, 0}},
        {"15.12.2026", {2026, 12, 15, 0, 0, 0}},
        {"15 December 2026 3:04:05 PM", {2026, 12, 15, 15, 4, 5}},
        {"December 15, 2026", {2026, 12, 15, 0, 0, 0}},
        {"15-Dec-2026", {2026, 12, 15, 0, 0, 0}},
        {"15 Dec 2026", {2026, 12, 15, 0, 0, 0}},
        {"15 december, 2026 00:00", {2026, 12, 15, 0, 0, 0}},
        {"Tuesday, December 15, 2026", {2026, 12, 15, 0, 0, 0}},
        {"15-Dec-2026 10:30 am", {2026, 12, 15, 10, 30, 0}},
        {"12/15/2026 12:00:01 AM", {2026, 12, 15, 0, 0, 1}},
        {"12/15/26", {2026, 12, 15, 0, 0, 0}},
        {"1/1/29", {2029, 1, 1, 0, 0, 0}},
        {"1/1/30", {1930, 1, 1, 0, 0, 0}},
        {"2/29/2024", {2024, 2, 29, 0, 0, 0}},
        {"12/2026", {2026, 12, 1, 0, 0, 0}},
        {"Dec 2026", {2026, 12, 1, 0, 0, 0}},
        {"3:04 PM", {1899, 12, 30, 15, 4, 0}},
        {"23:59:59", {1899, 12, 30, 23, 59, 59}},
        {"12:30 PM", {1899, 12, 30, 12, 30, 0}},
        {"12:00 AM", {1899, 12, 30, 0, 0, 0}},
        {"3 PM", {1899, 12, 30, 15, 0, 0}},
        {" 9:05 ", {1899, 12, 30, 9, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A refused text ends the whole test here, because CDate would throw on it in the next
        // statement.
        ASSERT_TRUE(IsDate(c.text));
        expectParts(CDate(c.text), c.e, c.text);
    }
}

TEST(DateText, TimeOnlyIsAFractionOfDateZero) {
    double t = CDate("3:04 PM");
    EXPECT_GE(t, 0.0);
    EXPECT_LT(t, 1.0);
    // 15:04 is minute 904 of the 1440 in a day, about 0.628.
    EXPECT_NEAR(t, (15 * 60 + 4) / 1440.0, 1e-12);
    EXPECT_EQ(CDate("12/15/2026"), DateSerial(2026, 12, 15)); // date only: midnight
    EXPECT_NEAR(TimeValue("12/15/2026 6:00 AM"), 0.25, 1e-12);
    EXPECT_EQ(DateValue("12/15/2026 6:00 AM"), DateSerial(2026, 12, 15));
}

TEST(DateText, MissingYearTakesTheGivenYear) {
    // The second argument fills in a year the text lacks. The month and day order is still worked
    // out from the numbers, so 15/12 and 12/15 are the same day.
    EXPECT_EQ(CDate("12/15", 2026), DateSerial(2026, 12, 15));
    EXPECT_EQ(CDate("15 December", 2026), DateSerial(2026, 12, 15));
    EXPECT_EQ(CDate("15/12", 2026), DateSerial(2026, 12, 15));
    EXPECT_FALSE(IsDate("12/15")); // no year known
}

TEST(DateText, NotADateIsTypeMismatch) {
    // Refused are impossible days and times, a lone number or month name, a second time and
    // leftover text. 13/13/2026 fails because neither number can be the month.
    for (const char* t : {"", "abc", "2/30/2026", "13/13/2026", "25:00", "12:60", "1/2/3/4", "December",
                          "31/12/2099 23:59 xyz", "12/15/2026 3:04 PM 4:05", "12:", "5", "1/1/10000", "12/15/2026 #"}) {
        EXPECT_FALSE(IsDate(t)) << t;
        // Text raises a type mismatch even when it names a date out of range, such as 1/1/10000;
        // an out-of-range number raises overflow instead.
        EXPECT_EQ(errorOf([&] { CDate(std::string_view(t)); }), errTypeMismatch) << t;
    }
}

TEST(DateText, DateAsText) {
    EXPECT_EQ(CStrDate(DateSerial(2026, 12, 15)), "12/15/2026");
    EXPECT_EQ(CStrDate(DateSerial(2026, 12, 15) + TimeSerial(15, 4, 5)), "12/15/2026 3:04:05 PM");
    // Day zero is left out when printing, so 0.5 shows as a time alone, and midnight is left out
    // of other dates. With 0.0 both would vanish, so the time is printed.
    EXPECT_EQ(CStrDate(0.5), "12:00:00 PM");
    EXPECT_EQ(CStrDate(0.0), "12:00:00 AM");
    EXPECT_EQ(CStrDate(-1.25), "12/29/1899 6:00:00 AM");
    EXPECT_EQ(CStrDate(DateSerial(2026, 3, 5) + TimeSerial(0, 0, 1)), "3/5/2026 12:00:01 AM");
}

TEST(DateText, FormattedDatesReadBack) {
    double d = DateSerial(2026, 12, 15) + TimeSerial(15, 4, 5);
    // The zeros in the pattern are copied as they stand, so the text carries 00:00 instead of
    // 15:04 and reads back as midnight.
    EXPECT_EQ(CDate(FormatDate(d, "DD MMMM, YYYY 00:00")), DateSerial(2026, 12, 15));
    EXPECT_EQ(CDate(FormatDate(d, "YYYY/MM/DD 00:00")), DateSerial(2026, 12, 15));
    // Date and time together must give the identical double, not merely a close one.
    EXPECT_EQ(CDate(FormatDate(d, "DD MMMM YYYY") + " " + FormatDate(d, "Long Time")), d);
    EXPECT_EQ(CDate(FormatDate(d, "Long Date")), DateSerial(2026, 12, 15));
    EXPECT_EQ(CDate(CStrDate(d)), d);
}

// The first and last days of the range, at any time of day, are dates for every function that
// reads, takes apart, prints or moves a date; the days just outside are dates for none.
TEST(DateRange, EveryDateFunctionTakesTheSameDates) {
    struct Case {
        const char* text; // as CStr prints it
        // On days before zero the time is subtracted, so noon on 1 January 100 is -657434.5. Valid
        // values therefore reach below minDate, down to but not including -657435.
        double value;
        Expected e;
        const char* formatted; // yyyy-mm-dd hh:nn:ss
    } cases[] = {
        {"1/1/100", -657434.0, {100, 1, 1, 0, 0, 0}, "100-01-01 00:00:00"},
        {"1/1/100 12:00:00 PM", -657434.5, {100, 1, 1, 12, 0, 0}, "100-01-01 12:00:00"},
        {"1/1/100 11:59:59 PM", -657434.0 - 86399.0 / 86400, {100, 1, 1, 23, 59, 59}, "100-01-01 23:59:59"},
        {"12/31/9999 11:59:59 PM", 2958465.0 + 86399.0 / 86400, {9999, 12, 31, 23, 59, 59}, "9999-12-31 23:59:59"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(isValidDate(c.value)) << c.text;
        EXPECT_TRUE(IsDate(c.text)) << c.text;
        EXPECT_NEAR(CDate(c.text), c.value, 1e-9) << c.text;
        EXPECT_EQ(CDate(c.value), c.value) << c.text;
        EXPECT_EQ(CStrDate(c.value), c.text);
        expectParts(c.value, c.e, c.text);
        EXPECT_EQ(Year(c.value), c.e.y) << c.text;
        EXPECT_EQ(FormatDate(c.value, "yyyy-mm-dd hh:nn:ss"), c.formatted) << c.text;
        // Truncation toward zero finds the day on both sides of zero. Rounding -657434.5 down
        // would give -657435, which is outside the range.
        EXPECT_EQ(DateValue(c.text), std::trunc(c.value)) << c.text;
        EXPECT_NEAR(TimeValue(c.text), std::fabs(c.value - std::trunc(c.value)), 1e-9) << c.text;
        EXPECT_NEAR(DateAdd("s", 0, c.value), c.value, 1e-9) << c.text;
        EXPECT_EQ(DateSerial(c.e.y, c.e.m, c.e.d), std::trunc(c.value)) << c.text;
    }
    // Moving within the first day, and off either end.
    EXPECT_NEAR(DateAdd("h", 12, -657434.0), -657434.5, 1e-9);
    // Going back from noon to midnight raises the number, since the fraction counts away from
    // zero.
    EXPECT_NEAR(DateAdd("h", -12, -657434.5), -657434.0, 1e-9);
    // Adding the second straight to the number would give about -657434.00001, which is a valid
    // value for 00:00:01 on the same day. The error shows that the step is taken in calendar time.
    EXPECT_EQ(errorOf([] { DateAdd("s", -1, -657434.0); }), errInvalidCall);
    EXPECT_EQ(errorOf([] { DateAdd("s", 1, 2958465.0 + 86399.0 / 86400); }), errInvalidCall);
    // A time that rounds up to the next second stays on the last day.
    EXPECT_TRUE(isValidDate(2958465.9999999));
    // The fraction comes to 86399.99 seconds. Rounding it to 86400 would move the date to 2958466,
    // out of range, so it is held at the last second.
    EXPECT_EQ(CStrDate(2958465.9999999), "12/31/9999 11:59:59 PM");

    // NaN compares false with every number, so a check that merely rejects values below or above
    // the limits would let it through.
    for (double outside : {-657435.0, -657435.25, 2958466.0, 2958466.5, std::nan("")}) {
        EXPECT_FALSE(isValidDate(outside)) << outside;
        EXPECT_EQ(errorOf([&] { CDate(outside); }), errOverflow) << outside;
        EXPECT_EQ(errorOf([&] { CStrDate(outside); }), errOverflow) << outside;
        EXPECT_EQ(errorOf([&] { Year(outside); }), errOverflow) << outside;
        EXPECT_EQ(errorOf([&] { FormatDate(outside, "yyyy"); }), errOverflow) << outside;
    }
    // With four digits written, 0099 means the year 99 and is not expanded to 1999.
    for (const char* t : {"12/31/0099", "12/31/0099 11:59 PM", "1/1/10000"}) EXPECT_FALSE(IsDate(t)) << t;
    EXPECT_EQ(errorOf([] { DateSerial(99 + 1, 1, 0); }), errInvalidCall); // 31 December 99 (year 100, day 0)
}

} // namespace
