#pragma once
// The staged hang-up: the one way to end a call. HangupCall marks the line
// as hanging up (state 900, call state 10001), stops its media, takes a
// conference bridge down and hangs up the other leg, and arms the line drop
// on the line's timer (9102 after 1 s); the drop arms stage 2 (9101 after
// 2 s), which drops again, every 3 s, until the control reports the line
// idle and the re-initialisation replaces the pending timer. Once the
// control is shut down (HvEngine::bControlShutDown) a hang-up only writes its
// start line and that it was ignored.
#include <cstdint>
#include <string>

namespace engine {

class HvEngine;
struct LineContext;

// Never raises an error to its caller. The id form is the entry from outside
// the call flow (the registry's hang-up, the main window's events and timers,
// the dialler): a line id outside 0..2000 writes the procedure's error line
// and does nothing.
void HangupCall(HvEngine& e, std::int32_t lineId, const std::string& cause);
void HangupCall(LineContext& c, const std::string& cause);
// The share of the first stage and stage 2 (stage has no effect).
void HangupCall_Common(LineContext& c, std::int16_t stage);
// Event 9101: the line has not gone idle two seconds after the drop.
void HangupCallStage2(LineContext& c);
// Event 9102: drops the call on the control; a non-empty cause is passed
// as "<cause>" + cause + "</cause>" (and rewritten so).
void HangupCallLineDrop(LineContext& c, std::string& cause);

} // namespace engine
