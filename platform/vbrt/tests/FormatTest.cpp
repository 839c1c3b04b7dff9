/*
 * Checks how dates, numbers and texts are turned into strings by a pattern, by a named format or
 * by the FormatNumber family. Tables pair a pattern with a value and the exact expected text,
 * since spaces, signs and padding are part of the result. The kind of pattern can override the
 * kind of value: a number with a date pattern prints as a date, a date with a numeric pattern as
 * its day number, and a text that reads as a number or date is converted first.
 */
#include <gtest/gtest.h>

#include "ErrorOf.h"
#include <vbrt/Convert.h>
#include <vbrt/Format.h>

using namespace vbrt;

namespace {

// Tuesday 15 December 2026 15:04:05 and Thursday 5 March 2026 09:07:08.
const double kAfternoon = DateSerial(2026, 12, 15) + TimeSerial(15, 4, 5);
// Month, day, hour, minute and second are all below ten, so a missing or unwanted leading zero is
// visible; kAfternoon shows the difference between 12-hour and 24-hour output.
const double kMorning = DateSerial(2026, 3, 5) + TimeSerial(9, 7, 8);

struct DateCase {
    const char* pattern;
    double date;
    const char* expected;
};

// "mm" means minutes after an hour token and the month elsewhere, so "hh:mm AMPM dd/mm/yy" gives
// 04 first and 12 later. An AM/PM marker switches the hours to the 12-hour clock. "tt" is no such
// marker: it is copied, and the hour stays 15.
TEST(FormatDate, Patterns) {
    const DateCase cases[] = {
        {"MMDDHHNNSS", kAfternoon, "1215150405"},
        {"MMDDHHNNSS", kMorning, "0305090708"},
        {"mmddhhnnss", kMorning, "0305090708"},
        {"yymmddhhnnss", kAfternoon, "261215150405"},
        {"YYMMDDHHNN", kMorning, "2603050907"},
        {"hh:mm AMPM dd/mm/yy", kAfternoon, "03:04 PM 15/12/26"},
        {"hh:mm AMPM dd/mm/yy", kMorning, "09:07 AM 05/03/26"},
        {"DD MMMM YYYY", kAfternoon, "15 December 2026"},
        {"DD MMMM YYYY", kMorning, "05 March 2026"},
        {"DD MMMM, YYYY 00:00", kAfternoon, "15 December, 2026 00:00"},
        {"h:mm tt d-MMM-yyyy", kAfternoon, "15:04 tt 15-Dec-2026"},
        {"h:mm tt d-MMM-yyyy", kMorning, "9:07 tt 5-Mar-2026"},
        {"YYYY/MM/DD 00:00", kAfternoon, "2026/12/15 00:00"},
        {"m/d/yy", kMorning, "3/5/26"},
        {"mm", kMorning, "03"},
        {"hh\\h mm", kAfternoon, "15h 04"},
        {"hh:nn:ss", kAfternoon, "15:04:05"},
        {"h:n:s", kMorning, "9:7:8"},
        {"ddd dddd", kAfternoon, "Tue Tuesday"},
        {"mmm mmmm", kAfternoon, "Dec December"},
        {"q w ww y", kAfternoon, "4 3 51 349"},
        {"ddddd", kAfternoon, "12/15/2026"},
        {"dddddd", kMorning, "Thursday, March 05, 2026"},
        {"ttttt", kMorning, "9:07:08 AM"},
        {"c", kAfternoon, "12/15/2026 3:04:05 PM"},
        {"h A/P", kAfternoon, "3 P"},
        {"h a/p", kMorning, "9 a"},
        {"h am/pm", kAfternoon, "3 pm"},
        {"h AM/PM", DateSerial(2026, 1, 1), "12 AM"},
        {"h AM/PM", DateSerial(2026, 1, 1) + 0.5, "12 PM"},
        {"\"Date:\" yyyy", kAfternoon, "Date: 2026"},
        {"Short Date", kAfternoon, "12/15/2026"},
        {"Short Date", kMorning, "3/5/2026"},
        {"Long Date", kAfternoon, "Tuesday, December 15, 2026"},
        {"Long Date", kMorning, "Thursday, March 05, 2026"},
        {"Medium Date", kAfternoon, "15-Dec-26"},
        {"Long Time", kAfternoon, "3:04:05 PM"},
        {"Long Time", kMorning, "9:07:08 AM"},
        {"Medium Time", kAfternoon, "03:04 PM"},
        {"Short Time", kAfternoon, "15:04"},
        {"Short Time", kMorning, "09:07"},
        {"General Date", kAfternoon, "12/15/2026 3:04:05 PM"},
        {"general date", DateSerial(2026, 12, 15), "12/15/2026"},
        {"", kMorning, "3/5/2026 9:07:08 AM"},
    };
    for (const DateCase& c : cases) EXPECT_EQ(FormatDate(c.date, c.pattern), c.expected) << c.pattern;
    // The first weekday also shifts the "w" token: Tuesday is 3 in the table, where the week
    // starts on Sunday, and 2 here.
    EXPECT_EQ(FormatDate(kAfternoon, "w", vbMonday), "2");
}

TEST(FormatDate, NamedDateTimeFormats) {
    EXPECT_EQ(FormatDateTime(kAfternoon), "12/15/2026 3:04:05 PM");
    EXPECT_EQ(FormatDateTime(kAfternoon, vbLongDate), "Tuesday, December 15, 2026");
    EXPECT_EQ(FormatDateTime(kAfternoon, vbShortDate), "12/15/2026");
    EXPECT_EQ(FormatDateTime(kAfternoon, vbLongTime), "3:04:05 PM");
    EXPECT_EQ(FormatDateTime(kAfternoon, vbShortTime), "15:04");
    // The general format drops day zero, as CStrDate does, and leaves the time alone.
    EXPECT_EQ(FormatDateTime(0.25, vbGeneralDate), "6:00:00 AM");
    EXPECT_EQ(errorOf([] { FormatDateTime(0, 5); }), errInvalidCall);
}

struct NumberCase {
    const char* pattern;
    double value;
    const char* expected;
};

// Halves round away from zero, 2.5 to 3 and -2.5 to -3, not to the even neighbour. 1.005 gives
// 1.01 although the nearest double lies slightly below it, so rounding must work on the decimal
// digits and not on the binary value.
TEST(FormatNumber, Patterns) {
    // Sections split by semicolons serve positive, negative and zero values. A negative section
    // replaces the minus sign, as in (5), but an empty one falls back to the first section with
    // the sign kept. A trailing comma divides by a thousand: 1234567 becomes 1234.567 and prints
    // as 1,235. In scientific form 99999 rounds up to 10.00, so the exponent has to rise to give
    // 1.00E+05.
    const NumberCase cases[] = {
        {"0.00", 1234.567, "1234.57"},
        {"0.00", 1.005, "1.01"},
        {"0.00", -1.5, "-1.50"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0.00", 0, "0.00"},
        {"#,##0.00", -1234.5, "-1,234.50"},
        {"#,##0.00", 0.5, "0.50"},
        {"#,##0", 999.5, "1,000"},
        {"0", 2.5, "3"},
        {"0", 3.5, "4"},
        {"0", -2.5, "-3"},
        {"0", 0.4, "0"},
        {"0", 123456, "123456"},
        {"00", 5, "05"},
        {"00", 123, "123"},
        {"000", 7, "007"},
        {"000", 7.5, "008"},
        {"#", 0, ""},
        {"#.##", 5, "5."},
        {"#.##", 0.5, ".5"},
        {"0.0#", 1.5, "1.5"},
        {"0.0#", 1.55, "1.55"},
        {"0.0#", 1.555, "1.56"},
        {"0.0#", 1, "1.0"},
        {"0%", 0.256, "26%"},
        {"0.0%", 0.256, "25.6%"},
        {"0.00E+00", 12345, "1.23E+04"},
        {"0.00E+00", 0.00012345, "1.23E-04"},
        {"0.00E+00", 99999, "1.00E+05"},
        {"0.00E-00", 12345, "1.23E04"},
        {"0.0e-0", 12345, "1.2e4"},
        {"000-0000", 5551234, "555-1234"},
        {"$#,##0.00", 1234.5, "$1,234.50"},
        {"#,##0,", 1234567, "1,235"},
        {"0;(0)", -5, "(5)"},
        {"0;(0)", 5, "5"},
        {"0;(0);\"zero\"", 0, "zero"},
        {"0.00;;", -1, "-1.00"},
        {"\"#\"0", 7, "#7"},
        {"General Number", 1234.5, "1234.5"},
        {"General Number", 1e16, "1E+16"},
        {"Fixed", 1234.567, "1234.57"},
        {"Fixed", -1.5, "-1.50"},
        {"Fixed", 0.123, "0.12"},
        {"Standard", 1234567.891, "1,234,567.89"},
        {"Percent", 0.1234, "12.34%"},
        {"Currency", 1234.5, "$1,234.50"},
        {"Currency", -1234.5, "($1,234.50)"},
        {"Scientific", 12345, "1.23E+04"},
        {"Yes/No", 0, "No"},
        {"Yes/No", 2, "Yes"},
        {"True/False", -1, "True"},
        {"On/Off", 1, "On"},
        {"@", 123, "123"},
        {"", 1.5, "1.5"},
    };
    // Many rows share a pattern, so the value is printed as well to identify the failing one.
    for (const NumberCase& c : cases) EXPECT_EQ(Format(c.value, c.pattern), c.expected) << c.pattern << " " << c.value;
}

TEST(FormatNumber, NumberWithDatePatternIsADate) {
    EXPECT_EQ(Format(DateSerial(2026, 12, 15) + 0.5, "yyyy-mm-dd hh:nn"), "2026-12-15 12:00");
    EXPECT_EQ(Format(kAfternoon, "0.00"), Format(kAfternoon - 0.0, "0.00"));
    // The reverse case: day 36526 is 1 January 2000 and the half is noon, printed as a plain
    // number.
    EXPECT_EQ(FormatDate(DateSerial(2000, 1, 1) + 0.5, "0.00"), "36526.50");
}

// Characters fill the placeholders from the right, so "ab" in "@-@-@" leaves the first place
// blank; a leading "!" fills from the left. A spare "@" becomes a space and a spare "&" nothing.
// Text longer than the pattern is kept whole, and text that is no number passes a numeric pattern
// unchanged.
TEST(FormatText, Placeholders) {
    struct Case {
        const char* text;
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"abc", "@@@@@", "  abc"},
        {"abc", "!@@@@@", "abc  "},
        {"abc", "&&&&&", "abc"},
        {"abcdef", "@@", "abcdef"},
        {"ab", "@-@-@", " -a-b"},
        {"abc", ">", "ABC"},
        {"ABC", "<@@@", "abc"},
        {"1234.5", "#,##0.00", "1,234.50"},
        {"12/15/2026", "yyyy-mm-dd", "2026-12-15"},
        {"abc", "0.00", "abc"},
        {"abc", "", "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(std::string_view(c.text), c.pattern), c.expected) << c.text << " " << c.pattern;
}

TEST(FormatNumber, FormatFunctions) {
    EXPECT_EQ(FormatNumber(1234.567), "1,234.57");
    EXPECT_EQ(FormatNumber(1234.567, 0), "1,235");
    // The third argument decides whether a zero is written before the decimal point.
    EXPECT_EQ(FormatNumber(0.5, 2, vbFalse), ".50");
    EXPECT_EQ(FormatNumber(0.5), "0.50");
    // The fourth argument asks for parentheses around negatives and the fifth for thousands
    // separators. By default numbers take a minus sign while currency takes parentheses.
    EXPECT_EQ(FormatNumber(-1234.5, 2, vbUseDefault, vbTrue), "(1,234.50)");
    EXPECT_EQ(FormatNumber(-1234.5), "-1,234.50");
    EXPECT_EQ(FormatNumber(1234.5, 2, vbUseDefault, vbUseDefault, vbFalse), "1234.50");
    EXPECT_EQ(FormatPercent(0.1234), "12.34%");
    EXPECT_EQ(FormatPercent(0.5, 0), "50%");
    EXPECT_EQ(FormatCurrency(1234.5), "$1,234.50");
    EXPECT_EQ(FormatCurrency(-1.5), "($1.50)");
    // -1 digits stands for the default of two, which is why -2 is the first count refused below.
    EXPECT_EQ(FormatCurrency(-1.5, -1, vbUseDefault, vbFalse), "-$1.50");
    EXPECT_EQ(errorOf([] { FormatNumber(1, -2); }), errInvalidCall);
    // 5 is not one of the three-way settings for the leading digit, so it is refused instead of
    // counting as true.
    EXPECT_EQ(errorOf([] { FormatNumber(1, 2, 5); }), errInvalidCall);
}

} // namespace
