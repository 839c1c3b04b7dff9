// The Transfer Call module: its start waits for the line to be ready to
// begin the transfer (0.4 s, or 2 s after another Transfer Call module) in
// state 1901. The transfer's own states are not built yet: each says so and
// takes the default handling.
#include "dispatch/modTimers.h"
#include <engine/HvEngine.h>

#include "dispatch/CallFlowSupport.h"
#include "dispatch/LineCodes.h"
#include "dispatch/LineContext.h"
#include "dispatch/modDefaultHandlers.h"
#include "modules/BuiltInModules.h"

namespace engine {

namespace {

void StartModule_TransferCall(LineContext& c, std::int16_t) {
    TimerSet(c.e, c.lineId, callflow::Same(c.line.strPreviousModuleType, "Transfer Call") ? 2.0f : 0.4f,
             ev::TIMEOUT_READYTOBEGINTRANSFER);
    c.line.iState = st::XFER_1_START;
}

} // namespace

ModuleType TransferCallModuleType() {
    ModuleType t{.name = "Transfer Call",
                 .frame = ModuleFrame::Media,
                 .afterHangupReason = "Transfer module start but strWorkingModeScript=AfterHangupRun",
                 .answerFailedReason = "Run module 9080",
                 .start = StartModule_TransferCall};
    for (const std::int32_t s :
         {st::XFER_1_START, st::XFER_2_ON_END_HOOK1_PLAY_DEST_NBR, st::XFER_3_AFTER_DIAL_DEST_NBR, st::XFER_4_PLAY_ANN,
          st::XFER_5A, st::XFER_5B, st::XFER_4_PLAY_ANN_DC_OUT_LEG, st::XFER_8_WAIT_END_CALL_IN_LEG,
          st::XFER_8_WAIT_END_CALL_OUT_LEG, st::XFER_6_DC_WAIT_OUTCOME_IN_LEG, st::XFER_6_DC_WAIT_OUTCOME_OUT_LEG})
        t.states.push_back({s, LsNotBuiltYet});
    return t;
}

} // namespace engine
