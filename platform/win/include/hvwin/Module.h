#pragma once
// The running program's own file.

#include <string>

namespace hvwin {

// The full path of the running executable ("" when it cannot be found).
std::string GetModuleFileName();

// The folder holding the running executable, without a trailing '/'
// ("" when it cannot be found).
std::string GetModuleFolder();

} // namespace hvwin
