#pragma once
// The Run Program and Run VB Script modules: their starts (the entries of
// modModuleStarts.h) and the two states of their wait:
//   1500 LsRun                 while the runner starts the program
//   1501 LsRunWaitTillFinished the task runs; the line polls it (9007)
//
// A program is started from an argument list, never through a shell: the
// module's command line is split into program and arguments first, and each
// substituted value stays inside the argument it stands in. A generated
// VBScript gets its values as string content or numbers, never as code. Only
// a child of this process that has not been reaped is ever terminated.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class HvEngine;
struct LineContext;
struct LineEvent;

void LsRun(LineContext& c, const LineEvent& ev);
void LsRunWaitTillFinished(LineContext& c, const LineEvent& ev);

// The program that runs generated scripts: [VBScript] ShellHandler, where the
// Windows hosts ("wscript", "cscript") stand for hvscript beside the engine.
std::string ScriptHostProgram(HvEngine& e);

// An argument list as one command line for the trace, quoted as the module's
// command-line split reads it back (blanks and quotes grouped by "...", a
// quote inside as \", backslashes before a quote doubled): the line shows the
// split the program got.
std::string CommandText(const std::vector<std::string>& argv);
// A command line set by a user (a module, a voicemail box, a setting) as the
// argument list it stands for: split into program and arguments first, then
// each token's value put into the argument it stands in, so that a value can
// add no argument and no command. False (with why) when it must not run.
bool CommandArgvFromTemplate(LineContext& c, const std::string& commandTemplate, std::vector<std::string>& argv,
                             std::string& why);
// The argument list as a trace shows it (blanks and quotes quoted).
std::string CommandArgvText(const std::vector<std::string>& argv);
// Starts the argument list (argv[0] in the system's form) in the window mode
// given (hvwin::WindowStyle); the process id, or 0 with why set.
int StartCommandArgv(std::vector<std::string> argv, int windowStyle, std::string& why);

} // namespace engine
