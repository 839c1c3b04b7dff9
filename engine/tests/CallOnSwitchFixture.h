#pragma once
// The engine in this process with its main window and the real telephony
// control (libzkTel.so, loaded as HvMulti loads it) on a simulated switch
// that runs on manual time: the switch's clock, the engine's clock and the
// engine's line timer move only when the test moves them, in step (one line
// timer tick for each tenth of a second of the switch). The far end is
// driven by hvphone over the switch's socket, as a user drives it. The
// engine's trace lines are kept as they are written.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "EngineFixture.h"
#include <engine/HvEngine.h>
#include <engine/frmMainStatus.h>
#include <engine/modTimers.h>
#include <engine/zkTelLibrary.h>
#include <hvcommon/HvClock.h>
#include <hvcommon/Logger.h>
#include <hvtesting/LogFiles.h>
#include <hvtesting/Processes.h>
#include <hvtesting/ScopedFixedClock.h>
#include <hvtesting/TempProgramFolder.h>
#include <voiceboard/Switch.h>
#include <zktel/DzkTel.h>

extern char** environ;

namespace enginetest {

class CallOnSwitchTest : public ::testing::Test {
protected:
    CallOnSwitchTest() : clock_(hvcommon::VbDateFromParts(2025, 3, 14, 9, 30, 0), 5000) {}

    ~CallOnSwitchTest() override {
        if (frm) {
            // The exit closes the channels; a channel close waits for the
            // switch's hook, so the switch's time moves meanwhile.
            WhileTimeMoves([this] { frm->Unload(); });
            frm.reset();
        }
        engine.reset();
        library_.reset();
        voiceboard::sim::Switch::Shutdown();
    }

    // Starts the engine on a program folder that holds these files: HV.INI
    // (the switch's section added), data\Config.xml and the scripts.
    void StartEngine(const std::string& configXml, const std::string& extraIni = "") {
        folder.WriteFile("HV.INI",
                         "[Log]\nHalvern=10\nzkTel=5\nScripts=on\n" + extraIni +
                             "\n[SimulatedBoard]\nManualTime=1\nVoiceBoards=1\nChannelsPerBoard=2\n");
        folder.WriteFile("data\\Config.xml", configXml);
        sw = &voiceboard::sim::Switch::Restart(voiceboard::sim::LoadConfig(folder.Root()));
        ASSERT_TRUE(sw->ManualTime());
        library_ = std::make_unique<engine::zkTelLibrary>(ZKTEL_LIBRARY_PATH);
        std::unique_ptr<zktel::DzkTel> control = library_->Create();
        ASSERT_TRUE(control) << library_->Status();
        engine = std::make_unique<HvEngine>(std::move(control), QuietSpeech());
        engine->commandLine = "-hide";
        engine->endProcess = [this](int code) { ended.push_back(code); };
        engine->sleepMs = [](int) { QCoreApplication::sendPostedEvents(); };
        frm = std::make_unique<frmMainStatus>(*engine);
        // Opening a line waits for the switch's hook.
        WhileTimeMoves([this] { frm->Form_Load(); });
        // The test runs the timers: none ticks by itself.
        for (FormTimer* t : {&frm->timer200ms, &frm->timerVoicemailForwards, &frm->timerClkBoy,
                             &frm->timerStartDueDials, &frm->timerCheckHvSendEmailQue, &frm->timerCheckCtiMsgQue,
                             &frm->timerADOConnectComplete, &frm->timerADOFetchComplete, &frm->timerCleanup,
                             &frm->timerPing, &frm->timerUnloadMe, &frm->timerAlivePing})
            t->SetEnabled(false);
        engine->log.AddListener(listener_);
        Settle();
    }

    // The line id the engine opened a channel as (0 when it opened none).
    std::int32_t LineOf(const std::string& channel) const {
        for (std::int16_t d = 1; d <= engine->iLineDevicesControlled; ++d) {
            const IvrDevState& dev = engine->ivrDevState[d - 1];
            if (dev.strDlgcDevName_VoiceResource == channel) return dev.iDevLineId;
        }
        return 0;
    }
    IvrDevState& DeviceOf(std::int32_t lineId) { return engine->ivrDevState[engine->lineState[lineId].iIvrDev - 1]; }

    // Moves the switch's time on by one step of 10 ms and lets the control's
    // board event thread and the engine take what fell due; every tenth step
    // the engine's clock moves on by a tenth of a second and its line timer
    // ticks once, and every hundredth step the one-second clock timer ticks
    // (when the test asked for it).
    void Step() {
        EXPECT_EQ(sw->Advance(0.01), "");
        Settle();
        if (++steps_ % 10 == 0) {
            clock_.Advance(100);
            TimerTick(*engine);
            Settle();
        }
        if (clockTimer && steps_ % 100 == 0) {
            frm->timerClkBoy_Timer();
            Settle();
        }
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

    // What the control's threads posted reaches the engine. The board event
    // thread works on its own: this gives it a moment after each step and
    // goes on while it still posts.
    void Settle() {
        int quiet = 0;
        for (int i = 0; i < 400 && quiet < 3; ++i) {
            const std::size_t before = lines_.size();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            if (lines_.size() == before) {
                ++quiet;
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            } else {
                quiet = 0;
            }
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
        for (std::size_t i = from; i < lines_.size(); ++i)
            if (lines_[i].find(text) != std::string::npos) return static_cast<long>(i);
        return -1;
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
    // Waits (real time) until the control has written a line that holds the
    // text; for what the control counts on its own clock.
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

    hvtesting::TempProgramFolder folder;
    voiceboard::sim::Switch* sw = nullptr;
    std::unique_ptr<HvEngine> engine;
    std::unique_ptr<frmMainStatus> frm;
    std::vector<int> ended;
    bool clockTimer = false; // whether Step ticks the one-second clock timer

private:
    // Runs `work` while a thread moves the switch's time on in small steps.
    void WhileTimeMoves(const std::function<void()>& work) {
        std::atomic<bool> done{false};
        std::thread mover([&] {
            while (!done.load()) {
                sw->Advance(0.01);
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
        work();
        done.store(true);
        mover.join();
    }

    hvtesting::ScopedFixedClock clock_;
    std::unique_ptr<engine::zkTelLibrary> library_;
    std::vector<std::string> lines_;
    std::shared_ptr<hvcommon::LogListener> listener_ =
        hvcommon::MakeLogListener([this](const std::string& l) { lines_.push_back(l); });
    long steps_ = 0;
};

} // namespace enginetest
