// The main of a fuzz target in the sanitize build (g++, no libFuzzer): runs
// the target once over each input named, as libFuzzer does when it is given
// files, for the regression run of scripts/fuzz.sh.
//
//   TARGET [-timeout=N] FILE|FOLDER...
//
// A folder stands for its regular files, in name order. Each input is read
// into a buffer of exactly its size (so that a read past its end is an
// AddressSanitizer report) and handed to LLVMFuzzerTestOneInput once, after
// "Running: FILE" on standard error, so that a failure names its input. An
// input that takes more than N seconds (default 25) is reported with the
// stack it is at, and the run aborts. A sanitizer report, an abort or an
// uncaught exception ends the run with a non-zero status too; the memory
// bound is the sanitizer's (ASAN_OPTIONS hard_rss_limit_mb and
// max_allocation_size_mb, set by scripts/fuzz.sh).
#include <sanitizer/common_interface_defs.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Defined by the targets that set up their process first.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

// The input being run, for the time-out's report.
const char* volatile gCurrent = "";
volatile unsigned gTimeout = 25;
// The thread that runs the inputs: the alarm may reach any thread.
long gMainThread = 0;

void WriteErr(const char* text) {
    const size_t n = std::strlen(text);
    if (::write(2, text, n) < 0) return;
}

void OnAlarm(int) {
    if (::syscall(SYS_gettid) != gMainThread) {
        ::syscall(SYS_tgkill, ::getpid(), gMainThread, SIGALRM);
        return;
    }
    char seconds[16];
    std::snprintf(seconds, sizeof seconds, "%u", gTimeout);
    WriteErr("==hvfuzz== ERROR: timeout after ");
    WriteErr(seconds);
    WriteErr(" s on ");
    WriteErr(gCurrent);
    WriteErr("\n");
    __sanitizer_print_stack_trace();
    WriteErr("SUMMARY: hvfuzz: timeout\n");
    ::_exit(70);
}

// The files an argument stands for: itself, or a folder's regular files.
bool AddInputs(const std::string& arg, std::vector<std::string>& out) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_directory(arg, ec)) {
        std::vector<std::string> files;
        for (const fs::directory_entry& e : fs::directory_iterator(arg, ec))
            if (e.is_regular_file(ec)) files.push_back(e.path().string());
        if (ec) return false;
        std::sort(files.begin(), files.end());
        out.insert(out.end(), files.begin(), files.end());
        return true;
    }
    if (!fs::is_regular_file(arg, ec)) return false;
    out.push_back(arg);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("-timeout=", 0) == 0) {
            char* end = nullptr;
            const unsigned long n = std::strtoul(arg.c_str() + 9, &end, 10);
            if (*end != '\0' || n == 0 || n > 3600) {
                std::fprintf(stderr, "hvfuzz: bad time-out in %s\n", argv[i]);
                return 2;
            }
            gTimeout = static_cast<unsigned>(n);
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "hvfuzz: unknown option %s (usage: %s [-timeout=N] FILE|FOLDER...)\n", argv[i],
                         argv[0]);
            return 2;
        } else if (!AddInputs(arg, inputs)) {
            std::fprintf(stderr, "hvfuzz: cannot read %s\n", argv[i]);
            return 2;
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "hvfuzz: no inputs (usage: %s [-timeout=N] FILE|FOLDER...)\n", argv[0]);
        return 2;
    }

    gMainThread = ::syscall(SYS_gettid);
    struct sigaction sa {};
    sa.sa_handler = OnAlarm;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGALRM, &sa, nullptr);

    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);

    for (const std::string& file : inputs) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) {
            std::fprintf(stderr, "hvfuzz: cannot read %s\n", file.c_str());
            return 2;
        }
        // Exactly the input's size, as libFuzzer hands it over.
        uint8_t* const data = new uint8_t[bytes.size()];
        std::copy(bytes.begin(), bytes.end(), data);

        std::fprintf(stderr, "Running: %s\n", file.c_str());
        std::fflush(stderr);
        gCurrent = file.c_str();
        const auto start = std::chrono::steady_clock::now();
        ::alarm(gTimeout);
        LLVMFuzzerTestOneInput(data, bytes.size());
        ::alarm(0);
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        gCurrent = "";
        delete[] data;
        std::fprintf(stderr, "Executed %s in %lld ms\n", file.c_str(), static_cast<long long>(ms));
    }
    std::fprintf(stderr, "hvfuzz: %zu inputs run\n", inputs.size());
    return 0;
}
