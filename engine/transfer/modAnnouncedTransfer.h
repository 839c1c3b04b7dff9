#pragma once
// Announced transfers: the announcement to the called party and its answer
// ("1" accepts, another key refuses), on the caller's own line for the PBX
// types 13 and 23 (state 1904), on the outgoing leg of a dial-and-conference
// (state 1907), where a monitored type plays the module's message as a
// signal message, held back until the called party's trigger key when the
// options name one.
#include "dispatch/modScriptEventCode.h"
#include "line/LineContext.h"

namespace engine {

void LsXfer_4_PlayAnn(LineContext& c, const LineEvent& ev);
void LsXfer_4_PlayAnn_DC_OutLeg(LineContext& c, const LineEvent& ev);

} // namespace engine
