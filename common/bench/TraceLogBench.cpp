// How long one trace line takes, on one thread: modLog::TraceLog at a level
// that is written, with the clock read, the line formatted and handed to the
// daily file in a temporary log folder (kept open, written out by the flush
// timer and when the buffer fills). The lines written are counted in the
// file afterwards, so a run that lost lines fails.
#include <hvcommon/Logger.h>
#include <hvcommon/modLog.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

void BM_TraceLine(benchmark::State& state) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("hvlogbench." + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::int64_t lines = 0;
    {
        hvcommon::modLog log;
        log.iTraceLogLevel = 5;
        log.strLogFolder = dir.string() + "/";
        log.strLogFileSuffix = "hvm.txt";
        const std::string text = "play  line 12 PlayFile [welcome.wav] started, handle 3";
        for (auto _ : state) {
            log.TraceLog(3, 12, text);
            ++lines;
        }
        log.Flush();
        state.SetItemsProcessed(state.iterations());
    }
    std::int64_t found = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        for (std::istreambuf_iterator<char> it(in), end; it != end; ++it)
            if (*it == '\n') ++found;
    }
    if (found != lines) state.SkipWithError("lines were lost");
    std::filesystem::remove_all(dir);
}

BENCHMARK(BM_TraceLine)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
