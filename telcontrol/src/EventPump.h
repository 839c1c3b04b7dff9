// The event pump: every event of the control reaches the host through it.
// The control's threads put line events into the ring and post window
// messages (EventSink); the hidden window hands each message back on the
// host's thread, where the pump fires the host's listener. The messages
// whose events belong to another part (a recording's or a conversion's end)
// go to the handler that part's owner sets.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "EventRing.h"
#include "EventSink.h"

namespace zktel {

class DzkTelEvents;
class EventWindow;
class LineInfoChain;
class TraceLog;
struct LineInfo;

class EventPump final : public EventSink {
public:
    using Handler = std::function<void(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam)>;

    // On the host's thread: the window is made here.
    EventPump(TraceLog& log, LineInfoChain& chain);
    ~EventPump();
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;

    // Host's thread, before events flow.
    void SetListener(DzkTelEvents* listener) { listener_ = listener; }
    DzkTelEvents* Listener() const { return listener_; }
    void SetOtherMessages(Handler handler) { others_ = std::move(handler); }

    // EventSink, any thread. A post after Close is dropped.
    void PostLineEventMessage(std::int16_t lineId, std::int32_t device, std::uint32_t message, std::int32_t code,
                              std::string_view name, std::int32_t p1, std::int32_t p2, std::int32_t p3,
                              std::string_view s1, std::string_view s2, std::string_view s3) override;
    void PostWindow(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) override;
    // The line's caller number, name and dialled number as they are now, for
    // LevCallerId: a later ring may fill the record again before the host's
    // thread fires the event.
    void PostCallerId(LineInfo& record);

    // The window goes; only once no thread posts any more.
    void Close();
    EventRing& Ring() { return ring_; }

private:
    // Host's thread.
    void OnWindowMessage(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam);
    // The slot's event into `event` and the slot freed; false (logged under
    // `tag`) when the slot was fired already.
    bool TakeSlot(std::uint32_t index, const char* tag, LineEventInfo& event);
    void DoFireLineEvent(std::uint32_t index);
    void DoFireDialogic(std::uint32_t index);
    void OnFireTimerRingGoesAway(std::intptr_t chdev, std::intptr_t recordIndex);
    void OnFireCallerIdArrived(std::intptr_t serial, std::intptr_t recordIndex);

    TraceLog& log_;
    LineInfoChain& chain_;
    EventRing ring_;
    std::unique_ptr<EventWindow> window_;
    DzkTelEvents* listener_ = nullptr;
    Handler others_;
    // The caller ids posted and not yet fired, by their serial number.
    struct CallerIdCopy {
        std::string number, name, dialled;
    };
    std::mutex callerIdsMutex_;
    std::map<std::intptr_t, CallerIdCopy> callerIds_;
    std::intptr_t callerIdSerial_ = 0;
};

} // namespace zktel
