#pragma once
// A line's call as every floor above sees it: the names of its call states,
// whether it has a call, and its status text.
#include <cstdint>
#include <string>

namespace engine {

class HvEngine;
struct LineContext;

// The telephony call states a line's lCallState is tested against.
constexpr std::int32_t kCallIdle = 1;
constexpr std::int32_t kCallDialing = 16;
constexpr std::int32_t kCallConnected = 256;

// The name of a call state: the telephony call-state names, "HANGUP" for
// this engine's 10001, "UNKNOWN2" for any other value.
std::string CallStateName(std::int32_t callState);

// True while the line has a call handle.
bool LineHasActiveCall(HvEngine& e, std::int32_t lineId);

// The one way to set a line's status text: kept in the device record and
// shown on the engine's display (the main window's grid) while 8 or fewer
// channels are open.
void SetLineStateDisplay(HvEngine& e, std::int32_t lineId, const std::string& text);
void SetLineStateDisplay(LineContext& c, const std::string& text);

} // namespace engine
