// The Record module on the fake control: the file it records into, the end of
// a recording by each cause with its length and cause variables, the module
// left only once the control reports the recording finished, and the file
// names refused after substitution.
#include "EngineOnFake.h"

#include <functional>

#include "dispatch/modHangup.h"
#include "dispatch/modRunModule.h"
#include "dispatch/modScriptEventCode.h"
#include "dispatch/modScriptStart.h"
#include "line/modResultVars.h"
#include "modules/modRecordModule.h"
#include "startup/modScriptReload.h"
#include <hvcommon/HvClock.h>
#include <hvcommon/HvPaths.h>
#include <hvtesting/ScopedFixedClock.h>

using namespace engine;

namespace {

// An engine whose line runs a script with one Record module; its paths lead
// to modules that leave the line waiting, so that a test sees which was taken.
class RecordModuleFlow : public enginetest::CallFlowTest {
protected:
    // 1 May 2026, 10:00:00.
    hvtesting::ScopedFixedClock clock{hvcommon::VbDateFromParts(2026, 5, 1, 10, 0, 0), 5000};
    std::int16_t hvs = 0;
    int scriptCount = 0;

    RecordModuleFlow() {
        e.ini.lIni_PlayRecordConfig_RecCut_EndRecDueTo_ToneDtmf = 1;
        e.ini.lIni_PlayRecordConfig_RecCut_EndRecDueTo_ToneDisconnect = 20;
        e.ini.lIni_PlayRecordConfig_RecCut_EndRecDueTo_DlgcDE_LCOF = 10;
        e.ini.iIni_PlayRecordConfig_RecLengthMax = 300;
        e.ini.strIni_Pbx_HangupOnDtmf = "*";
        e.strApiMode = "DialogicGC";
    }

    // Loads a script whose Record module has these lines (RecFile, paths)
    // and starts it on the line.
    void StartWith(const std::string& recordLines) {
        const std::string path = WriteScript("Rec" + std::to_string(++scriptCount) + ".hvs",
                                             "Version=5.0\r\nStartModule=Rec\r\n"
                                             "[Rec]\r\nType=Record\r\n" +
                                                 recordLines +
                                                 "Position=10,10\r\n"
                                                 "[After]\r\nType=Transfer Call\r\nPosition=10,100\r\n"
                                                 "[Failed]\r\nType=Transfer Call\r\nPosition=10,200\r\n");
        hvs = LoadHvsForIvrDev(e, path, 1, 0);
        ASSERT_GT(hvs, 0);
        e.ivrDevState[0].iDevHvsIdx = hvs;
        LineState& l = Line();
        l.iHangupCalledForThisLine = 0;
        l.iHvsIdx = 0;
        l.iHvmIdx = 0;
        l.iSilenceDetectLen = 30;
        l.iSilenceDetectLvl = 10;
        l.lCallState = 0x100;
        LineRV_Clear(Ctx());
        fake.zkTel.ClearCalls();
        StartLoadedHvs(Ctx());
    }
    std::string Folder() { return e.scripts.Hvs(hvs).sFolder; }
    std::int16_t Current() { return Line().iHvmIdx; }
    std::int16_t M(const std::string& title) { return Module(hvs, title); }
    std::string Rv(const std::string& name) {
        const std::string& list = Line().sRvList;
        const std::string key = "[" + name + "]{";
        const std::size_t p = list.rfind(key); // the latest value
        if (p == std::string::npos) return "<none>";
        const std::size_t start = p + key.size();
        return list.substr(start, list.find('}', start) - start);
    }
    std::vector<std::string> Calls(const std::string& method) { return fake.zkTel.CallTexts(method); }
    void Key(char k) { ScriptEventCode(e, kLine, k, std::string(1, k)); }
    void RecEnd() { fake.zkTel.Events().RecEnd(kLine, "x.pcm", Line().lRecIdRunning, 0, 0, "", ""); }
};

// The module's variable is the recording as this machine's programs open it.
TEST_F(RecordModuleFlow, RecordsIntoTheScriptFolderAndKeepsThePathAsTheModulesVariable) {
    StartWith("RecFile=msg.wav\r\non {1} goto [After]\r\n");
    ASSERT_EQ(Current(), M("Rec"));
    EXPECT_EQ(Line().iState, 1201);
    const std::string file = Folder() + "msg.wav";
    EXPECT_EQ(Rv("Rec"), folder.Path(file));
    EXPECT_EQ(Rv("Rec").find('\\'), std::string::npos);
    ASSERT_EQ(Calls("SilenceDetectSet").size(), 1u);
    EXPECT_EQ(Calls("SilenceDetectSet")[0], "SilenceDetectSet(1, 30, 10)");
    ASSERT_EQ(Calls("RecStart").size(), 1u);
    EXPECT_EQ(Calls("RecStart")[0],
              "RecStart(1, \"" + file + "\", " + std::to_string(Line().lRecIdRunning) + ", 0, 0, \"\", \"\")");
    EXPECT_EQ(Line().lRecIdRunning, 5000);
    EXPECT_TRUE(Logged("      RecSoundStart [" + file + "] call"));
}

// An empty name or a folder gets <mmddhhnnss>_<line id>_<other party>.wav,
// the other party the number the line called, else the caller's number
// (only a number's characters: a hostile caller id names no other folder).
TEST_F(RecordModuleFlow, AnEmptyNameOrAFolderGetsATimeStampedNameAndASubstitutedNameIsUsed) {
    struct Case {
        std::string recFile, called, caller, expected;
    } cases[] = {
        {"", "", "", "<folder>0501100000_1_.wav"},
        {"", "", "5551234", "<folder>0501100000_1_5551234.wav"},
        {"", "9,555 1234", "5551234", "<folder>0501100000_1_9_555_1234.wav"},
        {"", "", "..\\..\\x\"\r\n", "<folder>0501100000_1_" + std::string(6, '_') + "x___.wav"},
        {"Greetings\\", "", "+44-20#7", "<folder>Greetings\\0501100000_1_+44-20#7.wav"},
        {"C:\\Rec\\$RV[caller].wav", "", "", "C:\\Rec\\Bob.wav"},
        {"$RV[caller]_x.wav", "", "", "<folder>Bob_x.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recFile + " " + c.called + " " + c.caller);
        StartWith("RecFile=" + c.recFile + "\r\n");
        Line().strDialoutPhoneNumber = c.called;
        Line().strCallerIdNbr = c.caller;
        AppendRV_NotSavedOnly(Ctx(), "caller", "Bob");
        fake.zkTel.ClearCalls();
        RunModule(Ctx(), M("Rec"), "", "");
        std::string expected = c.expected;
        if (expected.rfind("<folder>", 0) == 0) expected = Folder() + expected.substr(8);
        EXPECT_EQ(Rv("Rec"), hvcommon::ToFsPath(expected));
        ASSERT_EQ(Calls("RecStart").size(), 1u);
        EXPECT_NE(Calls("RecStart")[0].find("\"" + expected + "\""), std::string::npos) << Calls("RecStart")[0];
    }
}

// Each end cause: the stop asked of the control, the length kept, the cause,
// and where the module goes (a path once 8003 arrives, or a hang-up).
TEST_F(RecordModuleFlow, EachEndCauseStopsTheRecordingAndStoresItsLengthAndCause) {
    struct Case {
        const char* what;
        std::function<void()> end;
        std::string stop; // the control call that stops it
        std::string length; // _RecLen100ms after 12 s
        std::string cause; // _EndRecCause
        std::string leavesTo; // module taken after 8003, or "hangup:<reason>"
    } cases[] = {
        {"key with a path", [this] { Key('1'); }, "RecStopTruncate(1, \"\", 100, 0)", "119", "1", "After"},
        {"silence", [this] { fake.zkTel.Events().SilenceDetected(kLine, 0, 0); }, "RecStopTruncate(1, \"\", 3000, 0)",
         "90", "silence", "Failed"},
        {"module time-out", [this] { ScriptEventCode(e, kLine, 9002, "EV_TIMEOUT_GOTOMODULE"); },
         "RecStop(1, {id}, 0, 0, \"\", \"\")", "120", "timeout", "After"},
        {"named event with a path", [this] { ScriptEventCode(e, kLine, 7777, "faxtone"); },
         "RecStopTruncate(1, \"\", 100, 0)", "119", "faxtone", "Failed"},
        {"hang-up", [this] { ScriptEventCode(e, kLine, 9250, "EV_DISCONNECT"); }, "RecStopTruncate(1, \"\", 2000, 0)",
         "100", "disconnect", "hangup:LsRecRecording disconnect detected"},
        {"maximum time", [this] { ScriptEventCode(e, kLine, 9003, "EV_TIMEOUT_RECMAXTIME"); },
         "RecStop(1, {id}, 0, 0, \"\", \"\")", "120", "maxrectime", "hangup:lsrec4"},
        {"loop current drop", [this] { ScriptEventCode(e, kLine, 134, "DE_LCOF"); },
         "RecStopTruncate(1, \"\", 1000, 0)", "110", "LoopCurrentDrop",
         "hangup:LsRecRecording LoopCurrentDrop detected"},
        {"end-of-call key", [this] { Key('*'); }, "RecStopTruncate(1, \"\", 100, 0)", "119", "*",
         "hangup:Global End-of-Call DTMF (*) - recording stopped."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartWith("RecFile=msg.wav\r\non {1} goto [After]\r\non {silence} goto [Failed]\r\n"
                  "on {faxtone} goto [Failed]\r\non {timeout 30} goto [After]\r\n");
        Line().iHangupCalledForThisLine = 0;
        lines.clear();
        clock.Advance(12000);
        fake.zkTel.ClearCalls();
        std::string stop = c.stop;
        const std::size_t idAt = stop.find("{id}");
        if (idAt != std::string::npos) stop.replace(idAt, 4, std::to_string(Line().lRecIdRunning));
        c.end();
        const std::vector<std::string> calls = fake.zkTel.CallTexts();
        EXPECT_NE(std::find(calls.begin(), calls.end(), stop), calls.end()) << ::testing::PrintToString(calls);
        EXPECT_EQ(Rv("Rec_RecLen100ms"), c.length);
        EXPECT_EQ(Rv("Rec_EndRecCause"), c.cause);
        if (c.leavesTo.rfind("hangup:", 0) == 0) {
            EXPECT_TRUE(Logged("HangupCall start (" + c.leavesTo.substr(7) + ")")) << AllLines();
            continue;
        }
        EXPECT_EQ(Current(), M("Rec")) << "the module waits for the end of the recording";
        EXPECT_EQ(Line().iState, 1201);
        RecEnd();
        EXPECT_EQ(Current(), M(c.leavesTo));
    }
}

TEST_F(RecordModuleFlow, TheLengthCountsAcrossMidnightAndASecondEndReplacesTheFirst) {
    hvcommon::Clock::SetFixed(hvcommon::VbDateFromParts(2026, 5, 1, 23, 59, 58, 500), 100);
    StartWith("RecFile=msg.wav\r\non {1} goto [After]\r\non {silence} goto [Failed]\r\n");
    clock.Advance(5000); // 00:00:03.5
    fake.zkTel.Events().SilenceDetected(kLine, 0, 0);
    EXPECT_EQ(Rv("Rec_RecLen100ms"), "20");
    EXPECT_EQ(Rv("Rec_EndRecCause"), "silence");
    Key('1');
    EXPECT_EQ(Rv("Rec_RecLen100ms"), "49");
    EXPECT_EQ(Rv("Rec_EndRecCause"), "1");
    EXPECT_EQ(Current(), M("Rec"));
    RecEnd();
    EXPECT_EQ(Current(), M("After")) << "the later end decides the path";
}

TEST_F(RecordModuleFlow, KeysWithoutAPathAreIgnoredAndAnEndWithoutACauseTakesTheSilencePath) {
    StartWith("RecFile=msg.wav\r\non {silence} goto [Failed]\r\n");
    fake.zkTel.ClearCalls();
    Key('5');
    EXPECT_TRUE(Calls("RecStopTruncate").empty());
    EXPECT_TRUE(Calls("RecStop").empty());
    EXPECT_EQ(Rv("Rec_EndRecCause"), "<none>");
    EXPECT_EQ(Current(), M("Rec"));
    clock.Advance(4000);
    RecEnd();
    EXPECT_EQ(Rv("Rec_EndRecCause"), "silence");
    EXPECT_EQ(Rv("Rec_RecLen100ms"), "10");
    EXPECT_EQ(Current(), M("Failed"));
    EXPECT_TRUE(Logged("WARN  rec complete event without rec reason being recieved first."));

    // Without a {silence} path the call is hung up.
    StartWith("RecFile=msg.wav\r\n");
    Line().iHangupCalledForThisLine = 0;
    RecEnd();
    EXPECT_TRUE(Logged("HangupCall start ({silence} path not defined)"));
}

// The refusal is an error line, not only a trace line.
TEST_F(RecordModuleFlow, TheControlRefusingToRecordHangsUp) {
    fake.zkTel.Answer("RecStart", "hli not found");
    StartWith("RecFile=msg.wav\r\non {fail} goto [Failed]\r\n");
    const auto refused = hvtesting::FindLines(lines, "RecStart err[hli not found]");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].find("ERROR "), std::string::npos) << refused[0];
    EXPECT_TRUE(Logged("HangupCall start (RecStart 90)"));
}

// A file name whose substituted values would move the recording to another
// folder, or put a line break, another control character or a quote into
// it, is refused: the module's Fail path, or a hang-up without one.
TEST_F(RecordModuleFlow, ANameWithDotDotASeparatorOrAControlCharacterFromASubstitutedValueIsRefused) {
    struct Case {
        std::string recFile, value;
        bool refused;
    } cases[] = {
        {"$RV[name].wav", "..\\..\\system\\beep1", true},
        {"$RV[name].wav", "sub/evil", true},
        {"$RV[name].wav", "a\\b", true},
        {"..\\$RV[name].wav", "x", true},
        {"Rec\\..\\$RV[name].wav", "x", true},
        {"$RV[name].wav", "..", false}, // "...wav": no ".." component
        {"Rec\\$RV[name].wav", "caller_5551234", false},
        {"$RV[name].wav", "Bob\r\n120000.00   1 forged line", true},
        {"$RV[name].wav", "Bob\n", true},
        {"$RV[name].wav", "say \"hi\"", true},
        {"$RV[name].wav", "tab\there", true},
        {"$RV[name].wav", "O'Hara - Bob", false},
    };
    for (const bool withFailPath : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.recFile + " with " + c.value + (withFailPath ? " (fail path)" : ""));
            StartWith("RecFile=x.wav\r\n" + std::string(withFailPath ? "on {fail} goto [Failed]\r\n" : ""));
            e.scripts.Hvm(M("Rec")).RecFile = c.recFile;
            AppendRV_NotSavedOnly(Ctx(), "name", c.value);
            fake.zkTel.ClearCalls();
            lines.clear();
            Line().iHangupCalledForThisLine = 0;
            RunModule(Ctx(), M("Rec"), "", "");
            EXPECT_EQ(Calls("RecStart").size(), c.refused ? 0u : 1u);
            if (!c.refused) continue;
            EXPECT_TRUE(Logged("refused")) << AllLines();
            if (withFailPath)
                EXPECT_EQ(Current(), M("Failed"));
            else
                EXPECT_TRUE(Logged("HangupCall start (Record module file name refused)"));
        }
    }
}

TEST_F(RecordModuleFlow, TheHangUpOfARecordingLineStopsItsRecording) {
    StartWith("RecFile=msg.wav\r\n");
    ASSERT_EQ(Line().lRecIdRunning, 5000);
    fake.zkTel.ClearCalls();
    HangupCall(e, kLine, "test");
    ASSERT_EQ(Calls("RecStop").size(), 1u);
    EXPECT_EQ(Calls("RecStop")[0], "RecStop(1, 5000, 0, 0, \"\", \"\")");
    EXPECT_EQ(Line().lRecIdRunning, 0);
}

} // namespace
