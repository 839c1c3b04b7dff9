#pragma once
// The trace and error log calls that the script store and the line texts
// make. The engine points them at its trace log; the designer leaves them
// empty, which makes every call a no-op (its logging procedures are empty).
#include <hvcommon/Logger.h>

#include <cstdint>
#include <functional>
#include <string>

namespace hvcommon {

struct TraceLogHooks {
    std::function<void(std::int32_t level, std::int32_t lineId, const std::string& text)> traceLog;
    std::function<void(std::int32_t lineId, const std::string& text)> traceLogError;

    void TraceLog(std::int32_t level, std::int32_t lineId, const std::string& text) const {
        if (traceLog) traceLog(level, lineId, text);
    }
    void TraceLogError(std::int32_t lineId, const std::string& text) const {
        if (traceLogError) traceLogError(lineId, text);
    }
};

// Hooks that write to a program's trace and error log.
inline TraceLogHooks TraceLogHooksFor(Logger& log) {
    TraceLogHooks hooks;
    hooks.traceLog = [&log](std::int32_t level, std::int32_t lineId, const std::string& text) {
        log.TraceLog(level, lineId, text);
    };
    hooks.traceLogError = [&log](std::int32_t lineId, const std::string& text) { log.TraceLogError(lineId, text); };
    return hooks;
}

} // namespace hvcommon
