#pragma once
// The line states in which no module runs: waiting for a call (900), the
// end-of-call message (901), a call handed off (5100) and the capture of
// in-band digits at the start of a call (4100); the reset when a call's
// first script is about to start; the reply trigger of the telephony
// interface.
#include <cstdint>
#include <string>

namespace engine {

class HvEngine;
struct LineContext;
struct LineEvent;

void LsAwaitingCalls(LineContext& c, const LineEvent& ev);
void LsEndOfCall(LineContext& c, const LineEvent& ev);
void LsHandedOff(LineContext& c, const LineEvent& ev);
void LsIndialSignalCapture(LineContext& c, const LineEvent& ev);

void ResetOnStartOfFirstScriptOffCall(LineContext& c);

void TapiCbTrigSet(LineContext& c, std::int32_t requestId, std::int32_t eventCode);
void TapiCbTrigClear(LineContext& c);

} // namespace engine
