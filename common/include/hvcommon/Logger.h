#pragma once
// The one logging interface of the programs: leveled trace lines, error lines
// and unconditional lines, and listeners that see every line written. The
// trace/error log (modLog) implements it; the trace window (frmDebug) and
// tests listen to it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace hvcommon {

// Gets every line a log writes, after the log has written it and let go of
// its lock, on the thread that logged it. A listener may log again.
class LogListener {
public:
    virtual ~LogListener() = default;
    virtual void OnTraceLine(const std::string& line) = 0;
};

class Logger {
public:
    virtual ~Logger() = default;

    // A line at a level: written when the level is at or below the log's.
    virtual void TraceLog(std::int32_t level, std::int32_t lineId, const std::string& text) = 0;
    // An error line (level 0, with the program's version).
    virtual void TraceLogError(std::int32_t lineId, const std::string& text) = 0;
    // A line written whatever the level (banners).
    virtual void TraceLogWrite(std::int32_t level, std::int32_t lineId, const std::string& text) = 0;

    virtual std::int16_t TraceLevel() const = 0;
    virtual void SetTraceLevel(std::int16_t level) = 0;

    // The log holds the listener weakly: it hears lines until its last owner
    // lets it go, or until it is removed.
    virtual void AddListener(const std::shared_ptr<LogListener>& listener) = 0;
    virtual void RemoveListener(const LogListener* listener) = 0;
};

// A listener that hands each line to a function.
std::shared_ptr<LogListener> MakeLogListener(std::function<void(const std::string& line)> onLine);

// Writes out every line that the logs of this process hold in their buffers
// (readers of a log file in the same process call it first; programs call it
// before they end without unwinding).
void FlushTraceLogs();

// How long a log keeps lines before it writes them out by itself (100 ms
// unless set). Lines are also written out when the buffer fills, by
// FlushTraceLogs, when the log goes, at exit, and at a crash.
void SetTraceFlushDelay(std::chrono::milliseconds delay);

} // namespace hvcommon
