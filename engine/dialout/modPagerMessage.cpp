// The Pager Message module: one row into the dial-out queue that dials a
// numeric pager now; then the Success path (the Fail path when the row could
// not be queued and the module has one).
#include "dialout/DialListDb.h"
#include "dispatch/modPaths.h"
#include "line/CallFlowSupport.h"
#include <engine/HvEngine.h>
#include <hvcommon/HvClock.h>

#include "dialout/DialoutRegistry.h"
#include "line/LineContext.h"

namespace engine {

namespace {

void StartModule_PagerMessage(LineContext& c, std::int16_t hvmIdx) {
    const auto& m = c.e.scripts.Hvm(hvmIdx);
    c.ShowStatus("[" + m.Title + "] Send Pager Message");
    hvcommon::CallQueRow row;
    row.PhoneNumber = c.Substitute(m.PagerTelNbr);
    row.ActivateTime = QueueTimeOf(hvcommon::Clock::Now());
    row.DayTimeStart = 1;
    row.DayTimeStop = 2359;
    row.DaysCallAllowed = "MoTuWeThFrSaSu";
    row.LineSelection = c.Substitute(m.PagerLineSelection);
    row.Priority = 1;
    row.AnnounceMessage = c.Substitute(m.PagerMessage);
    row.Script = "DIAL_PAGER_NUMERIC";
    row.OnAnswerMachine = "DIAL_PAGER_NUMERIC";
    row.AnswerTimeout = 60;
    row.CallRetriesLeft = 4;
    row.DelayBetweenRetries = 2;
    std::string failed;
    if (row.PhoneNumber.empty()) {
        failed = "no number to call";
        c.e.TraceLogError(c.lineId, "Pager Message [" + m.Title + "]: " + failed);
    } else {
        failed = DialListDb_QueueCall(c.e, row);
    }
    // A call that was not queued takes the Fail path when there is one.
    TakeFailPathElseSuccess(c, !failed.empty(), "Success path from Send Voice Message not defined.");
}

} // namespace

ModuleType PagerMessageModuleType() {
    return {.name = hvcommon::ModuleTypeName(hvcommon::ModuleKind::PagerMessage),
            .frame = ModuleFrame::Immediate,
            .start = StartModule_PagerMessage};
}

} // namespace engine
