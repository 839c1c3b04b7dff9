#pragma once
// Fixes the clock for the life of the object and gives the system clock back
// afterwards.
#include <hvcommon/HvClock.h>

#include <cstdint>

namespace hvtesting {

class ScopedFixedClock {
public:
    explicit ScopedFixedClock(double vbDate, std::int32_t tickCount = 0) {
        hvcommon::Clock::SetFixed(vbDate, tickCount);
    }
    ~ScopedFixedClock() { hvcommon::Clock::UseSystem(); }
    ScopedFixedClock(const ScopedFixedClock&) = delete;
    ScopedFixedClock& operator=(const ScopedFixedClock&) = delete;

    void Advance(std::int64_t milliseconds) { hvcommon::Clock::Advance(milliseconds); }
};

} // namespace hvtesting
