// What it costs to make an engine object: the construction and destruction of
// one HvEngine with a recording fake telephony control (hvtesting::FakeZkTel)
// and the program's speech control, not started, and the same with every one of its
// 2,001 line records and 500 device records reached, which is what every
// engine paid when the tables were built whole.
#include <engine/HvEngine.h>
#include <hvtesting/FakeZkTel.h>
#include <hvtts/ReduVoda.h>
#include <zktel/DzkTel.h>

#include <benchmark/benchmark.h>

#include <memory>

using namespace engine;

namespace {

void BM_EngineConstruction(benchmark::State& state) {
    for (auto _ : state) {
        HvEngine engine(std::make_unique<hvtesting::FakeZkTel>(), std::make_unique<hvtts::ReduVoda>());
        benchmark::DoNotOptimize(&engine);
    }
}
BENCHMARK(BM_EngineConstruction)->Unit(benchmark::kMillisecond);

void BM_EngineConstructionWithEveryRecordReached(benchmark::State& state) {
    for (auto _ : state) {
        HvEngine engine(std::make_unique<hvtesting::FakeZkTel>(), std::make_unique<hvtts::ReduVoda>());
        for (int line = 0; line <= kMaxLineId; ++line) benchmark::DoNotOptimize(&engine.lineState[line]);
        for (int dev = 0; dev < kMaxIvrDevices; ++dev) benchmark::DoNotOptimize(&engine.ivrDevState[dev]);
    }
}
BENCHMARK(BM_EngineConstructionWithEveryRecordReached)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
