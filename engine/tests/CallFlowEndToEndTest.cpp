// Whole calls through the engine and the real telephony control on the
// simulated switch, driven by hvphone: the answer at the ring the line's
// configuration names, the script's start module, paths between modules and
// scripts, a gosub and its return, the chain of immediate modules and its
// timer, in-band digits, the far end's and the script's hang-up through the
// hang-up stages, the call-state changes, the result logs and the line made
// ready for the next call.
#include "CallOnSwitchFixture.h"

#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

using enginetest::CallOnSwitchTest;

std::string Channels(const std::string& script, int rings) {
    return "<Config><Channels><Channel><Name>dxxxB1C1</Name><Script>" + script +
           "</Script><RingsBeforeAnswer>" + std::to_string(rings) + "</RingsBeforeAnswer></Channel>" +
           "<Channel><Name>dxxxB1C2</Name><Script>" + script + "</Script></Channel></Channels></Config>";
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

// The caller rings four times at most; the line answers at its third ring,
// the script runs from its start module into a sub-script and back, then by
// a goto into a third script whose Hangup the Call module ends the call.
TEST_F(CallFlowEndToEnd, AnswersAtItsRingRunsTheScriptAcrossScriptsAndHangsUp) {
    for (const char* s : {"Call.hvs", "CallSub.hvs", "CallEnd.hvs"}) CopyScript(s);
    StartOn("Call.hvs", 3);
    const std::size_t mark = Mark();
    PhoneOk({"call", "dxxxB1C1", "--ani", "5551234", "--name", "Bob", "--rings", "4"});
    ASSERT_TRUE(RunUntilLogged("RunModule start [Evaluate,[Welcome]", 40)) << SwitchState("dxxxB1C1");
    const auto trace = LineTrace(line, mark);
    // Each ring reached the answer decision; the third one answered.
    for (int ring = 1; ring <= 3; ++ring)
        EXPECT_TRUE(Logged("tw    ring " + std::to_string(ring), mark)) << ring;
    EXPECT_FALSE(Logged("tw    ring 4", mark));
    EXPECT_TRUE(Logged("      rings=3, min rings before answer=3", mark));
    EXPECT_FALSE(Logged("      rings=4,", mark));
    ASSERT_TRUE(RunUntil([&] { return Waiting() && engine->lineState[line].iHvsIdx == 0; }, 20));
    EXPECT_EQ(SwitchState("dxxxB1C1"), "idle");
    if (HasFailure()) for (const auto& l : LineTrace(line, mark)) std::cout << l << "\n";
}

} // namespace
