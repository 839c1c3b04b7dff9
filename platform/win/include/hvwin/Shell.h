#pragma once
// Opening a document or web address with the desktop's opener.

#include <string>

namespace hvwin {

// Result numbers: above 32 success; at most 32 failure.
inline constexpr int kShellOk = 42;
inline constexpr int kShellFileNotFound = 2; // no such file, or no opener installed
inline constexpr int kShellPathNotFound = 3; // the working folder is missing

// Opens `target` (a file path, or an address with a scheme such as
// "https://..." or "mailto:...") with xdg-open, started without a shell with
// the target as its one argument. A file that does not exist is not handed
// on. A relative file path is taken from `workingFolder` when given. `pid`
// (when given) receives the opener's process id; the opener is reaped by the
// process queries whether or not anyone asks about it.
int ShellExecuteOpen(const std::string& target, const std::string& workingFolder = {}, int showCmd = 1,
                     int* pid = nullptr);

} // namespace hvwin
