// Programs run by tests from an argument list, never through a shell.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace hvtesting {

// Runs argv[0] with the arguments to its end; its standard output, and its
// exit code in `code` (-1 when it could not start or did not exit).
std::string RunToEnd(const std::vector<std::string>& argv, int& code);

// Starts argv[0] with the arguments; its standard output goes to `out` when
// given. The child's pid, or 0 when it could not start.
pid_t StartProgram(const std::vector<std::string>& argv, int out = -1);

// The child's exit code (128 when a signal ended it), or -1 when it still
// runs after the seconds given.
int WaitForExit(pid_t pid, int seconds);

// A started program that does not outlive the test: at the end of its scope
// it is killed and reaped, unless the test set `reaped` after waiting for it.
struct KillAtEnd {
    pid_t pid;
    bool reaped = false;
    ~KillAtEnd();
};

} // namespace hvtesting
