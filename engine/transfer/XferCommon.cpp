/*
 * Holds the small steps that the transfer handlers build on: an event is traced and sifted for
 * stale call-progress reports, a destination text becomes digits for the control to dial, and the
 * outcome picks the module's next path. Lookups of a module, a path or the other leg answer null,
 * 0 or -1 when there is none, and callers test for that. Besides stored results, what lasts
 * between calls is the clock's pair of statics and the line's iXferCallProgressAwaited.
 */
#include "transfer/XferCommon.h"

#include "dispatch/modPaths.h"
#include "dispatch/modRunModule.h"
#include "dispatch/modTimers.h"
#include "line/CallFlowSupport.h"
#include "line/modRvReplace.h"
#include <engine/HvEngine.h>
#include <hvcommon/HvClock.h>
#include <zktel/DzkTel.h>

namespace engine {

using callflow::N;
using callflow::Same;

const char* XferTypeDisplayWords(std::int16_t type) {
    switch (type) {
    case XT_HOOK_BLIND: return "] Blind Hookflash Transfer to ";
    case XT_HOOK_MONITORED: return "] Monitored Hookflash Transfer to ";
    case XT_HOOK_ANNOUNCED: return "] Announced Hookflash Transfer to ";
    case XT_3WAY_BLIND: return "] Blind 3-Way Conference to ";
    case XT_3WAY_MONITORED: return "] Monitored 3-Way Conference to ";
    case XT_3WAY_ANNOUNCED: return "] Announced 3-Way Conference to ";
    case XT_DC_BLIND: return "] Blind Dial and Connect to ";
    case XT_DC_MONITORED: return "] Monitored Dial and Connect to ";
    case XT_DC_ANNOUNCED: return "] Announced Dial and Connect to ";
    default: return "";
    }
}

const hvcommon::ScriptStore::Module* XferModule(HvEngine& e, const LineState& line) {
    // Module indexes count from 1 to kMaxHvm, so 0 and anything outside that range must be stopped
    // before Hvm() is asked. The pointer returned belongs to the script store.
    if (line.iHvmIdx < 1 || line.iHvmIdx > hvcommon::ScriptStore::kMaxHvm) return nullptr;
    return &e.scripts.Hvm(line.iHvmIdx);
}

std::int16_t XferTypeOf(HvEngine& e, const LineState& line) {
    const auto* m = XferModule(e, line);
    return m ? m->iXferType : std::int16_t{0};
}

std::string EventParams(const LineEvent& ev) {
    return "," + N(ev.lParam1) + "," + N(ev.lParam2) + "," + N(ev.lParam3) + "," + ev.sParam1 + "," + ev.sParam2 + "," +
        ev.sParam3;
}

void TraceEventFormA(LineContext& c, const char* tag, const LineEvent& ev) {
    c.e.TraceLog(3, c.lineId,
                 std::string(tag) + N(ev.code) + "(" + EventCodeName(static_cast<std::int16_t>(ev.code)) + ")," +
                     ev.name + EventParams(ev));
}

void TraceEventFormB(LineContext& c, const char* tag, const LineEvent& ev) {
    c.e.TraceLog(3, c.lineId, std::string(tag) + N(ev.code) + "," + ev.name + EventParams(ev));
}

std::string XferDial(LineContext& c, const std::string& digits, const std::string& option) {
    return c.e.zkTel1->Dial(c.lineId, 0, digits, option, 0, 0, "", "");
}

// Order is kept: "12w,3#" gives "123#" with "w," as the dropped part. The dropped characters are
// appended, so the caller passes in an empty string, or null when it does not need them.
std::string DialCharactersOnly(const std::string& value, std::string* dropped) {
    std::string out;
    for (const char ch : value) {
        const bool dial =
            (ch >= '0' && ch <= '9') || ch == '*' || ch == '#' || (ch >= 'A' && ch <= 'D') || (ch >= 'a' && ch <= 'd');
        if (dial)
            out += ch;
        else if (dropped)
            *dropped += ch;
    }
    return out;
}

std::string XferDestinationDigits(LineContext& c, const std::string& text) {
    std::string out;
    for (const RvPiece& piece : RvTokenPieces(text)) {
        if (!piece.token) {
            // Text written in the module passes unfiltered, so its pauses and flashes still work.
            // With "9," followed by a token whose value is "555-1234", the result is "9,5551234"
            // and the "-" is logged.
            out += piece.text;
            continue;
        }
        std::string dropped;
        out += DialCharactersOnly(RvTokenValue(c, piece.text), &dropped);
        if (!dropped.empty())
            c.e.TraceLog(2, c.lineId,
                         "xfer  characters that are no dial digits dropped from " + piece.text + ": [" + dropped + "]");
    }
    return out;
}

std::int16_t PathForWord(LineContext& c, const std::string& word, std::string& scriptWord, std::string& moduleWord) {
    if (word.empty()) return 0;
    const std::int16_t r = FindNextHvm_TriggerString(c, word, scriptWord, moduleWord);
    // A negative answer is folded into 0, so that callers can use the result directly as a
    // condition.
    return r > 0 ? r : std::int16_t{0};
}

bool RunSuccessFailPath(LineContext& c, bool success) {
    std::string scriptWord, moduleWord;
    const std::int16_t r = FindNextHvm_SuccessFail(c, success ? -1 : 0, scriptWord, moduleWord);
    if (r <= 0) return false;
    RunModule(c, r, scriptWord, moduleWord);
    return true;
}

void StoreTitleRv(LineContext& c, const std::string& value) {
    if (const auto* m = XferModule(c.e, c.line)) c.StoreResult(m->Title, value);
}

LineEvent EventFor(std::int32_t lineId, std::int32_t code, const std::string& name, const LineEvent* from) {
    LineEvent ev;
    // The copy comes first and the three fields are overwritten after it, so the parameters of the
    // source event survive under the new line, code and name.
    if (from) ev = *from;
    ev.lineId = lineId;
    ev.code = code;
    ev.name = name;
    return ev;
}

std::int32_t NamedLeg(const LineState& line) {
    return line.iConferenceOtherLegLid > 0 ? line.iConferenceOtherLegLid : -1;
}

std::int32_t LinkedLeg(HvEngine& e, const LineState& line, std::int32_t lineId) {
    const std::int32_t other = NamedLeg(line);
    if (other < 1 || other > kMaxLineId || other == lineId) return -1;
    const LineState* o = e.Line(other);
    return o && o->iConferenceOtherLegLid == lineId ? other : -1;
}

std::string TextBetween(const std::string& text, const std::string& start, const std::string& end) {
    const std::int32_t s = callflow::Find(text, start);
    if (s == 0) return "";
    // Find counts positions from 1 and gives 0 for no match. In "x<dtmf>5</dtmf>" the start marker
    // is at 2, so from is 8 and the end marker is at 9; substr(7, 1) then yields "5".
    const std::int32_t from = s + static_cast<std::int32_t>(start.size());
    const std::int32_t e = callflow::Find(from, text, end);
    if (e == 0) return "";
    return text.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(e - from));
}

std::int64_t XferMonotonicMs() {
    // Carried on at each wrap of the 32-bit count; read at least once in
    // 49 days by every transfer that compares with it.
    static std::uint32_t last = 0;
    static std::int64_t carried = 0;
    const auto now = static_cast<std::uint32_t>(hvcommon::Clock::TickCount());
    // A count lower than the last one means a wrap. If last was 4294967290 and now is 10, carried
    // grows by 4294967296 and the result is 16 ms later, not 49 days earlier.
    if (now < last) carried += std::int64_t{1} << 32;
    last = now;
    return carried + now;
}

bool IsUnawaitedCallProgress(LineContext& c, const LineEvent& ev) {
    if (ev.code != kCallProgressEventCode) return false;
    if (c.line.iXferCallProgressAwaited == 0) {
        c.e.TraceLog(3, c.lineId, "xfer  call-progress report not awaited by this transfer ignored: " + ev.name);
        return true;
    }
    // The report's last piece ends it; its other pieces came before.
    if (Same(ev.name, "TDX_CALLP")) c.line.iXferCallProgressAwaited = 0;
    return false;
}

} // namespace engine
