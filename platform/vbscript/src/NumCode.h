// Number programs (NumCode.cpp): an expression of a compiled body whose
// nodes are all numbers read in place (slots, names, literals, elements of
// arrays) and operators on them, flattened into a short list of register
// operations run in one loop; and regions, loops whose statements are all
// such expressions stored, For steps and jumps, as one such list.
#pragma once

#include <cstdint>
#include <memory>

#include "Code.h"

namespace vbscript {

// n's number program, null where n has none or would not gain by one (a
// node whose number path is one operator on leaves does the same in one
// call).
std::shared_ptr<NumProg> BuildNumProg(const CodeExpr& n);

// The number path of a Builtin node calling a built-in of one number (Sqr,
// Abs, Int, Fix, Sgn, CDbl, CLng, Round, Exp, Log, Sin, Cos, Tan, Atn) whose
// argument has one: the built-in computed where the name means it and the
// argument is a number; null for any other node.
CodeExpr::IntFn NumBuiltinFor(const CodeExpr& n);

// The same for a built-in over texts or arrays whose value is a number
// (Len, Asc, AscW, InStr, UBound, LBound; TextNumbers.cpp): its value where
// the name means it and its arguments, read where they are, are of the
// kinds it takes as they are (a text, Empty for one, an array); null for
// any other node.
CodeExpr::IntFn TextBuiltinFor(const CodeExpr& n);

// The number path of a comparison (a Bin node of =, <>, <, >, <=, >=) of
// texts, each side Mid's part of a text or a value read in place: its
// Boolean where both are texts (bytes compared, no part made); null for a
// node whose sides are of other kinds.
CodeExpr::IntFn TextCompareFor(const CodeExpr& n);

// Whether a Builtin node m calls Mid from a number (and of a number of
// characters) that have number paths, whose part InPlace.h's TextPart finds.
bool MidOfNumbersNode(const CodeExpr& m);

// The value of p's expression as a number (as the nodes' number paths give
// it: an Integer, Long, Double or Boolean), t 0 where an operand is of
// another kind or the result is not computed here (an overflow of Long, a
// zero divisor, a result beyond the Double's range), which the nodes' value
// functions then compute. slots: the frame's slots.
FastR RunNumProg(Interp& in, Variant* const* slots, const NumProg& p);

// Where p's expression gave none: its node's own number path, to take the
// value in its place; gaveUp set once that has happened so often that the
// node is to keep its own path from here.
CodeExpr::IntFn NumProgMissed(const NumProg& p, bool& gaveUp);

// Whether p's expression costs fewer instructions as its program than on
// its nodes' own number paths, for the kinds of operands its last run met
// (its registers still hold them): a program's run has a fixed cost (its
// entry, its checks, its return) and loads each variable into a register,
// where an operator's own path reads its operands in place; an operator on
// two Integers or Longs costs about as much either way, one with a Double
// and a built-in of one number cost less in the program.
bool NumProgPays(const NumProg& p);

// A region of a body's ops (a loop) whose statements are all number
// stores, element stores and jumps on comparisons of numbers, as one
// program: its start op (at pc) made a Region op. Where a statement meets
// an operand of another kind (or any case its code does not take), the
// region ends there and that statement runs as usual. A call of a name
// that unit declares as a function (unit may be null) is a call of a
// number function (NumFunc.h) within it, which the region runs on its
// arguments' registers where the name means one when it runs.
void BuildRegions(ProcCode& code, const Unit* unit);

// Runs the region starting at pc: the op to go on with, pc itself where
// that op is to run as usual. Nothing in a region raises or runs code.
size_t RunRegion(CodeRunner& r, Interp& in, Variant* const* slots, LoopState* loops, const NumProg& p, size_t pc);

// What the usual ops do with p's region after it ran (forLoop: it starts
// at a For loop's check): go on entering it; rest it, its loop's steps
// going past its start until the loop begins again (which reaches it as
// WakeRegion says); or give it up for good. A region rests where its runs
// gained nothing too often in a row (they left before doing much of its
// loop's body, on an operand of another kind each time, say).
enum class RegionNext : uint8_t { Enter, Rest, GiveUp };
RegionNext AfterRegion(const NumProg& p, bool forLoop);

// Whether p's region rests.
bool RegionResting(const NumProg& p);

// A resting region reached again (its loop begun again): whether to enter
// it again, false where it rested too often in a row to be tried again.
bool WakeRegion(const NumProg& p);

} // namespace vbscript
