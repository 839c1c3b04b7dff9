#pragma once
// Joining and parting two channels of the boards on their time-slot bus,
// for CommandLink's Bridge_Connect and Bridge_Disconnect. A channel is a
// board device name (one holding "dxx" or "dti") or a line id, whose
// device gives its network interface, or its voice device when it has none.
// Two channels that are lines' devices are bridged as the transfers bridge
// two lines (line/modBusBridge.h): both marked bridged with each other,
// so that the hang-up or re-initialisation of either takes the bridge down.
#include <string>

namespace engine {

class HvEngine;

// Routes the two channels to each other both ways (the control's TsRoute;
// for two lines, TwoCalls_Bridge, which first takes either out of a bridge
// with a third line); the control's answer, or "" after an error (then the
// control is not called).
std::string Bridge_Connect(HvEngine& e, const std::string& vChannel1, const std::string& vChannel2);
// Takes the two apart again (TsReset); a second channel that names "-1"
// resets the first one alone. A line bridged with the second channel (or,
// when that is "-1", with any line) is parted with TwoCalls_Unbridge, which
// puts both lines back on their own channels.
std::string Bridge_Disconnect(HvEngine& e, const std::string& vChannel1, const std::string& vChannel2);

} // namespace engine
