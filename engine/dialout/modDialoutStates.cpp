#include "dialout/modDialoutStates.h"

#include "dialout/modDialoutResults.h"
#include "dialout/modPager.h"
#include "dispatch/modCallState.h"
#include "dispatch/modDefaultHandlers.h"
#include "dispatch/modGosub.h"
#include "dispatch/modIdleStates.h"
#include "dispatch/modReinit.h"
#include "dispatch/modScriptEventCode.h"
#include "dispatch/modTimers.h"
#include "modules/modRecordModule.h"
#include <engine/HvEngine.h>
#include <hvcommon/HvClock.h>
#include <hvcommon/HvPaths.h>
#include <vbrt/Convert.h>
#include <vbrt/Strings.h>
#include <zktel/DzkTel.h>

#include "line/CallFlowSupport.h"
#include "line/LineCall.h"
#include "line/LineCodes.h"
#include "line/LineContext.h"
#include "line/ModuleRegistry.h"
#include "line/ProcGuard.h"

namespace engine {

namespace {

using callflow::N;

bool Is(const std::string& a, const char* b) { return vbrt::UCase(a) == vbrt::UCase(b); }

std::int32_t PseudoHandle() { return static_cast<std::int32_t>(hvcommon::Clock::TickCount() % 1000000); }

void Fail(LineContext& c, const char* code, const std::string& from) { DialoutProcessFailedDial(c, code, from); }

void Answered(LineContext& c, const LineEvent& ev) {
    LineEvCallState_OutgoingCallWasAnswered(c, PseudoHandle(), ev.lParam1, ev.lParam2, ev.lParam3);
}

// Hands an outcome word on to the line linked to this one.
void PassOn(LineContext& c, const LineEvent& ev, const char* word) {
    const std::int32_t other = c.line.iConferenceOtherLegLid;
    if (other <= 0) return;
    ScriptEventCode(c.e, other, 0, word, ev.lParam1, ev.lParam2, ev.lParam3, ev.sParam1, ev.sParam2, ev.sParam3);
}

void Hangup(LineContext& c, const LineEvent& ev) { c.Hangup(ev.sParam1 + " in LsWaitAfterDialingOut"); }

void OnCallProgress(LineContext& c, const LineEvent& ev) {
    const IvrDevState* dev = c.Device();
    if (dev && dev->strDisplayName.find("dtiB") != std::string::npos && Is(dev->strProtocolConfigured, "ISDN") &&
        c.line.lCallState != kCallConnected) {
        c.e.TraceLog(3, c.lineId, "      ignoring this CallProg info as it arrived before CONNECT");
        return;
    }
    if (c.line.iConferenceOtherLegLid > 0)
        ScriptEventCode(c.e, c.line.iConferenceOtherLegLid, ev.code, ev.name, ev.lParam1, ev.lParam2, ev.lParam3,
                        ev.sParam1, ev.sParam2, ev.sParam3);
    const std::string& r = ev.sParam1;
    const std::string& script = c.line.strDialoutScript;
    auto pagerOr = [&](auto&& otherwise) {
        if (script == "DIAL_PAGER_NUMERIC")
            SendPagerNumericMessage(c);
        else if (script == "DIAL_PAGER_PET")
            SendPagerPetMessage(c);
        else
            otherwise();
    };
    if (Is(r, "CR_CNCT")) {
        ResetOnStartOfFirstScriptOffCall(c);
        const std::string& type = ev.sParam2;
        if (Is(type, "CON_CAD")) {
            Answered(c, ev);
        } else if (Is(type, "CON_LPC")) {
            PassOn(c, ev, "ANSWER");
            Answered(c, ev);
        } else if (Is(type, "CON_PVD")) {
            PassOn(c, ev, "VOICE");
            PassOn(c, ev, "ANSWER");
            pagerOr([&] { Answered(c, ev); });
        } else if (Is(type, "CON_PAMD")) {
            PassOn(c, ev, "AM");
            PassOn(c, ev, "ANSWER");
            pagerOr(
                [&] { StartPlayingAnsweringMachineMessage(c, PseudoHandle(), ev.lParam1, ev.lParam2, ev.lParam3); });
        } else {
            PassOn(c, ev, "ANSWER");
            Answered(c, ev);
        }
    } else if (Is(r, "CR_BUSY")) {
        PassOn(c, ev, "BUSY");
        Fail(c, "Uncontactable_Busy", "LsWaitAfterDialingOut-CR_BUSY");
        Hangup(c, ev);
    } else if (Is(r, "CR_FAXTONE")) {
        PassOn(c, ev, "ANSWER");
        Fail(c, "Uncontactable_FaxAnswer", "LsWaitAfterDialingOut-CR_FAXTONE");
        Hangup(c, ev);
    } else if (Is(r, "CR_NOANS")) {
        PassOn(c, ev, "NOANSWER");
        PassOn(c, ev, "FAIL");
        Fail(c, "Uncontactable_NoAnswer", "LsWaitAfterDialingOut-CR_NOANS");
        Hangup(c, ev);
    } else if (Is(r, "CR_NODIALTONE")) {
        Fail(c, "Uncontactable_NoDialTone", "LsWaitAfterDialingOut-CR_NODIALTONE");
        Hangup(c, ev);
    } else if (Is(r, "CR_NORB")) {
        Answered(c, ev);
    } else if (Is(r, "CR_CEPT")) {
        MoveToFile_LineStateDialout(c, "SIT_Unavailable");
        Hangup(c, ev);
    } else if (Is(r, "CR_ERROR")) {
        Fail(c, "Uncontactable_Error", "LsWaitAfterDialingOut-CR_ERROR");
        Hangup(c, ev);
    } else if (Is(r, "CR_UNKNOWN")) {
        Fail(c, "Uncontactable_Error", "LsWaitAfterDialingOut-CR_UNKNOWN");
        Hangup(c, ev);
    } else if (Is(r, "GCEV_DISCONNECTED") && Is(ev.sParam2, "GCRV_BUSY")) {
        // A network that reports busy by disconnecting: counted as busy.
        Fail(c, "Uncontactable_Busy", "LsWaitAfterDialingOut-GCEV_DISCONNECTED");
        Hangup(c, ev);
    }
}

} // namespace

void LsWaitAfterDialingOut(LineContext& c, const LineEvent& in) {
    LineEvent ev = in;
    if (Is(ev.sParam1, ev.name.c_str()) && !ev.name.empty()) {
        ev.sParam1 = ev.sParam2;
        ev.sParam2 = ev.sParam3;
        ev.sParam3.clear();
    }
    c.e.TraceLog(4, c.lineId,
                 "      LsWaitAfterDialingOut : " + N(ev.code) + "," + ev.name + "," + N(ev.lParam1) + "," +
                     N(ev.lParam2) + "," + N(ev.lParam3) + "," + ev.sParam1 + "," + ev.sParam2 + "," + ev.sParam3);
    if (Is(ev.name, "RLS_LCSENSE")) {
        const std::int32_t required = c.e.settings.GetIniInt("HVDialer", "LoopCurrentReqBeforeDialing");
        if (required != 0) {
            c.ShowStatus("Dialogic reports Loop Current not present (RLS_LCSENSE). Dial Failed.");
            c.e.TraceLog(
                3, c.lineId,
                "      to turn off Loop Current Sensing set in HV.INI, [HVDialer] LoopCurrentReqBeforeDialing=0");
            Fail(c, "Uncontactable_Error", "LsWaitAfterDialingOut-RLS_LCSENSE");
            c.Hangup(ev.sParam1 + " in LsWaitAfterDialingOut (RLS_LCSENSE)");
        } else {
            c.e.TraceLog(3, c.lineId,
                         "      Loop Current Sensing reported LC=OFF. Ignored as LoopCurrentReqBeforeDialing=" +
                             N(required));
            c.e.TraceLog(
                3, c.lineId,
                "      to turn on Loop Current Sensing set in HV.INI, [HVDialer] LoopCurrentReqBeforeDialing=1");
        }
    } else if (Is(ev.name, "TDX_CALLP")) {
        OnCallProgress(c, ev);
    }
    switch (ev.code) {
    case ev::TIMEOUT_MAKECALL_NORESPONSE:
        Fail(c, "Uncontactable_Timeout", "LsWaitAfterDialingOut-EV_TIMEOUT_MAKECALL_NORESPONSE");
        c.Hangup("EV_TIMEOUT_MAKECALL_NORESPONSE");
        break;
    case ev::REMOTEPARTY_DISCONNECT:
        Fail(c, "Uncontactable_Error", "LsWaitAfterDialingOut-EV_REMOTEPARTY_DISCONNECT");
        c.Hangup("Disconnect in LsWaitAfterDialingOut");
        break;
    case ev::TIMEOUT_TIMETOREINITLINE: ReinitTelephonyAtIDLE(c); break;
    case ev::TIMEOUT_HANGUP: c.Hangup("LsWaitAfterDialingOut"); break;
    default: break;
    }
}

void StartPlayingAnsweringMachineMessage(LineContext& c, std::int32_t hDevice, std::int32_t p1, std::int32_t p2,
                                         std::int32_t p3) {
    c.e.TraceLog(3, c.lineId,
                 "      StartPlayingAnsweringMachineMessage hCall=" + N(hDevice) + ", params=" + N(p1) + "," + N(p2) +
                     "," + N(p3));
    const std::string word = vbrt::LCase(vbrt::Trim(c.line.strDialoutOnAnswerMachine));
    if (word == "retry") {
        Fail(c, "Uncontactable_AnswerMachineAnswer", "IfAnswMachineThenRetry");
        c.Hangup("AM msg RETRY");
        return;
    }
    if (word == "ignore") {
        LineEvCallState_OutgoingCallWasAnswered(c, 0, 0, 0, 0);
        return;
    }
    MoveToFile_LineStateDialout(c, "Contacted_AM");
    c.line.LogEntryWritten = 0;
    c.line.hCall = hDevice;
    c.e.TraceLog(8, c.lineId,
                 "      set LineState().hCall = " + N(hDevice) + " in StartPlayingAnsweringMachineMessage");
    if (word == "none" || word == "hangup") {
        c.Hangup("AM msg NONE");
        return;
    }
    if (c.line.strDialoutOnAnswerMachine.empty()) {
        c.e.TraceLog(3, c.lineId, "AM msg not specified, using " + c.line.strDialoutScript);
        c.line.strDialoutOnAnswerMachine = c.line.strDialoutScript;
    }
    c.ShowStatus("AM - wait for end of welcome message...");
    c.e.TraceLog(
        3, c.lineId,
        "dial  awaiting end of answering machine message (lvl:" + N(c.e.ini.iIni_HvDialer_AM_SilenceDetectLevel) +
            " for " + N(c.e.ini.iIni_HvDialer_AM_SilenceDetectLength) + ")");
    c.e.zkTel1->SilenceDetectSet(static_cast<std::int16_t>(c.lineId), c.e.ini.iIni_HvDialer_AM_SilenceDetectLength,
                                 c.e.ini.iIni_HvDialer_AM_SilenceDetectLevel);
    RecStart(c, hvcommon::ProgramFolder() + "\\temp\\RecAm_" + N(c.lineId) + ".wav", 0);
    c.line.iState = static_cast<std::int16_t>(st::DIALOUT_REC_ANSWER_MACHINE_WELC_MSG);
    c.SetTimer(120.0f, ev::TIMEOUT_HANGUP);
}

void LsDialoutRecAnswerMachineWelcMsg(LineContext& c, const LineEvent& ev) {
    c.e.TraceLog(3, c.lineId,
                 "      LsDialoutRecAnswerMachineWelcMsg " + EventCodeName(static_cast<std::int16_t>(ev.code)));
    if (ev.code == ev::SILENCE_DETECTED) {
        c.StopRecord();
        float end = 0;
        SetRecordingLengthRv(c, "AmWelcMsg", end, 0);
        c.SetTimer(1.0f, ev::REC_FINISHED);
    } else if (ev.code == ev::REC_FINISHED) {
        if (c.line.lCallState == kCallIdle) {
            // The call is over: nothing is played or started on the idle line.
            c.e.TraceLog(1, c.lineId, "      call ended while awaiting AM msg to end");
            Fail(c, "Uncontactable_Busy", "Hangup while awaiting AM msg to end");
            LsDefaultHandlers(c, ev);
            return;
        }
        const std::string len = c.Substitute("$RV[AmWelcMsg_RecLen100ms]");
        const double length = vbrt::Val(len);
        const std::int32_t minimum = c.e.settings.GetIniInt("HVDialer", "AM_WelcMsgMinLen");
        if (length > 0 && length < minimum) {
            c.ShowStatus("Answer Machine welcome msg too short. Start live answer script.");
            LineEvCallState_OutgoingCallWasAnswered(c, 0, 0, 0, 0);
            return;
        }
        const std::string& target = c.line.strDialoutOnAnswerMachine;
        if (vbrt::LCase(vbrt::Right(target, 3)) == "wav") {
            c.ShowStatus("Play Answer Machine message [" + target + "]");
            c.line.iState = static_cast<std::int16_t>(st::DIALOUT_PLAY_ON_ANSWER_MACHINE);
            c.Play(target);
            c.line.iReplayCount = 0;
        } else {
            c.ShowStatus("Run Answer Machine script [" + target + "]");
            ProcGuard g("LsDialoutRecAnswerMachineWelcMsg"); // errors of the script start are ignored
            g.Run(
                [&] {
                    const std::string result = NewHvsHvm_GotoTarget(c, target);
                    if (!result.empty()) {
                        c.e.TraceLogError(c.lineId, "NewHvsHvm_Goto=>" + result);
                        Fail(c, "Uncontactable_Error", "LsDialoutRecAnswerMachineWelcMsg NewHvsHvm_Goto fail");
                        c.SetTimer(1.0f, ev::TIMEOUT_HANGUP);
                    }
                },
                [](const std::string&) {});
        }
    } else if (ev.code == ev::TIMEOUT_HANGUP) {
        c.e.TraceLog(1, c.lineId, "      AM message is longer then 120 seconds - hanging up.");
        Fail(c, "Uncontactable_Error", "LsDialoutRecAnswerMachineWelcMsg AM Msg longer then 120 seconds ");
    }
    LsDefaultHandlers(c, ev);
}

void LsDialoutPlayOnAnswerMachine(LineContext& c, const LineEvent& ev) {
    c.e.TraceLog(3, c.lineId,
                 "      LsDialoutPlayOnAnswerMachine " + EventCodeName(static_cast<std::int16_t>(ev.code)));
    if (ev::IsKey(ev.code)) {
        c.StopPlay();
        c.Hangup("LsDialoutPlayOnAnswerMachine ");
    } else if (ev.code == ev::PLAY_FINISHED) {
        c.Hangup("LsDialoutPlayOnAnswerMachine 2 ");
    } else {
        LsDefaultHandlers(c, ev);
    }
}

void LsDialoutPlayHumanMsg(LineContext& c, const LineEvent& ev) {
    c.e.TraceLog(3, c.lineId, "      LsDialoutPlayHumanMsg " + EventCodeName(static_cast<std::int16_t>(ev.code)));
    if (ev::IsKey(ev.code)) {
        c.StopPlay();
        c.e.TraceLog(5, c.lineId, "dial  by default hangup on any DTMF while playing a .WAV file on outgoing call");
        c.Hangup("dial  live answer: DTMF while playing outgoing .WAV message");
    } else if (ev.code == ev::PLAY_FINISHED) {
        c.Hangup("dial  live answer: outgoing sound file completed.");
    } else {
        LsDefaultHandlers(c, ev);
    }
}

// An outbound call that waits for its far end to accept it: nothing of its
// own to do, every event takes the common handling.
void LsDialoutPlayAcceptAuto(LineContext& c, const LineEvent& ev) {
    c.e.TraceLog(3, c.lineId, "      LsDialoutPlayAcceptAuto " + EventCodeName(static_cast<std::int16_t>(ev.code)));
    LsDefaultHandlers(c, ev);
}

void RegisterDialoutStates(ModuleRegistry& r) {
    r.RegisterLineState(st::WAIT_AFTER_DIALING_OUT, LsWaitAfterDialingOut);
    r.RegisterLineState(st::DIALOUT_REC_ANSWER_MACHINE_WELC_MSG, LsDialoutRecAnswerMachineWelcMsg);
    r.RegisterLineState(st::DIALOUT_PLAY_ON_ANSWER_MACHINE, LsDialoutPlayOnAnswerMachine);
    r.RegisterLineState(st::DIALOUT_PLAY_HUMAN_MSG, LsDialoutPlayHumanMsg);
    r.RegisterLineState(st::OUTBOUND_NUMERIC_PAGER, LsOutboundCall_NumericPager);
    r.RegisterLineState(st::DIALOUT_PLAY_ACCEPT_AUTO, LsDialoutPlayAcceptAuto);
}

} // namespace engine
