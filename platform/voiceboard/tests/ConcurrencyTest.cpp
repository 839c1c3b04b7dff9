// The paced switch under calls from several threads at once: a control's
// event thread that keeps every line playing, a thread that stops plays at
// random while the media thread runs them, and the far end keying digits and
// reading and clearing what the lines heard. Every play must end with exactly
// one TDX_PLAY, and every digit must arrive, however the calls interleave.
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <thread>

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
