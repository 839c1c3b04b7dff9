#pragma once
// A started engine with its main window, on the recording fake control: a
// temporary program folder with three analog channels, the clock fixed, the
// trace at its most detailed level, and the end of the process recorded
// instead of ending the test.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "EngineOnFake.h"
#include <engine/HvEngine.h>
#include <engine/frmMainStatus.h>
#include <hvcommon/HvClock.h>
#include <hvtesting/LogFiles.h>
#include <hvtesting/ScopedFixedClock.h>
#include <hvtesting/TempProgramFolder.h>

using namespace engine;

namespace enginetest {

inline const char* kThreeChannels = "<Config><Channels>"
                                    "<Channel><Name>dxxxB1C1</Name><RingsBeforeAnswer>2</RingsBeforeAnswer></Channel>"
                                    "<Channel><Name>dxxxB1C2</Name><PopupCallerId>3</PopupCallerId></Channel>"
                                    "<Channel><Name>dxxxB1C3</Name></Channel>"
                                    "</Channels></Config>";

class StartedWindow {
public:
    explicit StartedWindow(const std::string& commandLine = "-hide", const char* config = kThreeChannels,
                           int channels = 3)
        : clock(hvcommon::VbDateFromParts(2025, 3, 14, 9, 30, 0)) {
        folder.WriteFile("HV.INI", "[Log]\nHalvern=20\n[Brand]\nName=Acme\nHttp=https://acme.invalid/\n");
        folder.WriteBoardConfig(config);
        zkTel.AnswerAlways("ApiMode", "DialogicGC");
        for (int i = 1; i <= channels; ++i) zkTel.Answer("LineOpenDialogic", std::to_string(i));
        engine.commandLine = commandLine;
        engine.endProcess = [this](int code) { ended.push_back(code); };
        engine.sleepMs = [](int) {};
        frm = std::make_unique<frmMainStatus>(engine);
        frm->Form_Load();
    }
    ~StartedWindow() { frm.reset(); }

    std::vector<std::string> Log() const { return hvtesting::ReadTraceLog(hvcommon::Clock::Now()); }
    // Whether the trace holds a line of that text for that line id.
    bool Logged(int lineId, const std::string& text) const {
        for (const std::string& l : Log()) {
            if (l.size() < 14 || l.substr(14) != text) continue;
            // The line id is right-aligned in three columns, blank below 0.
            std::istringstream column(l.substr(10, 3));
            std::string id;
            column >> id;
            if (id == (lineId < 0 ? "" : std::to_string(lineId))) return true;
        }
        return false;
    }
    bool LoggedAnywhere(const std::string& part) const {
        for (const std::string& l : Log())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    hvtesting::TempProgramFolder folder;
    hvtesting::ScopedFixedClock clock;
    EngineOnFake onFake;
    hvtesting::FakeZkTel& zkTel = onFake.zkTel;
    HvEngine& engine = onFake.engine;
    std::unique_ptr<frmMainStatus> frm;
    std::vector<int> ended;
};

} // namespace enginetest
