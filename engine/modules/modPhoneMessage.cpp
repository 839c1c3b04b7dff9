// The Phone Message module (not built yet): says so and takes the Fail path.
#include "dispatch/modPaths.h"
#include "dispatch/modResultVars.h"
#include <engine/HvEngine.h>

#include "dispatch/LineCodes.h"
#include "dispatch/LineContext.h"
#include "dispatch/modDefaultHandlers.h"
#include "modules/BuiltInModules.h"

namespace engine {

namespace {

void StartModule_PhoneMessage(LineContext& c, std::int16_t hvmIdx) {
    LogModuleNotAvailable(c, hvmIdx, "Phone Message");
    GoDownSuccessFailPath(c.e, c.lineId, 0);
}

} // namespace

ModuleType PhoneMessageModuleType() {
    return {.name = "Phone Message", .frame = ModuleFrame::Immediate, .start = StartModule_PhoneMessage};
}

} // namespace engine
