/*
 * Takes a call from the decision to answer it to the start of its script. AnswerTheCallIfAllowed
 * asks AnswerRefused whether something forbids an answer, then AnswerDue whether it is time, and
 * only then lets AnswerNewCall reset the line and request the answer. Unless a script is marked to
 * start without the answer, it starts later, once the call is connected, through
 * StartHvsOrAnswerModule or, for an outbound call, OnCallAnswered_StartScript. The steps are tied
 * together by the line's state, above all strWorkingModeScript, which tells whether a script is at
 * work before the answer or after the hang-up.
 */
#include "dispatch/modAnswer.h"
#include "line/ProcGuard.h"

#include <cmath>
#include <exception>
#include <filesystem>

#include "dispatch/modGosub.h"
#include "dispatch/modHangup.h"
#include "dispatch/modIdleStates.h"
#include "dispatch/modRunModule.h"
#include "dispatch/modScriptStart.h"
#include "dispatch/modTimers.h"
#include "line/CallFlowSupport.h"
#include "line/LineCall.h"
#include "line/LineCodes.h"
#include "line/LineContext.h"
#include "line/LineMedia.h"
#include "line/ModuleRegistry.h"
#include "line/modResultVars.h"
#include <engine/HvEngine.h>
#include <engine/LineDisplay.h>
#include <hvcommon/HvClock.h>
#include <hvcommon/HvPaths.h>
#include <hvwin/Process.h>
#include <vbrt/Format.h>
#include <vbrt/Strings.h>
#include <zktel/DzkTel.h>

namespace engine {

using callflow::N;

namespace {

// Appends the last two digits with a leading zero where needed: 7 gives "07", 42 gives "42".
void TwoDigits(std::string& out, int v) {
    out += static_cast<char>('0' + (v / 10) % 10);
    out += static_cast<char>('0' + v % 10);
}

// The time of the request as the trace log writes its time stamps:
// HHMMSS and the hundredths after a point.
std::string AnswerTimeText() {
    const hvcommon::VbDateParts t = hvcommon::VbDateToParts(hvcommon::Clock::Now());
    const double s = hvcommon::Clock::SecondsSinceMidnight();
    int hundredths = static_cast<int>(std::lround((s - std::floor(s)) * 100.0));
    // A fraction of 0.996 s rounds to 100, which does not fit two digits; it is written as 00 and
    // the second stays as it is.
    if (hundredths >= 100) hundredths = 0;
    std::string text;
    TwoDigits(text, t.hour);
    TwoDigits(text, t.minute);
    TwoDigits(text, t.second);
    text += '.';
    TwoDigits(text, hundredths);
    return text;
}

// The kind of line follows from the name of its network device, compared without case. The exact
// texts matter: AnswerRefused applies the guard time to "dlgc analog" and AnswerDue the caller-ID
// rule to "dlgc digital". An "unknown" line gets neither and is answered for its rings or for
// in-band signals.
std::string LineType(const IvrDevState& dev) {
    const std::string& net = dev.strDlgcDevName_NetworkResource;
    if (vbrt::InStr(net, "dxxxB", vbrt::Compare::Text) > 0) return "dlgc analog";
    if (vbrt::InStr(net, "dtiB", vbrt::Compare::Text) > 0) return "dlgc digital";
    return "unknown";
}

std::string SystemVoiceFolder() { return hvcommon::ProgramFolder() + "\\system\\voice\\"; }

// Ends what the previous call's Run Program or VB Script module left
// running. Only a child of this engine that has not been reaped can be
// ended, so the stored id can never name another process.
void EndPreviousCallsProgram(LineContext& c) {
    if (c.line.dShellId == 0) return;
    const auto pid = static_cast<std::int64_t>(c.line.dShellId);
    c.e.TraceLog(1, c.lineId, "      check if old Shell() process still running: dShellId=" + N(pid));
    // The bounds are tested before the cast, so an id too large for an int is not cut down to some
    // other number. A call that fails is treated as nothing left running.
    if (pid > 0 && pid <= INT32_MAX && hvwin::TerminateProcess(static_cast<int>(pid), 0).ok()) {
        c.e.TraceLog(1, c.lineId,
                     "      terminating process dShellId=" + N(pid) + ", process=" + N(pid) + " (new call) ");
        try {
            if (!c.line.sLastVbsScriptRan.empty()) {
                // The stamp runs from the month down to the second, so a copy is replaced only by
                // one of the same script with the same stamp.
                const std::string copy = c.line.sLastVbsScriptRan + ".terminated_" +
                    vbrt::FormatDate(hvcommon::Clock::Now(), "MMDDHHNNSS") + ".vbs";
                std::error_code ec;
                std::filesystem::copy_file(hvcommon::ToFsPath(c.line.sLastVbsScriptRan), hvcommon::ToFsPath(copy),
                                           std::filesystem::copy_options::overwrite_existing, ec);
                c.e.TraceLog(1, c.lineId, "      terminated vbs saved as [" + copy + "]");
            } else {
                c.e.TraceLog(1, c.lineId,
                             "      sLastVbsScriptRan is blank. sLastShellCommandRan_NotVbs=[" +
                                 c.line.sLastShellCommandRan_NotVbs + "]");
            }
        } catch (const std::exception&) {
            // keeping the copy is best effort
        }
    } else {
        c.e.TraceLog(1, c.lineId,
                     "      no old processes from last call (shellId:" + N(pid) +
                         ", processHandle:" + N(c.line.lProcessHandle) + ")");
    }
    // Cleared whether or not a process was ended, so the next call does not try the same id again.
    c.line.dShellId = 0;
}

} // namespace

// An engine without a display counts as not exiting.
bool EngineExiting(HvEngine& e) { return e.display && e.display->Exiting(); }

std::string AnswerCall(LineContext& c) {
    c.e.TraceLog(1, c.lineId,
                 "      answering the call (" + c.line.strCallerIdNbr + "," + c.line.strCallerIdName + "," +
                     c.line.strCallerIdDnis + "," + N(c.line.iCallerIdReceived) + ")");
    const std::string now = AnswerTimeText();
    if (!c.line.strAnswerPendingSince.empty()) {
        c.e.TraceLog(4, c.lineId, "      AnswerTheCall pending (called at " + c.line.strAnswerPendingSince + ")");
        return "";
    }
    // The mark is set before the control is asked. A ring or caller-ID event that comes while the
    // answer is outstanding finds it and returns above, without a second LineAnswer.
    c.line.strAnswerPendingSince = now;
    TimerClear(c.e, c.lineId, true);
    const std::string result = c.e.zkTel1->LineAnswer(c.lineId, 0, "");
    if (!result.empty()) {
        // The control refused: no connected event will come. The mark is
        // cleared so that the next ring or caller-ID event asks again.
        c.e.TraceLogError(c.lineId, "LineAnswer => [" + result + "]");
        c.line.strAnswerPendingSince.clear();
        return "-2";
    }
    return "";
}

// These values also steer the later events. With strDialoutPhoneNumber empty the connected event
// treats the call as inbound, and with strWorkingModeScript empty it starts the script instead of
// resuming a module. A caller that wants the mode "BeforeAnswerRun" must therefore set it after
// this reset, as AnswerNewCall does.
void ResetAtStartOfNewCall(LineContext& c) {
    c.e.TraceLog(2, c.lineId, "init  LineState ResetAtStartOfNewCall.");
    c.line.iState = st::MODULE_TRANSITION;
    c.line.iDialoutReadyToDialout = 0;
    c.line.strWorkingModeTAPI = "Offered";
    c.line.strDialoutPhoneNumber.clear();
    c.line.strTypeAheadDtmf.clear();
    c.line.iHangupCalledForThisLine = 0;
    c.line.iSilenceDetectLen = c.e.ini.iIni_PlayRecordConfig_SilenceDetectLength;
    c.line.iSilenceDetectLvl = c.e.ini.iIni_PlayRecordConfig_SilenceDetectLevel;
    c.line.strWorkingModeScript.clear();
    c.line.strBeforeAnswerScript.clear();
    c.line.strBeforeAnswerModule.clear();
    c.line.strDirSysVoice = SystemVoiceFolder();
}

namespace {

// Why the line may not answer its ringing call now (the guard time after an
// idle, a script already run before the answer or after the hang-up, a
// re-initialisation awaited, the engine ending); 0 when it may.
std::int16_t AnswerRefused(LineContext& c, ProcGuard& g, const std::string& lineType, std::int16_t pendingCode) {
    if (lineType == "dlgc analog" && pendingCode == ev::TIMEOUT_AFTERIDLE_ALLOWOUT) {
        c.e.TraceLog(8, c.lineId,
                     "      do not answer call - still in EV_TIMEOUT_AFTERIDLE_ALLOWOUT guard time. This could be a "
                     "phantom ring.");
        return -20;
    }
    g.At();
    // A script is already working on this very call. Another pass through AnswerNewCall would
    // reset the line under it.
    if (c.line.strWorkingModeScript == "BeforeAnswerRun") {
        c.e.TraceLog(8, c.lineId, "      do not answer call - already in BeforeAnswerRun mode");
        return -4;
    }
    g.At();
    if (c.line.strWorkingModeScript == "AfterHangupRun") {
        c.e.TraceLog(5, c.lineId, "      do not answer call - still in AfterHangupRun mode");
        return -5;
    }
    g.At();
    // These codes belong to the time between the end of a call and a line that is ready again.
    // Idle in modCallState.cpp sets the first of them for 0.3 s, and a ring within that time gets
    // -6.
    if (pendingCode == ev::TIMEOUT_TIMETOREINITLINE || pendingCode == ev::TIMEOUT_DOLINEDROP ||
        pendingCode == ev::TIMEOUT_WAITFORIDLEAFTERLINEDROP) {
        c.e.TraceLog(
            8, c.lineId,
            "      do not answer call - still awaiting re-init after last call (timeoutcode=" + N(pendingCode) + ")");
        return -6;
    }
    g.At();
    if (EngineExiting(c.e)) {
        c.e.TraceLog(5, c.lineId, "      do not answer call - HV is stopping");
        return -10;
    }
    return 0;
}

// True when the call is to be answered: its rings reached the device's
// count, a digital line's caller ID arrived, or in-band signals are expected.
bool AnswerDue(LineContext& c, const IvrDevState& dev, const std::string& lineType) {
    // The first test keeps a device set to 0 rings from being answered before it has rung: 0 of 0
    // is not yet due, 1 of 0 is. With 3 rings asked for, 2 are too few and 3 are enough.
    if (dev.iRingsThisCall > 0 && dev.iRingsThisCall >= dev.iRingsBeforeAnswer) {
        c.e.TraceLog(5, c.lineId, "      should answer as number of rings reached");
        return true;
    }
    if (lineType == "dlgc digital" && c.line.iCallerIdReceived == 1) {
        c.e.TraceLog(5, c.lineId, "      should answer as sLineType=[" + lineType + "] and CallerID has arrived");
        return true;
    }
    if (c.e.ini.iInbandPatternCount > 0) {
        c.e.TraceLog(5, c.lineId, "      should answer as inband signaling expected");
        return true;
    }
    return false;
}

// The new call's line made ready, then answered (or its script started
// without the answer); 0, or the failure's code.
std::int16_t AnswerNewCall(LineContext& c, ProcGuard& g, const IvrDevState& dev) {
    LineRV_Clear(c);
    ResetAtStartOfNewCall(c);
    g.At();
    EndPreviousCallsProgram(c);
    g.At();
    // Cleared after EndPreviousCallsProgram, which still writes the old handle to the trace log.
    if (c.line.lProcessHandle != 0) {
        c.e.TraceLog(1, c.lineId, "WARN  lProcessHandle= " + N(c.line.lProcessHandle) + ", closing handle how.");
        c.line.lProcessHandle = 0;
    }
    g.At();
    // The index is above 0 here, as AnswerTheCallIfAllowed has already turned away a device
    // without a loaded script.
    if (c.e.scripts.Hvs(dev.iDevHvsIdx).StartWithoutAnswer != 0) {
        c.e.TraceLog(1, c.lineId, "      starting without answering the call (link pickup is not made)");
        // Set after the reset, which clears it, and before the start, so that the mode already
        // holds while the script starts. Later rings then get -4 from AnswerRefused.
        c.line.strWorkingModeScript = "BeforeAnswerRun";
        if (StartLoadedHvs(c) < 0) return -3;
    } else {
        const std::string result = AnswerCall(c);
        if (!result.empty()) {
            c.e.TraceLog(2, c.lineId, "      AnswerTheCall()=>" + result);
            return -2;
        }
    }
    g.At();
    // Reached only when the script was started or the answer requested; the failures above return
    // with these fields untouched. LogEntryWritten at 0 lets the idle event write this call's log
    // entry.
    c.line.LogEntryWritten = 0;
    c.line.strWorkingModeTAPI.clear();
    c.line.lVbsFileSeq = 0;
    c.line.lTtsFileSeq = 0;
    c.line.strDirSysVoice = SystemVoiceFolder();
    return 0;
}

} // namespace

std::int16_t AnswerTheCallIfAllowed(LineContext& c) {
    ProcGuard g("AnswerTheCallIfAllowed");
    return g.Run(
        [&]() -> std::int16_t {
            g.At();
            // iIvrDev counts from 1 and the array from 0, so device 1 is ivrDevState[0].
            IvrDevState& dev = c.e.ivrDevState[c.line.iIvrDev - 1];
            const std::string lineType = LineType(dev);
            // at() throws for a line number without a timer slot, which ends in the handler below
            // and gives -9.
            const std::int16_t pendingCode = c.e.timerLib.LineTimer.at(static_cast<std::size_t>(c.lineId)).eventCode;
            if (const std::int16_t refused = AnswerRefused(c, g, lineType, pendingCode)) return refused;
            g.At();
            c.e.TraceLog(3, c.lineId,
                         "      rings=" + N(dev.iRingsThisCall) + ", min rings before answer=" +
                             N(dev.iRingsBeforeAnswer) + " (iCallerIdHasArrived=" + N(c.line.iCallerIdReceived) + ")");
            g.At();
            // Not being due is no failure: the caller gets 0, just as for an answered call, and a
            // later ring or caller-ID event asks again.
            if (!AnswerDue(c, dev, lineType)) return 0;
            g.At();
            // A script that could not be loaded leaves the device with no index
            // (0) or the loader's failure (below 0): neither answers.
            if (dev.iDevHvsIdx <= 0) {
                c.e.TraceLog(2, c.lineId,
                             "      not answering as no script attached to line. (HvsIdx=" + N(dev.iDevHvsIdx) + "}");
                return -10;
            }
            g.At();
            return AnswerNewCall(c, g, dev);
        },
        [&](const std::exception& ex) -> std::int16_t {
            c.e.TraceLogError(c.lineId, "EH_AnswerTheCallIfAllowed " + g.LineText() + ":" + ex.what());
            return -9;
        });
}

void StartHvsOrAnswerModule(LineContext& c) {
    // Without that mode no script has run for the call yet, so it starts now. Any result other
    // than 0 ends the call, since a connected caller would otherwise be left on a line with no
    // script.
    if (c.line.strWorkingModeScript != "BeforeAnswerRun") {
        const std::int16_t result = StartLoadedHvs(c);
        if (result != 0) HangupCall(c, "StartHvsOrAnswerModule StartHvs=>" + N(result));
        return;
    }
    // The call is connected now, so the mode ends before the module runs. The names in
    // strBeforeAnswerScript and strBeforeAnswerModule lead back to the module that had to wait for
    // the answer.
    c.line.strWorkingModeScript.clear();
    RunModule(c, c.line.iHvmIdx, c.line.strBeforeAnswerScript, c.line.strBeforeAnswerModule);
}

void OnCallAnswered_StartScript(LineContext& c, std::int32_t hDevice, std::int32_t, std::int32_t lParam2,
                                std::int32_t) {
    const double now = hvcommon::Clock::Now();
    const std::string startTime =
        vbrt::FormatDateTime(now, vbrt::vbShortDate) + " " + vbrt::FormatDateTime(now, vbrt::vbLongTime);
    c.e.TraceLog(6, c.lineId, "init  OnCallAnswered_StartScript start");
    StartLoadedHvs_InitLineState(c, startTime);
    c.line.LogEntryWritten = 0;
    c.line.hCall = hDevice;
    c.e.TraceLog(8, c.lineId, "      set LineState().hCall = " + N(hDevice) + " in OnCallAnswered_StartScript");
    if (!LineHasActiveCall(c.e, c.lineId)) {
        c.line.hCall = 1; // an answered outbound call always counts as active
        c.e.TraceLog(8, c.lineId,
                     "      set LineState().hCall = " + N(c.line.hCall) + " in OnCallAnswered_StartScript 2");
    }
    // A value of 16 is treated as a fax: the result is recorded and the call ended before the
    // dial-out target is looked at.
    if (lParam2 == 16) {
        c.e.modules().RunDialResultHooks(c, "Contacted_Fax");
        HangupCall(c, "Fax Answer");
        return;
    }
    c.e.modules().RunDialResultHooks(c, "Contacted_Human");
    ResetOnStartOfFirstScriptOffCall(c);
    const std::string target = c.line.strDialoutScript;
    // Only the last three characters count, in either case, so "hello.wav" and "HELLO.WAV" are
    // both played. Any other target is handed to NewHvsHvm_GotoTarget as a script.
    if (vbrt::LCase(vbrt::Right(target, 3)) == "wav") {
        SetLineStateDisplay(c, "Live person answered, playing " + target);
        PlaySoundStart(c, target);
        c.line.iState = st::DIALOUT_PLAY_HUMAN_MSG;
        return;
    }
    SetLineStateDisplay(c, "Live person answered, start [" + target + "]");
    ProcGuard g("OnCallAnswered_StartScript"); // its run-time errors are ignored
    g.Run(
        [&] {
            const std::string result = NewHvsHvm_GotoTarget(c, target);
            // A failure comes back as text. It is reported to the hooks as a failed dial, and the
            // hang-up follows through the line's timer after 1 s instead of being made here.
            if (!result.empty()) {
                c.e.TraceLog(2, c.lineId, "NewHvsHvm_Goto=>" + result);
                c.e.modules().RunFailedDialHooks(c, "Uncontactable_Error",
                                                 "OnCallAnswered_StartScript-NewHvsHvm_Goto failed");
                TimerSet(c.e, c.lineId, 1.0f, ev::TIMEOUT_HANGUP);
            }
        },
        [](const std::string&) {});
}

} // namespace engine
