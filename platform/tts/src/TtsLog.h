#pragma once
// The control's own trace file: <folder>MMDD<suffix>, one line per call,
// opened and closed per line, written from the host and the worker thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace hvtts {

class TtsLog {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // folder is a file-system folder (may be empty: then nothing is written).
    void Configure(int level, const std::string& folder, const std::string& suffix);
    void SetClock(Clock clock);

    // Writes "HHMMSS.hh <line-id column> <text>" CR LF when level <= the set level.
    void Write(int level, int32_t lineId, const std::string& text);

    // The line as Write would put it into the file, without the line end.
    static std::string FormatLine(std::chrono::system_clock::time_point when, int32_t lineId, const std::string& text);

private:
    std::mutex mutex_;
    int level_ = 0;
    std::string folder_;
    std::string suffix_;
    Clock clock_;
};

} // namespace hvtts
