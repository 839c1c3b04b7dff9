// The control's 10 ms periodic timer: a thread that wakes on absolute
// deadlines (so that late wake-ups do not add up) and calls its sink on
// every tick. The sink answers false to stop the timer at the next tick.
// On the boards' clock the timer counts the boards' time: where the boards
// keep a time of their own (a simulated switch on manual time) the ticks come
// from their clock, on the thread that moves it (sim_settick), else the timer
// runs its own thread as on the machine's clock.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace zktel {

class PeriodicTimer {
public:
    using Sink = std::function<bool()>;
    enum class Clock { Machine, Boards };
    // The range of periods the timer offers, in milliseconds.
    static constexpr std::uint32_t kMinPeriodMs = 1;
    static constexpr std::uint32_t kMaxPeriodMs = 1000000;
    static constexpr int kErrorNoCanDo = 97;

    explicit PeriodicTimer(Sink sink, Clock clock = Clock::Machine);
    ~PeriodicTimer();
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    // Starts (or restarts) the timer; false with an error code when it cannot run.
    bool Start(std::uint32_t periodMs, int& error, std::uint32_t resolutionMs);
    // Stops the timer and joins its thread (or ends the boards' ticks, a
    // running one waited for); safe when stopped. Not on the timer's own thread.
    void Stop();
    bool Running() const { return running_.load(); }
    // Its ticks come from the boards' clock (while it runs).
    bool OnBoardTime() const { return boardTicks_.load(); }
    std::uint32_t Period() const { return period_.load(); }
    std::uint32_t Resolution() const { return resolution_.load(); }

    // One tick, as the timer thread runs it (tests call it directly).
    void Tick();

    // Clamps a requested value into the timer's range.
    static std::uint32_t Clamp(std::uint32_t value, std::uint32_t least, std::uint32_t greatest);

private:
    void Run();
    static void BoardTick(void* timer);

    Sink sink_;
    const Clock clock_;
    std::mutex lock_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> exit_{false};
    std::atomic<bool> boardTicks_{false};
    std::atomic<std::uint32_t> period_{0};
    std::atomic<std::uint32_t> resolution_{0};
};

} // namespace zktel
