#pragma once
// An engine on the recording control with lines opened by hand: each line
// has its device record, as channel opening leaves them, and the trace log
// at level 10 in a temporary program folder on a fixed clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "dispatch/modScriptEventCode.h"
#include <hvcommon/HvClock.h>
#include <hvcommon/modHvsStore.h>
#include <hvtesting/LogFiles.h>
#include <hvtesting/ScopedFixedClock.h>
#include <hvtesting/TempProgramFolder.h>

using namespace engine;

namespace enginetest {

class CallIntakeTest : public ::testing::Test {
protected:
    explicit CallIntakeTest(const std::string& extraIni = "")
        : clock_(hvcommon::VbDateFromParts(2025, 3, 14, 9, 30, 0), 5000),
          iniWritten_(folder.WriteFile("HV.INI", "[Log]\nHalvern=10\n" + extraIni)),
          onFake_(std::make_unique<EngineOnFake>()), e(onFake_->engine), zkTel(onFake_->zkTel) {
        e.log.LoadLogSettings(e.settings);
        e.strApiMode = "DialogicGC";
        e.ini.sngIni_HvDialer_AfterIdleWait = 5;
    }

    // A line as channel opening leaves it, waiting for a call.
    LineState& OpenLine(std::int16_t lineId, std::int16_t device, const std::string& name, const std::string& network,
                        std::int16_t ringsBeforeAnswer = 2, std::int16_t script = 0) {
        LineState& line = e.lineState[lineId];
        line.iIvrDev = device;
        line.iConferenceOtherLegLid = -1;
        line.lCallState = 1;
        IvrDevState& dev = e.ivrDevState[device - 1];
        dev.strDisplayName = "Dialogic " + name;
        dev.strDlgcDevName_VoiceResource = name;
        dev.strDlgcDevName_NetworkResource = network;
        dev.iDevLineId = lineId;
        dev.iRingsBeforeAnswer = ringsBeforeAnswer;
        dev.iDevHvsIdx = script;
        dev.sStateDisplayed = "Waiting for a call...";
        e.iLineDevicesControlled = std::max<std::int16_t>(e.iLineDevicesControlled, device);
        if (e.iLineIdLowest < 0 || lineId < e.iLineIdLowest) e.iLineIdLowest = lineId;
        if (lineId > e.iLineIdHighest) e.iLineIdHighest = lineId;
        return line;
    }

    std::int16_t LoadScript(const std::string& text, const std::string& name = "Scripts\\Call.hvs") {
        return e.scripts.HvsScriptLoad(nullptr, folder.WriteFile(name, text), hvcommon::kCallerEngine);
    }

    // The line's timer runs out: its entry is cleared and the event raised.
    void TimerFires(std::int32_t lineId, std::int32_t code, const std::string& name) {
        e.timerLib.LineTimer[lineId] = LineTimerEntry{0, 0};
        ScriptEventCode(e, lineId, code, name);
    }

    IvrDevState& Device(std::int16_t device) { return e.ivrDevState[device - 1]; }
    std::int16_t PendingCode(std::int32_t lineId) { return e.timerLib.LineTimer[lineId].eventCode; }

    // The trace lines from the line-id column on (" 14 text").
    std::vector<std::string> Log() {
        std::vector<std::string> out;
        for (const auto& l : hvtesting::ReadTraceLog(hvcommon::Clock::Now()))
            out.push_back(l.size() > 10 ? l.substr(10) : l);
        return out;
    }
    // Marks the log; LogSince gives what was written after the mark.
    void Mark() { mark_ = Log().size(); }
    std::vector<std::string> LogSince() {
        const auto all = Log();
        return std::vector<std::string>(all.begin() + static_cast<long>(std::min(mark_, all.size())), all.end());
    }
    bool Logged(const std::string& text) { return !hvtesting::FindLines(LogSince(), text).empty(); }
    // The events that reached the event entry since the mark, as "name code".
    std::vector<std::string> EventsSince() {
        std::vector<std::string> out;
        for (const auto& l : LogSince()) {
            const auto at = l.find(" event ");
            if (at != 3 || l.find(", iCode=") == std::string::npos) continue;
            const std::string rest = l.substr(at + 7);
            const auto comma = rest.find(", iCode=");
            const auto sp = rest.find(' ', comma + 8);
            out.push_back(rest.substr(0, comma) + " " + rest.substr(comma + 8, sp - comma - 8));
        }
        return out;
    }
    std::vector<std::string> Calls(const std::string& method) { return zkTel.CallTexts(method); }

    hvtesting::TempProgramFolder folder;

private:
    hvtesting::ScopedFixedClock clock_;
    std::string iniWritten_;
    std::unique_ptr<EngineOnFake> onFake_;
    std::size_t mark_ = 0;

protected:
    HvEngine& e;
    hvtesting::FakeZkTel& zkTel;
};

} // namespace enginetest
