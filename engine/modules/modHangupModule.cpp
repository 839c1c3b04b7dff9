// The Hangup the Call module: shows it and hangs the call up.
#include <engine/HvEngine.h>

#include "line/LineContext.h"
#include "modules/BuiltInModules.h"

namespace engine {

namespace {

void StartModule_Hangup(LineContext& c, std::int16_t hvmIdx) {
    c.ShowStatus("[" + c.e.scripts.Hvm(hvmIdx).Title + "] Hangup Call");
    c.Hangup("Hangup Module");
}

} // namespace

ModuleType HangupModuleType() {
    return {.name = hvcommon::ModuleTypeName(hvcommon::ModuleKind::HangupCall),
            .frame = ModuleFrame::Plain,
            .start = StartModule_Hangup};
}

} // namespace engine
