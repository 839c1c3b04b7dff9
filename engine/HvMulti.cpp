// The engine's entry: makes the engine and its main window, whose load runs
// the start-up; the event loop then drives the engine until the main window
// is unloaded, which ends the process. SIGTERM and SIGINT unload the window.
#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include <engine/HvEngine.h>
#include <engine/frmMainStatus.h>
#include <hvcommon/HvDialogs.h>
#include <hvcommon/HvTraceSink.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

} // namespace

int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    QApplication app(argc, argv);
    hvcommon::InstallDialogs();
    hvcommon::SetAppTitle("HvMulti");

    static HvEngine engine; // lives until the process ends
    engine.commandLine = commandLine;
    hvcommon::SetTraceSink([](const std::string& text) { engine.TraceLogWrite(1, 0, text); });

    static frmMainStatus frm(engine);
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [&]() {
            char c;
            [[maybe_unused]] ssize_t n = ::read(g_signalPipe[0], &c, 1);
            frm.Unload();
        });
        std::signal(SIGTERM, OnSignal);
        std::signal(SIGINT, OnSignal);
    }

    frm.Form_Load();
    const int rc = app.exec();
    engine.endProcess(rc);
    return rc;
}
