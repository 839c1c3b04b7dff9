#pragma once
// A timer of a form as the engine's forms use it: an interval in
// milliseconds and an enabled flag. It ticks only while it is enabled and
// its interval is above 0 (an interval of 0 never fires); enabling it, or
// giving an enabled timer a new interval, starts a new interval. A tick is a
// message of the event loop, so it never interrupts another handler except
// where that handler serves the loop. Tests call the tick handler directly.
#include <QTimer>

#include <functional>
#include <utility>

namespace engine {

class FormTimer {
public:
    FormTimer(int interval, bool enabled, std::function<void()> tick) : interval_(interval), enabled_(enabled) {
        QObject::connect(&timer_, &QTimer::timeout, [t = std::move(tick)] { t(); });
        Apply();
    }
    FormTimer(const FormTimer&) = delete;
    FormTimer& operator=(const FormTimer&) = delete;

    int Interval() const { return interval_; }
    bool Enabled() const { return enabled_; }
    void SetInterval(int ms) {
        interval_ = ms < 0 ? 0 : ms;
        Apply();
    }
    void SetEnabled(bool enabled) {
        enabled_ = enabled;
        Apply();
    }
    // Whether the loop would deliver a tick.
    bool Running() const { return timer_.isActive(); }

private:
    void Apply() {
        timer_.stop();
        if (enabled_ && interval_ > 0) timer_.start(interval_);
    }
    QTimer timer_;
    int interval_ = 0;
    bool enabled_ = false;
};

} // namespace engine
