#pragma once
// Starting programs and watching the processes this program started.
//
// A program is started from an argument list (argv[0] is the program) and is
// never run through a shell, so arguments arrive exactly as given. Children
// are reaped by the queries below (and by ReapChildren()), never by a wait on
// any child, so other code's children are left alone. An ended child's exit
// code is kept for later queries.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <hvbase/Result.h>

namespace hvwin {

// Window modes of a started program. Linux programs get no such hint; the
// mode is only kept and reported.
enum WindowStyle : int {
    kHide = 0,
    kNormalFocus = 1,
    kMinimizedFocus = 2,
    kMaximizedFocus = 3,
    kNormalNoFocus = 4,
    kMinimizedNoFocus = 6,
};

bool IsValidWindowStyle(int style);

// Starts argv[0] with the rest of argv as its arguments. A program name
// without '/' is looked for on PATH; a relative path is taken from the current
// folder. `workingFolder` (when not empty) becomes the child's current folder.
// The child inherits the environment but no open files beyond standard input,
// output and error. Returns the process id (> 0), or the reason when the
// program is missing or not executable, the folder is missing, the window
// mode is not one of the above, or the start fails.
hvbase::Result<int> StartProcess(const std::vector<std::string>& argv, int windowStyle,
                                 const std::string& workingFolder = {});

// Splits a command line into program and arguments as the Windows C runtime
// does: blanks (space, tab) separate arguments; "..." groups text with
// blanks; inside quotes "" is one literal quote; 2n backslashes before a quote
// give n backslashes and the quote opens or closes quoting; 2n+1 backslashes
// before a quote give n backslashes and a literal quote; other backslashes are
// literal. The program name (first item) takes quotes only for grouping.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// StartProcess(SplitCommandLine(commandLine), ...). No shell is involved.
hvbase::Result<int> StartProcessFromCommandLine(std::string_view commandLine, int windowStyle,
                                                const std::string& workingFolder = {});

// Our ends of a child's standard streams: write to `in`, read `out` and
// `err`; each closes on exec, and the caller closes them.
struct ChildPipes {
    int in = -1;
    int out = -1;
    int err = -1;
};

// StartProcess with the child's standard input, output and error connected
// to pipes whose other ends are returned in `pipes` (all -1 when the start
// fails).
hvbase::Result<int> StartProcessWithPipes(const std::vector<std::string>& argv, int windowStyle, ChildPipes& pipes,
                                          const std::string& workingFolder = {});

// Whether the process is still running. For our own children this reaps an
// ended child. For other processes: whether the id names a live process.
bool IsProcessRunning(int pid);

// The exit code of one of our children that has ended (128 + the signal's
// number when a signal ended it; the code given to TerminateProcess when it
// ended it). Nothing while it runs, or for a process we did not start.
std::optional<int> GetProcessExitCode(int pid);

// The window mode a child of ours was started with.
std::optional<int> GetProcessWindowStyle(int pid);

enum class WaitResult { Ended, TimedOut, Failed };
// Waits at most `timeout` for the process to end. Failed for an id that names
// no process.
WaitResult WaitForProcess(int pid, std::chrono::milliseconds timeout);

// Ends one of our children that has not been reaped yet (so that the id
// cannot have been reused). Refused, with the reason, for any other id and
// for a child that has already ended. The child's exit code then reads as
// `exitCode`.
hvbase::Result<void> TerminateProcess(int pid, int exitCode = 0);

// Reaps every ended child of ours.
void ReapChildren();

// Drops what is kept about an ended child. Kept records of ended children
// are also dropped, oldest first, beyond a few hundred.
void ForgetProcess(int pid);

} // namespace hvwin
