#include <hvcommon/modLog.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

#include <hvcommon/HvClock.h>
#include <hvcommon/HvPaths.h>
#include <hvcommon/modSettings.h>

#include "TraceFile.h"

namespace hvcommon {

namespace {

void TwoDigits(std::string& out, int v) {
    out += static_cast<char>('0' + (v / 10) % 10);
    out += static_cast<char>('0' + v % 10);
}

std::string DesignFolderToFs(const std::string& folder) {
    if (folder.empty()) return "";
    return ToFsPath(folder);
}

class FunctionListener : public LogListener {
public:
    explicit FunctionListener(std::function<void(const std::string&)> onLine) : onLine_(std::move(onLine)) {}
    void OnTraceLine(const std::string& line) override {
        if (onLine_) onLine_(line);
    }

private:
    std::function<void(const std::string&)> onLine_;
};

using ListenerList = std::vector<std::weak_ptr<LogListener>>;

} // namespace

std::shared_ptr<LogListener> MakeLogListener(std::function<void(const std::string& line)> onLine) {
    return std::make_shared<FunctionListener>(std::move(onLine));
}

struct modLog::Impl {
    detail::TraceFile file;
    // Copied on change; a line's listeners are the list as it was when the
    // line was written.
    std::mutex listenerMutex;
    std::shared_ptr<const ListenerList> listeners = std::make_shared<const ListenerList>();

    std::shared_ptr<const ListenerList> Listeners() {
        std::lock_guard<std::mutex> lock(listenerMutex);
        return listeners;
    }
};

std::string modLog::FormatTraceLine(std::int32_t lineId, const std::string& text, double now,
                                    double secondsSinceMidnight) {
    const VbDateParts t = VbDateToParts(now);
    std::string line;
    line.reserve(16 + text.size());
    TwoDigits(line, t.hour);
    TwoDigits(line, t.minute);
    TwoDigits(line, t.second);
    line += '.';
    const double frac = secondsSinceMidnight - std::floor(secondsSinceMidnight);
    int hundredths = static_cast<int>(std::lround(frac * 100.0));
    if (hundredths >= 100) hundredths = 0; // nothing is carried into the seconds
    TwoDigits(line, hundredths);
    line += ' ';
    if (lineId < 0) {
        line += "   ";
    } else {
        const std::string id = std::to_string(lineId);
        if (id.size() < 3) line.append(3 - id.size(), ' ');
        line += id;
    }
    line += ' ';
    if (std::none_of(text.begin(), text.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return (u < 0x20 && c != '\t') || u == 0x7F;
        }))
        line += text;
    else
        line += VisibleControlCharacters(text);
    return line;
}

modLog::modLog() : impl_(std::make_unique<Impl>()) {}

modLog::~modLog() = default;

void modLog::AddListener(const std::shared_ptr<LogListener>& listener) {
    if (!listener) return;
    std::lock_guard<std::mutex> lock(impl_->listenerMutex);
    auto next = std::make_shared<ListenerList>();
    for (const auto& w : *impl_->listeners)
        if (!w.expired()) next->push_back(w);
    next->push_back(listener);
    impl_->listeners = std::move(next);
}

void modLog::RemoveListener(const LogListener* listener) {
    std::lock_guard<std::mutex> lock(impl_->listenerMutex);
    auto next = std::make_shared<ListenerList>();
    for (const auto& w : *impl_->listeners) {
        const auto l = w.lock();
        if (l && l.get() != listener) next->push_back(w);
    }
    impl_->listeners = std::move(next);
}

void modLog::Flush() { impl_->file.Flush(); }

void modLog::TraceLog(std::int32_t level, std::int32_t lineId, const std::string& text) {
    if (level <= iTraceLogLevel) TraceLogWrite(level, lineId, text);
}

void modLog::TraceLogError(std::int32_t lineId, const std::string& text) {
    TraceLog(0, lineId, "ERROR " + strErrorLogVersion + " " + text);
}

void modLog::TraceLogWrite(std::int32_t, std::int32_t lineId, const std::string& text) {
    const double now = Clock::Now();
    AppendAt(FormatTraceLine(lineId, text, now, Clock::SecondsSinceMidnight()), now);
}

void modLog::TraceLogAppend(const std::string& line) { AppendAt(line, Clock::Now()); }

std::string modLog::DailyFilePathAt(double now) const {
    const VbDateParts d = VbDateToParts(now);
    std::string name;
    TwoDigits(name, d.month);
    TwoDigits(name, d.day);
    name += strLogFileSuffix;
    if (strLogFolder.empty()) return name; // the process's current folder
    return DesignFolderToFs(strLogFolder) + name;
}

std::string modLog::DailyFilePath() const { return DailyFilePathAt(Clock::Now()); }

void modLog::AppendAt(const std::string& line, double now) {
    const auto day = static_cast<std::int64_t>(std::floor(now));
    impl_->file.Append(day, strLogFolder, strLogFileSuffix, line, [&] { return DailyFilePathAt(now); });
    // The listeners hear the line once the file's lock is let go.
    const std::shared_ptr<const ListenerList> listeners = impl_->Listeners();
    for (const auto& w : *listeners) {
        const std::shared_ptr<LogListener> listener = w.lock();
        if (!listener) continue;
        try {
            listener->OnTraceLine(line);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "trace log listener failed: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "trace log listener failed\n");
        }
    }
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
