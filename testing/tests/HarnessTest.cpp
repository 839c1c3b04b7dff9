// The harness pieces that other folders' tests share: the switch layouts as
// a configuration and as a program folder's section, and the event loop
// around a client thread.
#include <gtest/gtest.h>

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <hvtesting/EventLoop.h>
#include <hvtesting/SwitchLayout.h>
#include <hvtesting/TempProgramFolder.h>

namespace {

using hvtesting::SwitchLayout;

// Names are copied from the shared switch as it stands now, so a list taken before a Restart goes
// stale and must be fetched again.
std::vector<std::string> Channels() {
    std::vector<std::string> names;
    for (const auto& l : voiceboard::sim::Switch::Instance().Lines()) names.push_back(l.channel);
    return names;
}

bool Has(const std::vector<std::string>& v, const std::string& name) {
    return std::find(v.begin(), v.end(), name) != v.end();
}

TEST(SwitchLayouts, TheSectionOfAProgramFolderGivesTheSameSwitchAsTheConfiguration) {
    // The empty braces leave each field at its default. The second layout has voiceBoards 3 and
    // channelsPerBoard 2, so mixing up those two keys would fail.
    const SwitchLayout layouts[] = {
        {},
        {.voiceBoards = 3,
         .channelsPerBoard = 2,
         .analogBoards = 2,
         .digitalBoards = 2,
         .timeSlots = 3,
         .pbxDisplay = true,
         .dm3DigitalBoards = false},
    };
    for (const SwitchLayout& l : layouts) {
        hvtesting::TempProgramFolder folder;
        folder.WriteFile("HV.INI", "[Log]\nHalvern=0\n" + hvtesting::SimulatedBoardSection(l));
        const voiceboard::sim::Config read = voiceboard::sim::LoadConfig(folder.Root());
        const voiceboard::sim::Config made = hvtesting::ManualSwitch(l);
        EXPECT_TRUE(read.manualTime);
        EXPECT_TRUE(made.manualTime);
        EXPECT_EQ(read.voiceBoards, made.voiceBoards);
        EXPECT_EQ(read.channelsPerBoard, made.channelsPerBoard);
        EXPECT_EQ(read.analogBoards, made.analogBoards);
        EXPECT_EQ(read.digitalBoards, made.digitalBoards);
        EXPECT_EQ(read.timeSlots, made.timeSlots);
        EXPECT_EQ(read.pbxDisplay, made.pbxDisplay);
        EXPECT_EQ(read.dm3DigitalBoards, made.dm3DigitalBoards);
        // Comparing read with made alone would pass if both ignored the layout; these two checks
        // tie the result to the input.
        EXPECT_EQ(made.voiceBoards, l.voiceBoards);
        EXPECT_EQ(made.timeSlots, l.timeSlots);
        // The program's far end keeps its socket; the test's switch has none.
        EXPECT_FALSE(read.socketName.empty());
        EXPECT_TRUE(made.socketName.empty());
    }
}

TEST(SwitchLayouts, ASwitchStartedOnALayoutHasItsLines) {
    // One digital board with two time slots ends at dtiB1T2, so dtiB1T3 must be missing.
    // channelsPerBoard is left out, so dxxxB1C4 relies on a default of at least four.
    voiceboard::sim::Switch::Restart(hvtesting::ManualSwitch({.voiceBoards = 3, .digitalBoards = 1, .timeSlots = 2}));
    std::vector<std::string> lines = Channels();
    EXPECT_TRUE(Has(lines, "dxxxB1C4"));
    EXPECT_TRUE(Has(lines, "dtiB1T2"));
    EXPECT_FALSE(Has(lines, "dtiB1T3"));
    EXPECT_TRUE(voiceboard::sim::Switch::Instance().ManualTime());

    voiceboard::sim::Switch::Restart(hvtesting::PacedSwitch({.voiceBoards = 1, .digitalBoards = 0}, 0.5));
    lines = Channels();
    EXPECT_TRUE(Has(lines, "dxxxB1C4"));
    EXPECT_FALSE(Has(lines, "dtiB1T1"));
    EXPECT_FALSE(voiceboard::sim::Switch::Instance().ManualTime());
    EXPECT_DOUBLE_EQ(voiceboard::sim::Switch::Instance().config().timeScale, 0.5);
    // The switch outlives the test body. A failed EXPECT does not return early, so the shutdown is
    // still reached.
    voiceboard::sim::Switch::Shutdown();
}

TEST(EventLoop, TheLoopServesTheClientWhileItBlocksAndItsFailureReachesTheCaller) {
    // The client waits for the loop's thread to answer: only a running loop
    // answers a blocking queued call.
    QObject here;
    int answer = 0;
    bool delivered = false;
    // A blocking queued call deadlocks when made from the receiver's own thread, so the callable
    // has to run on another thread while this one, where the receiver lives, runs the loop. The
    // call returns only after the lambda has run, so answer is already 42 when it is read.
    hvtesting::WithClient([&] {
        delivered = QMetaObject::invokeMethod(
            &here, [&] { answer = 42; }, Qt::BlockingQueuedConnection);
    });
    EXPECT_TRUE(delivered);
    EXPECT_EQ(answer, 42);

    // An exception leaving a thread's function would end the process, so WithClient has to carry
    // it back here. The flag needs both type and text to match.
    bool thrown = false;
    try {
        hvtesting::WithClient([] { throw std::runtime_error("the link is down"); });
    } catch (const std::runtime_error& e) {
        thrown = std::string(e.what()) == "the link is down";
    }
    EXPECT_TRUE(thrown);
}

TEST(EventLoop, RunLoopUntilRunsWhatIsDueAndGivesUpAtItsLimit) {
    bool fired = false;
    // Even a zero timer needs a running event loop to fire.
    QTimer::singleShot(0, [&] { fired = true; });
    EXPECT_TRUE(hvtesting::RunLoopUntil([&] { return fired; }));
    EXPECT_FALSE(hvtesting::RunLoopUntil([] { return false; }, std::chrono::milliseconds(30)));
}

} // namespace
