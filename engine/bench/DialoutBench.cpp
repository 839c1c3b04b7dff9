// The dial-out queue's costs (Google Benchmark; not a test), on an engine
// with a recording fake control and its queue file in a temporary program
// folder, the trace log at level 1:
//  - BM_DueCallSearch_NothingDue/N: one due-call search for one line (the
//    query of the local file, run and read) over N queued rows none of which
//    is due yet: what every free line costs on every tick of an idle queue.
//  - BM_DueCallSearch_AllDueBulk/N: the same with all N rows due, in bulk
//    mode (the one-row form the search takes above 1,000 due rows).
//  - BM_DueCallSearch_AllDueCounting/N: all N rows due in the normal mode,
//    which reads every due row to count them (the first search of a full
//    queue, before bulk mode starts).
//  - BM_DropFileImport: the import of one 10,000-entry text drop file
//    (claim, parse, one transaction of inserts, removal); items/s = rows/s.
// N is 1,000, 10,000 and 100,000, so that the growth with the queue's length
// shows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "dialout/DialListDb.h"
#include "dialout/DialListLib.h"
#include <engine/HvEngine.h>
#include <hvcommon/HvClock.h>
#include <hvtesting/FakeZkTel.h>
#include <hvtesting/ScopedFixedClock.h>
#include <hvtesting/SilentSpeech.h>
#include <hvtesting/TempProgramFolder.h>

using namespace engine;

namespace {

struct QueueBench {
    hvtesting::TempProgramFolder folder;
    hvtesting::ScopedFixedClock clock{hvcommon::VbDateFromParts(2025, 3, 14, 9, 30, 0), 5000};
    std::unique_ptr<HvEngine> e;

    explicit QueueBench(long rows, bool due) {
        folder.WriteFile("HV.INI", "[Log]\nHalvern=1\n");
        e = std::make_unique<HvEngine>(std::make_unique<hvtesting::FakeZkTel>(), hvtesting::QuietSpeech());
        e->log.LoadLogSettings(e->settings);
        DialListDb_CreateWrkSpaceAndOpen(*e);
        LineState& line = e->lineState[3];
        line.iIvrDev = 2;
        IvrDevState& dev = e->ivrDevState[1];
        dev.strDlgcDevName_VoiceResource = "dxxxB1C2";
        dev.strDlgcDevName_NetworkResource = "dtiB1T2";
        hvcommon::DialQueue& q = Dialout(*e).queue;
        (void)q.BeginBatch();
        for (long i = 0; i < rows; ++i) {
            hvcommon::CallQueRow r;
            r.PhoneNumber = "555" + std::to_string(i);
            r.ActivateTime = due ? 2503140900 : 2503150900 + (i % 500);
            r.DayTimeStop = 2359;
            r.DaysCallAllowed = "MoTuWeThFrSaSu";
            r.LineSelection = i % 3 == 0 ? ",," : "," + std::to_string(1 + i % 8) + ",";
            r.Priority = static_cast<std::int16_t>(i % 5);
            r.Script = "Call.hvs";
            r.AnswerTimeout = 60;
            r.CallRetriesLeft = 2;
            r.DelayBetweenRetries = 5;
            (void)q.Insert(r);
        }
        (void)q.CommitBatch();
    }
};

void Search(benchmark::State& state, bool due, bool bulk) {
    QueueBench b(state.range(0), due);
    Dialout(*b.e).iBulkMode = bulk ? 1 : 0;
    for (auto _ : state) {
        Dialout(*b.e).iBulkMode = bulk ? 1 : 0;
        Dialout(*b.e).dtBulkModeEnd = hvcommon::Clock::Now() + 1;
        const std::int16_t found = DialListDbFindDueCallForLine_MSAccess(*b.e, 3);
        if (found != (due ? 2 : -2)) state.SkipWithError("unexpected search result");
        benchmark::DoNotOptimize(found);
    }
}

void BM_DueCallSearch_NothingDue(benchmark::State& state) { Search(state, false, false); }
BENCHMARK(BM_DueCallSearch_NothingDue)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_DueCallSearch_AllDueBulk(benchmark::State& state) { Search(state, true, true); }
BENCHMARK(BM_DueCallSearch_AllDueBulk)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_DueCallSearch_AllDueCounting(benchmark::State& state) { Search(state, true, false); }
BENCHMARK(BM_DueCallSearch_AllDueCounting)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_DropFileImport(benchmark::State& state) {
    QueueBench b(0, false);
    std::string text;
    for (int i = 0; i < 10000; ++i)
        text += "0,555" + std::to_string(i) + ",2,5,hello.wav,Call.hvs,,[n]{" + std::to_string(i) + "}\r\n";
    const std::string path = b.folder.Path("data\\DialListNew.txt");
    for (auto _ : state) {
        state.PauseTiming();
        b.folder.WriteFile("data\\DialListNew.txt", text, hvtesting::LineEnds::AsGiven);
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(5));
        state.ResumeTiming();
        if (DialListLoadFileTXT(*b.e, path) != 10000) state.SkipWithError("import incomplete");
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_DropFileImport)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
