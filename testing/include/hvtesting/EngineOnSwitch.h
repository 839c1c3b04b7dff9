#pragma once
// The engine in this process with its main window and the real telephony
// control (loaded from its library, as HvMulti loads it) on a simulated
// switch that runs on manual time: the switch's clock, the engine's clock and
// the engine's line timer move only when their owner moves them, in step
// (one line timer tick for each tenth of a second of the switch). No test
// framework here: the whole-call tests and the call benchmark both use it.
//
// ControlLibrary is the engine's loader of the control's library: made with
// the library's path, it gives the control (Create(), nullptr when it
// cannot, Status() then says why) and stays loaded while it lives.
#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include <engine/HvEngine.h>
#include <engine/frmMainStatus.h>
#include <hvcommon/HvClock.h>
#include <hvtesting/ScopedFixedClock.h>
#include <hvtesting/SilentSpeech.h>
#include <hvtesting/TempProgramFolder.h>
#include <voiceboard/Switch.h>
#include <zktel/DzkTel.h>

namespace hvtesting {

template <typename ControlLibrary>
class EngineOnSwitch {
public:
    explicit EngineOnSwitch(std::string libraryPath)
        : libraryPath_(std::move(libraryPath)), clock_(hvcommon::VbDateFromParts(2025, 3, 14, 9, 30, 0), 5000) {}
    ~EngineOnSwitch() { StopEngine(); }
    EngineOnSwitch(const EngineOnSwitch&) = delete;
    EngineOnSwitch& operator=(const EngineOnSwitch&) = delete;

    // Starts the engine on the program folder as written (HV.INI with a
    // [SimulatedBoard] section on manual time, data\Config.xml, the
    // scripts); its timers do not tick by themselves. "" or what failed.
    std::string StartEngine(std::function<void(int)> endProcess) {
        sw = &voiceboard::sim::Switch::Restart(voiceboard::sim::LoadConfig(folder.Root()));
        if (!sw->ManualTime()) return "the switch is not on manual time";
        library_ = std::make_unique<ControlLibrary>(libraryPath_);
        std::unique_ptr<zktel::DzkTel> control = library_->Create();
        if (!control) return "no control: " + library_->Status();
        engine = std::make_unique<engine::HvEngine>(std::move(control), QuietSpeech());
        engine->commandLine = "-hide";
        engine->endProcess = std::move(endProcess);
        engine->sleepMs = [](int) { QCoreApplication::sendPostedEvents(); };
        frm = std::make_unique<engine::frmMainStatus>(*engine);
        // Opening a line waits for the switch's hook.
        WhileTimeMoves([this] { frm->Form_Load(); });
        for (engine::FormTimer* t :
             {&frm->timer200ms, &frm->timerVoicemailForwards, &frm->timerClkBoy, &frm->timerStartDueDials,
              &frm->timerCheckHvSendEmailQue, &frm->timerCheckCtiMsgQue, &frm->timerADOConnectComplete,
              &frm->timerADOFetchComplete, &frm->timerCleanup, &frm->timerPing, &frm->timerUnloadMe,
              &frm->timerAlivePing})
            t->SetEnabled(false);
        return "";
    }
    // Unloads the window and ends the engine, the control and the switch.
    void StopEngine() {
        if (frm) {
            // The exit closes the channels; a channel close waits for the
            // switch's hook, so the switch's time moves meanwhile.
            WhileTimeMoves([this] { frm->Unload(); });
            frm.reset();
        }
        engine.reset();
        library_.reset();
        if (sw) voiceboard::sim::Switch::Shutdown();
        sw = nullptr;
    }

    // Moves the switch's time on by 10 ms, waits until the control's board
    // event thread has taken the events that brought, and runs `settle`,
    // which lets the engine take what the control posted; every tenth step
    // the engine's clock moves on by a tenth of a second, its line timer
    // ticks and `settle` runs again. The switch's error text, or "".
    std::string Step(const std::function<void()>& settle) {
        const std::string moved = sw->Advance(0.01);
        sw->WaitEventsTaken(std::chrono::seconds(5));
        settle();
        if (++steps_ % 10 == 0) {
            clock_.Advance(100);
            frm->timer200ms_Timer();
            settle();
        }
        return moved;
    }
    long Steps() const { return steps_; }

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

    TempProgramFolder folder;
    voiceboard::sim::Switch* sw = nullptr;
    std::unique_ptr<engine::HvEngine> engine;
    std::unique_ptr<engine::frmMainStatus> frm;

private:
    std::string libraryPath_;
    ScopedFixedClock clock_;
    std::unique_ptr<ControlLibrary> library_;
    long steps_ = 0;
};

} // namespace hvtesting
