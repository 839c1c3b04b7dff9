#pragma once
// Dial-and-conference (Transfer Call types 31 to 33): the second call placed
// on a free line of the module's line list while the caller waits, the
// waiting states of the caller's line (1921) and of the outgoing leg (1922),
// and the bridge of the two lines once the second call is answered (or at
// once, for a blind one).
#include <cstdint>
#include <string>

#include "dispatch/modScriptEventCode.h"
#include "line/LineContext.h"

namespace engine {

// Places the second call for the caller's line c (its current module is the
// Transfer Call module) to the destination, with the options text.
void XferDialAndConference(LineContext& c, const std::string& destination, const std::string& options);

void LsXfer_6_dc_WaitOutcomeOutgoingCall_OutLeg(LineContext& c, const LineEvent& ev);
// Also called by the outgoing leg's handlers, for the caller's line, with
// what happened on the second call.
void LsXfer_6_dc_WaitOutcomeOutgoingCall_InLeg(LineContext& c, const LineEvent& ev);

// The call-progress option word and its description of the module's
// iXferBridgeCallsWhen (0 to 6; another value: "CONNECT_IMMEDIATELY", "").
struct BridgeWhen {
    const char* option;
    const char* description;
};
BridgeWhen BridgeCallsWhen(std::int16_t value);

// The module's line list: the lines of the file it names, each as a
// "<LineId>" tag, or the text itself.
std::string SecondLegLineList(const std::string& field);

} // namespace engine
