#include "transfer/TransferRegistry.h"

#include <engine/HvEngine.h>

#include "dispatch/modHangup.h"
#include "dispatch/modPaths.h"
#include "dispatch/modRunModule.h"
#include "line/LineContext.h"
#include "line/LineMedia.h"
#include "line/modResultVars.h"

namespace engine {

namespace {

// The other leg of a bridge goes on on its HANGUP or else its IDLE path;
// true when it took one.
bool OtherLegTakesPath(LineContext& leg) {
    for (const char* trigger : {"HANGUP", "IDLE"}) {
        std::string word, arg;
        const std::int16_t next = FindNextHvm_TriggerString(leg, trigger, word, arg);
        if (next <= 0) continue;
        PlaySoundStop(leg);
        if (leg.line.iHvmIdx > 0) AppendRV(leg, leg.e.scripts.Hvm(leg.line.iHvmIdx).Title, "HANGUP");
        RunModule(leg, next, word, arg);
        return true;
    }
    return false;
}

// At a line's re-initialisation: the other leg of its conference, when it
// still names this line, is let go of and goes on on a path or is hung up.
void ConferenceLegAtReinit(LineContext& c) {
    const std::int32_t otherId = c.line.iConferenceOtherLegLid;
    if (otherId <= 0) return; // line 0 names no line
    LineState& other = c.e.lineState[otherId];
    const bool linked = other.iConferenceOtherLegLid == c.lineId;
    c.line.iConferenceOtherLegLid = -1;
    if (linked) other.iConferenceOtherLegLid = -1;
    // When the other leg goes on on a path, this idle line is still made
    // ready by the re-initialisation, so that it takes calls again. A partner
    // that names another line has moved on and is left alone.
    LineContext leg(c.e, other, otherId);
    if (linked && !OtherLegTakesPath(leg)) HangupCall(c.e, otherId, "2nd leg (reinit @ IDLE)");
}

} // namespace

void RegisterTransfer(ModuleRegistry& r) {
    r.Register(TransferCallModuleType());
    r.AddReinitHook(ConferenceLegAtReinit);
}

} // namespace engine
