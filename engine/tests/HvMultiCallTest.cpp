// A whole call through the real engine program: HvMulti runs hidden on a
// temporary program folder with the simulated switch at twenty times real
// speed, and hvphone rings its first line as a user does.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <hvcommon/HvClock.h>
#include <hvtesting/LogFiles.h>
#include <hvtesting/Processes.h>
#include <hvtesting/TempProgramFolder.h>

extern char** environ;

namespace {

using hvtesting::StartProgram;
using hvtesting::WaitForExit;

// Runs hvphone to its end; its exit code.
int Phone(const std::string& home, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {HVPHONE_PATH, "--home", home};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = StartProgram(argv);
    return pid > 0 ? WaitForExit(pid, 60) : -1;
}

// The engine's recent log, from the line-id column on.
std::vector<std::string> Trace() {
    auto lines = hvtesting::ReadRecentTraceLog();
    for (auto& l : lines) l = l.size() > 10 ? l.substr(10) : l;
    return lines;
}

using hvtesting::IndexOfLine;
using hvtesting::WaitForTraceLine;

std::string ScriptText(const std::string& name) {
    std::ifstream in(std::string(ENGINE_TEST_SCRIPTS) + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(HvMultiCall, TheEngineAnswersAtItsRingRunsTheScriptHangsUpAndWaitsForTheNextCall) {
    hvtesting::TempProgramFolder folder;
    folder.CopyStarter();
    folder.WriteFile("HV.INI", "[Log]\nHalvern=10\nzkTel=1\nScripts=on\n[SimulatedBoard]\nTimeScale=0.05\n");
    folder.WriteBoardConfig("<Config><Channels><Channel><Name>dxxxB1C1</Name>"
                            "<Script>Scripts\\Call.hvs</Script><RingsBeforeAnswer>3</RingsBeforeAnswer>"
                            "</Channel></Channels></Config>");
    for (const char* s : {"Call.hvs", "CallSub.hvs", "CallEnd.hvs"})
        folder.WriteFile(std::string("Scripts\\") + s, ScriptText(s), hvtesting::LineEnds::AsGiven);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const pid_t pid = StartProgram({HV_MULTI_PATH, "-hide"});
    ASSERT_GT(pid, 0);
    hvtesting::KillAtEnd endEngine{pid};
    ASSERT_GE(WaitForTraceLine("init  main form load end", 60), 0);
    // The line is ready once the guard time after it went idle is over.
    const long ready = WaitForTraceLine("event EV_TIMEOUT_AFTERIDLE_ALLOWOUT, iCode=9013", 30);
    ASSERT_GE(ready, 0);

    ASSERT_EQ(Phone(folder.Root(), {"call", "dxxxB1C1", "--ani", "5551234", "--name", "Bob", "--rings", "5"}), 0);
    const long answered = WaitForTraceLine("      should answer as number of rings reached", 30, ready);
    ASSERT_GE(answered, 0);
    auto trace = Trace();
    EXPECT_NE(trace[static_cast<std::size_t>(answered - 1)].find("      rings=3, min rings before answer=3"),
              std::string::npos)
        << trace[static_cast<std::size_t>(answered - 1)];
    const long waiting = WaitForTraceLine("state Waiting for a call...", 30, answered);
    ASSERT_GE(waiting, 0);
    trace = Trace();
    long at = answered;
    for (const char* text :
         {"event callstate CONNECTED", "      RunModule start [Phone Message,[Welcome],",
          "      RunModule start [Pager Message,[Ask],", "      RunModule start [Send Email,[Back],",
          "      RunModule start [Hangup the Call,[Bye],", "      HangupCall start (Hangup Module)",
          "event EV_TIMEOUT_DOLINEDROP, iCode=9102", "event callstate IDLE", "init  atidle reinit : start"}) {
        at = IndexOfLine(trace, text, at);
        ASSERT_GE(at, 0) << text;
        ASSERT_LT(at, waiting) << text;
    }
    EXPECT_EQ(IndexOfLine(trace, "tw    ring 4", ready), -1) << "answered at the third ring";
    const auto log = hvtesting::ReadLines(folder.Path("Scripts\\CallEnd.hvl"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("[$RV_CIDNAME]{Bob}"), std::string::npos) << log[0];
    EXPECT_NE(log[0].find("[CallEndTime]{"), std::string::npos) << log[0];

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    const int code = WaitForExit(pid, 60);
    endEngine.reaped = code != -1;
    EXPECT_EQ(code, 0);
}

// A line runs the script its channel in data\Config.xml names; the keys
// that the designer's "Set and Run Current Script" writes into HV.INI
// ([RARoduv] DefaultScript, [TapiDevice<n>] Script) do not choose it.
TEST(HvMultiCall, ALineRunsItsChannelsScriptWhateverDefaultScriptSays) {
    hvtesting::TempProgramFolder folder;
    folder.CopyStarter();
    const std::string other = folder.WriteFile(
        "Scripts\\Other.hvs", "Version=5.0\nStartModule=Other\n\n[Other]\nType=Hangup the Call\nPosition=10,10\n");
    folder.WriteFile("HV.INI",
                     "[Log]\nHalvern=10\nzkTel=1\nScripts=on\n[SimulatedBoard]\nTimeScale=0.05\n"
                     "[RARoduv]\nDefaultScript=" +
                         other + "\n[LineConfig]\nTapiDeviceCount=1\n[TapiDevice1]\nScript=" + other + "\n");
    folder.WriteBoardConfig("<Config><Channels><Channel><Name>dxxxB1C1</Name><Script>Scripts\\Demo.hvs</Script>"
                            "<RingsBeforeAnswer>2</RingsBeforeAnswer></Channel></Channels></Config>");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const pid_t pid = StartProgram({HV_MULTI_PATH, "-hide"});
    ASSERT_GT(pid, 0);
    hvtesting::KillAtEnd endEngine{pid};
    ASSERT_GE(WaitForTraceLine("init  main form load end", 60), 0);
    const long ready = WaitForTraceLine("event EV_TIMEOUT_AFTERIDLE_ALLOWOUT, iCode=9013", 30);
    ASSERT_GE(ready, 0);

    ASSERT_EQ(Phone(folder.Root(), {"call", "dxxxB1C1", "--rings", "3"}), 0);
    const long greeting = WaitForTraceLine("      RunModule start [Play,[Greeting],", 30, ready);
    ASSERT_GE(greeting, 0) << "the channel's script, Scripts\\Demo.hvs, runs";
    ASSERT_EQ(Phone(folder.Root(), {"hangup", "dxxxB1C1"}), 0);
    ASSERT_GE(WaitForTraceLine("state Waiting for a call...", 30, greeting), 0);
    EXPECT_EQ(IndexOfLine(Trace(), "[Other]", ready), -1) << "the script of DefaultScript never runs";

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    const int code = WaitForExit(pid, 60);
    endEngine.reaped = code != -1;
    EXPECT_EQ(code, 0);
}

} // namespace
