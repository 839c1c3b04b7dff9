#pragma once
// Time-out paths: when a module waits for the caller, its state arms the line
// timer with the module's own time-out (on {timeout <seconds>} goto [...],
// event 9002) or, without one, with the default event and time of the kind of
// wait.
#include <cstdint>

namespace engine {

class HvEngine;
struct LineContext;

// The seconds of the current module's time-out line, or -1 when it has none
// (or the line cannot be read: a WARN line says so). Sets no timer.
std::int16_t FindTimeoutPath(LineContext& c);
// Arms eventCode with the module's time-out (raised to minimumSeconds);
// -1 and no timer when the module has no time-out line.
std::int16_t ArmTimeoutPathTimer(LineContext& c, std::int16_t eventCode, std::int16_t minimumSeconds);
// The path time-out, else the default of each kind of wait; the seconds armed.
std::int16_t ArmTimeoutPathTimer_Hangup(LineContext& c);
std::int16_t ArmTimeoutPathTimer_RecMax(LineContext& c);
std::int16_t ArmTimeoutPathTimer_AwaitAnswer(LineContext& c);
std::int16_t ArmTimeoutPathTimer_EnterData(LineContext& c);
// After a message: the replay (9005, returns the pause) or the hang-up
// time-out (9001 after 10 s, returns -1).
std::int16_t ReplaySettings_Get(LineContext& c);
// The talk-time limit of a three-way call (9001); returns the seconds.
std::int16_t Set3WayMaxTalkTimeTimer(LineContext& c);

} // namespace engine
