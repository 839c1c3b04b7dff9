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

} // namespace vbscript
