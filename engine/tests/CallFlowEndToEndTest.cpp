// Whole calls through the engine and the real telephony control on the
// simulated switch, driven by hvphone: the answer at the ring the line's
// configuration names, the script's start module, paths between modules and
// scripts, a gosub and its return, the chain of immediate modules and its
// timer, in-band digits, the far end's and the script's hang-up through the
// hang-up stages, the Play module's key and time-out paths, the call-state
// changes, the result logs and the line made ready for the next call.
#include "CallOnSwitchFixture.h"

#include <QMetaObject>
#include <QObject>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>

using namespace engine;

namespace {

using enginetest::CallOnSwitchTest;

std::string Channels(const std::string& script, int rings) {
    return "<Config><Channels><Channel><Name>dxxxB1C1</Name><Script>" + script + "</Script><RingsBeforeAnswer>" +
        std::to_string(rings) + "</RingsBeforeAnswer></Channel>" + "<Channel><Name>dxxxB1C2</Name><Script>" + script +
        "</Script></Channel></Channels></Config>";
}

class CallFlowEndToEnd : public CallOnSwitchTest {
protected:
    // Copies a script kept beside the tests into the program folder's Scripts folder.
    void CopyScript(const std::string& name) {
        std::ifstream in(std::string(ENGINE_TEST_SCRIPTS) + "/" + name, std::ios::binary);
        ASSERT_TRUE(in) << name;
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        folder.WriteFile("Scripts\\" + name, text, hvtesting::LineEnds::AsGiven);
    }
    // The engine with line 1 on a script, waiting for a call.
    void StartOn(const std::string& script, int rings, const std::string& extraIni = "") {
        StartEngine(Channels("Scripts\\" + script, rings), extraIni);
        line = LineOf("dxxxB1C1");
        ASSERT_GT(line, 0);
        // The line is made ready (the control reports it idle when it is
        // opened) and the guard time after that runs out first.
        ASSERT_TRUE(RunUntil([&] { return Waiting() && engine->timerLib.LineTimer[line].eventCode <= 0; }, 10));
    }
    bool Waiting() { return DeviceOf(line).sStateDisplayed == "Waiting for a call..."; }

    std::int32_t line = 0;
};

// The texts, each found in a later line than the one before; the first
// that is missing, or "" when all are there.
std::string MissingInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& texts) {
    std::size_t at = 0;
    for (const std::string& t : texts) {
        while (at < lines.size() && lines[at].find(t) == std::string::npos) ++at;
        if (at == lines.size()) return t;
        ++at;
    }
    return "";
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

// The far end's events of a channel, in order ("ringing", "connected", ...).
std::vector<std::string> FarEnd(voiceboard::sim::Switch& sw, const std::string& channel, std::uint64_t after = 0) {
    std::vector<std::string> out;
    for (const auto& ev : sw.FarEvents(after, channel)) out.push_back(ev.event);
    return out;
}

// The caller rings four times at most; the line answers at its third ring,
// the script runs from its start module into a sub-script and back, then by
// a goto into a third script whose Hangup the Call module ends the call.
TEST_F(CallFlowEndToEnd, AnswersAtItsRingRunsTheScriptAcrossScriptsAndHangsUp) {
    for (const char* s : {"Call.hvs", "CallSub.hvs", "CallEnd.hvs"}) CopyScript(s);
    StartOn("Call.hvs", 3);
    const std::size_t mark = Mark();
    const std::uint64_t far = sw->LastFarSeq();
    PhoneOk({"call", "dxxxB1C1", "--ani", "5551234", "--name", "Bob", "--rings", "4"});
    ASSERT_TRUE(RunUntilLogged("RunModule start [Phone Message,[Welcome]", 40, mark)) << SwitchState("dxxxB1C1");
    // Each ring reached the answer decision; the third one answered.
    EXPECT_TRUE(Logged("      rings=2, min rings before answer=3", mark));
    EXPECT_TRUE(Logged("      rings=3, min rings before answer=3", mark));
    EXPECT_FALSE(Logged("tw    ring 4", mark));
    ASSERT_TRUE(RunUntil([&] { return Waiting() && engine->lineState[line].iHvsIdx == 0; }, 20));
    EXPECT_EQ(SwitchState("dxxxB1C1"), "idle");
    EXPECT_EQ(frm->gridMainStatus.TextMatrix(engine->lineState[line].iIvrDev, 1), "Waiting for a call...");
    EXPECT_EQ(engine->lineState[line].iState, 900);
    EXPECT_EQ(engine->lineState[line].iHangupCalledForThisLine, 0);
    EXPECT_EQ(engine->lineState[line].lCallState, 1);
    const auto trace = LineTrace(line, mark);
    EXPECT_EQ(MissingInOrder(trace,
                             {"event callstate OFFERING",
                              "tw    ring 1",
                              "tw    lev_CallerID [5551234,Bob,]",
                              "tw    ring 3",
                              "      should answer as number of rings reached",
                              "      answering the call (5551234,Bob,,1)",
                              "event callstate CONNECTED",
                              "      StartLoadedHvs at ",
                              "      RunModule start [Phone Message,[Welcome],",
                              "Phone Message [Welcome]: no number to call",
                              "      PutStuffOnReturnCallStack(CallSub.hvs,Ask,,Back)",
                              "      loaded     [Scripts\\CallSub.hvs] into:",
                              "      RunModule start [Pager Message,[Ask],",
                              "      RunModule start [voicemail,31000,,]",
                              "rv    add [ScriptEnd_ReturnDest_Module]{Back}",
                              "      RunModule start [Send Email,[Back],",
                              "rv    add [ScriptEnd_Goto_Script]{CallEnd.hvs}",
                              "      RunModule start [Hangup the Call,[Bye],",
                              "state [Bye] Hangup Call",
                              "      HangupCall start (Hangup Module)",
                              "timer set 1  EV_TIMEOUT_DOLINEDROP",
                              "timer fired EV_TIMEOUT_DOLINEDROP",
                              "event callstate IDLE",
                              "rv    add [CallEndTime]{",
                              "timer fired EV_TIMEOUT_TIMETOREINITLINE",
                              "init  atidle reinit : start",
                              "state Waiting for a call..."}),
              "")
        << Joined(trace);
    // The line went idle before the second stage of the hang-up was due.
    EXPECT_FALSE(Logged("EV_TIMEOUT_WAITFORIDLEAFTERLINEDROP, iCode=9101", mark));
    // The far end was answered once and put on hook once.
    EXPECT_EQ(MissingInOrder(FarEnd(*sw, "dxxxB1C1", far), {"ringing", "connected", "disconnected"}), "")
        << Joined(FarEnd(*sw, "dxxxB1C1", far));

    // Each script that the call left wrote its line in its result logs: the
    // calling script at its goto, the sub-script at its return, the last
    // script at the end of the call.
    const auto call = FileLines("Scripts\\Call.hvl");
    ASSERT_EQ(call.size(), 1u);
    for (const char* part : {"[$RV_CIDNUMBER]{5551234}", "[$RV_CIDNAME]{Bob}", "[DlgcVoiceResource]{dxxxB1C1}",
                             "[Back_SendResult]{ERROR no recipient address}", "[ScriptEnd_Goto_Module]{Bye}"})
        EXPECT_NE(call[0].find(part), std::string::npos) << part << " in " << call[0];
    const auto sub = FileLines("Scripts\\CallSub.hvl");
    ASSERT_EQ(sub.size(), 1u);
    EXPECT_NE(sub[0].find("[ScriptEnd_ReturnDest_Module]{Back}"), std::string::npos) << sub[0];
    const auto end = FileLines("Scripts\\CallEnd.hvl");
    ASSERT_EQ(end.size(), 1u);
    for (const char* part : {"[ScriptStart_CalledFrom_Module]{Back}", "[Hangup Time]{", "[CallEndTime]{"})
        EXPECT_NE(end[0].find(part), std::string::npos) << part << " in " << end[0];
    EXPECT_EQ(FileLines("Scripts\\CallEnd.csv").size(), 1u);
    EXPECT_EQ(FileLines("Scripts\\CallEnd.xml").size(), 1u);
}

// While the script waits in a Transfer Call module (in the pause after the
// transfer's prefix, which the settings make long), the caller presses keys
// and hangs up: the loop current drop ends the call (the setting asks for it
// in a transfer) through the hang-up stages, the script's
// after-hang-up script runs, and a second caller on the same line is
// answered at the configured ring again (the offered call starts its count).
TEST_F(CallFlowEndToEnd, FarEndHangsUpTheAfterHangupScriptRunsAndTheLineTakesTheNextCall) {
    for (const char* s : {"Wait.hvs", "After.hvs"}) CopyScript(s);
    StartOn("Wait.hvs", 2, "[PBX]\nTransfer_HangupOnLCOFF=1\nTransfer_Prefix_PauseAfter=100000\n");
    std::size_t mark = Mark();
    PhoneOk({"call", "dxxxB1C1", "--ani", "5551234", "--name", "Bob", "--rings", "4"});
    ASSERT_TRUE(RunUntilLogged("RunModule start [Transfer Call,[Hold],", 40, mark));
    EXPECT_TRUE(Logged("      rings=2, min rings before answer=2", mark));
    // The wait of the module; keys reach the line while it waits.
    RunFor(1);
    PhoneOk({"digits", "dxxxB1C1", "7"});
    ASSERT_TRUE(RunUntilLogged("event 7, iCode=55 state=1902", 5, mark));
    EXPECT_EQ(engine->lineState[line].strDtmfDigits, "7");
    EXPECT_EQ(engine->lineState[line].strLastTrigger, "7");
    PhoneOk({"hangup", "dxxxB1C1"});
    ASSERT_TRUE(RunUntilLogged("state Waiting for a call...", 20, mark)) << Joined(LineTrace(line, mark));
    const auto trace = LineTrace(line, mark);
    EXPECT_EQ(
        MissingInOrder(
            trace,
            {"tw    DialogicEvent 134,TDX_CST,0,0,0,DE_LCOF,",
             "      HangupCall start (Loop Current Off (Transfer_HangupOnLCOFF=1))",
             "timer fired EV_TIMEOUT_DOLINEDROP", "event callstate IDLE", "      on-hangup script:[After.hvs]",
             "      FindFullPathToScript_HvsOrHvp start [Scripts\\After.hvs]",
             "      setting .iHvmIdx_AfterHangupRun=", "      starting AfterHangup script",
             "      RunModule start [Send Email,[Notify],", "rv    add [Notify_SendResult]{ERROR no recipient address}",
             "      RunModule start [Hangup the Call,[Done],", "      already IDLE. HangupCall ignored.",
             "init  atidle reinit : start", "state Waiting for a call..."}),
        "")
        << Joined(trace);
    EXPECT_EQ(engine->lineState[line].strWorkingModeScript, "");
    // The call's log line holds the key that was pressed in no module path.
    const auto wait = FileLines("Scripts\\Wait.hvl");
    ASSERT_EQ(wait.size(), 1u);
    EXPECT_NE(wait[0].find("[$RV_CIDNAME]{Bob}"), std::string::npos) << wait[0];

    RunPastTheRingGuard();
    mark = Mark();
    PhoneOk({"call", "dxxxB1C1", "--ani", "5550000", "--name", "Ann", "--rings", "3"});
    ASSERT_TRUE(RunUntilLogged("RunModule start [Transfer Call,[Hold],", 40, mark)) << Joined(LineTrace(line, mark));
    EXPECT_TRUE(Logged("      rings=2, min rings before answer=2", mark));
    EXPECT_FALSE(Logged("tw    ring 3", mark));
    EXPECT_TRUE(Logged("rv    add [$RV_CIDNAME]{Ann}", mark));
    PhoneOk({"hangup", "dxxxB1C1"});
    ASSERT_TRUE(RunUntil([&] { return Waiting() && engine->lineState[line].iHvsIdx == 0; }, 20));
    EXPECT_EQ(FileLines("Scripts\\Wait.hvl").size(), 2u);
}

// A script whose immediate modules form a loop: ten run as one chain, the
// eleventh a tenth of a second later from the line's timer; the far end's
// hang-up ends the loop.
TEST_F(CallFlowEndToEnd, ALoopOfImmediateModulesRunsTenAtATimeUntilTheCallerHangsUp) {
    CopyScript("Loop.hvs");
    StartOn("Loop.hvs", 1);
    const std::size_t mark = Mark();
    PhoneOk({"call", "dxxxB1C1", "--ani", "5551234", "--rings", "3"});
    ASSERT_TRUE(RunUntilLogged("RunModule start [Phone Message,[Loop],", 20, mark));
    // The first chain: ten modules at once, then the timer.
    Settle();
    EXPECT_EQ(hvtesting::FindLines(LineTrace(line, mark), "RunModule start [Phone Message,[Loop],").size(), 11u);
    EXPECT_EQ(engine->timerLib.LineTimer[line].eventCode, 9800);
    EXPECT_EQ(engine->lineState[line].iState, 6001);
    ASSERT_TRUE(RunUntilLogged("CMD_RUN_SAME_MODULE_AGAIN, iCode=9800", 1, mark));
    EXPECT_EQ(hvtesting::FindLines(LineTrace(line, mark), "RunModule start [Phone Message,[Loop],").size(), 22u);
    RunFor(0.5);
    PhoneOk({"hangup", "dxxxB1C1"});
    ASSERT_TRUE(RunUntilLogged("state Waiting for a call...", 20, mark)) << Joined(LineTrace(line, mark));
    const std::size_t after =
        hvtesting::FindLines(LineTrace(line, mark), "RunModule start [Phone Message,[Loop],").size();
    RunFor(1);
    EXPECT_EQ(hvtesting::FindLines(LineTrace(line, mark), "RunModule start [Phone Message,[Loop],").size(), after)
        << "the loop ended with the call";
    EXPECT_TRUE(Logged("      HangupCall start (Loop Current Off (non-xfer hvm))", mark));
}

// Digits that the switch sends at the start of a call are captured before the
// script starts and set the result variables their pattern names.
TEST_F(CallFlowEndToEnd, InbandDigitsAtTheStartOfTheCallSetTheirResultVariables) {
    for (const char* s : {"Call.hvs", "CallSub.hvs", "CallEnd.hvs"}) CopyScript(s);
    folder.WriteFile("data\\Inband.txt", "Pattern=12##\nRV=Ext,3,2\n");
    StartOn("Call.hvs", 3, "[PBX]\nInbandSignalConfig=Inband.txt\n");
    const std::size_t mark = Mark();
    PhoneOk({"call", "dxxxB1C1", "--ani", "5551234", "--rings", "5"});
    ASSERT_TRUE(RunUntilLogged("Inband detection start (1 patterns loaded)", 20, mark))
        << Joined(LineTrace(line, mark));
    // Answered at the first ring: in-band digits are expected.
    EXPECT_TRUE(Logged("      should answer as inband signaling expected", mark));
    PhoneOk({"digits", "dxxxB1C1", "1234"});
    ASSERT_TRUE(RunUntilLogged("state Waiting for a call...", 20, mark)) << Joined(LineTrace(line, mark));
    EXPECT_EQ(
        MissingInOrder(LineTrace(line, mark),
                       {"      LsIndialSignalCapture event[4]", "Inband [1234] matched by pattern [12##]",
                        "Inband [Ext] = [34]", "rv    add [Ext]{34}", "      StartLoadedHvs at ",
                        "      RunModule start [Phone Message,[Welcome],", "      HangupCall start (Hangup Module)"}),
        "")
        << Joined(LineTrace(line, mark));
    const auto log = FileLines("Scripts\\Call.hvl");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("[Ext]{34}"), std::string::npos) << log[0];
}

// A script saved while a call runs it: the clock timer loads the new copy
// within a second and gives it to the line's device; the call goes on in the
// old copy, which is freed once the call has ended; the next call runs the
// new one.
TEST_F(CallFlowEndToEnd, AScriptSavedDuringACallIsUsedFromTheNextCallOn) {
    CopyScript("CallEnd.hvs");
    StartOn("CallEnd.hvs", 1, "[PBX]\nTransfer_HangupOnLCOFF=1\n");
    clockTimer = true;
    std::size_t mark = Mark();
    const std::int16_t first = DeviceOf(line).iDevHvsIdx;
    ASSERT_GT(first, 0);
    PhoneOk({"call", "dxxxB1C1", "--ani", "5551234", "--rings", "3"});
    ASSERT_TRUE(RunUntilLogged("RunModule start [Transfer Call,[Hold],", 20, mark));
    const std::string path = folder.WriteFile(
        "Scripts\\CallEnd.hvs", "Version=5.0\nStartModule=Hold\n[Hold]\nType=Hangup the Call\nPosition=10,10\n");
    // Saved later than the loaded copy (the file times count in seconds).
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
    ASSERT_TRUE(RunUntilLogged("      loaded Script Id ", 1.1, mark));
    const std::int16_t second = DeviceOf(line).iDevHvsIdx;
    EXPECT_NE(second, first);
    EXPECT_EQ(engine->lineState[line].iHvsIdx, first) << "the call keeps its copy";
    RunFor(2);
    EXPECT_FALSE(Logged("Erasing Script (new loaded) Id", mark));
    PhoneOk({"hangup", "dxxxB1C1"});
    ASSERT_TRUE(RunUntilLogged("state Waiting for a call...", 20, mark));
    ASSERT_TRUE(RunUntilLogged("      Erasing Script (new loaded) Id " + std::to_string(first), 1.1, mark));
    EXPECT_EQ(DeviceOf(line).iDevHvsIdx, second);

    RunPastTheRingGuard();
    mark = Mark();
    PhoneOk({"call", "dxxxB1C1", "--ani", "5551234", "--rings", "3"});
    ASSERT_TRUE(RunUntilLogged("RunModule start [Hangup the Call,[Hold],", 20, mark)) << Joined(LineTrace(line, mark));
    ASSERT_TRUE(RunUntilLogged("state Waiting for a call...", 20, mark));
}

// Two callers hang up while the script is in a sub-script: each call writes
// the sub-script's line and the calling script's line with its hang-up mark,
// from that call's own variables only.
TEST_F(CallFlowEndToEnd, CallsThatHangUpInASubScriptLogTheirOwnVariablesInBothScripts) {
    for (const char* s : {"GosubMain.hvs", "GosubWait.hvs"}) CopyScript(s);
    // Answered at the second ring: the caller's id comes after the first.
    StartOn("GosubMain.hvs", 2, "[PBX]\nTransfer_HangupOnLCOFF=1\n");
    for (const char* caller : {"Bob", "Ann"}) {
        SCOPED_TRACE(caller);
        const std::size_t mark = Mark();
        PhoneOk({"call", "dxxxB1C1", "--ani", "5551234", "--name", caller, "--rings", "3"});
        ASSERT_TRUE(RunUntilLogged("RunModule start [Transfer Call,[Hold],", 20, mark))
            << Joined(LineTrace(line, mark));
        EXPECT_EQ(engine->lineState[line].iGosubDepth, 1);
        PhoneOk({"hangup", "dxxxB1C1"});
        ASSERT_TRUE(RunUntilLogged("state Waiting for a call...", 20, mark)) << Joined(LineTrace(line, mark));
        EXPECT_EQ(engine->lineState[line].iGosubDepth, 0);
        EXPECT_TRUE(engine->lineState[line].GosubStack[1].sRvList.empty());
        RunPastTheRingGuard();
    }
    const auto main = FileLines("Scripts\\GosubMain.hvl");
    const auto sub = FileLines("Scripts\\GosubWait.hvl");
    ASSERT_EQ(main.size(), 2u);
    ASSERT_EQ(sub.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string own = i == 0 ? "[$RV_CIDNAME]{Bob}" : "[$RV_CIDNAME]{Ann}";
        const std::string other = i == 0 ? "{Ann}" : "{Bob}";
        for (const std::string& l : {main[i], sub[i]}) {
            EXPECT_NE(l.find(own), std::string::npos) << l;
            EXPECT_EQ(l.find(other), std::string::npos) << l;
        }
        // The calling script's line: what it held at the gosub, then the mark.
        EXPECT_NE(main[i].find("[Menu_SendResult]{ERROR no recipient address}[Hangup in Subscript]{"),
                  std::string::npos)
            << main[i];
        EXPECT_EQ(main[i].find("[Hangup in Subscript]"), main[i].rfind("[Hangup in Subscript]")) << main[i];
        EXPECT_NE(sub[i].find("[CallEndTime]{"), std::string::npos) << sub[i];
        EXPECT_EQ(sub[i].find("Hangup in Subscript"), std::string::npos) << sub[i];
    }
    const auto csv = FileLines("Scripts\\GosubMain.csv");
    ASSERT_EQ(csv.size(), 2u);
    EXPECT_NE(csv[1].find(",Ann,"), std::string::npos) << csv[1];
}

// Two callers at once, one on each line: each line answers and runs the
// script on its own. The second caller's name holds the form of a result
// variable that names an after-hang-up script; it stays a value.
TEST_F(CallFlowEndToEnd, TwoCallersAtOnceRunTheScriptEachOnItsLine) {
    for (const char* s : {"Call.hvs", "CallSub.hvs", "CallEnd.hvs", "After.hvs"}) CopyScript(s);
    StartEngine(
        "<Config><Channels>"
        "<Channel><Name>dxxxB1C1</Name><Script>Scripts\\Call.hvs</Script><RingsBeforeAnswer>2</RingsBeforeAnswer>"
        "</Channel><Channel><Name>dxxxB1C2</Name><Script>Scripts\\Call.hvs</Script>"
        "<RingsBeforeAnswer>2</RingsBeforeAnswer></Channel></Channels></Config>");
    const std::int32_t one = LineOf("dxxxB1C1"), two = LineOf("dxxxB1C2");
    ASSERT_GT(one, 0);
    ASSERT_GT(two, 0);
    ASSERT_NE(one, two);
    auto ready = [&](std::int32_t l) {
        return DeviceOf(l).sStateDisplayed == "Waiting for a call..." && engine->timerLib.LineTimer[l].eventCode <= 0;
    };
    ASSERT_TRUE(RunUntil([&] { return ready(one) && ready(two); }, 10));
    const std::size_t mark = Mark();
    const std::string hostile = "Eve}[xRUNAFTERHANGUP]{After.hvs";
    PhoneOk({"call", "dxxxB1C1", "--ani", "5551234", "--name", "Bob", "--rings", "4"});
    PhoneOk({"call", "dxxxB1C2", "--ani", "5550000", "--name", hostile, "--rings", "4"});
    ASSERT_TRUE(RunUntil(
        [&] {
            return !hvtesting::FindLines(LineTrace(one, mark), "state Waiting for a call...").empty() &&
                !hvtesting::FindLines(LineTrace(two, mark), "state Waiting for a call...").empty();
        },
        40));
    for (std::int32_t l : {one, two}) {
        const auto trace = LineTrace(l, mark);
        EXPECT_EQ(MissingInOrder(trace,
                                 {"      rings=2, min rings before answer=2", "event callstate CONNECTED",
                                  "      RunModule start [Phone Message,[Welcome],",
                                  "      RunModule start [Hangup the Call,[Bye],", "      on-hangup script:[]",
                                  "state Waiting for a call..."}),
                  "")
            << Joined(trace);
        EXPECT_TRUE(hvtesting::FindLines(trace, "starting AfterHangup script").empty()) << Joined(trace);
    }
    EXPECT_EQ(engine->scripts.Hvs(DeviceOf(one).iDevHvsIdx).iLinesStartingHere, 2);
    const auto log = FileLines("Scripts\\CallEnd.hvl");
    ASSERT_EQ(log.size(), 2u);
    const std::string both = log[0] + "\n" + log[1];
    EXPECT_NE(both.find("[$RV_CIDNAME]{Bob}"), std::string::npos) << both;
    // The name is one value: its brackets and braces as entities.
    EXPECT_NE(both.find("[$RV_CIDNAME]{Eve&closecurlybracket;&opensquarebracket;xRUNAFTERHANGUP&closesquarebracket;"
                        "&opencurlybracket;After.hvs}"),
              std::string::npos)
        << both;
    EXPECT_EQ(both.find("[DlgcVoiceResource]{dxxxB1C2}"), both.rfind("[DlgcVoiceResource]{dxxxB1C2}")) << both;
}

// The global end-of-call key ends a call in any module; other keys are only
// recorded while no module path takes them.
TEST_F(CallFlowEndToEnd, TheGlobalEndOfCallKeyHangsUpTheCall) {
    CopyScript("CallEnd.hvs");
    StartOn("CallEnd.hvs", 2, "[PBX]\nHangupOnDtmf=#\n");
    const std::size_t mark = Mark();
    PhoneOk({"call", "dxxxB1C1", "--ani", "5551234", "--rings", "3"});
    ASSERT_TRUE(RunUntilLogged("RunModule start [Transfer Call,[Hold],", 20, mark));
    PhoneOk({"digits", "dxxxB1C1", "5#"});
    ASSERT_TRUE(RunUntilLogged("state Waiting for a call...", 20, mark)) << Joined(LineTrace(line, mark));
    EXPECT_EQ(MissingInOrder(LineTrace(line, mark),
                             {"event 5, iCode=53 state=1901", "event #, iCode=35 state=1901",
                              "      HangupCall start (Global End-of-Call DTMF (#))", "event callstate IDLE",
                              "state Waiting for a call..."}),
              "")
        << Joined(LineTrace(line, mark));
    const auto log = FileLines("Scripts\\CallEnd.hvl");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("[Hangup Time]{"), std::string::npos) << log[0];
}

// A path whose destination is built from a result variable the engine
// seeds (the program's system folder): a caller whose name holds an entry of that
// variable, pointing at another folder, does not move the call there.
// A caller name played as a tone string (it begins with a dial character):
// only its dial characters are sent, without call analysis, and the play
// ends with its play end, so the module goes on to its time-out path.
TEST_F(CallFlowEndToEnd, ACallerNamePlayedAsTonesEndsWithItsPlayEnd) {
    folder.WriteFile("Scripts\\Tones.hvs",
                     "Version=5.0\nStartModule=Menu\n"
                     "[Menu]\nType=Play\nPlayFile1=$RV_CIDNAME\non {timeout 1} goto [Bye]\n"
                     "Position=10,10\n"
                     "[Bye]\nType=Hangup the Call\nPosition=10,100\n");
    StartOn("Tones.hvs", 2);
    const std::size_t mark = Mark();
    const std::uint64_t farMark = sw->FarEvents(0, "dxxxB1C1").empty() ? 0 : sw->FarEvents(0, "dxxxB1C1").back().seq;
    PhoneOk({"call", "dxxxB1C1", "--ani", "5551234", "--name", "Lisa", "--rings", "3"});
    ASSERT_TRUE(RunUntilLogged("RunModule start [Hangup the Call,[Bye],", 30, mark)) << Joined(LineTrace(line, mark));
    const auto trace = LineTrace(line, mark);
    EXPECT_EQ(MissingInOrder(trace, {"      treat as dtmf string", "event EV_PLAY_FINISHED"}), "") << Joined(trace);
    std::vector<std::string> dialled;
    for (const auto& ev : sw->FarEvents(farMark, "dxxxB1C1"))
        if (ev.event == "dial") dialled.push_back(ev.details.at("digits"));
    // The play and its replays: each sends the one dial character.
    EXPECT_FALSE(dialled.empty());
    for (const std::string& d : dialled) EXPECT_EQ(d, "a");
    // The control writes its own log (its lines may reach the file a moment later).
    EXPECT_TRUE(WaitForControlLine("dx_dial(", 10));
    EXPECT_TRUE(hvtesting::FindLines(ControlLog(), "],on)").empty()) << "no dial with call analysis";
}

TEST_F(CallFlowEndToEnd, ACallerNameCannotRedirectAPathBuiltFromAResultVariable) {
    for (const char* s : {"Pick.hvs", "Next.hvs"}) CopyScript(s);
    // Another script of the same name elsewhere, which must not run.
    folder.WriteFile("Other\\Scripts\\Next.hvs",
                     "Version=5.0\nStartModule=Go\n[Go]\nType=Send Email\nPosition=10,10\n");
    folder.WriteFile("system\\Keep.txt", "");
    folder.WriteFile("Other\\system\\Keep.txt", "");
    StartOn("Pick.hvs", 2);
    const std::size_t mark = Mark();
    const std::string name = "Eve[PathHvSys]{" + folder.Root() + "\\Other\\system\\";
    PhoneOk({"call", "dxxxB1C1", "--ani", "5551234", "--name", name, "--rings", "3"});
    ASSERT_TRUE(RunUntilLogged("state Waiting for a call...", 30, mark)) << Joined(LineTrace(line, mark));
    const auto trace = LineTrace(line, mark);
    EXPECT_TRUE(Logged("rv    add [$RV_CIDNAME]{" + name + "}", mark)) << Joined(trace);
    EXPECT_EQ(
        MissingInOrder(
            trace, {"      RunModule start [Phone Message,[Start],", "      RunModule start [Hangup the Call,[Go],"}),
        "")
        << Joined(trace);
    EXPECT_TRUE(hvtesting::FindLines(trace, "Send Email").empty()) << Joined(trace);
}

} // namespace

namespace {

// The length of a run of digits at `at` of at least `least` and at most
// `most` digits; 0 when there is none.
std::size_t Digits(const std::string& t, std::size_t at, std::size_t least, std::size_t most) {
    std::size_t n = 0;
    while (at + n < t.size() && n < most && std::isdigit(static_cast<unsigned char>(t[at + n]))) ++n;
    return n >= least ? n : 0;
}

// The length of the masked form at `at` ("d.d.d" after " v", "m/d/yyyy",
// "h:mm:ss" with " AM" or " PM", "d.d"), with its word; 0 when none.
std::size_t MaskAt(const std::string& t, std::size_t at, const char*& word) {
    auto run = [&](std::size_t from, const char* separators, const std::size_t(*sizes)[2], std::size_t parts) {
        std::size_t p = from;
        for (std::size_t k = 0; k < parts; ++k) {
            if (k > 0) {
                if (p >= t.size() || t[p] != separators[k - 1]) return std::size_t{0};
                ++p;
            }
            const std::size_t n = Digits(t, p, sizes[k][0], sizes[k][1]);
            if (n == 0) return std::size_t{0};
            p += n;
        }
        return p - from;
    };
    static const std::size_t kVersion[3][2] = {{1, 9}, {1, 9}, {1, 9}};
    static const std::size_t kDate[3][2] = {{1, 2}, {1, 2}, {4, 4}};
    static const std::size_t kTime[3][2] = {{1, 2}, {2, 2}, {2, 2}};
    static const std::size_t kDecimal[2][2] = {{1, 20}, {1, 20}};
    if (t.compare(at, 2, " v") == 0) {
        if (const std::size_t n = run(at + 2, "..", kVersion, 3)) {
            word = " v<version>";
            return n + 2;
        }
    }
    if (const std::size_t n = run(at, "//", kDate, 3)) {
        word = "<date>";
        return n;
    }
    if (std::size_t n = run(at, "::", kTime, 3)) {
        if (t.compare(at + n, 3, " AM") == 0 || t.compare(at + n, 3, " PM") == 0) n += 3;
        word = "<time>";
        return n;
    }
    if (const std::size_t n = run(at, ".", kDecimal, 2)) {
        word = "<n.n>";
        return n;
    }
    return 0;
}

// The masked texts: dates, times, decimal numbers, the program folder and
// the program's version give way to fixed words.
std::string Masked(std::string text, const std::string& home) {
    for (std::size_t at; !home.empty() && (at = text.find(home)) != std::string::npos;)
        text.replace(at, home.size(), "<home>");
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const char* word = nullptr;
        if (const std::size_t n = MaskAt(text, i, word)) {
            out += word;
            i += n;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// The board's own events (TDX_...) reach the engine when the board event
// thread posts them, which may be in the middle of a module start or after
// it; their lines are left out of the transcript.
bool BoardEventLine(const std::string& l) {
    return l.rfind("tw    DialogicEvent ", 0) == 0 || l.rfind("event TDX_", 0) == 0 || l.rfind("event DE_", 0) == 0 ||
        l.rfind("      LsModuleTransition : 134,", 0) == 0 || l.rfind("      LsModuleTransition : 135,", 0) == 0 ||
        l.rfind("      LsAwaitingCalls TDX_", 0) == 0;
}

// A line diff of two texts: "  " same, "- " expected only, "+ " actual only.
std::string LineDiff(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    const std::size_t n = a.size(), m = b.size();
    std::vector<std::vector<int>> lcs(n + 1, std::vector<int>(m + 1, 0));
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            lcs[i][j] = a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    std::string out;
    std::size_t i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && a[i] == b[j]) {
            out += "  " + a[i++] + "\n";
            ++j;
        } else if (i < n && (j == m || lcs[i + 1][j] >= lcs[i][j + 1])) {
            out += "- " + a[i++] + "\n";
        } else {
            out += "+ " + b[j++] + "\n";
        }
    }
    return out;
}

// One whole call as the engine's trace and the result logs show it, compared
// with the transcript kept beside the tests (HV_UPDATE_GOLDEN=1 writes it
// anew from this run).
TEST_F(CallFlowEndToEnd, TheTranscriptOfOneCallIsTheOneKeptBesideTheTests) {
    for (const char* s : {"Call.hvs", "CallSub.hvs", "CallEnd.hvs"}) CopyScript(s);
    StartOn("Call.hvs", 2);
    const std::size_t mark = Mark();
    PhoneOk({"call", "dxxxB1C1", "--ani", "5551234", "--name", "Bob", "--rings", "4"});
    ASSERT_TRUE(RunUntilLogged("state Waiting for a call...", 40, mark)) << Joined(LineTrace(line, mark));
    RunFor(1);

    std::vector<std::string> actual = {"# the trace of the call's line"};
    for (const std::string& l : LineTrace(line, mark))
        if (!BoardEventLine(l)) actual.push_back(Masked(l, folder.Root()));
    for (const char* script : {"Call", "CallSub", "CallEnd"})
        for (const char* kind : {".hvl", ".csv", ".xml"}) {
            const std::string name = std::string("Scripts\\") + script + kind;
            actual.push_back("# " + name);
            for (const std::string& l : FileLines(name)) actual.push_back(Masked(l, folder.Root()));
        }

    const std::string path = std::string(ENGINE_TEST_GOLDEN) + "/OneCall.txt";
    if (const char* update = std::getenv("HV_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        std::ofstream out(path, std::ios::binary);
        for (const auto& l : actual) out << l << "\n";
        ASSERT_TRUE(out.good()) << path;
    }
    const std::vector<std::string> expected = hvtesting::ReadLines(path);
    ASSERT_FALSE(expected.empty()) << path << " is missing; HV_UPDATE_GOLDEN=1 writes it";
    EXPECT_TRUE(expected == actual) << "the transcript differs from " << path << ":\n" << LineDiff(expected, actual);
}

} // namespace

namespace {

// A prompt of the program folder's Scripts folder: two seconds of silence
// as the board's ADPCM (4 bits a sample at 8 kHz).
void WritePrompt(const hvtesting::TempProgramFolder& folder) {
    folder.WriteFile("Scripts\\Menu.vox", std::string(8000, '\x08'), hvtesting::LineEnds::AsGiven);
}

// A key pressed while the prompt plays stops it and takes that key's path;
// a key pressed once the prompt has ended takes its path too. The Play
// module writes the key as its result.
TEST_F(CallFlowEndToEnd, AKeyTakesItsPathWhileOrAfterThePromptPlays) {
    CopyScript("PlayKey.hvs");
    WritePrompt(folder);
    StartOn("PlayKey.hvs", 2);
    struct Case {
        const char* name;
        const char* key;
        bool afterThePrompt;
        const char* module;
    };
    const Case cases[] = {{"while it plays", "1", false, "One"}, {"after it ended", "2", true, "Two"}};
    std::size_t calls = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t mark = Mark();
        PhoneOk({"call", "dxxxB1C1", "--ani", "5551234", "--rings", "3"});
        ASSERT_TRUE(RunUntilLogged("play  start ok, lPlayId=", 20, mark)) << Joined(LineTrace(line, mark));
        if (c.afterThePrompt) {
            ASSERT_TRUE(RunUntilLogged("      LsPlayMsg EV_PLAY_FINISHED", 10, mark)) << Joined(LineTrace(line, mark));
            RunFor(1);
        } else {
            RunFor(0.5);
            EXPECT_FALSE(Logged("EV_PLAY_FINISHED", mark)) << Joined(LineTrace(line, mark));
        }
        PhoneOk({"digits", "dxxxB1C1", c.key});
        const std::string next = std::string("      RunModule start [Hangup the Call,[") + c.module + "],";
        ASSERT_TRUE(RunUntilLogged(next, 10, mark)) << Joined(LineTrace(line, mark));
        ASSERT_TRUE(RunUntilLogged("state Waiting for a call...", 20, mark)) << Joined(LineTrace(line, mark));
        const auto trace = LineTrace(line, mark);
        EXPECT_EQ(MissingInOrder(trace,
                                 {"      RunModule start [Play,[Menu],", "      Play Module start",
                                  "state [Menu] Playing", "play  start ok, lPlayId=",
                                  std::string("rv    add [Menu]{") + c.key + "}", next, "state Waiting for a call..."}),
                  "")
            << Joined(trace);
        EXPECT_TRUE(hvtesting::FindLines(trace, "[Late]").empty()) << Joined(trace);
        // While it plays the key reaches the playing state and stops the
        // prompt; afterwards it reaches the state after the prompt.
        const std::string code = std::to_string(static_cast<int>(c.key[0]));
        const std::vector<std::string> keyLines = c.afterThePrompt
            ? std::vector<std::string>{"      LsPlayMsg EV_PLAY_FINISHED",
                                       std::string("event ") + c.key + ", iCode=" + code + " state=1101",
                                       std::string("      LsPlayMsgFinished ") + c.key + "," + c.key, next}
            : std::vector<std::string>{std::string("event ") + c.key + ", iCode=" + code + " state=1100",
                                       std::string("      LsPlayMsg ") + c.key + "," + c.key, "play  PlayStop ok",
                                       next};
        EXPECT_EQ(MissingInOrder(trace, keyLines), "") << Joined(trace);
        ++calls;
        const auto log = FileLines("Scripts\\PlayKey.hvl");
        ASSERT_EQ(log.size(), calls);
        EXPECT_NE(log.back().find(std::string("[Menu]{") + c.key + "}"), std::string::npos) << log.back();
        RunPastTheRingGuard();
    }
}

// With no key, the time-out path is taken once the prompt has ended and its
// seconds have run on the switch's clock: "2.5" counts as 2 (rounded half to
// even), not 3.
TEST_F(CallFlowEndToEnd, WithoutAKeyTheTimeOutPathIsTakenAfterItsSeconds) {
    CopyScript("PlayWait.hvs");
    WritePrompt(folder);
    StartOn("PlayWait.hvs", 2);
    const std::size_t mark = Mark();
    PhoneOk({"call", "dxxxB1C1", "--ani", "5551234", "--rings", "3"});
    ASSERT_TRUE(RunUntilLogged("timer set 2  EV_TIMEOUT_GOTOMODULE", 20, mark)) << Joined(LineTrace(line, mark));
    RunFor(1.9);
    EXPECT_FALSE(Logged("[Late]", mark)) << Joined(LineTrace(line, mark));
    ASSERT_TRUE(RunUntilLogged("      RunModule start [Hangup the Call,[Late],", 0.3, mark))
        << Joined(LineTrace(line, mark));
    ASSERT_TRUE(RunUntilLogged("state Waiting for a call...", 20, mark)) << Joined(LineTrace(line, mark));
    const auto trace = LineTrace(line, mark);
    EXPECT_EQ(MissingInOrder(trace,
                             {"      Play Module start", "play  start ok, lPlayId=", "      LsPlayMsg EV_PLAY_FINISHED",
                              "timer set 2  EV_TIMEOUT_GOTOMODULE", "timer fired EV_TIMEOUT_GOTOMODULE",
                              "      RunModule start [Hangup the Call,[Late],", "state Waiting for a call..."}),
              "")
        << Joined(trace);
    EXPECT_TRUE(hvtesting::FindLines(trace, "[One]").empty()) << Joined(trace);
    // No key was taken: the call's log line holds no result of the module.
    const auto log = FileLines("Scripts\\PlayWait.hvl");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].find("[Menu]{"), std::string::npos) << log[0];
    EXPECT_NE(log[0].find("[Hangup Time]{"), std::string::npos) << log[0];
}

// The engine is ended (a signal, the staged exit's timer) just as the line
// starts its prompt: the exit runs in the wait before the module's start and
// shuts the control down there. What the call flow does once the exit has
// returned never reaches the control: its log ends with its clean-up.
TEST_F(CallFlowEndToEnd, AnExitDuringAModuleStartLeavesTheShutControlAlone) {
    CopyScript("PlayKey.hvs");
    WritePrompt(folder);
    StartOn("PlayKey.hvs", 2);
    // The exit is queued when the start is logged (a queued call that goes
    // with `exits` if it never ran).
    QObject exits;
    bool exitPosted = false;
    const auto exitAtTheStart = hvcommon::MakeLogListener([&](const std::string& l) {
        if (exitPosted || l.find("      RunModule start [Play,[Menu],") == std::string::npos) return;
        exitPosted = true;
        QMetaObject::invokeMethod(
            &exits, [this] { WhileTimeMoves([this] { frm->Unload(); }); }, Qt::QueuedConnection);
    });
    engine->log.AddListener(exitAtTheStart);
    const std::size_t mark = Mark();
    PhoneOk({"call", "dxxxB1C1", "--ani", "5551234", "--rings", "3"});
    const bool exited = RunUntil([&] { return !ended.empty(); }, 20);
    engine->log.RemoveListener(exitAtTheStart.get());
    ASSERT_TRUE(exited) << Joined(LineTrace(line, mark));
    const auto log = ControlLog();
    const long shutdown = hvtesting::IndexOfLine(log, "ocxfn Shutdown()");
    ASSERT_GE(shutdown, 0);
    const long completed = hvtesting::IndexOfLine(log, "init  AppCleanup : completed.", shutdown);
    ASSERT_GE(completed, 0);
    EXPECT_EQ(completed, static_cast<long>(log.size()) - 1)
        << Joined(std::vector<std::string>(log.begin() + completed, log.end()));
}

// A digital call whose script sets the drop cause to a number: the first
// line drop hands it to the control in its cause tag, which names no cause of
// the table, and the call is dropped at once with normal clearing.
TEST_F(CallOnSwitchTest, ADigitalCallWithANumberAsItsDropCauseIsDroppedAtTheFirstLineDrop) {
    folder.WriteFile("Scripts\\Cause.hvs",
                     "Version=5.0\nStartModule=Cause\n"
                     "[Cause]\nType=Evaluate\nExpression=16\nExprNewRV=DropCall_CauseValue\n"
                     "ExprStoreRV=1\non {true} goto [Bye]\nPosition=10,10\n"
                     "[Bye]\nType=Hangup the Call\nPosition=10,100\n");
    StartEngine("<Config><Channels><Channel><Name>dxxxB2C1</Name><NetworkIf>dtiB1T1</NetworkIf>"
                "<Script>Scripts\\Cause.hvs</Script></Channel></Channels></Config>",
                "", {.voiceBoards = 2, .channelsPerBoard = 2, .analogBoards = 1, .digitalBoards = 1, .timeSlots = 2},
                10);
    const std::int32_t line = LineOf("dxxxB2C1");
    ASSERT_GT(line, 0);
    ASSERT_TRUE(RunUntil(
        [&] {
            return DeviceOf(line).sStateDisplayed == "Waiting for a call..." &&
                engine->timerLib.LineTimer[line].eventCode <= 0;
        },
        10));
    const std::size_t mark = Mark();
    const std::uint64_t far = sw->LastFarSeq();
    PhoneOk({"call", "dtiB1T1", "--ani", "5551234", "--rings", "10"});
    ASSERT_TRUE(RunUntilLogged("      HangupCall start (Hangup Module)", 20, mark)) << SwitchState("dtiB1T1");
    const double hangup = sw->Now();
    ASSERT_TRUE(RunUntilLogged("event callstate IDLE", 10, mark)) << SwitchState("dtiB1T1");
    EXPECT_TRUE(Logged("      RvSet DropCall_CauseValue=16", mark));
    EXPECT_FALSE(Logged("EV_TIMEOUT_WAITFORIDLEAFTERLINEDROP, iCode=9101", mark)) << "no second stage";
    std::vector<voiceboard::sim::FarEvent> drops;
    for (const auto& ev : sw->FarEvents(far, "dtiB1T1"))
        if (ev.event == "disconnected") drops.push_back(ev);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].details["by"], "board");
    EXPECT_EQ(drops[0].details["cause"], "16");
    EXPECT_LT(drops[0].time - hangup, 1.2) << "dropped by the line drop a second after the hang-up";
    ASSERT_TRUE(WaitForControlLine("strParam1=<cause>16</cause>, strParam2=0)", 10));
    ASSERT_TRUE(WaitForControlLine(" (in LineDrop command)", 10));
    const auto dropLines = hvtesting::FindLines(ControlLog(), " (in LineDrop command)");
    ASSERT_EQ(dropLines.size(), 1u);
    EXPECT_TRUE(
        std::regex_search(dropLines[0],
                          std::regex(R"(gc    gc_DropCall \(crn=\d+, cause=16:GC_NORMAL_CLEARING \(nomatch\)\) )"
                                     R"(\(in LineDrop command\)$)")))
        << dropLines[0];
}

} // namespace
