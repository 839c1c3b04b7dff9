/*
 * Asks the file system that holds a path for its space and turns the block counts into bytes, or
 * fails with the path and the system's reason.
 */
#include <hvwin/Disk.h>

#include <cerrno>
#include <cstring>
#include <sys/statvfs.h>

namespace hvwin {

hvbase::Result<DiskSpace> GetDiskFreeSpaceEx(const std::string& path) {
    DiskSpace space;
    struct statvfs st {};
    int rc;
    do {
        rc = ::statvfs(path.c_str(), &st);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) return hvbase::Fail(path + ": " + std::strerror(errno));
    // The block counts are in f_frsize units; f_bsize stands in when that is zero.
    std::uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    space.freeBytesAvailable = static_cast<std::uint64_t>(st.f_bavail) * unit;
    space.totalBytes = static_cast<std::uint64_t>(st.f_blocks) * unit;
    space.totalFreeBytes = static_cast<std::uint64_t>(st.f_bfree) * unit;
    return space;
}

} // namespace hvwin
