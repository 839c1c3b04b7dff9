#pragma once
// Services that the engine calls in parts that are not built yet (defined in
// dispatch/PendingCallFlowScript.cpp). Each one says in the trace log that it
// is not available and answers with the failure its callers expect; the
// owning part replaces it.
#include <cstdint>
#include <string>

namespace engine {

class HvEngine;

namespace pending {

// Designer shell: the script open-file dialog (empty: cancelled).
std::string SelectFile_Script(HvEngine& e, const std::string& startPath);

} // namespace pending

} // namespace engine
