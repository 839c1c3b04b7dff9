// A control on a fresh simulated switch on manual time for the dialling
// tests: one analog board (dxxxB1), two more voice boards for the digital
// lines, one digital board of four time slots; the board kind (DM3 or
// Springware) and the PBX display as the test asks. The switch's time moves
// only in RunUntil.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <hvtesting/SwitchLayout.h>
#include <hvtesting/TempProgramFolder.h>
#include <voiceboard/Switch.h>

#include "Control.h"
#include "ControlLog.h"
#include "ControlOnSwitch.h"
#include "RecordingHost.h"

namespace zkteltest {

class DiallingOnSwitch : public ControlOnSwitch {
protected:
    void Start(bool dm3DigitalBoards = true, bool pbxDisplay = false) {
        StartOnSwitch({.voiceBoards = 3, .pbxDisplay = pbxDisplay, .dm3DigitalBoards = dm3DigitalBoards}, 10);
    }

    // Moves the switch's time on in small steps until `done` holds.
    bool RunUntil(const std::function<bool()>& done, double simSeconds = 10, double step = 0.05) {
        return RunSwitchUntil(done, simSeconds, step, 30);
    }
    bool HostHas(const std::string& event) const {
        return std::find(host.events.begin(), host.events.end(), event) != host.events.end();
    }
    bool RunUntilHost(const std::string& event, double simSeconds = 10) {
        return RunUntil([&] { return HostHas(event); }, simSeconds);
    }
    // Lets the queues drain without moving the switch's time.
    void Settle() {
        for (int i = 0; i < 50; ++i) {
            RecordingHost::RunPosted();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        }
    }
    std::size_t IndexOf(const std::string& event) const {
        return static_cast<std::size_t>(std::find(host.events.begin(), host.events.end(), event) - host.events.begin());
    }

    zktel::LineInfo* Record(const std::string& id) {
        return control->Chain().FindLineStruct(std::stoi(id), "test", nullptr);
    }
    // An analog line of the first board; its id as text.
    std::string OpenAnalog(const std::string& channel, const std::string& protocol = "") {
        // The opening waits for its on-hook: the switch's time moves meanwhile
        // until it has come.
        zktel::LineInfo* opened = control->Chain().FindFreeLineStruct();
        std::atomic<bool> returned{false};
        std::thread clock([&] {
            while (!returned.load() && opened != nullptr && opened->iOnHookArrived.load() == 0) {
                sw->Advance(0.01);
                std::this_thread::yield();
            }
        });
        const std::string id = control->LineOpenDialogic(channel, channel, protocol, "", 0);
        returned = true;
        clock.join();
        EXPECT_TRUE(!id.empty() && std::all_of(id.begin(), id.end(), ::isdigit)) << id;
        // The on-hook of the opening completes when the switch's time moves.
        zktel::LineInfo* record = Record(id);
        EXPECT_NE(record, nullptr);
        if (record) {
            EXPECT_TRUE(RunUntil([record] { return record->iOnHookArrived.load() == 1; }));
        }
        return id;
    }
    // An ISDN time slot with a voice channel, waiting for calls.
    std::string OpenDigital(const std::string& slot, const std::string& voice) {
        const std::string id = control->LineOpenDialogic(voice, slot, "ISDN", "", 0);
        EXPECT_TRUE(!id.empty() && std::all_of(id.begin(), id.end(), ::isdigit)) << id;
        zktel::LineInfo* record = Record(id);
        EXPECT_NE(record, nullptr);
        if (record) {
            EXPECT_TRUE(RunUntil([record] { return record->iWaitCallArmed.load() == 1; }));
        }
        return id;
    }
    // Writes a line configuration file into the test's folder and gives it to the line.
    std::string Configure(const std::string& id, const std::string& name, const std::string& xml) {
        const std::string path = folder.Root() + "/" + name;
        std::ofstream(path, std::ios::binary) << xml;
        EXPECT_EQ(control->SetParam(std::stoi(id), "ConfigLine_Filename", path, 0), "");
        return path;
    }
    std::string LogText() { return TodaysControlLog(*control); }
    // Far-end events of one kind on a channel since the switch started.
    std::vector<voiceboard::sim::FarEvent> Far(const std::string& channel, const std::string& event) const {
        std::vector<voiceboard::sim::FarEvent> out;
        for (const auto& e : sw->FarEvents(0, channel))
            if (e.event == event) out.push_back(e);
        return out;
    }
};

} // namespace zkteltest
