/*
 * Checks the conversion between calendar dates and day numbers, then the clock, both fixed and
 * following the system. The fixed-clock tests hold a scoped object that sets date and tick
 * together, advance it by milliseconds and read the results through the static Clock functions.
 * The last test lets such an object go out of scope first, then compares the clock with the C
 * library's local time.
 */
#include <hvbase/Clock.h>
#include <hvtesting/ScopedFixedClock.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <vector>

namespace {

struct DateCase {
    int y, mo, d, h, mi, s;
    double expected;
};

TEST(ClockMath, DayNumbersOfCalendarDates) {
    const std::vector<DateCase> cases = {
        {1899, 12, 30, 0, 0, 0, 0.0},
        {1900, 1, 1, 0, 0, 0, 2.0},
        {1900, 3, 1, 0, 0, 0, 61.0},
        {2000, 2, 29, 12, 0, 0, 36585.5},
        {2024, 3, 15, 14, 23, 5, 45366.0 + 51785.0 / 86400.0},
        {1899, 12, 29, 6, 0, 0, -1.25}, // before date zero the time still counts forward
        {1899, 12, 28, 18, 0, 0, -2.75},
    };
    for (const DateCase& c : cases) {
        const double got = hvbase::VbDateFromParts(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_NEAR(got, c.expected, 1e-9) << c.y << "-" << c.mo << "-" << c.d;
        // Converts back from the expected number, not from the computed one, so an error in one
        // direction can't hide an equal error in the other.
        const hvbase::VbDateParts back = hvbase::VbDateToParts(c.expected);
        EXPECT_EQ(back.year, c.y);
        EXPECT_EQ(back.month, c.mo);
        EXPECT_EQ(back.day, c.d);
        EXPECT_EQ(back.hour, c.h);
        EXPECT_EQ(back.minute, c.mi);
        EXPECT_EQ(back.second, c.s);
    }
}

TEST(FixedClock, GivesTheDateSecondsAndTickItWasSetTo) {
    hvtesting::ScopedFixedClock clock(hvbase::VbDateFromParts(2024, 3, 15, 14, 23, 5, 700), 5000);
    EXPECT_TRUE(hvbase::Clock::IsFixed());
    // Now keeps whole seconds; the seconds since midnight keep the fraction.
    EXPECT_NEAR(hvbase::Clock::Now(), hvbase::VbDateFromParts(2024, 3, 15, 14, 23, 5), 1e-9);
    // 14:23:05.7 is 14 * 3600 + 23 * 60 + 5.7 = 51785.7 seconds.
    EXPECT_NEAR(hvbase::Clock::SecondsSinceMidnight(), 51785.7, 1e-6);
    EXPECT_EQ(hvbase::Clock::TickCount(), 5000);
}

TEST(FixedClock, AdvanceMovesAllThreeTogether) {
    hvtesting::ScopedFixedClock clock(hvbase::VbDateFromParts(2024, 12, 31, 23, 59, 59, 500), 100);
    clock.Advance(400);
    EXPECT_NEAR(hvbase::Clock::Now(), hvbase::VbDateFromParts(2024, 12, 31, 23, 59, 59), 1e-9);
    EXPECT_NEAR(hvbase::Clock::SecondsSinceMidnight(), 86399.9, 1e-6);
    EXPECT_EQ(hvbase::Clock::TickCount(), 500);

    clock.Advance(1000); // past midnight into the new year
    // 23:59:59.9 plus one second is 0.9 s into the next day: the date rolls over and the seconds
    // restart, while the tick count just runs on from 500 to 1500.
    EXPECT_NEAR(hvbase::Clock::Now(), hvbase::VbDateFromParts(2025, 1, 1, 0, 0, 0), 1e-9);
    EXPECT_NEAR(hvbase::Clock::SecondsSinceMidnight(), 0.9, 1e-6);
    EXPECT_EQ(hvbase::Clock::TickCount(), 1500);
}

TEST(FixedClock, TickCountWrapsAsInt32) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    hvtesting::ScopedFixedClock clock(45366.0, kMax - 10);
    clock.Advance(20);
    // The sum is 10 above the maximum; the first step past it lands on the minimum, the other nine
    // give minimum + 9.
    EXPECT_EQ(hvbase::Clock::TickCount(), std::numeric_limits<std::int32_t>::min() + 9);
    clock.Advance(std::int64_t{1} << 32); // a full turn gives the same value
    EXPECT_EQ(hvbase::Clock::TickCount(), std::numeric_limits<std::int32_t>::min() + 9);
}

TEST(SystemClock, FollowsLocalTimeAndReturnsAfterAFixedSpell) {
    { hvtesting::ScopedFixedClock clock(1000.0); }
    EXPECT_FALSE(hvbase::Clock::IsFixed());
    // The amount is one whole day in milliseconds, so if it did take effect, the comparison of Now
    // below would be off by a day.
    hvbase::Clock::Advance(86400000); // no effect on the system clock

    const std::time_t t = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&t, &local);
    const double expected = hvbase::VbDateFromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                                    local.tm_hour, local.tm_min, local.tm_sec);
    // Three seconds, as a fraction of a day, allow for the time that passes between reading the
    // two clocks.
    EXPECT_NEAR(hvbase::Clock::Now(), expected, 3.0 / 86400.0);
    const double secs = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
    const double since = hvbase::Clock::SecondsSinceMidnight();
    // Adding a day before the remainder keeps the difference small if midnight falls between the
    // readings: 0.5 - 86399 + 86400 = 1.5.
    EXPECT_LT(std::fmod(since - secs + 86400.0, 86400.0), 3.0) << since << " vs " << secs;

    const std::int32_t a = hvbase::Clock::TickCount();
    const std::int32_t b = hvbase::Clock::TickCount();
    // Compared as unsigned values in 64 bits, so a step from the largest int32 to the smallest
    // counts as 1 and not as a huge negative jump.
    const std::int64_t step = static_cast<std::uint32_t>(b) - static_cast<std::int64_t>(static_cast<std::uint32_t>(a));
    EXPECT_GE(step, 0);
    EXPECT_LT(step, 1000);
}

} // namespace
