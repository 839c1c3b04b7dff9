#include "modules/BuiltInModules.h"

namespace engine {

void RegisterBuiltInModules(ModuleRegistry& registry) {
#define HV_REGISTER_MODULE_TYPE(fn) registry.Register(fn());
    HV_BUILT_IN_MODULE_TYPES(HV_REGISTER_MODULE_TYPE)
#undef HV_REGISTER_MODULE_TYPE
}

} // namespace engine
