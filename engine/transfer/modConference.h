#pragma once
// A conference in progress and its end: the caller's line waits in state
// 1910 and, for a dial-and-conference, the outgoing leg in state 1911, until
// a party hangs up, a key with a path is pressed or the time limit runs out;
// then the bridge is taken down and the caller's line leaves the module by
// the path of what ended it.
#include "dispatch/modScriptEventCode.h"
#include "line/LineContext.h"

namespace engine {

void LsXfer_8_WaitEndCall_InLeg(LineContext& c, const LineEvent& ev);
void LsXfer_8_WaitEndCall_OutLeg(LineContext& c, const LineEvent& ev);

} // namespace engine
