// The compiled form of a For loop's body (LoopCode.cpp).
#pragma once

#include <cstdint>

#include "Interp.h"

namespace vbscript {

// How a loop run as compiled code ended: Done (the loop is over), AfterBody
// (the first step and the rest as usual), AsUsual (the whole loop as usual
// from its check).
enum class LoopEnd { Done, AfterBody, AsUsual };

// The loop of f from its start value (an Integer or Long, in *var) run as
// compiled code where its body has some.
LoopEnd RunCompiled(Interp& in, ForStmt& f, Variant* var, int64_t hi, int64_t st, bool wide);

// Loops of fewer steps than this run as usual, as do those whose code
// failed kLoopCodeFails times.
constexpr int64_t kShortLoop = 15;
constexpr uint8_t kLoopCodeFails = 8;

// Whether the loop from c to hi by st takes fewer than kShortLoop steps.
[[gnu::always_inline]] inline bool ShortLoop(int64_t c, int64_t hi, int64_t st) {
    return st > 0 ? hi - c < kShortLoop * st : st < 0 ? c - hi < kShortLoop * -st : false;
}

// Whether RunCompiled may run f's loop from c (to hi, step st) as compiled
// code: a loop long enough whose body has compiled, or has not been tried.
// A number region leaves such a loop's start to it, which runs the loops it
// takes faster.
[[gnu::always_inline]] inline bool CompiledMayRun(const ForStmt& f, int64_t c, int64_t hi, int64_t st) {
    if (f.codeFails >= kLoopCodeFails || (!f.code && f.codeFails)) return false;
    return !(st >= 0 ? c > hi : c < hi) && !ShortLoop(c, hi, st);
}

} // namespace vbscript
