#pragma once
// The trace log and error log shared by the engine and the companion
// programs that log: a leveled trace call, an error call (level 0 with the
// program's version), the unconditional write used for banners, and the
// append of one finished line to the daily file. The daily file is kept open
// (and opened again at the day change, when the log folder or suffix changes,
// and when another program has removed or replaced it); lines are gathered in
// a buffer and written out within the flush delay (see Logger.h), at once by
// FlushTraceLogs, and at exit or a crash of the process (std::terminate or a
// fatal signal: the buffer by write(2), then the handler that was there
// before). Listeners (the trace window, tests) get each line after it has
// been handed to the file.
#include <hvbase/TraceSink.h>
#include <hvcommon/Logger.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace hvcommon {

class modSettings;

// The text with its control characters written as \xHH (hvbase/TraceSink.h),
// shared with the telephony control's trace.
using hvbase::VisibleControlCharacters;

class modLog : public Logger {
public:
    modLog();
    ~modLog() override;
    modLog(const modLog&) = delete;
    modLog& operator=(const modLog&) = delete;

    // Logging state, empty until LoadLogSettings.
    std::int16_t iTraceLogLevel = 0;
    std::string strLogFolder; // engine log folder, ends with a separator
    std::string strLogFileSuffix; // "hvm.txt"
    std::string strCtrlLogFolder; // handed to the telephony control
    std::string strCtrlLogFileSuffix;
    std::int16_t iCtrlLogLevel = 0;
    std::string strTtsLogFolder; // handed to the speech control
    std::string strTtsLogFileSuffix;
    std::int16_t iTtsLogLevel = 0;
    std::string strIni_Log_Scripts;
    std::string strErrorLogVersion;

    void TraceLog(std::int32_t level, std::int32_t lineId, const std::string& text) override;
    void TraceLogError(std::int32_t lineId, const std::string& text) override;
    void TraceLogWrite(std::int32_t level, std::int32_t lineId, const std::string& text) override;
    void TraceLogAppend(const std::string& line);

    std::int16_t TraceLevel() const override { return iTraceLogLevel; }
    void SetTraceLevel(std::int16_t level) override { iTraceLogLevel = level; }
    void AddListener(const std::shared_ptr<LogListener>& listener) override;
    void RemoveListener(const LogListener* listener) override;

    // Writes out the lines this log holds.
    void Flush();

    // Reads the [Log] section. A level that does not convert or fit gets its
    // default with an error line naming the key; the other keys are still
    // read. The log folder is created when it is missing.
    void LoadLogSettings(modSettings& settings);
    void SetErrorLogVersion(const std::string& versionText) { strErrorLogVersion = versionText; }

    // The daily file that a line appended now goes to (file-system path).
    std::string DailyFilePath() const;

    // One trace line for the given clock readings (day number and seconds
    // since midnight): HHMMSS.hh, the line-id column and the text, its
    // control characters written visibly (VisibleControlCharacters), so that
    // a text (a caller's name) can never begin a line of its own.
    static std::string FormatTraceLine(std::int32_t lineId, const std::string& text, double now,
                                       double secondsSinceMidnight);

private:
    struct Impl;
    void AppendAt(const std::string& line, double now);
    std::string DailyFilePathAt(double now) const;

    std::unique_ptr<Impl> impl_;
};

} // namespace hvcommon
