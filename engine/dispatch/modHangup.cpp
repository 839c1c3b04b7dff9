#include "dispatch/modHangup.h"
#include "startup/modScriptReload.h"

#include <exception>
#include <stdexcept>

#include "dispatch/CallFlowSupport.h"
#include "dispatch/modAnswer.h"
#include "dispatch/modCallState.h"
#include "dispatch/modGosub.h"
#include "dispatch/modPaths.h"
#include "dispatch/modReinit.h"
#include "dispatch/modResultLogs.h"
#include "dispatch/modResultVars.h"
#include "dispatch/modRunModule.h"
#include "dispatch/modRvReplace.h"
#include "dispatch/modScriptEventCode.h"
#include "dispatch/modScriptStart.h"
#include "dispatch/modTimers.h"
#include "modules/modPlay.h"
#include "modules/modRecordModule.h"
#include "startup/PendingServices.h"
#include "transfer/modBusBridge.h"
#include <engine/HvEngine.h>
#include <engine/zkTel1Events.h>
#include <hvcommon/HvClock.h>
#include <hvcommon/modLineText.h>
#include <vbrt/Error.h>
#include <vbrt/Format.h>
#include <vbrt/Strings.h>
#include <zktel/DzkTel.h>

using callflow::N;

namespace {

// A failure inside the hang-up, with the step where it happened.
struct HangupStepError : std::runtime_error {
    HangupStepError(int s, const std::string& text, int n) : std::runtime_error(text), step(s), what(text), number(n) {}
    int step;
    std::string what;
    int number;
};

template <typename F>
void Step(int step, F&& body) {
    try {
        body();
    } catch (const HangupStepError&) {
        throw;
    } catch (const vbrt::VbError& ex) {
        throw HangupStepError{step, ex.what(), ex.number()};
    } catch (const std::exception& ex) {
        throw HangupStepError{step, ex.what(), 0};
    }
}

std::string NowText() {
    const double now = hvcommon::Clock::Now();
    return vbrt::FormatDateTime(now, vbrt::vbShortDate) + " " + vbrt::FormatDateTime(now, vbrt::vbLongTime);
}

IvrDevState& DeviceOf(HvEngine& e, const LineState& line) { return e.ivrDevState[line.iIvrDev - 1]; }

} // namespace

void HangupCall(HvEngine& e, std::int32_t lineId, const std::string& cause) {
    LineState* line = e.Line(lineId);
    if (!line) {
        e.TraceLogError(0, "in HangupCall Module ScriptRuns on line 0, 9:Subscript out of range");
        return;
    }
    try {
        Step(1, [&] { e.TraceLog(3, lineId, "      HangupCall start (" + cause + ")"); });
        line->iState = st::AWAITING_CALLS;
        if (line->lCallState == 10001) {
            e.TraceLog(3, lineId, "      already hanging up call. This HangupCall ignored.");
            return;
        }
        if (vbrt::LCase(cause) != "btntop" && line->lCallState == 1) {
            e.TraceLog(3, lineId, "      already IDLE. HangupCall ignored.");
            Step(4, [&] { ReinitTelephonyAtIDLE(e, lineId); });
            return;
        }
        line->lCallState = 10001;
        Step(6, [&] { AppendRV(e, lineId, "Hangup Time", NowText()); });
        line->strWorkingModeTAPI.clear();
        Step(8, [&] {
            SetLineStateDisplay(
                e, lineId, vbrt::Trim(cause).empty() ? "Hanging up call..." : "Hanging up call... [" + cause + "]");
        });
        line->iHangupCalledForThisLine = 1;
        line->iDialoutReadyToDialout = 0;
        Step(10, [&] {
            // A bridge is taken down on the bus first, whatever became of the
            // links; then the other leg, while the two still name each other.
            engine::TwoCalls_Unbridge(e, lineId, "HangupCall");
            const std::int32_t otherId = line->iConferenceOtherLegLid;
            // Line 0 names no line: only a partner above 0 is a leg.
            if (otherId <= 0) return;
            LineState& other = e.lineState[otherId];
            const bool linked = other.iConferenceOtherLegLid == lineId;
            // Both links are cut first, so the partner's hang-up does not come back here.
            if (linked) other.iConferenceOtherLegLid = -1;
            line->iConferenceOtherLegLid = -1;
            // A partner that names another line has moved on: its call is not ours to end.
            if (linked) HangupCall(e, otherId, "2nd leg (Hangup Call)");
        });
        Step(11, [&] { HangupCall_Common(e, lineId, 1); });
    } catch (const HangupStepError& err) {
        e.TraceLogError(
            lineId, "in HangupCall Module ScriptRuns on line " + N(err.step) + ", " + N(err.number) + ":" + err.what);
    }
}

void HangupCall_Common(HvEngine& e, std::int32_t lineId, std::int16_t) {
    LineState& line = e.lineState[lineId];
    Step(21, [&] { e.TraceLog(5, lineId, "      HangupCall_Common hCall=" + N(line.hCall)); });
    const std::string mode = vbrt::LCase(line.strWorkingModeScript);
    if (mode == "afterhanguprun") {
        e.TraceLog(3, lineId, "HangupCall_Common Mode=AfterHangupRun");
        Step(22, [&] {
            ReinitTelephonyAtIDLE(e, lineId);
            if (line.lCallState == 2) AnswerTheCallIfAllowed(e, lineId);
        });
        return;
    }
    if (mode == "beforeanswerrun") {
        e.TraceLog(3, lineId, "HangupCall_Common Mode=BeforeAnswerRun");
        Step(23, [&] {
            if (vbrt::InStr(DeviceOf(e, line).strDlgcDevName_NetworkResource, "dtiB", vbrt::Compare::Text) > 0)
                TimerSet(e, lineId, 0.4f, ev::TIMEOUT_DOLINEDROP);
        });
        return;
    }
    Step(24, [&] {
        if (line.lRecIdRunning != 0)
            RecSoundStop(e, lineId);
        else
            PlaySoundStop(e, lineId);
    });
    Step(25, [&] { TimerSet(e, lineId, 1.0f, ev::TIMEOUT_DOLINEDROP); });
    Step(26, [&] {
        if (line.iIvrDev == -1) return; // the channel was closed
        IvrDevState& dev = DeviceOf(e, line);
        std::int16_t ask = 0;
        const std::int16_t result = LoadHvsForIvrDev(e, dev.strScriptFile, line.iIvrDev, ask);
        if (result < 0)
            e.TraceLogError(lineId,
                            "      Loading Hvs err=" + N(result) + ", file=[" + dev.strScriptFile +
                                "], device=" + N(line.iIvrDev));
    });
    Step(27, [&] {
        if (line.iHvsIdx == 0) {
            SetLineStateDisplay(e, lineId, "Waiting for a call...");
            line.iState = st::AWAITING_CALLS;
        }
        e.TraceLog(6, lineId, "      fnHangupCall end");
    });
}

void HangupCallStage2(HvEngine& e, std::int32_t lineId) {
    LineState& line = e.lineState[lineId];
    try {
        Step(31, [&] { SetLineStateDisplay(e, lineId, "Hanging up call...(2)"); });
        line.iHangupCalledForThisLine = 2;
        Step(33, [&] { HangupCall_Common(e, lineId, 2); });
    } catch (const HangupStepError& err) {
        e.TraceLogError(
            lineId, "in HangupCall Module ScriptRuns on line " + N(err.step) + ", " + N(err.number) + ":" + err.what);
    }
}

void HangupCallLineDrop(HvEngine& e, std::int32_t lineId, std::string& cause) {
    LineState& line = e.lineState[lineId];
    TimerSet(e, lineId, 2.0f, ev::TIMEOUT_WAITFORIDLEAFTERLINEDROP);
    // From here a failing step is only skipped.
    const auto skip = [&](auto&& body) {
        try {
            body();
        } catch (const std::exception& ex) {
            e.TraceLog(3, lineId, std::string("      HangupCallLineDrop step skipped: ") + ex.what());
        }
    };
    if (!cause.empty()) cause = "<cause>" + cause + "</cause>";
    std::int32_t result = 0;
    skip([&] { result = e.zkTel1->LineDrop(lineId, 0, 0, cause, "0"); });
    if (result != 0) {
        skip([&] {
            e.TraceLog(3, lineId,
                       "      HangupCall lineDrop(" + N(lineId) + ", 0) =>" + N(result) + " (" +
                           hvcommon::TapiErrorName(result) + ")");
        });
    }
    if (result > 0) {
        line.lLineDropRequestId = result;
        line.strLineDropBy = "HangupCall";
    }
}
