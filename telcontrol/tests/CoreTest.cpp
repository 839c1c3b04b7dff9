// The control's building blocks on their own: the event ring, the trace log,
// the periodic timer and the line records.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include <hvtesting/SwitchLayout.h>
#include <hvtesting/TempProgramFolder.h>
#include <hvwin/Registry.h>
#include <voiceboard/Switch.h>

#include "EventRing.h"
#include "LineRecords.h"
#include "PeriodicTimer.h"
#include "TraceLog.h"

namespace {

using zktel::EventRing;
using zktel::LineEventInfo;

LineEventInfo Event(std::int32_t line, std::int32_t code) {
    LineEventInfo e;
    e.lineId = line;
    e.device = line * 10;
    e.code = code;
    return e;
}

// ------------------------------------------------------------- event ring

TEST(EventRing, WrapsAfterTheLastSlotAndReadsEachSlotOnce) {
    EventRing ring;
    // Stops one short of the slot count, so the next Put lands on the last slot and the one after
    // it has to wrap to 0. Taking each event at once leaves every slot passed here free again,
    // which is why the later reuse of slot 0 reports no overwrite.
    for (std::uint32_t i = 0; i < EventRing::kSlots - 1; ++i) {
        const auto put = ring.Put(Event(1, 2));
        ASSERT_EQ(put.index, i);
        ASSERT_NE(ring.Take(put.index), nullptr);
    }
    EXPECT_EQ(ring.Put(Event(1, 2)).index, EventRing::kSlots - 1);
    const auto wrapped = ring.Put(Event(5, 9));
    EXPECT_EQ(wrapped.index, 0u);
    EXPECT_FALSE(wrapped.overwrote) << "slot 0 was fired: reusing it is no overwrite";
    const LineEventInfo* got = ring.Take(0);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->lineId, 5);
    EXPECT_EQ(got->code, 9);
    EXPECT_EQ(ring.Take(0), nullptr) << "a second message for the same slot fires nothing";
    // The slot count itself is the first index past the end; Take answers it with null, just as it
    // does a slot that is already free.
    EXPECT_EQ(ring.Take(EventRing::kSlots), nullptr);
}

TEST(EventRing, AnUnfiredSlotReachedAgainIsCountedAndItsEventLost) {
    EventRing ring;
    ring.Put(Event(3, 2));
    for (std::uint32_t i = 1; i < EventRing::kSlots; ++i) ring.Put(Event(4, 8));
    const auto put = ring.Put(Event(7, 9));
    EXPECT_EQ(put.index, 0u);
    ASSERT_TRUE(put.overwrote);
    // The displaced event is handed back in the result of the Put that replaced it, so the caller
    // can still tell which line lost an event.
    EXPECT_EQ(put.lost.lineId, 3);
    EXPECT_EQ(put.overwrites, 1u);
    EXPECT_EQ(ring.Overwrites(), 1u);
    // Both queued messages for slot 0 arrive: the newer event fires once, the other finds the slot free.
    ASSERT_NE(ring.Take(0), nullptr);
    EXPECT_EQ(ring.Take(0), nullptr);
}

TEST(EventRing, NegativeLineIdsAreEventsLikeAnyOther) {
    EventRing ring;
    // A device handle above 32767 taken as a 16-bit line id.
    const auto first = ring.Put(Event(static_cast<std::int16_t>(40000), 2));
    // 40000 does not fit in 16 signed bits and becomes 40000 - 65536 = -25536. Filling the
    // remaining slots brings the next Put back to the slot of that event, where a test for "line
    // id above 0" would wrongly take it as free.
    for (std::uint32_t i = 1; i < EventRing::kSlots; ++i) ring.Put(Event(1, 2));
    const auto again = ring.Put(Event(1, 2));
    EXPECT_EQ(again.index, first.index);
    EXPECT_TRUE(again.overwrote) << "an unfired slot with a negative line id is still filled";
    EXPECT_EQ(again.lost.lineId, static_cast<std::int16_t>(40000));
}

TEST(EventRing, TextsAreCutTo99Characters) {
    LineEventInfo e;
    // 150 characters go in and 99 come out. The comparison reads the field up to its terminating
    // zero, so it also shows that the cut text is terminated.
    zktel::CopyRingText(e.strEvent, std::string(150, 'x'));
    EXPECT_EQ(std::string(e.strEvent), std::string(99, 'x'));
}

TEST(EventRing, ConcurrentWritersGetDistinctCompleteSlots) {
    EventRing ring;
    std::vector<std::uint32_t> a, b;
    // Each writer appends to a vector of its own, so the ring is the only thing the two threads
    // share.
    auto writer = [&ring](std::int32_t line, std::vector<std::uint32_t>& out) {
        for (int i = 0; i < 2000; ++i) {
            LineEventInfo e = Event(line, 2);
            // Repeats the line in a second field, so a slot mixed from both writers' events would
            // show up as two values that disagree.
            e.lParam1 = line;
            out.push_back(ring.Put(e).index);
        }
    };
    // std::thread copies its arguments; without std::ref the writers would not fill a and b.
    std::thread t1(writer, 1, std::ref(a));
    std::thread t2(writer, 2, std::ref(b));
    t1.join();
    t2.join();
    // The set drops duplicates, so 4000 entries mean that no index was given twice. Nothing is
    // taken while the threads write, so this needs a ring of at least 4000 slots; raising the loop
    // count can break the check without any fault in the ring.
    std::set<std::uint32_t> all(a.begin(), a.end());
    all.insert(b.begin(), b.end());
    EXPECT_EQ(all.size(), 4000u);
    for (std::uint32_t i : a) {
        const LineEventInfo* e = ring.Take(i);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->lineId, 1);
        EXPECT_EQ(e->lParam1, 1);
        EXPECT_EQ(e->device, 10);
    }
}

// --------------------------------------------------------------- trace log

std::string ReadText(const std::string& path) {
    // Binary mode keeps the \r\n line ends that the tests compare. A file that cannot be opened
    // gives an empty string, so a check that some text is absent proves something only beside one
    // that finds text in the same file.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(TraceLog, LineColumnFormats) {
    std::tm t{};
    t.tm_hour = 14;
    t.tm_min = 30;
    t.tm_sec = 5;
    EXPECT_EQ(zktel::TraceLog::FormatLine(7, "fn    x", t, 42), "143005.042 007 fn    x\r\n");
    EXPECT_EQ(zktel::TraceLog::FormatLine(1234, "fn    x", t, 42), "143005.042 1234 fn    x\r\n");
    // Line -1 leaves the three-character column blank, which together with the spaces on either
    // side makes five blanks. Other numbers are padded to three digits, and 1234 simply widens the
    // column.
    EXPECT_EQ(zktel::TraceLog::FormatLine(-1, "fn    x", t, 42), "143005.042     fn    x\r\n");
}

// The log is declared after the folder and so is destroyed before it, while the folder object its
// files lie in still exists.
class TraceLogFiles : public ::testing::Test {
protected:
    hvtesting::TempProgramFolder folder;
    zktel::TraceLog log;
    // Works out the name from the local time at the moment of the call, so a line must be written
    // and looked up on the same day.
    std::string Today() const {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return log.FileName(local);
    }
};

TEST_F(TraceLogFiles, LevelsGateTheLinesAndTheFileIsNamedByTheDay) {
    log.SetLevels(0, folder.Root() + "/zk", ".log", 0, "");
    log.StartSaver();
    log.Write(-1, "always written");
    log.Msg("msg at level 0");
    log.MsgLevel(1, 3, "level 1 at level 0");
    log.SetLevels(4, folder.Root() + "/zk", ".log", 0, "");
    log.MsgLevel(4, 3, "level 4 at level 4");
    log.MsgLevel(5, 3, "level 5 at level 4");
    // Brings the buffered lines into the file now, so the checks below do not depend on when the
    // saver thread next runs.
    log.SaveOnce();
    const std::string text = ReadText(Today());
    EXPECT_NE(text.find("     always written\r\n"), std::string::npos);
    EXPECT_EQ(text.find("msg at level 0"), std::string::npos);
    EXPECT_EQ(text.find("level 1 at level 0"), std::string::npos);
    EXPECT_NE(text.find(" 003 level 4 at level 4\r\n"), std::string::npos);
    EXPECT_EQ(text.find("level 5 at level 4"), std::string::npos);
    EXPECT_NE(Today().find(folder.Root() + "/zk"), std::string::npos);
    // The last eight characters are four digits and ".log"; finding no character outside 0-9 in
    // the first four shows that the name ends in digits before its extension.
    EXPECT_EQ(Today().substr(Today().size() - 8, 4).find_first_not_of("0123456789"), std::string::npos);
}

TEST_F(TraceLogFiles, LogLevelsWritesItsOwnLineOnceWhateverTheChange) {
    const std::string base = folder.Root() + "/lv";
    // Covers raising the level from 0, dropping it to 0 and changing it between two non-zero
    // levels. The line has to appear even when the new level is 0.
    struct Case {
        int before, after;
    } cases[] = {{0, 3}, {3, 0}, {3, 5}};
    for (const Case& c : cases) {
        zktel::TraceLog fresh;
        // Both levels go into the extension (.03, .30, .35), so each case has its own file and the
        // count cannot pick up another case's line. No saver is started, so the line must be in
        // the file once SetLevels returns.
        fresh.SetLevels(c.before, base, zktel::Fmt(".%d%d", c.before, c.after), 0, "");
        fresh.SetLevels(c.after, base, zktel::Fmt(".%d%d", c.before, c.after), 1, "p");
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        const std::string text = ReadText(fresh.FileName(local));
        std::size_t count = 0;
        const std::string line = zktel::Fmt("ocxfn LogLevels %d,", c.after); // the second call's line
        for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
        EXPECT_EQ(count, 1u) << c.before << " -> " << c.after << "\n" << text;
    }
}

TEST_F(TraceLogFiles, StoppedSaverWritesStraightToTheFileAndLogsItsExit) {
    log.SetLevels(1, folder.Root() + "/st", ".log", 0, "");
    log.StartSaver();
    log.Msg("buffered");
    // By the time this returns, the buffered line and the thread's own exit line must be in the
    // file, in that order, since the next message is expected after both.
    log.StopSaver();
    EXPECT_FALSE(log.SaverRunning());
    log.Msg("after stop");
    const std::string text = ReadText(Today());
    const auto buffered = text.find("buffered");
    const auto exit = text.find("init  exit thread SaveLogEntries");
    const auto after = text.find("after stop");
    ASSERT_NE(buffered, std::string::npos);
    ASSERT_NE(exit, std::string::npos);
    ASSERT_NE(after, std::string::npos);
    EXPECT_LT(buffered, exit);
    EXPECT_LT(exit, after);
}

// Returns void because the ASSERT macros need that. A failed ASSERT leaves only this helper, and
// the calling test runs on.
void SetMachineValue(const std::string& name, const std::string& value) {
    const hvwin::RegistryStore store;
    hvwin::RegKey key;
    ASSERT_EQ(store.CreateKey(hvwin::RegRoot::LocalMachine, "SOFTWARE\\Osterby\\Halvern\\Trace", key),
              hvwin::kErrorSuccess);
    ASSERT_EQ(store.SetStringValue(key, name, value), hvwin::kErrorSuccess);
    store.CloseKey(key);
}

TEST_F(TraceLogFiles, TraceSelectionComesFromTheFileBeforeTheRegistryWords) {
    // Set before the first read to show that a missing select file gives an empty selection and
    // does not fall back to these words.
    SetMachineValue("OcxTraceSelect", "isdn_trace_dtiB2");
    log.ReadTraceSelect();
    EXPECT_EQ(log.TraceSelect(), "") << "no select file at the default place: the selection is empty";

    folder.WriteFile("zkTelControl_TraceSelect.txt", "ISDN_TRACE_dtiB1", hvtesting::LineEnds::AsGiven);
    log.ReadTraceSelect();
    // The file has the word partly in capitals and the question is in lower case, so the match
    // ignores case. The registry's dtiB2 must not be found: the file replaces those words and is
    // not merged with them.
    EXPECT_TRUE(log.TraceSelectHas("isdn_trace_dtib1"));
    EXPECT_FALSE(log.TraceSelectHas("isdn_trace_dtiB2"));

    SetMachineValue("OcxTraceSelectFile", "");
    log.ReadTraceSelect();
    EXPECT_EQ(log.TraceSelect(), "isdn_trace_dtiB2") << "an empty file name keeps the registry's words";
}

// ----------------------------------------------------------- periodic timer

TEST(PeriodicTimer, ClampsToTheOfferedRange) {
    // The arguments are the wanted period, the lowest and the highest: 1 is raised to 5, and 10 is
    // cut to 8.
    EXPECT_EQ(zktel::PeriodicTimer::Clamp(1, 5, 100), 5u);
    EXPECT_EQ(zktel::PeriodicTimer::Clamp(10, 1, 8), 8u);
    EXPECT_EQ(zktel::PeriodicTimer::Clamp(10, 1, 100), 10u);
}

TEST(PeriodicTimer, ASinkAnsweringFalseStopsTheTimerAtTheNextTick) {
    int calls = 0;
    // The first call counts to 1 and answers true, the second counts to 2 and answers false. Tick
    // is called directly, so no thread is involved.
    zktel::PeriodicTimer timer([&calls] { return ++calls < 2; });
    timer.Tick();
    timer.Tick();
    timer.Tick(); // the stop request is taken: the sink is not called again
    EXPECT_EQ(calls, 2);
}

TEST(PeriodicTimer, StartAndStopJoinTheThread) {
    zktel::PeriodicTimer timer([] { return true; });
    timer.Stop(); // stopped: nothing changes
    EXPECT_FALSE(timer.Running());
    // Starts at -1 so that the 0 checked below must have been written by Start.
    int error = -1;
    ASSERT_TRUE(timer.Start(10, error, 1));
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(timer.Running());
    EXPECT_EQ(timer.Period(), 10u);
    timer.Stop();
    EXPECT_FALSE(timer.Running());
    EXPECT_EQ(timer.Period(), 0u);
}

// On the boards' clock the timer ticks as a switch on manual time moves its
// time, and only then; stopped, it ticks no more. On a switch on real time it
// runs its own thread.
TEST(PeriodicTimer, OnTheBoardsClockItCountsTheTimeOfAManualSwitch) {
    // The timer's callback refers to these locals. They are declared before the timer and
    // therefore outlive it; the count is atomic because the timer's own thread raises it while the
    // test reads it.
    std::atomic<int> ticks{0};
    std::mutex mutex;
    std::condition_variable ticked;
    zktel::PeriodicTimer timer(
        [&] {
            { std::lock_guard lock(mutex); }
            ++ticks;
            ticked.notify_all();
            return true;
        },
        zktel::PeriodicTimer::Clock::Boards);
    // The switch has to be restarted before Start, since its kind of time decides whether the
    // timer follows the board or runs a thread.
    voiceboard::sim::Switch* sw = &voiceboard::sim::Switch::Restart(hvtesting::ManualSwitch());
    int error = -1;
    ASSERT_TRUE(timer.Start(10, error, 1));
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(timer.Running());
    EXPECT_TRUE(timer.OnBoardTime());
    ASSERT_EQ(sw->Advance(1.0), "");
    // 1.0 s divided by 10 ms gives 100. The count is read with no wait, so all the ticks must have
    // run before Advance returns.
    EXPECT_EQ(ticks.load(), 100) << "a tick for each 10 ms of the switch";
    timer.Stop();
    EXPECT_FALSE(timer.Running());
    EXPECT_FALSE(timer.OnBoardTime());
    ASSERT_EQ(sw->Advance(1.0), "");
    EXPECT_EQ(ticks.load(), 100) << "a stopped timer does not tick";

    voiceboard::sim::Switch::Restart(hvtesting::PacedSwitch());
    ASSERT_TRUE(timer.Start(10, error, 1));
    EXPECT_FALSE(timer.OnBoardTime());
    {
        std::unique_lock lock(mutex);
        // The count still stands at 100 from the manual part, so one new tick is enough. The 10
        // seconds are only an upper limit for a slow machine.
        EXPECT_TRUE(ticked.wait_for(lock, std::chrono::seconds(10), [&] { return ticks.load() > 100; }))
            << "its own thread ticks";
    }
    timer.Stop();
    voiceboard::sim::Switch::Shutdown();
}

// ------------------------------------------------------------- line records

TEST(LineRecords, CountDownNeverLosesAStoreAndReportsTheExpiryOnce) {
    // From 2 the first call leaves 1 and answers false, the second reaches 0 and answers true, and
    // the third finds 0 and changes nothing.
    std::atomic<std::int32_t> counter{2};
    EXPECT_FALSE(zktel::CountDown(counter));
    EXPECT_TRUE(zktel::CountDown(counter));
    EXPECT_FALSE(zktel::CountDown(counter)) << "0 stays 0";
    EXPECT_EQ(counter.load(), 0);
}

class Chain : public ::testing::Test {
protected:
    void SetUp() override { chain.Alloc(); }
    zktel::LineInfoChain chain;
};

TEST_F(Chain, HoldsItsRecordsOnceAndAFreshChainAnswersIdZeroWithTheFirstRecord) {
    // SetUp has already allocated the chain; a second Alloc must leave 301 records and not add
    // another set.
    chain.Alloc();
    EXPECT_EQ(chain.Size(), 301u);
    EXPECT_EQ(chain.FindLineStruct(0, "test", nullptr), chain.At(0));
    EXPECT_EQ(chain.FindFreeLineStruct(), chain.At(0));
    EXPECT_EQ(chain.At(7)->lHostLineId.load(), 7);
}

TEST_F(Chain, LookUpsByHandleAndName) {
    zktel::LineInfo* digital = chain.At(0);
    digital->chdev = 11;
    digital->linedev = 12;
    digital->dtidev = 4464;
    digital->strDxxx = "dxxxB1C1";
    digital->strDti = "dtiB1T1";
    zktel::LineInfo* later = chain.At(1);
    // The same number as the first record's dtidev, in a different field. The search for 4464 must
    // return record 0, so the order of the chain decides and not which field matched.
    later->chdev = 4464;
    later->linedev = 21;
    later->dtidev = 22;
    later->dev_GetVoiceH = 23;
    later->dev_GetNetworkH = 24;
    later->strDxxx = "dxxxB1C2";

    struct Case {
        std::int32_t id;
        int record; // -1: none
    } cases[] = {{11, 0}, {12, 0}, {70000, 0} /* low 16 bits: 4464 */, {4464, 0}, {21, 1}, {23, 1}, {24, 1}, {999, -1}};
    // Only the low 16 bits of the id are compared: 70000 - 65536 = 4464, which leads to record 0
    // as well.
    for (const Case& c : cases) {
        zktel::LineInfo* found = chain.FindLineStruct(c.id, "test", nullptr);
        if (c.record < 0) {
            // Free records still answer 0, so only ids that no record holds find nothing.
            EXPECT_EQ(found, nullptr) << c.id;
        } else {
            EXPECT_EQ(found, chain.At(std::size_t(c.record))) << c.id;
        }
    }
    EXPECT_EQ(chain.FindLineStructByVoiceName("dxxxB1C2"), later);
    EXPECT_EQ(chain.FindLineStructByVoiceName("DXXXB1C2"), nullptr) << "names compare with case";
    EXPECT_EQ(chain.FindLineStructByNetworkName("dtiB1T1"), digital);
    // Record 1 was given no network name, yet an empty name must not match it.
    EXPECT_EQ(chain.FindLineStructByNetworkName(""), nullptr);
    EXPECT_EQ(chain.FindFreeLineStruct(), chain.At(2));
    chain.At(2)->iRecordKind = 1; // a signalling channel's record is not free
    EXPECT_EQ(chain.FindFreeLineStruct(), chain.At(3));
}

TEST_F(Chain, FreshRecordsClosedLinesAndAFullChain) {
    // The first, a middle and the last of the 301 records.
    for (std::size_t i : {std::size_t(0), std::size_t(150), std::size_t(300)}) {
        const zktel::LineInfo* record = chain.At(i);
        EXPECT_EQ(record->lHostLineId.load(), int(i));
        EXPECT_EQ(record->silenceLevel.load(), 10);
        EXPECT_EQ(record->lSilenceTime.load(), 20);
        EXPECT_EQ(record->chdev.load(), 0);
        EXPECT_FALSE(record->IsOpen());
    }
    EXPECT_EQ(chain.At(301), nullptr) << "no record past the chain";
    // A closed line is found by -1; an open one is open only with a name and a voice channel.
    zktel::LineInfo* closed = chain.At(0);
    closed->strDxxx = "dxxxB1C1";
    closed->chdev = -1;
    EXPECT_FALSE(closed->IsOpen());
    EXPECT_EQ(chain.FindLineStruct(-1, "test", nullptr), closed);
    EXPECT_EQ(chain.FindFreeLineStruct(), chain.At(1)) << "a closed line's record is not handed out again";
    // Lines and signalling records together use up the chain.
    for (std::size_t i = 1; i < chain.Size(); ++i) {
        if (i % 2)
            chain.At(i)->strDxxx = "dxxxB1C2";
        else
            chain.At(i)->iRecordKind = 1;
    }
    EXPECT_EQ(chain.FindFreeLineStruct(), nullptr);
    chain.Free();
    EXPECT_EQ(chain.FindFreeLineStruct(), nullptr);
    // Id 0 matched the first record of a fresh chain; after Free there is no record to match, and
    // the look-ups answer null.
    EXPECT_EQ(chain.FindLineStruct(0, "test", nullptr), nullptr);
    EXPECT_EQ(chain.FindLineStructByVoiceName("dxxxB1C2"), nullptr);
}

} // namespace
