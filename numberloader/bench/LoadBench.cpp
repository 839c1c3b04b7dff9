// numberloader_bench: the speed of a load run, as the window runs it.
//
// BM_LoadRun measures rows queued per second (items_per_second) by one whole
// "Load Numbers" run of the window (offscreen): a number file of 100,000
// numbers (5550000000 to 5550099999, dashed as 555-000-0000), each looked up
// in a do-not-call list of 1,000,000 numbers in ascending order (10,000 of
// them in the file's range, every tenth number, so 90,000 rows are queued),
// and every row inserted into a fresh data\OutDialQue.mdb. Timed: the run from
// the click to its end (opening and creating the queue, the list check, the
// file read, the lookups, the inserts, the commits, the rejected-numbers file);
// not timed: deleting the queue file between runs. The do-not-call list is
// loaded once, before timing (an unchanged file is not read again).
//
// BM_DncLoad measures the load of that do-not-call list (entries per second).
#include <benchmark/benchmark.h>

#include "frmHVDialerMain.h"

#include <QApplication>

#include <hvcommon/modLog.h>
#include <hvtesting/TempProgramFolder.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

struct Fixture {
    hvtesting::TempProgramFolder folder;
    std::string numbers, dnc;
    Fixture() {
        numbers = folder.Path("data\\numbers.txt");
        dnc = folder.Path("data\\dnc.txt");
        std::ofstream n(numbers, std::ios::binary);
        char buf[32];
        for (int i = 0; i < 100000; ++i) {
            std::snprintf(buf, sizeof buf, "555-%03d-%04d\r\n", i / 10000, i % 10000);
            n << buf;
        }
        std::ofstream d(dnc, std::ios::binary);
        // 990,000 numbers below the file's range, then every tenth number of it.
        for (long long i = 0; i < 990000; ++i) d << (4440000000LL + i) << "\r\n";
        for (long long i = 0; i < 100000; i += 10) d << (5550000000LL + i) << "\r\n";
    }
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

void BM_LoadRun(benchmark::State& state) {
    Fixture& f = Shared();
    hvcommon::modLog log;
    frmHVDialerMain frm(log);
    frm.Form_Load();
    frm.txtScriptToRun->setText("Scripts\\Demo.hvs");
    frm.txtPhoneNumberFile->setText(QString::fromStdString(f.numbers));
    frm.txtDncListFile->setText(QString::fromStdString(f.dnc));
    const std::string queue = f.folder.Path("data\\OutDialQue.mdb");
    frm.cmdStart_Click(); // loads the do-not-call list
    std::int64_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(queue);
        state.ResumeTiming();
        frm.cmdStart_Click();
        rows += frm.QueuedTotal();
    }
    if (frm.QueuedTotal() != 90000) state.SkipWithError("the run did not queue the 90,000 numbers");
    state.SetItemsProcessed(rows);
}
BENCHMARK(BM_LoadRun)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DncLoad(benchmark::State& state) {
    Fixture& f = Shared();
    numberloader::Hooks none;
    std::int64_t entries = 0;
    for (auto _ : state) {
        numberloader::DncList list; // a fresh list reads the file each time
        entries += list.Load(f.dnc, none);
    }
    state.SetItemsProcessed(entries);
}
BENCHMARK(BM_DncLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
