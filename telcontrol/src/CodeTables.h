// Names (and for some families one-line descriptions) of the numbers the
// board libraries report: device information, channel states, run-time
// errors, line-status bits, voice events, call analysis, Global Call events,
// states and values. Used for trace lines and for the event names handed to
// the host, which the engine matches by text. Also the case-insensitive
// substring search used wherever the control asks whether a name holds a word.
//
// Every lookup but LineStatusBitsText reads constant rows only and may run on
// any thread. A code outside a family gives that family's fixed default text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zktel {

// Board channel information (only the low 8 bits of the code count).
const char* CtDevFamilyName(std::int32_t code);
const char* CtDevModeName(std::int32_t code);
const char* CtNetTypeName(std::int32_t code);
const char* CtBusModeName(std::int32_t code);
const char* CtBusEncodingName(std::int32_t code);
const char* CtProtocolTypeName(std::int32_t code);

// Voice channel state (CS_...), "CS_UNKNOWN" outside the table.
const char* ChannelStateName(std::int32_t code);
// Run-time error numbers: the constant's name ("UNKNOWN") and its description.
const char* ErrnoName(std::int32_t code);
const char* ErrnoText(std::int32_t code);

// The names of the RLS_ bits set in the low 8 bits, each followed by "|", in
// one control-wide buffer that the next call overwrites. Only the board
// event thread calls it.
const char* LineStatusBitsText(std::int32_t bits);

// Name and description; outside the table the family's default name and "unknown:<code>".
void TdxEventNameAndText(std::int32_t code, std::string& name, std::string& text);
void ConnTypeNameAndText(std::int32_t code, std::string& name, std::string& text);
void SitErrorNameAndText(std::int32_t code, std::string& name, std::string& text);
void CallAnalysisNameAndText(std::int32_t code, std::string& name, std::string& text);

// Global Call names: 0 when the code is in the table, -1 (and the family's
// default name) when not; GcConnectTypeName always gives 0.
int GcEventName(std::int32_t code, std::string& name);
int DataLinkStateName(std::int32_t code, std::string& name);
int GcLineStateName(std::int32_t code, std::string& name);
int GcCallStateName(std::int32_t code, std::string& name);
int GcConnectTypeName(std::int32_t code, std::string& name);
// Global Call error and result values: "UNKNOWN" and "Unknown" outside the table.
void GcValueNameAndText(std::int32_t code, std::string& name, std::string& text);

// The first place in `text` where `word` occurs, letters compared without
// regard to case; null when either is empty or null, or the word is not there.
const char* StrStrNoCase(const char* text, const char* word);
// The same on 8-bit strings: true when the word occurs.
bool ContainsNoCase(std::string_view text, std::string_view word);

} // namespace zktel
