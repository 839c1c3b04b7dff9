#include "startup/PendingServices.h"

#include "dispatch/modScriptEventCode.h"
#include <engine/HvEngine.h>

namespace engine {

namespace pending {

namespace {
void NotYet(HvEngine& e, const std::string& what) { e.TraceLog(1, 0, "init  " + what + " not available yet"); }
} // namespace

void VmailLibInit(HvEngine& e) { NotYet(e, "VmailLibInit: voicemail boxes"); }

std::string EmailDbQueue_Init(HvEngine& e) {
    NotYet(e, "EmailDbQueue_Init: e-mail queue");
    return "EmailDbQueue_Init_Error not available yet";
}

std::string EmailDbQueue_Close(HvEngine& e) {
    e.TraceLog(1, 0, "exit  EmailDbQueue_Close: e-mail queue not available yet");
    return "EmailDbQueue_Close_Error not available yet";
}

} // namespace pending

} // namespace engine
