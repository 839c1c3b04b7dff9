/*
 * Finds the program's folder by cutting the executable's path at its last slash, keeping "/" for
 * the root.
 */
#include <hvwin/Module.h>

#include <hvbase/Paths.h>

namespace hvwin {

std::string GetModuleFileName() { return hvbase::ExecutablePath(); }

std::string GetModuleFolder() {
    std::string exe = GetModuleFileName();
    std::size_t slash = exe.find_last_of('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

} // namespace hvwin
