// Interim program start from an argument list (see engine/interim/README.txt).
#include "hvwin/Process.h"

#include <cerrno>
#include <cstring>
#include <signal.h>
#include <spawn.h>

extern char** environ;

namespace win {

StartResult StartProgram(const std::vector<std::string>& argv, WindowMode)
{
    StartResult r;
    if (argv.empty()) {
        r.error = "no program";
        return r;
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::signal(SIGCHLD, SIG_IGN); // started programs are not waited for
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, argv[0].c_str(), nullptr, nullptr, args.data(), environ);
    if (rc != 0) {
        r.error = std::strerror(rc);
        return r;
    }
    r.pid = static_cast<int>(pid);
    return r;
}

} // namespace win
