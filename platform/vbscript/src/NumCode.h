// Number programs (NumCode.cpp): an expression of a compiled body whose
// nodes are all numbers read in place (slots, names, literals, elements of
// arrays) and operators on them, flattened into a short list of register
// operations run in one loop.
#pragma once

#include <cstdint>
#include <memory>

#include "Code.h"

namespace vbscript {

// n's number program, null where n has none or would not gain by one (a
// node whose number path is one operator on leaves does the same in one
// call).
std::shared_ptr<NumProg> BuildNumProg(const CodeExpr& n);

// The value of p's expression as a number (as the nodes' number paths give
// it: an Integer, Long, Double or Boolean), t 0 where an operand is of
// another kind or the result is not computed here (an overflow of Long, a
// zero divisor, a result beyond the Double's range), which the nodes' value
// functions then compute. slots: the frame's slots.
FastR RunNumProg(Interp& in, Variant* const* slots, const NumProg& p);

} // namespace vbscript
