#pragma once
// Small helpers that the engine and the companion programs share: the
// program's command line as one text, a folder test, the split of a path into folder and file name, the notice that there
// is no configuration wizard, the start of the voicemail manager, the forced
// end of another program, and the two folders of the voicemail store.
#include <string>

namespace hvcommon {

class modLog;
class modSettings;

// The arguments after the program's name joined by single blanks, as the
// program's command line text (a path with blanks may come in several
// pieces).
std::string CommandLineText(int argc, char** argv);

// True when the path (in the system's own form) names an existing folder.
bool IsDirectory(const std::string& path);

// Splits at the last backslash that belongs to the folder part; see the
// rules in the source. Returns the folder (ending with its backslash, or
// empty) and sets fileName to the rest.
std::string SplitPath(const std::string& path, std::string& fileName);

void ShowConfigWizardNotice(const std::string& appTitle);

// The English name of a month given as text, blanks around it left out: "1"
// or "01" to "12" give "January" to "December"; any other text gives "?Month?".
std::string MonthNumberToName(const std::string& month);

// Starts the voicemail manager from the program folder; a message box titled
// with the brand name when it cannot be started.
void LaunchVoicemailManager(const std::string& brandName);

// Ends an outside program (the supervisor) that says where it runs by a pid
// file <program folder>\temp\<name>.pid holding its process id. The process
// is ended (SIGTERM) only when the pid file is a regular file of this user
// and the id names a live process of this user that runs the named program
// (its executable or its first argument, without folder and extension,
// compared without regard to case); otherwise nothing is ended. Each outcome
// is one trace line.
void TerminateProgram(modLog& log, const std::string& programName);

// Fills the two voicemail folder texts after forming the settings path.
void SetVoicemailFolders(modSettings& settings, std::string& sPathVmWelc, std::string& sPathVmSave);

// Hooks that the design calls and that have no effect.
inline void AppLookoutHook(const std::string&, const std::string&) {}
inline void libRvStub(int, const std::string&, const std::string&) {}

} // namespace hvcommon
