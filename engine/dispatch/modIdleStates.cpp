/*
 * Handles line events while no script module runs, and resets the per-call fields before a call's
 * first script. The handlers log the event, act on a few codes at most and pass the others to
 * LsDefaultHandlers. In-band capture gathers characters in c.line.strInbandDigits until the
 * interdigit timeout, then sets result variables from the first matching pattern and starts the
 * call's script or answer module. What must last from one event to the next is held in the
 * LineContext.
 */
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

// Keeps empty pieces, so positions in a triple never shift: "a,,3" gives three parts, and an empty
// text gives one empty part.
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
void SetInbandVariables(LineContext& c, const std::string& digits, const std::string& definition) {
    const std::vector<std::string> parts = SplitAtComma(definition);
    // Adding 2 to i, rather than taking 2 from size(), avoids unsigned wrap-around for a
    // definition with fewer than two parts. "a,1,3,b,4" has five parts, so the loop runs for i = 0
    // and stops at i = 3.
    for (std::size_t i = 0; i + 2 < parts.size(); i += 3) {
        const std::string name = vbrt::Trim(parts[i]);
        std::int32_t start = 0, length = 0;
        if (!WholeNumber(parts[i + 1], start) || !WholeNumber(parts[i + 2], length) || start < 1 || length < 0) {
            c.e.TraceLog(1, c.lineId,
                         "WARN  Inband [" + name + "] skipped: start [" + parts[i + 1] + "] or length [" +
                             parts[i + 2] + "] is not usable");
            continue;
        }
        // substr throws when its offset lies beyond the end, hence the test on start; a length
        // that is too long is merely cut. With digits "12345", start 3 and length 2 give "34",
        // start 4 and length 9 give "45", and start 6 gives an empty value.
        const std::string value = static_cast<std::size_t>(start) > digits.size()
            ? std::string()
            : digits.substr(static_cast<std::size_t>(start) - 1, static_cast<std::size_t>(length));
        c.e.TraceLog(1, c.lineId, "Inband [" + name + "] = [" + value + "]");
        AppendRV(c, name, value);
    }
}

} // namespace

void LsAwaitingCalls(LineContext& c, const LineEvent& ev) {
    c.e.TraceLog(3, c.lineId, "      LsAwaitingCalls " + ev.name);
    // The event code is the character itself, so code 53 appends "5". The event still reaches the
    // default handlers below.
    if (ev.code >= 47 && ev.code <= 57) {
        c.line.strIdleDigits += vbrt::Trim(std::string(1, static_cast<char>(ev.code)));
        c.line.iIdleDigitsReceived = 1;
    }
    if (ev.code == ev::TIMEOUT_CHECKONSTATE) {
        c.e.TraceLog(3, c.lineId,
                     "      EV_TIMEOUT_CHECKONSTATE arrived after end of call. Check if need to hangup call again.");
        const std::string shown = c.e.ivrDevState[c.line.iIvrDev - 1].sStateDisplayed;
        // The displayed text serves as the test for an idle line, so a change to that wording must
        // be made here too. Any other text arms the line drop again, one second ahead.
        if (vbrt::LCase(shown) != vbrt::LCase("Waiting for a call...")) {
            c.e.TraceLog(3, c.lineId, "      hangup call again as sStateDisplayed=" + shown);
            c.SetTimer(1.0f, ev::TIMEOUT_DOLINEDROP);
        }
    }
    LsDefaultHandlers(c, ev);
}

void LsEndOfCall(LineContext& c, const LineEvent& ev) {
    c.e.TraceLog(3, c.lineId, "      LsEndOfCall " + ev.name);
    if (ev.code == ev::PLAY_FINISHED)
        HangupCall(c, "LsEndOfCall");
    else
        LsDefaultHandlers(c, ev);
}

void LsHandedOff(LineContext& c, const LineEvent& ev) {
    c.e.TraceLog(3, c.lineId, "      LsHandedOff " + ev.name);
    LsDefaultHandlers(c, ev);
}

// Runs in two phases: characters are collected and return early, and only the interdigit timeout
// goes on to the matching below.
void LsIndialSignalCapture(LineContext& c, const LineEvent& ev) {
    c.e.TraceLog(3, c.lineId,
                 "      LsIndialSignalCapture event[" + ev.name + "] inband[" + c.line.strInbandDigits + "]");
    // The range covers "#" (35), "*" (42) and the digits (48 to 57), and each accepted character
    // sets the half-second timer.
    if (ev.code >= 35 && ev.code <= 57) {
        c.line.strInbandDigits += vbrt::Trim(std::string(1, static_cast<char>(ev.code)));
        c.SetTimer(0.5f, ev::TIMEOUT_INBANDSIGNAL_INTERDIGIT);
        return;
    }
    if (ev.code != ev::TIMEOUT_INBANDSIGNAL_INTERDIGIT) {
        LsDefaultHandlers(c, ev);
        return;
    }
    const std::string digits = c.line.strInbandDigits;
    if (!digits.empty()) {
        bool matched = false;
        // Patterns are numbered from 1 and slot 0 is not used. The second bound keeps k inside the
        // vector when the count is larger: count 3 with a vector of size 3 tries only 1 and 2. The
        // first match ends the search, so specific patterns belong before general ones.
        for (int k = 1; k <= c.e.ini.iInbandPatternCount && k < static_cast<int>(c.e.ini.InbandPatterns.size()); ++k) {
            const InbandPattern& p = c.e.ini.InbandPatterns[static_cast<std::size_t>(k)];
            if (!vbrt::Like(digits, p.Pattern, vbrt::Compare::Text)) continue;
            c.e.TraceLog(1, c.lineId, "Inband [" + digits + "] matched by pattern [" + p.Pattern + "]");
            SetInbandVariables(c, digits, p.RV);
            matched = true;
            break;
        }
        if (!matched) c.e.TraceLog(1, c.lineId, "Inband " + digits + " not matched by any patterns");
    }
    // Reached with a match, without one and with no digits at all, so capture never keeps a call
    // from starting.
    StartHvsOrAnswerModule(c);
}

void ResetOnStartOfFirstScriptOffCall(LineContext& c) {
    c.line.dRunWaitTiming = 0;
    if (c.line.lProcessHandle != 0) {
        // The handle names one of our own children; letting it go ends nothing.
        c.e.TraceLog(1, c.lineId,
                     "      lProcessHandle= " + N(c.line.lProcessHandle) +
                         ", closing handle how. (in ResetOnStartOfFirstScriptOffCall)");
        c.line.lProcessHandle = 0;
    }
    // One clock reading feeds both the numeric and the text form of the start time, so the two
    // cannot differ.
    const double now = hvcommon::Clock::Now();
    c.line.dCallStartTime = now;
    c.line.dCallEndTime = -1;
    c.line.strCallStartTime =
        vbrt::FormatDateTime(now, vbrt::vbShortDate) + " " + vbrt::FormatDateTime(now, vbrt::vbLongTime);
    // Keys left from before this point must not answer prompts of the new script.
    c.line.strTypeAheadDtmf.clear();
}

// There is one pair of fields per line, so a second call replaces the trigger set before it.
void TapiCbTrigSet(LineContext& c, std::int32_t requestId, std::int32_t eventCode) {
    c.e.TraceLog(3, c.lineId, "TapiCbTrigSet " + N(requestId) + " " + N(eventCode));
    c.line.lTapiCbTrigRequestId = requestId;
    c.line.lTapiCbTrigEventCode = eventCode;
}

// Both fields go to -1 together, so no half of an old trigger is left.
void TapiCbTrigClear(LineContext& c) {
    c.e.TraceLog(3, c.lineId, "TapiCbTrigClear");
    c.line.lTapiCbTrigRequestId = -1;
    c.line.lTapiCbTrigEventCode = -1;
}

} // namespace engine
