#pragma once
// The module runner: starts one module of a line's script. It records the
// module as the line's current one, does the type's start work and leaves the
// line in that type's waiting state; a module that finishes at once chooses
// its path and runs the next module itself, at most ten in a row (the
// eleventh starts 0.1 s later through event 9800).
#include <cstdint>
#include <string>

namespace engine {

struct LineContext;

// Module number that returns from the current sub-script.
constexpr std::int16_t kReturnFromSubscript = 31000;
// Modules that finish at once which run as one nested chain.
constexpr std::int16_t kImmediateModulesInRowMax = 10;

// 0 when the module was started or handed on; -1 when refused (the line is
// hanging up, or the control was shut down while the event loop was served
// before the start), not a known type, or the start failed.
std::int16_t RunModule(LineContext& c, std::int16_t iModuleIdx, const std::string& sDestKind,
                       const std::string& sDestParam);

} // namespace engine
