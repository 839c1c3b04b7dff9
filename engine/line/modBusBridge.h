#pragma once
// Two lines bridged on the bus, full duplex, and the bridge taken down
// again. Every caller that connects two lines or takes them apart goes
// through these two procedures (the transfer states, the hang-up, the
// re-initialisation after a call, the automation link's bridge commands), so
// that a bridge is always taken down on the bus before either line is
// re-initialised or given another call, and no line stays listening to the
// time slot of a line that has moved on.
#include <cstdint>
#include <string>

namespace engine {

class HvEngine;

// Connects the two lines' network devices full duplex over the bus (the
// control's TsRoute), stops what both play, marks both bridged with each
// other, sets the lines' links (the second names the first), their result
// variables TsRoutedTo and Conf_* (the _2 ones saved to the call's result
// log) and their status texts. A line bridged with a third line is taken
// apart from it first. The control's answer ("" or its error text); after
// an error of its own, "ERROR " and the error, and `failed` (when given) set.
std::string TwoCalls_Bridge(HvEngine& e, std::int32_t first, std::int32_t second, bool* failed = nullptr);

// Takes the line's bridge down on the bus when it has one (the control's
// TsReset with both lines' network devices, which puts each line back on
// its own voice channel) and clears the bridge marks and TsRoutedTo on both
// lines; the links between the lines are left as they are. Nothing is done
// for a line that is not bridged, so that a line that has moved on to
// another bridge keeps it. True when a bridge was taken down; `answer` (when
// given) gets the control's answer to the reset.
bool TwoCalls_Unbridge(HvEngine& e, std::int32_t lineId, const std::string& why, std::string* answer = nullptr);

// Whether the line is bridged, and with which line (-1 none).
std::int32_t BridgedWith(HvEngine& e, std::int32_t lineId);

} // namespace engine
