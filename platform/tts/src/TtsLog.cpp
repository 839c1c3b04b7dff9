/*
 * Appends trace lines to a file named after the local date. Configure sets level, folder and
 * suffix; Write filters by level, picks the day's file and adds the line that FormatLine builds.
 * One mutex covers the settings and the file access, so lines from different threads do not mix.
 */
#include "TtsLog.h"

#include <cstdio>
#include <ctime>

namespace hvtts {
namespace {

std::tm LocalTime(std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
    // The _r form fills our own struct, not a buffer shared between threads.
    localtime_r(&t, &tm);
    return tm;
}

} // namespace

void TtsLog::Configure(int level, const std::string& folder, const std::string& suffix) {
    std::lock_guard<std::mutex> lock(mutex_);
    level_ = level;
    folder_ = folder;
    // An empty folder stays empty, since Write takes that as logging switched off; a lone "/"
    // would mean the root folder.
    if (!folder_.empty() && folder_.back() != '/') {
        folder_ += '/';
    }
    suffix_ = suffix;
}

void TtsLog::SetClock(Clock clock) {
    std::lock_guard<std::mutex> lock(mutex_);
    clock_ = std::move(clock);
}

std::string TtsLog::FormatLine(std::chrono::system_clock::time_point when, int32_t lineId, const std::string& text) {
    const std::tm tm = LocalTime(when);
    const auto sinceEpoch = when.time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
    // Adding 1000 keeps the result positive for times before the epoch: -30 ms gives 970, so 97;
    // 470 ms gives 47.
    long hundredths = static_cast<long>((ms % 1000 + 1000) % 1000 / 10);

    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d%02d%02d.%02ld", tm.tm_hour, tm.tm_min, tm.tm_sec, hundredths);

    std::string column;
    // Right-aligned to three places: a negative id is blank, 7 gives "  7", 42 gives " 42". Ids
    // from 1000 on widen the column.
    if (lineId < 0) {
        column = "   ";
    } else if (lineId < 10) {
        column = "  " + std::to_string(lineId);
    } else if (lineId < 100) {
        column = " " + std::to_string(lineId);
    } else {
        column = std::to_string(lineId);
    }
    return std::string(stamp) + " " + column + " " + text;
}

void TtsLog::Write(int level, int32_t lineId, const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Lower numbers matter more: a set level of 0 lets only errors through, and -1 stops those as
    // well.
    if (level > level_ || folder_.empty()) {
        return;
    }
    // Read once for both file name and time stamp, so a line written around midnight lands in the
    // matching day. The clock runs under the mutex and must not call back into this log.
    const auto when = clock_ ? clock_() : std::chrono::system_clock::now();
    const std::tm tm = LocalTime(when);
    char day[32];
    std::snprintf(day, sizeof day, "%02d%02d", tm.tm_mon + 1, tm.tm_mday);
    const std::string path = folder_ + day + suffix_;

    // Binary append keeps the CR LF just as it was built.
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (f == nullptr) {
        return; // a missing or unwritable log folder loses the line
    }
    const std::string line = FormatLine(when, lineId, text) + "\r\n";
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
}

} // namespace hvtts
