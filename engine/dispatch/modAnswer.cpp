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
    if (hundredths >= 100) hundredths = 0;
    std::string text;
    TwoDigits(text, t.hour);
    TwoDigits(text, t.minute);
    TwoDigits(text, t.second);
    text += '.';
    TwoDigits(text, hundredths);
    return text;
}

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
void EndPreviousCallsProgram(HvEngine& e, std::int32_t lineId, LineState& line) {
    if (line.dShellId == 0) return;
    const auto pid = static_cast<std::int64_t>(line.dShellId);
    e.TraceLog(1, lineId, "      check if old Shell() process still running: dShellId=" + N(pid));
    if (pid > 0 && pid <= INT32_MAX && hvwin::TerminateProcess(static_cast<int>(pid), 0).ok()) {
        e.TraceLog(1, lineId, "      terminating process dShellId=" + N(pid) + ", process=" + N(pid) + " (new call) ");
        try {
            if (!line.sLastVbsScriptRan.empty()) {
                const std::string copy = line.sLastVbsScriptRan + ".terminated_" +
                    vbrt::FormatDate(hvcommon::Clock::Now(), "MMDDHHNNSS") + ".vbs";
                std::error_code ec;
                std::filesystem::copy_file(hvcommon::ToFsPath(line.sLastVbsScriptRan), hvcommon::ToFsPath(copy),
                                           std::filesystem::copy_options::overwrite_existing, ec);
                e.TraceLog(1, lineId, "      terminated vbs saved as [" + copy + "]");
            } else {
                e.TraceLog(1, lineId,
                           "      sLastVbsScriptRan is blank. sLastShellCommandRan_NotVbs=[" +
                               line.sLastShellCommandRan_NotVbs + "]");
            }
        } catch (const std::exception&) {
            // keeping the copy is best effort
        }
    } else {
        e.TraceLog(1, lineId,
                   "      no old processes from last call (shellId:" + N(pid) +
                       ", processHandle:" + N(line.lProcessHandle) + ")");
    }
    line.dShellId = 0;
}

} // namespace

bool EngineExiting(HvEngine& e) { return e.display && e.display->Exiting(); }

std::string AnswerCall(HvEngine& e, std::int32_t lineId) {
    LineState& line = e.lineState[lineId];
    e.TraceLog(1, lineId,
               "      answering the call (" + line.strCallerIdNbr + "," + line.strCallerIdName + "," +
                   line.strCallerIdDnis + "," + N(line.iCallerIdReceived) + ")");
    const std::string now = AnswerTimeText();
    if (!line.strAnswerPendingSince.empty()) {
        e.TraceLog(4, lineId, "      AnswerTheCall pending (called at " + line.strAnswerPendingSince + ")");
        return "";
    }
    line.strAnswerPendingSince = now;
    TimerClear(e, lineId, true);
    const std::string result = e.zkTel1->LineAnswer(lineId, 0, "");
    if (!result.empty()) {
        // The control refused: no connected event will come. The mark is
        // cleared so that the next ring or caller-ID event asks again.
        e.TraceLogError(lineId, "LineAnswer => [" + result + "]");
        line.strAnswerPendingSince.clear();
        return "-2";
    }
    return "";
}

void ResetAtStartOfNewCall(LineContext& c) {
    LineState& line = c.line;
    c.e.TraceLog(2, c.lineId, "init  LineState ResetAtStartOfNewCall.");
    line.iState = st::MODULE_TRANSITION;
    line.iDialoutReadyToDialout = 0;
    line.strWorkingModeTAPI = "Offered";
    line.strDialoutPhoneNumber.clear();
    line.strTypeAheadDtmf.clear();
    line.iHangupCalledForThisLine = 0;
    line.iSilenceDetectLen = c.e.ini.iIni_PlayRecordConfig_SilenceDetectLength;
    line.iSilenceDetectLvl = c.e.ini.iIni_PlayRecordConfig_SilenceDetectLevel;
    line.strWorkingModeScript.clear();
    line.strBeforeAnswerScript.clear();
    line.strBeforeAnswerModule.clear();
    line.strDirSysVoice = SystemVoiceFolder();
}

namespace {

// Why the line may not answer its ringing call now (the guard time after an
// idle, a script already run before the answer or after the hang-up, a
// re-initialisation awaited, the engine ending); 0 when it may.
std::int16_t AnswerRefused(LineContext& c, ProcGuard& g, const std::string& lineType, std::int16_t pendingCode) {
    HvEngine& e = c.e;
    const std::int32_t lineId = c.lineId;
    if (lineType == "dlgc analog" && pendingCode == ev::TIMEOUT_AFTERIDLE_ALLOWOUT) {
        e.TraceLog(8, lineId,
                   "      do not answer call - still in EV_TIMEOUT_AFTERIDLE_ALLOWOUT guard time. This could be a "
                   "phantom ring.");
        return -20;
    }
    g.At();
    if (c.line.strWorkingModeScript == "BeforeAnswerRun") {
        e.TraceLog(8, lineId, "      do not answer call - already in BeforeAnswerRun mode");
        return -4;
    }
    g.At();
    if (c.line.strWorkingModeScript == "AfterHangupRun") {
        e.TraceLog(5, lineId, "      do not answer call - still in AfterHangupRun mode");
        return -5;
    }
    g.At();
    if (pendingCode == ev::TIMEOUT_TIMETOREINITLINE || pendingCode == ev::TIMEOUT_DOLINEDROP ||
        pendingCode == ev::TIMEOUT_WAITFORIDLEAFTERLINEDROP) {
        e.TraceLog(8, lineId,
                   "      do not answer call - still awaiting re-init after last call (timeoutcode=" + N(pendingCode) +
                       ")");
        return -6;
    }
    g.At();
    if (EngineExiting(e)) {
        e.TraceLog(5, lineId, "      do not answer call - HV is stopping");
        return -10;
    }
    return 0;
}

// True when the call is to be answered: its rings reached the device's
// count, a digital line's caller ID arrived, or in-band signals are expected.
bool AnswerDue(LineContext& c, const IvrDevState& dev, const std::string& lineType) {
    HvEngine& e = c.e;
    if (dev.iRingsThisCall > 0 && dev.iRingsThisCall >= dev.iRingsBeforeAnswer) {
        e.TraceLog(5, c.lineId, "      should answer as number of rings reached");
        return true;
    }
    if (lineType == "dlgc digital" && c.line.iCallerIdReceived == 1) {
        e.TraceLog(5, c.lineId, "      should answer as sLineType=[" + lineType + "] and CallerID has arrived");
        return true;
    }
    if (e.ini.iInbandPatternCount > 0) {
        e.TraceLog(5, c.lineId, "      should answer as inband signaling expected");
        return true;
    }
    return false;
}

// The new call's line made ready, then answered (or its script started
// without the answer); 0, or the failure's code.
std::int16_t AnswerNewCall(LineContext& c, ProcGuard& g, const IvrDevState& dev) {
    HvEngine& e = c.e;
    const std::int32_t lineId = c.lineId;
    LineState& line = c.line;
    LineRV_Clear(c);
    ResetAtStartOfNewCall(c);
    g.At();
    EndPreviousCallsProgram(e, lineId, line);
    g.At();
    if (line.lProcessHandle != 0) {
        e.TraceLog(1, lineId, "WARN  lProcessHandle= " + N(line.lProcessHandle) + ", closing handle how.");
        line.lProcessHandle = 0;
    }
    g.At();
    if (e.scripts.Hvs(dev.iDevHvsIdx).StartWithoutAnswer != 0) {
        e.TraceLog(1, lineId, "      starting without answering the call (link pickup is not made)");
        line.strWorkingModeScript = "BeforeAnswerRun";
        if (StartLoadedHvs(e, lineId) < 0) return -3;
    } else {
        const std::string result = AnswerCall(e, lineId);
        if (!result.empty()) {
            e.TraceLog(2, lineId, "      AnswerTheCall()=>" + result);
            return -2;
        }
    }
    g.At();
    line.LogEntryWritten = 0;
    line.strWorkingModeTAPI.clear();
    line.lVbsFileSeq = 0;
    line.lTtsFileSeq = 0;
    line.strDirSysVoice = SystemVoiceFolder();
    return 0;
}

} // namespace

std::int16_t AnswerTheCallIfAllowed(HvEngine& e, std::int32_t lineId) {
    ProcGuard g("AnswerTheCallIfAllowed");
    return g.Run(
        [&]() -> std::int16_t {
            g.At();
            LineContext c(e, e.lineState[lineId], lineId);
            IvrDevState& dev = e.ivrDevState[c.line.iIvrDev - 1];
            const std::string lineType = LineType(dev);
            const std::int16_t pendingCode = e.timerLib.LineTimer.at(static_cast<std::size_t>(lineId)).eventCode;
            if (const std::int16_t refused = AnswerRefused(c, g, lineType, pendingCode)) return refused;
            g.At();
            e.TraceLog(3, lineId,
                       "      rings=" + N(dev.iRingsThisCall) + ", min rings before answer=" +
                           N(dev.iRingsBeforeAnswer) + " (iCallerIdHasArrived=" + N(c.line.iCallerIdReceived) + ")");
            g.At();
            if (!AnswerDue(c, dev, lineType)) return 0;
            g.At();
            // A script that could not be loaded leaves the device with no index
            // (0) or the loader's failure (below 0): neither answers.
            if (dev.iDevHvsIdx <= 0) {
                e.TraceLog(2, lineId,
                           "      not answering as no script attached to line. (HvsIdx=" + N(dev.iDevHvsIdx) + "}");
                return -10;
            }
            g.At();
            return AnswerNewCall(c, g, dev);
        },
        [&](const std::exception& ex) -> std::int16_t {
            e.TraceLogError(lineId, "EH_AnswerTheCallIfAllowed " + g.LineText() + ":" + ex.what());
            return -9;
        });
}

void StartHvsOrAnswerModule(LineContext& c) {
    LineState& line = c.line;
    if (line.strWorkingModeScript != "BeforeAnswerRun") {
        const std::int16_t result = StartLoadedHvs(c.e, c.lineId);
        if (result != 0) HangupCall(c.e, c.lineId, "StartHvsOrAnswerModule StartHvs=>" + N(result));
        return;
    }
    line.strWorkingModeScript.clear();
    RunModule(c.e, c.lineId, line.iHvmIdx, line.strBeforeAnswerScript, line.strBeforeAnswerModule);
}

void OnCallAnswered_StartScript(HvEngine& e, std::int32_t lineId, std::int32_t hDevice, std::int32_t,
                                std::int32_t lParam2, std::int32_t) {
    LineState& line = e.lineState[lineId];
    const double now = hvcommon::Clock::Now();
    const std::string startTime =
        vbrt::FormatDateTime(now, vbrt::vbShortDate) + " " + vbrt::FormatDateTime(now, vbrt::vbLongTime);
    LineContext c(e, line, lineId);
    e.TraceLog(6, lineId, "init  OnCallAnswered_StartScript start");
    StartLoadedHvs_InitLineState(c, startTime);
    line.LogEntryWritten = 0;
    line.hCall = hDevice;
    e.TraceLog(8, lineId, "      set LineState().hCall = " + N(hDevice) + " in OnCallAnswered_StartScript");
    if (!LineHasActiveCall(e, lineId)) {
        line.hCall = 1; // an answered outbound call always counts as active
        e.TraceLog(8, lineId, "      set LineState().hCall = " + N(line.hCall) + " in OnCallAnswered_StartScript 2");
    }
    if (lParam2 == 16) {
        e.modules().RunDialResultHooks(e, lineId, "Contacted_Fax");
        HangupCall(e, lineId, "Fax Answer");
        return;
    }
    e.modules().RunDialResultHooks(e, lineId, "Contacted_Human");
    ResetOnStartOfFirstScriptOffCall(c);
    const std::string target = line.strDialoutScript;
    if (vbrt::LCase(vbrt::Right(target, 3)) == "wav") {
        SetLineStateDisplay(e, lineId, "Live person answered, playing " + target);
        PlaySoundStart(c, target);
        line.iState = st::DIALOUT_PLAY_HUMAN_MSG;
        return;
    }
    SetLineStateDisplay(e, lineId, "Live person answered, start [" + target + "]");
    ProcGuard g("OnCallAnswered_StartScript"); // its run-time errors are ignored
    g.Run(
        [&] {
            const std::string result = NewHvsHvm_GotoTarget(c, target);
            if (!result.empty()) {
                e.TraceLog(2, lineId, "NewHvsHvm_Goto=>" + result);
                e.modules().RunFailedDialHooks(e, lineId, "Uncontactable_Error",
                                               "OnCallAnswered_StartScript-NewHvsHvm_Goto failed");
                TimerSet(e, lineId, 1.0f, ev::TIMEOUT_HANGUP);
            }
        },
        [](const std::string&) {});
}

} // namespace engine
