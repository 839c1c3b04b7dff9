// How long the tag-text scanners take over hostile texts, by their size: a
// section holding n nested sections of its name, n start tags without an end
// tag asked for one by one, and a box list of n boxes loaded from its file.
// Each grows linearly with n; a scan that searched to the end of the text
// for each tag would grow with its square.
#include <hvcommon/VmBoxList.h>
#include <hvcommon/VmTagText.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void BM_NestedSections(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    std::string text;
    for (int i = 0; i < n; ++i) text += "<OutDialEntry>";
    text += "<PhoneNumber>1</PhoneNumber>";
    for (int i = 0; i < n; ++i) text += "</OutDialEntry>";
    for (auto _ : state) {
        std::int32_t pos = 1;
        benchmark::DoNotOptimize(hvcommon::GetXmlSection(text, pos, "OutDialEntry"));
        if (pos == 1) state.SkipWithError("the section was not found");
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_NestedSections)->RangeMultiplier(4)->Range(1000, 64000)->Complexity(benchmark::oN);

void BM_UnclosedStartTags(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    std::string text;
    for (int i = 0; i < n; ++i) text += "<callerId>";
    for (auto _ : state) {
        hvcommon::MarkerFinder opens(text, "<callerId>"), closes(text, "</callerId>");
        int found = 0;
        for (std::int32_t p = opens.From(1); p > 0; p = opens.From(p + 10)) found += closes.From(p) == 0 ? 1 : 0;
        if (found != n) state.SkipWithError("tags missed");
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_UnclosedStartTags)->RangeMultiplier(4)->Range(1000, 256000)->Complexity(benchmark::oN);

void BM_BoxListLoad(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("hvtagbench." + std::to_string(::getpid()));
    std::filesystem::create_directories(home / "data");
    {
        std::ofstream out(home / "data" / "VmBoxList.xml", std::ios::binary);
        out << "<?xml version=\"1.0\"?>\r\n<VmSystem>\r\n<VoicemailBoxes>\r\n";
        for (int i = 1; i <= n; ++i)
            out << "<VoicemailBox Id=\"" << i << "\"><Pin>1234</Pin><Name>Box " << i << "</Name></VoicemailBox>\r\n";
        out << "</VoicemailBoxes>\r\n</VmSystem>\r\n";
    }
    ::setenv("HV_HOME", home.c_str(), 1);
    for (auto _ : state) {
        hvcommon::VmBoxList list(nullptr);
        list.VmailLibInit();
        if (list.VmbFind(std::to_string(n)) < 1) state.SkipWithError("the last box was not loaded");
    }
    std::filesystem::remove_all(home);
    state.SetComplexityN(n);
}
BENCHMARK(BM_BoxListLoad)
    ->RangeMultiplier(4)
    ->Range(2500, 40000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
