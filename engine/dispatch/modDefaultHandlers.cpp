/*
 * Binds the line states to their handler functions and hands the registry the call-flow functions
 * for raising events, hanging up and setting or clearing timers. The shared handler looks at an
 * event's name first and at its code second, and answers with a hang-up or a re-initialisation.
 * The module-change state passes its events through that shared handler before it stores keys.
 */
#include "dispatch/modDefaultHandlers.h"

#include "dispatch/modHangup.h"
#include "dispatch/modIdleStates.h"
#include "dispatch/modReinit.h"
#include "dispatch/modScriptEventCode.h"
#include "dispatch/modTimers.h"
#include <engine/HvEngine.h>
#include <vbrt/Strings.h>

#include "line/LineCodes.h"
#include "line/LineContext.h"
#include "line/ModuleRegistry.h"

namespace engine {

bool IsEndOfCallKey(const LineContext& c, char key) {
    const std::string& k = c.e.ini.strIni_Pbx_HangupOnDtmf;
    // The whole setting is compared with one character, so a setting of two or more characters
    // matches no key.
    return !k.empty() && vbrt::UCase(std::string(1, key)) == vbrt::UCase(k);
}

void LsDefaultHandlers(LineContext& c, const LineEvent& ev) {
    const std::string lower = vbrt::LCase(ev.name);
    // The name is tested before the code, so a name such as "Disconnected" hangs up whatever the
    // event's code is.
    if (lower.rfind("disconnect", 0) == 0 || lower == "busy") {
        HangupCall(c, "Default Handler 20: " + ev.name);
    } else if (ev.code == ev::TIMEOUT_HANGUP || ev.code == ev::REMOTEPARTY_DISCONNECT) {
        HangupCall(c, "Default Handler 60: " + std::to_string(ev.code));
    } else if (ev.code == ev::TAPI_GENERATE) {
        HangupCall(c, "late EV_TAPI_GENERATE - hangup btn probably presses while generating DTMF");
    } else {
        if (ev.code == ev::TIMEOUT_TIMETOREINITLINE) ReinitTelephonyAtIDLE(c);
        if (ev::IsKey(ev.code) && IsEndOfCallKey(c, static_cast<char>(ev.code)))
            HangupCall(
                c, "Global End-of-Call DTMF (" + std::string(1, static_cast<char>(ev.code)) + ") in LsDefaultHandlers");
    }
}

void LsModuleTransition(LineContext& c, const LineEvent& ev) {
    c.e.TraceLog(5, c.lineId, "      LsModuleTransition : " + std::to_string(ev.code) + ", [" + ev.name + "]");
    LsDefaultHandlers(c, ev);
    // Appending keeps the typed order: key 1, then key 2, leaves "12" at the end of the text.
    if (ev.code >= ev::TYPEAHEAD_FIRST && ev.code <= ev::KEY_LAST)
        c.line.strTypeAheadDtmf += static_cast<char>(ev.code);
}

namespace {

void RaiseLineEvent(HvEngine& e, std::int32_t lineId, std::int32_t code, const std::string& name) {
    ScriptEventCode(e, lineId, code, name);
}

void ClearLineTimer(HvEngine& e, std::int32_t lineId) { TimerClear(e, lineId, false); }

} // namespace

void RegisterLineStates(ModuleRegistry& r) {
    r.RegisterLineState(st::AWAITING_CALLS, LsAwaitingCalls);
    r.RegisterLineState(st::END_OF_CALL, LsEndOfCall);
    r.RegisterLineState(st::INDIAL_SIGNAL_CAPTURE, LsIndialSignalCapture);
    r.RegisterLineState(st::HANDED_OFF, LsHandedOff);
    r.RegisterLineState(st::MODULE_TRANSITION, LsModuleTransition);
    r.SetCallFlow({RaiseLineEvent, HangupCall, ClearLineTimer, TimerSet});
}

} // namespace engine
