// Number functions (NumFunc.cpp): a function whose body only assigns
// number expressions (its own variables, literals, the constants of its
// unit's top level, operators, And, Or, Xor, Not, the built-ins of one
// number and calls of functions) to its own variables and its value, with
// Ifs, Do loops, For loops of a counter of its own and Exit Function,
// compiled once into register operations: its variables are
// registers of a window of one register stack, and a call of a number
// function (itself or another) binds the arguments' values into the
// callee's new window and goes on in the callee's operations, without a
// frame, a Variant or a native call of its own.
//
// Such a run reads only the registers of its windows and changes nothing
// outside them: where anything is not what the operations take (an operand
// that is no Integer, Long, Double or Boolean (a Boolean in arithmetic and
// comparisons is the Integer -1 or 0), an Empty variable read, an overflow
// of Long, a zero divisor, a callee's name that means no number function,
// no room for a call at the interpreter's depth limit or on the register
// stack) the whole run is thrown away and the call is made as usual, which
// computes the same or raises its error where the usual rules do.
#pragma once

#include <cstdint>

#include "Code.h"

namespace vbscript {

struct NumFn;

// Times a function's number runs may give up before its calls no longer try
// them.
constexpr uint32_t kNumMisses = 64;

// The register of a parameter whose argument is an array (one of
// ProcCode::numArrays): of this type, its value the address of the caller's
// variable holding the array, which the run's element reads read. (A run
// stores into no variable: the array stays as it is while the run reads it,
// so that a ByVal parameter's copy reads as the variable does.)
constexpr int32_t kArrayReg = vbArray;

// Sets code's numFn (and numWrites) where its body is a number function, once
// it is linked; p is its procedure.
void FindNumberBody(const Proc& p, ProcCode& code);

// Whether the call n may run code's number function: its arguments read
// variables and literals only (so that the call made as usual after all
// reads them again as the first time), and no parameter the body assigns
// is bound to the caller's variable.
bool NumberCallSite(const CodeExpr& n, const ProcCode& code);

// Whether a call now may try code's number function.
[[gnu::always_inline]] inline bool NumberTried(const ProcCode& code) { return code.numTried; }
// A run of code's number function given up, or not tried for an argument.
[[gnu::always_inline]] inline void NumberMissed(ProcCode& code) {
    if (++code.numMisses >= kNumMisses) code.numTried = false;
}
// A usual call of it begun after a run gave up, or ended.
inline void UsualBegun(ProcCode& code) {
    ++code.numUsual;
    code.numTried = false;
}
inline void UsualEnded(ProcCode& code) {
    code.numTried = --code.numUsual == 0 && code.numFn && code.numMisses < kNumMisses;
}

// The registers a run takes its arguments in (the first of the thread's
// register stack; constinit: its uses need not check for a dynamic
// initialization of it).
extern constinit thread_local FastR* tNumRegs;
FastR* NewNumberStack();
[[gnu::always_inline]] inline FastR* NumberArgs() {
    FastR* r = tNumRegs;
    return r ? r : NewNumberStack();
}

// Runs fn on the values of its parameters in regs (NumberArgs()): true with
// its value in out, false where it gave up. bools: a parameter is a Boolean.
bool RunNumberCode(Interp* in, const NumFn* fn, FastR* regs, FastR& out, bool bools);

// The same for code's number function, each parameter an Integer, Long,
// Double or Boolean, a run that gave up counted among its misses. The call
// must have room (Interp::CallRoom).
[[gnu::always_inline]] inline bool RunNumberFunction(Interp& in, ProcCode& code, FastR* regs, FastR& out, bool bools) {
    if (bools ? RunNumberCode(&in, code.numFn.get(), regs, out, true) : code.numRun(&in, code.numFn.get(), regs, out))
        return true;
    NumberMissed(code);
    return false;
}

} // namespace vbscript
