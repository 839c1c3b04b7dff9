// The way the control's parts hand an event to the host: a line event
// through the event ring, or a bare window message. The event pump is the
// one sink; every part that raises events gets a reference to it. Any thread;
// a post never waits for the host.
#pragma once

#include <cstdint>
#include <string_view>

namespace zktel {

// Line-event codes of the ring (LINE_* message numbers).
enum LineEventCode : std::int32_t {
    LINE_ADDRESSSTATE = 0,
    LINE_CALLINFO = 1,
    LINE_CALLSTATE = 2,
    LINE_CLOSE = 3,
    LINE_DEVSPECIFIC = 4,
    LINE_DEVSPECIFICFEATURE = 5,
    LINE_GATHERDIGITS = 6,
    LINE_GENERATE = 7,
    LINE_LINEDEVSTATE = 8,
    LINE_MONITORDIGITS = 9,
    LINE_MONITORMEDIA = 10,
    LINE_MONITORTONE = 11,
    LINE_REPLY = 12,
    LINE_REQUEST = 13,
    LINE_CREATE = 19,
};

// The messages of the hidden window.
enum WindowMessage : std::uint32_t {
    WM_FIRE_LINEEVENT = 0x4BD,
    WM_FIRE_PLAYEND = 0x4BE,
    WM_FIRE_SILENCEDETECTED = 0x4C1,
    WM_FIRE_RECEND = 0x4C2,
    WM_FIRE_DIALOGICEVENT = 0x4C8,
    WM_FIRE_CONVERTWAVVOXFINISHED = 0x4C9,
    WM_FIRE_TIMER_RINGGOESAWAY = 0x4DC,
    WM_FIRE_CALLERIDARRIVED = 0x4DE,
};

class EventSink {
public:
    // Fills a slot of the ring with the event and posts its number with `message`.
    virtual void PostLineEventMessage(std::int16_t lineId, std::int32_t device, std::uint32_t message,
                                      std::int32_t code, std::string_view name, std::int32_t p1, std::int32_t p2,
                                      std::int32_t p3, std::string_view s1, std::string_view s2,
                                      std::string_view s3) = 0;
    virtual void PostWindow(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) = 0;

protected:
    ~EventSink() = default;
};

} // namespace zktel
