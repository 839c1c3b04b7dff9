// The compiled form of a For loop's body (LoopCode.cpp).
#pragma once

#include <cmath>
#include <cstdint>

#include "Interp.h"

namespace vbscript {

// How a loop run as compiled code ended: Done (the loop is over), AfterBody
// (the first step and the rest as usual), AsUsual (the whole loop as usual
// from its check).
enum class LoopEnd { Done, AfterBody, AsUsual };

// The loop of f from its start value (an Integer or Long, in *var) run as
// compiled code where its body has some.
// (top: the loop's StepTop)
LoopEnd RunCompiled(Interp& in, ForStmt& f, Variant* var, int64_t hi, int64_t st, uint8_t top);

// Loops of fewer steps than this run as usual, as do those whose code
// failed kLoopCodeFails times.
constexpr int64_t kShortLoop = 15;
constexpr uint8_t kLoopCodeFails = 8;

// Whether the loop from c to hi by st takes fewer than kShortLoop steps.
[[gnu::always_inline]] inline bool ShortLoop(int64_t c, int64_t hi, int64_t st) {
    return st > 0 ? hi - c < kShortLoop * st : st < 0 ? c - hi < kShortLoop * -st : false;
}

// Whether a counter of type t (an Integer or a Long) steps to an Integer
// (where the sum fits one), by its loop's step top: t is at most top. A loop
// of whole numbers steps its counter in the loop's type (an Integer unless a
// bound is a Long, wide: StepTop); one to a Double end as its counter and
// step add, an Integer of an Integer counter and an Integer step
// (StepTopToDouble). The tops of loops to Double ends are even (EndIsDouble).
constexpr uint8_t StepTop(bool wide) { return wide ? vbInteger - 1 : vbLong; }
constexpr uint8_t StepTopToDouble(bool longStep) { return longStep ? 0 : vbInteger; }
[[gnu::always_inline]] inline bool StepsSmall(int32_t t, uint8_t top) { return t <= top; }
constexpr bool EndIsDouble(uint8_t top) { return (top & 1) == 0; }

// The end hi that a loop of whole counters by the whole step st compares
// with where its end is the Double end: end rounded down for a step up, up
// for a step down, so that a whole counter is past the one where it is past
// the other. False where that is beyond the Integers (small) or the Longs,
// a step past it would leave the Longs (where the usual loop's counter turns
// a Double, not an overflow), or st is 0: such a loop is one of other numbers.
[[gnu::always_inline]] inline bool WholeEnd(double end, int64_t st, bool small, int64_t& hi) {
    const double r = st > 0 ? std::floor(end) : std::ceil(end);
    const double top = small ? 32767.0 : 2147483647.0;
    if (st == 0 || !(r >= -top - 1 && r <= top)) return false;
    hi = static_cast<int64_t>(r);
    return hi + st >= INT32_MIN && hi + st <= INT32_MAX;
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
