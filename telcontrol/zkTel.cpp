// The telephony control library. Its only exported symbol is the factory;
// everything else the library holds stays inside it (hidden visibility and
// the version script zkTel.map).
//
// The control cannot yet open lines, answer and drop calls, so the factory
// gives no control whatever interface version the host asks for; the engine
// then keeps its own "not available" control. kControlReady switches it on.
#include <zktel/DzkTel.h>

#include "Control.h"

namespace {
constexpr bool kControlReady = false;
}

extern "C" __attribute__((visibility("default"))) zktel::DzkTel* zkTelCreate(std::int32_t interfaceVersion) {
    if (!kControlReady || interfaceVersion != zktel::kInterfaceVersion) return nullptr;
    return new zktel::Control();
}
