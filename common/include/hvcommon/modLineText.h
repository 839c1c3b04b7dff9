#pragma once
// Telephony texts: the split of a text into lines for the script loader, and
// the log texts of telephony values (media modes, result values).
#include <hvcommon/HvsLogHooks.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace hvcommon {

// Returns the first line of the text and removes it and its line end from
// the text. A line ends with CR LF or with a bare LF (a script edited on
// Linux); a lone CR stays part of its line. With no line end left the whole
// text is returned and the text becomes empty. Lines of any length are split
// correctly.
std::string GetNextLineFromString(std::string& text);
// The same on a view of the remaining text, which is shortened from the front
// without copying what follows (the loader reads whole scripts this way).
std::string_view GetNextLineFromString(std::string_view& text);

// For each set bit from 0x2 to 0x2000, ascending: a tab and the media mode's
// name ("UNKNOWN", "INTERACTIVEVOICE", ...). Other bits add nothing.
std::string TapiMediaModeNames(const std::int32_t& mediaModes);

// 0 or more: the value in decimal. Negative: the error's name, " [", the
// 32-bit value in upper-case hexadecimal and "]"; "UNKNOWN" for a value
// without a name.
std::string TapiErrorName(const std::int32_t& result);

// One level-1 trace line: the call's text, " => " and the result (its name
// when negative).
void LogTapiResult(const TraceLogHooks& log, std::int32_t lineId, const std::string& call, const std::int32_t& result);

} // namespace hvcommon
