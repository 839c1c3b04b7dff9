#pragma once
// The end of an outbound attempt: a failed attempt (retried while retries are
// left, else recorded, with the row's OnNotConnected run and its escalation
// queued), the final result of the line's call (the result file
// data\OutDial_<code>.txt, the row deleted when contacted), and the
// dialled-numbers file data\OutDial_Dialed.txt.
//
// A row's OnNotConnected is a program (.exe, .bat, .com) started from an
// argument list, each value inside its argument, or a .vbs copied with the
// line's values filled in and run by the script host.
//
// One final result per attempt: once the line's attempt has recorded its
// result, a later failure of the same attempt (the call ending while a
// machine's greeting plays, ...) records nothing more.
#include <cstdint>
#include <string>

namespace engine {

class HvEngine;
struct LineContext;

// A failed attempt of the line's call (the registry's failed-dial hook).
void DialoutProcessFailedDial(LineContext& c, const std::string& code, const std::string& from);
// The final result of the line's attempt: recorded, the row deleted when
// contacted, else the row's OnNotConnected run. 0.
std::int16_t MoveToFile_LineStateDialout(LineContext& c, const std::string& code);
// Appends one line to the result file of the code; -1 when it cannot be opened.
std::int16_t DialoutResultFileAppend(HvEngine& e, const std::string& text, const std::string& code);
void DialoutDialedFileAppend(HvEngine& e, const std::string& number);
// The eight fields of a result line for the line's attempt, joined by ", ".
std::string DialoutResultLine(const LineContext& c);

} // namespace engine
