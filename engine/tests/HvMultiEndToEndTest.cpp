// Starts the real engine program, hidden, on temporary program folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>

#include <hvcommon/CRegistry.h>
#include <hvcommon/HvClock.h>
#include <hvdde/Dde.h>
#include <hvtesting/LogFiles.h>
#include <hvtesting/Processes.h>
#include <hvtesting/TempProgramFolder.h>

extern char** environ;

namespace {

pid_t Start(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string program = HV_MULTI_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return 0;
    return pid;
}

using hvtesting::RunToEnd;
using hvtesting::WaitForExit;

std::vector<std::string> Texts(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.size() > 14 ? l.substr(14) : l);
    return out;
}

std::vector<std::string> TodaysLog() { return hvtesting::ReadRecentTraceLog(); }
std::vector<std::string> ControlLog() { return hvtesting::ReadRecentTraceLog("tw.txt"); }

bool WaitForLine(const std::string& text, int seconds) { return hvtesting::WaitForTraceLine(text, seconds) >= 0; }
bool WaitForControlLine(const std::string& text, int seconds) {
    return hvtesting::WaitForTraceLine(text, seconds, 0, "tw.txt") >= 0;
}

using hvtesting::IndexOfLine;

const std::string kVersionLine = std::string("      v") + HV_VERSION_TEXT;

const std::vector<std::string> kStartBanner = {
    "      ---------------------------------------------------",
    "      Halvern (for Dialogic)",
    kVersionLine,
    "      ---------------------------------------------------",
};
const std::vector<std::string> kStopBanner = {
    "      EmailQue.mdb kept",
    "      ---------------------------------------------------",
    "      Stopping Halvern (Dialogic) start",
    kVersionLine,
    "      Stopping Halvern (Dialogic) end",
    "      ---------------------------------------------------",
};

TEST(HvMultiEndToEnd, NotConfiguredEngineLogsItsMessageAndStops) {
    hvtesting::TempProgramFolder folder;
    folder.WriteFile("HV.INI", "[Log]\nHalvern=0\n");
    folder.WriteBoardConfig("<Config><Channels/></Config>\n");
    const pid_t pid = Start({"-hide"});
    ASSERT_GT(pid, 0);
    ASSERT_EQ(WaitForExit(pid, 60), 0);
    const auto log = Texts(TodaysLog());
    std::vector<std::string> expected = kStartBanner;
    expected.push_back("msgbox [Halvern] Halvern has not yet been configured, | starting the Setup Wizard. => OK");
    expected.push_back("msgbox [HvMulti] Configuration Wizard is not used in HV for Dialogic. | Please edit the "
                       "Config.xml and ConfigLine.xml files in \\data\\ subdirectory directly. => OK");
    expected.insert(expected.end(), kStopBanner.begin(), kStopBanner.end());
    EXPECT_EQ(log, expected);
}

// Without a display and without a chosen platform, a hidden engine takes the
// offscreen platform itself (Qt would end it) and says so in its trace.
TEST(HvMultiEndToEnd, AHiddenEngineWithoutADisplayRunsOffscreen) {
    hvtesting::TempProgramFolder folder;
    folder.WriteFile("HV.INI", "[Log]\nHalvern=0\n");
    folder.WriteBoardConfig("<Config><Channels/></Config>\n");
    std::vector<std::string> env;
    for (char** v = environ; *v; ++v) {
        const std::string entry = *v;
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "QT_QPA_PLATFORM" && name != "DISPLAY" && name != "WAYLAND_DISPLAY") env.push_back(entry);
    }
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = HV_MULTI_PATH, hide = "-hide";
    char* argv[] = {program.data(), hide.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    ASSERT_EQ(WaitForExit(pid, 60), 0);
    const auto log = Texts(TodaysLog());
    EXPECT_NE(std::find(log.begin(), log.end(), "init  no display: offscreen platform, no window is shown"), log.end());
    EXPECT_EQ(log.back(), kStopBanner.back());
}

TEST(HvMultiEndToEnd, SecondInstanceEndsAtOnceAndTheFirstStoresItsPositionAtExit) {
    hvtesting::TempProgramFolder folder;
    folder.CopyStarter();
    folder.WriteFile("HV.INI", "[Log]\nHalvern=2\n[Brand]\nName=Acme\n");
    const pid_t first = Start({"-hide"});
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitForLine("init  main form load end", 60));
    EXPECT_FALSE(hvtesting::FindLines(TodaysLog(), "  0 init  iLineDevicesControlled=4").empty());

    const size_t before = TodaysLog().size();
    const pid_t second = Start({"-hide"});
    ASSERT_GT(second, 0);
    EXPECT_EQ(WaitForExit(second, 60), 0);
    EXPECT_EQ(WaitForExit(first, 0), -1); // the first one still runs
    const auto added = Texts(TodaysLog());
    // The second engine wrote its start banner and nothing after its test.
    ASSERT_GE(added.size(), before + 4);
    EXPECT_EQ(std::vector<std::string>(added.end() - 4, added.end())[1], "      Acme (for Dialogic)");

    ASSERT_EQ(::kill(first, SIGTERM), 0);
    ASSERT_EQ(WaitForExit(first, 60), 0);
    const auto log = Texts(TodaysLog());
    ASSERT_GE(log.size(), kStopBanner.size());
    EXPECT_EQ(std::vector<std::string>(log.end() - static_cast<long>(kStopBanner.size()), log.end()), kStopBanner);
    EXPECT_EQ(hvtesting::FindLines(log, "exit  closing all channels").size(), 0u); // level 4, not written
    hvcommon::CRegistry reg;
    std::string key = "Software\\Osterby\\Halvern\\ScreenPos";
    bool create = false;
    reg.OpenKey(hvwin::RegRoot::CurrentUser, key, create);
    EXPECT_EQ(reg.ReadValue("HvLeft"), "1000"); // nothing was stored before, so the default
    EXPECT_EQ(reg.ReadValue("HvTop"), "1000");
    reg.CloseKey();
}

// The engine on the real control and the simulated switch: the starter
// folder's four analog lines are opened, a caller rings one of them, and
// SIGTERM shuts the control down with every thread of it joined.
TEST(HvMultiEndToEnd, OpensTheStarterLinesOnTheSwitchAndTheControlReportsACallersRingsAndCallerId) {
    hvtesting::TempProgramFolder folder;
    folder.CopyStarter();
    // The switch runs twenty times faster than real time: rings come every 0.3 s.
    folder.WriteFile("HV.INI", "[Log]\nHalvern=10\nzkTel=10\n[SimulatedBoard]\nTimeScale=0.05\n");
    const pid_t pid = Start({"-hide"});
    ASSERT_GT(pid, 0);
    // A failed check ends the test early: the engine does not outlive it.
    hvtesting::KillAtEnd endEngine{pid};
    ASSERT_TRUE(WaitForLine("init  main form load end", 60));

    // Each channel of data\Config.xml was opened, with its line id in the engine's log.
    std::vector<std::string> ids;
    for (const char* channel : {"dxxxB1C1", "dxxxB1C2", "dxxxB1C3", "dxxxB1C4"}) {
        const auto lines =
            hvtesting::FindLines(TodaysLog(), std::string("init  LineOpenDialogic ") + channel + " => [");
        ASSERT_EQ(lines.size(), 1u) << channel;
        const std::string& line = lines[0];
        const std::size_t open = line.find("=> [") + 4;
        const std::string id = line.substr(open, line.find(']', open) - open);
        ASSERT_FALSE(id.empty()) << line;
        EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos) << line;
        ids.push_back(id);
    }
    int code = -1;
    const std::string lines = RunToEnd({HVPHONE_PATH, "--home", folder.Root(), "lines"}, code);
    EXPECT_EQ(code, 0) << lines;
    for (int c = 1; c <= 4; ++c) {
        const std::string channel = "dxxxB1C" + std::to_string(c);
        const std::size_t at = lines.find("\"" + channel + "\"");
        ASSERT_NE(at, std::string::npos) << lines;
        const std::string entry = lines.substr(at, lines.find('}', at) - at);
        EXPECT_NE(entry.find("\"open\":true"), std::string::npos) << entry;
    }

    // The control's own log begins with its banner and the board counts.
    ASSERT_TRUE(WaitForControlLine("init  LineOpenDialogic (analog) ok", 30));
    auto log = ControlLog();
    const long banner = IndexOfLine(log, "zkTel v2.4.6, ");
    ASSERT_GE(banner, 1) << "the control's log has no banner";
    EXPECT_LE(banner, 3) << "only the log settings come before the banner";
    EXPECT_NE(log[std::size_t(banner - 1)].find(
                  "------------------------------------------------------------------------------"),
              std::string::npos);
    EXPECT_NE(log[std::size_t(banner)].find("[For Dialogic]"), std::string::npos);
    EXPECT_NE(log[std::size_t(banner + 1)].find("Initialise at "), std::string::npos);
    EXPECT_NE(log[std::size_t(banner + 3)].find("dlgc  Dialogic boards present: dti:0, dxxx:1"), std::string::npos)
        << log[std::size_t(banner + 3)];

    // A caller rings the first line: each ring and the caller id reach the host.
    const std::string id = ids[0];
    const std::string call = RunToEnd({HVPHONE_PATH, "--home", folder.Root(), "call", "dxxxB1C1", "--ani", "5551234",
                                       "--name", "Bob", "--rings", "3"},
                                      code);
    EXPECT_EQ(code, 0) << call;
    ASSERT_TRUE(WaitForControlLine("ev    OnFireCallerIdArrived (hli=0x0) (5551234,Bob,", 30));
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", std::stoi(id));
    for (int ring = 1; ring <= 2; ++ring)
        EXPECT_TRUE(WaitForControlLine(
            "te    LINE_LINEDEVSTATE(" + id + ", 0x" + hex + ", 0x2, 0x0, 0x" + std::to_string(ring) + ")", 30))
            << "ring " << ring;
    EXPECT_TRUE(WaitForLine("tw    ring 2", 30)) << "the engine heard the second ring";
    EXPECT_TRUE(WaitForLine("tw    lev_CallerID [5551234,Bob,", 30));

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    const int exitCode = WaitForExit(pid, 60);
    endEngine.reaped = exitCode != -1;
    ASSERT_EQ(exitCode, 0) << "a thread left joinable would end the process abnormally";
    log = ControlLog();
    const long shutdown = IndexOfLine(log, "ocxfn Shutdown()");
    ASSERT_GE(shutdown, 0);
    long at = shutdown;
    for (const char* line : {"init  AppCleanup: stopping all channels.", "init  AppCleanup : stopping helper threads",
                             "init  exit thread CtEventPolling (lStopThreadFlag_DialogicEventHandler==9)",
                             "init  exit thread SaveLogEntries (lStopThreadFlag_SaveLogEntriesToDisk==9)",
                             "init  AppCleanup : completed."}) {
        at = IndexOfLine(log, line, at);
        ASSERT_GE(at, 0) << line;
    }
    EXPECT_EQ(at, static_cast<long>(log.size()) - 1) << "nothing is written after the clean-up: " << log.back();
}

// A supervisor of the same user pings the engine over its DDE topic, gets the
// engine's reply on its own topic, and shuts the engine down.
TEST(HvMultiEndToEnd, SupervisorPingsAndShutsTheEngineDownOverDde) {
    hvtesting::TempProgramFolder folder;
    folder.CopyStarter();
    folder.WriteFile("HV.INI", "[Log]\nHalvern=3\n");
    const pid_t pid = Start({"-hide"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitForLine("init  main form load end", 60));

    hvdde::Topic supervisor;
    std::vector<std::string> received;
    supervisor.OnExecute([&](const std::string& command) {
        received.push_back(command);
        return true;
    });
    ASSERT_TRUE(supervisor.Listen("ZiDedovar", "frmMain", folder.Root()).ok());
    bool ping = false, shutdown = true;
    int exitCode = -1;
    QEventLoop loop;
    // The supervisor's loop serves its topic until the engine has ended (at
    // most a minute); the supervisor's commands go from a thread of their own.
    std::thread commands([&] {
        hvdde::Conversation c;
        c.Connect("HvMulti", "Form1", folder.Root());
        ping = c.Execute("PING");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline &&
               QMetaObject::invokeMethod(
                   &loop, [&] { return received.size(); }, Qt::BlockingQueuedConnection) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        shutdown = c.Execute("SHUTDOWN");
        exitCode = WaitForExit(pid, 60);
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec();
    commands.join();
    EXPECT_TRUE(ping);
    EXPECT_EQ(received, std::vector<std::string>{"PING_HV"});
    EXPECT_FALSE(shutdown); // the exit runs; the sender is told it was refused
    EXPECT_EQ(exitCode, 0);
    const auto log = Texts(TodaysLog());
    EXPECT_EQ(hvtesting::FindLines(log, "btn   Exit (4 lines)").size(), 1u);
    ASSERT_GE(log.size(), kStopBanner.size());
    EXPECT_EQ(std::vector<std::string>(log.end() - static_cast<long>(kStopBanner.size()), log.end()), kStopBanner);
}

// The status link's reply on a loopback port ("" when nothing answers
// within five seconds).
std::string StatusReply(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return "";
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval tv{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string got;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        const std::string request = "<request><type>linestatus</type></request>";
        (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char buf[4096];
        ssize_t n;
        while (got.find("</halvernMsg>") == std::string::npos && (n = ::recv(fd, buf, sizeof buf, 0)) > 0)
            got.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return got;
}

// Waits for a line of the engine's log of that program folder.
bool WaitForLineIn(const hvtesting::TempProgramFolder& folder, const std::string& text, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        const auto lines = hvtesting::ReadTraceLog(hvcommon::Clock::Now(), "hvm.txt", folder.Path("log"));
        if (IndexOfLine(lines, text) >= 0) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Two program folders on one machine, each with its status-link port in
// data\Config.xml: each engine answers on its own port. A third engine on a
// port that is taken logs the failure, opens its lines and answers a call,
// and the port stays with the engine that holds it.
TEST(HvMultiEndToEnd, TwoProgramFoldersNeedTwoStatusPorts) {
    const std::string ini = "[Log]\nHalvern=10\n[SimulatedBoard]\nTimeScale=0.05\n";
    // (each folder sets HV_HOME when it is made: its engine starts at once)
    hvtesting::TempProgramFolder first;
    first.CopyStarter();
    first.WriteFile("HV.INI", ini);
    const pid_t one = Start({"-hide"});
    ASSERT_GT(one, 0);
    hvtesting::KillAtEnd endOne{one};

    hvtesting::TempProgramFolder second;
    second.CopyStarter();
    second.WriteFile("HV.INI", ini);
    second.WriteBoardConfig("<Config><Channels><Channel><Name>dxxxB1C1</Name><Script>Scripts\\Demo.hvs</Script>"
                            "</Channel><Channel><Name>dxxxB1C2</Name><Script>Scripts\\Demo.hvs</Script></Channel>"
                            "</Channels></Config>");
    ASSERT_NE(first.StatusPort(), second.StatusPort());
    const pid_t two = Start({"-hide"});
    ASSERT_GT(two, 0);
    hvtesting::KillAtEnd endTwo{two};

    for (const auto* f : {&first, &second}) {
        ASSERT_TRUE(WaitForLineIn(*f, "init  main form load end", 60)) << f->Root();
        EXPECT_TRUE(WaitForLineIn(*f, "tcpsl listening on 127.0.0.1 port " + std::to_string(f->StatusPort()), 10))
            << ::testing::PrintToString(hvtesting::ReadTraceLog(hvcommon::Clock::Now(), "hvm.txt", f->Path("log")));
    }
    const std::string fromFirst = StatusReply(first.StatusPort());
    EXPECT_NE(fromFirst.find("<linecount>4</linecount>"), std::string::npos) << fromFirst;
    const std::string fromSecond = StatusReply(second.StatusPort());
    EXPECT_NE(fromSecond.find("<linecount>2</linecount>"), std::string::npos) << fromSecond;
    EXPECT_NE(fromSecond.find("<devices>dxxxB1C2"), std::string::npos) << fromSecond;

    // The third folder names the first one's port.
    hvtesting::TempProgramFolder third;
    third.CopyStarter();
    third.WriteFile("HV.INI", ini);
    const std::string port = std::to_string(first.StatusPort());
    third.WriteBoardConfig("<Config><Channels><Channel><Name>dxxxB1C1</Name><Script>Scripts\\Demo.hvs</Script>"
                           "</Channel></Channels><devicesSysManagers><StatusLink><localport>" +
                           port + "</localport></StatusLink></devicesSysManagers></Config>");
    const pid_t three = Start({"-hide"});
    ASSERT_GT(three, 0);
    hvtesting::KillAtEnd endThree{three};
    EXPECT_TRUE(WaitForLineIn(third,
                              "ERROR " HV_VERSION_TEXT " tcpsl listen on 127.0.0.1 port " + port +
                                  " failed: The bound address is already in use",
                              60));
    ASSERT_TRUE(WaitForLineIn(third, "init  main form load end", 60));
    ASSERT_TRUE(WaitForLineIn(third, "event EV_TIMEOUT_AFTERIDLE_ALLOWOUT, iCode=9013", 30));
    int code = -1;
    const std::string phone =
        // The caller rings on until the engine answers (at its second ring,
        // however long a loaded machine takes to get there).
        third.WriteFile("phone.txt", "call dxxxB1C1 --rings 100\nexpect connected --within 30\nhangup dxxxB1C1\n",
                        hvtesting::LineEnds::AsGiven);
    const std::string heard = RunToEnd({HVPHONE_PATH, "--home", third.Root(), "run", phone}, code);
    EXPECT_EQ(code, 0) << heard;
    EXPECT_TRUE(WaitForLineIn(third, "      HangupCall start (", 30));
    // The port still answers with the first engine's lines.
    const std::string fromTaken = StatusReply(first.StatusPort());
    EXPECT_NE(fromTaken.find("<linecount>4</linecount>"), std::string::npos) << fromTaken;

    for (const pid_t pid : {three, two, one}) ASSERT_EQ(::kill(pid, SIGTERM), 0);
    for (auto* end : {&endThree, &endTwo, &endOne}) end->reaped = WaitForExit(end->pid, 60) != -1;
}

} // namespace
