// Services that the script start, the paths, gosub and return, the timers,
// the result variables and their substitution call in parts of the engine
// that are not built yet. Each says in the trace log that it is not available
// and answers with the failure its callers expect.
#include "dispatch/modHangup.h"
#include "startup/PendingServices.h"
#include <engine/HvEngine.h>

namespace engine {

namespace pending {

namespace {
void NotYet(HvEngine& e, std::int32_t lineId, const std::string& what) {
    e.TraceLog(1, lineId < 0 || lineId > kMaxLineId ? 0 : lineId, "WARN  " + what + " not available yet");
}
} // namespace

std::string SelectFile_Script(HvEngine& e, const std::string&) {
    NotYet(e, 0, "SelectFile_Script: the script file dialog");
    return "";
}

} // namespace pending

} // namespace engine
