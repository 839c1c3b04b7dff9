// The control's own trace log: numbered-level lines collect in one of two
// memory buffers and a saver thread writes the filled one to the day's file
// (folder + MMDD + suffix), so that the board event thread never waits for
// the disk. Once the saver has stopped, every line goes straight to the file.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zktel {

// printf into a std::string.
std::string Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));

class TraceLog {
public:
    static constexpr std::size_t kBufferBytes = 1000000;
    static constexpr std::size_t kMaxLineBytes = 5000;

    TraceLog();
    ~TraceLog();
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;

    // Line id < 0: no line column.
    void Write(int line, std::string_view text); // always
    void Msg(std::string_view text) { MsgLevel(1, -1, text); }
    void MsgLine(int line, std::string_view text) { MsgLevel(1, line, text); }
    void MsgLevel(int level, int line, std::string_view text);
    void WriteDirect(int line, std::string_view text);

    int Level() const { return level_.load(std::memory_order_relaxed); }
    bool Enabled(int level) const { return level <= Level(); }
    // The method LogLevels: logs its call, stores the settings.
    void SetLevels(int level, const std::string& folder, const std::string& suffix, int param1,
                   const std::string& sparam1);
    std::string Folder() const;
    std::string Suffix() const;

    // The saver thread: started with the control, stopped (and joined) at
    // shutdown; from the stop on, lines go straight to the file.
    void StartSaver();
    void StopSaver();
    bool SaverRunning() const { return saverRunning_.load(); }
    // Writes the active buffer to the file now (what one round of the saver does).
    void SaveOnce();

    // One formatted line: "HHMMSS.mmm NNN text\r\n" or "HHMMSS.mmm     text\r\n";
    // the text's control characters but the tab written as \xHH.
    static std::string FormatLine(int line, std::string_view text, const std::tm& local, int millis);
    // The day's file for a local time.
    std::string FileName(const std::tm& local) const;

    // The trace selection: words such as "isdn_trace" or "isdn_trace_dtiB1",
    // looked for without regard to case.
    void SetTraceSelect(std::string_view text);
    std::string TraceSelect() const;
    bool TraceSelectHas(std::string_view word) const;
    // Reads the selection from the machine registry (Trace\OcxTraceSelect and
    // Trace\OcxTraceSelectFile) and the select file (default: the file
    // zkTelControl_TraceSelect.txt of the program folder).
    void ReadTraceSelect();

private:
    void Append(const std::string& line);
    void FileAppend(const char* bytes, std::size_t count) const;
    void SaverLoop();

    std::atomic<int> level_{0};
    mutable std::mutex settingsMutex_;
    std::string folder_;
    std::string fsFolder_; // folder_ as a path of this file system
    std::string suffix_;
    std::string traceSelect_;

    std::mutex bufferMutex_;
    std::vector<char> buffers_[2];
    int active_ = 0;
    std::mutex saveMutex_; // one writer of the file at a time from the saver side

    std::atomic<bool> stopping_{false};
    std::atomic<bool> saverRunning_{false};
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    std::thread saver_;
};

} // namespace zktel
