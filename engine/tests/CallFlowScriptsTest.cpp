// Whole scripts on a line: the start, goto, gosub and return between two
// scripts kept beside the tests, the module runner's frame, the result logs
// and the reload of a script rewritten while a call uses it.
#include "EngineOnFake.h"

#include "dispatch/modGosub.h"
#include "dispatch/modPaths.h"
#include "dispatch/modResultLogs.h"
#include "dispatch/modRunModule.h"
#include "dispatch/modScriptStart.h"
#include "dispatch/modTimers.h"
#include "line/modResultVars.h"
#include "line/modRvReplace.h"
#include "startup/modScriptReload.h"
#include <hvtesting/ScopedFixedClock.h>

#include <cerrno>
#include <cstring>

using namespace engine;

namespace {

using enginetest::CallFlowTest;

class Scripts : public CallFlowTest {
protected:
    std::string mainPath, subPath;
    std::int16_t main = 0;
    Scripts() {
        mainPath = CopyScript("Main.hvs");
        subPath = CopyScript("Sub.hvs");
        main = LoadHvsForIvrDev(e, mainPath, 1, 0);
        e.ivrDevState[0].iDevHvsIdx = main;
    }
    // A new call on the line: its variables cleared, the script started.
    std::int16_t StartCall(const std::string& callerName = "Bob") {
        LineState& l = Line();
        l.iHvsIdx = 0;
        l.iHvmIdx = 0;
        l.strCallerIdNbr = "5551234";
        l.strCallerIdName = callerName;
        l.LogEntryWritten = 0;
        LineRV_Clear(Ctx());
        return StartLoadedHvs(Ctx());
    }
    void Key(char k) { GoDownCodePath(Context(), k); }
    std::string Current() { return Line().iHvmIdx > 0 ? e.scripts.Hvm(Line().iHvmIdx).Title : ""; }
    std::string CurrentScript() { return Line().iHvsIdx > 0 ? e.scripts.Hvs(Line().iHvsIdx).sPath : ""; }
};

TEST_F(Scripts, StartTakesTheStartModuleAndSeedsTheCall) {
    ASSERT_GT(main, 0) << AllLines();
    EXPECT_EQ(e.scripts.Hvs(main).iLinesStartingHere, 1);
    Line().strCallerIdDnis = "800";
    EXPECT_EQ(StartCall(), 0);
    EXPECT_EQ(Current(), "Menu");
    EXPECT_EQ(Line().iState, 1901);
    EXPECT_EQ(e.timerLib.LineTimer[kLine].eventCode, 9012);
    EXPECT_EQ(e.timerLib.LineTimer[kLine].ticks, 4);
    const std::string& rv = Line().sRvList;
    for (const char* part :
         {"[$RV_STARTTIME]{", "[$RV_DEVICEID]{1}", "[DlgcNetworkResource]{dxxxB1C1}", "[DlgcVoiceResource]{dxxxB1C1}",
          "[$RV_CIDNAME]{Bob}", "[$RV_DNIS]{800}", "[DNIS]{800}", "[$RV_CIDNUMBER]{5551234}"})
        EXPECT_NE(rv.find(part), std::string::npos) << part << " in " << rv;
    EXPECT_EQ(rv.find("PathApp"), std::string::npos); // not saved
    EXPECT_EQ(Line().sRvList_AtCallStart, rv);
    EXPECT_FALSE(Line().strCallStartTime.empty());

    // No script selected, no device.
    e.ivrDevState[0].iDevHvsIdx = 0;
    EXPECT_LT(StartCall(), 0);
    EXPECT_TRUE(Logged("no script selected for this line"));
    e.ivrDevState[0].iDevHvsIdx = -1;
    EXPECT_LT(StartCall(), 0);
    EXPECT_EQ(fake.zkTel.CallTexts("LineDrop").size(), 1u);
}

TEST_F(Scripts, GosubIntoAnotherScriptAndBack) {
    ASSERT_EQ(StartCall(), 0);
    Key('1'); // Menu: gosub [Sub.hvs|Ask] return [Back]
    EXPECT_EQ(Current(), "Ask");
    EXPECT_EQ(CurrentScript(), "Scripts\\Sub.hvs");
    ASSERT_EQ(Line().iGosubDepth, 1);
    const GosubFrame& f = Line().GosubStack[1];
    EXPECT_EQ(f.strReturnHvsPath, mainPath);
    EXPECT_EQ(f.strReturnHvmTitle, "Back");
    EXPECT_EQ(f.sRvList, Line().sRvList_AtCallStart);
    // The sub-script starts from the call-start lists; the key that left
    // Menu is set once the path has been followed.
    EXPECT_EQ(Line().sRvList.find(Line().sRvList_AtCallStart + "[ScriptStart_Time]{"), 0u);
    EXPECT_NE(Line().sRvList.find("[ScriptStart_CalledFrom_Module]{Menu}[Menu]{1}"), std::string::npos);
    const std::string pushed = f.sRvList;

    Key('0'); // Ask: return
    EXPECT_EQ(Current(), "Back");
    EXPECT_EQ(CurrentScript(), mainPath);
    EXPECT_EQ(Line().iGosubDepth, 0);
    EXPECT_EQ(Line().sRvList, pushed); // the lists of the push, nothing of the sub-script
    EXPECT_TRUE(Line().GosubStack[1].sRvList.empty());
    // The sub-script's log got its line, with its return destination.
    const auto sub = FileLines("Scripts\\Sub.hvl");
    ASSERT_EQ(sub.size(), 1u);
    EXPECT_NE(sub[0].find("[Ask]{0}[ScriptEnd_Time]{"), std::string::npos) << sub[0];
    EXPECT_NE(sub[0].find("[ScriptEnd_ReturnDest_Module]{Back}"), std::string::npos) << sub[0];
}

TEST_F(Scripts, AReturnIntoAThirdScriptStartsFromTheCallStartLists) {
    CopyScript("Third.hvs");
    ASSERT_EQ(StartCall(), 0);
    Key('6'); // Menu: gosub [Sub.hvs|Ask] return [Third.hvs|X]
    EXPECT_EQ(Current(), "Ask");
    ASSERT_EQ(Line().iGosubDepth, 1);
    EXPECT_EQ(Line().GosubStack[1].strReturnHvsPath, "Scripts\\Third.hvs");
    EXPECT_TRUE(Line().GosubStack[1].sRvList.empty());
    // The calling script does not come back: its log is written at the gosub.
    const auto mainLog = FileLines("Scripts\\Main.hvl");
    ASSERT_EQ(mainLog.size(), 1u);
    EXPECT_NE(mainLog[0].find("[ScriptEnd_Gosub_Script]{Sub.hvs}[ScriptEnd_Gosub_Module]{Ask}"), std::string::npos);
    Key('0');
    EXPECT_EQ(Current(), "X");
    EXPECT_EQ(CurrentScript(), "Scripts\\Third.hvs");
    EXPECT_EQ(Line().sRvList, Line().sRvList_AtCallStart);
    EXPECT_EQ(FileLines("Scripts\\Sub.hvl").size(), 1u);
}

TEST_F(Scripts, GotoBetweenScriptsWritesTheLeftScriptsLog) {
    ASSERT_EQ(StartCall(), 0);
    Key('2'); // Menu: goto [Sub.hvs|Ask]
    EXPECT_EQ(Current(), "Ask");
    EXPECT_EQ(Line().iGosubDepth, 0);
    const auto mainLog = FileLines("Scripts\\Main.hvl");
    ASSERT_EQ(mainLog.size(), 1u);
    EXPECT_NE(mainLog[0].find("[$RV_CIDNUMBER]{5551234}[ScriptEnd_Time]{"), std::string::npos) << mainLog[0];
    EXPECT_NE(mainLog[0].find("[ScriptEnd_Goto_Script]{Sub.hvs}[ScriptEnd_Goto_Module]{Ask}"), std::string::npos);
    EXPECT_NE(Line().sRvList.find("[ScriptStart_CalledFrom_Script]{" + mainPath + "}"), std::string::npos);
    EXPECT_NE(Line().sRvList.find("[Menu]{2}"), std::string::npos);
    EXPECT_EQ(Line().strPreviousModule, mainPath + "|Menu");
    EXPECT_EQ(Line().strPreviousModuleType, "Transfer Call");

    Key('5'); // Ask: goto [Main.hvs|Back]
    EXPECT_EQ(Current(), "Back");
    EXPECT_EQ(CurrentScript(), mainPath);
    EXPECT_EQ(FileLines("Scripts\\Sub.hvl").size(), 1u);
}

TEST_F(Scripts, HangupInASubscriptWritesTheWaitingScriptWithItsPushedLists) {
    ASSERT_EQ(StartCall("Alice"), 0);
    Key('1');
    Key('0');
    Key('9'); // Back: goto [Menu]
    Key('4'); // Menu: gosub [Sub.hvs|Ask] (return to the calling script)
    ASSERT_EQ(Line().iGosubDepth, 1);
    WriteToLogFiles(Ctx());
    EXPECT_EQ(Line().iGosubDepth, 0);
    EXPECT_EQ(Line().LogEntryWritten, 1);
    const auto mainLog = FileLines("Scripts\\Main.hvl");
    ASSERT_EQ(mainLog.size(), 1u);
    EXPECT_NE(mainLog[0].find("[$RV_CIDNAME]{Alice}"), std::string::npos);
    EXPECT_NE(mainLog[0].find("[Back]{9}[Hangup in Subscript]{"), std::string::npos) << mainLog[0];
    const auto csv = FileLines("Scripts\\Main.csv");
    ASSERT_EQ(csv.size(), 1u);
    EXPECT_NE(csv[0].find(",9,,"), std::string::npos) << csv[0]; // the date after two commas
    const auto xml = FileLines("Scripts\\Main.xml");
    ASSERT_EQ(xml.size(), 1u);
    EXPECT_NE(xml[0].find("<Hangup in Subscript>"), std::string::npos);
    EXPECT_EQ(FileLines("Scripts\\Sub.hvl").size(), 2u); // its return, and its hang-up
    EXPECT_TRUE(Line().GosubStack[1].sRvList.empty());
}

TEST_F(Scripts, AnEarlierCallsGosubFrameNeverReachesALaterCallsLog) {
    // Call 1: a gosub into the sub-script that returns; the call then ends.
    ASSERT_EQ(StartCall("Alice"), 0);
    Key('1');
    Key('0');
    ASSERT_EQ(Line().iGosubDepth, 0);
    WriteToLogFiles(Ctx());
    // Call 2 on the same line: a gosub within the script (it saves no lists)
    // and the hang-up inside it.
    ASSERT_EQ(StartCall("Carol"), 0);
    Key('3');
    EXPECT_EQ(Current(), "Local");
    ASSERT_EQ(Line().iGosubDepth, 1);
    WriteToLogFiles(Ctx());
    const auto mainLog = FileLines("Scripts\\Main.hvl");
    ASSERT_EQ(mainLog.size(), 2u);
    EXPECT_NE(mainLog[0].find("{Alice}"), std::string::npos);
    EXPECT_NE(mainLog[1].find("{Carol}"), std::string::npos);
    for (const std::string& l : mainLog) EXPECT_EQ(l.find("Hangup in Subscript"), std::string::npos) << l;
    EXPECT_EQ(FileLines("Scripts\\Main.csv").size(), 2u);
    EXPECT_EQ(Line().iGosubDepth, 0);
}

TEST_F(Scripts, GosubWithinTheScriptAndReturnWithAnEmptyStack) {
    ASSERT_EQ(StartCall(), 0);
    Key('3'); // gosub [Local]
    const std::string before = Line().sRvList;
    Key('0'); // return
    EXPECT_EQ(Current(), "Menu"); // no return part: the calling script's start module
    EXPECT_EQ(Line().sRvList, before + "[Local]{0}");
    EXPECT_EQ(Line().sRvList.find("ScriptStart_"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("Scripts\\Main.hvl")));

    std::string noList;
    EXPECT_EQ(ReturnFromCallStack(Ctx(), noList), "Error: Cannot return, stack empty");
    EXPECT_TRUE(Logged("scr   return from [Menu] failed - stack empty."));
}

TEST_F(Scripts, TheHundredAndFirstGosubHangsUp) {
    ASSERT_EQ(StartCall(), 0);
    for (int i = 0; i < 100; ++i) {
        std::string rs, rm;
        EXPECT_EQ(PutStuffOnReturnCallStack(Ctx(), "", "Local", rs, rm), "");
    }
    std::string rs, rm;
    EXPECT_EQ(PutStuffOnReturnCallStack(Ctx(), "", "Local", rs, rm), "Gosub stack exceeded 100");
    EXPECT_EQ(Line().iGosubDepth, 100);
    EXPECT_TRUE(Logged("Gosub stack exceeded 100"));
}

TEST_F(Scripts, FindsScriptsAsHvsOrHvpInTheCurrentFolder) {
    WriteScript("Prot.hvp", "x");
    ASSERT_EQ(StartCall(), 0);
    EXPECT_EQ(FindFullPathToScript_HvsOrHvp(Ctx(), "Sub.hvs"), "Scripts\\Sub.hvs");
    EXPECT_EQ(FindFullPathToScript_HvsOrHvp(Ctx(), "Sub.hvp"), "Scripts\\Sub.hvs");
    EXPECT_EQ(FindFullPathToScript_HvsOrHvp(Ctx(), "Prot.hvs"), "Scripts\\Prot.hvp");
    EXPECT_EQ(FindFullPathToScript_HvsOrHvp(Ctx(), "Scripts\\Sub.hvs"), "Scripts\\Sub.hvs");
    EXPECT_EQ(FindFullPathToScript_HvsOrHvp(Ctx(), "Missing.hvs"), "");
    EXPECT_TRUE(Logged("cannot find full path to script [Missing.hvs] or [Missing.hvp] or [Scripts\\Missing.hvs]"));
}

TEST_F(Scripts, ModuleRunnerFrame) {
    ASSERT_EQ(StartCall(), 0);
    const std::int16_t back = Module(main, "Back");
    // A transfer reached from a transfer waits 2 s, else 0.4 s.
    EXPECT_EQ(RunModule(Ctx(), back, "", ""), 0);
    EXPECT_EQ(Line().strPreviousModule, "Menu");
    EXPECT_EQ(Line().strPreviousModuleType, "Transfer Call");
    EXPECT_EQ(e.timerLib.LineTimer[kLine].ticks, 20);

    // Return (31000) clears no timer: with an empty stack the call is hung
    // up, whose first stage replaces the transfer's timer by the line drop.
    Line().iGosubDepth = 0;
    RunModule(Ctx(), kReturnFromSubscript, "", "");
    EXPECT_TRUE(Logged("failed - stack empty."));
    EXPECT_EQ(e.timerLib.LineTimer[kLine].eventCode, 9102);
    EXPECT_EQ(e.timerLib.LineTimer[kLine].ticks, 10);

    // Refused once the hang-up has begun, unless the script runs after the hang-up.
    Line().iHangupCalledForThisLine = 1;
    EXPECT_EQ(RunModule(Ctx(), back, "", ""), -1);
    EXPECT_TRUE(Logged("ERROR RunModule called while iHangupCalledForThisLine>0 (strWorkingModeScript=)"));
    Line().strWorkingModeScript = "AfterHangupRun";
    EXPECT_EQ(RunModule(Ctx(), back, "", ""), 0);
    EXPECT_TRUE(Logged("Transfer module start but strWorkingModeScript=AfterHangupRun"));
    Line().iHangupCalledForThisLine = 0;
    Line().strWorkingModeScript.clear();

    // Unknown type, index 0, an index beyond the pool.
    const std::int16_t local = Module(main, "Local");
    e.scripts.Hvm(local).Type = "Dial and Conference";
    EXPECT_EQ(RunModule(Ctx(), local, "", ""), -1);
    EXPECT_TRUE(Logged("Bad Module Type [Dial and Conference] (HvmIdx=" + std::to_string(local) + ") Stopping Script"));
    EXPECT_TRUE(Logged("UnknownModuleType"));
    EXPECT_EQ(RunModule(Ctx(), 0, "", ""), 0);
    EXPECT_TRUE(Logged("iModuleIdx<=0 in RunModule (iModuleIdx=0)"));
    EXPECT_EQ(RunModule(Ctx(), 30500, "", ""), -1);
    EXPECT_TRUE(Logged("RunModule Error line="));
    // A type written in another case is the same type.
    e.scripts.Hvm(local).Type = "TRANSFER call";
    EXPECT_EQ(RunModule(Ctx(), local, "", ""), 0);
    EXPECT_EQ(Line().iState, 1901);
}

TEST_F(Scripts, WorkingModesOfTheMediaTypes) {
    ASSERT_EQ(StartCall(), 0);
    const std::int16_t local = Module(main, "Local");
    struct Case {
        const char* type;
        const char* afterHangup;
    } cases[] = {
        {"Play", "Play module start but strWorkingModeScript=AfterHangupRun"},
        {"Record", "Record module start but strWorkingModeScript=AfterHangupRun"},
        {"Get Numbers", "Get Numbers module start but strWorkingModeScript=AfterHangupRun"},
        {"Say Numbers", "Say Numbers module start but strWorkingModeScript=AfterHangupRun"},
        {"Transfer Call", "Transfer module start but strWorkingModeScript=AfterHangupRun"},
    };
    for (const Case& c : cases) {
        e.scripts.Hvm(local).Type = c.type;
        for (const char* mode : {"AfterHangupRun", "BeforeAnswerRun"}) {
            lines.clear();
            TimerClear(e, kLine, true);
            Line().strWorkingModeScript = mode;
            EXPECT_EQ(RunModule(Ctx(), local, "", ""), 0);
            // The start work does not run. Before the answer the line stays in
            // transition on the module; after the hang-up the call is hung up.
            const bool afterHangup = std::string(mode) == "AfterHangupRun";
            EXPECT_EQ(Line().iState, afterHangup ? 900 : 6001) << c.type << " " << mode;
            EXPECT_EQ(Line().iHvmIdx, local);
            EXPECT_FALSE(Logged("module not available yet")) << c.type << " " << mode;
            EXPECT_EQ(e.timerLib.LineTimer[kLine].eventCode, -1) << c.type << " " << mode;
            EXPECT_EQ(Logged(c.afterHangup), std::string(mode) == "AfterHangupRun") << c.type << " " << mode;
        }
    }
    // A voicemail destination before the answer is kept for the connected call.
    Line().strWorkingModeScript = "BeforeAnswerRun";
    EXPECT_EQ(RunModule(Ctx(), 32001, "Voicemail Box", "12"), 0);
    EXPECT_EQ(Line().strBeforeAnswerScript, "Voicemail Box");
    EXPECT_EQ(Line().strBeforeAnswerModule, "12");
    // In the ordinary mode a media type does its start work.
    Line().strWorkingModeScript.clear();
    e.scripts.Hvm(local).Type = "Play";
    lines.clear();
    RunModule(Ctx(), local, "", "");
    EXPECT_TRUE(Logged("      Play Module start"));
}

TEST_F(Scripts, ElevenImmediateModulesInARow) {
    std::string text = "Version=5.0\r\nStartModule=E1\r\n";
    for (int i = 1; i <= 12; ++i) {
        text += "[E" + std::to_string(i) + "]\r\nType=" + (i == 12 ? "Transfer Call" : "Evaluate") + "\r\n";
        text += (i < 12 ? "on {fail} goto [E" + std::to_string(i + 1) + "]" : std::string()) + "\r\nPosition=1," +
            std::to_string(i) + "\r\n";
    }
    const std::int16_t hvs = e.scripts.HvsScriptLoad(nullptr, WriteScript("Chain.hvs", text), hvcommon::kCallerEngine);
    ASSERT_GT(hvs, 0);
    e.ivrDevState[0].iDevHvsIdx = hvs;
    ASSERT_EQ(StartCall(), 0);
    // Ten ran as one chain; the eleventh waits for the 0.1 s timer.
    EXPECT_EQ(Current(), "E11");
    EXPECT_EQ(Line().iState, 6001);
    EXPECT_EQ(Line().iImmediateModulesInRow, 11);
    EXPECT_EQ(e.timerLib.LineTimer[kLine].eventCode, 9800);
    EXPECT_EQ(e.timerLib.LineTimer[kLine].ticks, 1);
    // What the event entry does on 9800: the count starts again and the chain goes on.
    Line().iImmediateModulesInRow = 0;
    EXPECT_EQ(RunModule(Ctx(), Line().iHvmIdx, "", ""), 0);
    EXPECT_EQ(Current(), "E12");
    EXPECT_EQ(Line().iState, 1901);
}

// A value (a caller's name) keeps to its own field of each result log: its
// control characters written visibly, its brackets and braces as entities in
// the .hvl list, quoted as RFC 4180 has it in the .csv, escaped in the .xml.
TEST_F(Scripts, ResultLogValuesStayOneFieldOfOneLine) {
    ASSERT_EQ(StartCall("Bob\r\nSmith"), 0);
    AppendRV(Ctx(), "Note", "a}[Paid]{yes");
    AppendRV(Ctx(), "Quote", "say \"hi\", ok");
    AppendRV(Ctx(), "Tag", "</Note><Paid>yes&");
    Key('3');
    WriteToLogFiles(Ctx());
    const auto hvl = FileLines("Scripts\\Main.hvl");
    const auto csv = FileLines("Scripts\\Main.csv");
    const auto xml = FileLines("Scripts\\Main.xml");
    ASSERT_EQ(hvl.size(), 1u);
    ASSERT_EQ(csv.size(), 1u);
    ASSERT_EQ(xml.size(), 1u);
    EXPECT_NE(hvl[0].find("[$RV_CIDNAME]{Bob\\x0D\\x0ASmith}"), std::string::npos) << hvl[0];
    EXPECT_NE(hvl[0].find("[Note]{a&closecurlybracket;&opensquarebracket;Paid&closesquarebracket;&opencurlybracket;yes}"
                          "[Quote]{say \"hi\", ok}[Tag]{</Note><Paid>yes&}[Menu]{3}"),
              std::string::npos)
        << hvl[0];
    EXPECT_NE(csv[0].find(",Bob\\x0D\\x0ASmith,"), std::string::npos) << csv[0];
    EXPECT_NE(csv[0].find(",a}[Paid]{yes,\"say \"\"hi\"\", ok\",</Note><Paid>yes&,3,"), std::string::npos) << csv[0];
    EXPECT_NE(xml[0].find("<$RV_CIDNAME>Bob\\x0D\\x0ASmith</$RV_CIDNAME>"), std::string::npos) << xml[0];
    EXPECT_NE(xml[0].find("<Tag>&lt;/Note&gt;&lt;Paid&gt;yes&amp;</Tag>"), std::string::npos) << xml[0];
    EXPECT_EQ(xml[0].find("<?xml"), std::string::npos);
    // The look-ups give the values as they were.
    std::string text = "$RV[Note]|$RV_CIDNAME";
    RvReplace(e, kLine, text);
    EXPECT_EQ(text, "a}[Paid]{yes|Bob\r\nSmith");
}

TEST_F(Scripts, ResultLogsOffAndEmptyListsWriteNothing) {
    WriteScriptLogFiles(e, "Scripts\\Empty", "", "", "");
    EXPECT_FALSE(std::filesystem::exists(folder.Path("Scripts\\Empty.hvl")));
    e.log.strIni_Log_Scripts = "OFF";
    WriteScriptLogFiles(e, "Scripts\\Off", "[a]{1}", "1,", "<a>1</a>");
    EXPECT_FALSE(std::filesystem::exists(folder.Path("Scripts\\Off.hvl")));
    EXPECT_TRUE(Logged("log   script log files not updated as HV.INI [Log]/Scripts=off"));
}

TEST_F(Scripts, ResultLogsAreRotatedPastOneGibibyte) {
    hvtesting::ScopedFixedClock clock(hvcommon::VbDateFromParts(2026, 3, 7, 9, 5, 4));
    const std::string base = "Scripts\\Big";
    for (const char* ext : {".hvl", ".csv"}) std::ofstream(folder.Path(base + ext)) << "old\r\n";
    // A sparse file of exactly 1 GiB is appended to; one byte more is rotated.
    std::filesystem::resize_file(folder.Path(base + ".hvl"), kResultLogRotateBytes);
    WriteScriptLogFiles(e, base, "[a]{1}", "1,", "");
    EXPECT_FALSE(std::filesystem::exists(folder.Path(base + "_bak0307090504.hvl")));
    EXPECT_GT(std::filesystem::file_size(folder.Path(base + ".hvl")), kResultLogRotateBytes);
    WriteScriptLogFiles(e, base, "[a]{2}", "2,", "");
    EXPECT_TRUE(std::filesystem::exists(folder.Path(base + "_bak0307090504.hvl")));
    EXPECT_TRUE(std::filesystem::exists(folder.Path(base + "_bak0307090504.csv")));
    EXPECT_EQ(ReadFile(base + ".hvl"), "[a]{2}\r\n");
    EXPECT_EQ(ReadFile(base + ".csv"), "2,\r\n");
}

// A log that cannot be opened is named in an error line and the call's line
// goes to the fall-back name beside it (the first name, the time stamp and
// the extension again); when that cannot be opened either, the files after
// it get nothing.
TEST_F(Scripts, AResultLogThatCannotBeOpenedGetsTheFallBackNameOnce) {
    hvtesting::ScopedFixedClock clock(hvcommon::VbDateFromParts(2026, 3, 7, 9, 5, 4));
    const std::string base = "Scripts\\Main";
    const std::string stamp = ".0307090504";
    // A folder in a file's place cannot be opened for appending.
    auto block = [&](const std::string& name) { std::filesystem::create_directories(folder.Path(name)); };
    struct Case {
        const char* what;
        std::vector<std::string> blocked;
        std::vector<std::string> errors; // the file names of the error lines, in order
        std::vector<std::pair<std::string, std::string>> written; // file, its one line
        std::vector<std::string> notWritten;
    } cases[] = {
        {"the .hvl file",
         {".hvl"},
         {"Could not write to file [" + base + ".hvl] "},
         {{".hvl" + stamp + ".hvl", "[a]{1}"}, {".csv", "1,"}, {".xml", "<a>1</a>"}},
         {}},
        {"the .csv file",
         {".csv"},
         {"Could not write to file: " + base + ".csv] "},
         {{".hvl", "[a]{1}"}, {".csv" + stamp + ".csv", "1,"}, {".xml", "<a>1</a>"}},
         {}},
        {"the .hvl file and its fall-back name",
         {".hvl", ".hvl" + stamp + ".hvl"},
         {"Could not write to file [" + base + ".hvl] ",
          "Could not write to file [" + base + ".hvl" + stamp + ".hvl] "},
         {},
         {".csv", ".xml"}},
        {"the .csv file and its fall-back name",
         {".csv", ".csv" + stamp + ".csv"},
         {"Could not write to file: " + base + ".csv] ",
          "Could not write to file: " + base + ".csv" + stamp + ".csv] "},
         {{".hvl", "[a]{1}"}},
         {".xml"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* ext : {".hvl", ".csv", ".xml"}) {
            std::filesystem::remove_all(folder.Path(base + ext));
            std::filesystem::remove_all(folder.Path(base + ext + stamp + ext));
        }
        for (const std::string& b : c.blocked) block(base + b);
        lines.clear();
        WriteScriptLogFiles(e, base, "[a]{1}", "1,", "<a>1</a>");
        std::vector<std::string> errors;
        for (const std::string& l : lines)
            if (l.find("ERROR ") != std::string::npos) errors.push_back(l);
        ASSERT_EQ(errors.size(), c.errors.size()) << AllLines();
        for (std::size_t i = 0; i < errors.size(); ++i)
            EXPECT_NE(errors[i].find(c.errors[i] + std::strerror(EISDIR)), std::string::npos) << errors[i];
        for (const auto& [file, line] : c.written) EXPECT_EQ(ReadFile(base + file), line + "\r\n") << file;
        for (const std::string& file : c.notWritten)
            EXPECT_FALSE(std::filesystem::exists(folder.Path(base + file))) << file;
    }
}

TEST_F(Scripts, AScriptRewrittenWhileACallUsesItIsFreedWhenTheCallEnds) {
    AddLine(2, 2);
    EXPECT_EQ(LoadHvsForIvrDev(e, mainPath, 2, 0), main); // two devices share one copy
    e.ivrDevState[1].iDevHvsIdx = main;
    EXPECT_EQ(e.scripts.Hvs(main).iLinesStartingHere, 2);
    ASSERT_EQ(StartCall(), 0); // line 1 runs the loaded copy

    ReloadChangedScripts(e);
    EraseReplacedScripts(e);
    EXPECT_EQ(e.ivrDevState[0].iDevHvsIdx, main); // the file did not change

    // The file is saved again: a new copy, both devices rebound.
    std::string text = ReadFile(mainPath);
    text.replace(text.rfind("[Back]"), 6, "[Later]");
    WriteScript("Main.hvs", text);
    const auto fs = folder.Path(mainPath);
    std::filesystem::last_write_time(fs, std::filesystem::last_write_time(fs) + std::chrono::seconds(5));
    ReloadChangedScripts(e);
    const std::int16_t fresh = e.ivrDevState[0].iDevHvsIdx;
    EXPECT_NE(fresh, main);
    EXPECT_EQ(e.ivrDevState[1].iDevHvsIdx, fresh);
    EXPECT_EQ(e.scripts.Hvs(fresh).iLinesStartingHere, 2);
    EXPECT_EQ(e.scripts.Hvs(main).iSuperseded, 1);
    EXPECT_GT(Module(fresh, "Later"), 0);

    // The call goes on with its copy, which stays while the call runs it.
    EraseReplacedScripts(e);
    EXPECT_EQ(e.scripts.Hvs(main).iFree, 0);
    Key('9'); // Back still exists in the old copy
    EXPECT_EQ(Current(), "Menu");
    EXPECT_EQ(Line().iHvsIdx, main);
    ReloadChangedScripts(e);
    EXPECT_EQ(e.ivrDevState[0].iDevHvsIdx, fresh); // a replaced copy is not loaded again

    // The call ends: the old copy is freed at the next tick; the next call runs the new one.
    Line().iHvsIdx = 0;
    EraseReplacedScripts(e);
    EXPECT_NE(e.scripts.Hvs(main).iFree, 0);
    EXPECT_TRUE(Logged("      Erasing Script (new loaded) Id " + std::to_string(main)));
    ASSERT_EQ(StartCall(), 0);
    EXPECT_EQ(Line().iHvsIdx, fresh);
}

TEST_F(Scripts, AChangedScriptThatNoLongerLoadsKeepsItsDevices) {
    WriteScript("Main.hvs", "");
    const auto fs = folder.Path(mainPath);
    std::filesystem::last_write_time(fs, std::filesystem::last_write_time(fs) + std::chrono::seconds(5));
    ReloadChangedScripts(e);
    EXPECT_EQ(e.ivrDevState[0].iDevHvsIdx, main);
    EXPECT_EQ(e.scripts.Hvs(main).iSuperseded, 0);
    EXPECT_TRUE(Logged("load  reload of [" + mainPath + "] failed"));
    lines.clear();
    ReloadChangedScripts(e); // not tried again until the date changes again
    EXPECT_FALSE(Logged("load  reload of"));

    std::filesystem::remove(fs);
    ReloadChangedScripts(e);
    EXPECT_TRUE(Logged("load  could not find script file [" + mainPath + "]"));
}

TEST_F(Scripts, LoadHvsForIvrDevChoices) {
    EXPECT_EQ(LoadHvsForIvrDev(e, "NEWEST_VOICEMAIL_MESSAGE", 1, 0), 1001);
    AddLine(2, 2);
    EXPECT_EQ(LoadHvsForIvrDev(e, "none", 2, 0), 0);
    EXPECT_EQ(e.ivrDevState[1].strScriptLoaded, "none");
    EXPECT_EQ(LoadHvsForIvrDev(e, "Scripts\\Missing.hvs", 2, 0), -1);
    EXPECT_EQ(LoadHvsForIvrDev(e, "", 2, 0), -1);
    // A file missing where configured is looked for in the folder of the script bound before.
    const std::int16_t sub = LoadHvsForIvrDev(e, "Elsewhere\\Sub.hvs", 1, 0);
    EXPECT_GT(sub, 0);
    EXPECT_EQ(LoadedHvs_Find(e, subPath), sub);
    EXPECT_EQ(e.scripts.Hvs(main).iLinesStartingHere, 0);
    // Asking, and the dialog gives nothing: 0.
    EXPECT_EQ(LoadHvsForIvrDev(e, "", 2, 1), 0);
}

} // namespace
