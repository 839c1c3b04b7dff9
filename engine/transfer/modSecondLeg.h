#pragma once
// The line that places the second call of a dial-and-conference: found among
// the free lines of the module's line list and reserved, the call placed on
// it through the control, and the reservation given back when the control
// refuses the call.
#include <cstdint>
#include <string>

class HvEngine;

namespace engine {

// A free line for the second call of the caller's line: a line other than the
// caller's, waiting for a call, allowed to dial out and ready to (its guard
// time after its last call has passed), and named in the line list when the
// list holds "<LineId>n</LineId>" tags (an empty list allows every line). The
// line found is reserved (iDialoutReadyToDialout 2). -1 when none is free.
std::int32_t FindFreeLineForSecondLeg(HvEngine& e, std::int32_t callerLine, const std::string& lineList);

// Places the second call on the reserved line through the control's
// LineMakeCall (a 60 s answer time-out): "" or the control's error text.
std::string PlaceSecondLegCall(HvEngine& e, std::int32_t leg, const std::string& number, const std::string& option,
                               const std::string& callerId, const std::string& options);

// A second call the control refused: the line is no longer reserved or
// dialling, and is ready for dial-out and transfers again.
void ReleaseSecondLeg(HvEngine& e, std::int32_t leg);

} // namespace engine
