#include <hvwin/Disk.h>

#include <cerrno>
#include <cstring>
#include <sys/statvfs.h>

namespace hvwin {

bool GetDiskFreeSpaceEx(const std::string& path, DiskSpace& space, std::string* error) {
    space = DiskSpace{};
    struct statvfs st {};
    int rc;
    do {
        rc = ::statvfs(path.c_str(), &st);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        if (error) *error = path + ": " + std::strerror(errno);
        return false;
    }
    std::uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    space.freeBytesAvailable = static_cast<std::uint64_t>(st.f_bavail) * unit;
    space.totalBytes = static_cast<std::uint64_t>(st.f_blocks) * unit;
    space.totalFreeBytes = static_cast<std::uint64_t>(st.f_bfree) * unit;
    if (error) error->clear();
    return true;
}

} // namespace hvwin
