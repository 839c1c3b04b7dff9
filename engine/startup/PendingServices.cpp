#include "startup/PendingServices.h"

#include "dispatch/modScriptEventCode.h"
#include <engine/HvEngine.h>

namespace engine {

namespace pending {

namespace {
void NotYet(HvEngine& e, const std::string& what) { e.TraceLog(1, 0, "init  " + what + " not available yet"); }
} // namespace

void DialListInit(HvEngine& e) { NotYet(e, "DialListInit: dial-out queue"); }

void DialoutProcessFailedDial(HvEngine& e, std::int32_t lineId, const std::string& result, const std::string& note) {
    e.TraceLog(1, lineId, "dial  DialoutProcessFailedDial not available yet (" + result + ", " + note + ")");
}

void MoveToFile_LineStateDialout(HvEngine& e, std::int32_t lineId, const std::string& result) {
    e.TraceLog(1, lineId, "dial  MoveToFile_LineStateDialout not available yet (" + result + ")");
}

void SendPagerNumericMessage(HvEngine& e, std::int32_t lineId) {
    e.TraceLog(1, lineId, "dial  SendPagerNumericMessage not available yet");
}

void SendPagerPetMessage(HvEngine& e, std::int32_t lineId) {
    e.TraceLog(1, lineId, "dial  SendPagerPetMessage not available yet");
}

} // namespace pending

} // namespace engine
