// The three settings of when a region gets its native code that the region
// tests check a script under: at its first run (from its ops' general code),
// at its second (from the code kept for the kinds its first run met) and never.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "NativeCode.h"

namespace native_starts {

// Expects printed(code) to be out under each setting; the setting is
// restored after.
template <class Print>
void ExpectAtEveryStart(Print printed, const char* code, const char* out) {
    unsigned& runs = vbscript::NativeAfterDefault();
    const unsigned was = runs;
    for (unsigned after : {1u, 2u, 0u}) {
        runs = after;
        EXPECT_EQ(printed(code), out) << "native code at run " << after;
    }
    runs = was;
}

} // namespace native_starts
