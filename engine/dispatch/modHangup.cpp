#include "dispatch/modHangup.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "dispatch/modAnswer.h"
#include "dispatch/modReinit.h"
#include "dispatch/modTimers.h"
#include "line/CallFlowSupport.h"
#include "line/LineCall.h"
#include "line/LineCodes.h"
#include "line/LineContext.h"
#include "line/LineMedia.h"
#include "line/ModuleRegistry.h"
#include "line/ProcGuard.h"
#include "line/modResultVars.h"
#include <engine/HvEngine.h>
#include <hvcommon/HvClock.h>
#include <hvcommon/modLineText.h>
#include <vbrt/Error.h>
#include <vbrt/Format.h>
#include <vbrt/Strings.h>
#include <zktel/DzkTel.h>

namespace engine {

using callflow::N;

namespace {

// A failure inside a step of the hang-up: the source line of the step (in
// whichever of the hang-up's procedures it is) and the error as
// "number:text". The hang-up's first procedure reports it.
struct HangupStepError : std::runtime_error {
    HangupStepError(int l, const std::string& text) : std::runtime_error(text), line(l) {}
    int line;
};

template <typename F>
void Step(F&& body, int where = __builtin_LINE()) {
    ProcGuard g("HangupCall", where);
    g.Run(std::forward<F>(body), [&](const std::exception& ex) {
        if (dynamic_cast<const HangupStepError*>(&ex)) throw;
        throw HangupStepError{g.Line(), callflow::ErrText(ex)};
    });
}

// The error line of the hang-up: the step's line and error when a step
// failed, else the line the procedure itself reached.
void HangupErrorLine(const LineContext& c, const ProcGuard& g, const std::exception& ex) {
    const auto* step = dynamic_cast<const HangupStepError*>(&ex);
    c.e.TraceLogError(c.lineId,
                      "in " + g.Name() + " Module ScriptRuns on line " + (step ? N(step->line) : g.LineText()) + ", " +
                          (step ? std::string(step->what()) : callflow::ErrText(ex)));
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
    LineContext c(e, *line, lineId);
    HangupCall(c, cause);
}

void HangupCall(LineContext& c, const std::string& cause) {
    ProcGuard g("HangupCall");
    g.Run(
        [&] {
            Step([&] { c.e.TraceLog(3, c.lineId, "      HangupCall start (" + cause + ")"); });
            // The control that would end the call is shut down, and its
            // channels with it: nothing is left to hang up.
            if (c.e.bControlShutDown) {
                c.e.TraceLog(3, c.lineId, "      the control is shut down. This HangupCall ignored.");
                return;
            }
            c.line.iState = st::AWAITING_CALLS;
            if (c.line.lCallState == 10001) {
                c.e.TraceLog(3, c.lineId, "      already hanging up call. This HangupCall ignored.");
                return;
            }
            if (vbrt::LCase(cause) != "btntop" && c.line.lCallState == 1) {
                c.e.TraceLog(3, c.lineId, "      already IDLE. HangupCall ignored.");
                Step([&] { ReinitTelephonyAtIDLE(c); });
                return;
            }
            c.line.lCallState = 10001;
            Step([&] { AppendRV(c, "Hangup Time", NowText()); });
            c.line.strWorkingModeTAPI.clear();
            Step([&] {
                SetLineStateDisplay(
                    c, vbrt::Trim(cause).empty() ? "Hanging up call..." : "Hanging up call... [" + cause + "]");
            });
            c.line.iHangupCalledForThisLine = 1;
            c.line.iDialoutReadyToDialout = 0;
            Step([&] {
                // A bridge is taken down on the bus first, whatever became of
                // the links; then the other leg, while the two still name each other.
                c.Unbridge("HangupCall");
                const std::int32_t otherId = c.line.iConferenceOtherLegLid;
                // Line 0 names no line: only a partner above 0 is a leg.
                if (otherId <= 0) return;
                LineState& other = c.e.lineState[otherId];
                const bool linked = other.iConferenceOtherLegLid == c.lineId;
                // Both links are cut first, so the partner's hang-up does not come back here.
                if (linked) other.iConferenceOtherLegLid = -1;
                c.line.iConferenceOtherLegLid = -1;
                // A partner that names another line has moved on: its call is not ours to end.
                if (linked) {
                    LineContext otherLeg(c.e, other, otherId);
                    HangupCall(otherLeg, "2nd leg (Hangup Call)");
                }
            });
            Step([&] { HangupCall_Common(c, 1); });
        },
        [&](const std::exception& ex) { HangupErrorLine(c, g, ex); });
}

void HangupCall_Common(LineContext& c, std::int16_t) {
    Step([&] { c.e.TraceLog(5, c.lineId, "      HangupCall_Common hCall=" + N(c.line.hCall)); });
    const std::string mode = vbrt::LCase(c.line.strWorkingModeScript);
    if (mode == "afterhanguprun") {
        c.e.TraceLog(3, c.lineId, "HangupCall_Common Mode=AfterHangupRun");
        Step([&] {
            ReinitTelephonyAtIDLE(c);
            if (c.line.lCallState == 2) AnswerTheCallIfAllowed(c);
        });
        return;
    }
    if (mode == "beforeanswerrun") {
        c.e.TraceLog(3, c.lineId, "HangupCall_Common Mode=BeforeAnswerRun");
        Step([&] {
            if (vbrt::InStr(DeviceOf(c.e, c.line).strDlgcDevName_NetworkResource, "dtiB", vbrt::Compare::Text) > 0)
                TimerSet(c.e, c.lineId, 0.4f, ev::TIMEOUT_DOLINEDROP);
        });
        return;
    }
    Step([&] {
        if (c.line.lRecIdRunning != 0)
            RecSoundStop(c);
        else
            PlaySoundStop(c);
    });
    Step([&] { TimerSet(c.e, c.lineId, 1.0f, ev::TIMEOUT_DOLINEDROP); });
    Step([&] { c.e.modules().RunHangupHooks(c); });
    Step([&] {
        if (c.line.iHvsIdx == 0) {
            SetLineStateDisplay(c, "Waiting for a call...");
            c.line.iState = st::AWAITING_CALLS;
        }
        c.e.TraceLog(6, c.lineId, "      fnHangupCall end");
    });
}

void HangupCallStage2(LineContext& c) {
    ProcGuard g("HangupCall");
    g.Run(
        [&] {
            Step([&] { SetLineStateDisplay(c, "Hanging up call...(2)"); });
            c.line.iHangupCalledForThisLine = 2;
            Step([&] { HangupCall_Common(c, 2); });
        },
        [&](const std::exception& ex) { HangupErrorLine(c, g, ex); });
}

void HangupCallLineDrop(LineContext& c, std::string& cause) {
    TimerSet(c.e, c.lineId, 2.0f, ev::TIMEOUT_WAITFORIDLEAFTERLINEDROP);
    // From here a failing step is only skipped.
    ProcGuard g("HangupCallLineDrop");
    const auto skip = [&](auto&& body) {
        g.Run(body, [&](const std::exception& ex) {
            c.e.TraceLog(3, c.lineId, "      " + g.Name() + " step skipped: " + ex.what());
        });
    };
    if (!cause.empty()) cause = "<cause>" + cause + "</cause>";
    std::int32_t result = 0;
    skip([&] { result = c.e.zkTel1->LineDrop(c.lineId, 0, 0, cause, "0"); });
    if (result != 0) {
        skip([&] {
            c.e.TraceLog(3, c.lineId,
                         "      HangupCall lineDrop(" + N(c.lineId) + ", 0) =>" + N(result) + " (" +
                             hvcommon::TapiErrorName(result) + ")");
        });
    }
    if (result > 0) {
        c.line.lLineDropRequestId = result;
        c.line.strLineDropBy = "HangupCall";
    }
}

} // namespace engine
