// The staged hang-up, the call-state changes that end a call and the line's
// re-initialisation, driven event by event (the line timer's events are
// raised directly, as the timer raises them).
#include "EngineOnFake.h"

#include "dispatch/modCallState.h"
#include "dispatch/modHangup.h"
#include "dispatch/modReinit.h"
#include "dispatch/modScriptEventCode.h"
#include "line/LineCall.h"
#include <hvcommon/HvPaths.h>

using namespace engine;

namespace {

using enginetest::CallIntakeTest;

class StagedHangup : public CallIntakeTest {};

// One whole hang-up. 9102 is the wait before a drop and 9101 the wait for idle after it; they take
// turns until the idle state arrives. Then 9008 leads to the re-initialisation and 9013 guards the
// line afterwards. A tick is 100 ms, so a round takes 10 + 20 ticks, the three seconds of the
// name.
TEST_F(StagedHangup, DropsAfterTheTimerRetriesEveryThreeSecondsAndTheIdleStateMakesTheLineReadyAgain) {
    LineState& line = OpenLine(14, 1, "dxxxB1C1", "dxxxB1C1");
    // 0x100 is the connected state. With the idle state 1 the hang-up would be ignored, as the
    // next test shows.
    line.lCallState = 0x100;
    line.iState = 1100;
    line.iHvsIdx = 0;
    line.strDropCauseValue = "16";

    Mark();
    HangupCall(e, 14, "Caller pressed 9");
    EXPECT_EQ(line.iState, 900);
    // HANGUP in CallStateName, the mark of a hang-up under way.
    EXPECT_EQ(line.lCallState, 10001);
    // Counts the stages of this hang-up and is 0 when none is running; a second request is
    // recognised by it.
    EXPECT_EQ(line.iHangupCalledForThisLine, 1);
    EXPECT_EQ(Device(1).sStateDisplayed, "Waiting for a call..."); // no script bound: shown as waiting again
    EXPECT_TRUE(Logged(" 14 state Hanging up call... [Caller pressed 9]"));
    EXPECT_EQ(PendingCode(14), 9102);
    EXPECT_EQ(e.timerLib.LineTimer[14].ticks, 10); // 1 s
    EXPECT_TRUE(Calls("LineDrop").empty()); // the drop waits for its timer

    // A second request while the first runs changes nothing but the state.
    line.iState = 1100;
    Mark();
    HangupCall(e, 14, "again");
    EXPECT_EQ(line.iState, 900);
    EXPECT_TRUE(Logged("      already hanging up call. This HangupCall ignored."));
    // The timer of the first request is still pending, so a repeated request does not start the
    // sequence anew.
    EXPECT_EQ(PendingCode(14), 9102);

    // 9102: the drop with the cause, then the wait for idle.
    TimerFires(14, 9102, "EV_TIMEOUT_DOLINEDROP");
    EXPECT_EQ(Calls("LineDrop"), std::vector<std::string>{"LineDrop(14, 0, 0, \"<cause>16</cause>\", \"0\")"});
    // The cause is used up by the first drop, which is why the drop of stage 2 carries an empty
    // one.
    EXPECT_EQ(line.strDropCauseValue, "");
    EXPECT_EQ(PendingCode(14), 9101);
    EXPECT_EQ(e.timerLib.LineTimer[14].ticks, 20);

    // 9101: stage 2 drops again, without the cause.
    TimerFires(14, 9101, "EV_TIMEOUT_WAITFORIDLEAFTERLINEDROP");
    // The line did not become idle in time, so the next stage arms the drop timer again.
    EXPECT_EQ(line.iHangupCalledForThisLine, 2);
    EXPECT_EQ(PendingCode(14), 9102);
    TimerFires(14, 9102, "EV_TIMEOUT_DOLINEDROP");
    ASSERT_EQ(Calls("LineDrop").size(), 2u);
    EXPECT_EQ(Calls("LineDrop")[1], "LineDrop(14, 0, 0, \"\", \"0\")");

    // The control reports the line idle: the re-initialisation replaces the wait.
    zkTel.Events().LineEvCallState(14, 14, 0x1, 0, 0);
    // A line has one timer entry with one event code, so arming 9008 displaces the wait for idle
    // and no further drop follows.
    EXPECT_EQ(PendingCode(14), 9008);
    EXPECT_EQ(e.timerLib.LineTimer[14].ticks, 3);
    Mark();
    TimerFires(14, 9008, "EV_TIMEOUT_TIMETOREINITLINE");
    EXPECT_EQ(line.iState, 900);
    // Back to 0, or the next call's hang-up would be taken for a repeated one.
    EXPECT_EQ(line.iHangupCalledForThisLine, 0);
    EXPECT_EQ(line.iHvsIdx, 0);
    EXPECT_EQ(Device(1).sStateDisplayed, "Waiting for a call...");
    EXPECT_TRUE(Logged(" 14 state Waiting for a call..."));
    EXPECT_EQ(PendingCode(14), 9013); // the guard after the call
    EXPECT_EQ(e.timerLib.LineTimer[14].ticks, 50);
    // The control is given the line's number of rings again for the next call.
    EXPECT_EQ(Calls("RingsBeforeAnswer"), std::vector<std::string>{"RingsBeforeAnswer(14, 2, 0, \"\")"});
}

// An idle line has no call to drop, so the hang-up goes straight to the re-initialisation, which
// the pending 9013 shows.
TEST_F(StagedHangup, AnIdleLineIsOnlyReinitialisedAndABlankCauseShowsThePlainText) {
    LineState& line = OpenLine(14, 1, "dxxxB1C1", "dxxxB1C1");
    Mark();
    HangupCall(e, 14, "btnTop 110");
    EXPECT_TRUE(Logged("      already IDLE. HangupCall ignored."));
    EXPECT_EQ(line.lCallState, 1);
    EXPECT_EQ(PendingCode(14), 9013);
    EXPECT_TRUE(Calls("LineDrop").empty());

    // Makes the line busy, so that the second hang-up gets far enough to show its text.
    line.lCallState = 0x100;
    Mark();
    // A cause of blanks counts as none, so the display text has no brackets.
    HangupCall(e, 14, "   ");
    EXPECT_TRUE(Logged(" 14 state Hanging up call..."));
    EXPECT_FALSE(Logged("Hanging up call... ["));
}

// With BeforeAnswerRun as the mode, a digital trunk (dti) is dropped after 4 ticks, 400 ms, and an
// analog line not at all. Without a mode the usual 10 ticks apply.
TEST_F(StagedHangup, ScriptModesDropOnlyADigitalTrunkAndOnlySoon) {
    struct Case {
        const char* network;
        const char* mode;
        std::int16_t pending;
        std::int32_t ticks;
    } cases[] = {
        {"dxxxB1C1", "BeforeAnswerRun", 0, 0}, // analog, never answered: nothing is dropped
        {"dtiB1T1", "BeforeAnswerRun", 9102, 4},
        {"dtiB1T1", "", 9102, 10},
    };
    for (const auto& c : cases) {
        // The timer entry and, below, the hang-up stage are reset for each row. A pending 9102
        // from an earlier row would hide a missing one, and a stage above 0 would make the request
        // a repeated one.
        e.timerLib.LineTimer[14] = LineTimerEntry{};
        // The voice device is the same in each row; the network device decides between analog and
        // digital.
        LineState& line = OpenLine(14, 1, "dxxxB1C1", c.network);
        line.lCallState = 0x100;
        line.iHangupCalledForThisLine = 0;
        line.strWorkingModeScript = c.mode;
        HangupCall(e, 14, "x");
        EXPECT_EQ(PendingCode(14), c.pending) << c.network << " " << c.mode;
        EXPECT_EQ(e.timerLib.LineTimer[14].ticks, c.ticks) << c.network << " " << c.mode;
    }
}

TEST_F(StagedHangup, HangingUpEitherLegOfABridgeHangsUpBothAndUndoesTheBridgeOnce) {
    LineState& a = OpenLine(3, 1, "dxxxB1C1", "dtiB1T1");
    LineState& b = OpenLine(5, 2, "dxxxB1C2", "dtiB1T2");
    for (LineState* l : {&a, &b}) {
        l->lCallState = 0x100;
        l->iTsRouted = 1;
    }
    // The two legs name each other by line id, so either one leads to its partner; -1 stands for
    // no partner.
    a.iConferenceOtherLegLid = 5;
    b.iConferenceOtherLegLid = 3;
    Mark();
    HangupCall(e, 5, "caller left");
    // The list has to hold exactly one call: the partner's own hang-up must not undo the bridge a
    // second time.
    EXPECT_EQ(Calls("TsReset"),
              std::vector<std::string>{"TsReset(\"dtiB1T2\", \"SC_LSI\", \"dtiB1T1\", \"SC_LSI\", \"MATCH_\")"});
    EXPECT_EQ(a.lCallState, 10001);
    EXPECT_EQ(b.lCallState, 10001);
    // Both links are cut, so neither leg still points at a line whose next call has nothing to do
    // with this one.
    EXPECT_EQ(a.iConferenceOtherLegLid, -1);
    EXPECT_EQ(b.iConferenceOtherLegLid, -1);
    EXPECT_TRUE(Logged("  3 state Hanging up call... [2nd leg (Hangup Call)]"));
    EXPECT_EQ(PendingCode(3), 9102);
    EXPECT_EQ(PendingCode(5), 9102);
}

TEST_F(StagedHangup, ALineWithoutADeviceIsLoggedAfterTheDropWasArmed) {
    LineState& line = e.lineState[7];
    line.lCallState = 0x100;
    // No device belongs to this line, so the step that updates the device's display has nothing to
    // work on.
    line.iIvrDev = 0;
    Mark();
    HangupCall(e, 7, "x");
    // The drop is armed before the step that fails, so the call still ends in spite of the error.
    EXPECT_EQ(PendingCode(7), 9102);
    EXPECT_FALSE(hvtesting::FindLines(LogSince(), "ERROR").empty());
    // The step's own source line, with the error's number and text.
    const int at = hvtesting::NumberAfter(LogSince(), "in HangupCall Module ScriptRuns on line ");
    EXPECT_GT(at, 0);
    EXPECT_TRUE(Logged("in HangupCall Module ScriptRuns on line " + std::to_string(at) + ", 9:Subscript out of range"));
}

class CallStates : public CallIntakeTest {};

// The values up to 0x8000 are TAPI's call state bits, with 128 being 0x80; 10001 is the engine's
// own. 3 sets two bits at once and matches no name, which gives UNKNOWN2, while TAPI's own unknown
// state gives UNKNOWN.
TEST_F(CallStates, NamesOfCallStates) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {1, "IDLE"},         {2, "OFFERING"},   {0x100, "CONNECTED"}, {0x4000, "DISCONNECTED"},
        {0x8000, "UNKNOWN"}, {10001, "HANGUP"}, {3, "UNKNOWN2"},      {128, "SPECIALINFO"},
    };
    for (const auto& [state, name] : cases) EXPECT_EQ(CallStateName(state), name) << state;
}

TEST_F(CallStates, ADisconnectHangsUpAndAConferencePartnerHearsOfIt) {
    LineState& a = OpenLine(3, 1, "dxxxB1C1", "dxxxB1C1");
    LineState& b = OpenLine(5, 2, "dxxxB1C2", "dxxxB1C2");
    a.lCallState = b.lCallState = 0x100;
    a.iState = b.iState = 1100;
    a.iConferenceOtherLegLid = 5;
    Mark();
    zkTel.Events().LineEvCallState(3, 33, 0x4000, 0, 0);
    // The partner's event comes first. Its code is the call state plus 10000: 0x4000 is 16384,
    // which gives 26384. The line itself gets 9250.
    const std::vector<std::string> expected = {"DISCONNECTED 26384", "EV_REMOTEPARTY_DISCONNECT 9250"};
    EXPECT_EQ(EventsSince(), expected);
    // Both reached the default handling: the partner by its name, the line by 9250.
    EXPECT_TRUE(Logged("  5 state Hanging up call... [Default Handler 20: DISCONNECTED]"));
    EXPECT_TRUE(Logged("  3 state Hanging up call... [Default Handler 60: 9250]"));
}

TEST_F(CallStates, TheIdleStateClosesTheCallAndArmsTheReinitialisation) {
    LineState& line = OpenLine(14, 1, "dxxxB1C1", "dxxxB1C1");
    line.hCall = 14;
    // A script index left from the call, to show that the idle state releases the script.
    line.iHvsIdx = 3;
    line.iState = 1100;
    line.iRingCount = 4;
    Mark();
    zkTel.Events().LineEvCallState(14, 14, 0x1, 0, 0);
    EXPECT_EQ(line.hCall, 0);
    EXPECT_EQ(line.iRingCount, 0);
    EXPECT_EQ(line.iHvsIdx, 0);
    EXPECT_EQ(line.iState, 900);
    // The idle state only arms the re-initialisation; the work itself waits for the timer event.
    EXPECT_EQ(PendingCode(14), 9008);
    EXPECT_TRUE(Logged("      on-hangup script:[]"));
}

TEST_F(CallStates, AConnectedInboundCallStartsTheScriptOrHangsUpWhenItCannot) {
    const std::int16_t script =
        LoadScript("Version=5.0\nStartModule=Main\n[Main]\nType=Transfer Call\nPosition=10,10\n");
    // Index 0 stands for no script, which the second round below relies on.
    ASSERT_GT(script, 0);
    // Written as std::int16_t{0} because the elements of a braced list in a range-for must all
    // have the same type.
    for (const std::int16_t attached : {script, std::int16_t{0}}) {
        // Replaces the whole line, so that the second round does not see the timer-driven state or
        // the script of the first.
        e.lineState[14] = LineState{};
        LineState& line = OpenLine(14, 1, "dxxxB1C1", "dxxxB1C1", 2, attached);
        line.lCallState = 2;
        line.iState = 6001;
        zkTel.ClearCalls();
        Mark();
        zkTel.Events().LineEvCallState(14, 14, 0x100, 0, 0);
        // Volume, end time and the inband check are handled the same way in both rounds; only
        // after them does it matter whether a script is attached.
        EXPECT_EQ(Calls("VolOutSet").size(), 1u) << attached;
        EXPECT_EQ(line.dCallEndTime, -1) << attached;
        EXPECT_TRUE(Logged("      Inband detection not enabled")) << attached;
        if (attached > 0) {
            // The script starts at its start module, which waits for its transfer.
            EXPECT_TRUE(Logged("RunModule start [Transfer Call,[Main]"));
            // The module now waits for its transfer, with 9012 as the line's pending event.
            EXPECT_EQ(line.iState, 1901);
            EXPECT_EQ(PendingCode(14), 9012);
            EXPECT_EQ(line.iHangupCalledForThisLine, 0);
            EXPECT_FALSE(Logged("Hanging up call..."));
        } else {
            // No script to start: the call is hung up with the start's answer.
            EXPECT_TRUE(Logged(" 14 state Hanging up call... [StartHvsOrAnswerModule StartHvs=>-3]"));
            EXPECT_EQ(line.iHangupCalledForThisLine, 1);
        }
    }
}

TEST_F(CallStates, WithInbandPatternsAConnectedCallCapturesDigitsFirst) {
    LineState& line = OpenLine(14, 1, "dxxxB1C1", "dxxxB1C1");
    // The patterns count from 1, so the first one goes into element 1 and a count of 1 covers it.
    e.ini.iInbandPatternCount = 1;
    e.ini.InbandPatterns[1] = {"12##", "Ext,3,2"};
    // Digits left from before must not be matched with those of the new call.
    line.strInbandDigits = "99";
    zkTel.Events().LineEvCallState(14, 14, 0x100, 0, 0);
    // The line collects digits before anything else happens; 9011 ends that after 30 ticks, three
    // seconds.
    EXPECT_EQ(line.iState, 4100);
    EXPECT_EQ(line.strInbandDigits, "");
    EXPECT_EQ(PendingCode(14), 9011);
    EXPECT_EQ(e.timerLib.LineTimer[14].ticks, 30);
}

// The same connected event is raised four times on one line, and the fields set before each decide
// the outcome: wait, play a sound, run a script, or hang up.
TEST_F(CallStates, AnAnsweredOutboundCallPlaysItsSoundOrGoesToItsScript) {
    LineState& line = OpenLine(14, 1, "dxxxB1C1", "dxxxB1C1");
    line.strDialoutPhoneNumber = "5551234";
    // With this option the connected state does not yet count as an answer, so the line goes on
    // waiting.
    line.sCallProgressOption = "DX_PAMDOPTEN";
    Mark();
    zkTel.Events().LineEvCallState(14, 14, 0x100, 0, 0);
    EXPECT_TRUE(Logged("dial  wait as LineState().sCallProgressOption=[DX_PAMDOPTEN]"));

    line.sCallProgressOption = "CONNECT_IMMEDIATELY";
    // The .WAV ending makes this a sound to play instead of a script to load, whatever the case of
    // its letters.
    line.strDialoutScript = "Welcome.WAV";
    zkTel.Events().LineEvCallState(14, 14, 0x100, 0, 0);
    EXPECT_EQ(line.iState, 1151);
    EXPECT_EQ(line.hCall, 14);
    EXPECT_EQ(Device(1).sStateDisplayed, "Live person answered, playing Welcome.WAV");

    // A script that can be found runs from the named module.
    folder.WriteFile("Scripts\\Survey.hvs",
                     "Version=5.0\nStartModule=Intro\n[Intro]\nType=Transfer Call\n"
                     "Position=10,10\n[Ask]\nType=Transfer Call\nPosition=10,90\n");
    // The part after the bar names the module to start with, so the run begins at Ask although the
    // script's own StartModule is Intro.
    line.strDialoutScript = "Scripts\\Survey.hvs | Ask";
    Mark();
    zkTel.Events().LineEvCallState(14, 14, 0x100, 0, 0);
    EXPECT_TRUE(Logged("RunModule start [Transfer Call,[Ask]"));
    EXPECT_FALSE(Logged("NewHvsHvm_Goto=>"));
    EXPECT_EQ(line.iState, 1901);
    EXPECT_EQ(PendingCode(14), 9012);

    // One that cannot: the call is hung up a second later.
    line.strDialoutScript = "Scripts\\Missing.hvs | Ask";
    Mark();
    zkTel.Events().LineEvCallState(14, 14, 0x100, 0, 0);
    EXPECT_TRUE(Logged("NewHvsHvm_Goto=>"));
    // No hang-up has run yet; 9001 is pending and comes after 10 ticks, one second.
    EXPECT_EQ(PendingCode(14), 9001);
    EXPECT_EQ(e.timerLib.LineTimer[14].ticks, 10);
}

class Reinit : public CallIntakeTest {};

// Each field is first given a value a call could leave behind, so that the reset of every one of
// them can be seen.
TEST_F(Reinit, ResetsTheCallAndShowsWaitingForACall) {
    LineState& line = OpenLine(14, 1, "dxxxB1C1", "dxxxB1C1");
    line.iHvsIdx = 2;
    line.iState = 1100;
    line.strAnswerPendingSince = "093000.00";
    line.strIdleDigits = "56";
    line.strCallerIdNbr_LastCidMessage = "5551234";
    line.strDirSysVoice = "elsewhere\\";
    // Neither index names a module to run after the hang-up, so the call below goes on to the full
    // reset.
    line.iHvsIdx_AfterHangupRun = 0;
    line.iHvmIdx_AfterHangupRun = 0;
    Device(1).iRingsThisCall = 3;
    ReinitTelephonyAtIDLE(Ctx(14));
    EXPECT_EQ(line.iHvsIdx, 0);
    EXPECT_EQ(line.iState, 900);
    EXPECT_EQ(line.strAnswerPendingSince, "");
    EXPECT_EQ(line.strIdleDigits, "");
    EXPECT_EQ(line.strCallerIdNbr_LastCidMessage, "");
    // The voice folder goes back to the program's own, so a folder chosen during one call does not
    // last into the next.
    EXPECT_EQ(line.strDirSysVoice, hvcommon::ProgramFolder() + "\\system\\voice\\");
    EXPECT_EQ(Device(1).iRingsThisCall, 0);
    EXPECT_EQ(line.iHvmIdx_AfterHangupRun, -1);
    EXPECT_EQ(Device(1).sStateDisplayed, "Waiting for a call...");
}

TEST_F(Reinit, APendingAfterHangupModuleRunsInsteadOfTheReset) {
    const std::int16_t script = LoadScript("Version=5.0\nStartModule=Main\n[Main]\nType=Transfer Call\n"
                                           "Position=10,10\n[Survey]\nType=Send Email\nPosition=10,90\n");
    ASSERT_GT(script, 0);
    // The modules of a script form a chain through iNextHvm. The walk below stops at Survey or at
    // an index that is not above 0, and that index is never looked up.
    std::int16_t survey = e.scripts.Hvs(script).iFirstHvm;
    while (survey > 0 && e.scripts.Hvm(survey).Title != "Survey") survey = e.scripts.Hvm(survey).iNextHvm;
    ASSERT_GT(survey, 0);
    LineState& line = OpenLine(14, 1, "dxxxB1C1", "dxxxB1C1");
    // Both the script and the module have to be above 0 for the after-hang-up run to take place.
    line.iHvsIdx_AfterHangupRun = script;
    line.iHvmIdx_AfterHangupRun = survey;
    // Ten modules ran in a row: the after-hang-up module is deferred to the
    // line's timer, so the line is seen as the run leaves it.
    line.iImmediateModulesInRow = 10;
    Mark();
    ReinitTelephonyAtIDLE(Ctx(14));
    EXPECT_EQ(line.strWorkingModeScript, "AfterHangupRun");
    EXPECT_EQ(line.iHvsIdx, script);
    EXPECT_EQ(line.iAfterHangupRunStarted, 1);
    // The request is taken off the line as it starts, so the same module is not started again when
    // the line next becomes idle.
    EXPECT_EQ(line.iHvmIdx_AfterHangupRun, -1);
    EXPECT_TRUE(Logged("      RunModule start [Send Email,[Survey]," + std::to_string(survey)));
    EXPECT_EQ(line.iHvmIdx, survey);
    EXPECT_NE(PendingCode(14), 9013); // not reset: no guard yet
    // 9800 carries the deferred module: it has been selected, but its work waits for this event.
    EXPECT_EQ(PendingCode(14), 9800);
    EXPECT_FALSE(Logged("reset all LineState variables"));
}

TEST_F(Reinit, ABridgedLegWithoutAPathIsHungUpAndTheIdleLineIsStillMadeReady) {
    LineState& a = OpenLine(3, 1, "dxxxB1C1", "dtiB1T1");
    LineState& b = OpenLine(5, 2, "dxxxB1C2", "dtiB1T2");
    a.iConferenceOtherLegLid = 5;
    b.iConferenceOtherLegLid = 3;
    a.iTsRouted = b.iTsRouted = 1;
    b.lCallState = 0x100;
    Mark();
    ReinitTelephonyAtIDLE(Ctx(3));
    EXPECT_EQ(Calls("TsReset").size(), 1u);
    EXPECT_EQ(a.iConferenceOtherLegLid, -1);
    EXPECT_EQ(b.iConferenceOtherLegLid, -1);
    EXPECT_EQ(b.lCallState, 10001);
    EXPECT_TRUE(Logged("  5 state Hanging up call... [2nd leg (reinit @ IDLE)]"));
    EXPECT_EQ(a.iState, 900);
    EXPECT_EQ(PendingCode(3), 9013);
}

// The setting is compared without regard to case and logged in capitals. Of these values only
// Restart_Halvern asks for a restart; the others are just logged.
TEST_F(Reinit, OnErrorUnavailableActsOnItsSetting) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "OnError_Unavailable: disabled - no action taken"},
        {"restart_tapi", "OnError_Unavailable:RESTART_TAPI not implemented"},
        {"Restart_Halvern", "OnError_Unavailable:RESTART_HALVERN selected"},
        {"RESTART_PC", "OnError_Unavailable:RESTART_PC not implemented"},
        {"reboot", "OnError_Unavailable:REBOOT not supported"},
    };
    for (const auto& [value, line] : cases) {
        // Cleared in each round, since the Restart_Halvern row sets it and the rows after it
        // expect it unset.
        e.bRestartRequested = false;
        e.ini.strIni_OnError_OnError_Unavailable = value;
        Mark();
        OnError_Unavailable(e);
        EXPECT_TRUE(Logged(std::string("  0 ") + line)) << value;
        EXPECT_EQ(e.bRestartRequested, std::string(value) == "Restart_Halvern") << value;
    }
}

} // namespace
