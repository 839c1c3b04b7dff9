#pragma once
// The per-line result variables: the saved list and its CSV and XML forms
// (written to the script's result logs), the lookup copy that substitution
// searches, dictionary mode, and the special variables that change line
// settings when they are set.
//
// An RvList text is a run of [name]{value} entries with nothing between them.
#include <cstdint>
#include <string>

namespace engine {

class HvEngine;
struct LineContext;

// Sets a saved variable.
void AppendRV(LineContext& c, const std::string& name, const std::string& value);
// Sets a variable that substitution sees but the result logs do not.
void AppendRV_NotSavedOnly(LineContext& c, const std::string& name, const std::string& value);
// Removes a not-saved variable from the lookup copy (every entry of the
// name, any case) or the dictionary: a secret the line no longer needs
// leaves no trace in the line's values.
void ForgetRV_NotSaved(LineContext& c, const std::string& name);
// A lookup copy as the trace shows it: the value of every password or PIN
// entry (a name holding "password" or ending in "pin", any case) masked.
std::string TracedRvList(const std::string& lookup);
// Sets every entry of an RvList text; stops at the first entry it cannot read.
void AppendRV_RvList(LineContext& c, const std::string& rvList, bool saved);
// Empties the line's variables at the start of a call and seeds the path
// variables and the device's preset variables.
void LineRV_Clear(LineContext& c);
// The text between the first "{" at or after the 1-based position and the
// next "}"; empty when there is no such pair.
std::string RvValueInBraces(const std::string& text, std::int32_t position);
// The 1-based position of the last entry of a lookup copy whose bracketed
// name ("[Choice]") is the one given, ignoring case; 0 when there is none.
// An entry begins the text or follows the "}" that closes the entry before
// it (a value holds no "}" in the lookup copy), so a name written inside a
// value, such as a caller name "Eve[PathApp]{/elsewhere", is no entry.
std::int32_t RvLookupEntryRev(const std::string& lookup, const std::string& bracketedName);
// Applies the special variables of one [name]{value} entry. Only the name
// part (between "[" and "]") is searched for the special words, so a value
// can never change a line setting.
void ScanRvsForSpecialSystemSettingRvsAndSetSystemSettingsIfNecessary(LineContext& c, const std::string& entry);

} // namespace engine
