/*
 * Supplies the date, tick count and time of day from the system or from a fixed moment that
 * callers set and advance by hand, and converts between calendar parts and a day number counted
 * from 30 December 1899.
 */
#pragma once
// Interim: the settable clock (see engine/interim/README.txt).
#include <cstdint>

namespace hv {
class Clock {
public:
    static double Now();
    static std::int32_t TickCount();
    static double SecondsSinceMidnight();
    static void SetFixed(double vbDate, std::int32_t tickCount = 0);
    static void Advance(std::int64_t milliseconds);
    static void UseSystem();
    static bool IsFixed();
};
double VbDateFromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                       int millisecond = 0);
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
} // namespace hv
