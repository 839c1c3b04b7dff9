// engine_bench: the engine, the real telephony control (libzkTel.so, loaded
// as HvMulti loads it) and the simulated switch in this one process, the
// switch on manual time, with N analog lines (--lines=N, 300 unless given;
// 10 boards of 30 channels at most) each in an answered call in a menu of
// two Play modules (key 1 in either goes to the other; each plays a
// non-silent prompt, a 440 Hz tone in 16-bit 8 kHz WAV: the first 20 s
// unless --prompt-seconds=S, the second 1.5 times as long). The engine's and the control's trace levels are 0.
// It reports:
//  - p50_us / p99_us: real (wall-clock) time from the far end's key, sent
//    through the switch's far-end interface in this process
//    (Switch::SendDigits), to the switch's play start on that channel (its
//    "play-start" far event, i.e. the control has started the next prompt on
//    the board; not the first non-silent frame heard, which would wait for
//    the switch's next 20 ms media frame), in microseconds. One key per
//    iteration, on the lines in turn; every other line is in its call with
//    its prompt started, but while the switch's time stands still no media
//    frames are made, so the figure is the key's path alone, not the key's
//    path beside 300 lines of media work. The time includes the
//    control's board event thread, the engine's handling of the key and the
//    module change, and the control's start of the play. The loop first
//    takes the posted events as they come (up to 2,000 rounds) with the
//    switch's time standing still; only then does it make 10 ms steps of
//    simulated switch time (Switch::Advance, then a wait until the control's
//    board event thread has taken what the step brought, with the engine's
//    line timer tick each tenth of a simulated second). steps_per_key is how many such
//    steps a key took on average (0: none was needed, the delay is all
//    work, no simulated time).
//  - rss_per_line_bytes: (resident memory of this process, from
//    /proc/self/statm, once every line is in its call and its first prompt
//    started) minus (the same with the engine started and every line
//    waiting for a call), divided by N. The switch's and the control's own
//    per-call memory are in it, as they are in this process, and so is the
//    playing prompt's data the switch and the control hold for each line
//    (it grows with --prompt-seconds).
//  - stat_calls_per_key, folder_reads_per_key, read_calls_per_key: system
//    calls of this process (every thread) during the keys, divided by the
//    keys: file status calls (stat and lstat, wrapped in this program,
//    std::filesystem's and the libraries' too), folder listings opened
//    (opendir, wrapped), and read calls (syscr of /proc/self/io: the control's
//    and the switch's wake-ups as well as file reads). The first two show
//    the path look-ups of a key's sound files as a number.
//  - keys_without_prompt: keys after which no play started within 2 s of
//    simulated time; keys_to_wrong_prompt: keys whose play was not the other
//    module's prompt (told by its size). Both are 0 in a sound run.
//
// BM_BridgedPairHangupToWaiting: P bridged pairs (--pairs=P, 150 unless given;
// 2P analog lines): on each pair's first line a call whose script is one
// Transfer Call module of type 31 (blind dial and conference), whose second
// call goes out on the pair's other line (the first lines may not dial out)
// and is bridged with it on the bus; its "remote_hangup" path goes to a
// Hang-up module. Once every pair is bridged, each iteration hangs up the far
// end of one pair's second call (Switch::HangUp, in turn) and moves the
// switch's time on in 10 ms steps (the engine's line timer ticking each tenth
// of a simulated second) until both lines of the pair show "Waiting for a
// call..." in state 900 again (the hang-up's stages and the re-initialisation
// take 1.3 s of simulated time). It reports:
//  - engine_p50_us / engine_p99_us: engine time of that, in microseconds:
//    the real time of the rounds of the event loop that delivered any event
//    (what the control posted, handled by the engine) and of the engine's
//    line-timer ticks during those steps; not the switch's own work in
//    Switch::Advance nor the idle rounds that found nothing; every other
//    pair stays bridged meanwhile;
//  - wall_p50_ms / wall_p99_ms: the whole real time of those steps,
//    the switch's work included;
//  - sim_ms: the simulated time it took, on average;
//  - pairs_not_waiting: pairs whose lines did not both wait again within
//    10 s of simulated time, and pairs_left_bridged: pairs of which either
//    line is still marked bridged or hears anything but its own voice
//    channel on the switch afterwards (both 0 in a sound run).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include "dispatch/modTimers.h"
#include "line/modBusBridge.h"
#include "startup/zkTelLibrary.h"
#include <hvtesting/BridgedPairs.h>
#include <hvtesting/EngineOnSwitch.h>
#include <hvtesting/SwitchLayout.h>
#include <hvtesting/ToneWav.h>

// File status calls and folder listings of this process, counted by
// wrappers around the C library's.
std::atomic<long> g_statCalls{0};
std::atomic<long> g_folderReads{0};

template <class Fn>
Fn Next(const char* name) {
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

extern "C" {
int stat(const char* path, struct stat* st) noexcept {
    static const auto next = Next<int (*)(const char*, struct stat*)>("stat");
    g_statCalls.fetch_add(1, std::memory_order_relaxed);
    return next(path, st);
}
int stat64(const char* path, struct stat64* st) noexcept {
    static const auto next = Next<int (*)(const char*, struct stat64*)>("stat64");
    g_statCalls.fetch_add(1, std::memory_order_relaxed);
    return next(path, st);
}
int lstat(const char* path, struct stat* st) noexcept {
    static const auto next = Next<int (*)(const char*, struct stat*)>("lstat");
    g_statCalls.fetch_add(1, std::memory_order_relaxed);
    return next(path, st);
}
int lstat64(const char* path, struct stat64* st) noexcept {
    static const auto next = Next<int (*)(const char*, struct stat64*)>("lstat64");
    g_statCalls.fetch_add(1, std::memory_order_relaxed);
    return next(path, st);
}
DIR* opendir(const char* path) {
    static const auto next = Next<DIR* (*)(const char*)>("opendir");
    g_folderReads.fetch_add(1, std::memory_order_relaxed);
    return next(path);
}
}

using namespace engine;

namespace {

// syscr of /proc/self/io: the read calls of this process so far.
long ReadCalls() {
    long value = 0;
    if (FILE* f = std::fopen("/proc/self/io", "r")) {
        char key[32];
        long v = 0;
        while (std::fscanf(f, "%31s %ld", key, &v) == 2)
            if (std::strcmp(key, "syscr:") == 0) value = v;
        std::fclose(f);
    }
    return value;
}

int g_lines = 300;
int g_pairs = 150;
double g_promptSeconds = 20;
constexpr int kChannelsPerBoard = 30;

std::string Channel(int i) {
    return "dxxxB" + std::to_string(i / kChannelsPerBoard + 1) + "C" + std::to_string(i % kChannelsPerBoard + 1);
}

long RssBytes() {
    long size = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * ::sysconf(_SC_PAGESIZE);
}

class Rig : public hvtesting::EngineOnSwitch<engine::zkTelLibrary> {
public:
    Rig() : EngineOnSwitch(ZKTEL_LIBRARY_PATH) {}
    std::string Start(int lines) {
        const int boards = (lines + kChannelsPerBoard - 1) / kChannelsPerBoard;
        folder.WriteFile("HV.INI",
                         "[Log]\nHalvern=0\nzkTel=0\nScripts=off\n" +
                             hvtesting::SimulatedBoardSection({.voiceBoards = boards,
                                                               .channelsPerBoard = kChannelsPerBoard,
                                                               .analogBoards = boards,
                                                               .digitalBoards = 0,
                                                               .timeSlots = 23}));
        std::string xml = "<Config><Channels>";
        for (int i = 0; i < lines; ++i)
            xml += "<Channel><Name>" + Channel(i) +
                "</Name><Script>Scripts\\Menu.hvs</Script><RingsBeforeAnswer>1</RingsBeforeAnswer></Channel>";
        folder.WriteBoardConfig(xml + "</Channels></Config>");
        folder.WriteFile("Scripts\\Menu.hvs",
                         "Version=5.0\nStartModule=First\n[First]\nType=Play\nPlayFile1=first.wav\nReplay=0,0\n"
                         "on {1} goto [Second]\nPosition=10,10\n[Second]\nType=Play\nPlayFile1=second.wav\n"
                         "Replay=0,0\non {1} goto [First]\nPosition=10,100\n");
        folder.WriteFile("Scripts\\first.wav", hvtesting::ToneWav(g_promptSeconds, 8000), hvtesting::LineEnds::AsGiven);
        folder.WriteFile("Scripts\\second.wav", hvtesting::ToneWav(1.5 * g_promptSeconds, 8000),
                         hvtesting::LineEnds::AsGiven);
        if (std::string why = StartEngine([](int) {}); !why.empty()) return why;
        if (engine->iLineDevicesControlled < lines)
            return "the engine opened " + std::to_string(engine->iLineDevicesControlled) + " lines";
        return "";
    }

    // The events posted by the control's threads reach the engine; spins
    // (without sleeping) a few rounds so that the board event thread's posts
    // of this step are taken.
    static void Pump() {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            std::this_thread::yield();
        }
    }
    // 10 ms of the switch's time (EngineOnSwitch::Step), the posts taken after it.
    void Step() { EngineOnSwitch::Step(Pump); }
    // Steps until `done` holds, within the simulated seconds given.
    bool RunUntil(const std::function<bool()>& done, double simSeconds) {
        for (int i = 0; i <= static_cast<int>(simSeconds * 100); ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    // Whether the switch started a play on the channel after the far event
    // given; `bytes` gets the size of what it plays (the control plays a
    // WAV from memory, so no file name comes with it).
    bool PlayStartedSince(std::uint64_t seq, const std::string& channel, std::string* bytes = nullptr) const {
        for (const auto& ev : sw->FarEvents(seq, channel))
            if (ev.event == "play-start") {
                if (bytes) {
                    auto it = ev.details.find("bytes");
                    *bytes = it == ev.details.end() ? "" : it->second;
                }
                return true;
            }
        return false;
    }
};

void BM_KeyToNextPrompt(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    Rig rig;
    if (const std::string why = rig.Start(lines); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    // The lines are made ready and their guard time runs out.
    rig.RunUntil([] { return false; }, 3);
    const long before = RssBytes();
    std::vector<std::uint64_t> offered(static_cast<std::size_t>(lines));
    for (int i = 0; i < lines; ++i) {
        offered[static_cast<std::size_t>(i)] = rig.sw->LastFarSeq();
        voiceboard::sim::Offer offer;
        offer.ani = "555" + std::to_string(1000 + i);
        if (const std::string why = rig.sw->OfferCall(Channel(i), offer); !why.empty()) {
            state.SkipWithError(("offer " + Channel(i) + ": " + why).c_str());
            return;
        }
    }
    const bool allUp = rig.RunUntil(
        [&] {
            for (int i = 0; i < lines; ++i)
                if (!rig.PlayStartedSince(offered[static_cast<std::size_t>(i)], Channel(i))) return false;
            return true;
        },
        30);
    if (!allUp) {
        int up = 0;
        for (int i = 0; i < lines; ++i) up += rig.PlayStartedSince(offered[static_cast<std::size_t>(i)], Channel(i));
        state.SkipWithError(("only " + std::to_string(up) + " lines reached their first prompt").c_str());
        return;
    }
    const long after = RssBytes();
    // The size of each line's first prompt (the second one is longer).
    std::vector<std::string> firstBytes(static_cast<std::size_t>(lines));
    for (int i = 0; i < lines; ++i)
        rig.PlayStartedSince(offered[static_cast<std::size_t>(i)], Channel(i),
                             &firstBytes[static_cast<std::size_t>(i)]);

    std::vector<double> delays;
    // Whether each line is in its second module (its key then goes back).
    std::vector<bool> inSecond(static_cast<std::size_t>(lines), false);
    int next = 0;
    int missed = 0;
    int wrongPrompt = 0;
    long steps = 0;
    const long stats0 = g_statCalls.load(), folders0 = g_folderReads.load(), reads0 = ReadCalls();
    for (auto _ : state) {
        const int line = next;
        const std::string channel = Channel(line);
        next = (next + 1) % lines;
        const std::uint64_t seq = rig.sw->LastFarSeq();
        const auto t0 = std::chrono::steady_clock::now();
        rig.sw->SendDigits(channel, "1");
        // The key reaches the control at once; what the control's board
        // event thread posts is taken as it comes, checked after each round.
        std::string bytes;
        bool started = false;
        for (int i = 0; !started && i < 2000; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            started = rig.PlayStartedSince(seq, channel, &bytes);
            if (!started) std::this_thread::yield();
        }
        for (int i = 0; !started && i < 200; ++i) {
            rig.Step();
            ++steps;
            started = rig.PlayStartedSince(seq, channel, &bytes);
        }
        const auto t1 = std::chrono::steady_clock::now();
        if (started) {
            delays.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            const bool second = !inSecond[static_cast<std::size_t>(line)];
            inSecond[static_cast<std::size_t>(line)] = second;
            if ((bytes == firstBytes[static_cast<std::size_t>(line)]) == second) ++wrongPrompt;
        } else {
            ++missed;
        }
    }
    // The reading of /proc/self/io itself is one read call or two.
    const long stats = g_statCalls.load() - stats0, folders = g_folderReads.load() - folders0,
               reads = ReadCalls() - reads0;
    std::sort(delays.begin(), delays.end());
    auto pct = [&](double p) {
        if (delays.empty()) return 0.0;
        return delays[std::min(delays.size() - 1, static_cast<std::size_t>(p * static_cast<double>(delays.size())))];
    };
    state.counters["p50_us"] = pct(0.50);
    state.counters["p99_us"] = pct(0.99);
    state.counters["keys_without_prompt"] = missed;
    state.counters["keys_to_wrong_prompt"] = wrongPrompt;
    state.counters["lines"] = lines;
    state.counters["steps_per_key"] = static_cast<double>(steps) / std::max<std::int64_t>(1, state.iterations());
    const double keys = static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["stat_calls_per_key"] = static_cast<double>(stats) / keys;
    state.counters["folder_reads_per_key"] = static_cast<double>(folders) / keys;
    state.counters["read_calls_per_key"] = static_cast<double>(reads) / keys;
    state.counters["rss_per_line_bytes"] = static_cast<double>(after - before) / lines;
}

// Pairs of lines bridged by a blind dial and conference.
class BridgeRig : public Rig {
public:
    std::string StartPairs(int pairs) {
        const int lines = 2 * pairs;
        const int boards = (lines + kChannelsPerBoard - 1) / kChannelsPerBoard;
        folder.WriteFile("HV.INI",
                         "[Log]\nHalvern=0\nzkTel=0\nScripts=off\n[SimulatedBoard]\nManualTime=1\nVoiceBoards=" +
                             std::to_string(boards) + "\nAnalogBoards=" + std::to_string(boards) +
                             "\nChannelsPerBoard=" + std::to_string(kChannelsPerBoard) + "\n");
        std::string xml = "<Config><Channels>";
        for (int i = 0; i < lines; ++i) xml += hvtesting::ChannelXml(Channel(i), "Scripts\\Conf.hvs", 1, i % 2 != 0);
        folder.WriteFile("data\\Config.xml", xml + "</Channels></Config>");
        hvtesting::TransferModule conference;
        conference.dest = "300";
        conference.paths = "on {remote_hangup} goto [Bye]\n";
        folder.WriteFile("Scripts\\Conf.hvs", hvtesting::TransferScript(conference, {"Bye"}));
        if (std::string why = StartEngine([](int) {}); !why.empty()) return why;
        if (engine->iLineDevicesControlled < lines)
            return "the engine opened " + std::to_string(engine->iLineDevicesControlled) + " lines";
        return "";
    }
    std::int32_t LineIdOf(int channelIndex) const { return hvtesting::LineOfChannel(*engine, Channel(channelIndex)); }
    bool Waiting(std::int32_t id) { return hvtesting::LineWaiting(*engine, id, false); }
    // 10 ms of the switch's time, as EngineOnSwitch::Step makes it; the
    // engine's part timed: the rounds of taking posted events in which any
    // event was delivered (an empty round is the idle loop, not the
    // engine's work), and the line timer's tick.
    void TimedStep(double& engineSeconds) {
        sw->Advance(0.01);
        TimedPump(engineSeconds);
        if (++ownSteps_ % 10 == 0) {
            hvcommon::Clock::Advance(100);
            const auto a = std::chrono::steady_clock::now();
            TimerTick(*engine);
            engineSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
            TimedPump(engineSeconds);
        }
    }

private:
    // Counts the events the application delivers.
    struct Counter : QObject {
        long events = 0;
        bool eventFilter(QObject*, QEvent*) override {
            ++events;
            return false;
        }
    };
    void TimedPump(double& engineSeconds) {
        if (!counting_) {
            QCoreApplication::instance()->installEventFilter(&counter_);
            counting_ = true;
        }
        for (int i = 0; i < 4; ++i) {
            const long before = counter_.events;
            const auto a = std::chrono::steady_clock::now();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            const auto b = std::chrono::steady_clock::now();
            if (counter_.events != before) engineSeconds += std::chrono::duration<double>(b - a).count();
            std::this_thread::yield();
        }
    }
    Counter counter_;
    bool counting_ = false;
    long ownSteps_ = 0;
};

void BM_BridgedPairHangupToWaiting(benchmark::State& state) {
    const int pairs = static_cast<int>(state.range(0));
    BridgeRig rig;
    if (const std::string why = rig.StartPairs(pairs); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    double ignored = 0;
    for (int i = 0; i < 300; ++i) rig.TimedStep(ignored); // ready, guard times passed
    std::vector<std::int32_t> first(static_cast<std::size_t>(pairs)), second(static_cast<std::size_t>(pairs));
    for (int k = 0; k < pairs; ++k) {
        first[static_cast<std::size_t>(k)] = rig.LineIdOf(2 * k);
        voiceboard::sim::Offer offer;
        offer.ani = "555" + std::to_string(1000 + k);
        offer.rings = 5;
        if (const std::string why = rig.sw->OfferCall(Channel(2 * k), offer); !why.empty()) {
            state.SkipWithError(("offer " + Channel(2 * k) + ": " + why).c_str());
            return;
        }
    }
    auto allBridged = [&] {
        for (int k = 0; k < pairs; ++k)
            if (rig.engine->lineState[first[static_cast<std::size_t>(k)]].iTsRouted != 1) return false;
        return true;
    };
    for (int i = 0; i < 3000 && !allBridged(); ++i) rig.TimedStep(ignored);
    if (!allBridged()) {
        state.SkipWithError("not every pair was bridged within 30 s of simulated time");
        return;
    }
    for (int k = 0; k < pairs; ++k)
        second[static_cast<std::size_t>(k)] = BridgedWith(*rig.engine, first[static_cast<std::size_t>(k)]);

    std::vector<double> engineUs, wallMs;
    double simMs = 0;
    int notWaiting = 0, leftBridged = 0, next = 0;
    for (auto _ : state) {
        const int k = next;
        next = (next + 1) % pairs;
        const std::int32_t a = first[static_cast<std::size_t>(k)], b = second[static_cast<std::size_t>(k)];
        const std::string farEnd = hvtesting::ChannelOfLine(*rig.engine, b);
        double engineSeconds = 0;
        int steps = 0;
        const auto t0 = std::chrono::steady_clock::now();
        rig.sw->HangUp(farEnd);
        while (!(rig.Waiting(a) && rig.Waiting(b)) && steps < 1000) {
            rig.TimedStep(engineSeconds);
            ++steps;
        }
        const auto t1 = std::chrono::steady_clock::now();
        if (!(rig.Waiting(a) && rig.Waiting(b))) ++notWaiting;
        engineUs.push_back(engineSeconds * 1e6);
        wallMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        simMs += steps * 10.0;
        leftBridged += hvtesting::PairLeftBridged(*rig.sw, *rig.engine, a, b) ? 1 : 0;
    }
    auto pct = [](std::vector<double> v, double p) {
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
    };
    state.counters["engine_p50_us"] = pct(engineUs, 0.50);
    state.counters["engine_p99_us"] = pct(engineUs, 0.99);
    state.counters["wall_p50_ms"] = pct(wallMs, 0.50);
    state.counters["wall_p99_ms"] = pct(wallMs, 0.99);
    state.counters["sim_ms"] = simMs / std::max<double>(1, static_cast<double>(engineUs.size()));
    state.counters["pairs"] = pairs;
    state.counters["pairs_not_waiting"] = notWaiting;
    state.counters["pairs_left_bridged"] = leftBridged;
}

} // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--lines=", 8) == 0)
            g_lines = std::clamp(std::atoi(argv[i] + 8), 1, 10 * kChannelsPerBoard);
        else if (std::strncmp(argv[i], "--pairs=", 8) == 0)
            g_pairs = std::clamp(std::atoi(argv[i] + 8), 1, 5 * kChannelsPerBoard);
        else if (std::strncmp(argv[i], "--prompt-seconds=", 17) == 0)
            g_promptSeconds = std::clamp(std::atof(argv[i] + 17), 0.1, 600.0);
        else
            args.push_back(argv[i]);
    }
    int n = static_cast<int>(args.size());
    QApplication app(n, args.data());
    benchmark::RegisterBenchmark("BM_KeyToNextPrompt", BM_KeyToNextPrompt)
        ->Arg(g_lines)
        ->Iterations(3 * g_lines)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_BridgedPairHangupToWaiting", BM_BridgedPairHangupToWaiting)
        ->Arg(g_pairs)
        ->Iterations(g_pairs)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
