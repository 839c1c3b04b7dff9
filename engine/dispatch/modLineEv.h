#pragma once
// Sending a digit string on a line as DTMF tones through the control's play.
#include <cstdint>
#include <string>

namespace engine {

class HvEngine;
struct LineContext;

// The end comes back as a play end (8001); an empty string raises 9602
// (EV_TAPI_GENERATE) at once, a refused play 8001 at once. Returns 0.
std::int32_t zkTel_GenerateDigits(LineContext& c, const std::string& digits);

} // namespace engine
