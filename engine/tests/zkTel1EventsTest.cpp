// The engine is the listener of its control: events raised by the control
// reach it, and every event that the engine cannot act on yet says so in
// the trace log instead of passing as handled.
#include <gtest/gtest.h>

#include <functional>

#include "EngineFixture.h"
#include <hvcommon/HvClock.h>
#include <hvtesting/LogFiles.h>
#include <hvtesting/ScopedFixedClock.h>
#include <hvtesting/TempProgramFolder.h>

namespace {

TEST(zkTel1Events, EventsOfTheControlReachTheEngineAndAreTracedAsNotHandledYet) {
    hvtesting::TempProgramFolder folder;
    const hvtesting::ScopedFixedClock clock(hvcommon::VbDateFromParts(2025, 3, 14, 9, 30, 0));
    folder.WriteFile("HV.INI", "[Log]\nHalvern=4\n");
    enginetest::EngineOnFake onFake;
    onFake.engine.log.LoadLogSettings(onFake.engine.settings);
    hvtesting::FakeZkTel& zkTel = onFake.zkTel;
    ASSERT_NE(zkTel.Listener(), nullptr);

    struct Case {
        std::function<void(zktel::DzkTelEvents&)> raise;
        const char* line; // line-id column and text
    } cases[] = {
        {[](auto& ev) { ev.LineEvCallState(14, 14, 0x2, 0, 0); },
         " 14 tw    LineEvCallState(14, 14, 2, 0, 0) not handled: the event intake is not built yet"},
        {[](auto& ev) { ev.LevRing(14, 14, 1); },
         " 14 tw    LevRing(14, 14, 1) not handled: the event intake is not built yet"},
        {[](auto& ev) { ev.LevCallerId(14, 0, "5551234", "Smith", "800"); },
         " 14 tw    LevCallerId(14, 0, [5551234], [Smith], [800]) not handled: the event intake is not built yet"},
        {[](auto& ev) { ev.LineEvMonitorDigits(7, 7, '5', '5'); },
         "  7 tw    LineEvMonitorDigits(7, 7, 53, 53) not handled: the event intake is not built yet"},
        {[](auto& ev) { ev.PlayEnd(14, 99); },
         " 14 tw    PlayEnd(14, 99) not handled: the event intake is not built yet"},
        {[](auto& ev) { ev.RecEnd(14, "r.wav", 3, 0, 0, "", ""); },
         " 14 tw    RecEnd(14, [r.wav], 3, 0, 0, [], []) not handled: the event intake is not built yet"},
        {[](auto& ev) { ev.SilenceDetected(14, 0, 0); },
         " 14 tw    SilenceDetected(14, 0, 0) not handled: the event intake is not built yet"},
        {[](auto& ev) { ev.DialogicEvent(14, 134, "TDX_CST", 1, 2, 3, "DE_TONEON", "TID_BUSY2", ""); },
         " 14 tw    DialogicEvent(14, 134, [TDX_CST], 1, 2, 3, [DE_TONEON], [TID_BUSY2], []) not handled: the event "
         "intake is not built yet"},
        // A line id below 0 leaves the line-id column blank.
        {[](auto& ev) { ev.ConvertWavVoxFinished(-1, 8, "a.vox", 0, 0, "", ""); },
         "    tw    ConvertWavVoxFinished(-1, 8, [a.vox], 0, 0, [], []) not handled: the event intake is not built "
         "yet"},
        // Never raised by the control: a log line, or a note that it was not expected.
        {[](auto& ev) { ev.LineCallback(14, 14, 20, 9999, 1, 0); },
         " 14 tw    LineCallback(14, 14, 20, 9999, 1, 0) not handled: the control does not raise this event"},
        {[](auto& ev) { ev.LineEvReply(14, 14, 5, -1); },
         " 14 tw    LineEvReply(14, 14, 5, -1) not handled: the control does not raise this event"},
        {[](auto& ev) { ev.LineEvAddressState(14, 14, 1, 2); }, " 14 tw    addressstate 1 2"},
        {[](auto& ev) { ev.LineEvDevSpecific(14, 14, 6, 0, 0); }, "  0 tw    DevSpecific 6"},
        {[](auto& ev) { ev.LineEvLineDevState(14, 14, 4, 5, 6); }, " 14 tw    linedevstate 4 5 6"},
    };
    for (const auto& c : cases) {
        const size_t before = hvtesting::ReadTraceLog(hvcommon::Clock::Now()).size();
        c.raise(zkTel.Events());
        const auto log = hvtesting::ReadTraceLog(hvcommon::Clock::Now());
        ASSERT_EQ(log.size(), before + 1) << c.line;
        EXPECT_EQ(log.back().substr(10), c.line);
    }
}

} // namespace
