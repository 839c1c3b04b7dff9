/*
 * Turns the telephony control's call-state events into steps of the call flow. TW__LineEvCallState
 * finds the line, passes the state to a conference partner and then to the step for it. An inbound
 * call is offered, where its caller ID is taken over and an answer may be requested, then
 * connected, where its script starts, and at last idle, where its log is written and the line made
 * ready. An outbound call joins at connected and is known by its strDialoutPhoneNumber. Errors end
 * in the trace log; those in the connected steps also hang up.
 */
#include "dispatch/modCallState.h"
#include "line/ProcGuard.h"

#include <exception>

#include "dispatch/modAnswer.h"
#include "dispatch/modGosub.h"
#include "dispatch/modHangup.h"
#include "dispatch/modIdleStates.h"
#include "dispatch/modResultLogs.h"
#include "dispatch/modScriptEventCode.h"
#include "dispatch/modTimers.h"
#include "line/CallFlowSupport.h"
#include "line/LineCall.h"
#include "line/LineCodes.h"
#include "line/LineContext.h"
#include "line/LineMedia.h"
#include "line/ModuleRegistry.h"
#include "line/modResultVars.h"
#include <engine/HvEngine.h>
#include <hvcommon/HvClock.h>
#include <hvcommon/HvPaths.h>
#include <vbrt/Format.h>
#include <vbrt/Strings.h>
#include <zktel/DzkTel.h>

namespace engine {

using callflow::N;

namespace {

// TAPI's LINECALLSTATE values. Each is a single bit, but an event reports one state, so the switch
// in TW__LineEvCallState compares whole numbers and does not test masks.
constexpr std::int32_t kIdle = 0x1, kOffering = 0x2, kConnected = 0x100, kDisconnected = 0x4000;

void Fire(LineContext& c, const std::string& stateName, std::int32_t hDevice) {
    if (c.e.bEventNotifierCreated) c.e.modules().FireLineEvent(c.e, c.lineId, stateName, hDevice, "");
}

void Offering(LineContext& c, std::int32_t hDevice, const std::string& name) {
    c.e.TraceLog(5, c.lineId, "      script interpretor: " + hvcommon::ExecutableName() + " v" + c.e.strVersionText);
    Fire(c, name, hDevice);
    c.e.TraceLog(5, c.lineId, "      fired OFFERING event to listeners");
    c.line.hCall = hDevice;
    c.e.TraceLog(8, c.lineId, "      set LineState().hCall = " + N(hDevice) + " in LINECALLSTATE_OFFERING");
    IvrDevState& dev = c.e.ivrDevState[c.line.iIvrDev - 1];
    // With the count at 0 the ring rule in AnswerDue cannot hold yet. The request at the end of
    // this function therefore answers only for in-band signals or for a digital line whose caller
    // ID is in; otherwise it is left to a later event.
    dev.iRingsThisCall = 0;
    c.e.TraceLog(5, c.lineId,
                 "cid   CallerID vars set (in 'offering' event) [" + c.line.strCallerIdNbr_LastCidMessage + "," +
                     c.line.strCallerIdName_LastCidMessage + "," + c.line.strCallerIdDnis_LastCidMessage + "]");
    // Caller ID can arrive before the offering event, so it waits in the _LastCidMessage fields
    // and becomes the call's own here. The received flag goes with it, because AnswerDue reads it
    // for digital lines.
    c.line.strCallerIdNbr = c.line.strCallerIdNbr_LastCidMessage;
    c.line.strCallerIdName = c.line.strCallerIdName_LastCidMessage;
    c.line.strCallerIdDnis = c.line.strCallerIdDnis_LastCidMessage;
    c.line.iCallerIdReceived = c.line.iCallerIdReceived_LastCidMessage;
    c.line.sScriptToRunOnHangup.clear();
    // Any index but 0 means that a script still holds the line, possibly the after-hang-up script
    // of the last call. Answering now would let AnswerNewCall reset the line under it.
    if (c.line.iHvsIdx != 0) {
        c.e.TraceLog(5, c.lineId, "      still have script running on this line. HvsIdx=" + N(c.line.iHvsIdx));
        return;
    }
    // The text is looked for in either case anywhere in the display name. Such a device is not
    // answered from here even when a caller ID was just copied.
    if (vbrt::InStr(dev.strDisplayName, "dti", vbrt::Compare::Text) > 0) {
        c.e.TraceLog(2, c.lineId, "      dont answer yet, wait for CallerID information.");
        return;
    }
    c.e.TraceLog(5, c.lineId, "      call AnswerTheCallIfAllowed from LINECALLSTATE_OFFERING");
    AnswerTheCallIfAllowed(c);
}

// The after-hang-up script of the call: its path, its loaded copy and its
// start module, kept for the re-initialisation to start.
void PrepareAfterHangupScript(LineContext& c) {
    // A reference, so the folder put in front below is also stored in the line's own field.
    std::string& script = c.line.sScriptToRunOnHangup;
    // No colon means no drive, so the name is taken as relative to the folder of the call's
    // script. The two are joined as they are: "C:\calls\" and "bye.hvs" give "C:\calls\bye.hvs",
    // so sFolder has to end in a backslash. This must come before iHvsIdx changes to the new
    // script.
    if (script.find(':') == std::string::npos && c.line.iHvsIdx > 0)
        script = c.e.scripts.Hvs(c.line.iHvsIdx).sFolder + script;
    const std::string path = FindFullPathToScript_HvsOrHvp(c, script);
    if (path.empty()) {
        c.e.TraceLog(1, c.lineId, "WARN  could not find After Hangup script");
        c.line.iHvsIdx = 0;
        return;
    }
    // Both stay at -1 when the load below fails, and get real values only together at the end.
    c.line.iHvmIdx_AfterHangupRun = -1;
    c.line.iHvsIdx_AfterHangupRun = -1;
    std::int16_t idx = LoadedHvs_Find(c.e, path);
    // A copy already in memory is used again, and only a negative index leads to a load. The load
    // can fail as well, so the result is tested once more below, where 0 counts as a failure too.
    if (idx < 0) {
        idx = c.e.scripts.HvsScriptLoad(nullptr, path, hvcommon::kCallerEngine);
        c.e.TraceLog(1, c.lineId, "      Loaded VbsAtHangup into:" + N(idx));
    }
    if (idx <= 0) {
        c.line.iHvsIdx = 0;
        return;
    }
    // The line now counts as running the after-hang-up script, which also makes Offering leave a
    // new call unanswered.
    c.line.iHvsIdx = idx;
    const hvcommon::HvsRecord& hvs = c.e.scripts.Hvs(idx);
    // The first module is the fallback when no title matches. With modules linked 12, 15, 19 and
    // the wanted title on 15, m goes from 12 to 15 and start becomes 15. A next index of 0 or
    // below ends the walk.
    std::int16_t start = hvs.iFirstHvm;
    std::int16_t m = hvs.iFirstHvm;
    bool found = false;
    while (m > 0) {
        if (vbrt::LCase(c.e.scripts.Hvm(m).Title) == vbrt::LCase(hvs.StartModule)) {
            found = true;
            start = m;
            break;
        }
        m = c.e.scripts.Hvm(m).iNextHvm;
    }
    if (!found)
        c.e.TraceLog(1, c.lineId, "Start Module (" + hvs.StartModule + ") not found, starting at lowest index module.");
    c.e.TraceLog(3, c.lineId,
                 "      setting .iHvmIdx_AfterHangupRun=" + N(start) + ", .iHvsIdx_AfterHangupRun=" + N(idx));
    c.line.iHvmIdx_AfterHangupRun = start;
    c.line.iHvsIdx_AfterHangupRun = idx;
}

void Idle(LineContext& c) {
    c.e.TraceLog(5, c.lineId, "      WorkingMode@Idle=" + c.line.strWorkingModeTAPI);
    c.e.TraceLog(8, c.lineId, "      set LineState().hCall = 0 LineEvCallState-LINECALLSTATE_IDLE");
    c.line.hCall = 0;
    // A line still waiting after dialling has had no outcome, so idle counts as a failed dial. The
    // hooks run before strDialoutScript is cleared further down.
    if (c.line.iState == st::WAIT_AFTER_DIALING_OUT)
        c.e.modules().RunFailedDialHooks(c, "Uncontactable_Error", "LineEvCallState-LINECALLSTATE_IDLE");
    // The ended call's timers go first. Clearing them any later than the last line of this
    // function would also drop the re-initialisation timer set there.
    TimerClear(c.e, c.lineId, true);
    c.line.iRingCount = 0;
    c.line.strDialoutScript.clear();
    if (c.line.iHvsIdx != 0) {
        RecSoundStop(c);
        PlaySoundStop(c);
        const double now = hvcommon::Clock::Now();
        // Added before WriteToLogFiles, so the end time is already among the result variables when
        // the entry is written.
        AppendRV(c, "CallEndTime",
                 vbrt::FormatDateTime(now, vbrt::vbShortDate) + " " + vbrt::FormatDateTime(now, vbrt::vbLongTime));
        // AnswerNewCall and OnCallAnswered_StartScript set this to 0. Any other value means the
        // call has its entry, and a second one is not written.
        if (c.line.LogEntryWritten == 0)
            WriteToLogFiles(c);
        else
            c.e.TraceLog(1, c.lineId,
                         "      WriteToLogFiles not called in LineEvCallState LogEntryWritten=" +
                             N(c.line.LogEntryWritten));
        c.e.TraceLog(1, c.lineId, "      on-hangup script:[" + c.line.sScriptToRunOnHangup + "]");
        if (c.line.sScriptToRunOnHangup.empty()) {
            c.line.strWorkingModeScript.clear();
            // Releases the line: with the index at 0, Offering no longer holds back the next call.
            c.line.iHvsIdx = 0;
            c.line.iState = st::AWAITING_CALLS;
        } else {
            PrepareAfterHangupScript(c);
        }
    } else {
        c.e.TraceLog(1, c.lineId, "      LineState(iLineId).iHvsIdx = 0");
    }
    // Set on every path through this function, with or without an after-hang-up script. While this
    // code is pending AnswerRefused returns -6, so a call offered within these 0.3 s is not
    // answered at once.
    TimerSet(c.e, c.lineId, 0.3f, ev::TIMEOUT_TIMETOREINITLINE);
}

} // namespace

void TW__LineEvCallState(HvEngine& e, std::int16_t lineId, std::int32_t hDevice, std::int32_t callState,
                         std::int32_t lParam2, std::int32_t lParam3) {
    ProcGuard g("TW__LineEvCallState");
    g.Run(
        [&] {
            LineState* line = e.Line(lineId);
            // Thrown to reach the handler below, so an event for an unknown line ends in the trace
            // log.
            if (!line) throw std::out_of_range("Subscript out of range");
            LineContext c(e, *line, lineId);
            line->lCallState = callState;
            const std::string name = CallStateName(callState);
            e.TraceLog(4, lineId,
                       "event callstate " + name + " " + N(hDevice) + " " + N(callState) + "," + N(lParam2) + "," +
                           N(lParam3));
            // The other leg of a conference gets the state as a script event numbered 10000 plus
            // the state: connected, 0x100 or 256, arrives as 10256. It is sent before this line's
            // own step, which may change the line.
            if (line->iConferenceOtherLegLid > 0)
                ScriptEventCode(e, line->iConferenceOtherLegLid, 10000 + callState, name, callState, lParam2, lParam3);
            switch (callState) {
            case kOffering: Offering(c, hDevice, name); break;
            case kConnected:
                Fire(c, name, hDevice);
                LineEvCallState_Connected(c, hDevice, callState, lParam2, lParam3);
                break;
            case kDisconnected:
                Fire(c, name, hDevice);
                // The script is told that the other party has gone and can react in its current
                // state. The clean-up of the line is left to the idle event.
                ScriptEventCode(
                    c, LineEvent{lineId, ev::REMOTEPARTY_DISCONNECT, "EV_REMOTEPARTY_DISCONNECT", lParam2, lParam3, 0});
                break;
            case kIdle:
                Fire(c, name, hDevice);
                Idle(c);
                break;
            // Other states, such as dialling or ringback, have no step of their own and only reach
            // the listeners.
            default: Fire(c, name, hDevice); break;
            }
        },
        [&](const std::exception& ex) {
            e.TraceLogError(lineId, std::string("TW__LineEvCallState_Error:") + ex.what());
        });
}

void LineEvCallState_Connected(LineContext& c, std::int32_t hDevice, std::int32_t callState, std::int32_t lParam2,
                               std::int32_t lParam3) {
    ProcGuard g("LineEvCallState_Connected");
    g.Run(
        [&] {
            c.e.TraceLog(3, c.lineId,
                         "      LineEvCallState_Connected hDevice=" + N(hDevice) + " params=" + N(callState) + "," +
                             N(lParam2) + "," + N(lParam3));
            c.e.TraceLog(3, c.lineId,
                         "      WorkingModes tapi=" + c.line.strWorkingModeTAPI +
                             " script=" + c.line.strWorkingModeScript + " LineState().iState=" + N(c.line.iState));
            // The legs of a trombone transfer are already past their start. Without these returns
            // the event would run on into the code below, which resets the line and may start a
            // script in the middle of the transfer.
            switch (c.line.iState) {
            case st::XFER_6_DC_WAIT_OUTCOME_IN_LEG:
                c.e.TraceLog(
                    3, c.lineId,
                    "      connected event no action as: this is the leg which requested the trombone transfer "
                    "(state=waitoutcome)");
                return;
            case st::XFER_6_DC_WAIT_OUTCOME_OUT_LEG:
                c.e.TraceLog(3, c.lineId,
                             "      connected event no action as: this is the outgoing leg of trombone transfer "
                             "(state=waitoutcome)");
                return;
            case st::XFER_4_PLAY_ANN_DC_OUT_LEG:
                c.e.TraceLog(
                    3, c.lineId,
                    "      connected event no action as: outgoing leg of trombone transfer will now play announce "
                    "msg (state=playing ann msg)");
                return;
            case st::XFER_8_WAIT_END_CALL_IN_LEG:
                c.e.TraceLog(
                    3, c.lineId,
                    "      connected event no action as: this is the leg which requested the trombone transfer "
                    "(state=waitendcall)");
                return;
            case st::XFER_8_WAIT_END_CALL_OUT_LEG:
                c.e.TraceLog(3, c.lineId,
                             "      connected event no action as:  outgoing leg of call now awaits end of call "
                             "(state=waitendcall)");
                // The one transfer state here that also takes over the handle, so that hCall names
                // the outgoing leg's call.
                c.line.hCall = hDevice;
                c.e.TraceLog(8, c.lineId,
                             "      set LineState().hCall = " + N(hDevice) + " in LineEvCallState_Connected 3");
                return;
            default: break;
            }
            c.e.zkTel1->VolOutSet(c.lineId, c.e.ini.iIni_PlayRecordConfig_PlayVolume);
            ResetOnStartOfFirstScriptOffCall(c);
            // ResetAtStartOfNewCall empties the number for an inbound call, so a number still
            // present marks an outbound one.
            if (!c.line.strDialoutPhoneNumber.empty()) {
                // Being connected does not yet settle the dial. Without CONNECT_IMMEDIATELY the
                // line keeps its state and waits for a later event to bring the outcome.
                if (c.line.sCallProgressOption != "CONNECT_IMMEDIATELY") {
                    c.e.TraceLog(2, c.lineId,
                                 "dial  wait as LineState().sCallProgressOption=[" + c.line.sCallProgressOption + "]");
                    return;
                }
                LineEvCallState_OutgoingCallWasAnswered(c, hDevice, callState, lParam2, lParam3);
                return;
            }
            if (c.e.ini.iInbandPatternCount <= 0) {
                c.e.TraceLog(3, c.lineId, "      Inband detection not enabled");
                StartHvsOrAnswerModule(c);
                return;
            }
            c.e.TraceLog(3, c.lineId,
                         "Inband detection start (" + N(c.e.ini.iInbandPatternCount) + " patterns loaded)");
            // Emptied before the line enters the capture state, so that digits of an earlier call
            // do not mix with this one's. The script is not started here; the 3 s timer limits the
            // wait for the signals.
            c.line.strInbandDigits.clear();
            c.line.iState = st::INDIAL_SIGNAL_CAPTURE;
            TimerSet(c.e, c.lineId, 3.0f, ev::TIMEOUT_INBANDSIGNAL_INTERDIGIT);
        },
        [&](const std::exception& ex) {
            c.e.TraceLogError(c.lineId, std::string("LineEvCallState_Connected_Error:") + ex.what());
            // The error may have come before any script was started, so the call is ended instead
            // of being left connected with nothing to serve it.
            HangupCall(c, "LineEvCallState_Connected_Error");
        });
}

void LineEvCallState_OutgoingCallWasAnswered(LineContext& c, std::int32_t hDevice, std::int32_t callState,
                                             std::int32_t lParam2, std::int32_t lParam3) {
    ProcGuard g("LineEvCallState_OutgoingCallWasAnswered");
    g.Run(
        [&] {
            c.e.TraceLog(3, c.lineId,
                         "      LineEvCallState_OutgoingCallWasAnswered " + N(callState) + "," + N(lParam2) + "," +
                             N(lParam3));
            std::string taken;
            // True means that a module has taken over the answered call and nothing more is done
            // here; false leaves it to the normal start. Only this result counts, as the text in
            // taken is not read.
            if (!c.e.modules().TakeEntry(EntryPoint::AnsweredDialout, c, c.line.strDialoutScript, "", taken))
                OnCallAnswered_StartScript(c, hDevice, callState, lParam2, lParam3);
        },
        [&](const std::exception& ex) {
            c.e.TraceLogError(c.lineId, std::string("LineEvCallState_OutgoingCallWasAnswered_Error:") + ex.what());
            HangupCall(c, "LineEvCallState_OutgoingCallWasAnswered_Error");
        });
}

} // namespace engine
