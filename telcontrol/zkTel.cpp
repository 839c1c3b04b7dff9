// The telephony control library. Its only exported symbol is the factory;
// everything else the library holds stays inside it (hidden visibility and
// the version script zkTel.map).
//
// The control itself is not built yet, so the factory has no control to
// give whatever interface version the host asks for; the engine then falls
// back to its own "not available" control.
#include <zktel/DzkTel.h>

extern "C" __attribute__((visibility("default"))) zktel::DzkTel* zkTelCreate(std::int32_t interfaceVersion) {
    (void)interfaceVersion;
    return nullptr;
}
