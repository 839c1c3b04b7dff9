// The paced switch under calls from several threads at once: a control's
// event thread that keeps every line playing, a thread that stops plays at
// random while the media thread runs them, and the far end keying digits and
// reading and clearing what the lines heard. Every play must end with exactly
// one TDX_PLAY, and every digit must arrive, however the calls interleave.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>

#include <hvbase/RealTime.h>

#include "../src/SimImpl.h"
#include "SimTestUtil.h"

using namespace vbtest;

class Concurrent : public SwitchTest {
protected:
    bool Manual() const override { return false; }
};

TEST_F(Concurrent, PlaysStopsDigitsAndHeardAudioFromManyThreadsKeepEveryEventOnce) {
    voiceboard::sim::Config c = hvtesting::PacedSwitch();
    c.analogBoards = 2; // eight loop-start lines
    c.digitalBoards = 0;
    sw = &voiceboard::sim::Switch::Restart(c);
    std::vector<std::string> names;
    std::vector<int> handles;
    for (int b = 1; b <= 2; ++b) {
        for (int ch = 1; ch <= 4; ++ch) {
            names.push_back("dxxxB" + std::to_string(b) + "C" + std::to_string(ch));
            handles.push_back(dx_open(names.back().c_str(), 0));
        }
    }
    std::vector<uint8_t> audio = Pattern(1600); // 0.2 s of 8-bit PCM

    std::mutex mu;
    std::condition_variable cv;
    std::map<long, int> started, ended, digits, stopped;
    std::atomic<bool> keepPlaying{true}, stop{false};
    auto play = [&](long ch) {
        DX_IOTT iott{};
        iott.io_type = IO_MEM | IO_EOT;
        iott.io_bufp = reinterpret_cast<char*>(audio.data());
        iott.io_length = static_cast<long>(audio.size());
        DX_XPB xpb{FILE_FORMAT_VOX, DATA_FORMAT_PCM, DRT_8KHZ, 8};
        return dx_playiottdata(static_cast<int>(ch), &iott, nullptr, &xpb, EV_ASYNC) == 0;
    };
    std::thread control([&] {
        while (!stop) {
            Evt e;
            if (!TakeEvent(20, e)) continue;
            std::lock_guard<std::mutex> lk(mu);
            if (Matches(e, 0, TDX_CST, DE_RINGS)) dx_sethook(static_cast<int>(e.dev), DX_OFFHOOK, EV_ASYNC);
            if (Matches(e, 0, TDX_CST, DE_DIGITS)) ++digits[e.dev];
            if (e.type == TDX_PLAY) {
                ++ended[e.dev];
                if (ATDX_TERMMSK(static_cast<int>(e.dev)) == TM_USRSTOP) ++stopped[e.dev];
            }
            if ((e.type == TDX_SETHOOK || e.type == TDX_PLAY) && keepPlaying && play(e.dev)) ++started[e.dev];
            cv.notify_all();
        }
    });
    for (const std::string& n : names) ASSERT_EQ(sw->OfferCall(n, {}), "");
    {
        std::unique_lock<std::mutex> lk(mu);
        ASSERT_TRUE(cv.wait_for(lk, std::chrono::seconds(20), [&] { return started.size() == names.size(); }));
    }
    std::thread stopper([&] {
        std::mt19937 rng(7);
        while (!stop) {
            int ch = handles[rng() % handles.size()];
            dx_stopch(ch, EV_ASYNC);
            (void)ATDX_TRCOUNT(ch);
            (void)ATDX_STATE(ch);
            std::this_thread::yield();
        }
    });
    std::map<long, int> sent;
    std::mt19937 rng(11);
    for (int i = 0; i < 600; ++i) {
        size_t k = rng() % names.size();
        ASSERT_EQ(sw->SendDigits(names[k], "1"), "");
        ++sent[handles[k]];
        if (i % 7 == 0) {
            (void)sw->HeardAudio(names[k]);
            sw->ClearHeard(names[k]);
            ASSERT_EQ(sw->SendTone(names[(k + 1) % names.size()], 440, 0.05), "");
        }
        if (i % 50 == 0) std::this_thread::yield();
    }
    // The lines play on until the stopper has met a running play (a loaded
    // machine may not have run it yet).
    {
        std::unique_lock<std::mutex> lk(mu);
        EXPECT_TRUE(cv.wait_for(lk, std::chrono::seconds(30), [&] { return !stopped.empty(); }));
    }
    keepPlaying = false;
    {
        std::unique_lock<std::mutex> lk(mu);
        bool settled = cv.wait_for(lk, std::chrono::seconds(30), [&] { return started == ended && digits == sent; });
        EXPECT_TRUE(settled);
    }
    stop = true;
    stopper.join();
    control.join();
    EXPECT_EQ(started, ended);
    EXPECT_EQ(digits, sent);
    int stops = 0;
    for (auto& [ch, n] : stopped) stops += n;
    EXPECT_GT(stops, 0); // the stops did meet running plays
}

TEST_F(SwitchTest, EventsCountAsTakenOnlyOnceTheirTakerWaitsForTheNextAgain) {
    const int dev = dx_open("dxxxB1C1", 0);
    ASSERT_GT(dev, 0);
    ASSERT_EQ(dx_sethook(dev, DX_OFFHOOK, EV_ASYNC), 0);
    ASSERT_EQ(sw->Advance(1.0), "");
    // A queued event nobody takes.
    EXPECT_FALSE(sw->WaitEventsTaken(std::chrono::milliseconds(50)));

    std::atomic<bool> took{false}, release{false}, stop{false};
    std::thread taker([&] {
        while (!stop) {
            Evt e;
            if (!TakeEvent(20, e)) continue;
            took = true;
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1)); // busy with it
        }
    });
    while (!took) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Taken from the queue, but its taker is still handling it.
    EXPECT_FALSE(sw->WaitEventsTaken(std::chrono::milliseconds(50)));
    release = true;
    EXPECT_TRUE(sw->WaitEventsTaken(std::chrono::seconds(5)));
    stop = true;
    taker.join();
}

namespace {

cpu_set_t CpusOf(const std::vector<int>& cpus) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : cpus) CPU_SET(c, &set);
    return set;
}

} // namespace

// A poster that a real-time taker outranks wakes it on the poster's own
// processor: the taker's processors are narrowed for the wake-up and given
// back once it has its event. Whoever posts, from wherever, every event comes
// once and in order, and the taker leaves each wait with exactly the
// processors it had.
TEST_F(SwitchTest, AnEventTakerKeepsItsOwnProcessorsWhoeverWakesIt) {
    cpu_set_t mine;
    ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE && cpus.size() < 3; ++c)
        if (CPU_ISSET(c, &mine)) cpus.push_back(c);
    if (cpus.size() < 3) GTEST_SKIP() << "needs three processors";
    bool realTime = false;
    std::thread([&] { realTime = hvbase::RaiseThreadToRealTime(18); }).join();
    if (!realTime) GTEST_SKIP() << "the process may not run threads in the real-time class";

    const int a = cpus[0], b = cpus[1], c = cpus[2];
    const int dev = dx_open("dxxxB1C1", 0);
    ASSERT_GT(dev, 0);
    constexpr int kAll = -1;
    struct Case {
        const char* what;
        std::vector<int> takerCpus; // {kAll}: the process's processors
        int takerPriority; // 0: an ordinary thread
        int posterCpu;
        int posterPriority;
    };
    const Case cases[] = {
        {"ordinary poster, another processor", {kAll}, 18, a, 0},
        {"ordinary poster, a processor the taker may not use", {a, b}, 18, c, 0},
        {"ordinary poster, one of the taker's two", {a, b}, 18, b, 0},
        {"taker bound to one processor, poster on another", {a}, 18, b, 0},
        {"real-time poster above the taker", {kAll}, 18, a, 20},
        {"real-time poster below the taker", {a, b}, 18, c, 10},
        {"ordinary taker", {a, b}, 0, c, 0},
    };
    constexpr int kEvents = 40;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const cpu_set_t want = k.takerCpus.front() == kAll ? mine : CpusOf(k.takerCpus);
        std::vector<int> data;
        int narrowed = 0; // waits it left with other processors than its own
        std::thread taker([&] {
            ASSERT_EQ(sched_setaffinity(0, sizeof want, &want), 0);
            if (k.takerPriority > 0) {
                ASSERT_TRUE(hvbase::RaiseThreadToRealTime(k.takerPriority));
            }
            while (data.size() < kEvents) {
                Evt e;
                if (!TakeEvent(5000, e)) break;
                cpu_set_t now;
                ASSERT_EQ(sched_getaffinity(0, sizeof now, &now), 0);
                if (!CPU_EQUAL(&now, &want)) ++narrowed;
                if (Matches(e, dev, TDX_CST, DE_LCREV)) data.push_back(e.CstData());
            }
        });
        std::thread poster([&] {
            const cpu_set_t at = CpusOf({k.posterCpu});
            ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof at, &at), 0);
            if (k.posterPriority > 0) {
                ASSERT_TRUE(hvbase::RaiseThreadToRealTime(k.posterPriority));
            }
            for (int i = 0; i < kEvents; ++i) {
                // Each one posted while the taker sleeps, waiting for it.
                ASSERT_TRUE(sw->WaitEventsTaken(std::chrono::seconds(5)));
                ASSERT_EQ(sw->RaiseChannelStatus("dxxxB1C1", DE_LCREV, static_cast<unsigned short>(i)), "");
            }
        });
        poster.join();
        taker.join();
        std::vector<int> expected(kEvents);
        for (int i = 0; i < kEvents; ++i) expected[static_cast<size_t>(i)] = i;
        EXPECT_EQ(data, expected);
        EXPECT_EQ(narrowed, 0);
    }
}

// Where a poster moves the sleeping taker for its wake-up: anywhere but where
// it sleeps already, and onto the media thread's processor only while that
// thread is far from due there (a poster that finds itself on it just after
// a frame must not leave the taker to be woken on another processor).
TEST(TakerMove, GoesToThePostersProcessorUnlessTheTakerIsThereOrTheMediaThreadIsAboutToWake) {
    using voiceboard::sim::kTakerMoveMargin;
    struct Case {
        const char* what;
        int posterCpu, takerCpu, engineCpu;
        double engineDueIn; // seconds
        bool moves;
    };
    const Case cases[] = {
        {"another processor than the taker's and the media thread's", 3, 5, 7, 0.0, true},
        {"the processor the taker sleeps on", 5, 5, 7, 0.010, false},
        {"unknown processor", -1, 5, 7, 0.010, false},
        {"no media thread yet", 3, 5, -1, voiceboard::sim::kNothingDue, true},
        {"media thread's, a frame away", 7, 5, 7, 0.018, true},
        {"media thread's, nothing due", 7, 5, 7, voiceboard::sim::kNothingDue, true},
        {"media thread's, just past the margin", 7, 5, 7, kTakerMoveMargin * 1.01, true},
        {"media thread's, at the margin", 7, 5, 7, kTakerMoveMargin, false},
        {"media thread's, about to wake", 7, 5, 7, 0.0005, false},
        {"media thread's, overdue", 7, 5, 7, -0.001, false},
        {"about to wake, but on another processor", 3, 5, 7, 0.0005, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(voiceboard::sim::TakerMovesTo(k.posterCpu, k.takerCpu, k.engineCpu, k.engineDueIn), k.moves);
    }
}

// With two takers waiting neither is moved; once the first has gone, the
// second, alone, may be: neither leaves a wait narrowed, and every event is
// taken once.
TEST_F(SwitchTest, TwoEventTakersEachKeepTheirProcessorsAndTakeEveryEventOnce) {
    cpu_set_t mine;
    ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE && cpus.size() < 2; ++c)
        if (CPU_ISSET(c, &mine)) cpus.push_back(c);
    if (cpus.size() < 2) GTEST_SKIP() << "needs two processors";
    bool realTime = false;
    std::thread([&] { realTime = hvbase::RaiseThreadToRealTime(18); }).join();
    if (!realTime) GTEST_SKIP() << "the process may not run threads in the real-time class";

    const int dev = dx_open("dxxxB1C1", 0);
    ASSERT_GT(dev, 0);
    constexpr int kEvents = 200;
    std::mutex mu;
    std::vector<int> data;
    std::atomic<bool> stop{false};
    int narrowed = 0;
    auto take = [&](const std::vector<int>& own, int leaveAfter) {
        const cpu_set_t want = CpusOf(own);
        ASSERT_EQ(sched_setaffinity(0, sizeof want, &want), 0);
        ASSERT_TRUE(hvbase::RaiseThreadToRealTime(18));
        for (int taken = 0; !stop && taken < leaveAfter;) {
            Evt e;
            if (!TakeEvent(20, e)) continue;
            cpu_set_t now;
            ASSERT_EQ(sched_getaffinity(0, sizeof now, &now), 0);
            std::lock_guard<std::mutex> lk(mu);
            if (!CPU_EQUAL(&now, &want)) ++narrowed;
            if (Matches(e, dev, TDX_CST, DE_LCREV)) data.push_back(e.CstData());
            ++taken;
        }
    };
    std::thread first(take, std::vector<int>{cpus[0]}, kEvents / 4);
    std::thread second(take, std::vector<int>{cpus[0], cpus[1]}, kEvents);
    std::thread poster([&] {
        for (int i = 0; i < kEvents; ++i) {
            // From one of the second's processors and then the other: where it did
            // not go to sleep, it may be moved.
            const cpu_set_t at = CpusOf({cpus[static_cast<size_t>(i % 2)]});
            ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof at, &at), 0);
            if (i % 2 == 0) {
                ASSERT_TRUE(sw->WaitEventsTaken(std::chrono::seconds(5)));
            }
            ASSERT_EQ(sw->RaiseChannelStatus("dxxxB1C1", DE_LCREV, static_cast<unsigned short>(i)), "");
        }
    });
    poster.join();
    for (int i = 0; i < 500; ++i) {
        {
            std::lock_guard<std::mutex> lk(mu);
            if (data.size() >= kEvents) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stop = true;
    first.join();
    second.join();
    std::sort(data.begin(), data.end());
    std::vector<int> expected(kEvents);
    for (int i = 0; i < kEvents; ++i) expected[static_cast<size_t>(i)] = i;
    EXPECT_EQ(data, expected);
    EXPECT_EQ(narrowed, 0);
}

// The far end's keys wake a taker that waits for them, however many a call
// keys, and whatever its thread's class.
TEST_F(SwitchTest, KeysWakeATakerWaitingWithoutAnEarlierEnd) {
    const int ch = AnswerAnalog("dxxxB1C1");
    struct Case {
        const char* keys;
        bool realTimeTaker;
    };
    bool realTime = false;
    std::thread([&] { realTime = hvbase::RaiseThreadToRealTime(18); }).join();
    const Case cases[] = {{"5", false}, {"1#9", false}, {"7", true}, {"*0", true}};
    for (const Case& k : cases) {
        if (k.realTimeTaker && !realTime) continue;
        SCOPED_TRACE(k.keys);
        std::string got;
        std::thread taker([&] {
            if (k.realTimeTaker) {
                ASSERT_TRUE(hvbase::RaiseThreadToRealTime(18));
            }
            while (got.size() < std::strlen(k.keys)) {
                // A lost wake-up would leave it here for the minute.
                Evt e;
                ASSERT_TRUE(TakeEvent(60000, e));
                if (Matches(e, ch, TDX_CST, DE_DIGITS)) got.push_back(static_cast<char>(e.CstData()));
            }
        });
        ASSERT_TRUE(sw->WaitEventsTaken(std::chrono::seconds(5)));
        EXPECT_EQ(sw->SendDigits("dxxxB1C1", k.keys), "");
        taker.join();
        EXPECT_EQ(got, k.keys);
    }
}
