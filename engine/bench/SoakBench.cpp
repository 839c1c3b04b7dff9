// engine_soak_bench: the engine's memory over a long run of calls. The
// engine, the real telephony control (libzkTel.so, loaded as HvMulti loads
// it) and the simulated switch in this one process, the switch on manual
// time, with N analog lines (--lines=N, 240 unless given). Each line takes
// one call after another until --calls=C calls (100,000 unless given) have
// ended; each call is answered on its first ring and runs one script: a Play
// module (a 0.5 s 440 Hz prompt), a Record module (into rec_<line>.wav of
// the script folder, ended by the far end's silence), a Database
// Query that updates the line's row of an .mdb file, a Database Query that
// reads a small .xls spreadsheet, and a Hang Up module. The far end says
// nothing and puts its phone down after the engine's hang-up. The switch's time moves in
// 10 ms steps; the engine's clock and line timer move each tenth of a
// simulated second, and the engine's other timers (the voicemail forwards,
// the clock, the due dials, the e-mail queue, the CTI queue, the clean-up
// and the pings) tick at their own intervals of simulated time. The
// control ignores rings for 2 s of its own (real-time) 10 ms timer after a
// hang-up, so a line's next call is offered 2.1 s of real time after its
// last one ended, and the run takes at least C / N times 2.1 s. The
// engine's and the control's trace levels are 0 (--trace=L sets both);
// --progress writes the calls, the simulated seconds, the heap and the
// resident memory to standard error every 1,000 calls.
//
// It reports, with warm-up the first tenth of the calls (give 10,000 or more:
// the switch's far-end log of the last 10,000 events fills in about the
// first 1,000):
//  - heap_warm_kb / heap_end_kb: the C library's heap in use (mallinfo2:
//    the bytes of allocated chunks and of mapped blocks) after the warm-up
//    and at the end, in KB; heap_growth_kb: end minus warm-up;
//    heap_growth_kb_per_10k_calls: that growth for each 10,000 calls after
//    the warm-up; heap_max_step_kb: the largest rise between two of the ten
//    samples taken at equal counts of calls after the warm-up.
//  - rss_warm_kb / rss_end_kb: the process's resident memory
//    (/proc/self/statm) at those two points, in KB.
//  - calls: the calls that ended; calls_unanswered: offers that no line took
//    within 10 s of simulated time (0 in a sound run); sim_hours: the
//    simulated time of the run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "startup/zkTelLibrary.h"
#include <hvdb/Dao.h>
#include <hvtesting/BridgedPairs.h>
#include <hvtesting/EngineOnSwitch.h>
#include <hvtesting/Spreadsheet.h>
#include <hvtesting/SwitchLayout.h>
#include <hvtesting/ToneWav.h>

namespace {

int g_lines = 240;
bool g_progress = false; // --progress: a line on standard error each 1,000 calls
int g_trace = 0; // --trace=N: the engine's trace level (0 unless given)
// --exit-at-end: the process ends as the calls have ended, without taking
// the engine down, so that a heap profiler lists what the run kept.
bool g_exitAtEnd = false;
long g_calls = 100000;
constexpr int kChannelsPerBoard = 30;
constexpr std::chrono::milliseconds kGuard{2100};

std::string Channel(int i) {
    return "dxxxB" + std::to_string(i / kChannelsPerBoard + 1) + "C" + std::to_string(i % kChannelsPerBoard + 1);
}

long RssKb() {
    long size = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * ::sysconf(_SC_PAGESIZE) / 1024;
}

long HeapKb() {
    const struct mallinfo2 m = ::mallinfo2();
    return static_cast<long>((m.uordblks + m.hblkhd) / 1024);
}

const char* const kScript =
    "Version=5.0\nStartModule=Hello\n"
    "[Hello]\nType=Play\nPlayFile1=hello.wav\nReplay=0,0\non {timeout 0} goto [Rec]\nPosition=10,10\n"
    "[Rec]\nType=Record\nRecFile=rec_$RV_LINEID.wav\non {silence} goto [Count]\n"
    "on {fail} goto [Count]\nPosition=10,100\n"
    "[Count]\nType=Database Query\nDbDatabase=soak.mdb\nDbConnectString=\n"
    "DbSql=UPDATE Lines SET Calls = Calls + 1 WHERE Id = '$RV_LINEID'\n"
    "on {success} goto [Sheet]\non {fail} goto [Sheet]\nPosition=10,200\n"
    "[Sheet]\nType=Database Query\nDbDatabase=Prices.xls\nDbConnectString=\n"
    "DbSql=SELECT * FROM [Sheet1$]\non {success} goto [Bye]\non {fail} goto [Bye]\n"
    "Position=10,300\n"
    "[Bye]\nType=Hangup the Call\nPosition=10,400\n";

class SoakRig : public hvtesting::EngineOnSwitch<engine::zkTelLibrary> {
public:
    SoakRig() : EngineOnSwitch(ZKTEL_LIBRARY_PATH) {}
    std::string Start(int lines) {
        const int boards = (lines + kChannelsPerBoard - 1) / kChannelsPerBoard;
        folder.WriteFile("HV.INI",
                         "[Log]\nHalvern=" + std::to_string(g_trace) + "\nzkTel=" + std::to_string(g_trace) +
                             "\nScripts=off\n[PlayRecordConfig]\nSilenceDetectLength=10\n"
                             "SilenceDetectLevel=10\n" +
                             hvtesting::SimulatedBoardSection({.voiceBoards = boards,
                                                               .channelsPerBoard = kChannelsPerBoard,
                                                               .analogBoards = boards,
                                                               .digitalBoards = 0,
                                                               .timeSlots = 23}));
        std::string xml = "<Config><Channels>";
        for (int i = 0; i < lines; ++i)
            xml += "<Channel><Name>" + Channel(i) +
                "</Name><Script>Scripts\\Soak.hvs</Script><RingsBeforeAnswer>1</RingsBeforeAnswer></Channel>";
        folder.WriteBoardConfig(xml + "</Channels></Config>");
        folder.WriteFile("Scripts\\Soak.hvs", kScript);
        folder.WriteFile("Scripts\\hello.wav", hvtesting::ToneWav(0.5, 8000), hvtesting::LineEnds::AsGiven);
        if (!hvtesting::WriteXls(folder.Path("Scripts\\Prices.xls"),
                                 {{"Sheet1", {{"Tea", 2.5}, {"Cake", 4.0}, {"Bun", 1.25}}}}))
            return "the spreadsheet could not be made";
        {
            hvdb::DBEngine dbe;
            hvdb::Database db =
                dbe.CreateWorkspace("", "admin", "", hvdb::dbUseJet).CreateDatabase(folder.Path("Scripts\\soak.mdb"));
            db.Execute("CREATE TABLE Lines (Id TEXT, Calls INTEGER)");
            for (int i = 1; i <= lines; ++i) db.Execute("INSERT INTO Lines VALUES (?, 0)", {std::to_string(i)});
            db.Close();
        }
        if (std::string why = StartEngine([](int) {}); !why.empty()) return why;
        if (engine->iLineDevicesControlled < lines)
            return "the engine opened " + std::to_string(engine->iLineDevicesControlled) + " lines";
        timers_ = {{&frm->timerVoicemailForwards, [this] { frm->timerVoicemailForwards_Timer(); }},
                   {&frm->timerClkBoy, [this] { frm->timerClkBoy_Timer(); }},
                   {&frm->timerStartDueDials, [this] { frm->timerStartDueDials_Timer(); }},
                   {&frm->timerCheckHvSendEmailQue, [this] { frm->timerCheckHvSendEmailQue_Timer(); }},
                   {&frm->timerCheckCtiMsgQue, [this] { frm->timerCheckCtiMsgQue_Timer(); }},
                   {&frm->timerCleanup, [this] { frm->timerCleanup_Timer(); }},
                   {&frm->timerPing, [this] { frm->timerPing_Timer(); }},
                   {&frm->timerAlivePing, [this] { frm->timerAlivePing_Timer(); }}};
        return "";
    }

    static void Pump() {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            std::this_thread::yield();
        }
    }
    // 10 ms of simulated time; the engine's other timers at their intervals.
    void Step() {
        EngineOnSwitch::Step(Pump);
        simMs_ += 10;
        for (const Timer& t : timers_) {
            const int interval = t.timer->Interval();
            if (interval >= 10 && simMs_ % interval < 10) {
                t.tick();
                Pump();
            }
        }
    }
    bool Waiting(int channelIndex) {
        if (lineIds_.empty())
            for (int i = 0; i < engine->iLineDevicesControlled; ++i)
                lineIds_.push_back(hvtesting::LineOfChannel(*engine, Channel(i)));
        const std::int32_t id = lineIds_[static_cast<std::size_t>(channelIndex)];
        return id > 0 && hvtesting::LineWaiting(*engine, id, false);
    }
    long SimMs() const { return simMs_; }

private:
    struct Timer {
        engine::FormTimer* timer;
        std::function<void()> tick;
    };
    std::vector<Timer> timers_;
    std::vector<std::int32_t> lineIds_; // by channel index
    long simMs_ = 0;
};

void BM_SoakCalls(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const long calls = g_calls;
    const long warmUp = std::max(1L, calls / 10);
    SoakRig rig;
    if (const std::string why = rig.Start(lines); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (int i = 0; i < 300; ++i) rig.Step();
    // Each line's call: offered (and when), then taken once the line has
    // left its waiting state, then ended once it waits again.
    enum class Call { None, Offered, Taken };
    using RealClock = std::chrono::steady_clock;
    std::vector<Call> call(static_cast<std::size_t>(lines), Call::None);
    std::vector<long> offeredAt(static_cast<std::size_t>(lines), 0);
    // When each line's last call ended (real time): the control ignores
    // rings for 2 s of its own timer after a hang-up.
    std::vector<RealClock::time_point> endedAt(static_cast<std::size_t>(lines), RealClock::now() - kGuard);
    long ended = 0, unanswered = 0, seq = 0;
    long heapWarm = 0, rssWarm = 0, maxStep = 0, lastSample = 0, nextSample = 0;
    const long sampleEvery = std::max(1L, (calls - warmUp) / 10);
    for (auto _ : state) {
        while (ended < calls) {
            bool inCall = false;
            const RealClock::time_point now = RealClock::now();
            for (int i = 0; i < lines; ++i) {
                const auto k = static_cast<std::size_t>(i);
                const bool waiting = rig.Waiting(i);
                if (call[k] == Call::None && waiting && now - endedAt[k] >= kGuard) {
                    voiceboard::sim::Offer offer;
                    offer.ani = "555" + std::to_string(1000 + seq++ % 9000);
                    offer.rings = 4;
                    if (rig.sw->OfferCall(Channel(i), offer).empty()) {
                        call[k] = Call::Offered;
                        offeredAt[k] = rig.SimMs();
                    }
                } else if (call[k] == Call::Offered && !waiting) {
                    call[k] = Call::Taken;
                } else if (call[k] == Call::Offered && rig.SimMs() - offeredAt[k] > 10000) {
                    ++unanswered;
                    rig.sw->HangUp(Channel(i));
                    call[k] = Call::None;
                    endedAt[k] = now;
                } else if (call[k] == Call::Taken && waiting) {
                    // The engine hung up: the far end puts its phone down.
                    rig.sw->HangUp(Channel(i));
                    call[k] = Call::None;
                    endedAt[k] = now;
                    ++ended;
                    if (g_progress && ended % 1000 == 0)
                        std::fprintf(stderr, "calls=%ld sim_s=%ld heap_kb=%ld rss_kb=%ld\n", ended, rig.SimMs() / 1000,
                                     HeapKb(), RssKb());
                    if (ended == warmUp) {
                        heapWarm = lastSample = HeapKb();
                        rssWarm = RssKb();
                        nextSample = warmUp + sampleEvery;
                    } else if (ended > warmUp && ended == nextSample) {
                        const long heap = HeapKb();
                        maxStep = std::max(maxStep, heap - lastSample);
                        lastSample = heap;
                        nextSample += sampleEvery;
                    }
                }
                inCall = inCall || call[k] != Call::None;
            }
            // While every line waits out its guard time nothing needs the
            // switch's time to move.
            if (inCall)
                rig.Step();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    const long heapEnd = HeapKb();
    if (g_exitAtEnd) {
        std::fprintf(stderr, "calls=%ld heap_warm_kb=%ld heap_end_kb=%ld\n", ended, heapWarm, heapEnd);
        std::fflush(nullptr);
        ::_exit(0);
    }
    state.counters["heap_warm_kb"] = static_cast<double>(heapWarm);
    state.counters["heap_end_kb"] = static_cast<double>(heapEnd);
    state.counters["heap_growth_kb"] = static_cast<double>(heapEnd - heapWarm);
    state.counters["heap_growth_kb_per_10k_calls"] =
        static_cast<double>(heapEnd - heapWarm) * 10000.0 / static_cast<double>(std::max(1L, calls - warmUp));
    state.counters["heap_max_step_kb"] = static_cast<double>(maxStep);
    state.counters["rss_warm_kb"] = static_cast<double>(rssWarm);
    state.counters["rss_end_kb"] = static_cast<double>(RssKb());
    state.counters["calls"] = static_cast<double>(ended);
    state.counters["calls_unanswered"] = static_cast<double>(unanswered);
    state.counters["sim_hours"] = static_cast<double>(rig.SimMs()) / 3.6e6;
    state.counters["lines"] = lines;
}

} // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--lines=", 8) == 0)
            g_lines = std::clamp(std::atoi(argv[i] + 8), 1, 10 * kChannelsPerBoard);
        else if (std::strncmp(argv[i], "--calls=", 8) == 0)
            g_calls = std::clamp(std::atol(argv[i] + 8), 10L, 10000000L);
        else if (std::strncmp(argv[i], "--trace=", 8) == 0)
            g_trace = std::clamp(std::atoi(argv[i] + 8), 0, 20);
        else if (std::strcmp(argv[i], "--exit-at-end") == 0)
            g_exitAtEnd = true;
        else if (std::strcmp(argv[i], "--progress") == 0)
            g_progress = true;
        else
            args.push_back(argv[i]);
    }
    int n = static_cast<int>(args.size());
    QApplication app(n, args.data());
    benchmark::RegisterBenchmark("BM_SoakCalls", BM_SoakCalls)->Arg(g_lines)->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
