#pragma once
// The call's handle: what the call flow works on for one line - the engine,
// the line's record and its id, resolved once where an event or a command
// enters the call flow (the event entry, the module runner, the timers'
// expiry, CommandLink) and passed on to the state handlers, the module
// starts and the procedures of the call flow. The device record is looked up
// when first asked for, so that resolving a line makes no device record.
//
// Its methods are what every module and subsystem does to a line: the line
// floor's play, record and stop, the bus bridge's parting, the status text,
// result-variable substitution and the result store, and the dispatcher's
// entries (an event for the line, the hang-up, the line's timer cleared),
// reached through the registry so that this floor names no higher one.
#include <cstdint>
#include <string>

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

    // --- what the call flow does to its line ---------------------------------
    // Plays a list of sound names (PlaySoundStart); stops the line's play or
    // its recording (PlaySoundStop, RecSoundStop).
    void Play(const std::string& list);
    void StopPlay();
    void StopRecord();
    // Takes the line's bus bridge down, whichever line it is bridged with
    // (TwoCalls_Unbridge); false when it was in none.
    bool Unbridge(const std::string& why);
    // The line's status text (SetLineStateDisplay).
    void ShowStatus(const std::string& text);
    // The text with the line's result variables substituted (RvReplace).
    std::string Substitute(std::string text);
    // Stores a result variable of the line (AppendRV).
    void StoreResult(const std::string& name, const std::string& value);
    // The dispatcher's entries: an event for the line (ScriptEventCode), the
    // hang-up (HangupCall), the line's timer set (TimerSet) or cleared unless
    // forced (TimerClear).
    void Raise(std::int32_t code, const std::string& name);
    void Hangup(const std::string& cause);
    void SetTimer(float seconds, std::int16_t eventCode);
    void ClearTimer();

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
