#include "hvwin/Module.h"

#include <climits>
#include <unistd.h>

namespace win {

std::string GetModuleFileName() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return std::string(buf, static_cast<std::size_t>(n));
}

std::string GetModuleFolder() {
    std::string exe = GetModuleFileName();
    std::size_t slash = exe.find_last_of('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

} // namespace win
