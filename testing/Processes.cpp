#include <hvtesting/Processes.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace hvtesting {

namespace {

// Spawns argv[0]; its standard output goes to `out` when given, and the
// child closes `closeInChild` when given. The pid, or 0.
pid_t Spawn(const std::vector<std::string>& argv, int out, int closeInChild) {
    if (argv.empty()) return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, 1);
    if (closeInChild >= 0) posix_spawn_file_actions_addclose(&actions, closeInChild);
    std::vector<std::string> copy = argv;
    std::vector<char*> raw;
    for (auto& a : copy) raw.push_back(a.data());
    raw.push_back(nullptr);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : 0;
}

} // namespace

std::string RunToEnd(const std::vector<std::string>& argv, int& code) {
    code = -1;
    if (argv.empty()) return "";
    int out[2];
    if (::pipe(out) != 0) return "";
    const pid_t pid = Spawn(argv, out[1], out[0]);
    ::close(out[1]);
    std::string text;
    char chunk[4096];
    for (ssize_t n; pid != 0 && (n = ::read(out[0], chunk, sizeof chunk)) > 0;) text.append(chunk, std::size_t(n));
    ::close(out[0]);
    int status = 0;
    if (pid != 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) code = WEXITSTATUS(status);
    return text;
}

pid_t StartProgram(const std::vector<std::string>& argv, int out) { return Spawn(argv, out, -1); }

int WaitForExit(pid_t pid, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

KillAtEnd::~KillAtEnd() {
    if (reaped || pid <= 0) return;
    ::kill(pid, SIGKILL);
    WaitForExit(pid, 60);
}

} // namespace hvtesting
