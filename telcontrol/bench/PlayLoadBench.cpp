// zktel_play_bench: the play engine's loader on its own, as PlayStart runs it
// before every play: a list of N 16-bit mono WAV files of 10 seconds each
// (160,000 data bytes), read from files that sit in the page cache, each
// reduced to 8 bits and all merged into one play buffer. The trace log is
// off (level 0). Reported per iteration: the time for the whole list and
// the data bytes read per second (bytes_per_second).
// BM_KeptWavList: the same list played again through the control's kept
// plays, its files unchanged and their folders watched for changes: the
// change-notice queue read once (empty), the kept play found and shared (no
// file status read, no file read). Its time per iteration is what a play
// start spends on its sound files once a list was loaded.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PlayCache.h"
#include "PlayEngine.h"
#include "TraceLog.h"

namespace {

constexpr std::uint32_t kDataBytes = 160000;

void Put32(std::vector<char>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
}
void Put16(std::vector<char>& b, std::uint16_t v) {
    b.push_back(static_cast<char>(v));
    b.push_back(static_cast<char>(v >> 8));
}

std::string WriteWav(const std::string& folder, int index) {
    std::vector<char> b;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    Put32(b, 36 + kDataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(b, 16);
    Put16(b, 1);
    Put16(b, 1);
    Put32(b, 8000);
    Put32(b, 16000);
    Put16(b, 2);
    Put16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Put32(b, kDataBytes);
    for (std::uint32_t i = 0; i < kDataBytes; ++i) b.push_back(static_cast<char>(i * 13 + index));
    const std::string path = folder + "/prompt" + std::to_string(index) + ".wav";
    std::ofstream(path, std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size()));
    return path;
}

// A temporary folder of prompts and their list, removed at the end.
struct PromptFolder {
    // As many prompts as the benchmark's argument; without a folder the benchmark is skipped.
    explicit PromptFolder(benchmark::State& state) {
        char pattern[] = "/tmp/zktel_play_bench_XXXXXX";
        if (!::mkdtemp(pattern)) {
            state.SkipWithError("no temporary folder");
            return;
        }
        folder = pattern;
        for (int i = 0; i < state.range(0); ++i) list += (i ? "," : "") + WriteWav(folder, i);
    }
    ~PromptFolder() {
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }
    std::string folder, list;
};

void BM_LoadWavList(benchmark::State& state) {
    const PromptFolder prompts(state);
    if (prompts.list.empty()) return;
    const std::string& list = prompts.list;
    zktel::TraceLog log;
    for (auto _ : state) {
        zktel::LoadedPlay play;
        std::string error;
        if (zktel::LoadSoundFiles(list, 1, log, play, error) != 0) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(play.buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0) * kDataBytes);
}
BENCHMARK(BM_LoadWavList)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_KeptWavList(benchmark::State& state) {
    const PromptFolder prompts(state);
    if (prompts.list.empty()) return;
    const std::string& list = prompts.list;
    zktel::TraceLog log;
    zktel::PlayCache cache(std::size_t{16} << 20, 256, 0); // the files just written are kept
    std::shared_ptr<const zktel::LoadedPlay> first;
    std::string error;
    if (cache.Load(list, 1, log, first, error) != 0) state.SkipWithError(error.c_str());
    for (auto _ : state) {
        std::shared_ptr<const zktel::LoadedPlay> play;
        if (cache.Load(list, 1, log, play, error) != 0 || play != first) {
            state.SkipWithError("the kept play was not used");
            break;
        }
        benchmark::DoNotOptimize(play->buffer.data());
    }
}
BENCHMARK(BM_KeptWavList)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
