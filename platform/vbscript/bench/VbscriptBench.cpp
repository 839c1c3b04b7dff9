// Loop speed of the interpreter. Each benchmark runs one script in a script
// control made for each run (parse included) and reports loop iterations a
// second:
//  - IntegerAndStringLoop: 10 million iterations of integer arithmetic, Mid
//    and a text comparison at global scope;
//  - IntegerLoop: 10 million iterations of n = (n + i * 3) Mod 1000003 at
//    global scope;
//  - StringBuilding: 10 million iterations of s = s & "ab" at global scope,
//    s starting again from "" each time it reaches 1000 characters;
//  - FunctionCalls: 10 million calls n = Add(n, 1) of a script function of
//    two arguments (Add = a + b) from a loop at global scope.
// platform/vbscript/bench/compare.sh runs the same three loops in other
// interpreters.
#include <benchmark/benchmark.h>

#include <vbscript/ScriptControl.h>

namespace {

constexpr int kIterations = 10'000'000;

// Runs code and checks that Eval(check) gives want.
void RunLoop(benchmark::State& state, const char* code, const char* check, int32_t want) {
    for (auto _ : state) {
        vbscript::ScriptControl sc;
        if (!sc.AddCode(code)) {
            state.SkipWithError(sc.Error().Description.c_str());
            return;
        }
        vbscript::Variant v = sc.Eval(check);
        if (vbscript::ToLong(v) != want) {
            state.SkipWithError("wrong result");
            return;
        }
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations() * kIterations);
}

void BM_IntegerAndStringLoop(benchmark::State& state) {
    RunLoop(state,
            "n = 0: k = 0\n"
            "For i = 1 To 10000000\n"
            "  n = (n + i * 3) Mod 1000003\n"
            "  c = Mid(\"abcdefghij\", (i Mod 10) + 1, 1)\n"
            "  If c = \"a\" Then k = k + 1\n"
            "Next\n",
            "k", kIterations / 10);
}
BENCHMARK(BM_IntegerAndStringLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_IntegerLoop(benchmark::State& state) {
    RunLoop(state,
            "n = 0\n"
            "For i = 1 To 10000000\n"
            "  n = (n + i * 3) Mod 1000003\n"
            "Next\n",
            "n", 1305);
}
BENCHMARK(BM_IntegerLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StringBuilding(benchmark::State& state) {
    RunLoop(state,
            "s = \"\": t = 0\n"
            "For i = 1 To 10000000\n"
            "  s = s & \"ab\"\n"
            "  If Len(s) >= 1000 Then t = t + Len(s): s = \"\"\n"
            "Next\n",
            "t + Len(s)", 2 * kIterations);
}
BENCHMARK(BM_StringBuilding)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FunctionCalls(benchmark::State& state) {
    RunLoop(state,
            "Function Add(a, b)\n"
            "  Add = a + b\n"
            "End Function\n"
            "n = 0\n"
            "For i = 1 To 10000000\n"
            "  n = Add(n, 1)\n"
            "Next\n",
            "n", kIterations);
}
BENCHMARK(BM_FunctionCalls)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
