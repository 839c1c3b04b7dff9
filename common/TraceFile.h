#pragma once
// The daily file behind a trace log: kept open, fed through a buffer that is
// written out by the process's flusher thread within the flush delay, when it
// fills, on request, at exit and at a crash. Each TraceFile registers itself
// with the flusher and in a fixed table that the crash handlers read.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace hvcommon::detail {

class TraceFile {
public:
    static constexpr std::size_t kCapacity = 64 * 1024;

    TraceFile();
    ~TraceFile(); // writes out what is left
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    // Appends the line and CR LF to the file of (day, folder, suffix); when
    // these differ from the last line's, pathOf() gives the file-system path
    // of the file to open instead.
    template <typename PathOf>
    void Append(std::int64_t day, const std::string& folder, const std::string& suffix, std::string_view line,
                PathOf&& pathOf) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!open_ || day != day_ || folder != folder_ || suffix != suffix_) {
            Retarget(pathOf());
            day_ = day;
            folder_ = folder;
            suffix_ = suffix;
            open_ = true;
        }
        AppendLocked(line);
    }

    // Writes out the buffer.
    void Flush();

    // Writes the buffer out from a crash handler: no lock, no allocation,
    // only async-signal-safe calls.
    void CrashWrite() noexcept;

private:
    void Retarget(const std::string& path);
    void AppendLocked(std::string_view line);
    void FlushLocked();
    void WriteOut(const char* data, std::size_t size);
    void OpenLocked();

    std::mutex mutex_;
    bool open_ = false;
    std::int64_t day_ = 0;
    std::string folder_;
    std::string suffix_;
    std::string path_;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    std::atomic<int> fd_{-1};
    std::unique_ptr<char[]> buffer_;
    std::atomic<std::size_t> used_{0};
    std::atomic<bool> dirty_{false};
};

// Writes out every registered file.
void FlushAllTraceFiles();

} // namespace hvcommon::detail
