// The Hangup the Call module: shows it and hangs the call up.
#include "dispatch/modHangup.h"
#include <engine/HvEngine.h>
#include <engine/zkTel1Events.h>

#include "dispatch/LineContext.h"
#include "modules/BuiltInModules.h"

namespace engine {

namespace {

void StartModule_Hangup(LineContext& c, std::int16_t hvmIdx) {
    SetLineStateDisplay(c, "[" + c.e.scripts.Hvm(hvmIdx).Title + "] Hangup Call");
    HangupCall(c.e, c.lineId, "Hangup Module");
}

} // namespace

ModuleType HangupModuleType() {
    return {.name = hvcommon::ModuleTypeName(hvcommon::ModuleKind::HangupCall),
            .frame = ModuleFrame::Plain,
            .start = StartModule_Hangup};
}

} // namespace engine
