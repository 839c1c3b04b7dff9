// Native code of regions (NativeCode.cpp): a region's ops written as x86-64
// machine code that works on the same registers, slots, names, loops and
// arrays as RunRegion's threaded code and runs in its place, without the
// decoding and the jumps from op to op. Each op does what its threaded code
// does for the kinds of operands it meets (those its code was kept for
// first, where it was); where an op cannot go on (its threaded code would
// leave the region for its statement) or is an Exit, the native code returns
// the op's index and the region leaves there as its threaded code would.
// Built where HV_VBSCRIPT_JIT is on (x86-64 Linux); elsewhere no region has
// native code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "NumOps.h"

namespace vbscript {

struct LoopState;

// The state a region's native code runs on, as RunRegion has it.
struct NativeFrame {
    char* R;
    Variant* const* slots;
    const Variant* const* V;
    Variant* const* W;
    RegionArray* arrays;
    LoopState* loops;
    const NumProg* p;
    Interp* in;
    FastR* callArgs; // found at the first call, as RunRegion does
    FastR out; // a call's value
};

// A region's machine code (its memory unmapped as it is freed).
class NativeCode;

// The times a region's native code may be written: each but the last takes
// the variables kept in registers (NumProg::homes) to be of the kinds they
// are as it is written (Integers or Longs, Doubles) as its runs begin, and a
// run where they are not leaves it for the code written again.
constexpr uint8_t kNativeBuilds = 4;

// Whether p's region is to have native code now: its runs (counted here)
// reached the number the interpreter's nativeAfter gives (0: never), and
// its code was written fewer than kNativeBuilds times.
bool NativeDue(const NumProg& p, unsigned after);

// The native code of region p from its ops' current code and its homes'
// kinds (in its registers), null where one of its ops has no native form
// (the region keeps its threaded code for good).
std::shared_ptr<NativeCode> CompileRegion(const NumProg& p);

// Runs c on f from the region's first op: the index of the op where the
// region leaves, or the count of its ops where its homes are not of the
// kinds c takes them to be (nothing done: its threaded code is to run).
size_t RunNative(const NativeCode& c, NativeFrame& f);

// The number of runs before a region gets native code that a new
// interpreter takes (Interp::nativeAfter): HV_VBSCRIPT_NATIVE where the
// environment has it (read once), else 1 (each region at its first run); 0
// none. The tests set it.
unsigned& NativeAfterDefault();

// The regions given native code so far (all interpreters).
uint64_t NativeRegionsBuilt();

} // namespace vbscript
