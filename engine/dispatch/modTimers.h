#pragma once
// The per-line event timers: one countdown per line in ticks of the 96 ms
// line timer (one tick stands for a tenth of a second); when it runs out it
// raises its line event through the event entry as if the telephony control
// had reported it; the names of the line event codes. The timers' tables
// (TimerLibState) are in LineTables.h.
#include <cstdint>
#include <string>

namespace engine {

class HvEngine;

// Resets the timers of the opened lines and sets and enables the periodic
// timers' intervals.
void TimerLib_Init(HvEngine& e);
// One tick of the 96 ms line timer.
void TimerTick(HvEngine& e);
// One tick of the forward timer: the registered timer-tick hooks.
void ForwardTimerTick(HvEngine& e);
// Starts the line's timer, replacing a pending one (see the guards in the
// source). 0 seconds raises the event at once, except for the poll event
// (9007), which is armed for one tick instead, so that a poll never re-arms
// itself from inside itself; a positive time below one tick is one tick.
void TimerSet(HvEngine& e, std::int32_t lineId, float seconds, std::int16_t eventCode);
// Stops the line's timer unless a guarded event is pending and the clear is
// not forced.
void TimerClear(HvEngine& e, std::int32_t lineId, bool bForceClear);
// The name of a line event code.
std::string EventCodeName(std::int16_t code);

} // namespace engine
