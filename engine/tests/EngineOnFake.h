#pragma once
// The engine on the recording fake control, with a speech control whose
// synthesiser never speaks, and the test bases built on it:
//  - CallIntakeTest: lines opened by hand (each with its device record, as
//    channel opening leaves them), the trace log at level 10 in a temporary
//    program folder on a fixed clock;
//  - CallFlowTest: one opened line (line id 1 on device 1), its trace lines
//    kept, a program folder holding the test scripts kept beside the tests
//    (tests/scripts); on it PlayLineTest (a call in progress for the play
//    engine), ModuleWorkTest (modules of one script whose targets only wait)
//    and NumbersFlowTest (a number module and its destinations, with the
//    script host and the say-number library).
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dispatch/modRunModule.h"
#include "dispatch/modScriptEventCode.h"
#include "dispatch/modTimers.h"
#include "line/LineCodes.h"
#include "line/LineContext.h"
#include "line/modResultVars.h"
#include "line/modRvReplace.h"
#include "modules/modGetNumbers.h"
#include "startup/modScriptReload.h"
#include <engine/CommandLink.h>
#include <engine/HvEngine.h>
#include <engine/zkTel1Events.h>
#include <hvcommon/HvClock.h>
#include <hvcommon/HvPaths.h>
#include <hvcommon/HvsLogHooks.h>
#include <hvcommon/Logger.h>
#include <hvcommon/modHvsStore.h>
#include <hvdb/Dao.h>
#include <hvipc/Server.h>
#include <hvtesting/EventLoop.h>
#include <hvtesting/FakeZkTel.h>
#include <hvtesting/LogFiles.h>
#include <hvtesting/ScopedFixedClock.h>
#include <hvtesting/SilentSpeech.h>
#include <hvtesting/TempProgramFolder.h>
#include <hvtts/ReduVoda.h>
#include <hvwin/Process.h>

using namespace engine;

namespace enginetest {

// The speech control whose synthesiser answers every text with silence.
using hvtesting::QuietSpeech;
using hvtesting::SilentSynth;

// The engine and the fake control it was given (the engine owns it).
class EngineOnFake {
public:
    EngineOnFake() : EngineOnFake(std::make_unique<hvtesting::FakeZkTel>()) {}
    hvtesting::FakeZkTel& zkTel;
    HvEngine engine;

private:
    explicit EngineOnFake(std::unique_ptr<hvtesting::FakeZkTel> fake)
        : zkTel(*fake), engine(std::move(fake), QuietSpeech()) {}
};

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

    // The call's handle of a line, resolved as an entry into the call flow
    // resolves it (made again at each call).
    LineContext& Ctx(std::int32_t lineId) {
        ctx_.emplace(e, e.lineState[lineId], lineId);
        return *ctx_;
    }
    std::optional<LineContext> ctx_;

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

class CallFlowTest : public ::testing::Test {
protected:
    static constexpr std::int32_t kLine = 1;

    hvtesting::TempProgramFolder folder;
    EngineOnFake fake;
    HvEngine& e = fake.engine;
    std::vector<std::string> lines;
    std::shared_ptr<hvcommon::LogListener> listener =
        hvcommon::MakeLogListener([this](const std::string& l) { lines.push_back(l); });

    // The call's handle of a line, resolved as an entry into the call flow
    // resolves it (made again at each call).
    LineContext& Ctx(std::int32_t lineId = kLine) {
        ctx_.emplace(e, e.lineState[lineId], lineId);
        return *ctx_;
    }
    std::optional<LineContext> ctx_;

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
    // The line's context as the call flow passes it, made afresh (its entry
    // state is the line's state now).
    LineContext& Context(std::int32_t id = kLine) {
        context_.emplace(e, Line(id), id);
        return *context_;
    }
    std::optional<LineContext> context_;

    // The title of the line's current module ("" when none).
    std::string Current() { return Line().iHvmIdx > 0 ? e.scripts.Hvm(Line().iHvmIdx).Title : ""; }
    // A result variable as substitution sees it (the text itself when unset).
    std::string Rv(const std::string& name) {
        std::string text = "$RV[" + name + "]";
        RvReplace(e, kLine, text);
        return text;
    }
    // The calls the control received of one method.
    std::vector<std::string> Calls(const std::string& method) { return fake.zkTel.CallTexts(method); }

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

class PlayLineTest : public CallFlowTest {
protected:
    // 1 January 2026 at noon; the tick count gives play id 4242.
    static constexpr std::int32_t kTick = 3004242;
    static constexpr std::int32_t kPlayId = 4242;
    hvtesting::ScopedFixedClock clock{46023.5, kTick};
    std::int16_t hvs = 0;

    PlayLineTest() {
        Line().hCall = 7; // a call is in progress
        Line().lCallState = 256;
        Line().strDirSysVoice = SysVoice();
    }

    static std::string SysVoice() { return hvcommon::ProgramFolder() + "\\system\\voice\\"; }

    // Loads a script (its text with "\n" line ends) as the line's script.
    std::int16_t LoadScript(const std::string& name, std::string text) {
        std::string crlf;
        for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        hvs = e.scripts.HvsScriptLoad(nullptr, WriteScript(name, crlf), hvcommon::kCallerEngine);
        EXPECT_GT(hvs, 0) << name;
        Line().iHvsIdx = hvs;
        e.ivrDevState[0].iDevHvsIdx = hvs;
        return hvs;
    }
    std::int16_t M(const std::string& title) { return Module(hvs, title); }

    // Makes an (empty) file in the program folder.
    void Touch(const std::string& designPath) { folder.WriteFile(designPath, "x", hvtesting::LineEnds::AsGiven); }

    // The PlayStart text the line's player sends for a file list with no keys.
    static std::string
    PlayStartText(const std::string& files, std::int32_t playId = kPlayId,
                  const std::string& keys = "0, \"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\"") {
        return "PlayStart(1, \"" + files + "\", " + std::to_string(playId) + ", 0, 0, \"\", \"\", " + keys + ")";
    }

    // The control reports the end of the line's current play.
    void PlayEnds() { e.events().PlayEnd(kLine, Line().lPlayId); }
    void Key(char k) { e.events().LineEvMonitorDigits(kLine, 0, static_cast<unsigned char>(k), 0); }
    void Event(std::int32_t code, const std::string& name) { ScriptEventCode(e, kLine, code, name); }
    const LineTimerEntry& Timer() { return e.timerLib.LineTimer[kLine]; }

    // Lets the speech control's worker finish and its end reach the engine,
    // until pred holds or five seconds have passed.
    bool ServeUntil(const std::function<bool()>& pred) {
        return hvtesting::RunLoopUntil(pred, std::chrono::seconds(5));
    }
};

class ModuleWorkTest : public CallFlowTest {
protected:
    std::int16_t hvs = 0;
    int loads_ = 0;

    ModuleWorkTest() {
        e.wsJet = e.createWorkspace("", "admin", "", hvdb::dbUseJet);
        e.wsODBC = e.createWorkspace("", "admin", "", hvdb::dbUseODBC);
        e.ini.strIni_VBScript_ShellHandler = HVSCRIPT_PATH;
        e.ini.sngIni_VBScript_CheckOnState_Timeout = 1;
        e.ini.iIni_HvConfig_DDEtimeout = 30;
        e.ini.bIni_VBScript_UseSafeSubset = true;
        Line().lCallState = 256; // connected
    }
    ~ModuleWorkTest() override {
        // No child of a test outlives it.
        const int pid = static_cast<int>(Line().dShellId != 0 ? Line().dShellId : Line().lProcessHandle);
        if (pid > 0) (void)hvwin::TerminateProcess(pid);
    }

    // Loads a script of these modules and the targets; the line runs it.
    void Load(const std::string& modules) {
        std::string text = "Version=5.0\r\nStartModule=Yes\r\n" + modules;
        for (const char* target : {"Yes", "No", "T", "K", "Err"})
            text += std::string("[") + target + "]\r\nType=Transfer Call\r\nPosition=1,1\r\n";
        // A script of its own each time: a loaded script is not read again.
        const std::string path = WriteScript("Modules" + std::to_string(++loads_) + ".hvs", text);
        hvs = LoadHvsForIvrDev(e, path, 1, 0);
        ASSERT_GT(hvs, 0) << AllLines();
        e.ivrDevState[0].iDevHvsIdx = hvs;
        Line().iHvsIdx = hvs;
        Line().iHvmIdx = 0;
        LineRV_Clear(Ctx());
    }
    hvcommon::HvmRecord& Hvm(const std::string& title) {
        const std::int16_t m = Module(hvs, title);
        EXPECT_GT(m, 0) << title;
        return e.scripts.Hvm(m);
    }
    void Run(const std::string& title) {
        Line().iImmediateModulesInRow = 0;
        RunModule(Ctx(kLine), Module(hvs, title), "", "");
    }
    void Event(std::int32_t code) {
        ScriptEventCode(e, kLine, code,
                        code < 128 ? std::string(1, static_cast<char>(code))
                                   : EventCodeName(static_cast<std::int16_t>(code)),
                        0, 0, 0, "", "", "");
    }
    void Poll() { Event(ev::TIMEOUT_CHECKONSTATE); }
    int Task() const { return static_cast<int>(const_cast<ModuleWorkTest*>(this)->Line().lProcessHandle); }
    // Waits for the started task to end on its own (a process, not a timer).
    void WaitForTask() {
        ASSERT_GT(Task(), 0);
        ASSERT_EQ(hvwin::WaitForProcess(Task(), std::chrono::seconds(30)), hvwin::WaitResult::Ended);
    }
    // A small program (a shell script run by its #! line) in the program
    // folder's tools folder; its path in the system's form.
    std::string Program(const std::string& name, const std::string& body) {
        const std::string path = "tools\\" + name;
        folder.WriteFile(path, "#!/bin/sh\n" + body + "\n", hvtesting::LineEnds::AsGiven);
        ::chmod(folder.Path(path).c_str(), 0700);
        return path;
    }
    bool Exists(const std::string& designPath) { return std::filesystem::exists(folder.Path(designPath)); }
};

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
    // A result variable of the line ("" when it has none).
    std::string Rv(const std::string& name) {
        std::string text = "$RV[" + name + "]";
        RvReplace(e, kLine, text);
        return text == "$RV[" + name + "]" ? "" : text;
    }
    void Start() { RunModule(Ctx(kLine), ask, "", ""); }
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
    // script host has long ended; the link's requests are handled in it. The
    // answer to the request that made pred hold still goes out: the script
    // host waits for it before it ends.
    bool RunLoopUntil(const std::function<bool()>& pred) {
        const bool held = hvtesting::RunLoopUntil(pred, std::chrono::seconds(30));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return held;
    }
    void ServeLink() {
        CreateEventNotifier(e);
        ASSERT_TRUE(e.commandLinkService) << AllLines();
    }
};

} // namespace enginetest
