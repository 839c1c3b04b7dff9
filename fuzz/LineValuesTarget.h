// The frame of the targets that hand a line's values to one of the engine's
// readers of a module text (rv_substitution, vbscript_quoting, sql_binding):
// the engine line started once, the input cut into its parts, and a reading
// of the template made with the line given one pair of values or another.
//
// Input: the template, 0x00, the caller's name, 0x00, the value of $RV[a].
// Each target is one source file that includes this header once: it defines
// the target's LLVMFuzzerInitialize.
#pragma once

#include <string>
#include <utility>

#include "EngineLine.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    hvfuzz::StartEngineLine(argc, argv);
    return 0;
}

namespace hvfuzz {

struct LineValues {
    std::string tmpl; // the module text read
    std::string name; // the caller's name
    std::string a; // the value of $RV[a]
};

inline LineValues ReadLineValues(const uint8_t* data, size_t size) {
    const auto parts = SplitInput(data, size, 3);
    return {std::string(parts[0]), std::string(parts[1]), std::string(parts[2])};
}

// What `read` (called with the engine) gives with the line holding these
// values.
template <class Read>
auto ReadWith(const std::string& name, const std::string& a, Read&& read) {
    HvEngine& e = Engine();
    SetValues(e, name, a);
    return read(e);
}

// The reading with the input's values, and with harmless ones of the same
// shape (Harmless; a value `keepsNumber` holds a plain number is kept).
template <class Read>
auto ReadRealAndHarmless(const LineValues& in, bool (*keepsNumber)(const std::string&), Read&& read) {
    auto real = ReadWith(in.name, in.a, read);
    auto harmless = ReadWith(Harmless(in.name, keepsNumber && keepsNumber(in.name)),
                             Harmless(in.a, keepsNumber && keepsNumber(in.a)), read);
    return std::pair{std::move(real), std::move(harmless)};
}

} // namespace hvfuzz
