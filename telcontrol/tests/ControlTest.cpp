// The control on the simulated switch, with a test host: events carried to
// the host's thread, the timer's work, start-up and shutdown.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include <hvbase/RealTime.h>

#include <hvtesting/SwitchLayout.h>
#include <hvtesting/TempProgramFolder.h>
#include <voiceboard/Switch.h>

#include "Control.h"
#include "ControlLog.h"
#include "RecordingHost.h"

namespace {

using zkteltest::RecordingHost;

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        voiceboard::sim::Switch::Restart(hvtesting::PacedSwitch());
        control = std::make_unique<zktel::Control>();
        control->SetListener(&host);
        control->LogLevels(10, folder.Root() + "/zk", ".log", 0, "");
    }
    void TearDown() override {
        control.reset();
        voiceboard::sim::Switch::Shutdown();
    }
    std::string LogText() { return zkteltest::TodaysControlLog(*control); }

    hvtesting::TempProgramFolder folder;
    RecordingHost host;
    std::unique_ptr<zktel::Control> control;
};

TEST_F(ControlTest, LineEventsReachTheHostOnItsThreadAsTheirCodesSay) {
    struct Case {
        std::int32_t code, p1, p2, p3;
        std::vector<std::string> fired;
    } cases[] = {
        {zktel::LINE_CALLSTATE, 0x2, 0, 0, {"LineEvCallState 5 77 0x2 0 0"}},
        {zktel::LINE_LINEDEVSTATE, 0x2, 0, 3, {"LevRing 5 77 3"}},
        {zktel::LINE_LINEDEVSTATE, 0x6, 0, 1, {"LevRing 5 77 1", "LineEvLineDevState 5 77 0x4 0 1"}},
        {zktel::LINE_CALLINFO, 0x8000, 0, 0, {}},
        {zktel::LINE_CALLINFO, 0x8001, 0, 0, {"LineEvCallInfo 5 77 1"}},
        {zktel::LINE_MONITORDIGITS, '5', '5', 0, {"LineEvMonitorDigits 5 77 53 53"}},
        {20, 1, 2, 3, {"LineCallback 5 77 20 1 2 3"}},
    };
    for (const Case& c : cases) {
        host.events.clear();
        control->PumpPart().PostLineEventMessage(5, 77, zktel::WM_FIRE_LINEEVENT, c.code, "NAME", c.p1, c.p2, c.p3, "",
                                                 "", "");
        EXPECT_TRUE(host.events.empty()) << "nothing fires before the host's loop runs";
        RecordingHost::RunPosted();
        EXPECT_EQ(host.events, c.fired) << "code " << c.code << " p1 " << c.p1;
    }
}

TEST_F(ControlTest, BoardEventsAndPlainMessagesCarryTheirValues) {
    control->PumpPart().PostLineEventMessage(-3, 40000, zktel::WM_FIRE_DIALOGICEVENT, 0x81, "TDX_PLAY", 1, 2, 3, "a",
                                             "b", std::string(150, 'c'));
    control->PumpPart().PostWindow(zktel::WM_FIRE_PLAYEND, 12, 345);
    control->PumpPart().PostWindow(zktel::WM_FIRE_SILENCEDETECTED, 12, 0);
    RecordingHost::RunPosted();
    ASSERT_EQ(host.events.size(), 3u);
    EXPECT_EQ(host.events[0], "DialogicEvent -3 129 TDX_PLAY 1 2 3 [a] [b] [" + std::string(99, 'c') + "]");
    EXPECT_EQ(host.events[1], "PlayEnd 12 345");
    EXPECT_EQ(host.events[2], "SilenceDetected 12 0 0");
}

TEST_F(ControlTest, AWrappedRingFiresEachEventOnceAndReportsTheLostOne) {
    const std::uint32_t slotCount = zktel::EventRing::kSlots;
    for (std::uint32_t i = 0; i <= slotCount; ++i)
        control->PumpPart().PostLineEventMessage(1, std::int32_t(i), zktel::WM_FIRE_LINEEVENT, zktel::LINE_CALLSTATE,
                                                 "X", 1, 0, 0, "", "", "");
    RecordingHost::RunPosted();
    // slotCount + 1 messages, slot 0 named twice: the newest event of slot 0 fires first and once.
    ASSERT_EQ(host.events.size(), std::size_t(slotCount));
    EXPECT_EQ(host.events.front(), zktel::Fmt("LineEvCallState 1 %u 0x1 0 0", slotCount));
    for (const std::string& e : host.events) EXPECT_NE(e, "LineEvCallState 1 0 0x1 0 0") << "the lost event fired";
    EXPECT_EQ(control->PumpPart().Ring().Overwrites(), 1u);
    EXPECT_NE(LogText().find("ERROR PostLineEventMessage is overwriting iIdx=0 : [1 0 2 X 1 0 0   ] (overwritten "
                             "events: 1)"),
              std::string::npos);
}

TEST_F(ControlTest, TheTimerReportsAnUnansweredCallGoneAndEndsTheGuardTime) {
    ASSERT_EQ(control->InitHardware(0, 0, 0, "", "", ""), "");
    control->Timer().Stop(); // the test ticks by hand
    zktel::LineInfo* record = control->Chain().At(4);
    record->chdev = 9;
    record->linedev = 9;
    record->lRingCount = 3;
    record->iCallDirection = zktel::kCallInbound;
    record->lTimer_RingsGoAway = 2;
    record->lTimer_RingsIgnore_InGuardTimeAfterHangup = 1;
    control->OnTimer();
    EXPECT_EQ(record->lTimer_RingsIgnore_InGuardTimeAfterHangup.load(), 0);
    RecordingHost::RunPosted();
    EXPECT_TRUE(host.events.empty());
    control->OnTimer();
    RecordingHost::RunPosted();
    EXPECT_EQ(host.events, std::vector<std::string>{"LineEvCallState 9 9 0x1 0 0"});
    EXPECT_EQ(record->lRingCount.load(), 0);
    EXPECT_EQ(record->iCallDirection.load(), zktel::kNoCall);
    control->OnTimer();
    RecordingHost::RunPosted();
    EXPECT_EQ(host.events.size(), 1u) << "the expiry works once";
}

TEST_F(ControlTest, AliveTestRoundsFollowTheInterval) {
    EXPECT_EQ(control->SetParam(0, "alivetest_wavtovox_INTERVAL", "", 3), "");
    for (int i = 0; i < 2; ++i) control->OnTimer();
    EXPECT_EQ(control->AliveTestCountdown(), 1);
    control->OnTimer();
    EXPECT_EQ(control->AliveTestCountdown(), 3) << "a round ends and the countdown reloads";
    EXPECT_EQ(control->SetParam(0, "AliveTest_WavToVox_Interval", "", 0), "");
    for (int i = 0; i < 3; ++i) control->OnTimer();
    EXPECT_EQ(control->AliveTestCountdown(), 0) << "with interval 0 the running round ends once more and stops";
    EXPECT_NE(LogText().find("alive ConvertWav2Vox(hLine=-1, lTaskID=0"), std::string::npos);
}

TEST_F(ControlTest, SetParamNamesAndLines) {
    struct Case {
        std::int32_t line;
        std::string name;
        std::string result;
    } cases[] = {
        {0, "HvIniFilename", ""},
        {0, "ConfigLine_Filename", "      SetParam unable to find hli for hLine=0"},
        {0, "AliveTest_WavToVox_Filename", ""},
        {0, "NoSuchName", "ParamNotFound"},
        {7, "NoSuchName", "      SetParam unable to find hli for hLine=7"},
    };
    for (const Case& c : cases) EXPECT_EQ(control->SetParam(c.line, c.name, "v", 1), c.result) << c.name;
    EXPECT_EQ(control->HvIniFilename(), "v");
    ASSERT_EQ(control->InitHardware(0, 0, 0, "", "", ""), "");
    control->Chain().At(0)->chdev = 7;
    EXPECT_EQ(control->SetParam(7, "NoSuchName", "v", 1), "ParamNotFound");
    EXPECT_EQ(control->SetParam(7, "configline_filename", "/x/line.xml", 0), "");
    EXPECT_EQ(control->SetParam(7, "ConfigLine_Filename", std::string(600, 'p'), 0).rfind("ERROR", 0), 0u)
        << "a path longer than the field is refused, not cut";
    EXPECT_EQ(control->Chain().At(0)->strConfigLineFilename, "/x/line.xml");
}

TEST_F(ControlTest, StartsTheBoardsAndShutsDownWithEveryThreadJoined) {
    EXPECT_EQ(control->GetLineCount(), 0);
    EXPECT_EQ(control->InitHardware(0, 0, 0, folder.Path("data\\Config.xml"), "", ""), "");
    EXPECT_TRUE(control->EventThreadRunning());
    EXPECT_TRUE(control->Timer().Running());
    EXPECT_EQ(control->Chain().Size(), 301u);
    EXPECT_EQ(control->Chain().voiceBoards.load(), 2);
    EXPECT_EQ(control->Chain().dtiBoards.load(), 1);
    EXPECT_EQ(control->Shutdown(), 0);
    EXPECT_FALSE(control->EventThreadRunning());
    EXPECT_FALSE(control->Timer().Running());
    EXPECT_FALSE(control->Log().SaverRunning());
    EXPECT_FALSE(control->Chain().Allocated());
    const std::string log = LogText();
    const char* order[] = {"dlgc  Dialogic boards present: dti:1, dxxx:2",
                           "gc    gc_start call",
                           "ocxfn Shutdown()",
                           "init  AppCleanup: stopping all channels.",
                           "init  AppCleanup : stopping helper threads",
                           "init  exit thread CtEventPolling",
                           "init  exit thread SaveLogEntries",
                           "init  AppCleanup : completed."};
    std::size_t at = 0;
    for (const char* line : order) {
        const std::size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        at = found;
    }
}

// The event thread takes the real-time class where the process may have it,
// unless the program folder's HV.INI says no.
TEST_F(ControlTest, TheEventThreadRunsInTheRealTimeClassWhereAllowedUnlessSetOff) {
    bool allowed = false;
    std::thread probe([&] { allowed = hvbase::RaiseThreadToRealTime(1); });
    probe.join();
    ASSERT_EQ(control->InitHardware(0, 0, 0, "", "", ""), "");
    EXPECT_EQ(control->EventThreadRealTime(), allowed);
    EXPECT_EQ(control->Shutdown(), 0);
    EXPECT_FALSE(control->EventThreadRealTime());

    folder.WriteFile("HV.INI", "[zkTel]\nRealTimePriority=0\n");
    auto off = std::make_unique<zktel::Control>();
    off->LogLevels(10, folder.Root() + "/zk2", ".log", 0, "");
    ASSERT_EQ(off->InitHardware(0, 0, 0, "", "", ""), "");
    EXPECT_TRUE(off->EventThreadRunning());
    EXPECT_FALSE(off->EventThreadRealTime());
    EXPECT_EQ(off->Shutdown(), 0);
}

TEST_F(ControlTest, AFailedBoardStopStillJoinsTheThreadsAndReportsTheFailure) {
    ASSERT_EQ(control->InitHardware(0, 0, 0, "", "", ""), "");
    voiceboard::sim::Switch::Instance().FailNext("", "gc_Stop", 0);
    EXPECT_EQ(control->Shutdown(), -1);
    EXPECT_FALSE(control->EventThreadRunning());
    EXPECT_FALSE(control->Log().SaverRunning());
    EXPECT_FALSE(control->Chain().Allocated());
    EXPECT_NE(LogText().find("err   gc    gc_Stop failed, gc(0x"), std::string::npos);
}

TEST_F(ControlTest, AFailedGlobalCallStartIsTheResult) {
    voiceboard::sim::Switch::Instance().FailNext("", "gc_Start", 0);
    EXPECT_EQ(control->InitHardware(0, 0, 0, "", "", ""), "gc_start failed");
    EXPECT_TRUE(control->EventThreadRunning()) << "the event thread keeps running";
}

TEST_F(ControlTest, FixedAnswersAndUnknownLines) {
    ASSERT_EQ(control->InitHardware(0, 0, 0, "", "", ""), "");
    EXPECT_EQ(control->LineOpen(1), -10);
    EXPECT_EQ(control->VolOutSet(1, 3), -1);
    EXPECT_EQ(control->VolOutGet(1), -1);
    EXPECT_EQ(control->VolInGet(1), 0);
    EXPECT_EQ(control->VolInSet(1, 3), 0);
    EXPECT_EQ(control->GetProviderInfo(1), "DialogicGC");
    EXPECT_EQ(control->ApiMode(0, ""), "DialogicGC");
    EXPECT_EQ(control->GetLineName(99), "Error getting device name");
    EXPECT_EQ(control->GetLineHandle(99), -1);
    EXPECT_EQ(control->LineClose(99), -1);
    EXPECT_EQ(control->RingsBeforeAnswer(99, 2, 0, ""), "Could not find Line Struct");
    EXPECT_EQ(control->InitialiseStructOnly(12), 0);
    EXPECT_EQ(control->GetLineCount(), 12);
}

} // namespace
