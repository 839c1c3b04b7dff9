#pragma once
// The trace window of a log: listens to the log, makes the window (hidden)
// at the first line it hears, and puts lines into the window only while it is
// shown. After the window's Exit the next line makes a fresh one. Lines
// logged off the user-interface thread, or without a QApplication, do not
// reach the window.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QPointer>

#include <hvcommon/Logger.h>

namespace hvcommon {

class frmDebug;
class modSettings;

class TraceWindow : public LogListener {
public:
    // A window that listens to `log`; `log` must outlive it.
    static std::shared_ptr<TraceWindow> Attach(Logger& log);
    ~TraceWindow() override;
    TraceWindow(const TraceWindow&) = delete;
    TraceWindow& operator=(const TraceWindow&) = delete;

    // The window, made hidden on first use. Null when the program has no
    // widgets or when called off the user-interface thread.
    frmDebug* DebugWindow();

    // The number loader's copy of the window writes a chosen level to the
    // [Log] level keys through `settings` and hands it to onLevel; applies to
    // the window now and to every one made later. Null settings turns it off.
    void SetLevelWriter(modSettings* settings, std::function<void(std::int16_t)> onLevel);

    void OnTraceLine(const std::string& line) override;

private:
    explicit TraceWindow(Logger& log) : log_(log) {}

    Logger& log_;
    QPointer<frmDebug> window_;
    modSettings* levelSettings_ = nullptr;
    std::function<void(std::int16_t)> onLevel_;
};

} // namespace hvcommon
