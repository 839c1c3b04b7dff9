#pragma once
// Fixes the clock for the life of the object and gives the system clock back
// afterwards.
#include "HvClock.h"

#include <cstdint>

namespace hvtest {

class ScopedFixedClock {
public:
    explicit ScopedFixedClock(double vbDate, std::int32_t tickCount = 0) { hv::Clock::SetFixed(vbDate, tickCount); }
    ~ScopedFixedClock() { hv::Clock::UseSystem(); }
    ScopedFixedClock(const ScopedFixedClock&) = delete;
    ScopedFixedClock& operator=(const ScopedFixedClock&) = delete;

    void Advance(std::int64_t milliseconds) { hv::Clock::Advance(milliseconds); }
};

} // namespace hvtest
