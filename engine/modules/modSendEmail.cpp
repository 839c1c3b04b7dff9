// The Send Email module (its queue is not built yet): says so, stores that
// the mail was not sent and takes the Fail path.
#include "dispatch/modPaths.h"
#include "dispatch/modResultVars.h"
#include <engine/HvEngine.h>

#include "dispatch/LineCodes.h"
#include "dispatch/LineContext.h"
#include "dispatch/modDefaultHandlers.h"
#include "modules/BuiltInModules.h"

namespace engine {

namespace {

void StartModule_SendEmail(LineContext& c, std::int16_t hvmIdx) {
    LogModuleNotAvailable(c, hvmIdx, "Send Email");
    AppendRV(c.e, c.lineId, c.e.scripts.Hvm(hvmIdx).Title + "_SendResult", "Send Email module not available");
    GoDownSuccessFailPath(c.e, c.lineId, 0);
}

} // namespace

ModuleType SendEmailModuleType() {
    return {.name = "Send Email",
            .frame = ModuleFrame::Immediate,
            .start = StartModule_SendEmail,
            .states = {{st::EMAIL, LsNotBuiltYet}}};
}

} // namespace engine
