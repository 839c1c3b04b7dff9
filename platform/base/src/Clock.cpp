/*
 * Gives local time, a tick counter and day-number dates, either from the system or from a fixed
 * clock that moves only when told to. Local time is carried as whole milliseconds since 30
 * December 1899 and becomes a day number only at the edges. The choice of source is one
 * process-wide record behind a mutex: SetFixed holds for all threads until UseSystem, and Advance
 * acts only in between.
 */
#include <hvbase/Clock.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

namespace hvbase {
namespace {

constexpr std::int64_t kMsPerDay = 86400000;

struct FixedClock {
    bool fixed = false;
    std::int64_t localMs = 0; // milliseconds since date zero, counted forward
    std::int64_t tickMs = 0;
};

std::mutex g_clockMutex;
FixedClock g_fixed;

// Rounds down where C++ division cuts towards zero: -1 ms over a day gives day -1, not 0, so the
// time of day left over is not negative.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

// Days from 30 December 1899 to a calendar date.
std::int64_t DaysSinceDateZero(int year, int month, int day) {
    using namespace std::chrono;
    const sys_days date = std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
        std::chrono::day{static_cast<unsigned>(day)};
    const sys_days zero = std::chrono::year{1899} / December / 30;
    return (date - zero).count();
}

// A day number becomes milliseconds since date zero on a line that runs
// forward also before date zero.
std::int64_t LinearMsFromVbDate(double vbDate) {
    // Before date zero the fraction still counts forward within its day: -1.25 gives -86400000 +
    // 21600000 = -64800000 ms, which is 29 December 1899 at 06:00.
    const double whole = std::trunc(vbDate);
    const double fraction = std::fabs(vbDate - whole);
    return static_cast<std::int64_t>(whole) * kMsPerDay +
        static_cast<std::int64_t>(std::llround(fraction * static_cast<double>(kMsPerDay)));
}

// The way back: -64800000 ms lies in day -1 with 0.25 of it gone, and subtracting the fraction
// gives -1.25.
double VbDateFromLinearMs(std::int64_t ms) {
    const std::int64_t day = FloorDiv(ms, kMsPerDay);
    const double fraction = static_cast<double>(ms - day * kMsPerDay) / static_cast<double>(kMsPerDay);
    return day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
}

// Built from local calendar fields, so it jumps with a daylight-saving change or a reset clock;
// SystemTickMs does not.
std::int64_t SystemLocalMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    std::tm local{};
    const time_t secs = ts.tv_sec;
    ::localtime_r(&secs, &local);
    return DaysSinceDateZero(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) * kMsPerDay +
        (static_cast<std::int64_t>(local.tm_hour) * 3600 + local.tm_min * 60 + local.tm_sec) * 1000 +
        ts.tv_nsec / 1000000;
}

std::int64_t SystemTickMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Locks g_clockMutex itself, which is not recursive, so a caller must not hold it.
std::int64_t CurrentLocalMs() {
    {
        std::lock_guard<std::mutex> lock(g_clockMutex);
        if (g_fixed.fixed) {
            return g_fixed.localMs;
        }
    }
    return SystemLocalMs();
}

} // namespace

double Clock::Now() { return VbDateFromLinearMs(FloorDiv(CurrentLocalMs(), 1000) * 1000); }

std::int32_t Clock::TickCount() {
    std::int64_t ms;
    {
        std::lock_guard<std::mutex> lock(g_clockMutex);
        ms = g_fixed.fixed ? g_fixed.tickMs : SystemTickMs();
    }
    // The low 32 bits, read as a signed number.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

double Clock::SecondsSinceMidnight() {
    const std::int64_t ms = CurrentLocalMs();
    return static_cast<double>(ms - FloorDiv(ms, kMsPerDay) * kMsPerDay) / 1000.0;
}

void Clock::SetFixed(double vbDate, std::int32_t tickCount) {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_fixed.fixed = true;
    g_fixed.localMs = LinearMsFromVbDate(vbDate);
    // Kept in 64 bits, so that Advance can pass the 32-bit range and TickCount then wraps to
    // negative numbers.
    g_fixed.tickMs = tickCount;
}

void Clock::Advance(std::int64_t milliseconds) {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    if (g_fixed.fixed) {
        g_fixed.localMs += milliseconds;
        g_fixed.tickMs += milliseconds;
    }
}

void Clock::UseSystem() {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_fixed = FixedClock{};
}

bool Clock::IsFixed() {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    return g_fixed.fixed;
}

// The time parts are summed without a range check, so hour 25 lands at 01:00 of the next day.
double VbDateFromParts(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    const std::int64_t ms = DaysSinceDateZero(year, month, day) * kMsPerDay +
        ((static_cast<std::int64_t>(hour) * 60 + minute) * 60 + second) * 1000 + millisecond;
    return VbDateFromLinearMs(ms);
}

VbDateParts VbDateToParts(double vbDate) {
    using namespace std::chrono;
    const std::int64_t ms = LinearMsFromVbDate(vbDate);
    // The rounding to milliseconds came before this split, so 0.9999999999 is 86400000 ms and
    // reads as midnight of 31 December 1899, not as second 60.
    const std::int64_t dayIndex = FloorDiv(ms, kMsPerDay);
    std::int64_t rest = ms - dayIndex * kMsPerDay;
    const sys_days zero = std::chrono::year{1899} / December / 30;
    const year_month_day ymd{zero + days{dayIndex}};
    VbDateParts parts;
    parts.year = static_cast<int>(ymd.year());
    parts.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    parts.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    parts.millisecond = static_cast<int>(rest % 1000);
    rest /= 1000;
    parts.second = static_cast<int>(rest % 60);
    rest /= 60;
    parts.minute = static_cast<int>(rest % 60);
    parts.hour = static_cast<int>(rest / 60);
    return parts;
}

} // namespace hvbase
