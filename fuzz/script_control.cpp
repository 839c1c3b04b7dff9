// The script control (vbscript::ScriptControl) in the safe subset, as a host
// runs the text of a call-flow module: the text added as code, then
// evaluated as an expression.
//
// The interpreter has no bound on the steps a script takes, so a loop without
// an end runs until the run's time-out (-timeout) ends it; the input is bounded in
// size instead (longer inputs are skipped), and scripts/fuzz.sh runs this
// target with timeouts ignored while fuzzing.
//
// Checked: CreateObject and GetObject never reach the host in the safe
// subset, and a call that fails leaves an error number.
//
// Input: the script text.
#include <vbscript/ScriptControl.h>

#include "FuzzUtil.h"

namespace {

constexpr size_t kMaxInput = 100000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    const std::string_view src(reinterpret_cast<const char*>(data), size);
    vbscript::ScriptControl sc;
    sc.SetUseSafeSubset(true);
    sc.SetCreateObject([](const std::string&) -> vbscript::Ref<vbscript::Object> {
        hvfuzz::Fail("CreateObject reached the host in the safe subset");
    });
    sc.SetGetObject([](const std::string&, const std::string&) -> vbscript::Ref<vbscript::Object> {
        hvfuzz::Fail("GetObject reached the host in the safe subset");
    });
    if (!sc.AddCode(src) && sc.Error().Number == 0) hvfuzz::Fail("AddCode failed without an error number");
    if (sc.QuitRequested()) return 0;
    sc.Error().Clear();
    (void)sc.Eval(src);
    return 0;
}
