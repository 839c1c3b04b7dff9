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

std::string VmEntryModuleForLine(HvEngine& e, std::int32_t lineId) {
    NotYet(e, lineId, "VmEntryModuleForLine: the voicemail system");
    return "Error: voicemail not available";
}

std::string RunVmModule(HvEngine& e, std::int32_t lineId, const std::string& destKind, const std::string&,
                        const std::string&) {
    NotYet(e, lineId, "RunVmModule (" + destKind + "): the voicemail system");
    HangupCall(e, lineId, "voicemail not available");
    return "Error: voicemail not available";
}

void VmbLoadArrayLoadXML(HvEngine& e) { NotYet(e, 0, "VmbLoadArrayLoadXML: the voicemail box list"); }

void VmMsgDelete(HvEngine& e, std::int32_t lineId) { NotYet(e, lineId, "VmMsgDelete: the voicemail messages"); }

std::string SelectFile_Script(HvEngine& e, const std::string&) {
    NotYet(e, 0, "SelectFile_Script: the script file dialog");
    return "";
}

} // namespace pending

} // namespace engine
