// The engine's entry. For now it starts, writes its start and stop lines to
// the daily trace file in the program folder's log folder and runs its event
// loop until it is told to stop (SIGTERM or SIGINT).
#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "HvTraceSink.h"

namespace {

int g_signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

std::string ProgramFolderGuess()
{
    if (const char* home = std::getenv("HV_HOME"); home && *home) {
        return home;
    }
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) {
        return ".";
    }
    std::string exe(buf, static_cast<size_t>(n));
    return exe.substr(0, exe.rfind('/'));
}

void AppendTrace(const std::string& folder, const std::string& text)
{
    std::time_t now = std::time(nullptr);
    std::tm tmNow{};
    localtime_r(&now, &tmNow);
    char day[16];
    std::strftime(day, sizeof(day), "%m%d", &tmNow);
    char stamp[16];
    std::strftime(stamp, sizeof(stamp), "%H:%M:%S", &tmNow);
    std::ofstream out(folder + "/log/" + day + "hvm.txt", std::ios::app | std::ios::binary);
    out << stamp << "   0 " << text << "\r\n";
}

} // namespace

int main(int argc, char** argv)
{
    bool hide = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-hide" || arg == "-HIDE") {
            hide = true;
        }
    }
    QApplication app(argc, argv);
    const std::string folder = ProgramFolderGuess();
    hv::SetTraceSink([folder](const std::string& text) { AppendTrace(folder, text); });

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) {
        std::perror("socketpair");
        return 1;
    }
    QSocketNotifier notifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&]() {
        char c;
        [[maybe_unused]] ssize_t n = ::read(g_signalPipe[0], &c, 1);
        app.quit();
    });
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);

    hv::TraceToSink(std::string("init  HvMulti started") + (hide ? " (hidden)" : ""));
    const int rc = app.exec();
    hv::TraceToSink("init  HvMulti stopped");
    return rc;
}
