#pragma once
// Placing a call on a line: a queued call staged by a due-call search
// (DialOnLine, on the line the search chose), the free-line search of a
// caller that names the lines it may use (DialoutFindFreeLine, for the
// dial-and-conference transfer and the automation class), the line-selection
// texts, and the clearing of a line's dial-out fields.
//
// Another subsystem that places a call of its own on a line:
//   1. lineId = DialoutFindFreeLine(c, selection)  (reserves it; c the
//      calling line, or the engine when no line calls)
//   2. DialoutDialedFileAppend(e, number)  (dialout/modDialoutResults.h)
//   3. e.zkTel1->LineMakeCall(lineId, 0, number, option, ...)
//   4. the outcome arrives on that line as events (TDX_CALLP with CR_..., the
//      call state); a refused call is DialoutProcessFailedDial(c,
//      "Uncontactable_Error", text) on the calling line and the line is
//      released with DialoutReleaseLine(e.lineState[lineId]).
// A queued call on a line that waits in 5200 hands each outcome word on to
// the line named by its iConferenceOtherLegLid (dialout/modDialoutStates.h).
#include <cstdint>
#include <string>

namespace engine {

class HvEngine;
struct LineContext;
struct LineState;

// A minute in days, as the dial-out queue's times count it.
constexpr double kMinute = 0.00069444;

// Places the staged entry (1..5) on the line, which the caller reserved
// (iDialoutReadyToDialout 2). Always 0. A line that took a call of its own
// since it was reserved is left to that call and the row stays due.
std::int32_t DialOnLine(LineContext& c, int idx);
// The first free line allowed by the selection (line numbers, device names,
// <n> tags; empty or ",," = any), reserved; -1 when none. The selection is
// replaced by its comma-enclosed form, with the calling line's result
// variables substituted first (the engine's form: no line calls, the
// selection stays as given).
std::int16_t DialoutFindFreeLine(LineContext& caller, std::string& selection);
std::int16_t DialoutFindFreeLine(HvEngine& e, std::string& selection);
// Gives a line reserved by DialoutFindFreeLine back when its call could not
// be placed (ready again, call state idle).
void DialoutReleaseLine(LineState& line);
// A selection text as a tag list ("<1><2>"); a text naming a ".txt" file
// inside the program folder is read line by line. No line calls (the
// automation class), so no result variables are replaced.
std::string LineSelectionFromText(HvEngine& e, const std::string& text);
std::string LineIdListToTags(const std::string& text);
std::string DigitsOnly(const std::string& text);
// Empties the line's dial-out texts and its retry figures.
void LineStateDialoutClear(LineState& line);

} // namespace engine
