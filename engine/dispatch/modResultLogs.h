#pragma once
// The per-script result logs beside each script file: one line per call and
// script in <base>.hvl (the [name]{value} list; a value's brackets and braces
// as the entities &opensquarebracket; &closesquarebracket;
// &opencurlybracket; &closecurlybracket;), <base>.csv (the values, each
// followed by ","; a value holding a comma or quote quoted as RFC 4180 has
// it) and <base>.xml (<name>value</name> elements, the value's "<", ">" and
// "&" escaped). Control characters of values are written as \xHH (AppendRV);
// CR and LF left in the texts are written as blanks, so that each record
// stays one line.
#include <cstdint>
#include <string>

namespace engine {

class HvEngine;
struct LineContext;

// The call's final logs: the current script's, then those of the scripts
// still waiting on the gosub stack (each with its "Hangup in Subscript"
// entry); the stack is empty afterwards.
void WriteToLogFiles(LineContext& c);
// The logs of the script the line runs now.
void WriteToLogFiles_CurrentScript(LineContext& c);
// Appends the texts (those not empty) to <base>.hvl, .csv and .xml.
void WriteScriptLogFiles(HvEngine& e, const std::string& base, const std::string& hvl, const std::string& csv,
                         const std::string& xml);

// Result-log files beyond this size are moved aside before the next line.
constexpr std::uintmax_t kResultLogRotateBytes = 1073741824;

} // namespace engine
