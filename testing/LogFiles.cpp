#include <hvtesting/LogFiles.h>

#include <hvcommon/HvClock.h>
#include <hvcommon/HvPaths.h>
#include <hvcommon/Logger.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

namespace hvtesting {

std::vector<std::string> ReadLines(const std::string& fsPath) {
    std::vector<std::string> lines;
    hvcommon::FlushTraceLogs(); // the logs of this process write out what they hold
    std::ifstream in(fsPath, std::ios::binary);
    if (!in) {
        return lines;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        std::size_t len = end - start;
        if (len > 0 && text[end - 1] == '\r') {
            --len;
        }
        lines.push_back(text.substr(start, len));
        start = end + 1;
    }
    return lines;
}

std::string TraceFilePath(double vbDate, const std::string& suffix, const std::string& logFolder) {
    const hvcommon::VbDateParts parts = hvcommon::VbDateToParts(vbDate);
    char mmdd[8];
    std::snprintf(mmdd, sizeof mmdd, "%02d%02d", parts.month % 100, parts.day % 100);
    const std::string folder = logFolder.empty() ? hvcommon::LogFolder() : logFolder;
    return hvcommon::ResolveCase(hvcommon::JoinPath(folder, mmdd + suffix));
}

std::vector<std::string> ReadTraceLog(double vbDate, const std::string& suffix, const std::string& logFolder) {
    return ReadLines(TraceFilePath(vbDate, suffix, logFolder));
}

std::vector<std::string> ReadRecentTraceLog(const std::string& suffix) {
    const double now = hvcommon::Clock::Now();
    std::vector<std::string> lines = ReadTraceLog(now, suffix);
    if (lines.empty()) lines = ReadTraceLog(now - 1, suffix);
    return lines;
}

long IndexOfLine(const std::vector<std::string>& lines, const std::string& text, long from) {
    for (long i = std::max(from, 0L); i < static_cast<long>(lines.size()); ++i)
        if (lines[static_cast<std::size_t>(i)].find(text) != std::string::npos) return i;
    return -1;
}

long WaitForTraceLine(const std::string& text, int seconds, long from, const std::string& suffix) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        const long at = IndexOfLine(ReadRecentTraceLog(suffix), text, from);
        if (at >= 0 || std::chrono::steady_clock::now() > deadline) return at;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::vector<std::string> FindLines(const std::vector<std::string>& lines, const std::string& text) {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        if (line.find(text) != std::string::npos) {
            found.push_back(line);
        }
    }
    return found;
}

std::vector<std::string> FindLinesInFile(const std::string& fsPath, const std::string& text) {
    return FindLines(ReadLines(fsPath), text);
}

int NumberAfter(const std::vector<std::string>& lines, const std::string& lead) {
    for (const std::string& line : lines) {
        for (std::size_t at = line.find(lead); at != std::string::npos; at = line.find(lead, at + 1)) {
            std::size_t p = at + lead.size();
            if (p >= line.size() || line[p] < '0' || line[p] > '9') continue;
            int n = 0;
            for (; p < line.size() && line[p] >= '0' && line[p] <= '9' && n < 100000000; ++p)
                n = n * 10 + (line[p] - '0');
            return n;
        }
    }
    return -1;
}

} // namespace hvtesting
