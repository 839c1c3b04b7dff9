#pragma once
// The engine in this process with its main window and the real telephony
// control on a simulated switch on manual time (hvtesting::EngineOnSwitch),
// moved by the test. The far end is driven by hvphone over the switch's socket, as a
// user drives it. The engine's trace lines are kept as they are written.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "dispatch/modTimers.h"
#include "startup/zkTelLibrary.h"
#include <hvcommon/Logger.h>
#include <hvtesting/BridgedPairs.h>
#include <hvtesting/EngineOnSwitch.h>
#include <hvtesting/LogFiles.h>
#include <hvtesting/Processes.h>
#include <hvtesting/SwitchLayout.h>

using namespace engine;

extern char** environ;

namespace enginetest {

// The engine on the switch, with the control loaded from its library.
using EngineOnSwitch = hvtesting::EngineOnSwitch<engine::zkTelLibrary>;

class CallOnSwitchTest : public ::testing::Test, protected EngineOnSwitch {
protected:
    CallOnSwitchTest() : EngineOnSwitch(ZKTEL_LIBRARY_PATH) {}
    // The engine goes while the trace lines it may still write are kept.
    ~CallOnSwitchTest() override { StopEngine(); }

    // One voice board of two analog channels.
    static hvtesting::SwitchLayout AnalogBoard() {
        return {.voiceBoards = 1, .channelsPerBoard = 2, .analogBoards = 1, .digitalBoards = 0, .timeSlots = 23};
    }
    // Starts the engine on a program folder that holds these files: HV.INI
    // (the switch's section of `layout` added, the control's log at
    // `controlLogLevel`), data\Config.xml and the scripts.
    void StartEngine(const std::string& configXml, const std::string& extraIni = "",
                     const hvtesting::SwitchLayout& layout = AnalogBoard(), int controlLogLevel = 5) {
        folder.WriteFile("HV.INI",
                         "[Log]\nHalvern=10\nzkTel=" + std::to_string(controlLogLevel) + "\nScripts=on\n" + extraIni +
                             "\n" + hvtesting::SimulatedBoardSection(layout));
        folder.WriteBoardConfig(configXml);
        ASSERT_EQ(EngineOnSwitch::StartEngine([this](int code) { ended.push_back(code); }), "");
        engine->log.AddListener(listener_);
        Settle();
    }

    // The line id the engine opened a channel as (0 when it opened none).
    std::int32_t LineOf(const std::string& channel) const { return hvtesting::LineOfChannel(*engine, channel); }
    IvrDevState& DeviceOf(std::int32_t lineId) { return engine->ivrDevState[engine->lineState[lineId].iIvrDev - 1]; }

    // One step of the switch's time (EngineOnSwitch::Step) with Settle
    // after it; every hundredth step the one-second clock timer ticks too
    // (when the test asked for it).
    void Step() {
        // While a program of this process runs (a script host, a far end),
        // the switch's time goes at most ten times as fast as real time, so
        // that a slow machine (or a sanitized build) does not see the
        // engine's waits on the switch's time run out before the program
        // had the time it needs.
        if (ChildRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(EngineOnSwitch::Step([this] { Settle(); }), "");
        if (clockTimer && Steps() % 100 == 0) {
            frm->timerClkBoy_Timer();
            Settle();
        }
    }
    // Whether a child process of this process is running.
    static bool ChildRunning() {
        std::error_code ec;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
            std::ifstream children(task.path() / "children");
            std::string pid;
            if (children >> pid) return true;
        }
        return false;
    }
    // Steps until `done` holds; false when it does not within the switch's
    // seconds given (or a bound of real time).
    bool RunUntil(const std::function<bool()>& done, double simSeconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (int i = 0; i <= static_cast<int>(simSeconds * 100); ++i) {
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) break;
            Step();
        }
        return done();
    }
    // Steps until a trace line written after the mark holds the text.
    bool RunUntilLogged(const std::string& text, double simSeconds, std::size_t mark) {
        return RunUntil([&] { return Logged(text, mark); }, simSeconds);
    }
    void RunFor(double simSeconds) {
        for (int i = 0; i < static_cast<int>(simSeconds * 100); ++i) Step();
    }
    // The control ignores rings for two seconds of the switch's time after a
    // line drop: the switch's time moves on past them (with a second to spare).
    void RunPastTheRingGuard() { RunFor(3); }

    // What the control's threads posted reaches the engine: the board event
    // thread has taken what the switch queued (what the engine's own calls
    // to the control brought too) before each round, and the rounds go on
    // while the engine still writes. Once the engine has ended, its control
    // takes no more events: nothing is left to wait for.
    void Settle() {
        int quiet = 0;
        for (int i = 0; i < 400 && quiet < 3 && !engine->Ending(); ++i) {
            sw->WaitEventsTaken(std::chrono::seconds(5));
            const std::size_t before = lines_.size();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            quiet = lines_.size() == before ? quiet + 1 : 0;
        }
    }

    // The engine's trace lines since it started, from the line-id column on
    // (" 14 text"), and the texts of one line.
    std::vector<std::string> Trace() const {
        std::vector<std::string> out;
        for (const auto& l : lines_) out.push_back(l.size() > 10 ? l.substr(10) : l);
        return out;
    }
    std::vector<std::string> LineTrace(std::int32_t lineId, std::size_t from = 0) const {
        char column[8];
        std::snprintf(column, sizeof column, "%3d ", lineId);
        std::vector<std::string> out;
        for (std::size_t i = from; i < lines_.size(); ++i) {
            const std::string& l = lines_[i];
            if (l.size() > 14 && l.compare(10, 4, column) == 0) out.push_back(l.substr(14));
        }
        return out;
    }
    bool Logged(const std::string& text, std::size_t from = 0) const {
        for (std::size_t i = from; i < lines_.size(); ++i)
            if (lines_[i].find(text) != std::string::npos) return true;
        return false;
    }
    // The index of the first trace line from `from` on that holds the text, or -1.
    long IndexOf(const std::string& text, std::size_t from = 0) const {
        return hvtesting::IndexOfLine(lines_, text, static_cast<long>(from));
    }
    std::size_t Mark() const { return lines_.size(); }

    // Runs hvphone against this program folder; its output, and its exit
    // code in `code`. The switch's time stands still meanwhile.
    std::string Phone(const std::vector<std::string>& args, int& code) {
        std::vector<std::string> argv = {HVPHONE_PATH, "--home", folder.Root()};
        argv.insert(argv.end(), args.begin(), args.end());
        return hvtesting::RunToEnd(argv, code);
    }
    // hvphone, which must succeed.
    void PhoneOk(const std::vector<std::string>& args) {
        int code = -1;
        const std::string out = Phone(args, code);
        ASSERT_EQ(code, 0) << out;
    }

    // The control's own daily log (its file is named by the real date).
    std::vector<std::string> ControlLog() const {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        const double today = hvcommon::VbDateFromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 0, 0, 0);
        auto lines = hvtesting::ReadTraceLog(today, "tw.txt");
        if (lines.empty()) lines = hvtesting::ReadTraceLog(today - 1, "tw.txt");
        return lines;
    }
    // Waits (real time) until the control's log holds a line with the text
    // (the log is saved on a thread of the control's own).
    bool WaitForControlLine(const std::string& text, int seconds) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (!hvtesting::FindLines(ControlLog(), text).empty()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // The switch's state of a channel ("idle", "ringing", "connected", ...).
    std::string SwitchState(const std::string& channel) const {
        for (const auto& l : sw->Lines())
            if (l.channel == channel) return l.state;
        return "none";
    }

    // The lines of a file of the program folder.
    std::vector<std::string> FileLines(const std::string& designPath) const {
        return hvtesting::ReadLines(folder.Path(designPath));
    }

    std::vector<int> ended;
    bool clockTimer = false; // whether Step ticks the one-second clock timer

private:
    std::vector<std::string> lines_;
    std::shared_ptr<hvcommon::LogListener> listener_ =
        hvcommon::MakeLogListener([this](const std::string& l) { lines_.push_back(l); });
};

} // namespace enginetest
