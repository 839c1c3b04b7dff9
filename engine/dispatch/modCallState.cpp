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

constexpr std::int32_t kIdle = 0x1, kOffering = 0x2, kConnected = 0x100, kDisconnected = 0x4000;

void Fire(HvEngine& e, std::int16_t lineId, const std::string& stateName, std::int32_t hDevice) {
    if (e.bEventNotifierCreated) e.modules().FireLineEvent(e, lineId, stateName, hDevice, "");
}

void Offering(HvEngine& e, std::int16_t lineId, LineState& line, std::int32_t hDevice, const std::string& name) {
    e.TraceLog(5, lineId, "      script interpretor: " + hvcommon::ExecutableName() + " v" + e.strVersionText);
    Fire(e, lineId, name, hDevice);
    e.TraceLog(5, lineId, "      fired OFFERING event to listeners");
    line.hCall = hDevice;
    e.TraceLog(8, lineId, "      set LineState().hCall = " + N(hDevice) + " in LINECALLSTATE_OFFERING");
    IvrDevState& dev = e.ivrDevState[line.iIvrDev - 1];
    dev.iRingsThisCall = 0;
    e.TraceLog(5, lineId,
               "cid   CallerID vars set (in 'offering' event) [" + line.strCallerIdNbr_LastCidMessage + "," +
                   line.strCallerIdName_LastCidMessage + "," + line.strCallerIdDnis_LastCidMessage + "]");
    line.strCallerIdNbr = line.strCallerIdNbr_LastCidMessage;
    line.strCallerIdName = line.strCallerIdName_LastCidMessage;
    line.strCallerIdDnis = line.strCallerIdDnis_LastCidMessage;
    line.iCallerIdReceived = line.iCallerIdReceived_LastCidMessage;
    line.sScriptToRunOnHangup.clear();
    if (line.iHvsIdx != 0) {
        e.TraceLog(5, lineId, "      still have script running on this line. HvsIdx=" + N(line.iHvsIdx));
        return;
    }
    if (vbrt::InStr(dev.strDisplayName, "dti", vbrt::Compare::Text) > 0) {
        e.TraceLog(2, lineId, "      dont answer yet, wait for CallerID information.");
        return;
    }
    e.TraceLog(5, lineId, "      call AnswerTheCallIfAllowed from LINECALLSTATE_OFFERING");
    AnswerTheCallIfAllowed(e, lineId);
}

// The after-hang-up script of the call: its path, its loaded copy and its
// start module, kept for the re-initialisation to start.
void PrepareAfterHangupScript(HvEngine& e, std::int16_t lineId, LineState& line) {
    std::string& script = line.sScriptToRunOnHangup;
    if (script.find(':') == std::string::npos && line.iHvsIdx > 0)
        script = e.scripts.Hvs(line.iHvsIdx).sFolder + script;
    const std::string path = FindFullPathToScript_HvsOrHvp(e, lineId, script);
    if (path.empty()) {
        e.TraceLog(1, lineId, "WARN  could not find After Hangup script");
        line.iHvsIdx = 0;
        return;
    }
    line.iHvmIdx_AfterHangupRun = -1;
    line.iHvsIdx_AfterHangupRun = -1;
    std::int16_t idx = LoadedHvs_Find(e, path);
    if (idx < 0) {
        idx = e.scripts.HvsScriptLoad(nullptr, path, hvcommon::kCallerEngine);
        e.TraceLog(1, lineId, "      Loaded VbsAtHangup into:" + N(idx));
    }
    if (idx <= 0) {
        line.iHvsIdx = 0;
        return;
    }
    line.iHvsIdx = idx;
    const hvcommon::HvsRecord& hvs = e.scripts.Hvs(idx);
    std::int16_t start = hvs.iFirstHvm;
    std::int16_t m = hvs.iFirstHvm;
    bool found = false;
    while (m > 0) {
        if (vbrt::LCase(e.scripts.Hvm(m).Title) == vbrt::LCase(hvs.StartModule)) {
            found = true;
            start = m;
            break;
        }
        m = e.scripts.Hvm(m).iNextHvm;
    }
    if (!found)
        e.TraceLog(1, lineId, "Start Module (" + hvs.StartModule + ") not found, starting at lowest index module.");
    e.TraceLog(3, lineId, "      setting .iHvmIdx_AfterHangupRun=" + N(start) + ", .iHvsIdx_AfterHangupRun=" + N(idx));
    line.iHvmIdx_AfterHangupRun = start;
    line.iHvsIdx_AfterHangupRun = idx;
}

void Idle(LineContext& c) {
    c.e.TraceLog(5, c.lineId, "      WorkingMode@Idle=" + c.line.strWorkingModeTAPI);
    c.e.TraceLog(8, c.lineId, "      set LineState().hCall = 0 LineEvCallState-LINECALLSTATE_IDLE");
    c.line.hCall = 0;
    if (c.line.iState == st::WAIT_AFTER_DIALING_OUT)
        c.e.modules().RunFailedDialHooks(c.e, c.lineId, "Uncontactable_Error", "LineEvCallState-LINECALLSTATE_IDLE");
    TimerClear(c.e, c.lineId, true);
    c.line.iRingCount = 0;
    c.line.strDialoutScript.clear();
    if (c.line.iHvsIdx != 0) {
        RecSoundStop(c);
        PlaySoundStop(c);
        const double now = hvcommon::Clock::Now();
        AppendRV(c, "CallEndTime",
                 vbrt::FormatDateTime(now, vbrt::vbShortDate) + " " + vbrt::FormatDateTime(now, vbrt::vbLongTime));
        if (c.line.LogEntryWritten == 0)
            WriteToLogFiles(c.e, c.lineId);
        else
            c.e.TraceLog(1, c.lineId,
                         "      WriteToLogFiles not called in LineEvCallState LogEntryWritten=" +
                             N(c.line.LogEntryWritten));
        c.e.TraceLog(1, c.lineId, "      on-hangup script:[" + c.line.sScriptToRunOnHangup + "]");
        if (c.line.sScriptToRunOnHangup.empty()) {
            c.line.strWorkingModeScript.clear();
            c.line.iHvsIdx = 0;
            c.line.iState = st::AWAITING_CALLS;
        } else {
            PrepareAfterHangupScript(c.e, c.lineId, c.line);
        }
    } else {
        c.e.TraceLog(1, c.lineId, "      LineState(iLineId).iHvsIdx = 0");
    }
    TimerSet(c.e, c.lineId, 0.3f, ev::TIMEOUT_TIMETOREINITLINE);
}

} // namespace

void TW__LineEvCallState(HvEngine& e, std::int16_t lineId, std::int32_t hDevice, std::int32_t callState,
                         std::int32_t lParam2, std::int32_t lParam3) {
    ProcGuard g("TW__LineEvCallState");
    g.Run(
        [&] {
            LineState* line = e.Line(lineId);
            if (!line) throw std::out_of_range("Subscript out of range");
            LineContext c(e, *line, lineId);
            line->lCallState = callState;
            const std::string name = CallStateName(callState);
            e.TraceLog(4, lineId,
                       "event callstate " + name + " " + N(hDevice) + " " + N(callState) + "," + N(lParam2) + "," +
                           N(lParam3));
            if (line->iConferenceOtherLegLid > 0)
                ScriptEventCode(e, line->iConferenceOtherLegLid, 10000 + callState, name, callState, lParam2, lParam3);
            switch (callState) {
            case kOffering: Offering(e, lineId, *line, hDevice, name); break;
            case kConnected:
                Fire(e, lineId, name, hDevice);
                LineEvCallState_Connected(e, lineId, hDevice, callState, lParam2, lParam3);
                break;
            case kDisconnected:
                Fire(e, lineId, name, hDevice);
                ScriptEventCode(e, lineId, ev::REMOTEPARTY_DISCONNECT, "EV_REMOTEPARTY_DISCONNECT", lParam2, lParam3,
                                0);
                break;
            case kIdle:
                Fire(e, lineId, name, hDevice);
                Idle(c);
                break;
            default: Fire(e, lineId, name, hDevice); break;
            }
        },
        [&](const std::exception& ex) {
            e.TraceLogError(lineId, std::string("TW__LineEvCallState_Error:") + ex.what());
        });
}

void LineEvCallState_Connected(HvEngine& e, std::int16_t lineId, std::int32_t hDevice, std::int32_t callState,
                               std::int32_t lParam2, std::int32_t lParam3) {
    ProcGuard g("LineEvCallState_Connected");
    g.Run(
        [&] {
            LineState& line = e.lineState[lineId];
            LineContext c(e, line, lineId);
            e.TraceLog(3, lineId,
                       "      LineEvCallState_Connected hDevice=" + N(hDevice) + " params=" + N(callState) + "," +
                           N(lParam2) + "," + N(lParam3));
            e.TraceLog(3, lineId,
                       "      WorkingModes tapi=" + line.strWorkingModeTAPI + " script=" + line.strWorkingModeScript +
                           " LineState().iState=" + N(line.iState));
            switch (line.iState) {
            case st::XFER_6_DC_WAIT_OUTCOME_IN_LEG:
                e.TraceLog(3, lineId,
                           "      connected event no action as: this is the leg which requested the trombone transfer "
                           "(state=waitoutcome)");
                return;
            case st::XFER_6_DC_WAIT_OUTCOME_OUT_LEG:
                e.TraceLog(3, lineId,
                           "      connected event no action as: this is the outgoing leg of trombone transfer "
                           "(state=waitoutcome)");
                return;
            case st::XFER_4_PLAY_ANN_DC_OUT_LEG:
                e.TraceLog(
                    3, lineId,
                    "      connected event no action as: outgoing leg of trombone transfer will now play announce "
                    "msg (state=playing ann msg)");
                return;
            case st::XFER_8_WAIT_END_CALL_IN_LEG:
                e.TraceLog(3, lineId,
                           "      connected event no action as: this is the leg which requested the trombone transfer "
                           "(state=waitendcall)");
                return;
            case st::XFER_8_WAIT_END_CALL_OUT_LEG:
                e.TraceLog(3, lineId,
                           "      connected event no action as:  outgoing leg of call now awaits end of call "
                           "(state=waitendcall)");
                line.hCall = hDevice;
                e.TraceLog(8, lineId,
                           "      set LineState().hCall = " + N(hDevice) + " in LineEvCallState_Connected 3");
                return;
            default: break;
            }
            e.zkTel1->VolOutSet(lineId, e.ini.iIni_PlayRecordConfig_PlayVolume);
            ResetOnStartOfFirstScriptOffCall(c);
            if (!line.strDialoutPhoneNumber.empty()) {
                if (line.sCallProgressOption != "CONNECT_IMMEDIATELY") {
                    e.TraceLog(2, lineId,
                               "dial  wait as LineState().sCallProgressOption=[" + line.sCallProgressOption + "]");
                    return;
                }
                LineEvCallState_OutgoingCallWasAnswered(e, lineId, hDevice, callState, lParam2, lParam3);
                return;
            }
            if (e.ini.iInbandPatternCount <= 0) {
                e.TraceLog(3, lineId, "      Inband detection not enabled");
                StartHvsOrAnswerModule(c);
                return;
            }
            e.TraceLog(3, lineId, "Inband detection start (" + N(e.ini.iInbandPatternCount) + " patterns loaded)");
            line.strInbandDigits.clear();
            line.iState = st::INDIAL_SIGNAL_CAPTURE;
            TimerSet(e, lineId, 3.0f, ev::TIMEOUT_INBANDSIGNAL_INTERDIGIT);
        },
        [&](const std::exception& ex) {
            e.TraceLogError(lineId, std::string("LineEvCallState_Connected_Error:") + ex.what());
            HangupCall(e, lineId, "LineEvCallState_Connected_Error");
        });
}

void LineEvCallState_OutgoingCallWasAnswered(HvEngine& e, std::int16_t lineId, std::int32_t hDevice,
                                             std::int32_t callState, std::int32_t lParam2, std::int32_t lParam3) {
    ProcGuard g("LineEvCallState_OutgoingCallWasAnswered");
    g.Run(
        [&] {
            e.TraceLog(3, lineId,
                       "      LineEvCallState_OutgoingCallWasAnswered " + N(callState) + "," + N(lParam2) + "," +
                           N(lParam3));
            LineContext c(e, e.lineState[lineId], lineId);
            std::string taken;
            if (!e.modules().TakeEntry(EntryPoint::AnsweredDialout, c, c.line.strDialoutScript, "", taken))
                OnCallAnswered_StartScript(e, lineId, hDevice, callState, lParam2, lParam3);
        },
        [&](const std::exception& ex) {
            e.TraceLogError(lineId, std::string("LineEvCallState_OutgoingCallWasAnswered_Error:") + ex.what());
            HangupCall(e, lineId, "LineEvCallState_OutgoingCallWasAnswered_Error");
        });
}

} // namespace engine
