#pragma once
// Space on the file system that holds a path.

#include <cstdint>
#include <string>

namespace hvwin {

struct DiskSpace {
    std::uint64_t freeBytesAvailable = 0; // free to the calling user
    std::uint64_t totalBytes = 0;
    std::uint64_t totalFreeBytes = 0; // free, including space kept for the administrator
};

// False, with `error` set, when the path cannot be examined.
bool GetDiskFreeSpaceEx(const std::string& path, DiskSpace& space, std::string* error = nullptr);

} // namespace hvwin
