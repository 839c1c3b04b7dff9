#include <engine/HvEngine.h>

#include "line/CallFlowSupport.h"
#include "line/LineContext.h"
#include "line/ModuleRegistry.h"
#include "startup/modScriptReload.h"

namespace engine {

namespace {

// At a hang-up the line's device loads its script again when it changed.
void ReloadScriptAtHangup(LineContext& c) {
    if (c.line.iIvrDev == -1) return; // the channel was closed
    IvrDevState* dev = &c.e.ivrDevState[c.line.iIvrDev - 1];
    std::int16_t ask = 0;
    const std::int16_t result = LoadHvsForIvrDev(c.e, dev->strScriptFile, c.line.iIvrDev, ask);
    if (result < 0)
        c.e.TraceLogError(c.lineId,
                          "      Loading Hvs err=" + callflow::N(result) + ", file=[" + dev->strScriptFile +
                              "], device=" + callflow::N(c.line.iIvrDev));
}

} // namespace

void RegisterStartup(ModuleRegistry& r) { r.AddHangupHook(ReloadScriptAtHangup); }

} // namespace engine
