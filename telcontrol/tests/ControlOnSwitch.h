// A control started on a fresh simulated switch on manual time, its events
// taken by a recording host and its trace log in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <memory>

#include <hvtesting/SwitchLayout.h>
#include <hvtesting/TempProgramFolder.h>
#include <voiceboard/Switch.h>

#include "Control.h"
#include "RecordingHost.h"

namespace zkteltest {

class ControlOnSwitch : public ::testing::Test {
protected:
    // A switch of `layout` on manual time and the control on it, its log at `logLevel`.
    void StartOnSwitch(const hvtesting::SwitchLayout& layout, int logLevel) {
        sw = &voiceboard::sim::Switch::Restart(hvtesting::ManualSwitch(layout));
        control = std::make_unique<zktel::Control>();
        control->SetListener(&host);
        control->LogLevels(logLevel, folder.Root() + "/zk", ".log", 0, "");
        ASSERT_EQ(control->InitHardware(0, 0, 0, "", "", ""), "");
    }
    // Two voice boards of four channels, one analog board and `digitalBoards`
    // digital boards of four time slots; the control's log at `logLevel`.
    // `heardWhole`: the lines keep the whole of what they hear in a call (for
    // a test that reads it), else its last two seconds.
    void StartOnSwitch(int digitalBoards, int logLevel, bool heardWhole = false) {
        StartOnSwitch({.digitalBoards = digitalBoards, .heardWhole = heardWhole}, logLevel);
    }
    // Moves the switch's time on in steps, letting the board event thread
    // and the host's loop take what fell due, until `done` holds; false when
    // it does not within the switch's seconds given or the real seconds
    // (and a short grace after them).
    bool RunSwitchUntil(const std::function<bool()>& done, double simSeconds, double step, int realSeconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(realSeconds);
        for (double t = 0; t <= simSeconds && std::chrono::steady_clock::now() < deadline; t += step) {
            for (int i = 0; i < 20; ++i) {
                RecordingHost::RunPosted();
                if (done()) return true;
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            }
            // The board's event thread handles what the last step brought
            // before the time moves on, however slow the machine.
            sw->WaitEventsTaken(std::chrono::seconds(5));
            sw->Advance(step);
        }
        // The board event thread may lag behind the switch's time (a slow build): a grace in real time.
        const auto grace = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < grace) {
            RecordingHost::RunPosted();
            if (done()) return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return done();
    }
    // Moves the switch's time on by `simSeconds` in steps as RunSwitchUntil
    // does, with nothing to wait for: at the end the board event thread takes
    // what the last step brought and the host's loop runs what it posted.
    void RunSwitchFor(double simSeconds, double step) {
        for (double t = 0; t <= simSeconds; t += step) {
            for (int i = 0; i < 20; ++i) {
                RecordingHost::RunPosted();
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            }
            sw->WaitEventsTaken(std::chrono::seconds(5));
            sw->Advance(step);
        }
        sw->WaitEventsTaken(std::chrono::seconds(5));
        for (int i = 0; i < 20; ++i) {
            RecordingHost::RunPosted();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
    }
    void TearDown() override {
        if (control) control->Shutdown();
        control.reset();
        voiceboard::sim::Switch::Shutdown();
    }

    hvtesting::TempProgramFolder folder;
    RecordingHost host;
    std::unique_ptr<zktel::Control> control;
    voiceboard::sim::Switch* sw = nullptr;
};

} // namespace zkteltest
