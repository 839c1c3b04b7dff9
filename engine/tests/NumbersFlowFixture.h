#pragma once
// An engine on the fake control with one line in a call and a script of a
// number module and its destinations; the script host is our hvscript and
// the say-number library is the delivered one. Helpers raise keys and
// events, read result variables and wait for a script host's call back.
#include <QCoreApplication>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "CallFlowFixture.h"
#include "dispatch/modResultVars.h"
#include "dispatch/modRunModule.h"
#include "dispatch/modRvReplace.h"
#include "dispatch/modScriptEventCode.h"
#include "modules/modGetNumbers.h"
#include <engine/CommandLink.h>
#include <hvipc/Server.h>

using namespace engine;

namespace enginetest {

class NumbersFlowTest : public CallFlowTest {
protected:
    // The module under test is "Ask"; the others are destinations whose
    // start leaves them current.
    static constexpr const char* kScript = "Version=5.0\r\nStartModule=Ask\r\n"
                                           "[Ask]\r\nType=Get Numbers\r\nPosition=1,1\r\n"
                                           "[Next]\r\nType=Transfer Call\r\nPosition=1,2\r\n"
                                           "[Failed]\r\nType=Transfer Call\r\nPosition=1,3\r\n"
                                           "[Starred]\r\nType=Transfer Call\r\nPosition=1,4\r\n"
                                           "[Special]\r\nType=Transfer Call\r\nPosition=1,5\r\n"
                                           "[Late]\r\nType=Transfer Call\r\nPosition=1,6\r\n";
    std::int16_t hvs = 0, ask = 0;

    NumbersFlowTest() {
        folder.WriteFile("system\\vbs\\lib_num2wav.vbs", ReadAll(NUM2WAV_LIBRARY), hvtesting::LineEnds::AsGiven);
        std::filesystem::create_directories(folder.Path("temp"));
        hvs = e.scripts.HvsScriptLoad(nullptr, WriteScript("Numbers.hvs", kScript), hvcommon::kCallerEngine);
        ask = Module(hvs, "Ask");
        LineState& line = Line();
        line.iHvsIdx = hvs;
        line.iHvmIdx = ask;
        line.hCall = 77;
        line.strDirSysVoice = folder.Root() + "\\system\\voice\\";
        e.ini.strIni_VBScript_ShellHandler = HVSCRIPT_PATH;
        e.ini.sngIni_VBScript_CheckOnState_Timeout = 1;
        e.ini.iIni_ModuleGetNbrs_Timeout_1stDigit = 6;
        e.ini.iIni_ModuleGetNbrs_Timeout_Interdigit = 6;
        e.ini.iIni_ModuleGetNbrs_Timeout_Confirm = 6;
        auto& m = e.scripts.Hvm(ask);
        m.ReplayCount = 2;
        m.ReplayPause = 5;
    }
    ~NumbersFlowTest() override { ReleaseEventNotifier(e); }

    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    hvcommon::ScriptStore::Module& Ask() { return e.scripts.Hvm(ask); }
    std::string Current() { return Line().iHvmIdx > 0 ? e.scripts.Hvm(Line().iHvmIdx).Title : ""; }
    // A result variable of the line ("" when it has none).
    std::string Rv(const std::string& name) {
        std::string text = "$RV[" + name + "]";
        RvReplace(e, kLine, text);
        return text == "$RV[" + name + "]" ? "" : text;
    }
    void Start() { RunModule(e, kLine, ask, "", ""); }
    void Event(std::int32_t code, const std::string& name) { ScriptEventCode(e, kLine, code, name); }
    // Keys as the control reports them; "P" stands for the end of a play,
    // "T" for the entry timer running out, "R" for the replay timer.
    void Keys(const std::string& keys) {
        for (char k : keys) {
            if (k == 'P')
                Event(8001, "EV_PLAY_FINISHED");
            else if (k == 'T')
                Event(9006, "EV_TIMEOUT_ENTERDATA");
            else if (k == 'R')
                Event(9005, "EV_TIMEOUT_REPLAYMSG");
            else
                Event(k, std::string(1, k));
        }
    }
    std::vector<std::string> Plays() { return fake.zkTel.CallTexts("PlayStart"); }
    // The file list of the last PlayStart ("" when none).
    std::string LastPlayList() {
        const auto& calls = fake.zkTel.Calls();
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->method == "PlayStart") return it->args[1];
        return "";
    }

    // Serves the link and runs the event loop until pred holds or the
    // script host has long ended; the link's requests are handled in it.
    template <typename Pred>
    bool RunLoopUntil(Pred pred, int seconds = 30) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!pred() && std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return pred();
    }
    void ServeLink() {
        CreateEventNotifier(e);
        ASSERT_TRUE(e.commandLinkService) << AllLines();
    }
};

} // namespace enginetest
