// The case-insensitive path look-up as a play start uses it: a program folder
// with a sound folder of 200 files (times an hour old, as an installed
// folder's are), looked up spelt as on the disk, with the file name in
// another case, with a folder in another case, and as a candidate that does
// not exist. Each iteration is one ResolveCase call.
#include <hvbase/Paths.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

struct Tree {
    Tree() {
        char tmpl[] = "/tmp/hvbase_bench_XXXXXX";
        root = ::mkdtemp(tmpl);
        const fs::path sounds = fs::path(root) / "Data" / "Sounds" / "English";
        fs::create_directories(sounds);
        for (int i = 0; i < 200; ++i) {
            std::ofstream(sounds / ("Prompt" + std::to_string(i) + ".wav")) << "x";
        }
        timespec times[2];
        ::clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec -= 3600;
        times[1] = times[0];
        for (const fs::path& p : {fs::path(root), fs::path(root) / "Data", fs::path(root) / "Data" / "Sounds", sounds}) {
            ::utimensat(AT_FDCWD, p.c_str(), times, 0);
        }
    }
    ~Tree() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string root;
};

Tree& TheTree() {
    static Tree tree;
    return tree;
}

void Resolve(benchmark::State& state, const char* rel) {
    const std::string path = TheTree().root + rel;
    for (auto _ : state) {
        benchmark::DoNotOptimize(hvbase::ResolveCase(path));
    }
}

void BM_ResolveExact(benchmark::State& s) { Resolve(s, "/Data/Sounds/English/Prompt42.wav"); }
void BM_ResolveFileCase(benchmark::State& s) { Resolve(s, "/Data/Sounds/English/PROMPT42.WAV"); }
void BM_ResolveFolderCase(benchmark::State& s) { Resolve(s, "/data/sounds/english/prompt42.wav"); }
void BM_ResolveMissing(benchmark::State& s) { Resolve(s, "/Data/Sounds/English/Prompt42.vox"); }

BENCHMARK(BM_ResolveExact);
BENCHMARK(BM_ResolveFileCase);
BENCHMARK(BM_ResolveFolderCase);
BENCHMARK(BM_ResolveMissing);

} // namespace

BENCHMARK_MAIN();
