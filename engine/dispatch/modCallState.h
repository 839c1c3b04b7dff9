#pragma once
// The handler of the control's call-state event: where a call's life begins
// (offered: the answer decision; connected: the script starts) and ends
// (disconnected: event 9250 for the line's state; idle: the call's logs, the
// after-hang-up script and, 0.3 s later, the line's re-initialisation).
#include <cstdint>
#include <string>

namespace engine {

class HvEngine;
struct LineContext;

void TW__LineEvCallState(HvEngine& e, std::int16_t lineId, std::int32_t hDevice, std::int32_t callState,
                         std::int32_t lParam2, std::int32_t lParam3);
void LineEvCallState_Connected(LineContext& c, std::int32_t hDevice, std::int32_t callState, std::int32_t lParam2,
                               std::int32_t lParam3);
// An outbound call was answered.
void LineEvCallState_OutgoingCallWasAnswered(LineContext& c, std::int32_t hDevice, std::int32_t callState,
                                             std::int32_t lParam2, std::int32_t lParam3);

} // namespace engine
