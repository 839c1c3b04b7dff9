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

namespace engine {

class HvEngine;
struct LineContext;
struct LineEvent;

void LsRun(LineContext& c, const LineEvent& ev);
void LsRunWaitTillFinished(LineContext& c, const LineEvent& ev);

// The program that runs generated scripts: [VBScript] ShellHandler, where the
// Windows hosts ("wscript", "cscript") stand for hvscript beside the engine.
std::string ScriptHostProgram(HvEngine& e);

} // namespace engine
