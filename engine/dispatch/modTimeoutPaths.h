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
std::int16_t FindTimeoutPath(HvEngine& e, std::int32_t lineId);
// Arms eventCode with the module's time-out (raised to minimumSeconds);
// -1 and no timer when the module has no time-out line.
std::int16_t ArmTimeoutPathTimer(HvEngine& e, std::int32_t lineId, std::int16_t eventCode, std::int16_t minimumSeconds);
// The path time-out, else the default of each kind of wait; the seconds armed.
std::int16_t ArmTimeoutPathTimer_Hangup(HvEngine& e, std::int32_t lineId);
std::int16_t ArmTimeoutPathTimer_RecMax(HvEngine& e, std::int32_t lineId);
std::int16_t ArmTimeoutPathTimer_AwaitAnswer(HvEngine& e, std::int32_t lineId);
std::int16_t ArmTimeoutPathTimer_EnterData(HvEngine& e, std::int32_t lineId);
// After a message: the replay (9005, returns the pause) or the hang-up
// time-out (9001 after 10 s, returns -1).
std::int16_t ReplaySettings_Get(LineContext& c);
// The talk-time limit of a three-way call (9001); returns the seconds.
std::int16_t Set3WayMaxTalkTimeTimer(HvEngine& e, std::int32_t lineId);

} // namespace engine
