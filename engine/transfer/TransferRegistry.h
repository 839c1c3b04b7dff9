#pragma once
// The transfer side's module type and call hooks.
#include "line/ModuleRegistry.h"

namespace engine {

// Transfer Call (modTransferCall.cpp).
ModuleType TransferCallModuleType();

} // namespace engine
