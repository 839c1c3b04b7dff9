#pragma once
// The Play module at work. The module runner starts it (StartModule_Play,
// declared with the other starts): keys typed ahead during the module change
// are offered first; when none leaves the module, the line enters state 1100,
// the module's in-play keys are collected and sound slot 1 is played.
//
//   1100 LsPlayMsg          the sound is playing (also during each replay)
//   1101 LsPlayMsgFinished  the sound has ended; waiting for a key, the
//                           replay timer or the time-out
//
// Either state leaves through a path named by the event (an event name longer
// than one character) or a key; 1101 also through the time-out path. Keys
// bound to play actions (on {6} goto [PLAY ACTION - Jump Forward]) are given
// to the control with each play, which acts on them itself.
#include <cstdint>

namespace engine {

class HvEngine;
struct LineContext;
struct LineEvent;

void LsPlayMsg(LineContext& c, const LineEvent& ev);
void LsPlayMsgFinished(LineContext& c, const LineEvent& ev);

// Reads the key-action paths of the line's module into the line's key table
// (entries 1 to 25, in the order of the key-action names); returns the number
// of keys found, also kept as the count of keys enabled for the control.
std::int32_t CheckForAnyPlayActionsAndSetkeysIfNecessary(LineContext& c);

} // namespace engine
