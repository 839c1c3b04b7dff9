// Loop speed of the interpreter. Each benchmark runs one script in a script
// control made for each run (parse included) and reports the iterations of
// its innermost loop (or its calls) a second. IntegerAndStringLoop: 10
// million iterations of integer arithmetic, Mid and a text comparison at
// global scope. The others run the scripts of bench/loops (NAME.vbs), which
// bench/compare.sh runs beside the same loops written for other
// interpreters; each ends by echoing its result, which is checked:
//  - IntegerLoop (int): 10 million iterations of n = (n + i * 3) Mod 1000003
//    at global scope;
//  - StringBuilding (str): 10 million iterations of s = s & "ab" at global
//    scope, s starting again from "" each time it reaches 1000 characters;
//  - FunctionCalls (call): 10 million calls n = Add(n, 1) of a script
//    function of two arguments (Add = a + b) from a loop at global scope;
//  - BubbleSort (sort): a function with locals fills an array of 3000
//    numbers and sorts it by exchanging neighbours (4.5 million comparisons);
//  - Recursion (fib): Fib(30), a function of an If/Else calling itself twice
//    (2.7 million calls);
//  - DoubleWhile (double): 5 million rounds of x = x + (i * 0.5) / (i + 1.5)
//    in a While loop at global scope;
//  - ClassMembers (class): 1 million rounds of c.Add 3 and c.Value = c.Value
//    - 1 on an object of a script class (a method, a Property Get and a
//    Property Let each round);
//  - Dictionary (dict): 2 million rounds of d.Exists(k) and d(k) over 1000
//    text keys of a Scripting.Dictionary;
//  - StringBuiltins (text): 300,000 rounds of InStr, Mid, UCase, Replace,
//    Split and Join of a sentence of 43 characters;
//  - LocalCalls (local): 5 million calls n = AddOne(n) of a function with
//    one local variable from a loop at global scope.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include <vbscript/Dictionary.h>
#include <vbscript/ScriptControl.h>

namespace {

constexpr int kIterations = 10'000'000;

// WScript.Echo of the loop scripts: the text echoed.
class Echo : public vbscript::Object {
public:
    std::string TypeName() const override { return "WScript"; }
    vbscript::Variant Invoke(const vbscript::MemberName& name, vbscript::InvokeKind, vbscript::ArgList& args) override {
        if (name.lower != "echo" || args.size() != 1) vbscript::Raise(438);
        text += vbscript::DisplayString(*args[0]);
        return {};
    }
    std::string text;
};

// Runs code and checks that Eval(check) gives want.
void RunCode(benchmark::State& state, const char* code, const char* check, int32_t want) {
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

// Runs bench/loops/NAME.vbs and checks what it echoed; items: the
// iterations of one run.
void RunLoop(benchmark::State& state, const char* name, const char* want, int64_t items) {
    std::ifstream in(std::string(VBSCRIPT_LOOPS_DIR "/") + name + ".vbs");
    std::stringstream code;
    code << in.rdbuf();
    if (!in) {
        state.SkipWithError("no script");
        return;
    }
    for (auto _ : state) {
        vbscript::ScriptControl sc;
        sc.SetCreateObject([](const std::string& progId) {
            return progId == "Scripting.Dictionary" ? vbscript::NewDictionary() : vbscript::Ref<vbscript::Object>();
        });
        vbscript::Ref<Echo> echo(new Echo);
        sc.AddObject("WScript", echo);
        if (!sc.AddCode(code.str())) {
            state.SkipWithError(sc.Error().Description.c_str());
            return;
        }
        if (echo->text != want) {
            state.SkipWithError(("wrong result " + echo->text).c_str());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * items);
}

void BM_IntegerAndStringLoop(benchmark::State& state) {
    RunCode(state,
            "n = 0: k = 0\n"
            "For i = 1 To 10000000\n"
            "  n = (n + i * 3) Mod 1000003\n"
            "  c = Mid(\"abcdefghij\", (i Mod 10) + 1, 1)\n"
            "  If c = \"a\" Then k = k + 1\n"
            "Next\n",
            "k", kIterations / 10);
}
BENCHMARK(BM_IntegerAndStringLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

#define HV_LOOP(Name, file, want, items)                                                                               \
    void BM_##Name(benchmark::State& state) { RunLoop(state, file, want, items); }                                     \
    BENCHMARK(BM_##Name)->Unit(benchmark::kMillisecond)->Iterations(3)

HV_LOOP(IntegerLoop, "int", "1305", kIterations);
HV_LOOP(StringBuilding, "str", "20000000", kIterations);
HV_LOOP(FunctionCalls, "call", "10000000", kIterations);
HV_LOOP(BubbleSort, "sort", "65540", 3000 * 2999 / 2);
HV_LOOP(Recursion, "fib", "832040", 2692537);
HV_LOOP(DoubleWhile, "double", "2499988", 5'000'000);
HV_LOOP(ClassMembers, "class", "2000000", 1'000'000);
HV_LOOP(Dictionary, "dict", "999000000", 2'000'000);
HV_LOOP(StringBuiltins, "text", "21300000", 300'000);
HV_LOOP(LocalCalls, "local", "5000000", 5'000'000);

} // namespace

BENCHMARK_MAIN();
