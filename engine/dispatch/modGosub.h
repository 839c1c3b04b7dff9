#pragma once
// Moving a call between scripts: goto, gosub (a stack of at most 100 frames
// per line) and return, finding and loading the script file, choosing the
// module to start at, and the result variables set at each change of script.
#include <cstdint>
#include <string>

namespace engine {

class HvEngine;
struct LineContext;

constexpr std::int16_t kGosubMaxDepth = 100;

// The loaded script whose path equals the text (ignoring case); -1 when none.
// A copy that a newer load of its file has replaced is not found.
std::int16_t LoadedHvs_Find(HvEngine& e, const std::string& path);
// Where the named script's file is: as written, with the other of .hvs/.hvp,
// then in the folder of the line's current script. Empty when not found.
std::string FindFullPathToScript_HvsOrHvp(LineContext& c, const std::string& name);
// Makes the script and module current (loading the script when needed) and
// returns the module, or -1.
std::int16_t NewHvsHvm_SetHvsHvm(LineContext& c, std::string script, std::string module, std::string& returnScript,
                                 std::string& returnModule, std::string& rvList, std::int16_t& gosubFlag);
// The leaving steps of a goto (gosubFlag 0) or gosub (1), then the selection.
std::int16_t NewHvsHvm_Goto_Setup(LineContext& c, std::string& script, std::string& module, std::string& rvList,
                                  std::string& returnScript, std::string& returnModule, std::int16_t& gosubFlag);
// Selects and runs; empty on success, else an error text.
std::string NewHvsHvm_Goto(LineContext& c, std::string script, std::string module, std::string rvList,
                           std::string returnScript, std::string returnModule, std::int16_t gosubFlag);
// A goto to a script named "script|module", each part trimmed (no "|": the
// whole text is the script, run from its start module), as the outbound
// call's answer scripts are named; empty on success, else an error text.
std::string NewHvsHvm_GotoTarget(LineContext& c, const std::string& target);
// Pushes a gosub frame (each push starts from an empty frame); empty, or the
// overflow text.
std::string PutStuffOnReturnCallStack(LineContext& c, const std::string& gosubScript, const std::string& gosubModule,
                                      std::string& returnScript, std::string& returnModule);
// Pops the top frame (and empties it) and runs its return point.
std::string ReturnFromCallStack(LineContext& c, std::string& rvList);

} // namespace engine
