#pragma once
// The one clock of every program. Code that needs the date, a tick count or
// the seconds since midnight reads them here, so that tests can fix and move
// time instead of waiting for it.
//
// Dates are VB day numbers: whole days since 30 December 1899 plus the time of
// day as a fraction, in local time. Before that day the number is negative and
// the fraction still counts forward from midnight (-1.25 is 29 December 1899,
// 06:00).
#include <cstdint>

namespace hvbase {

class Clock {
public:
    // The local date and time to the whole second, as a day number.
    static double Now();

    // Milliseconds since an arbitrary start, as a 32-bit value that wraps
    // from 2147483647 to -2147483648 (about every 49.7 days).
    static std::int32_t TickCount();

    // Seconds since local midnight with the fraction.
    static double SecondsSinceMidnight();

    // Fixes the clock at a date and a tick count; from then on only Advance
    // moves it.
    static void SetFixed(double vbDate, std::int32_t tickCount = 0);

    // Moves a fixed clock on (date, tick count and seconds together). Does
    // nothing while the system clock is in use.
    static void Advance(std::int64_t milliseconds);

    // Back to the system's clock.
    static void UseSystem();

    static bool IsFixed();
};

// Day number of a local calendar date and time (month 1-12, day 1-31).
double VbDateFromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0);

// The calendar date and time of a day number (to the millisecond).
struct VbDateParts {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};
VbDateParts VbDateToParts(double vbDate);

} // namespace hvbase
