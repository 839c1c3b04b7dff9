#include "dispatch/modTimers.h"

#include <cstdio>
#include <cstdlib>

#include "dispatch/modScriptEventCode.h"
#include "line/LineCodes.h"
#include "line/ModuleRegistry.h"
#include <engine/HvEngine.h>
#include <vbrt/Convert.h>
#include <vbrt/Format.h>

namespace engine {

namespace {

bool Guarded(std::int16_t code) {
    return code == ev::TIMEOUT_TIMETOREINITLINE || code == ev::TIMEOUT_DOLINEDROP ||
        code == ev::TIMEOUT_WAITFORIDLEAFTERLINEDROP;
}

// A single-precision time as its text (seven significant digits).
std::string SingleText(float value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(value));
    return vbrt::CStr(std::strtod(buf, nullptr));
}

bool InRange(std::int32_t lineId) { return lineId >= 0 && lineId <= kMaxLineId; }

void Raise(HvEngine& e, std::int32_t lineId, std::int16_t code) {
    ScriptEventCode(e, lineId, code, EventCodeName(code), 0, 0, 0, "", "", "");
}

} // namespace

void TimerLib_Init(HvEngine& e) {
    TimerLibState& t = e.timerLib;
    const int low = e.iLineIdLowest < 0 ? 0 : e.iLineIdLowest;
    const int high = e.iLineIdHighest < 0 ? 0 : e.iLineIdHighest;
    for (int id = low; id <= high; ++id) t.LineTimer[static_cast<std::size_t>(id)] = {0, ev::TIMEOUT_HANGUP};
    t.timerClkBoy = {1000, true};
    t.timerStartDueDials = {1000, true};
    t.timer200ms = {96, true};
    t.timerVoicemailForwards = {96, true};
    t.timerCheckHvSendEmailQue = {2000, true};
}

void TimerTick(HvEngine& e) {
    if (e.iLineIdLowest < 0 || e.iLineIdHighest < 0) return;
    for (int id = e.iLineIdLowest; id <= e.iLineIdHighest && id <= kMaxLineId; ++id) {
        LineTimerEntry& t = e.timerLib.LineTimer[static_cast<std::size_t>(id)];
        if (t.ticks == 1) {
            t.ticks = 0;
            e.TraceLog(8, id, "timer fired " + EventCodeName(t.eventCode));
            const std::int16_t code = t.eventCode;
            t.eventCode = 0;
            Raise(e, id, code);
        } else if (t.ticks > 1) {
            --t.ticks;
        }
    }
}

void ForwardTimerTick(HvEngine& e) { e.modules().RunTickHooks(e); }

void TimerSet(HvEngine& e, std::int32_t lineId, float seconds, std::int16_t eventCode) {
    if (!InRange(lineId)) throw vbrt::VbError(vbrt::errSubscript);
    e.TraceLog(8, lineId, "timer set " + SingleText(seconds) + "  " + EventCodeName(eventCode));
    LineTimerEntry& t = e.timerLib.LineTimer[static_cast<std::size_t>(lineId)];
    if (!Guarded(eventCode) && Guarded(t.eventCode)) {
        if (t.eventCode == ev::TIMEOUT_TIMETOREINITLINE)
            e.TraceLog(8, lineId,
                       "timer set ignored - waiting for line re-init to occur first (EV_TIMEOUT_TIMETOREINITLINE)");
        else if (t.eventCode == ev::TIMEOUT_DOLINEDROP)
            e.TraceLog(8, lineId,
                       "timer set ignored - waiting for line re-init to occur first (EV_TIMEOUT_DOLINEDROP)");
        else
            e.TraceLog(8, lineId,
                       "timer set ignored - waiting for idle to occur first (EV_TIMEOUT_WAITFORIDLEAFTERLINEDROP)");
        return;
    }
    const bool poll = eventCode == ev::TIMEOUT_CHECKONSTATE;
    if (seconds == 0.0f && !poll) {
        Raise(e, lineId, eventCode);
        return;
    }
    std::int32_t ticks = static_cast<std::int32_t>(vbrt::roundHalfEven(static_cast<double>(seconds) * 10.0));
    // A positive time, and any poll, runs for at least one tick: a timer of
    // no ticks would never fire and leave its wait without an end.
    if (ticks < 1 && (seconds > 0.0f || poll)) ticks = 1;
    t.ticks = ticks;
    t.eventCode = eventCode;
}

void TimerClear(HvEngine& e, std::int32_t lineId, bool bForceClear) {
    if (!InRange(lineId)) throw vbrt::VbError(vbrt::errSubscript);
    e.TraceLog(8, lineId, std::string("timer clear bForceClear=") + (bForceClear ? "True" : "False"));
    LineTimerEntry& t = e.timerLib.LineTimer[static_cast<std::size_t>(lineId)];
    if (!bForceClear) {
        switch (t.eventCode) {
        case ev::TIMEOUT_TIMETOREINITLINE:
            e.TraceLog(8, lineId,
                       "timer clear ignored - waiting for line re-init to occur first (EV_TIMEOUT_TIMETOREINITLINE)");
            return;
        case ev::TIMEOUT_DOLINEDROP:
            e.TraceLog(8, lineId,
                       "timer clear ignored - waiting for line re-init to occur first (EV_TIMEOUT_DOLINEDROP)");
            return;
        case ev::TIMEOUT_WAITFORIDLEAFTERLINEDROP:
            e.TraceLog(8, lineId,
                       "timer clear ignored - waiting for idle to occur first (EV_TIMEOUT_WAITFORIDLEAFTERLINEDROP)");
            return;
        case ev::TIMEOUT_AFTERIDLE_ALLOWOUT:
            e.TraceLog(8, lineId, "timer clear ignored - in guard time after end of call");
            return;
        default: break;
        }
    }
    t.ticks = 0;
    t.eventCode = -1;
}

std::string EventCodeName(std::int16_t code) {
    if (code >= 31 && code <= 127) return std::string(1, static_cast<char>(code));
    switch (code) {
    case ev::PLAY_FINISHED: return "EV_PLAY_FINISHED";
    case ev::REC_FINISHED: return "EV_REC_FINISHED";
    case ev::TIMEOUT_HANGUP: return "EV_TIMEOUT_HANGUP";
    case ev::TIMEOUT_GOTOMODULE: return "EV_TIMEOUT_GOTOMODULE";
    case ev::TIMEOUT_RECMAXTIME: return "EV_TIMEOUT_RECMAXTIME";
    case ev::TIMEOUT_AWAITANSWER: return "EV_TIMEOUT_AWAITANSWER";
    case ev::TIMEOUT_REPLAYMSG: return "EV_TIMEOUT_REPLAYMSG";
    case ev::TIMEOUT_ENTERDATA: return "EV_TIMEOUT_ENTERDATA";
    case ev::TIMEOUT_CHECKONSTATE: return "EV_TIMEOUT_CHECKONSTATE";
    case ev::TIMEOUT_TIMETOREINITLINE: return "EV_TIMEOUT_TIMETOREINITLINE";
    case 9009: return "EV_TIMEOUT_UNLOADFORM";
    case 9010: return "EV_TIMEOUT_WAITBEFORESENDINGPAGERMESSAGE";
    case ev::TIMEOUT_INBANDSIGNAL_INTERDIGIT: return "EV_TIMEOUT_INBANDSIGNAL_INTERDIGIT";
    case ev::TIMEOUT_READYTOBEGINTRANSFER: return "EV_TIMEOUT_READYTOBEGINTRANSFER";
    case ev::TIMEOUT_AFTERIDLE_ALLOWOUT: return "EV_TIMEOUT_AFTERIDLE_ALLOWOUT";
    case 9014: return "EV_TIMEOUT_BRIDGEAFTERDIALING";
    case 9015: return "EV_TIMEOUT_READYTOCOMPLETETRANSFER";
    case 9020: return "EV_TIMEOUT_MAKECALL_NORESPONSE";
    case 9021: return "EV_TIMEOUT_ANNOUNCED_TRANSFER_ATTEMPT_TOOK_TOO_LONG";
    case 9030: return "EV_TIMEOUT_Transfer_Prefix_PauseAfter";
    case 9090: return "EV_TIMEOUT_PLAY_FINISHED_PLUSDIALOGICDELAY";
    case 9100: return "EV_TIMEOUT_STARTHANGUPSTAGE2";
    case ev::TIMEOUT_WAITFORIDLEAFTERLINEDROP: return "EV_TIMEOUT_WAITFORIDLEAFTERLINEDROP";
    case ev::TIMEOUT_DOLINEDROP: return "EV_TIMEOUT_DOLINEDROP";
    case 9200: return "EV_HOOKFLASHFINISHED";
    case 9202: return "EV_XFER_INIT_FINISHED";
    case ev::REMOTEPARTY_DISCONNECT: return "EV_REMOTEPARTY_DISCONNECT";
    case ev::SILENCE_DETECTED: return "EV_SILENCE_DETECTED";
    case 9601: return "EV_LINE_SETCALLPARAMS";
    case ev::TAPI_GENERATE: return "EV_TAPI_GENERATE";
    case ev::TIMEOUT_RINGWENTAWAY: return "EV_TIMEOUT_RINGWENTAWAY";
    case ev::CMD_RUN_SAME_MODULE_AGAIN: return "CMD_RUN_SAME_MODULE_AGAIN";
    default: return "EV_UNKNOWN_" + std::to_string(code);
    }
}

} // namespace engine
