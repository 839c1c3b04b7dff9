#pragma once
// The trace log and error log shared by the engine and the companion
// programs that log: a leveled trace call, an error call (level 0 with the
// program's version), the unconditional write used for banners, and the
// append of one finished line to the daily file. Each line is appended to the
// file and the file is closed again, so a line is on disk when the call
// returns and other programs may read the file at any time. The trace
// window (frmDebug) gets each line as well while a program shows it.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <QPointer>

namespace hvcommon {

class frmDebug;
class modSettings;

class modLog {
public:
    modLog();
    ~modLog();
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

    void TraceLog(std::int32_t level, std::int32_t lineId, const std::string& text);
    void TraceLogError(std::int32_t lineId, const std::string& text);
    void TraceLogWrite(std::int32_t level, std::int32_t lineId, const std::string& text);
    void TraceLogAppend(const std::string& line);

    // Reads the [Log] section. A level that does not convert or fit gets its
    // default with an error line naming the key; the other keys are still
    // read. The log folder is created when it is missing.
    void LoadLogSettings(modSettings& settings);
    void SetErrorLogVersion(const std::string& versionText) { strErrorLogVersion = versionText; }

    // The daily file that a line appended now goes to (file-system path).
    std::string DailyFilePath() const;

    // One trace line for the given clock readings (day number and seconds
    // since midnight): HHMMSS.hh, the line-id column and the text.
    static std::string FormatTraceLine(std::int32_t lineId, const std::string& text, double now,
                                       double secondsSinceMidnight);

    // Receives every appended line too.
    std::function<void(const std::string&)> windowAppend;

    // The trace window, made hidden on first use (the first appended line
    // makes it). Lines go into it only while a program shows it; after its
    // Exit the next use makes a fresh one. Null when the program has no
    // widgets or when called off the user-interface thread.
    frmDebug* DebugWindow();
    // The number loader's copy of the window writes a chosen level to the
    // [Log] level keys through `settings` and hands it to onLevel; applies to
    // the window now and to every one made later. Null settings turns it off.
    void SetDebugWindowLevelWriter(modSettings* settings, std::function<void(std::int16_t)> onLevel);

private:
    std::mutex appendMutex_;
    QPointer<frmDebug> debugWindow_;
    modSettings* levelSettings_ = nullptr;
    std::function<void(std::int16_t)> onLevel_;
};

} // namespace hvcommon
