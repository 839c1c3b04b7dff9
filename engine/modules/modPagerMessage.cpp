// The Pager Message module (not built yet): says so and takes the Fail path.
#include "dispatch/modPaths.h"
#include "dispatch/modResultVars.h"
#include <engine/HvEngine.h>

#include "dispatch/LineCodes.h"
#include "dispatch/LineContext.h"
#include "dispatch/modDefaultHandlers.h"
#include "modules/BuiltInModules.h"

namespace engine {

namespace {

void StartModule_PagerMessage(LineContext& c, std::int16_t hvmIdx) {
    LogModuleNotAvailable(c, hvmIdx, "Pager Message");
    GoDownSuccessFailPath(c.e, c.lineId, 0);
}

} // namespace

ModuleType PagerMessageModuleType() {
    return {.name = "Pager Message", .frame = ModuleFrame::Immediate, .start = StartModule_PagerMessage};
}

} // namespace engine
