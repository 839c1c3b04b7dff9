#pragma once
// Placing a call on a line: a queued call staged by a due-call search
// (DialOnLine), the free-line search of a caller that names the lines it may
// use (DialoutFindFreeLine, for the dial-and-conference transfer and the
// automation class), the line-selection texts, and the clearing of a line's
// dial-out fields.
//
// Another subsystem that places a call of its own on a line:
//   1. lineId = DialoutFindFreeLine(e, callerLine, selection)  (reserves it)
//   2. DialoutDialedFileAppend(e, number)  (dialout/modDialoutResults.h)
//   3. e.zkTel1->LineMakeCall(lineId, 0, number, option, ...)
//   4. the outcome arrives on that line as events (TDX_CALLP with CR_..., the
//      call state); a refused call is DialoutProcessFailedDial(e, callerLine,
//      "Uncontactable_Error", text) and the line is released with
//      DialoutReleaseLine(e, lineId).
// A queued call on a line that waits in 5200 hands each outcome word on to
// the line named by its iConferenceOtherLegLid (dialout/modDialoutStates.h).
#include <cstdint>
#include <string>

namespace engine {

class HvEngine;

// A minute in days, as the dial-out queue's times count it.
constexpr double kMinute = 0.00069444;

// Places the staged entry (1..5) on the line, which the caller reserved
// (iDialoutReadyToDialout 2). Always 0. A line that took a call of its own
// since it was reserved is left to that call and the row stays due.
std::int32_t DialOnLine(HvEngine& e, std::int32_t lineId, int idx, const std::string& unused = "");
// The first free line allowed by the selection (line numbers, device names,
// <n> tags; empty or ",," = any), reserved; -1 when none. The selection is
// replaced by its substituted, comma-enclosed form.
std::int16_t DialoutFindFreeLine(HvEngine& e, std::int32_t lineId, std::string& selection);
// Gives a line reserved by DialoutFindFreeLine back when its call could not
// be placed (ready again, call state idle).
void DialoutReleaseLine(HvEngine& e, std::int32_t lineId);
// A selection text as a tag list ("<1><2>"), result variables replaced; a
// text naming a ".txt" file inside the program folder is read line by line.
std::string LineSelectionFromText(HvEngine& e, std::int32_t lineId, const std::string& text);
std::string LineIdListToTags(const std::string& text);
std::string DigitsOnly(const std::string& text);
void LineStateDialoutClear(HvEngine& e, std::int32_t lineId);

} // namespace engine
