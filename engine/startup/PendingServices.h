#pragma once
// Services that start-up, shutdown and the channel opening call in other
// subsystems of the engine which are not built yet. Each one says in the trace
// log that it is not available and answers with the failure its callers
// expect; the owning subsystem replaces it.
#include <cstdint>
#include <string>

namespace engine {

class HvEngine;

namespace pending {

// Used by the script start, paths, gosub, timers, result variables and
// substitution (placeholders in PendingCallFlowScript.cpp).
// Designer shell: the script open-file dialog (empty: cancelled).
std::string SelectFile_Script(HvEngine& e, const std::string& startPath);

} // namespace pending

} // namespace engine
