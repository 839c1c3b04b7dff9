// voiceboard_bench: the board library's calls under media load, in one
// process (the control's event thread, the switch and its far end; no socket).
//
// Every one of N analog channels is in an answered call and plays to its line
// all the time: ADPCM prompts from memory, which the control's event thread
// starts again on each TDX_PLAY, so the switch runs the 20 ms media frame for
// all N lines (decoding, the bus, the far end's heard audio).
//
// BM_DigitToEvent/N, on real time (paced), with 5 s prompts: the far end keys a digit on one
// line after another, and each is timed from just before its SendDigits call
// to the moment sr_waitevt hands the digit's event to the control's event
// thread. Digits are spaced by a pseudo-random pause of 0-4 ms (not counted)
// so that they land at every point of the frame cycle, over several seconds
// of calls, rather than in a burst between two frames. The calls were
// answered together, so every 5 s all N plays end in one frame: a digit keyed
// then waits behind N TDX_PLAY events (and the N new plays the event thread
// starts). Counters: p50_us, p99_us, p999_us and max_us of that delay (over
// the 3,000 digits of a run: p99.9 is the third-slowest digit and the maximum
// the slowest one alone), burst_max_us and burst_digits (the slowest delay,
// and the count, of the digits that waited behind more events than a tenth
// of the lines: those keyed as every line's play ended, which wait for the
// ends' hand-over and for the event thread's new plays; 0 where none did),
// max_offcpu_us (of the slowest digit's delay, the time during which no
// thread of this process ran: its delay less the CPU
// time the process used from just before the key until just after the event
// was taken; on one pinned core that is the time other programs, not the
// switch, held the core; on several cores a lower bound), and where the
// slowest digit's time went: worst_caller_cpu_us (the CPU time of the thread
// that keys the digits, the far end's caller, over the same span),
// worst_event_cpu_us (the event thread's), worst_other_cpu_us (the rest of
// the process: the switch's media thread), worst_caller_wait_us and
// worst_event_wait_us (the time each of those two waited, runnable, for a
// processor: other programs, or threads of this process of a higher
// priority, had it; what is neither CPU time nor such a wait, the machine's
// host took from the processor itself. A kernel that preempts no kernel code
// may count a kernel thread that goes on running after the wake-up as the
// woken thread's CPU time rather than its wait: a large worst_event_cpu_us
// with no events ahead is that), worst_events_ahead (the other events
// the event thread took over the span: those the digit waited behind), worst_faults
// (the process's page faults over the span), worst_send_us (the SendDigits
// call, which posts the event and wakes a waiting event thread) and
// worst_host_us (the part of the slowest digit's delay during which a thread
// of its path was held up with no processor of this machine running it or
// holding it runnable, in two legs: in SendDigits, the call's time less the
// CPU time the process used and the caller's runnable wait; from its return
// to the taking of the event, the time less what the event thread ran and
// waited runnable and, where it was busy when the digit came, what the media
// thread ran. Each leg is a lower bound. On a virtual machine that is the
// host's: it had not yet run the idle virtual processor a wake-up was sent
// to (a scheduler trace shows the wake-up's interrupt reaching that
// processor that much later), or it ran something else in place of the
// processor a thread was running on (the guest's steal time). Near 0 on real
// hardware; a wake-up of the switch's own that went missing would show here
// too, as a wait that ends at sr_waitevt's 100 ms timeout); lost (digits
// whose event never came within 2 s; counted with the whole wait),
// events_per_s through sr_waitevt, seconds of the run, and steal_ms (the
// steal time of the processors the process may run on, over the run:
// /proc/stat, in ticks of 10 ms).
//
// HV_BENCH_SPANS=<us> writes to stderr, for each digit slower than that, its
// line, its start on CLOCK_MONOTONIC and its delay, and first the threads'
// ids, to find the digit in a scheduler trace of the run
// (`perf record -k CLOCK_MONOTONIC -e 'sched:sched_*' -a`).
//
// BM_UnpacedMedia/N, on manual time: the same calls with nothing waiting for
// the clock, and prompts of a minute (so that none ends during the run); an
// iteration advances the switch by one simulated second (50 frames of all N
// lines) and keys one digit on every line, as fast as the machine runs it.
// Counters: realtime_factor (simulated seconds per real second) and
// line_frames_per_s (the event thread takes the digits' events alongside).
//
//   voiceboard_bench [--channels=N[,N...]] [Google Benchmark options]
//
// N defaults to 300 and is rounded up to a multiple of 4 (four channels a board).
// The switch's media thread and the event thread run in the real-time
// scheduling class where the process may have it (root or CAP_SYS_NICE), as
// in the engine; HV_BENCH_REALTIME=0 keeps them out of it, to compare.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <hvbase/RealTime.h>
#include <voiceboard/Switch.h>
#include <voiceboard/board.h>

namespace {

constexpr auto kDigitTimeout = std::chrono::seconds(2);
using Clock = std::chrono::steady_clock;

// CPU time of a clock (the process's, a thread's), in seconds.
double CpuOf(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Page faults of this process so far.
long Faults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt + u.ru_majflt;
}

// The time a thread has waited, runnable, for a processor (the scheduler's
// run delay, /proc/<pid>/task/<tid>/schedstat), in seconds; 0 where not kept.
double RunDelay(pid_t tid) {
    std::FILE* f = std::fopen(("/proc/self/task/" + std::to_string(tid) + "/schedstat").c_str(), "r");
    if (!f) return 0;
    unsigned long long running = 0, waiting = 0;
    const int got = std::fscanf(f, "%llu %llu", &running, &waiting);
    std::fclose(f);
    return got == 2 ? static_cast<double>(waiting) * 1e-9 : 0;
}

// The steal time of the processors this process may run on so far (the
// virtual machine's host ran something else on them), in seconds; 0 where the
// kernel keeps none.
double StealOfOurProcessors() {
    cpu_set_t mine;
    CPU_ZERO(&mine);
    if (sched_getaffinity(0, sizeof mine, &mine) != 0) return 0;
    std::FILE* f = std::fopen("/proc/stat", "r");
    if (!f) return 0;
    unsigned long long steal = 0;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        int cpu = -1;
        unsigned long long v[8] = {};
        // cpuN user nice system idle iowait irq softirq steal ...
        if (std::sscanf(line, "cpu%d %llu %llu %llu %llu %llu %llu %llu %llu", &cpu, &v[0], &v[1], &v[2], &v[3], &v[4],
                        &v[5], &v[6], &v[7]) == 9 &&
            cpu >= 0 && cpu < CPU_SETSIZE && CPU_ISSET(cpu, &mine))
            steal += v[7];
    }
    std::fclose(f);
    return static_cast<double>(steal) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// What the process, the caller and the event thread had used at one moment.
struct Usage {
    double process = 0, caller = 0, event = 0;
    double callerWait = 0, eventWait = 0; // run delays
    long events = 0, faults = 0;
};

struct Bench {
    std::vector<int> handles;
    std::vector<std::string> names;
    std::vector<uint8_t> audio; // the prompt, ADPCM
    std::atomic<bool> stop{false};
    std::atomic<long> events{0};
    std::atomic<pid_t> eventTid{0};
    std::mutex mu;
    std::condition_variable cv;
    int digitFrom = -1; // channel whose digit arrived last
    long digitEvents = 0; // the events taken up to and with it
    Clock::time_point digitAt;
    Clock::time_point digitWaitFrom; // when the sr_waitevt that gave it began
    std::thread ev;
    voiceboard::sim::Switch* sw = nullptr;

    // N channels on their own switch, each in an answered call and playing a
    // prompt of `seconds`.
    Bench(int channels, bool manual, int seconds) : audio(static_cast<size_t>(4000 * seconds), 0x5A) {
        voiceboard::sim::Config c;
        c.timeScale = 1.0;
        c.manualTime = manual;
        c.voiceBoards = (channels + 3) / 4;
        c.analogBoards = c.voiceBoards;
        c.channelsPerBoard = 4;
        c.socketName = "";
        if (const char* rt = std::getenv("HV_BENCH_REALTIME")) c.realTimePriority = std::strcmp(rt, "0") != 0;
        sw = &voiceboard::sim::Switch::Restart(c);
        for (int i = 0; i < c.voiceBoards * 4; ++i) {
            names.push_back("dxxxB" + std::to_string(i / 4 + 1) + "C" + std::to_string(i % 4 + 1));
            handles.push_back(dx_open(names.back().c_str(), 0));
        }
        ev = std::thread([this] { EventThread(); });
        for (const std::string& n : names) sw->OfferCall(n, {});
        // Every line answered (the digits need a connected call) and playing. On manual
        // time the clock moves in small steps, with a pause for the event
        // thread to answer, so that no caller gives up first.
        for (int step = 0; !AllConnected() || !AllPlaying(); ++step) {
            if (step > 20000) {
                std::fprintf(stderr, "voiceboard_bench: the lines were not answered\n");
                std::exit(1);
            }
            if (manual && !AllConnected()) sw->Advance(0.01);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    bool AllPlaying() const {
        for (int h : handles)
            if (ATDX_STATE(h) != CS_PLAY) return false;
        return true;
    }
    bool AllConnected() const {
        for (const voiceboard::sim::LineInfo& l : sw->Lines())
            if (l.state != "connected") return false;
        return true;
    }
    ~Bench() {
        stop = true;
        ev.join();
        voiceboard::sim::Switch::Shutdown();
    }

    Usage Now() {
        clockid_t eventClock{};
        pthread_getcpuclockid(ev.native_handle(), &eventClock);
        return {CpuOf(CLOCK_PROCESS_CPUTIME_ID),
                CpuOf(CLOCK_THREAD_CPUTIME_ID),
                CpuOf(eventClock),
                RunDelay(static_cast<pid_t>(::gettid())),
                RunDelay(eventTid.load()),
                events.load(),
                Faults()};
    }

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
        eventTid.store(static_cast<pid_t>(::gettid()));
        // In the real-time class where the process may have it, as the control's is.
        if (sw->config().realTimePriority) hvbase::RaiseThreadToRealTime(18);
        while (!stop) {
            const Clock::time_point waitFrom = Clock::now();
            if (sr_waitevt(100) != 0) continue;
            Clock::time_point taken = Clock::now();
            const long count = ++events;
            long dev = sr_getevtdev(0), type = sr_getevttype(0);
            auto* cst = static_cast<DX_CST*>(sr_getevtdatap(0));
            if (type == TDX_CST && cst->cst_event == DE_DIGITS) {
                std::lock_guard<std::mutex> lk(mu);
                digitFrom = static_cast<int>(dev);
                digitEvents = count;
                digitAt = taken;
                digitWaitFrom = waitFrom;
                cv.notify_all();
            }
            if (type == TDX_CST && cst->cst_event == DE_RINGS) dx_sethook(static_cast<int>(dev), DX_OFFHOOK, EV_ASYNC);
            if (type == TDX_SETHOOK || type == TDX_PLAY) Play(static_cast<int>(dev));
        }
    }
};

// The slowest digit's delay and where its time went.
struct Worst {
    double delay = -1, offCpu = 0, send = 0, host = 0; // seconds
    Usage use; // what its span used
};

void BM_DigitToEvent(benchmark::State& state) {
    Bench b(static_cast<int>(state.range(0)), false, 5);
    std::vector<double> delays;
    Worst worst;
    long lost = 0;
    const long burstAhead = static_cast<long>(b.names.size()) / 10;
    long burstDigits = 0;
    double burstMax = 0;
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> pauseUs(0, 4000);
    const char* spans = std::getenv("HV_BENCH_SPANS");
    const double spanOverUs = spans ? std::atof(spans) : 0;
    if (spans)
        std::fprintf(stderr, "voiceboard_bench: caller thread %d, event thread %d\n", static_cast<int>(::gettid()),
                     static_cast<int>(b.eventTid.load()));
    long before = b.events;
    const double stealBefore = StealOfOurProcessors();
    auto start = Clock::now();
    size_t i = 0;
    for (auto _ : state) {
        size_t k = i++ % b.names.size();
        std::unique_lock<std::mutex> lk(b.mu);
        b.digitFrom = -1;
        lk.unlock();
        const Usage before = b.Now();
        Clock::time_point sent = Clock::now();
        b.sw->SendDigits(b.names[k], "1");
        const Clock::time_point returned = Clock::now();
        lk.lock();
        bool got = b.cv.wait_for(lk, kDigitTimeout, [&] { return b.digitFrom == b.handles[k]; });
        // A digit that never came counts with the whole wait, not a stale time.
        std::chrono::duration<double> d = got ? b.digitAt - sent : Clock::now() - sent;
        const std::chrono::duration<double> woken = got ? b.digitAt - returned : std::chrono::duration<double>(0);
        // Waiting when the digit came: from then on it was being woken, or ran or waited runnable.
        const bool wasWaiting = got && b.digitWaitFrom <= returned;
        const long ahead = got ? b.digitEvents - before.events - 1 : 0;
        lk.unlock();
        if (ahead > burstAhead) {
            ++burstDigits;
            burstMax = std::max(burstMax, d.count());
        }
        if (d.count() > worst.delay) {
            const Usage after = b.Now();
            const Usage use = {after.process - before.process,     after.caller - before.caller,
                               after.event - before.event,         after.callerWait - before.callerWait,
                               after.eventWait - before.eventWait, after.events - before.events - 1,
                               after.faults - before.faults};
            const double send = std::chrono::duration<double>(returned - sent).count();
            // A busy event thread may also have waited for the media thread (a line's lock, the switch's).
            const double media = wasWaiting ? 0 : std::max(0.0, use.process - use.caller - use.event);
            const double host = std::max(0.0, send - use.process - use.callerWait) +
                std::max(0.0, woken.count() - use.event - use.eventWait - media);
            worst = {d.count(), std::max(0.0, d.count() - use.process), send, host, use};
        }
        if (!got) ++lost;
        if (spans && d.count() * 1e6 > spanOverUs)
            std::fprintf(stderr, "digit %zu line %s sent_monotonic=%.6f delay_us=%.0f\n", i - 1, b.names[k].c_str(),
                         std::chrono::duration<double>(sent.time_since_epoch()).count(), d.count() * 1e6);
        state.SetIterationTime(d.count());
        delays.push_back(d.count() * 1e6);
        std::this_thread::sleep_for(std::chrono::microseconds(pauseUs(rng)));
    }
    double secs = std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(delays.begin(), delays.end());
    if (!delays.empty()) {
        const Usage& u = worst.use;
        state.counters["p50_us"] = delays[delays.size() / 2];
        state.counters["p99_us"] = delays[std::min(delays.size() - 1, delays.size() * 99 / 100)];
        state.counters["p999_us"] = delays[std::min(delays.size() - 1, delays.size() * 999 / 1000)];
        state.counters["max_us"] = delays.back();
        state.counters["max_offcpu_us"] = worst.offCpu * 1e6;
        state.counters["worst_caller_cpu_us"] = u.caller * 1e6;
        state.counters["worst_event_cpu_us"] = u.event * 1e6;
        state.counters["worst_other_cpu_us"] = (u.process - u.caller - u.event) * 1e6;
        state.counters["worst_caller_wait_us"] = u.callerWait * 1e6;
        state.counters["worst_event_wait_us"] = u.eventWait * 1e6;
        state.counters["worst_events_ahead"] = static_cast<double>(u.events);
        state.counters["worst_faults"] = static_cast<double>(u.faults);
        state.counters["worst_send_us"] = worst.send * 1e6;
        state.counters["worst_host_us"] = worst.host * 1e6;
    }
    state.counters["burst_max_us"] = burstMax * 1e6;
    state.counters["burst_digits"] = static_cast<double>(burstDigits);
    state.counters["lost"] = static_cast<double>(lost);
    state.counters["events_per_s"] = static_cast<double>(b.events - before) / secs;
    state.counters["seconds"] = secs;
    state.counters["steal_ms"] = (StealOfOurProcessors() - stealBefore) * 1e3;
}

void BM_UnpacedMedia(benchmark::State& state) {
    Bench b(static_cast<int>(state.range(0)), true, 60);
    double simulated = 0;
    auto start = Clock::now();
    for (auto _ : state) {
        b.sw->Advance(1.0);
        for (const std::string& n : b.names) b.sw->SendDigits(n, "1");
        simulated += 1.0;
    }
    double secs = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["realtime_factor"] = simulated / secs;
    state.counters["line_frames_per_s"] = simulated * 50 * static_cast<double>(b.names.size()) / secs;
}

// The channel counts of --channels=N[,N...], taken out of the arguments.
std::vector<int> ChannelCounts(int& argc, char** argv) {
    std::vector<int> counts;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strncmp(a, "--channels=", 11) == 0) {
            std::stringstream list(a + 11);
            std::string item;
            while (std::getline(list, item, ','))
                if (int n = std::atoi(item.c_str()); n > 0 && n <= 4000) counts.push_back(n);
            continue;
        }
        argv[out++] = argv[i];
    }
    argc = out;
    if (counts.empty()) counts.push_back(300);
    return counts;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> counts = ChannelCounts(argc, argv);
    for (int n : counts) {
        int channels = (n + 3) / 4 * 4;
        benchmark::RegisterBenchmark("BM_DigitToEvent", BM_DigitToEvent)
            ->Arg(channels)
            ->UseManualTime()
            ->Iterations(3000)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_UnpacedMedia", BM_UnpacedMedia)
            ->Arg(channels)
            ->Iterations(20)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
