#pragma once
// The per-script result logs beside each script file: one line per call and
// script in <base>.hvl (the [name]{value} list), <base>.csv (the values, each
// followed by ",") and <base>.xml (<name>value</name> elements). CR and LF
// inside the texts are written as blanks, so that each record stays one line.
#include <cstdint>
#include <string>

namespace engine {

class HvEngine;

// The call's final logs: the current script's, then those of the scripts
// still waiting on the gosub stack (each with its "Hangup in Subscript"
// entry); the stack is empty afterwards.
void WriteToLogFiles(HvEngine& e, std::int32_t lineId);
// The logs of the script the line runs now.
void WriteToLogFiles_CurrentScript(HvEngine& e, std::int32_t lineId);
// Appends the texts (those not empty) to <base>.hvl, .csv and .xml.
void WriteScriptLogFiles(HvEngine& e, const std::string& base, const std::string& hvl, const std::string& csv,
                         const std::string& xml);

// Result-log files beyond this size are moved aside before the next line.
constexpr std::uintmax_t kResultLogRotateBytes = 1073741824;

} // namespace engine
