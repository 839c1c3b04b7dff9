/*
 * Gives names to call state numbers, tells whether a line has a call, and publishes a line's state
 * text. Both SetLineStateDisplay overloads end in ShowLineState, which stores the text for the
 * line's device, may pass it to the display, and traces it.
 */
#include "line/LineCall.h"

#include <engine/HvEngine.h>
#include <engine/LineDisplay.h>

#include "line/CallFlowSupport.h"
#include "line/LineContext.h"

namespace engine {

using callflow::N;

// Values are matched whole, so a combination such as 3 gives "UNKNOWN2", while 32768 gives
// "UNKNOWN".
std::string CallStateName(std::int32_t callState) {
    switch (callState) {
    case 1: return "IDLE";
    case 2: return "OFFERING";
    case 4: return "ACCEPTED";
    case 8: return "DIALTONE";
    case 16: return "DIALING";
    case 32: return "RINGBACK";
    case 64: return "BUSY";
    case 128: return "SPECIALINFO";
    case 256: return "CONNECTED";
    case 512: return "PROCEEDING";
    case 1024: return "ONHOLD";
    case 2048: return "CONFERENCED";
    case 4096: return "ONHOLDPENDCONF";
    case 8192: return "ONHOLDPENDTRANSFER";
    case 16384: return "DISCONNECTED";
    case 32768: return "UNKNOWN";
    case 10001: return "HANGUP";
    default: return "UNKNOWN2";
    }
}

bool LineHasActiveCall(HvEngine& e, std::int32_t lineId) {
    const LineState* line = e.Line(lineId);
    return line && line->hCall != 0;
}

namespace {

// d counts from 1, hence the d - 1 index. Zero or a number above kMaxIvrDevices is only traced,
// and a negative one gets an extra trace line.
void ShowLineState(HvEngine& e, std::int32_t lineId, std::int32_t d, const std::string& text) {
    if (d < 0) e.TraceLog(1, lineId, "state not set as iIvrDev=" + N(d) + ", " + text);
    if (d >= 1 && d <= kMaxIvrDevices) {
        e.ivrDevState[d - 1].sStateDisplayed = text;
        if (e.iLineDevicesControlled <= 8 && e.display) e.display->ShowLineStatus(d, text);
    }
    e.TraceLog(3, lineId, "state " + text);
}

} // namespace

void SetLineStateDisplay(HvEngine& e, std::int32_t lineId, const std::string& text) {
    const LineState* line = e.Line(lineId);
    // An unknown line passes 0, so its text is traced but not stored or shown.
    ShowLineState(e, lineId, line ? line->iIvrDev : 0, text);
}

void SetLineStateDisplay(LineContext& c, const std::string& text) {
    ShowLineState(c.e, c.lineId, c.line.iIvrDev, text);
}

} // namespace engine
