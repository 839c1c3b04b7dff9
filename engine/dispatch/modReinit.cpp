/*
 * Makes a line ready for its next call, or first launches a script queued to run after the
 * hang-up. ScriptEventCode calls the reinit when the time-to-reinit event arrives. If an
 * after-hang-up module is pending, control goes to RunModule and the reset waits for a later
 * entry. Otherwise the bridge comes down, the reinit hooks run, the per-call fields are cleared,
 * and a timer is armed whose event allows dialling out again. A second function turns an INI
 * setting into a log line or a staged restart.
 */
#include "dispatch/modReinit.h"
#include "line/ProcGuard.h"

#include <exception>

#include "dispatch/modAnswer.h"
#include "dispatch/modRunModule.h"
#include "dispatch/modTimers.h"
#include "line/CallFlowSupport.h"
#include "line/LineCall.h"
#include "line/LineCodes.h"
#include "line/LineContext.h"
#include "line/ModuleRegistry.h"
#include <engine/HvEngine.h>
#include <engine/LineDisplay.h>
#include <hvcommon/HvClock.h>
#include <hvcommon/HvPaths.h>
#include <vbrt/Error.h>
#include <vbrt/Strings.h>
#include <zktel/DzkTel.h>

namespace engine {

using callflow::N;

namespace {

// The mode is lowered before the comparison, so "DialogicGC" and "dialogicgc" both match.
bool DialogicMode(HvEngine& e) { return vbrt::LCase(e.strApiMode) == "dialogicgc"; }

} // namespace

void ReinitTelephonyAtIDLE(LineContext& c) {
    ProcGuard g("ReinitTelephonyAtIDLE");
    g.Run(
        [&] {
            c.e.TraceLog(5, c.lineId, "init  atidle reinit : start");
            g.At();
            if (c.line.iHvmIdx_AfterHangupRun > 0) {
                c.e.TraceLog(1, c.lineId, "      starting AfterHangup script");
                // The pending numbers are copied and then set to -1 before RunModule is called, so
                // the next reinit finds nothing pending and takes the reset path instead of
                // starting the script again.
                const std::int16_t module = c.line.iHvmIdx_AfterHangupRun;
                // RunModule refuses a line whose iHangupCalledForThisLine is still set unless the
                // working mode has this value, so it must be set before the call.
                c.line.strWorkingModeScript = "AfterHangupRun";
                c.line.iHvsIdx = c.line.iHvsIdx_AfterHangupRun;
                c.line.iHvsIdx_AfterHangupRun = -1;
                c.line.iHvmIdx_AfterHangupRun = -1;
                c.line.iAfterHangupRunStarted = 1;
                RunModule(c, module, "", "");
                return;
            }
            g.At();
            // Devices count from 1 and the array from 0, so device 1 is element 0. iIvrDev must be
            // at least 1 here; ScriptEventCode raises an error for a smaller one before it gets
            // this far.
            IvrDevState& dev = c.e.ivrDevState[c.line.iIvrDev - 1];
            dev.iRingsThisCall = 0;
            c.line.iDialoutReadyToDialout = 0;
            if (DialogicMode(c.e)) {
                g.At();
                c.e.zkTel1->RingsBeforeAnswer(c.lineId, dev.iRingsBeforeAnswer, 0, "");
                g.At();
                c.e.TraceLog(5, c.lineId,
                             "init  atidle reinit iConferenceOtherLegLid=" + N(c.line.iConferenceOtherLegLid));
                g.At();
                // The bridge is taken down on the bus before the line is made
                // ready, whatever became of the links; then the hooks (the
                // other leg of a conference).
                c.Unbridge("reinit @ IDLE");
                c.e.modules().RunReinitHooks(c);
            }
            g.At();
            c.e.TraceLog(5, c.lineId, "init  atidle reinit : reset all LineState variables");
            g.At();
            // Index 0 stands for no script; WriteToLogFiles_CurrentScript, for one, returns at
            // once for an index below 1.
            c.line.iHvsIdx = 0;
            c.line.iState = st::AWAITING_CALLS;
            c.line.iRingCount = 0;
            c.line.strWorkingModeScript.clear();
            c.line.strBeforeAnswerScript.clear();
            c.line.strBeforeAnswerModule.clear();
            // Until this is 0 again, RunModule accepts nothing on the line but an after-hang-up
            // script.
            c.line.iHangupCalledForThisLine = 0;
            c.line.strDropCauseValue.clear();
            c.line.dCallEndTime = hvcommon::Clock::Now();
            c.line.iHvsIdx_AfterHangupRun = -1;
            c.line.iHvmIdx_AfterHangupRun = -1;
            c.line.strIdleDigits.clear();
            c.line.strCallerIdNbr_LastCidMessage.clear();
            c.line.strCallerIdName_LastCidMessage.clear();
            c.line.strCallerIdDnis_LastCidMessage.clear();
            c.line.iIdleDigitsReceived = 0;
            c.line.iCallerIdReceived = 0;
            c.line.iCallerIdReceived_LastCidMessage = 0;
            c.line.strAnswerPendingSince.clear();
            c.line.strPreviousModuleType = "0";
            c.line.lPlayId = 0;
            c.line.strXferDestNumber.clear();
            c.line.sXferDialResult_SuccOrFail.clear();
            c.line.iXferCallProgressAwaited = 0;
            c.line.strDialoutReceivedDtmfsAfterDialing.clear();
            c.line.iSignalMsgPlaying = 0;
            c.line.strDirSysVoice = hvcommon::ProgramFolder() + "\\system\\voice\\";
            c.line.iDialoutReadyToDialout = 0;
            g.At();
            // When this timer fires, ScriptEventCode sets iDialoutReadyToDialout to 1. The flag
            // was set to 0 above, so the line takes no part in dialling out until the configured
            // wait is over.
            TimerSet(c.e, c.lineId, c.e.ini.sngIni_HvDialer_AfterIdleWait, ev::TIMEOUT_AFTERIDLE_ALLOWOUT);
            g.At();
            if (DialogicMode(c.e)) SetLineStateDisplay(c, EngineExiting(c.e) ? "Exiting..." : "Waiting for a call...");
        },
        [&](const std::exception& ex) {
            // Only a VbError carries a number; for other exceptions the log shows 0.
            const auto* vb = dynamic_cast<const vbrt::VbError*>(&ex);
            c.e.TraceLogError(c.lineId,
                              "in ReinitTelephonyAtIDLE Module ScriptRunsLib on line " + g.LineText() + ", " +
                                  N(vb ? vb->number() : 0) + ":" + ex.what());
        });
}

void OnError_Unavailable(HvEngine& e) {
    const std::string value = vbrt::UCase(e.ini.strIni_OnError_OnError_Unavailable);
    if (value.empty()) {
        e.TraceLog(2, 0, "OnError_Unavailable: disabled - no action taken");
    } else if (value == "RESTART_TAPI") {
        e.TraceLog(2, 0, "OnError_Unavailable:RESTART_TAPI not implemented");
    } else if (value == "RESTART_HALVERN") {
        e.TraceLog(2, 0, "OnError_Unavailable:RESTART_HALVERN selected");
        // The flag is set before the staged exit begins, so it is already in place while the
        // engine closes. Without a display only the flag is set.
        e.bRestartRequested = true;
        if (e.display) e.display->StartStagedExit();
    } else if (value == "RESTART_PC") {
        e.TraceLog(2, 0, "OnError_Unavailable:RESTART_PC not implemented");
    } else {
        e.TraceLog(2, 0, "OnError_Unavailable:" + value + " not supported");
    }
}

} // namespace engine
