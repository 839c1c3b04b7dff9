/*
 * Gives three module types a start that does no work of its own: a warning goes to the log and the
 * call leaves at once by the path for outcome 0. Nothing here waits for an event, so the call flow
 * moves on within the start itself.
 */
#include <engine/modModuleStarts.h>

#include <string>

#include <engine/HvEngine.h>
#include <engine/PendingServices.h>
#include <engine/modAnswer.h>
#include <engine/modCallState.h>
#include <engine/modGosub.h>
#include <engine/modHangup.h>
#include <engine/modPaths.h>
#include <engine/modResultLogs.h>
#include <engine/modResultVars.h>
#include <engine/modRunModule.h>
#include <engine/modRvReplace.h>
#include <engine/modScriptEventCode.h>
#include <engine/modScriptStart.h>
#include <engine/modTimers.h>
#include <engine/zkTel1Events.h>

namespace {

std::string Title(HvEngine& e, std::int16_t hvmIdx) { return e.scripts.Hvm(hvmIdx).Title; }

// The title in brackets tells which module of the script was reached, since several can share one
// type.
void NotAvailable(HvEngine& e, std::int32_t lineId, std::int16_t hvmIdx, const std::string& type) {
    e.TraceLog(1, lineId, "WARN  " + type + " module not available yet ([" + Title(e, hvmIdx) + "])");
}

} // namespace

void StartModule_SendEmail(HvEngine& e, std::int32_t lineId, std::int16_t hvmIdx) {
    NotAvailable(e, lineId, hvmIdx, "Send Email");
    // Written before the path is taken, so the variable is there for whatever runs next; a module
    // titled Notify sets Notify_SendResult.
    AppendRV(e, lineId, Title(e, hvmIdx) + "_SendResult", "Send Email module not available");
    GoDownSuccessFailPath(e, lineId, 0);
}

void StartModule_PhoneMessage(HvEngine& e, std::int32_t lineId, std::int16_t hvmIdx) {
    NotAvailable(e, lineId, hvmIdx, "Phone Message");
    GoDownSuccessFailPath(e, lineId, 0);
}

void StartModule_PagerMessage(HvEngine& e, std::int32_t lineId, std::int16_t hvmIdx) {
    NotAvailable(e, lineId, hvmIdx, "Pager Message");
    GoDownSuccessFailPath(e, lineId, 0);
}
