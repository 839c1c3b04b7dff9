#pragma once
// The start of the script loaded for a line's device on a call: the start
// module, the line's current script, and the call-start result variables.
#include <cstdint>
#include <string>

namespace engine {

class HvEngine;
struct LineContext;

// 0 after the start module was handed to the module runner (its result);
// -1 no device, -2 the device's script failed to load (the call is dropped),
// -3 no script selected for the device.
std::int16_t StartLoadedHvs(LineContext& c);
// Seeds the call-start variables and takes the call-start copies of the lists.
void StartLoadedHvs_InitLineState(LineContext& c, const std::string& startTime);

} // namespace engine
