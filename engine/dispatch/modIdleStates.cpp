#include "dispatch/modIdleStates.h"

#include <vector>

#include "dispatch/modAnswer.h"
#include "dispatch/modDefaultHandlers.h"
#include "dispatch/modHangup.h"
#include "dispatch/modScriptEventCode.h"
#include "line/CallFlowSupport.h"
#include "line/LineCodes.h"
#include "line/LineContext.h"
#include "line/modResultVars.h"
#include <engine/HvEngine.h>
#include <hvcommon/HvClock.h>
#include <vbrt/Convert.h>
#include <vbrt/Error.h>
#include <vbrt/Format.h>
#include <vbrt/Strings.h>

namespace engine {

using callflow::N;

namespace {

std::vector<std::string> SplitAtComma(const std::string& text) {
    std::vector<std::string> parts;
    std::string::size_type from = 0;
    while (true) {
        const auto comma = text.find(',', from);
        parts.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return parts;
}

// A whole number of a triple's start or length; false when it is none.
bool WholeNumber(const std::string& text, std::int32_t& out) {
    try {
        out = vbrt::CLng(vbrt::Trim(text));
        return true;
    } catch (const vbrt::VbError&) {
        return false;
    }
}

// Sets the result variables that the matching pattern's definition names:
// triples of name, 1-based start and length within the captured digits. A
// trailing incomplete triple is ignored; a triple whose start or length is
// no number, or whose start is below 1, is skipped with a warning.
void SetInbandVariables(HvEngine& e, std::int32_t lineId, const std::string& digits, const std::string& definition) {
    const std::vector<std::string> parts = SplitAtComma(definition);
    for (std::size_t i = 0; i + 2 < parts.size(); i += 3) {
        const std::string name = vbrt::Trim(parts[i]);
        std::int32_t start = 0, length = 0;
        if (!WholeNumber(parts[i + 1], start) || !WholeNumber(parts[i + 2], length) || start < 1 || length < 0) {
            e.TraceLog(1, lineId,
                       "WARN  Inband [" + name + "] skipped: start [" + parts[i + 1] + "] or length [" + parts[i + 2] +
                           "] is not usable");
            continue;
        }
        const std::string value = static_cast<std::size_t>(start) > digits.size()
            ? std::string()
            : digits.substr(static_cast<std::size_t>(start) - 1, static_cast<std::size_t>(length));
        e.TraceLog(1, lineId, "Inband [" + name + "] = [" + value + "]");
        AppendRV(e, lineId, name, value);
    }
}

} // namespace

void LsAwaitingCalls(LineContext& c, const LineEvent& ev) {
    HvEngine& e = c.e;
    const std::int32_t lineId = c.lineId;
    LineState& line = c.line;
    e.TraceLog(3, lineId, "      LsAwaitingCalls " + ev.name);
    if (ev.code >= 47 && ev.code <= 57) {
        line.strIdleDigits += vbrt::Trim(std::string(1, static_cast<char>(ev.code)));
        line.iIdleDigitsReceived = 1;
    }
    if (ev.code == ev::TIMEOUT_CHECKONSTATE) {
        e.TraceLog(3, lineId,
                   "      EV_TIMEOUT_CHECKONSTATE arrived after end of call. Check if need to hangup call again.");
        const std::string shown = e.ivrDevState[line.iIvrDev - 1].sStateDisplayed;
        if (vbrt::LCase(shown) != vbrt::LCase("Waiting for a call...")) {
            e.TraceLog(3, lineId, "      hangup call again as sStateDisplayed=" + shown);
            c.SetTimer(1.0f, ev::TIMEOUT_DOLINEDROP);
        }
    }
    LsDefaultHandlers(c, ev);
}

void LsEndOfCall(LineContext& c, const LineEvent& ev) {
    HvEngine& e = c.e;
    const std::int32_t lineId = c.lineId;
    e.TraceLog(3, lineId, "      LsEndOfCall " + ev.name);
    if (ev.code == ev::PLAY_FINISHED)
        HangupCall(e, lineId, "LsEndOfCall");
    else
        LsDefaultHandlers(c, ev);
}

void LsHandedOff(LineContext& c, const LineEvent& ev) {
    HvEngine& e = c.e;
    const std::int32_t lineId = c.lineId;
    e.TraceLog(3, lineId, "      LsHandedOff " + ev.name);
    LsDefaultHandlers(c, ev);
}

void LsIndialSignalCapture(LineContext& c, const LineEvent& ev) {
    HvEngine& e = c.e;
    const std::int32_t lineId = c.lineId;
    LineState& line = c.line;
    e.TraceLog(3, lineId, "      LsIndialSignalCapture event[" + ev.name + "] inband[" + line.strInbandDigits + "]");
    if (ev.code >= 35 && ev.code <= 57) {
        line.strInbandDigits += vbrt::Trim(std::string(1, static_cast<char>(ev.code)));
        c.SetTimer(0.5f, ev::TIMEOUT_INBANDSIGNAL_INTERDIGIT);
        return;
    }
    if (ev.code != ev::TIMEOUT_INBANDSIGNAL_INTERDIGIT) {
        LsDefaultHandlers(c, ev);
        return;
    }
    const std::string digits = line.strInbandDigits;
    if (!digits.empty()) {
        bool matched = false;
        for (int k = 1; k <= e.ini.iInbandPatternCount && k < static_cast<int>(e.ini.InbandPatterns.size()); ++k) {
            const InbandPattern& p = e.ini.InbandPatterns[static_cast<std::size_t>(k)];
            if (!vbrt::Like(digits, p.Pattern, vbrt::Compare::Text)) continue;
            e.TraceLog(1, lineId, "Inband [" + digits + "] matched by pattern [" + p.Pattern + "]");
            SetInbandVariables(e, lineId, digits, p.RV);
            matched = true;
            break;
        }
        if (!matched) e.TraceLog(1, lineId, "Inband " + digits + " not matched by any patterns");
    }
    StartHvsOrAnswerModule(c);
}

void ResetOnStartOfFirstScriptOffCall(LineContext& c) {
    LineState& line = c.line;
    line.dRunWaitTiming = 0;
    if (line.lProcessHandle != 0) {
        // The handle names one of our own children; letting it go ends nothing.
        c.e.TraceLog(1, c.lineId,
                     "      lProcessHandle= " + N(line.lProcessHandle) +
                         ", closing handle how. (in ResetOnStartOfFirstScriptOffCall)");
        line.lProcessHandle = 0;
    }
    const double now = hvcommon::Clock::Now();
    line.dCallStartTime = now;
    line.dCallEndTime = -1;
    line.strCallStartTime =
        vbrt::FormatDateTime(now, vbrt::vbShortDate) + " " + vbrt::FormatDateTime(now, vbrt::vbLongTime);
    line.strTypeAheadDtmf.clear();
}

void TapiCbTrigSet(HvEngine& e, std::int32_t lineId, std::int32_t requestId, std::int32_t eventCode) {
    e.TraceLog(3, lineId, "TapiCbTrigSet " + N(requestId) + " " + N(eventCode));
    LineState& line = e.lineState[lineId];
    line.lTapiCbTrigRequestId = requestId;
    line.lTapiCbTrigEventCode = eventCode;
}

void TapiCbTrigClear(HvEngine& e, std::int32_t lineId) {
    e.TraceLog(3, lineId, "TapiCbTrigClear");
    LineState& line = e.lineState[lineId];
    line.lTapiCbTrigRequestId = -1;
    line.lTapiCbTrigEventCode = -1;
}

} // namespace engine
