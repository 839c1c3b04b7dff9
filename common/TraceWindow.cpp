/*
 * Shows the logger's trace lines in a debug window that is made on first need and lives with the
 * listener. A logged line reaches the window only on the application's UI thread and while the
 * window is visible; otherwise it is dropped here. The level settings are kept, so that each new
 * window receives them too.
 */
#include <hvcommon/TraceWindow.h>

#include <QApplication>
#include <QThread>

#include <hvcommon/frmDebug.h>

namespace hvcommon {

namespace {

// False under a plain QCoreApplication, where no widget may be made.
bool OnUiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return qobject_cast<QApplication*>(app) != nullptr && QThread::currentThread() == app->thread();
}

} // namespace

std::shared_ptr<TraceWindow> TraceWindow::Attach(Logger& log) {
    std::shared_ptr<TraceWindow> window(new TraceWindow(log));
    log.AddListener(window);
    return window;
}

TraceWindow::~TraceWindow() {
    // The window goes with its listener (widgets only while the application lives).
    if (!window_ || QCoreApplication::instance() == nullptr) return;
    // Widgets belong to the UI thread, so another thread only queues the deletion.
    if (OnUiThread())
        delete window_.data();
    else
        window_->deleteLater();
}

frmDebug* TraceWindow::DebugWindow() {
    if (!OnUiThread()) return nullptr;
    if (!window_ || window_->IsUnloaded()) {
        window_ = new frmDebug(log_);
        window_->SetLevelWriter(levelSettings_, onLevel_);
    }
    return window_.data();
}

void TraceWindow::SetLevelWriter(modSettings* settings, std::function<void(std::int16_t)> onLevel) {
    levelSettings_ = settings;
    onLevel_ = std::move(onLevel);
    if (OnUiThread() && window_ && !window_->IsUnloaded()) window_->SetLevelWriter(levelSettings_, onLevel_);
}

void TraceWindow::OnTraceLine(const std::string& line) {
    if (frmDebug* w = DebugWindow(); w != nullptr && w->isVisible()) w->AppendLine(line);
}

} // namespace hvcommon
