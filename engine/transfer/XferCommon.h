#pragma once
// What the transfer states share: the transfer types, the trace line each
// handler writes first, the dials of a transfer, the destination made of
// dial characters, the module's paths by name, and the give-up clock.
#include <cstdint>
#include <string>

#include "dispatch/modScriptEventCode.h"
#include "line/LineContext.h"

namespace engine {

// The transfer types (the module's iXferType): tens the method, units the variant.
enum XferType : std::int16_t {
    XT_HOOK_BLIND = 11,
    XT_HOOK_MONITORED = 12,
    XT_HOOK_ANNOUNCED = 13,
    XT_3WAY_BLIND = 21,
    XT_3WAY_MONITORED = 22,
    XT_3WAY_ANNOUNCED = 23,
    XT_DC_BLIND = 31,
    XT_DC_MONITORED = 32,
    XT_DC_ANNOUNCED = 33,
};

// The status words of a type ("] Blind Hookflash Transfer to "); "" for a
// value that is no transfer type.
const char* XferTypeDisplayWords(std::int16_t type);
inline bool IsDialAndConference(std::int16_t type) { return type >= XT_DC_BLIND && type <= XT_DC_ANNOUNCED; }
inline bool IsMonitoredType(std::int16_t type) {
    return type == XT_HOOK_MONITORED || type == XT_3WAY_MONITORED || type == XT_DC_MONITORED;
}

// The line's current module, or nullptr when it has none.
const hvcommon::ScriptStore::Module* XferModule(HvEngine& e, const LineState& line);
// The current module's transfer type (0 without a module).
std::int16_t XferTypeOf(HvEngine& e, const LineState& line);

// The first trace line of a handler: the tag, the code, "(" its name "),",
// the event name and the six parameters, each after a ","; form B leaves
// the code's name and its brackets out.
void TraceEventFormA(LineContext& c, const char* tag, const LineEvent& ev);
void TraceEventFormB(LineContext& c, const char* tag, const LineEvent& ev);
// The six parameters of an event, each after a ",".
std::string EventParams(const LineEvent& ev);

// Dials a transfer's digits on the line through the control: without call
// progress for an empty option word, else with it. The control's answer.
std::string XferDial(LineContext& c, const std::string& digits, const std::string& option = "");

// The module's destination text with the line's values put in: the text the
// module holds stays as written; each value that comes in (keys, result
// variables, caller data) keeps its dial characters only (0-9, *, #, A-D),
// and what it loses is logged, so that no caller's value becomes a hook
// flash, a pause or a call-progress letter.
std::string XferDestinationDigits(LineContext& c, const std::string& text);
// A value's dial characters, the others in `dropped`.
std::string DialCharactersOnly(const std::string& value, std::string* dropped = nullptr);

// The module's path whose trigger is the word: the module index, or 0.
std::int16_t PathForWord(LineContext& c, const std::string& word, std::string& scriptWord, std::string& moduleWord);
// Runs the module's success (true) or fail path; false when it has none.
bool RunSuccessFailPath(LineContext& c, bool success);
// Stores the result variable named by the module's title with the value.
void StoreTitleRv(LineContext& c, const std::string& value);

// The line event that one line's handler hands to another line's handler.
LineEvent EventFor(std::int32_t lineId, std::int32_t code, const std::string& name, const LineEvent* from = nullptr);

// The other leg of a dial-and-conference when the two lines name each
// other; -1 otherwise (a link left over from an earlier conference names a
// line that has moved on, and nothing is handed to it).
std::int32_t LinkedLeg(HvEngine& e, const LineState& line, std::int32_t lineId);
// The other leg as this line names it (its iConferenceOtherLegLid), -1 for
// none (0 or less).
std::int32_t NamedLeg(const LineState& line);

// The text between the first start marker and the next end marker after it,
// markers in any letter case; "" when either is missing.
std::string TextBetween(const std::string& text, const std::string& start, const std::string& end);

// Milliseconds on a clock that never wraps (the 32-bit tick count carried on).
std::int64_t XferMonotonicMs();

// The call-progress report of a dial (the board's event code of "TDX_CALLP",
// which each piece of the report carries).
constexpr std::int32_t kCallProgressEventCode = 133;
// True when the event is a piece of a call-progress report that this
// transfer does not wait for (a late report of an earlier dial or call): it
// is logged and must be dropped.
bool IsUnawaitedCallProgress(LineContext& c, const LineEvent& ev);

} // namespace engine
