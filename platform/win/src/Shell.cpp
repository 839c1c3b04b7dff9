/*
 * Opens a file or URL by starting xdg-open on it. The checks run in a fixed order, working folder,
 * then target, then the presence of xdg-open, and the first failure decides the returned code. The
 * process id is stored only after a successful start and is 0 otherwise.
 */
#include <hvwin/Shell.h>

#include <sys/stat.h>

#include "ProcessTable.h"
#include <hvwin/Process.h>

namespace hvwin {

namespace {

// "scheme:..." with a scheme of two or more characters (one letter followed
// by a colon is a drive, not a scheme).
bool HasUrlScheme(const std::string& t) {
    std::size_t colon = t.find(':');
    if (colon == std::string::npos || colon < 2) return false;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!alpha(t[0])) return false;
    for (std::size_t i = 1; i < colon; ++i) {
        char c = t[i];
        if (!alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

} // namespace

int ShellExecuteOpen(const std::string& target, const std::string& workingFolder, int showCmd, int* pid) {
    if (pid) *pid = 0;
    if (target.empty()) return kShellFileNotFound;
    struct stat st {};
    if (!workingFolder.empty() && (::stat(workingFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
        return kShellPathNotFound;
    if (!HasUrlScheme(target)) {
        std::string file = target;
        // The joined path serves only this existence check; xdg-open gets the target as given,
        // along with the working folder.
        if (file.front() != '/' && !workingFolder.empty()) file = workingFolder + "/" + file;
        if (::stat(file.c_str(), &st) != 0) return kShellFileNotFound;
    }
    if (!detail::ResolveProgram("xdg-open").ok()) return kShellFileNotFound;
    // An unknown window style falls back to normal instead of failing the call.
    int style = IsValidWindowStyle(showCmd) ? showCmd : kNormalFocus;
    const auto started = detail::StartChild({"xdg-open", target}, style, workingFolder, true);
    if (!started) return kShellFileNotFound;
    if (pid) *pid = started.value();
    return kShellOk;
}

} // namespace hvwin
