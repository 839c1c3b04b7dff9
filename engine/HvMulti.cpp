// The engine's entry: makes the application object, the engine with its
// controls and its main window, whose load runs the start-up; the event loop
// then drives the engine until the main window is unloaded. Unloading ends
// the event loop, and the entry returns: the window, the engine, the
// controls, the control library and the application object are destroyed
// in that order. SIGTERM and SIGINT unload the window.
#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "startup/zkTelLibrary.h"
#include <engine/HvEngine.h>
#include <engine/frmMainStatus.h>
#include <hvcommon/HvDialogs.h>
#include <hvcommon/HvTraceSink.h>
#include <hvcommon/modCommon.h>
#include <hvtts/ReduVoda.h>
#include <zktel/DzkTel.h>

using namespace engine;

namespace {

int g_signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

// Runs the engine on the application object; returns the exit code.
int RunEngine(QApplication& app, const std::string& commandLine) {
    // The library outlives the engine: the control's code lives in it.
    engine::zkTelLibrary library(engine::zkTelLibrary::BesideProgram());
    std::unique_ptr<zktel::DzkTel> control = library.Create();
    if (!control) {
        // Without its telephony control the engine cannot run a line.
        std::fprintf(stderr, "HvMulti: %s\n", library.Status().c_str());
        return 1;
    }
    HvEngine engine(std::move(control), std::make_unique<hvtts::ReduVoda>());
    engine.commandLine = commandLine;
    hvcommon::SetTraceSink([&engine](const std::string& text) { engine.TraceLogWrite(1, 0, text); });

    int rc = 0;
    {
        frmMainStatus frm(engine);
        std::unique_ptr<QSocketNotifier> notifier;
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) == 0) {
            notifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
            QObject::connect(notifier.get(), &QSocketNotifier::activated, &app, [&frm]() {
                char c;
                [[maybe_unused]] ssize_t n = ::read(g_signalPipe[0], &c, 1);
                frm.Unload();
            });
            std::signal(SIGTERM, OnSignal);
            std::signal(SIGINT, OnSignal);
        }
        frm.Form_Load();
        // Start-up may already have ended the engine (another instance runs,
        // or nothing is configured).
        rc = engine.Ending() ? engine.ExitCode() : app.exec();
    }
    hvcommon::SetTraceSink(nullptr);
    return rc;
}

} // namespace

int main(int argc, char** argv) {
    const std::string commandLine = hvcommon::CommandLineText(argc, argv);
    QApplication app(argc, argv);
    // The engine ends when its main window is unloaded, not when its last
    // window closes (the window may be in the tray while a pop-up closes).
    app.setQuitOnLastWindowClosed(false);
    hvcommon::InstallDialogs();
    hvcommon::SetAppTitle("HvMulti");
    return RunEngine(app, commandLine);
}
