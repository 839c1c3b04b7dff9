// 300 channels in calls at once, each playing and receiving digits: events
// per second through sr_waitevt and the delay from a far-end digit to its
// event (p50, p99, max).
//
// The delay runs from just before the far end's SendDigits call to the moment
// sr_waitevt hands the digit's event to the control's event thread. Digits are
// spaced by a pseudo-random pause (not counted) so that they land at every
// point of the 20 ms media frame cycle, over several seconds of calls, rather
// than in a burst between two frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <voiceboard/Switch.h>
#include <voiceboard/board.h>

namespace {

constexpr int kChannels = 300;
constexpr auto kDigitTimeout = std::chrono::seconds(2);
using Clock = std::chrono::steady_clock;

struct Bench {
    std::vector<int> handles;
    std::vector<std::string> names;
    std::vector<uint8_t> audio = std::vector<uint8_t>(4000 * 5, 0x5A); // 5 s of ADPCM
    std::atomic<bool> stop{false};
    std::atomic<long> events{0};
    std::mutex mu;
    std::condition_variable cv;
    int digitFrom = -1; // channel whose digit arrived last
    Clock::time_point digitAt;

    void Play(int ch) {
        static thread_local DX_IOTT iott;
        iott = DX_IOTT{};
        iott.io_type = IO_MEM | IO_EOT;
        iott.io_bufp = reinterpret_cast<char*>(audio.data());
        iott.io_length = static_cast<long>(audio.size());
        DX_XPB xpb{FILE_FORMAT_VOX, DATA_FORMAT_DIALOGIC_ADPCM, DRT_8KHZ, 4};
        dx_playiottdata(ch, &iott, nullptr, &xpb, EV_ASYNC);
    }

    // The control's event thread: answers rings, keeps every line playing and
    // notes each digit.
    void EventThread() {
        while (!stop) {
            if (sr_waitevt(100) != 0) continue;
            Clock::time_point taken = Clock::now();
            ++events;
            long dev = sr_getevtdev(0), type = sr_getevttype(0);
            auto* cst = static_cast<DX_CST*>(sr_getevtdatap(0));
            if (type == TDX_CST && cst->cst_event == DE_DIGITS) {
                std::lock_guard<std::mutex> lk(mu);
                digitFrom = static_cast<int>(dev);
                digitAt = taken;
                cv.notify_all();
            }
            if (type == TDX_CST && cst->cst_event == DE_RINGS) dx_sethook(static_cast<int>(dev), DX_OFFHOOK, EV_ASYNC);
            if (type == TDX_SETHOOK || type == TDX_PLAY) Play(static_cast<int>(dev));
        }
    }
};

void BM_300ChannelsDigitToEvent(benchmark::State& state) {
    voiceboard::sim::Config c;
    c.timeScale = 1.0;
    c.voiceBoards = kChannels / 4;
    c.analogBoards = kChannels / 4;
    c.channelsPerBoard = 4;
    c.socketName = "";
    voiceboard::sim::Switch& sw = voiceboard::sim::Switch::Restart(c);
    Bench b;
    for (int i = 0; i < kChannels; ++i) {
        b.names.push_back("dxxxB" + std::to_string(i / 4 + 1) + "C" + std::to_string(i % 4 + 1));
        b.handles.push_back(dx_open(b.names.back().c_str(), 0));
    }
    std::thread ev([&] { b.EventThread(); });
    for (const std::string& n : b.names) sw.OfferCall(n, {});
    // Every line answered (the digits need a connected call).
    for (const std::string& n : b.names)
        while (sw.SendDigits(n, "") != "") std::this_thread::yield();

    std::vector<double> delays;
    long lost = 0;
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> pauseUs(0, 4000);
    long before = b.events;
    auto start = Clock::now();
    size_t i = 0;
    for (auto _ : state) {
        int k = static_cast<int>(i++ % kChannels);
        std::unique_lock<std::mutex> lk(b.mu);
        b.digitFrom = -1;
        lk.unlock();
        Clock::time_point sent = Clock::now();
        sw.SendDigits(b.names[static_cast<size_t>(k)], "1");
        lk.lock();
        bool got = b.cv.wait_for(lk, kDigitTimeout, [&] { return b.digitFrom == b.handles[static_cast<size_t>(k)]; });
        // A digit that never came counts with the whole wait, not a stale time.
        std::chrono::duration<double> d = got ? b.digitAt - sent : Clock::now() - sent;
        lk.unlock();
        if (!got) ++lost;
        state.SetIterationTime(d.count());
        delays.push_back(d.count() * 1e6);
        std::this_thread::sleep_for(std::chrono::microseconds(pauseUs(rng)));
    }
    double secs = std::chrono::duration<double>(Clock::now() - start).count();
    b.stop = true;
    ev.join();
    std::sort(delays.begin(), delays.end());
    if (!delays.empty()) {
        state.counters["p50_us"] = delays[delays.size() / 2];
        state.counters["p99_us"] = delays[std::min(delays.size() - 1, delays.size() * 99 / 100)];
        state.counters["max_us"] = delays.back();
    }
    state.counters["lost"] = static_cast<double>(lost);
    state.counters["events_per_s"] = static_cast<double>(b.events - before) / secs;
    state.counters["seconds"] = secs;
    voiceboard::sim::Switch::Shutdown();
}

BENCHMARK(BM_300ChannelsDigitToEvent)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
