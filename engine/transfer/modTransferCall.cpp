// The Transfer Call module: its start waits for the line to be ready to
// begin the transfer (0.4 s, or 2 s after another Transfer Call module) in
// state 1901; the transfer's states are in transfer/.
#include <engine/HvEngine.h>

#include "line/CallFlowSupport.h"
#include "line/LineCodes.h"
#include "line/LineContext.h"
#include "transfer/TransferRegistry.h"
#include "transfer/modAnnouncedTransfer.h"
#include "transfer/modConference.h"
#include "transfer/modDialAndConference.h"
#include "transfer/modHookFlashTransfer.h"

namespace engine {

namespace {

// The module index is not needed here, as the transfer reads it from the line's iHvmIdx when it
// begins.
void StartModule_TransferCall(LineContext& c, std::int16_t) {
    // Nothing is dialed yet: LsXfer_1_Start begins the transfer when this timer's event arrives.
    // Until then, an event whose name has a path can still take the line out of the module.
    c.SetTimer(callflow::Same(c.line.strPreviousModuleType, "Transfer Call") ? 2.0f : 0.4f,
               ev::TIMEOUT_READYTOBEGINTRANSFER);
    c.line.iState = st::XFER_1_START;
}

} // namespace

// Describes the module to the dispatcher: the start function runs first, and the state table then
// names the handler for a line's events.
ModuleType TransferCallModuleType() {
    ModuleType t{.name = hvcommon::ModuleTypeName(hvcommon::ModuleKind::TransferCall),
                 .frame = ModuleFrame::Media,
                 .afterHangupReason = "Transfer module start but strWorkingModeScript=AfterHangupRun",
                 .answerFailedReason = "Run module 9080",
                 .start = StartModule_TransferCall};
    // Handlers pass control on by setting iState, so a new transfer state needs an entry here to
    // be paired with its handler. The in-leg and out-leg states are listed separately because the
    // caller's line and the second line of a dial-and-conference wait in states of their own.
    t.states = {
        {st::XFER_1_START, engine::LsXfer_1_Start},
        {st::XFER_2_ON_END_HOOK1_PLAY_DEST_NBR, engine::LsXfer_2_OnEndHook1PlayDestNbr},
        {st::XFER_3_AFTER_DIAL_DEST_NBR, engine::LsXfer_3_AfterDialDestNbrWaitForCallProgInfo},
        {st::XFER_4_PLAY_ANN, engine::LsXfer_4_PlayAnn},
        {st::XFER_5A, engine::LsXfer_5A},
        {st::XFER_5B, engine::LsXfer_5B},
        {st::XFER_4_PLAY_ANN_DC_OUT_LEG, engine::LsXfer_4_PlayAnn_DC_OutLeg},
        {st::XFER_8_WAIT_END_CALL_IN_LEG, engine::LsXfer_8_WaitEndCall_InLeg},
        {st::XFER_8_WAIT_END_CALL_OUT_LEG, engine::LsXfer_8_WaitEndCall_OutLeg},
        {st::XFER_6_DC_WAIT_OUTCOME_IN_LEG, engine::LsXfer_6_dc_WaitOutcomeOutgoingCall_InLeg},
        {st::XFER_6_DC_WAIT_OUTCOME_OUT_LEG, engine::LsXfer_6_dc_WaitOutcomeOutgoingCall_OutLeg},
    };
    return t;
}

} // namespace engine
