/*
 * Starts programs with posix_spawn and answers questions about them by process id. Starts go
 * through detail::StartChild, which records the new child in a table guarded by g_mutex; queries,
 * waits and termination look it up there. No signal handler is involved: a non-blocking waitpid on
 * the recorded children runs at each start and in several of the queries, so an exit code moves
 * from the kernel into the table when someone next calls in. Processes that are not in the table
 * can only be checked for being alive.
 */
#include <hvwin/Process.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "FileUtil.h"
#include "ProcessTable.h"

extern char** environ;

namespace hvwin {

namespace {

using detail::IsBlank;

// What is remembered of a child started here; exitCode has no meaning until `ended` is set.
struct Child {
    int style = kNormalFocus;
    bool ended = false;
    int exitCode = 0;
    bool forgetWhenEnded = false;
};

// Bounds the records of ended children, so that the table does not grow with each one started;
// running children do not count towards it.
constexpr std::size_t kKeptEndedChildren = 256;

// Guards the table and the list below. It is not recursive, so code that holds it must not call
// the functions that lock it.
std::mutex g_mutex;
std::map<int, Child> g_children;
std::deque<int> g_endedOrder; // ended children, oldest first

// Death by a signal becomes 128 plus the signal's number, as shells report it: SIGKILL (9) gives
// 137.
int CodeFromStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Call with g_mutex held. Erasing the record destroys `c` itself, so it must not be used after
// this returns. When a 257th ended child is listed, the oldest one's record goes.
void MarkEnded(int pid, Child& c, int code) {
    c.ended = true;
    c.exitCode = code;
    if (c.forgetWhenEnded) {
        g_children.erase(pid);
        return;
    }
    g_endedOrder.push_back(pid);
    while (g_endedOrder.size() > kKeptEndedChildren) {
        g_children.erase(g_endedOrder.front());
        g_endedOrder.pop_front();
    }
}

// Polls one child without blocking; call with g_mutex held. The record may
// be dropped when the child has ended (forgetWhenEnded), so `c` must not be
// used afterwards.
void PollLocked(int pid, Child& c) {
    if (c.ended) return;
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    // A result of 0 means that the child still runs, and its record stays as it is.
    if (r == pid)
        MarkEnded(pid, c, CodeFromStatus(status));
    else if (r < 0 && errno == ECHILD)
        MarkEnded(pid, c, -1); // reaped elsewhere
}

void ReapLocked() {
    // The ids are collected first because polling can erase records, which would break an
    // iteration over the map; for the same reason each id is looked up again below.
    std::vector<int> running;
    for (auto& [pid, c] : g_children)
        if (!c.ended) running.push_back(pid);
    for (int pid : running) {
        auto it = g_children.find(pid);
        if (it != g_children.end()) PollLocked(pid, it->second);
    }
}

bool OtherProcessAlive(int pid) {
    // Signal 0 only tests whether the process exists; EPERM means that it does but may not be
    // signalled by us.
    if (::kill(pid, 0) != 0 && errno != EPERM) return false;
    // A zombie has ended even though its id is still taken.
    std::string stat;
    if (detail::ReadWholeFile("/proc/" + std::to_string(pid) + "/stat", stat) == 0) {
        // The program name stands in parentheses and may itself contain ')', so the last one is
        // sought; the state letter is two places after it, as in "12 (a) b) Z".
        std::size_t close = stat.rfind(')');
        if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z') return false;
    }
    return true;
}

} // namespace

bool IsValidWindowStyle(int style) { return (style >= 0 && style <= 4) || style == 6; }

namespace detail {

hvbase::Result<std::string> ResolveProgram(const std::string& program) {
    if (program.empty()) return hvbase::Fail("No program given");
    std::vector<std::string> candidates;
    if (program.find('/') != std::string::npos) {
        if (program.front() == '/') {
            candidates.push_back(program);
        } else {
            char* cwd = ::getcwd(nullptr, 0);
            // Made absolute from this process's own folder, since the child may change to another
            // folder before the program is run.
            candidates.push_back(std::string(cwd ? cwd : ".") + "/" + program);
            std::free(cwd);
        }
    } else {
        const char* path = std::getenv("PATH");
        std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
        std::size_t start = 0;
        for (;;) {
            std::size_t colon = dirs.find(':', start);
            std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
            // An empty PATH entry means the current folder: "/a::/b" searches "/a", "." and "/b".
            if (dir.empty()) dir = ".";
            candidates.push_back(dir + "/" + program);
            if (colon == std::string::npos) break;
            start = colon + 1;
        }
    }
    bool foundButNotExecutable = false;
    for (const std::string& c : candidates) {
        struct stat st {};
        if (::stat(c.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::access(c.c_str(), X_OK) == 0) return c;
        // The search goes on, as a later folder may hold a file that can be run; the flag only
        // chooses the error message.
        foundButNotExecutable = true;
    }
    return hvbase::Fail((foundButNotExecutable ? "Program is not executable: " : "File not found: ") + program);
}

hvbase::Result<int> StartChild(const std::vector<std::string>& argv, int windowStyle, const std::string& workingFolder,
                               bool forgetWhenEnded, const int* stdFds) {
    if (argv.empty()) return hvbase::Fail("No program given");
    if (!IsValidWindowStyle(windowStyle)) return hvbase::Fail("Invalid window style " + std::to_string(windowStyle));
    auto resolved = ResolveProgram(argv[0]);
    if (!resolved) return hvbase::Fail(resolved.error());
    const std::string program = std::move(resolved).value();
    if (!workingFolder.empty()) {
        struct stat st {};
        if (::stat(workingFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return hvbase::Fail("Path not found: " + workingFolder);
    }

    // The child sees argv[0] as the caller spelled it, while the resolved path is what gets run.
    // The pointers borrow the strings of `argv`, and the list must end with a null.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // Holds the first failure; each later step, the spawn included, is skipped once it is set, and
    // both spawn objects are still destroyed.
    int rc = 0;
    if (!workingFolder.empty()) rc = posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    // A negative entry leaves that stream as inherited.
    for (int fd = 0; stdFds && fd < 3 && rc == 0; ++fd)
        if (stdFds[fd] >= 0) rc = posix_spawn_file_actions_adddup2(&actions, stdFds[fd], fd);
    // File actions run in the order added, so this must follow the dup2 steps: earlier, it would
    // close the very descriptors they copy from.
    if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // Blocked and ignored signals survive an exec. The child therefore gets an empty mask and
    // default handling, except for SIGKILL and SIGSTOP, whose handling cannot be changed.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int sig = 1; sig < NSIG; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP) sigaddset(&defaults, sig);
    if (rc == 0) rc = posix_spawnattr_setsigmask(&attr, &none);
    if (rc == 0) rc = posix_spawnattr_setsigdefault(&attr, &defaults);
    if (rc == 0) rc = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    {
        // Held across the spawn so that a query cannot meet the new pid
        // before it is recorded.
        std::lock_guard<std::mutex> lock(g_mutex);
        // Collects children that ended since the last call, so that zombies do not pile up in a
        // program that only starts things.
        ReapLocked();
        if (rc == 0) rc = posix_spawn(&pid, program.c_str(), &actions, &attr, args.data(), environ);
        if (rc == 0) {
            Child c;
            c.style = windowStyle;
            c.forgetWhenEnded = forgetWhenEnded;
            g_children[pid] = c;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // posix_spawn returns the error number rather than setting errno.
    if (rc != 0) return hvbase::Fail("Cannot start " + argv[0] + ": " + std::strerror(rc));
    return static_cast<int>(pid);
}

} // namespace detail

hvbase::Result<int> StartProcess(const std::vector<std::string>& argv, int windowStyle,
                                 const std::string& workingFolder) {
    return detail::StartChild(argv, windowStyle, workingFolder, false);
}

// The program name and the arguments follow different rules. In the name, quotes only switch
// quoting on and off and a backslash is an ordinary character; in arguments, backslashes can
// escape a quote. A blank text gives an empty list.
std::vector<std::string> SplitCommandLine(std::string_view s) {
    std::vector<std::string> out;
    std::size_t i = 0, n = s.size();
    while (i < n && IsBlank(s[i])) ++i;
    if (i == n) return out;

    std::string program;
    bool quoted = false;
    while (i < n) {
        char c = s[i];
        if (c == '"') {
            quoted = !quoted;
            ++i;
            continue;
        }
        if (!quoted && IsBlank(c)) break;
        program += c;
        ++i;
    }
    out.push_back(std::move(program));

    for (;;) {
        while (i < n && IsBlank(s[i])) ++i;
        if (i == n) break;
        std::string arg;
        quoted = false;
        while (i < n) {
            char c = s[i];
            if (!quoted && IsBlank(c)) break;
            if (c == '\\') {
                // Of k backslashes before a quote, half are kept, and an odd one makes the quote
                // literal: three and a quote give one backslash and a quote. After an even run the
                // next pass treats the quote as a delimiter. Backslashes not followed by a quote
                // all stay.
                std::size_t k = 0;
                while (i + k < n && s[i + k] == '\\') ++k;
                if (i + k < n && s[i + k] == '"') {
                    arg.append(k / 2, '\\');
                    i += k;
                    if (k % 2 == 1) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(k, '\\');
                    i += k;
                }
                continue;
            }
            if (c == '"') {
                // Inside quotes a doubled quote stands for one and quoting goes on: "a""b" gives
                // a"b.
                if (quoted && i + 1 < n && s[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
                continue;
            }
            arg += c;
            ++i;
        }
        // Reached for "" too, which gives an empty argument.
        out.push_back(std::move(arg));
    }
    return out;
}

hvbase::Result<int> StartProcessFromCommandLine(std::string_view commandLine, int windowStyle,
                                                const std::string& workingFolder) {
    return StartProcess(SplitCommandLine(commandLine), windowStyle, workingFolder);
}

hvbase::Result<int> StartProcessWithPipes(const std::vector<std::string>& argv, int windowStyle, ChildPipes& pipes,
                                          const std::string& workingFolder) {
    pipes = ChildPipes{};
    // [0] is the child's end of each pipe, [1] ours; all close on exec, the
    // child's ends are duplicated onto its 0, 1 and 2.
    int ends[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
    // Entries of -1 are skipped, so this works however many of the pipes have been made.
    auto closeAll = [&] {
        for (auto& e : ends)
            for (int& fd : e)
                if (fd >= 0) ::close(fd);
    };
    for (int i = 0; i < 3; ++i) {
        int p[2];
        if (::pipe2(p, O_CLOEXEC) != 0) {
            // Saved first, since closing the other pipes may change errno.
            const int e = errno;
            closeAll();
            return hvbase::Fail(std::string("Cannot make a pipe: ") + std::strerror(e));
        }
        // Standard input: the child reads p[0]; output and error: it writes p[1].
        ends[i][0] = i == 0 ? p[0] : p[1];
        ends[i][1] = i == 0 ? p[1] : p[0];
    }
    int childFds[3] = {ends[0][0], ends[1][0], ends[2][0]};
    auto pid = detail::StartChild(argv, windowStyle, workingFolder, false, childFds);
    // Closed whether or not the start succeeded: a write end left open here would keep the reader
    // of the child's output from ever seeing its end.
    for (auto& e : ends) {
        ::close(e[0]);
        e[0] = -1;
    }
    if (!pid) {
        closeAll();
        return pid;
    }
    pipes.in = ends[0][1];
    pipes.out = ends[1][1];
    pipes.err = ends[2][1];
    return pid;
}

bool IsProcessRunning(int pid) {
    // kill() takes zero and negative numbers as process groups, so they must not reach it.
    if (pid <= 0) return false;
    std::lock_guard<std::mutex> lock(g_mutex);
    ReapLocked();
    auto it = g_children.find(pid);
    if (it != g_children.end()) return !it->second.ended;
    return OtherProcessAlive(pid);
}

// Gives nothing both for an id that is not in the table and for a child still running.
std::optional<int> GetProcessExitCode(int pid) {
    std::lock_guard<std::mutex> lock(g_mutex);
    ReapLocked();
    auto it = g_children.find(pid);
    if (it == g_children.end() || !it->second.ended) return std::nullopt;
    return it->second.exitCode;
}

std::optional<int> GetProcessWindowStyle(int pid) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_children.find(pid);
    if (it == g_children.end()) return std::nullopt;
    return it->second.style;
}

// Polls rather than blocks, taking g_mutex only for each check, so that other threads can use the
// table during the sleeps. The check comes before the deadline test, so a zero timeout still looks
// once.
WaitResult WaitForProcess(int pid, std::chrono::milliseconds timeout) {
    if (pid <= 0) return WaitResult::Failed;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    auto step = std::chrono::milliseconds(1);
    // Settled once at the start: if a child's record vanishes during the wait, it has ended, and
    // its id must not then be tested as a foreign process, because the system may have given it
    // out again.
    bool ours = false;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        ours = g_children.count(pid) != 0;
    }
    if (!ours && !OtherProcessAlive(pid)) return WaitResult::Failed;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            ReapLocked();
            auto it = g_children.find(pid);
            bool running = it != g_children.end() ? !it->second.ended : (!ours && OtherProcessAlive(pid));
            if (!running) return WaitResult::Ended;
        }
        auto now = Clock::now();
        if (now >= deadline) return WaitResult::TimedOut;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        std::this_thread::sleep_for(std::min(step, left));
        // The sleeps grow 1, 2, 4, 8, 16 and then stay at 20 ms: short waits end promptly and long
        // ones cost little.
        step = std::min(step * 2, std::chrono::milliseconds(20));
    }
}

hvbase::Result<void> TerminateProcess(int pid, int exitCode) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_children.find(pid);
    if (pid <= 0 || it == g_children.end())
        return hvbase::Fail("Process " + std::to_string(pid) + " was not started by this program");
    // Notices a child that has already ended, so that it keeps its own exit code. Polling may
    // erase the record, hence the second lookup.
    PollLocked(pid, it->second);
    it = g_children.find(pid);
    if (it == g_children.end() || it->second.ended)
        return hvbase::Fail("Process " + std::to_string(pid) + " has already ended");
    // Not reaped yet, so the id is still this child's.
    if (::kill(pid, SIGKILL) != 0)
        return hvbase::Fail("Cannot end process " + std::to_string(pid) + ": " + std::strerror(errno));
    int status = 0;
    pid_t r;
    // This wait blocks with g_mutex held, so other calls on the table wait until the child is
    // gone.
    do {
        r = ::waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    Child& c = it->second;
    // The caller's exit code is recorded only when SIGKILL is what ended the child.
    if (r == pid && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
        MarkEnded(pid, c, exitCode);
    } else {
        // It ended on its own just before the signal.
        MarkEnded(pid, c, r == pid ? CodeFromStatus(status) : -1);
    }
    return {};
}

void ReapChildren() {
    std::lock_guard<std::mutex> lock(g_mutex);
    ReapLocked();
}

void ForgetProcess(int pid) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_children.find(pid);
    // A running child keeps its record, without which it would not be reaped.
    if (it == g_children.end() || !it->second.ended) return;
    g_children.erase(it);
    // Left in the list, the id could later cost a new child with the same number its record.
    for (auto o = g_endedOrder.begin(); o != g_endedOrder.end(); ++o) {
        if (*o == pid) {
            g_endedOrder.erase(o);
            break;
        }
    }
}

} // namespace hvwin
