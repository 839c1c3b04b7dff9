/*
 * Calls a sink at a fixed period, either from a thread that sleeps on the monotonic clock or from
 * ticks that the boards' clock delivers through sim_settick. Start ends any earlier run, stores
 * the clamped period and picks the source; both sources go through Tick. Two flags carry the
 * stopping: stopRequested_ is the sink's wish, and exit_ ends the loop or silences the boards'
 * ticks.
 */
#include "PeriodicTimer.h"

#include <ctime>
#include <system_error>

#include <voiceboard/board.h>

namespace zktel {

PeriodicTimer::PeriodicTimer(Sink sink, Clock clock) : sink_(std::move(sink)), clock_(clock) {}

PeriodicTimer::~PeriodicTimer() { Stop(); }

std::uint32_t PeriodicTimer::Clamp(std::uint32_t value, std::uint32_t least, std::uint32_t greatest) {
    const std::uint32_t v = value < least ? least : value;
    return v >= greatest ? greatest : v;
}

bool PeriodicTimer::Start(std::uint32_t periodMs, int& error, std::uint32_t resolutionMs) {
    error = 0;
    // Before the lock, since Stop takes the same non-recursive mutex.
    Stop();
    std::lock_guard lock(lock_);
    resolution_.store(Clamp(resolutionMs, kMinPeriodMs, kMaxPeriodMs));
    period_.store(Clamp(periodMs, kMinPeriodMs, kMaxPeriodMs));
    exit_.store(false);
    stopRequested_.store(false);
    if (clock_ == Clock::Boards && sim_settick(this, period_.load(), &PeriodicTimer::BoardTick) == 0) {
        boardTicks_.store(true);
        running_.store(true);
        return true;
    }
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        resolution_.store(0);
        period_.store(0);
        error = kErrorNoCanDo;
        return false;
    }
    running_.store(true);
    return true;
}

void PeriodicTimer::Stop() {
    std::lock_guard lock(lock_);
    exit_.store(true);
    if (boardTicks_.exchange(false)) sim_settick(this, 0, nullptr);
    if (thread_.joinable()) {
        // A thread cannot join itself; it stays joinable until a later Stop from another thread
        // joins it.
        if (thread_.get_id() == std::this_thread::get_id()) return; // the tick's own stop: Run ends by itself
        thread_.join();
    }
    running_.store(false);
    stopRequested_.store(false);
    resolution_.store(0);
    period_.store(0);
}

void PeriodicTimer::Tick() {
    if (stopRequested_.load()) {
        exit_.store(true);
        return;
    }
    if (sink_ && !sink_()) stopRequested_.store(true);
}

void PeriodicTimer::BoardTick(void* timer) {
    auto* self = static_cast<PeriodicTimer*>(timer);
    if (self->exit_.load()) return;
    self->Tick();
    if (self->exit_.load()) self->running_.store(false);
}

void PeriodicTimer::Run() {
    const long periodNs = static_cast<long>(period_.load()) * 1000000L;
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    while (!exit_.load()) {
        deadline.tv_nsec += periodNs;
        // 995,000,000 ns plus a 10 ms period carries 1 s and leaves 5,000,000 ns; clock_nanosleep
        // refuses a tv_nsec of a full second.
        while (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_nsec -= 1000000000L;
            ++deadline.tv_sec;
        }
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) != 0) {}
        if (exit_.load()) break;
        // Far behind (the machine was suspended or starved): start counting afresh.
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Whole seconds are compared, so the lag that resets the deadline lies between one and two
        // seconds; a shorter one is caught up by ticks run back to back.
        if (now.tv_sec > deadline.tv_sec + 1) deadline = now;
        Tick();
    }
    running_.store(false);
}

} // namespace zktel
