#pragma once
// The VB error number a call raises, 0 when it raises none.

#include <vbrt/Error.h>

template <class F>
int errorOf(F&& f) {
    try {
        f();
    } catch (const vbrt::VbError& e) {
        return e.number();
    }
    return 0;
}
