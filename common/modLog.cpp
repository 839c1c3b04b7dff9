#include <hvcommon/modLog.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>

#include <QApplication>
#include <QThread>

#include <hvcommon/HvClock.h>
#include <hvcommon/HvPaths.h>
#include <hvcommon/frmDebug.h>
#include <hvcommon/modSettings.h>

namespace hvcommon {

namespace {

std::string TwoDigits(int v) {
    char buf[8];
    std::snprintf(buf, sizeof(buf), "%02d", v);
    return buf;
}

std::string DesignFolderToFs(const std::string& folder) {
    if (folder.empty()) return "";
    return ToFsPath(folder);
}

} // namespace

std::string modLog::FormatTraceLine(std::int32_t lineId, const std::string& text, double now,
                                    double secondsSinceMidnight) {
    const VbDateParts t = VbDateToParts(now);
    std::string line = TwoDigits(t.hour) + TwoDigits(t.minute) + TwoDigits(t.second) + ".";
    const double frac = secondsSinceMidnight - std::floor(secondsSinceMidnight);
    int hundredths = static_cast<int>(std::lround(frac * 100.0));
    if (hundredths >= 100) hundredths = 0; // nothing is carried into the seconds
    line += TwoDigits(hundredths);
    line += ' ';
    if (lineId < 0)
        line += "   ";
    else if (lineId < 10)
        line += "  " + std::to_string(lineId);
    else if (lineId < 100)
        line += " " + std::to_string(lineId);
    else
        line += std::to_string(lineId);
    line += ' ';
    line += text;
    return line;
}

modLog::modLog() = default;

modLog::~modLog() {
    // The window goes with its logger (widgets only while the application lives).
    if (debugWindow_ && QCoreApplication::instance() != nullptr) delete debugWindow_.data();
}

frmDebug* modLog::DebugWindow() {
    QCoreApplication* app = QCoreApplication::instance();
    if (qobject_cast<QApplication*>(app) == nullptr || QThread::currentThread() != app->thread()) return nullptr;
    if (!debugWindow_ || debugWindow_->IsUnloaded()) {
        debugWindow_ = new frmDebug(*this);
        debugWindow_->SetLevelWriter(levelSettings_, onLevel_);
    }
    return debugWindow_.data();
}

void modLog::SetDebugWindowLevelWriter(modSettings* settings, std::function<void(std::int16_t)> onLevel) {
    levelSettings_ = settings;
    onLevel_ = std::move(onLevel);
    if (debugWindow_ && !debugWindow_->IsUnloaded()) debugWindow_->SetLevelWriter(levelSettings_, onLevel_);
}

void modLog::TraceLog(std::int32_t level, std::int32_t lineId, const std::string& text) {
    if (level <= iTraceLogLevel) TraceLogWrite(level, lineId, text);
}

void modLog::TraceLogError(std::int32_t lineId, const std::string& text) {
    TraceLog(0, lineId, "ERROR " + strErrorLogVersion + " " + text);
}

void modLog::TraceLogWrite(std::int32_t, std::int32_t lineId, const std::string& text) {
    TraceLogAppend(FormatTraceLine(lineId, text, Clock::Now(), Clock::SecondsSinceMidnight()));
}

std::string modLog::DailyFilePath() const {
    const VbDateParts d = VbDateToParts(Clock::Now());
    const std::string name = TwoDigits(d.month) + TwoDigits(d.day) + strLogFileSuffix;
    if (strLogFolder.empty()) return name; // the process's current folder
    return DesignFolderToFs(strLogFolder) + name;
}

void modLog::TraceLogAppend(const std::string& line) {
    std::lock_guard<std::mutex> lock(appendMutex_);
    try {
        if (frmDebug* w = DebugWindow(); w != nullptr && w->isVisible()) w->AppendLine(line);
    } catch (...) {}
    try {
        if (windowAppend) windowAppend(line);
    } catch (...) {}
    std::ofstream out(DailyFilePath(), std::ios::app | std::ios::binary);
    if (!out) return;
    out << line << "\r\n";
}

void modLog::LoadLogSettings(modSettings& settings) {
    settings.SetIniPath();
    std::vector<std::string> errors;
    auto readLevel = [&](const char* key) -> std::int16_t {
        const std::int32_t v = settings.GetIniInt("Log", key);
        if (v < -32768 || v > 32767) {
            errors.push_back(std::string("LoadLogSettings [Log] ") + key + "=" + std::to_string(v) +
                             " Overflow - default used");
            return 0;
        }
        return static_cast<std::int16_t>(v);
    };
    std::int16_t level = readLevel("Halvern");
    if (level < 0) level = 0;
    if (level > 20) level = 20;
    iTraceLogLevel = level;
    iCtrlLogLevel = readLevel("zkTel");
    iTtsLogLevel = readLevel("zkTts");
    const std::int16_t ocxCtrl = readLevel("ReruDuvuOcx");
    const std::int16_t ocxTts = readLevel("ReduVodaOcx");
    if (ocxCtrl > iCtrlLogLevel) iCtrlLogLevel = ocxCtrl;
    if (ocxTts > iTtsLogLevel) iTtsLogLevel = ocxTts;

    std::string logDir = settings.GetIniString("Log", "LogDir");
    strIni_Log_Scripts = settings.GetIniString("Log", "Scripts");
    for (auto& c : strIni_Log_Scripts) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    std::string folder;
    if (logDir.empty()) {
        folder = ProgramFolder() + "\\log\\";
    } else {
        if (logDir.back() != '\\' && logDir.back() != '/') logDir += "\\";
        folder = logDir;
    }
    strLogFolder = strCtrlLogFolder = strTtsLogFolder = folder;
    strCtrlLogFileSuffix = "tw.txt";
    strTtsLogFileSuffix = "sw.txt";
    strLogFileSuffix = "hvm.txt";

    // A missing log folder would lose every line, errors included.
    const std::string fsFolder = DesignFolderToFs(folder);
    if (!EnsureFolder(fsFolder)) std::fprintf(stderr, "HvMulti: cannot create the log folder %s\n", fsFolder.c_str());

    for (const auto& e : errors) TraceLogError(0, e);
}

} // namespace hvcommon
