/*
 * Takes line events to the code that acts on them. The overloads narrow step by step: loose
 * parameters become a LineEvent, the line id becomes a LineContext, and the last one dispatches.
 * There the listeners hear of the event first, then a few timer and command codes are carried out
 * and end the event, then keys, time-outs and silence are noted on the line. What is left goes to
 * the handler registered for the state the line had on entry. An exception inside the guarded part
 * is logged and hangs the call up.
 */
#include "dispatch/modScriptEventCode.h"
#include "line/ProcGuard.h"

#include <exception>

#include "dispatch/modDefaultHandlers.h"
#include "dispatch/modHangup.h"
#include "dispatch/modReinit.h"
#include "dispatch/modRunModule.h"
#include "dispatch/modTimers.h"
#include "line/CallFlowSupport.h"
#include "line/LineCodes.h"
#include "line/LineContext.h"
#include "line/ModuleRegistry.h"
#include <engine/HvEngine.h>
#include <vbrt/Error.h>
#include <vbrt/Strings.h>

namespace engine {

using callflow::N;

void ScriptEventCode(HvEngine& e, std::int32_t lineId, std::int32_t code, const std::string& name, std::int32_t lParam1,
                     std::int32_t lParam2, std::int32_t lParam3, const std::string& sParam1, const std::string& sParam2,
                     const std::string& sParam3) {
    ScriptEventCode(e, LineEvent{lineId, code, name, lParam1, lParam2, lParam3, sParam1, sParam2, sParam3});
}

void ScriptEventCode(HvEngine& e, LineEvent ev) {
    LineState* line = e.Line(ev.lineId);
    // Thrown outside the guard, so it reaches the caller: without a line there is no context on
    // which to log or hang up.
    if (!line) throw vbrt::VbError(vbrt::errSubscript);
    LineContext c(e, *line, ev.lineId);
    ScriptEventCode(c, ev);
}

void ScriptEventCode(LineContext& c, const LineEvent& ev) {
    // The dispatch uses the state of the entry; a nested entry on the same
    // context gives the outer one its state back.
    struct KeepEntryState {
        // A destructor does the restoring, so it happens on the early returns below and on
        // exceptions as well.
        LineContext& c;
        std::int32_t outer;
        ~KeepEntryState() { c.entryState = outer; }
    } keep{c, c.entryState};
    // KeepEntryState must be built before this line, which overwrites entryState. The local copy
    // picks the handler later, even if a listener has changed iState in the meantime.
    const std::int32_t state = c.entryState = c.line.iState;
    c.e.TraceLog(3, c.lineId, "event " + ev.name + ", iCode=" + N(ev.code) + " state=" + N(state));
    // After the control's shutdown no state handler runs: each would act
    // on the line through the control.
    if (c.e.bControlShutDown) {
        c.e.TraceLog(3, c.lineId, "      event dropped: the control is shut down");
        return;
    }
    ProcGuard g("ScriptEventCode");
    g.Run(
        [&] {
            g.At();
            // Devices count from 1. The throw lands in the error handler below, which hangs the
            // call up.
            if (c.line.iIvrDev < 1) {
                c.e.TraceLogError(c.lineId, "LineState(iLineId).iIvrDev=" + N(c.line.iIvrDev));
                throw std::runtime_error("the line has no device");
            }
            g.At();
            if (c.e.bEventNotifierCreated) {
                const std::string type = ev.name.empty() ? EventCodeName(static_cast<std::int16_t>(ev.code)) : ev.name;
                const std::string status = c.e.modules().FireLineEvent(c.e, c.lineId, type, ev.lParam1, ev.sParam1);
                // A non-empty status from the listeners fails the whole event: nothing below runs,
                // and the call is hung up.
                if (!status.empty()) throw std::runtime_error("fireLineEvent: " + status);
            }
            g.At();
            // Every code listed here returns from the body, so none of them reaches the state
            // handler or changes strLastTrigger to "timeout".
            switch (ev.code) {
            case ev::TIMEOUT_AFTERIDLE_ALLOWOUT:
                c.e.TraceLog(8, c.lineId, "      setting iDialoutReadyToDialout = 1");
                c.line.iDialoutReadyToDialout = 1;
                return;
            case ev::TIMEOUT_TIMETOREINITLINE: ReinitTelephonyAtIDLE(c); return;
            case ev::TIMEOUT_WAITFORIDLEAFTERLINEDROP: HangupCallStage2(c); return;
            case ev::TIMEOUT_DOLINEDROP: {
                // The cause is handed over as a copy, and the field is cleared only once the line
                // drop has returned.
                std::string cause = c.line.strDropCauseValue;
                HangupCallLineDrop(c, cause);
                c.line.strDropCauseValue.clear();
                return;
            }
            case ev::CMD_RUN_SAME_MODULE_AGAIN:
                // Without this reset an immediate module would be put off for ever: the counter
                // stands at 11, RunModule would raise it to 12, and the timer would be armed
                // again. From 0 it rises to 1 and the module starts.
                c.line.iImmediateModulesInRow = 0;
                RunModule(c, c.line.iHvmIdx, "", "");
                return;
            default: break;
            }
            g.At();
            if (ev.code == ev::TIMEOUT_RINGWENTAWAY)
                c.e.TraceLog(4, c.lineId, "ring  went away (hvm timeout) - (not used)");
            g.At();
            if (ev::IsKey(ev.code)) {
                const char key = static_cast<char>(ev.code);
                if (IsEndOfCallKey(c, key)) {
                    const std::string k(1, key);
                    // While recording, the end-of-call key does not hang up here. It is logged and
                    // passed on to the recording state's handler, and it enters neither
                    // strLastTrigger nor strDtmfDigits.
                    if (state == st::REC_RECORDING) {
                        c.e.TraceLog(1, c.lineId, "Global End-of-Call DTMF (" + k + ") during recording.");
                    } else if (state == st::WAIT_AFTER_DIALING_OUT) {
                        // The failed-dial hooks run before the hang-up, while the line still has
                        // its dialling data.
                        c.e.modules().RunFailedDialHooks(c, "Uncontactable_Error",
                                                         "ScriptEventCode-strIni_Pbx_HangupOnDtmf=sDtmfKey");
                        HangupCall(c, "Global End-of-Call DTMF (" + k + ") while dialing out");
                        return;
                    } else {
                        HangupCall(c, "Global End-of-Call DTMF (" + k + ")");
                        return;
                    }
                } else {
                    // The trigger holds the last key alone, while the digits add up: keys 1 and 2
                    // leave "2" and "12".
                    c.line.strLastTrigger = std::string(1, key);
                    c.line.strDtmfDigits += key;
                }
            }
            g.At();
            if (ev.code >= ev::TIMEOUT_FIRST && ev.code <= ev::TIMEOUT_LAST) c.line.strLastTrigger = "timeout";
            if (ev.code == ev::SILENCE_DETECTED) c.line.strLastTrigger = "silence";
            g.At();
            // A line without a state has no handler to call; the key or trigger noted above is
            // kept.
            if (state == st::NONE) return;
            if (const StateHandler handler = c.e.modules().HandlerOf(state)) {
                handler(c, ev);
                return;
            }
            // A state nobody registered is logged as an error, yet the event still gets the shared
            // default handling.
            c.e.TraceLogError(c.lineId, "Unknown State [" + N(state) + "]");
            LsDefaultHandlers(c, ev);
        },
        [&](const std::exception& ex) {
            // The state logged is the one on entry, which may differ from iState by now.
            const auto* vb = dynamic_cast<const vbrt::VbError*>(&ex);
            c.e.TraceLogError(c.lineId,
                              "Error_ScriptEventCode line=" + g.LineText() + ", err=" + N(vb ? vb->number() : 0) +
                                  ": " + ex.what() + " state:" + N(state) + " event:" + N(ev.code));
            HangupCall(c, "Error_ScriptEventCode");
        });
}

} // namespace engine
