// The event entry: what acts whatever the state, keys and triggers, the
// dispatch on the state of the entry, the shared default handling and the
// states without a module.
#include "EngineOnFake.h"

#include "dispatch/modScriptEventCode.h"

#include "dispatch/modDefaultHandlers.h"
#include "line/LineContext.h"
#include <vbrt/Error.h>

using namespace engine;

namespace {

using enginetest::CallIntakeTest;

// A script whose start module waits for its transfer to begin.
const std::string kTransferScript = "Version=5.0\nStartModule=Main\n[Main]\nType=Transfer Call\nPosition=10,10\n";

class EventEntry : public CallIntakeTest {
protected:
    LineState& line = OpenLine(14, 1, "dxxxB1C1", "dxxxB1C1");
};

TEST_F(EventEntry, ListenersGetEveryEventWithItsNameOrTheCodesName) {
    e.bEventNotifierCreated = true;
    ScriptEventCode(e, 14, '7', "7");
    EXPECT_EQ(line.strLastEventFired, "7");
    ScriptEventCode(e, 14, 5, "");
    EXPECT_EQ(line.strLastEventFired, "EV_UNKNOWN_5");
}

TEST_F(EventEntry, CodesThatActWhateverTheState) {
    line.iState = 1100;
    ScriptEventCode(e, 14, 9013, "EV_TIMEOUT_AFTERIDLE_ALLOWOUT");
    EXPECT_EQ(line.iDialoutReadyToDialout, 1);
    const std::int16_t script = LoadScript(kTransferScript);
    ASSERT_GT(script, 0);
    const std::int16_t module = e.scripts.Hvs(script).iFirstHvm;
    line.iHvsIdx = script;
    line.iImmediateModulesInRow = 9;
    line.iHvmIdx = module;
    Mark();
    ScriptEventCode(e, 14, 9800, "CMD_RUN_SAME_MODULE_AGAIN");
    EXPECT_EQ(line.iImmediateModulesInRow, 0);
    EXPECT_TRUE(Logged("      RunModule start [Transfer Call,[Main]," + std::to_string(module) + ",,]"));
    EXPECT_EQ(line.iState, 1901);
    EXPECT_FALSE(Logged("has no handler yet")); // not dispatched
}

TEST_F(EventEntry, KeysAndTimeoutsBecomeTheLastTriggerAndStateZeroDispatchesNothing) {
    line.iState = 0;
    Mark();
    ScriptEventCode(e, 14, '4', "4");
    ScriptEventCode(e, 14, 0, "");
    EXPECT_EQ(line.strDtmfDigits, std::string("4") + '\0');
    ScriptEventCode(e, 14, 9049, "x");
    EXPECT_EQ(line.strLastTrigger, "timeout");
    ScriptEventCode(e, 14, 9300, "EV_SILENCE_DETECTED");
    EXPECT_EQ(line.strLastTrigger, "silence");
    ScriptEventCode(e, 14, 9050, "x");
    ScriptEventCode(e, 14, 9090, "x");
    EXPECT_EQ(line.strLastTrigger, "silence");
    EXPECT_FALSE(Logged("LsAwaitingCalls"));
    EXPECT_FALSE(Logged("Unknown State"));
}

TEST_F(EventEntry, TheGlobalEndOfCallKeyByState) {
    e.ini.strIni_Pbx_HangupOnDtmf = "d";
    struct Case {
        std::int16_t state;
        bool hungUp;
        const char* line;
    } cases[] = {
        // The recording handler gets the key.
        {1201, false, "Global End-of-Call DTMF (D) during recording."},
        {5200, true, "Hanging up call... [Global End-of-Call DTMF (D) while dialing out]"},
        {1100, true, "Hanging up call... [Global End-of-Call DTMF (D)]"},
    };
    for (const auto& c : cases) {
        line.iState = c.state;
        line.lCallState = 0x100;
        line.iHangupCalledForThisLine = 0;
        Mark();
        ScriptEventCode(e, 14, 'D', "D");
        if (c.state != 1201) {
            EXPECT_EQ(line.lCallState == 10001, c.hungUp) << c.state;
        }
        EXPECT_TRUE(Logged(c.line)) << c.state;
        EXPECT_EQ(Logged("DialoutProcessFailedDial start sCalledFrom=["), c.state == 5200) << c.state;
        // The recording state still gets the key; the others never see it.
        EXPECT_EQ(Logged("      LsRecRecording "), c.state == 1201) << c.state;
    }
}

TEST_F(EventEntry, AnUnknownStateIsLoggedAndGetsTheDefaultHandling) {
    line.iState = 1234;
    line.lCallState = 0x100;
    Mark();
    ScriptEventCode(e, 14, 9001, "EV_TIMEOUT_HANGUP");
    EXPECT_TRUE(Logged("Unknown State [1234]"));
    EXPECT_TRUE(Logged("Hanging up call... [Default Handler 60: 9001]"));
}

TEST_F(EventEntry, AnEventForALineWithoutADeviceIsAnErrorAndOneOutsideTheTableRaises) {
    e.lineState[20].iIvrDev = -1;
    Mark();
    ScriptEventCode(e, 20, '1', "1");
    EXPECT_TRUE(Logged("LineState(iLineId).iIvrDev=-1"));
    EXPECT_GT(hvtesting::NumberAfter(LogSince(), "Error_ScriptEventCode line="), 0);
    EXPECT_THROW(ScriptEventCode(e, 2001, '1', "1"), vbrt::VbError);
}

TEST_F(EventEntry, DuringAModuleChangeKeysAreTypedAhead) {
    line.iState = 6001;
    ScriptEventCode(e, 14, '5', "5");
    ScriptEventCode(e, 14, 20, "");
    EXPECT_EQ(line.strTypeAheadDtmf, "5");
    e.ini.strIni_Pbx_HangupOnDtmf = "#";
    line.lCallState = 0x100;
    line.iState = 6001;
    Mark();
    // In 6001 the entry hangs up on the key itself before dispatching.
    ScriptEventCode(e, 14, '#', "#");
    EXPECT_TRUE(Logged("Hanging up call... [Global End-of-Call DTMF (#)]"));
}

TEST_F(EventEntry, TheDefaultHandlingByName) {
    const std::pair<const char*, bool> cases[] = {
        {"DISCONNECT", true}, {"disconnected", true}, {"Busy", true},
        {"BUSY", true},       {"busyline", false},    {"TID_BUSY2", false},
    };
    LineContext c(e, line, 14);
    for (const auto& [name, hangs] : cases) {
        line.lCallState = 0x100;
        Mark();
        LsDefaultHandlers(c, LineEvent{.lineId = 14, .code = 140, .name = name});
        EXPECT_EQ(line.lCallState == 10001, hangs) << name;
    }
    line.lCallState = 0x100;
    Mark();
    LsDefaultHandlers(c, LineEvent{.lineId = 14, .code = 9602, .name = "EV_TAPI_GENERATE"});
    EXPECT_TRUE(Logged("late EV_TAPI_GENERATE - hangup btn probably presses while generating DTMF"));
}

class IdleStates : public CallIntakeTest {
protected:
    LineState& line = OpenLine(14, 1, "dxxxB1C1", "dxxxB1C1");
};

TEST_F(IdleStates, WaitingForACallKeepsDigitsAndHangsUpAgainWhenTheLineShowsOtherwise) {
    line.iState = 900;
    for (char k : {'5', '6', '*'}) ScriptEventCode(e, 14, k, std::string(1, k));
    EXPECT_EQ(line.strIdleDigits, "56");
    EXPECT_EQ(line.iIdleDigitsReceived, 1);

    ScriptEventCode(e, 14, 9007, "EV_TIMEOUT_CHECKONSTATE");
    EXPECT_NE(PendingCode(14), 9102);
    Device(1).sStateDisplayed = "Hanging up call...";
    Mark();
    ScriptEventCode(e, 14, 9007, "EV_TIMEOUT_CHECKONSTATE");
    EXPECT_TRUE(Logged("      hangup call again as sStateDisplayed=Hanging up call..."));
    EXPECT_EQ(PendingCode(14), 9102);
}

TEST_F(IdleStates, EndOfCallHangsUpWhenItsMessageHasPlayed) {
    line.iState = 901;
    line.lCallState = 0x100;
    ScriptEventCode(e, 14, 8001, "EV_PLAY_FINISHED");
    EXPECT_EQ(Device(1).sStateDisplayed, "Waiting for a call...");
    EXPECT_EQ(line.lCallState, 10001);
    EXPECT_TRUE(hvtesting::FindLines(Log(), "Hanging up call... [LsEndOfCall]").size() == 1);
}

TEST_F(IdleStates, InbandDigitsAreMatchedAgainstThePatternsAndTheCallProceeds) {
    const std::int16_t script = LoadScript(kTransferScript);
    ASSERT_GT(script, 0);
    Device(1).iDevHvsIdx = script;
    e.ini.iInbandPatternCount = 2;
    e.ini.InbandPatterns[1] = {"9*", "Never,1,1"};
    e.ini.InbandPatterns[2] = {"12##", "Ext,3,2,A,1,2,B,3"};
    struct Case {
        std::string keys;
        std::vector<std::string> lines;
    } cases[] = {
        {"1234", {"Inband [1234] matched by pattern [12##]", "Inband [Ext] = [34]", "Inband [A] = [12]"}},
        {"12345", {"Inband 12345 not matched by any patterns"}},
    };
    for (const auto& c : cases) {
        line.iState = 4100;
        line.strInbandDigits.clear();
        line.lCallState = 0x100;
        e.timerLib.LineTimer[14] = LineTimerEntry{};
        Mark();
        for (char k : c.keys) ScriptEventCode(e, 14, k, std::string(1, k));
        EXPECT_EQ(line.strInbandDigits, c.keys);
        EXPECT_EQ(PendingCode(14), 9011);
        TimerFires(14, 9011, "EV_TIMEOUT_INBANDSIGNAL_INTERDIGIT");
        for (const auto& l : c.lines) EXPECT_TRUE(Logged(l)) << c.keys << ": " << l;
        EXPECT_FALSE(Logged("Inband [B]"));
        EXPECT_FALSE(Logged("Inband [Never]"));
        // The call proceeds to its script, which starts at its start module.
        EXPECT_TRUE(Logged("RunModule start [Transfer Call,[Main]")) << c.keys;
        EXPECT_FALSE(Logged("StartHvsOrAnswerModule StartHvs=>")) << c.keys;
        EXPECT_EQ(line.iState, 1901) << c.keys;
        EXPECT_EQ(line.iHangupCalledForThisLine, 0) << c.keys;
    }
    // A letter is not captured: it goes to the default handling.
    line.iState = 4100;
    line.strInbandDigits.clear();
    ScriptEventCode(e, 14, 'A', "A");
    EXPECT_EQ(line.strInbandDigits, "");
}

} // namespace
