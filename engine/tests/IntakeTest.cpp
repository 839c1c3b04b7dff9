// The control's events taken into the engine: the line events they become,
// rings and their timing, caller ID, plays, and the line's status text.
#include "EngineOnFake.h"

#include "line/LineCall.h"
#include "startup/modXmlConfig.h"
#include <engine/frmMainStatus.h>
#include <engine/zkTel1Events.h>

using namespace engine;

namespace {

using enginetest::CallIntakeTest;

const std::string kIntakeScript =
    "Version=5.0\nStartModule=Main\n[Main]\nType=Play\nPlayFile1=hello.wav\nPosition=10,10\n";

class Intake : public CallIntakeTest {
protected:
    LineState& line = OpenLine(14, 1, "dxxxB1C1", "dxxxB1C1");
};

TEST_F(Intake, BoardEventsBecomeLineEventsWithTheirWordsInOrder) {
    struct Case {
        const char* what;
        const char* event;
        std::string p1, p2, p3;
        std::vector<std::string> passed; // name and code of each line event
    } cases[] = {
        {"a busy tone", "TDX_CST", "DE_TONEON", "TID_BUSY2", "", {"BUSY 134", "TID_BUSY2 134", "TDX_CST 134"}},
        {"a tone of no word", "TDX_CST", "DE_TONEON", "TID_OTHER", "", {"TID_OTHER 134", "TDX_CST 134"}},
        {"another transition", "TDX_CST", "DE_SILON", "", "", {"TDX_CST 134"}},
        {"call progress after a leading name",
         "TDX_CALLP",
         "TDX_CALLP",
         "CR_CNCT",
         "CON_PVD",
         {"VOICE 134", "CONNECT 134", "CON_PVD 134", "CR_CNCT 134", "TDX_CALLP 134"}},
        {"a busy outcome", "TDX_CALLP", "CR_BUSY", "", "", {"BUSY 134", "CR_BUSY 134", "TDX_CALLP 134"}},
        {"no answer", "TDX_CALLP", "cr_noans", "x", "", {"NOANSWER 134", "x 134", "cr_noans 134", "TDX_CALLP 134"}},
        {"a line unblocked", "GCEV_UNBLOCKED", "", "", "", {"GCEV_UNBLOCKED 134"}},
    };
    for (const auto& c : cases) {
        line.iState = 0; // nothing acts on the events
        line.lCallState = 0x100;
        Mark();
        zkTel.Events().DialogicEvent(14, 134, c.event, 1, 2, 3, c.p1, c.p2, c.p3);
        EXPECT_EQ(EventsSince(), c.passed) << c.what;
    }
    EXPECT_EQ(line.lCallState, 1); // unblocked: idle
    EXPECT_EQ(Device(1).sStateDisplayed, "Waiting for a call...");
}

TEST_F(Intake, ALoopCurrentDropPassesItsNameAndHangsUpUnlessIgnored) {
    line.lCallState = 0x100;
    Mark();
    zkTel.Events().DialogicEvent(14, 134, "TDX_CST", 0, 0, 0, "DE_LCOF", "", "");
    EXPECT_EQ(EventsSince(), std::vector<std::string>{"DE_LCOF 134"});
    EXPECT_EQ(Device(1).sStateDisplayed, "Waiting for a call...");
    EXPECT_TRUE(Logged("Hanging up call... [Loop Current Off (hvm unknown)]"));

    folder.WriteFile("HV.INI", "[Log]\nHalvern=10\n[CallControl]\nLoopCurrentDrop=IGNORE\n");
    line.lCallState = 0x100;
    Mark();
    zkTel.Events().DialogicEvent(14, 134, "TDX_CST", 0, 0, 0, "DE_LCOFF", "", "");
    EXPECT_TRUE(Logged("      loop current drop ignored as in HV.INI LoopCurrentDrop = Ignore"));
    EXPECT_EQ(line.lCallState, 0x100);
}

TEST_F(Intake, PlayEndsKeysRecordingsAndSilence) {
    line.iState = 0;
    line.lPlayId = 77;
    Mark();
    zkTel.Events().PlayEnd(14, 76); // a play that a later one replaced
    zkTel.Events().PlayEnd(14, 77);
    zkTel.Events().PlayEnd(14, 77); // stale now
    zkTel.Events().LineEvMonitorDigits(14, 14, '#', 0);
    zkTel.Events().RecEnd(14, "rec.wav", 9, 0, 0, "", "");
    zkTel.Events().SilenceDetected(14, 0, 0);
    const std::vector<std::string> expected = {"EV_PLAY_FINISHED 8001", "# 35", "EV_REC_FINISHED 8003",
                                               "EV_SILENCE_DETECTED 9300"};
    EXPECT_EQ(EventsSince(), expected);
    EXPECT_EQ(line.lPlayId, 0);
    EXPECT_TRUE(Logged("play  end id=76, (old ID) current id=77"));
    EXPECT_TRUE(Logged("play  end id=77, (old ID) current id=0"));
}

TEST_F(Intake, AConvertedPlayListIsPlayedOrEndsAtOnce) {
    line.iState = 0;
    Mark();
    zkTel.Events().ConvertWavVoxFinished(-1, 8, "a.vox", 0, 0, "", "");
    EXPECT_TRUE(Calls("PlayStart").empty());
    zkTel.Events().ConvertWavVoxFinished(14, 8, "a.vox", 0, 0, "", "");
    EXPECT_EQ(line.lPlayId, 5000); // the tick count of the fixed clock
    EXPECT_TRUE(Logged("play  start ok, lPlayId=5000"));
    zkTel.Answer("PlayStart", "busy");
    zkTel.Events().ConvertWavVoxFinished(14, 9, "b.vox", 0, 0, "", "");
    EXPECT_EQ(EventsSince(), std::vector<std::string>{"EV_PLAY_FINISHED 8001"});
}

class Rings : public CallIntakeTest {
protected:
    std::int16_t script = LoadScript(kIntakeScript);
    LineState& line = OpenLine(14, 1, "dxxxB1C1", "dxxxB1C1", 2, script);
    void Ring(std::int16_t n, std::int64_t afterMs = 4000) {
        hvcommon::Clock::Advance(afterMs);
        zkTel.Events().LevRing(14, 14, n);
    }
};

TEST_F(Rings, TheCallIsAnsweredAtTheRingsBeforeAnswerAndNotInTheGuardTime) {
    e.timerLib.LineTimer[14] = LineTimerEntry{20, 9013};
    Ring(1);
    EXPECT_EQ(Device(1).iRingsThisCall, 0);
    EXPECT_EQ(line.iRingCount, 0);
    e.timerLib.LineTimer[14] = LineTimerEntry{};
    Ring(1);
    EXPECT_TRUE(Calls("LineAnswer").empty());
    Ring(2);
    EXPECT_EQ(line.iRingCount, 2);
    EXPECT_EQ(Calls("LineAnswer"), std::vector<std::string>{"LineAnswer(14, 0, \"\")"});
    Ring(3); // the answer is pending
    EXPECT_EQ(Calls("LineAnswer").size(), 1u);
}

TEST_F(Rings, RingsPastTheTwentiethStillReachTheAnswerDecision) {
    Device(1).iRingsBeforeAnswer = 20;
    zkTel.Answer("LineAnswer", "no call to answer");
    Mark();
    for (std::int16_t n = 1; n <= 22; ++n) Ring(n);
    // Refused at ring 20, asked again and answered at ring 21; ring 22 finds it pending.
    EXPECT_EQ(Calls("LineAnswer").size(), 2u);
    EXPECT_FALSE(Logged("TW_LevRing_Error"));
    EXPECT_TRUE(Logged("ring  ring 21 is past the 20 rings that are timed"));
}

TEST_F(Rings, IntervalsAndDistinctiveRings) {
    DistinctRingDef& def = Device(1).DistinctRings[1];
    def.Name = "Short";
    def.Cadences[1].Period = 200;
    def.Cadences[1].Tolerance = 20;
    Device(1).iRingsBeforeAnswer = 5;
    struct Case {
        std::int64_t gapMs;
        bool matches;
    } cases[] = {{2000, true}, {1900, true}, {2250, false}, {1750, false}};
    for (const auto& c : cases) {
        Ring(1);
        Mark();
        Ring(2, c.gapMs);
        EXPECT_EQ(line.strDistinctRingRv, c.matches ? "[DISTINCT_RING]{Short}" : "") << c.gapMs;
        EXPECT_EQ(Logged("ring  full match ring pattern 1 (1 cadences)"), c.matches) << c.gapMs;
    }
    Ring(1);
    Mark();
    Ring(2, 2500);
    EXPECT_TRUE(Logged("ring  time since last ring event (sec): 2.50"));
}

TEST_F(Rings, CallerIdIsKeptAsGivenAndADigitalLineIsAnsweredOnIt) {
    LineState& digital = OpenLine(15, 2, "dxxxB1C2", "dtiB1T1", 4, script);
    Mark();
    zkTel.Events().LevCallerId(15, 0, " 5551234 ", "xRUNAFTERHANGUP{evil.hvs}", "800");
    EXPECT_EQ(digital.strCallerIdNbr, "5551234");
    EXPECT_EQ(digital.strCallerIdName, "xRUNAFTERHANGUP{evil.hvs}");
    EXPECT_EQ(digital.strCallerIdDnis, "800");
    EXPECT_EQ(digital.iCallerIdReceived, 1);
    EXPECT_TRUE(Logged("      adding dnis to rv set"));
    EXPECT_EQ(Calls("LineAnswer").size(), 1u);

    // While the after-hang-up script runs only the latest message is kept.
    line.strWorkingModeScript = "AfterHangupRun";
    zkTel.Events().LevCallerId(14, 0, "5559999", "", "");
    EXPECT_EQ(line.strCallerIdNbr_LastCidMessage, "5559999");
    EXPECT_EQ(line.strCallerIdNbr, "");
}

class StatusText : public CallIntakeTest {};

TEST_F(StatusText, IsKeptForTheDeviceAndShownWhileEightOrFewerChannelsAreOpen) {
    frmMainStatus form(e);
    form.gridMainStatus.SetRows(10);
    OpenLine(14, 1, "dxxxB1C1", "dxxxB1C1");
    e.lineState[20].iIvrDev = -1;
    e.lineState[21].iIvrDev = 0;
    Mark();
    SetLineStateDisplay(e, 14, "Blocked");
    SetLineStateDisplay(e, 20, "Gone");
    SetLineStateDisplay(e, 21, "Nothing");
    EXPECT_EQ(Device(1).sStateDisplayed, "Blocked");
    EXPECT_EQ(form.gridMainStatus.TextMatrix(1, 1), "Blocked");
    const std::vector<std::string> expected = {" 14 state Blocked", " 20 state not set as iIvrDev=-1, Gone",
                                               " 20 state Gone", " 21 state Nothing"};
    EXPECT_EQ(LogSince(), expected);
    EXPECT_EQ(form.gridMainStatus.TextMatrix(0, 1), "");

    e.iLineDevicesControlled = 9;
    SetLineStateDisplay(e, 14, "Ringing");
    EXPECT_EQ(Device(1).sStateDisplayed, "Ringing");
    EXPECT_EQ(form.gridMainStatus.TextMatrix(1, 1), "Blocked");
}

TEST_F(StatusText, ASpeechFileAfterTheCallEndedIsNotPlayed) {
    OpenLine(14, 1, "dxxxB1C1", "dxxxB1C1");
    Mark();
    e.events().TtsGenerateEnd(14);
    EXPECT_TRUE(Logged("tts   play abort as no call on line"));
}

} // namespace

namespace {

class ChannelOpening : public enginetest::CallIntakeTest {};

TEST_F(ChannelOpening, OpenedLinesWaitForACallWithTheirGuardTimeAndTooManyRingsAreClamped) {
    folder.WriteBoardConfig(
        "<Config><Channel><Name>dxxxB1C1</Name><RingsBeforeAnswer>25</RingsBeforeAnswer></Channel>"
        "<Channel><Name>dxxxB1C2</Name><RingsBeforeAnswer>20</RingsBeforeAnswer></Channel>"
        "<Channel><Name>dxxxB1C3</Name><RingsBeforeAnswer>x</RingsBeforeAnswer></Channel>"
        "<Channel><Name>dxxxB1C4</Name><RingsBeforeAnswer>0</RingsBeforeAnswer></Channel></Config>");
    for (const char* id : {"1", "2", "3", "4"}) zkTel.Answer("LineOpenDialogic", id);
    frmMainStatus frm(e);
    Mark();
    EXPECT_EQ(LoadXmlConfigAndOpenChannels(e, frm.gridMainStatus), 4);
    EXPECT_EQ(Device(1).iRingsBeforeAnswer, 20);
    EXPECT_EQ(Device(2).iRingsBeforeAnswer, 20);
    EXPECT_EQ(Device(3).iRingsBeforeAnswer, 2);
    EXPECT_EQ(Device(4).iRingsBeforeAnswer, 1);
    EXPECT_TRUE(Logged("  1 WARN  RingsBeforeAnswer [25] is above 20; 20 used"));
    EXPECT_FALSE(Logged("  2 WARN  RingsBeforeAnswer"));
    EXPECT_TRUE(Logged("  4 WARN  RingsBeforeAnswer [0] is below 1; 1 used"));
    for (std::int16_t lid = 1; lid <= 3; ++lid) {
        EXPECT_EQ(frm.gridMainStatus.TextMatrix(lid, 1), "Waiting for a call...") << lid;
        EXPECT_EQ(Device(lid).sStateDisplayed, "Waiting for a call...") << lid;
        EXPECT_EQ(PendingCode(lid), 9013) << lid;
        EXPECT_EQ(e.timerLib.LineTimer[lid].ticks, 20) << lid;
    }
}

} // namespace
