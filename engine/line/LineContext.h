#pragma once
// What the call flow works on for one line: the engine, the line's record
// and its id, resolved once where an event or a command enters the call
// flow (the event entry, the module runner, the timers' expiry, CommandLink)
// and passed on to the state handlers and the module starts. The device
// record is looked up when first asked for, so that resolving a line makes
// no device record.
#include <cstdint>

#include <engine/HvEngine.h>
#include <engine/LineTables.h>

namespace engine {

struct LineContext {
    HvEngine& e;
    LineState& line;
    std::int32_t lineId;
    // The state the event entry dispatched on (the line's state when the
    // event arrived); the line's own state may have moved on since.
    std::int32_t entryState = 0;

    LineContext(HvEngine& engine, LineState& record, std::int32_t id)
        : e(engine), line(record), lineId(id), entryState(record.iState) {}

    // The line's device record; nullptr while the line has none.
    IvrDevState* Device() {
        if (line.iIvrDev != devOf_) {
            devOf_ = line.iIvrDev;
            dev_ = devOf_ >= 1 && devOf_ <= kMaxIvrDevices ? &e.ivrDevState[devOf_ - 1] : nullptr;
        }
        return dev_;
    }

private:
    std::int16_t devOf_ = 0;
    IvrDevState* dev_ = nullptr;
};

} // namespace engine
