#pragma once
// An engine on the fake control with one opened line (line id 1 on device 1),
// its trace lines kept, and a program folder holding the test scripts that
// are kept beside the tests (tests/scripts).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include <engine/HvEngine.h>
#include <hvcommon/HvsLogHooks.h>
#include <hvcommon/Logger.h>
#include <hvtesting/TempProgramFolder.h>

using namespace engine;

namespace enginetest {

class CallFlowTest : public ::testing::Test {
protected:
    static constexpr std::int32_t kLine = 1;

    hvtesting::TempProgramFolder folder;
    EngineOnFake fake;
    HvEngine& e = fake.engine;
    std::vector<std::string> lines;
    std::shared_ptr<hvcommon::LogListener> listener =
        hvcommon::MakeLogListener([this](const std::string& l) { lines.push_back(l); });

    CallFlowTest() {
        // The trace log's daily file goes to the program folder's log folder.
        e.log.strLogFolder = folder.Root() + "/log/";
        e.log.strLogFileSuffix = "hvm.txt";
        e.log.SetTraceLevel(20);
        e.log.AddListener(listener);
        e.scripts.log = hvcommon::TraceLogHooksFor(e.log);
        AddLine(kLine, 1);
    }

    // Opens line id on device (1-based) as the channel opening does.
    void AddLine(std::int32_t lineId, std::int16_t device) {
        if (e.iLineDevicesControlled < device) e.iLineDevicesControlled = device;
        IvrDevState& dev = e.ivrDevState[device - 1];
        dev.iDevLineId = static_cast<std::int16_t>(lineId);
        dev.strDlgcDevName_VoiceResource = "dxxxB1C" + std::to_string(device);
        dev.strDlgcDevName_NetworkResource = "dxxxB1C" + std::to_string(device);
        LineState& line = e.lineState[lineId];
        line.iIvrDev = device;
        line.dictRVsNotSaved = std::make_unique<std::map<std::string, std::string>>();
        line.iConferenceOtherLegLid = -1;
        if (e.iLineIdLowest < 0 || lineId < e.iLineIdLowest) e.iLineIdLowest = static_cast<std::int16_t>(lineId);
        if (e.iLineIdHighest < 0 || lineId > e.iLineIdHighest) e.iLineIdHighest = static_cast<std::int16_t>(lineId);
    }

    LineState& Line(std::int32_t id = kLine) { return e.lineState[id]; }

    // Copies a script kept beside the tests into the program folder's
    // Scripts folder; returns its path in the system's form.
    std::string CopyScript(const std::string& name) {
        std::ifstream in(std::string(ENGINE_TEST_SCRIPTS) + "/" + name, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_FALSE(text.empty()) << name;
        return WriteScript(name, text);
    }
    std::string WriteScript(const std::string& name, const std::string& text) {
        const std::string path = "Scripts\\" + name;
        std::ofstream out(folder.Path(path), std::ios::binary | std::ios::trunc);
        out << text;
        return path;
    }

    bool Logged(const std::string& part) const {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != l.npos; });
    }
    int CountLogged(const std::string& part) const {
        return static_cast<int>(
            std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != l.npos; }));
    }
    std::string AllLines() const {
        std::string out;
        for (const auto& l : lines) out += l + "\n";
        return out;
    }

    // The module of the script with that title; 0 when none.
    std::int16_t Module(std::int16_t hvs, const std::string& title) {
        for (std::int16_t m = e.scripts.Hvs(hvs).iFirstHvm; m > 0; m = e.scripts.Hvm(m).iNextHvm)
            if (e.scripts.Hvm(m).Title == title) return m;
        return 0;
    }

    std::string ReadFile(const std::string& designPath) {
        std::ifstream in(folder.Path(designPath), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::vector<std::string> FileLines(const std::string& designPath) {
        const std::string text = ReadFile(designPath);
        std::vector<std::string> out;
        std::size_t start = 0;
        for (std::size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", start)) {
            out.push_back(text.substr(start, p - start));
            start = p + 2;
        }
        EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
        return out;
    }
};

} // namespace enginetest
