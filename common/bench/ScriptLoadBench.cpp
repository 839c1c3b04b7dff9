// How fast the script reader loads a large script (5,000 modules of 14 lines
// each, with a description, play files and a path block: 70,002 lines):
//
// - BM_FirstLoad: HvsScriptLoad of the file into a store made just before
//   (not timed), so every module record is built for the first time, as at
//   the engine's start;
// - BM_Reload: HvsScriptLoad into a store whose records were used before
//   (the script is freed after each load, not timed apart), as when a
//   changed script is loaded again.
//
// Each load reads the file from disk (the page cache, after the first run).
// A load that does not give all 5,000 modules stops the benchmark with an
// error.
#include <hvcommon/modHvsStore.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kModules = 5000;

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

// The script file in a temporary folder for the life of a benchmark.
struct ScriptFile {
    long lines = 0;
    std::string text = BigScript(kModules, lines);
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("hvbench." + std::to_string(::getpid()));
    std::string path;

    ScriptFile() {
        std::filesystem::create_directories(dir);
        path = (dir / "Big.hvs").string();
        std::ofstream(path, std::ios::binary) << text;
    }
    ~ScriptFile() { std::filesystem::remove_all(dir); }

    void Report(benchmark::State& state) const {
        state.counters["modules/s"] =
            benchmark::Counter(static_cast<double>(kModules), benchmark::Counter::kIsIterationInvariantRate);
        state.counters["lines/s"] =
            benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate);
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    }
};

bool LoadedWhole(benchmark::State& state, const hvcommon::ScriptStore& store, std::int16_t idx) {
    if (idx < 1 || store.Hvs(idx).iHvmCount != kModules) {
        state.SkipWithError("the load did not give all 5,000 modules");
        return false;
    }
    return true;
}

void BM_FirstLoad(benchmark::State& state) {
    const ScriptFile file;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<hvcommon::ScriptStore>();
        state.ResumeTiming();
        const std::int16_t idx = store->HvsScriptLoad(nullptr, file.path, hvcommon::kCallerEngine);
        state.PauseTiming();
        const bool whole = LoadedWhole(state, *store, idx);
        store.reset();
        state.ResumeTiming();
        if (!whole) break;
    }
    file.Report(state);
}

void BM_Reload(benchmark::State& state) {
    const ScriptFile file;
    auto store = std::make_unique<hvcommon::ScriptStore>();
    store->HvsScriptFree(store->HvsScriptLoad(nullptr, file.path, hvcommon::kCallerEngine)); // every record used once
    for (auto _ : state) {
        const std::int16_t idx = store->HvsScriptLoad(nullptr, file.path, hvcommon::kCallerEngine);
        if (!LoadedWhole(state, *store, idx)) break;
        store->HvsScriptFree(idx);
    }
    file.Report(state);
}

BENCHMARK(BM_FirstLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reload)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
