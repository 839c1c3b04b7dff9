#include "TraceFile.h"

#include <hvcommon/HvTraceSink.h>
#include <hvcommon/Logger.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hvcommon::detail {
namespace {

// --- crash handling ----------------------------------------------------------
//
// The handlers read a fixed table of files; a file enters it when made and
// leaves it when it goes. At a fatal signal or std::terminate each file's
// buffer is written with write(2), then the handler that was there before
// runs (the default one ends the process as before).

constexpr std::size_t kCrashSlots = 64;
std::atomic<TraceFile*> g_crashSlots[kCrashSlots];

void CrashFlushAll() noexcept {
    for (auto& slot : g_crashSlots)
        if (TraceFile* f = slot.load(std::memory_order_acquire)) f->CrashWrite();
}

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_previous[std::size(kFatalSignals)];
std::terminate_handler g_previousTerminate = nullptr;

void OnFatalSignal(int sig, siginfo_t* info, void*) {
    CrashFlushAll();
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
        if (kFatalSignals[i] != sig) continue;
        ::sigaction(sig, &g_previous[i], nullptr);
        break;
    }
    // A fault of the code repeats when the handler returns and then reaches
    // the previous handler with its own details; a signal that was sent
    // (kill, raise, abort) is sent again.
    if (info == nullptr || info->si_code <= 0 || sig == SIGABRT) ::raise(sig);
}

void OnTerminate() {
    CrashFlushAll();
    if (g_previousTerminate != nullptr) g_previousTerminate();
    std::abort();
}

void InstallCrashHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
            struct sigaction action {};
            action.sa_sigaction = OnFatalSignal;
            action.sa_flags = SA_SIGINFO | SA_ONSTACK;
            sigemptyset(&action.sa_mask);
            ::sigaction(kFatalSignals[i], &action, &g_previous[i]);
        }
        g_previousTerminate = std::set_terminate(OnTerminate);
    });
}

// --- the flusher -------------------------------------------------------------
//
// One thread per process writes out the files that hold lines, a delay after
// the first line of a batch. It is started with the first file and never
// stopped (it only waits while nothing is buffered); the registry is never
// freed, so that files made and destroyed by static objects stay safe.

class Flusher {
public:
    static Flusher& Get() {
        static Flusher* const flusher = new Flusher();
        return *flusher;
    }

    void Register(TraceFile* file) {
        {
            std::lock_guard<std::mutex> lock(registryMutex_);
            files_.push_back(file);
        }
        for (auto& slot : g_crashSlots) {
            TraceFile* expected = nullptr;
            if (slot.compare_exchange_strong(expected, file, std::memory_order_acq_rel)) break;
        }
        std::lock_guard<std::mutex> lock(wakeMutex_);
        if (!started_) {
            started_ = true;
            std::thread([this] { Run(); }).detach();
            std::atexit([] { Flusher::Get().FlushAll(); });
        }
    }

    void Unregister(TraceFile* file) {
        for (auto& slot : g_crashSlots) {
            TraceFile* expected = file;
            if (slot.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel)) break;
        }
        std::lock_guard<std::mutex> lock(registryMutex_);
        files_.erase(std::remove(files_.begin(), files_.end(), file), files_.end());
    }

    void Wake() {
        {
            std::lock_guard<std::mutex> lock(wakeMutex_);
            pending_ = true;
        }
        cv_.notify_one();
    }

    void FlushAll() {
        std::lock_guard<std::mutex> lock(registryMutex_);
        for (TraceFile* f : files_) f->Flush();
    }

    void SetDelay(std::chrono::milliseconds delay) {
        std::lock_guard<std::mutex> lock(wakeMutex_);
        delay_ = delay;
    }

private:
    void Run() {
        for (;;) {
            std::chrono::milliseconds delay{};
            {
                std::unique_lock<std::mutex> lock(wakeMutex_);
                cv_.wait(lock, [this] { return pending_; });
                delay = delay_;
            }
            std::this_thread::sleep_for(delay);
            {
                std::lock_guard<std::mutex> lock(wakeMutex_);
                pending_ = false;
            }
            FlushAll();
        }
    }

    std::mutex registryMutex_;
    std::vector<TraceFile*> files_;
    std::mutex wakeMutex_;
    std::condition_variable cv_;
    bool pending_ = false;
    bool started_ = false;
    std::chrono::milliseconds delay_{100};
};

void WriteAllRaw(int fd, const char* data, std::size_t size) noexcept {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

} // namespace

TraceFile::TraceFile() : buffer_(new char[kCapacity]) {
    InstallCrashHandlers();
    Flusher::Get().Register(this);
}

TraceFile::~TraceFile() {
    Flusher::Get().Unregister(this);
    std::lock_guard<std::mutex> lock(mutex_);
    FlushLocked();
    if (const int fd = fd_.exchange(-1); fd >= 0) ::close(fd);
}

void TraceFile::OpenLocked() {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0) {
        dev_ = st.st_dev;
        ino_ = st.st_ino;
    }
    const int old = fd_.exchange(fd);
    if (old >= 0) ::close(old);
}

void TraceFile::Retarget(const std::string& path) {
    FlushLocked();
    if (path == path_ && fd_.load() >= 0) return;
    path_ = path;
    OpenLocked();
}

void TraceFile::AppendLocked(std::string_view line) {
    const std::size_t need = line.size() + 2;
    std::size_t used = used_.load(std::memory_order_relaxed);
    if (used + need > kCapacity) {
        FlushLocked();
        used = 0;
    }
    if (need > kCapacity) {
        // A line longer than the buffer goes out on its own.
        std::string whole(line);
        whole += "\r\n";
        WriteOut(whole.data(), whole.size());
        return;
    }
    std::memcpy(buffer_.get() + used, line.data(), line.size());
    std::memcpy(buffer_.get() + used + line.size(), "\r\n", 2);
    used_.store(used + need, std::memory_order_release);
    if (!dirty_.exchange(true, std::memory_order_relaxed)) Flusher::Get().Wake();
}

void TraceFile::WriteOut(const char* data, std::size_t size) {
    if (path_.empty()) return;
    // Another program (the log viewer, a test) may have removed or replaced
    // the file: lines then go to the file that now has the name.
    struct stat st {};
    if (fd_.load() < 0 || ::stat(path_.c_str(), &st) != 0 || st.st_dev != dev_ || st.st_ino != ino_) OpenLocked();
    const int fd = fd_.load();
    if (fd >= 0) WriteAllRaw(fd, data, size);
}

void TraceFile::FlushLocked() {
    dirty_.store(false, std::memory_order_relaxed);
    const std::size_t used = used_.exchange(0, std::memory_order_acq_rel);
    if (used > 0) WriteOut(buffer_.get(), used);
}

void TraceFile::Flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    FlushLocked();
}

void TraceFile::CrashWrite() noexcept {
    const int fd = fd_.load(std::memory_order_acquire);
    const std::size_t used = used_.exchange(0, std::memory_order_acq_rel);
    if (fd >= 0 && used > 0) WriteAllRaw(fd, buffer_.get(), used);
}

void FlushAllTraceFiles() { Flusher::Get().FlushAll(); }

} // namespace hvcommon::detail

namespace hvcommon {

void FlushTraceLogs() { detail::FlushAllTraceFiles(); }

void SetTraceFlushDelay(std::chrono::milliseconds delay) { detail::Flusher::Get().SetDelay(delay); }

} // namespace hvcommon
