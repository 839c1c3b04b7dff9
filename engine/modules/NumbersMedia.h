#pragma once
// The media and script-host calls of the number modules (Get Numbers, Say
// Numbers) and of the automation class: a play list handed to the telephony
// control, its stop, a recording's start and stop, and the start of a
// generated script under the script host.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class HvEngine;
struct LineContext;

namespace numbers {

// The file a sound name stands for: a name with a drive, or an absolute
// path, as it is; a path relative to the program folder when that file
// exists; else the script's folder when the file is there, else the line's
// system voice folder.
std::string ResolveSound(LineContext& c, const std::string& name);

// Plays a list of sound names separated by "," or ";", as it stands: the list
// a generated script hands back holds values substituted already, which are
// never read for tokens again. An empty list or "none" raises
// EV_PLAY_FINISHED at once, as does a play the control refuses. 0.
std::int16_t PlayList(LineContext& c, const std::string& list);
// Plays one sound slot of a module, substituted once; a slot whose value
// picks a folder is refused with a warning and raises EV_PLAY_FINISHED.
std::int16_t PlayModuleSlot(LineContext& c, std::int16_t hvmIdx, int slot);
// Stops the line's running play (its end still arrives as EV_PLAY_FINISHED). 0.
std::int16_t PlayStop(LineContext& c);

// Starts recording into the file (result variables substituted): 0, or -1
// when the control refused it (the call is then hung up).
std::int16_t RecordStart(LineContext& c, const std::string& file, std::int32_t beep);
// Stops the line's running recording. 0.
std::int16_t RecordStop(LineContext& c);

// The program a [VBScript] ShellHandler names: "wscript", "cscript" and an
// empty value stand for our script host beside the engine (hvscript).
std::string ScriptHostProgram(const std::string& shellHandler);
// The command line as the trace shows it: handler "file" options.
std::string ScriptCommandText(HvEngine& e, const std::string& file, const std::string& options);
// Starts the script host hidden on the file (a path in the system's form)
// with //I and //T:<seconds>, from an argument list; the process id, or 0
// with why set.
int StartScriptHost(HvEngine& e, const std::string& file, int timeoutSeconds, std::string& why);

// A value for a generated script: CR, LF and every other control character
// dropped.
std::string WithoutControlCharacters(const std::string& text);
// A value for a VBScript string literal: control characters dropped and
// quotes doubled.
std::string VbsStringEscaped(const std::string& text);

} // namespace numbers

} // namespace engine
