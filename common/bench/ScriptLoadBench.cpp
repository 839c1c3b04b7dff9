// How fast the script reader loads a large script: 5,000 modules, each with
// a description, play files and a path block, loaded and freed again.
#include <hvcommon/modHvsStore.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

std::string BigScript(int modules, long& lines) {
    std::string text = "Version=5.0\r\nStartModule=M0\r\n";
    lines = 2;
    for (int i = 0; i < modules; ++i) {
        const std::string n = std::to_string(i);
        text += "[M" + n + "]\r\nType=Play\r\nDispSize=1\r\nTxt=Welcome message number " + n +
            "\\\r\nsecond line of the description\r\nPlayFile1=system\\voice\\welcome" + n +
            ".wav\r\nPlayFile2=menu.wav\r\nReplay=2,5\r\nConfirm=OFF\r\non {1} goto [M" + std::to_string(i + 1) +
            "]\r\non {2} goto [M0]\r\non {timeout5} goto [M" + n +
            "]\r\non {hangup} return\r\nPosition=" + std::to_string(i % 800) + "," + std::to_string(i / 800) + "\r\n";
        lines += 14;
    }
    return text;
}

void BM_LoadScript(benchmark::State& state) {
    const int modules = static_cast<int>(state.range(0));
    long lines = 0;
    const std::string text = BigScript(modules, lines);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("hvbench." + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "Big.hvs").string();
    std::ofstream(path, std::ios::binary) << text;

    auto store = std::make_unique<hvcommon::ScriptStore>();
    for (auto _ : state) {
        const std::int16_t idx = store->HvsScriptLoad(nullptr, path, hvcommon::kCallerEngine);
        if (idx < 1) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(store->Hvs(idx).iHvmCount);
        store->HvsScriptFree(idx);
    }
    state.counters["modules/s"] =
        benchmark::Counter(static_cast<double>(modules), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    std::filesystem::remove_all(dir);
}

BENCHMARK(BM_LoadScript)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
