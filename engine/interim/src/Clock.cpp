// Interim settable clock (see engine/interim/README.txt).
#include "HvClock.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

namespace hv {
namespace {
// Guards the three variables below. SystemNowPrecise runs while the Clock methods hold it and must
// not lock it again, because std::mutex is not recursive.
std::mutex g_m;
bool g_fixed = false;
double g_date = 0;
std::int32_t g_tick = 0;

// Counts days from 1 January 1970. Years are taken to start in March, so the leap day falls last
// and one formula gives the month offsets: 30 December 1899 has era 4, year 299 of the era and day
// 304 of that year, hence -25569.
constexpr long DaysFromCivil(int y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}
constexpr long kVbEpoch = DaysFromCivil(1899, 12, 30);

double SystemNowPrecise()
{
    const auto now = std::chrono::system_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    return VbDateFromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                           static_cast<int>(ms % 1000));
}
} // namespace

double VbDateFromParts(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    const double days = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kVbEpoch);
    return days + (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + millisecond) / 86400000.0;
}

// Reverses VbDateFromParts to the nearest millisecond. Flooring keeps the time part positive for
// dates before the epoch, so -0.25 is 18:00 on 29 December 1899.
VbDateParts VbDateToParts(double vbDate)
{
    VbDateParts p;
    const double dayPart = std::floor(vbDate);
    long long ms = std::llround((vbDate - dayPart) * 86400000.0);
    long z = static_cast<long>(dayPart) + kVbEpoch;
    // Rounding can reach a full day, as with 0.999999999999, and the result must then be midnight
    // of the next day, not hour 24.
    if (ms >= 86400000) {
        ms -= 86400000;
        ++z;
    }
    // Moves the origin to 1 March of year 0. Day 0 becomes 693899, which gives era 4, doe 109511,
    // yoe 299, doy 304 and mp 9, that is 30 December 1899.
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    p.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    p.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    p.year = static_cast<int>(yoe) + static_cast<int>(era) * 400 + (p.month <= 2);
    p.hour = static_cast<int>(ms / 3600000);
    p.minute = static_cast<int>(ms / 60000 % 60);
    p.second = static_cast<int>(ms / 1000 % 60);
    p.millisecond = static_cast<int>(ms % 1000);
    return p;
}

double Clock::Now()
{
    std::lock_guard<std::mutex> l(g_m);
    const double d = g_fixed ? g_date : SystemNowPrecise();
    // Cuts to the whole second. The small addition keeps a second that floating point holds as
    // 12.9999999 from dropping to 12.
    return std::floor(d * 86400.0 + 1e-6) / 86400.0;
}

std::int32_t Clock::TickCount()
{
    std::lock_guard<std::mutex> l(g_m);
    if (g_fixed) return g_tick;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch()).count();
    // The count wraps after 2^32 ms, about 49.7 days, and is negative for half of that span.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

double Clock::SecondsSinceMidnight()
{
    std::lock_guard<std::mutex> l(g_m);
    const double d = g_fixed ? g_date : SystemNowPrecise();
    return (d - std::floor(d)) * 86400.0;
}

void Clock::SetFixed(double vbDate, std::int32_t tickCount)
{
    std::lock_guard<std::mutex> l(g_m);
    g_fixed = true;
    g_date = vbDate;
    g_tick = tickCount;
}

void Clock::Advance(std::int64_t milliseconds)
{
    std::lock_guard<std::mutex> l(g_m);
    // The system clock cannot be moved, so the call has no effect unless a fixed time is set.
    if (!g_fixed) return;
    g_date += static_cast<double>(milliseconds) / 86400000.0;
    // Adding as unsigned lets the tick pass 2147483647 and turn negative without signed overflow.
    g_tick = static_cast<std::int32_t>(static_cast<std::uint32_t>(g_tick) + static_cast<std::uint32_t>(milliseconds));
}

void Clock::UseSystem()
{
    std::lock_guard<std::mutex> l(g_m);
    g_fixed = false;
}

bool Clock::IsFixed()
{
    std::lock_guard<std::mutex> l(g_m);
    return g_fixed;
}

} // namespace hv
