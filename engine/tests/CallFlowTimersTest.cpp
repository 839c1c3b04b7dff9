// The per-line event timers, their guards, the event names, the time-out
// paths and the program command-line split.
#include "EngineOnFake.h"

#include "dispatch/modProgramCommandLine.h"
#include "dispatch/modTimeoutPaths.h"
#include "dispatch/modTimers.h"

using namespace engine;

namespace {

using enginetest::CallFlowTest;

// Checks the countdown timer kept for each phone line, the naming of event codes, the time-out
// paths that arm those timers from a script's path block, and the splitting of a command line. The
// timer tests arm an entry with TimerSet, advance it by calling TimerTick by hand, then read the
// entry and the captured log, so no real time has to pass. The time-out tests go one layer up:
// they write a path block into a loaded module, call an arming function and look at the same timer
// entry. One second counts as ten ticks throughout. The fixture members are shared by the steps of
// a test, so many steps first force a clear or empty the log.
class LineTimers : public CallFlowTest {
protected:
    // Returns a reference to the live entry, so each call sees what the last set, clear or tick
    // left there.
    LineTimerEntry& T() { return e.timerLib.LineTimer[kLine]; }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) TimerTick(e);
    }
};

// Follows 1.0 s through its ten ticks: after nine, one is left and nothing has been raised; the
// tenth raises the event and resets ticks and code to 0. Firing leaves code 0, whereas a forced
// clear leaves -1.
TEST_F(LineTimers, ATimerFiresOnItsTickAndIsIdleAfterwards) {
    TimerSet(e, kLine, 1.0f, 9002);
    EXPECT_EQ(T().ticks, 10);
    Ticks(9);
    EXPECT_EQ(T().ticks, 1);
    EXPECT_FALSE(Logged("timer fired EV_TIMEOUT_GOTOMODULE"));
    Ticks(1);
    EXPECT_EQ(T().ticks, 0);
    EXPECT_EQ(T().eventCode, 0);
    EXPECT_EQ(CountLogged("timer fired EV_TIMEOUT_GOTOMODULE"), 1);
    // Ticks on an idle entry must not raise the event again. The shorter search text below counts
    // firings of every event, not just this one.
    Ticks(5);
    EXPECT_EQ(CountLogged("timer fired"), 1);

    TimerSet(e, kLine, 0.1f, 9005);
    Ticks(1);
    EXPECT_EQ(CountLogged("timer fired EV_TIMEOUT_REPLAYMSG"), 1);
    EXPECT_TRUE(Logged("timer set 0.1  EV_TIMEOUT_REPLAYMSG")) << AllLines();
}

// A zero wait for 9005 does not go through the entry, so the pending 9002 keeps its 30 ticks. Code
// that raises an event this way must not expect it to cancel a running timer.
TEST_F(LineTimers, ZeroSecondsRaisesAtOnceAndKeepsThePendingTimer) {
    TimerSet(e, kLine, 3.0f, 9002);
    TimerSet(e, kLine, 0.0f, 9005);
    EXPECT_EQ(T().ticks, 30);
    EXPECT_EQ(T().eventCode, 9002);
}

TEST_F(LineTimers, NoTimerOfZeroTicksAndNoPollFromInsideItself) {
    struct Case {
        float seconds;
        std::int16_t code;
        std::int32_t ticks;
    } cases[] = {
        {0.0f, 9007, 1}, // a poll of no time waits one tick instead of raising itself at once
        {0.04f, 9007, 1}, // below one tick
        {0.04f, 9002, 1}, // any positive time below one tick
        {0.05f, 9006, 1}, {0.15f, 9006, 2}, // 1.5 ticks: halves to even
        {0.25f, 9006, 2}, {2.5f, 9006, 25}, {-1.0f, 9007, 1},
    };
    for (const Case& c : cases) {
        // The forced clear gives each row an empty entry, so the ticks and code read below can
        // only come from its own TimerSet.
        TimerClear(e, kLine, true);
        TimerSet(e, kLine, c.seconds, c.code);
        EXPECT_EQ(T().ticks, c.ticks) << c.seconds << " " << c.code;
        EXPECT_EQ(T().eventCode, c.code) << c.seconds;
    }
    // The armed poll fires on the next tick, from the tick, not from TimerSet.
    TimerClear(e, kLine, true);
    TimerSet(e, kLine, 0.0f, 9007);
    EXPECT_FALSE(Logged("timer fired EV_TIMEOUT_CHECKONSTATE"));
    Ticks(1);
    EXPECT_EQ(CountLogged("timer fired EV_TIMEOUT_CHECKONSTATE"), 1);
}

// A pending guarded code decides which later calls may touch the entry. The rows show 9008 giving
// way to 9101 and 9101 to 9102, while ordinary codes are refused and the old countdown stays
// whole. 9013 differs: a new set may replace it, but an unforced clear may not.
TEST_F(LineTimers, GuardedEventsWaitForTheirStage) {
    struct Case {
        std::int16_t pending;
        std::int16_t set;
        bool replaced;
        const char* ignoredText;
    } sets[] = {
        {9008, 9002, false,
         "timer set ignored - waiting for line re-init to occur first (EV_TIMEOUT_TIMETOREINITLINE)"},
        {9102, 9001, false, "timer set ignored - waiting for line re-init to occur first (EV_TIMEOUT_DOLINEDROP)"},
        {9101, 9013, false,
         "timer set ignored - waiting for idle to occur first (EV_TIMEOUT_WAITFORIDLEAFTERLINEDROP)"},
        {9008, 9101, true, nullptr},
        {9101, 9102, true, nullptr},
        {9013, 9002, true, nullptr},
    };
    for (const Case& c : sets) {
        TimerClear(e, kLine, true);
        TimerSet(e, kLine, 5.0f, c.pending);
        // Drops the lines logged while arming the pending code, so the text looked for below must
        // come from the second TimerSet.
        lines.clear();
        TimerSet(e, kLine, 2.0f, c.set);
        EXPECT_EQ(T().eventCode, c.replaced ? c.set : c.pending) << c.pending << "/" << c.set;
        // Tells the two outcomes apart by length: 2.0 s gives 20 ticks if the new timer was taken,
        // and 5.0 s leaves 50 if it was refused.
        EXPECT_EQ(T().ticks, c.replaced ? 20 : 50);
        if (c.ignoredText) {
            EXPECT_TRUE(Logged(c.ignoredText)) << AllLines();
        }
    }
    struct Clear {
        std::int16_t pending;
        const char* ignoredText;
    } clears[] = {
        {9008, "timer clear ignored - waiting for line re-init to occur first (EV_TIMEOUT_TIMETOREINITLINE)"},
        {9102, "timer clear ignored - waiting for line re-init to occur first (EV_TIMEOUT_DOLINEDROP)"},
        {9101, "timer clear ignored - waiting for idle to occur first (EV_TIMEOUT_WAITFORIDLEAFTERLINEDROP)"},
        {9013, "timer clear ignored - in guard time after end of call"},
    };
    for (const Clear& c : clears) {
        TimerClear(e, kLine, true);
        TimerSet(e, kLine, 5.0f, c.pending);
        lines.clear();
        // With false the guard is respected and the pending code survives; the same call with true
        // further down overrides it and leaves code -1 with no ticks.
        TimerClear(e, kLine, false);
        EXPECT_EQ(T().eventCode, c.pending);
        EXPECT_TRUE(Logged(c.ignoredText)) << AllLines();
        TimerClear(e, kLine, true);
        EXPECT_EQ(T().eventCode, -1);
        EXPECT_EQ(T().ticks, 0);
    }
}

TEST_F(LineTimers, TheTickWalksOnlyTheOpenedLines) {
    AddLine(7, 2);
    TimerSet(e, 7, 0.1f, 9002);
    TimerSet(e, 9, 0.1f, 9002); // outside the opened range
    Ticks(1);
    EXPECT_EQ(e.timerLib.LineTimer[7].eventCode, 0);
    EXPECT_EQ(e.timerLib.LineTimer[9].ticks, 1);
    e.iLineIdLowest = e.iLineIdHighest = -1;
    TimerSet(e, 7, 0.1f, 9002);
    Ticks(3);
    EXPECT_EQ(e.timerLib.LineTimer[7].ticks, 1);
}

// Init overwrites a running timer on an opened line and leaves code 9001 with zero ticks. A code
// in the entry thus does not by itself mean that a timer is running; the ticks must be looked at
// too.
TEST_F(LineTimers, InitSetsTheOpenedLinesAndThePeriodicTimers) {
    TimerSet(e, kLine, 4.0f, 9002);
    TimerLib_Init(e);
    EXPECT_EQ(T().ticks, 0);
    EXPECT_EQ(T().eventCode, 9001);
    EXPECT_EQ(e.timerLib.timer200ms.interval, 96);
    EXPECT_EQ(e.timerLib.timerVoicemailForwards.interval, 96);
    EXPECT_EQ(e.timerLib.timerClkBoy.interval, 1000);
    EXPECT_EQ(e.timerLib.timerStartDueDials.interval, 1000);
    EXPECT_EQ(e.timerLib.timerCheckHvSendEmailQue.interval, 2000);
    EXPECT_TRUE(e.timerLib.timer200ms.enabled && e.timerLib.timerClkBoy.enabled);
}

// Codes 31 to 127 are named by the character itself, with 30 and 128 as the first values outside
// on either side. A code without a name, including a negative one or a gap such as 9220, yields
// EV_UNKNOWN_ and its decimal value.
TEST(EventCodeName, NamesOfTheCodes) {
    struct Case {
        std::int16_t code;
        const char* name;
    } cases[] = {
        {35, "#"},
        {48, "0"},
        {31, "\x1f"},
        {127, "\x7f"},
        {30, "EV_UNKNOWN_30"},
        {128, "EV_UNKNOWN_128"},
        {0, "EV_UNKNOWN_0"},
        {-1, "EV_UNKNOWN_-1"},
        {8001, "EV_PLAY_FINISHED"},
        {8003, "EV_REC_FINISHED"},
        {9001, "EV_TIMEOUT_HANGUP"},
        {9007, "EV_TIMEOUT_CHECKONSTATE"},
        {9013, "EV_TIMEOUT_AFTERIDLE_ALLOWOUT"},
        {9021, "EV_TIMEOUT_ANNOUNCED_TRANSFER_ATTEMPT_TOOK_TOO_LONG"},
        {9030, "EV_TIMEOUT_Transfer_Prefix_PauseAfter"},
        {9090, "EV_TIMEOUT_PLAY_FINISHED_PLUSDIALOGICDELAY"},
        {9101, "EV_TIMEOUT_WAITFORIDLEAFTERLINEDROP"},
        {9102, "EV_TIMEOUT_DOLINEDROP"},
        {9220, "EV_UNKNOWN_9220"},
        {9250, "EV_REMOTEPARTY_DISCONNECT"},
        {9602, "EV_TAPI_GENERATE"},
        {9701, "EV_TIMEOUT_RINGWENTAWAY"},
        {9800, "CMD_RUN_SAME_MODULE_AGAIN"},
    };
    for (const Case& c : cases) EXPECT_EQ(EventCodeName(c.code), c.name) << c.code;
}

// Loads a script and places the line in its Menu module, because the time-out functions find their
// path block through the line's script and module indexes.
class TimeoutPaths : public CallFlowTest {
protected:
    std::int16_t hvs = 0;
    TimeoutPaths() {
        hvs = e.scripts.HvsScriptLoad(nullptr, CopyScript("Main.hvs"), hvcommon::kCallerEngine);
        Line().iHvsIdx = hvs;
        Line().iHvmIdx = Module(hvs, "Menu");
        // The settings all differ, so the seconds returned by an arming function show which
        // default it picked.
        e.ini.iIni_ModuleGetNbrs_Timeout_1stDigit = 6;
        e.ini.iIni_ModuleGetNbrs_Timeout_Interdigit = 4;
        e.ini.iIni_ModuleGetNbrs_Timeout_Confirm = 7;
        e.ini.iIni_PlayRecordConfig_RecLengthMax = 300;
    }
    // Replaces the path block of the line's current module in the loaded script, so one module can
    // serve every row of a table.
    void Block(const std::string& text) { e.scripts.Hvm(Line().iHvmIdx).PathBlock = text; }
    LineTimerEntry& T() { return e.timerLib.LineTimer[kLine]; }
};

// Shows the three kinds of result: a readable value, 0 when the text holds no number, and -1 when
// no usable time-out line exists. Halves go to even, so 2.5 gives 2 and 3.5 gives 4; blanks inside
// the number are dropped, so "1 2" gives 12. 99999 does not fit the 16-bit result.
TEST_F(TimeoutPaths, SecondsOfTheTimeoutLine) {
    // A fatal assertion cannot be used in a constructor, so the script load done there is checked
    // here, before the index is relied on.
    ASSERT_GT(hvs, 0);
    struct Case {
        const char* block;
        std::int16_t seconds;
    } cases[] = {
        {"on {1} goto [A]\r\non {timeout 10} goto [Menu]", 10},
        {"on {TIMEOUT 7} goto [Menu]", 7},
        {"on {timeout 2.5} goto [Menu]", 2},
        {"on {timeout 3.5} goto [Menu]", 4},
        {"on {timeout abc} goto [Menu]", 0},
        {"on {timeout 1 2} goto [Menu]", 12},
        {"on {timeout 0} goto [Menu]", 0},
        {"on {1} goto [Menu]", -1},
        // A time-out line that cannot be read counts as none.
        {"on {timeout 5 goto [Menu]", -1},
        {"on {timeout 99999} goto [Menu]", -1},
    };
    for (const Case& c : cases) {
        Block(c.block);
        LineContext lc(e, Line(), kLine);
        EXPECT_EQ(FindTimeoutPath(lc), c.seconds) << c.block;
    }
}

// A readable time-out line arms 9002 with its own seconds, whatever the kind of wait; without one,
// each kind falls back to its own event and default. Recording, for instance, takes 300 s from the
// settings and arms 9003 with 3000 ticks, and the hang-up variant uses 10 s and 9001.
TEST_F(TimeoutPaths, ArmingByKindOfWait) {
    struct Case {
        const char* block;
        int kind; // 0 hangup, 1 rec max, 2 await answer, 3 enter data
        const char* entered;
        std::int16_t seconds;
        std::int16_t code;
        std::int32_t ticks;
    } cases[] = {
        {"on {timeout 0} goto [Menu]", 3, "", 1, 9002, 10}, // the minimum of digit entry is 1 s
        {"on {timeout 0} goto [Menu]", 1, "", 1, 9002, 10},
        {"on {timeout 8} goto [Menu]", 2, "", 8, 9002, 80},
        {"on {1} goto [Menu]", 0, "", 10, 9001, 100},
        {"on {1} goto [Menu]", 1, "", 300, 9003, 3000},
        {"on {1} goto [Menu]", 2, "", 7, 9004, 70},
        {"on {1} goto [Menu]", 3, "", 6, 9006, 60},
        {"on {1} goto [Menu]", 3, "12", 4, 9006, 40},
        {"on {timeout 5 goto [Menu]", 3, "", 6, 9006, 60}, // unreadable: the default is armed
    };
    for (const Case& c : cases) {
        TimerClear(e, kLine, true);
        Block(c.block);
        // For digit entry this picks the default: with nothing entered the first-digit wait of 6 s
        // applies, and with "12" already there the interdigit wait of 4 s.
        Line().strEnteredNumber = c.entered;
        std::int16_t s = 0;
        LineContext lc(e, Line(), kLine);
        switch (c.kind) {
        case 0: s = ArmTimeoutPathTimer_Hangup(lc); break;
        case 1: s = ArmTimeoutPathTimer_RecMax(lc); break;
        case 2: s = ArmTimeoutPathTimer_AwaitAnswer(lc); break;
        default: s = ArmTimeoutPathTimer_EnterData(lc); break;
        }
        EXPECT_EQ(s, c.seconds) << c.block << " kind " << c.kind;
        EXPECT_EQ(T().eventCode, c.code) << c.block << " kind " << c.kind;
        EXPECT_EQ(T().ticks, c.ticks) << c.block << " kind " << c.kind;
    }
    // Zero seconds with the hang-up variant raises 9002 at once: no timer is left.
    TimerClear(e, kLine, true);
    Block("on {timeout 0} goto [Menu]");
    LineContext lc(e, Line(), kLine);
    EXPECT_EQ(ArmTimeoutPathTimer_Hangup(lc), 0);
    // The -1 is what the forced clear left, since a zero wait does not write to the entry.
    EXPECT_EQ(T().eventCode, -1);
}

// While the line's count is below ReplayCount, the pause is returned and armed as 9005, here 5 s
// or 50 ticks. Once the count reaches 2, the result is -1 and the 10 s hang-up timer 9001 takes
// the place of the pending replay.
TEST_F(TimeoutPaths, ReplayOrHangUpAfterAMessage) {
    auto& m = e.scripts.Hvm(Line().iHvmIdx);
    m.ReplayCount = 2;
    m.ReplayPause = 5;
    for (std::int16_t counter : {0, 1}) {
        Line().iReplayCount = counter;
        EXPECT_EQ(ReplaySettings_Get(Context()), 5);
        EXPECT_EQ(T().eventCode, 9005);
        EXPECT_EQ(T().ticks, 50);
    }
    Line().iReplayCount = 2;
    EXPECT_EQ(ReplaySettings_Get(Context()), -1);
    EXPECT_EQ(T().eventCode, 9001);
    EXPECT_EQ(T().ticks, 100);
}

// Candidates end just before a blank and are tried from the shortest up, so a path with blanks is
// found without quotes. Text with no blank after the program gives an empty result even if the
// file exists.
TEST(SplitProgramCommandLine, ShortestPrefixThatNamesAFile) {
    hvtesting::TempProgramFolder folder;
    const std::string root = folder.Root();
    std::filesystem::create_directories(root + "/Program Files/Tool");
    std::filesystem::create_directories(root + "/dir only");
    // The unnamed stream is destroyed at the end of the statement, which closes the file before
    // any lookup.
    std::ofstream(root + "/Program Files/Tool/tool.exe") << "x";
    std::ofstream(root + "/single") << "x";
    struct Case {
        std::string line;
        std::string program;
    } cases[] = {
        {root + "/Program Files/Tool/tool.exe -x 1", root + "/Program Files/Tool/tool.exe"},
        {root + "/Program Files/Tool/tool.exe", ""}, // no blank after the program
        {root + "/single", ""}, // no blank at all
        {root + "/single -a", root + "/single"},
        {" " + root + "/single -a", ""}, // the empty prefix, then one that begins with a blank
        {root + "/dir only/x y", ""}, // a folder is not a program
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitProgramCommandLine(c.line), c.program) << c.line;
    // An earlier prefix that names a file wins.
    std::ofstream(root + "/Program") << "x";
    // The file named Program has to be created after the table has run: it matches the text before
    // the first blank in "Program Files" and would change the result of the first row.
    EXPECT_EQ(SplitProgramCommandLine(root + "/Program Files/Tool/tool.exe -x"), root + "/Program");
}

} // namespace
