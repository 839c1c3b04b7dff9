#pragma once
// The handling that every line state shares and the module change (6001).
#include <cstdint>
#include <string>

namespace engine {

struct LineContext;
struct LineEvent;

// What every state does with an event it does not handle itself:
// disconnects, busy, the hang-up time-out and the remote disconnect hang up,
// the re-initialisation time-out re-initialises the line, the global
// end-of-call key hangs up.
void LsDefaultHandlers(LineContext& c, const LineEvent& ev);
// State 6001: a module change is in progress; keys are kept as typed ahead.
void LsModuleTransition(LineContext& c, const LineEvent& ev);
// True when the key is the global end-of-call key ([PBX] HangupOnDtmf),
// compared without regard to case; an empty setting matches no key.
bool IsEndOfCallKey(const LineContext& c, char key);

} // namespace engine
