// Opening a result log of N calls in the log viewer: the time from
// LoadNewLog until the shown window has handled its pending events (the
// file read, the line index, the view's reset and its first layout and
// paint offscreen). Each call's line holds the demo call's variables
// (about 400 bytes). Run: build/bench/hvlv_bench
#include <logviewer/frmLogMain.h>

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string MakeLog(int calls) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("hvlv_bench_" + std::to_string(calls) + ".hvl")).string();
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < calls; ++i)
        f << "[$RV_STARTTIME]{12/13/2026 5:45:20 PM}[$RV_DEVICEID]{1}[DlgcNetworkResource]{dxxxB1C1}"
             "[DlgcVoiceResource]{dxxxB1C1}[$RV_CIDNAME]{Caller "
          << i << "}[$RV_CIDNUMBER]{555" << i
          << "}[$RV_DNIS]{800}[Menu_Key]{2}[Message]{data\\VmSave\\101_1213174530_1_1_5551234_.wav}"
             "[Back_SendResult]{Send Email module not available}[ScriptEnd_Time]{12/13/2026 5:46:02 PM}"
             "[ScriptEnd_Goto_Script]{CallEnd.hvs}[ScriptEnd_Goto_Module]{Bye}\r\n";
    return path;
}

void BM_OpenLog(benchmark::State& state) {
    const int calls = static_cast<int>(state.range(0));
    const std::string path = MakeLog(calls);
    logviewer::frmLogMain w;
    w.resize(800, 600);
    w.show();
    for (auto _ : state) {
        w.LoadNewLog(path);
        QApplication::processEvents();
        if (w.Calls().rowCount() != calls) state.SkipWithError("not every call was read");
    }
    state.SetItemsProcessed(state.iterations() * calls);
    std::remove(path.c_str());
}
BENCHMARK(BM_OpenLog)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The file read and line index alone, without a view.
void BM_ReadLog(benchmark::State& state) {
    const int calls = static_cast<int>(state.range(0));
    const std::string path = MakeLog(calls);
    for (auto _ : state) {
        logviewer::LogModel model;
        if (!model.Load(path) || model.rowCount() != calls) state.SkipWithError("not every call was read");
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadLog)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
