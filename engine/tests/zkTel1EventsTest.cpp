// The engine is the listener of its control: the events the control never
// raises write their log lines, or say that they were not expected.
#include <gtest/gtest.h>

#include <functional>

#include "EngineOnFake.h"
#include <hvcommon/HvClock.h>
#include <hvtesting/LogFiles.h>
#include <hvtesting/ScopedFixedClock.h>
#include <hvtesting/TempProgramFolder.h>

using namespace engine;

namespace {

TEST(zkTel1Events, EventsTheControlNeverRaisesAreTraced) {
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
        // Never raised by the control: a log line, or a note that it was not expected.
        {[](auto& ev) { ev.LineEvCallInfo(14, 14, 8); },
         " 14 tw    LineEvCallInfo(14, 14, 8) not handled: the control does not raise this event"},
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
