// The engine's tables keep the index ranges the design fixes but make each
// record only when it is first reached; the gosub stack holds at most 101
// slots.
#include <gtest/gtest.h>

#include "EngineOnFake.h"
#include <engine/LineTables.h>

using namespace engine;

namespace {

long ErrorNumber(const std::function<void()>& call) {
    try {
        call();
    } catch (const vbrt::VbError& err) {
        return err.number();
    }
    return 0;
}

TEST(LineTables, RecordsAreMadeWhenFirstReachedWithinTheFixedRanges) {
    enginetest::EngineOnFake onFake;
    HvEngine& e = onFake.engine;
    EXPECT_EQ(e.lineState.Reached(), 0);
    EXPECT_EQ(e.ivrDevState.Reached(), 0);
    EXPECT_EQ(e.channelConfig.Reached(), 0);
    EXPECT_EQ(e.lineState.Find(2000), nullptr);

    e.lineState[2000].iState = 7;
    e.Line(0)->iState = 3;
    e.ivrDevState[499].strDisplayName = "last";
    EXPECT_EQ(e.lineState.Reached(), 2);
    ASSERT_NE(e.lineState.Find(2000), nullptr);
    EXPECT_EQ(e.lineState.Find(2000)->iState, 7);
    EXPECT_EQ(e.lineState[0].iState, 3); // the same record again
    EXPECT_EQ(e.ivrDevState.Find(499)->strDisplayName, "last");

    // Outside the ranges: no record, error 9 as from a fixed array.
    EXPECT_EQ(e.Line(2001), nullptr);
    EXPECT_EQ(e.Line(-1), nullptr);
    EXPECT_EQ(e.lineState.Find(2001), nullptr);
    EXPECT_EQ(ErrorNumber([&] { e.lineState[2001]; }), vbrt::errSubscript);
    EXPECT_EQ(ErrorNumber([&] { e.lineState[-1]; }), vbrt::errSubscript);
    EXPECT_EQ(ErrorNumber([&] { e.ivrDevState[500]; }), vbrt::errSubscript);
    EXPECT_EQ(ErrorNumber([&] { e.channelConfig[300]; }), vbrt::errSubscript);
    EXPECT_EQ(e.lineState.Reached(), 2);
}

TEST(LineTables, TheGosubStackHoldsSlotsZeroToAHundredAndKeepsThemWhenReused) {
    LineState line;
    EXPECT_EQ(line.GosubStack.Held(), 0);
    line.GosubStack[1].strReturnHvmTitle = "Menu";
    line.GosubStack[100].strCallingHvsPath = "Scripts\\Deep.hvs";
    EXPECT_EQ(line.GosubStack.Held(), 101);
    EXPECT_EQ(ErrorNumber([&] { line.GosubStack[101]; }), vbrt::errSubscript);
    EXPECT_EQ(ErrorNumber([&] { line.GosubStack[-1]; }), vbrt::errSubscript);
    EXPECT_EQ(line.GosubStack.Held(), 101);
    // A slot reached again still holds what it held.
    EXPECT_EQ(line.GosubStack[1].strReturnHvmTitle, "Menu");
    EXPECT_EQ(line.GosubStack[100].strCallingHvsPath, "Scripts\\Deep.hvs");
    EXPECT_EQ(line.GosubStack[50].strCallingHvsPath, "");
}

} // namespace
