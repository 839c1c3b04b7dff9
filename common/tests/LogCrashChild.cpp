// A program that writes trace lines and then ends the way its second argument
// says, for the tests that check that no line is lost when a program crashes:
//   log_crash_child FOLDER segv|abort|terminate|exit|quick LINES
// The flush delay is an hour, so only the crash (or exit) handling can write
// the lines out.
#include <hvcommon/Logger.h>
#include <hvcommon/modLog.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include <sys/mman.h>
#include <sys/resource.h>

namespace {
volatile std::uintptr_t g_nowhere = 0;
}

int main(int argc, char** argv) {
    if (argc < 4) return 64;
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore); // a crash here is meant: leave no core file
    hvcommon::SetTraceFlushDelay(std::chrono::hours(1));
    static hvcommon::modLog log; // static: still there when exit() runs
    log.iTraceLogLevel = 1;
    log.strLogFolder = std::string(argv[1]) + "/";
    log.strLogFileSuffix = "hvm.txt";
    const std::string how = argv[2];
    const int lines = std::atoi(argv[3]);
    for (int i = 1; i <= lines; ++i) log.TraceLog(1, 7, "line " + std::to_string(i) + " of " + how);
    if (how == "segv") {
        // A store into a page that may not be written: a real fault, which no
        // sanitizer check stops before it happens.
        void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) return 65;
        g_nowhere = reinterpret_cast<std::uintptr_t>(page);
        *reinterpret_cast<volatile int*>(g_nowhere) = 1;
    }
    if (how == "abort") std::abort();
    if (how == "terminate") std::terminate();
    if (how == "exit") std::exit(3);
    if (how == "quick") std::_Exit(4); // no handler runs: the lines are lost
    return 0;
}
