#pragma once
// Space on the file system that holds a path.

#include <cstdint>
#include <string>

#include <hvbase/Result.h>

namespace hvwin {

struct DiskSpace {
    std::uint64_t freeBytesAvailable = 0; // free to the calling user
    std::uint64_t totalBytes = 0;
    std::uint64_t totalFreeBytes = 0; // free, including space kept for the administrator
};

// The space, or the reason when the path cannot be examined.
hvbase::Result<DiskSpace> GetDiskFreeSpaceEx(const std::string& path);

} // namespace hvwin
