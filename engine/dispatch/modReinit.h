#pragma once
// Making a line ready for the next call once its call has ended, and what
// the engine does when the control reports a line unavailable.
#include <cstdint>

namespace engine {

class HvEngine;
struct LineContext;

// Starts the after-hang-up script when one is pending; otherwise takes a
// bridge to another line down (the other leg goes on on its HANGUP or IDLE
// path, or is hung up), resets the line's per-call fields, puts it in state
// 900, arms the after-call guard (9013) and shows "Waiting for a call...".
// Errors are logged; the steps done stay done.
void ReinitTelephonyAtIDLE(LineContext& c);

// Acts on [OnError] OnError_Unavailable: a log line, or with RESTART_HALVERN
// the engine's restart.
void OnError_Unavailable(HvEngine& e);

} // namespace engine
