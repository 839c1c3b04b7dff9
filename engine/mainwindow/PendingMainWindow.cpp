// Placeholders for the services that the main window, its timers and its
// tray menu call in subsystems that are not built yet. Each one writes that
// it is not available; the owning subsystem replaces it.
#include "startup/PendingServices.h"

#include <engine/HvEngine.h>

namespace engine {

namespace pending {

namespace {
void NotAvailable(HvEngine& e, std::int32_t lineId, int level, const std::string& what) {
    e.TraceLog(level, lineId, "      " + what + " not available yet");
}
} // namespace

// The ticks run ten times a second: their lines are at the detail level.

void DoStartAnyPossibleOutDials_ADO(HvEngine& e, std::int32_t& result) {
    NotAvailable(e, -1, 12, "DoStartAnyPossibleOutDials_ADO");
    result = 0;
}
void StartAnyPossibleOutDials_MSAccess(HvEngine& e) { NotAvailable(e, -1, 12, "StartAnyPossibleOutDials_MSAccess"); }
void DialListLoadNewFiles(HvEngine& e) { NotAvailable(e, -1, 12, "DialListLoadNewFiles"); }
void CheckNextLine(HvEngine& e) { NotAvailable(e, -1, 5, "CheckNextLine"); }
void cnCallQueADO_Close(HvEngine& e) { NotAvailable(e, -1, 5, "cnCallQueADO.Close"); }
void rsCallQueADO_Close(HvEngine& e) { NotAvailable(e, -1, 5, "rsCallQueADO.Close"); }

} // namespace pending

} // namespace engine
