#pragma once
// The dial-out side's module types, line states and call hooks.
#include "line/ModuleRegistry.h"

namespace engine {

// Phone Message and Pager Message (modPhoneMessage.cpp, modPagerMessage.cpp).
ModuleType PhoneMessageModuleType();
ModuleType PagerMessageModuleType();

} // namespace engine
