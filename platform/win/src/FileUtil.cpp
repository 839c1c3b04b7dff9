/*
 * Does file work with plain POSIX calls, handing failures back as errno values with 0 for success,
 * and compares text without regard to ASCII case. The atomic write builds on the helpers here: the
 * target's folder and base name give the temporary file's name, the umask reader gives a new
 * file's permissions, and the write loop fills the file before it is flushed and renamed. Nothing
 * is kept between calls.
 */
#include "FileUtil.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hvwin::detail {

int ReadWholeFile(const std::string& path, std::string& out);

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// write() may take only part of the data, so what it took is cut off the front and the rest is
// offered again.
int WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

std::string BaseOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

int CompareNoCase(std::string_view a, std::string_view b) {
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as unsigned bytes, so that a byte above 127 sorts after the ASCII letters even
        // where char is signed.
        unsigned char ca = static_cast<unsigned char>(Lower(a[i]));
        unsigned char cb = static_cast<unsigned char>(Lower(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    // After a common prefix the shorter text comes first: "Ab" is before "abc".
    return a.size() < b.size() ? -1 : 1;
}

int ReadWholeFile(const std::string& path, std::string& out) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            out.clear();
            return e;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return 0;
}

int ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& out, struct stat& st) {
    out.clear();
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    int err = 0;
    // Checked on the open descriptor, so that the answer is about the very file read below, even
    // if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        err = errno;
    } else if (!S_ISREG(st.st_mode)) {
        err = EINVAL;
    } else if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        err = EFBIG;
    } else {
        out.resize(static_cast<std::size_t>(st.st_size));
        std::size_t used = 0;
        // The size from fstat is only a first guess; reading goes on until read() returns 0. With
        // maxBytes 10 and a 10-byte file, the full buffer grows to 11: a read of 0 accepts the
        // file, while an eleventh byte fills the buffer, which can then grow no more.
        for (;;) {
            // One byte more than the bound: a file that grew past it is refused too.
            if (used == out.size()) out.resize(std::min(out.size() + 65536, maxBytes + 1));
            if (used == out.size()) {
                err = EFBIG;
                break;
            }
            const ssize_t n = ::read(fd, out.data() + used, out.size() - used);
            if (n < 0) {
                if (errno == EINTR) continue;
                err = errno;
                break;
            }
            if (n == 0) break;
            used += static_cast<std::size_t>(n);
        }
        out.resize(used);
        if (err == 0 && used > maxBytes) err = EFBIG;
    }
    ::close(fd);
    if (err != 0) out.clear();
    return err;
}

// "/a/b" gives "/a", "/a" gives "/" and "a" gives ".".
std::string FolderOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

} // namespace hvwin::detail

namespace hvwin {

mode_t CurrentUmask() {
    std::string status;
    if (detail::ReadWholeFile("/proc/self/status", status) == 0) {
        // The leading line feed ties the match to the start of a line; it is counted in the 7
        // characters skipped before the octal number.
        std::size_t at = status.find("\nUmask:");
        if (at != std::string::npos) {
            return static_cast<mode_t>(std::strtoul(status.c_str() + at + 7, nullptr, 8)) & 0777;
        }
    }
    return 022;
}

int WriteFileAtomically(const std::string& path, std::string_view data) {
    using namespace detail;
    // Write through a symbolic link to the file it names.
    std::string target = path;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    // Fills `st` again, now for the resolved target, whose mode is copied below.
    bool existed = ::stat(target.c_str(), &st) == 0;

    // rename() cannot cross file systems, hence the same folder. "/x/a.ini" gives
    // "/x/.a.ini.XXXXXX", and mkostemp replaces the six X's in place.
    std::string tmp = FolderOf(target) + "/." + BaseOf(target) + ".XXXXXX";
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    int err = 0;
    mode_t mode;
    if (existed) {
        mode = st.st_mode & 07777;
    } else {
        // A new file gets the permissions open() would give it under the umask.
        mode = 0666 & ~CurrentUmask();
    }
    // mkostemp creates the file for its owner alone, and fchmod does not apply the umask, so the
    // full mode is set here.
    if (::fchmod(fd, mode) != 0) err = errno;
    if (err == 0) err = WriteAll(fd, data);
    // Flushed before the rename; otherwise a crash could leave the new name on data that never
    // reached the disk.
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(tmp.c_str(), target.c_str()) != 0) err = errno;
    if (err != 0) ::unlink(tmp.c_str());
    return err;
}

} // namespace hvwin

namespace hvwin::detail {

int MakeFolders(const std::string& path) {
    if (path.empty()) return 0;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    std::string parent = FolderOf(path);
    if (parent != path && parent != "." && parent != "/") {
        int e = MakeFolders(parent);
        if (e != 0) return e;
    }
    // EEXIST is no failure: another process may have made the folder since the stat above.
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return errno;
    return 0;
}

} // namespace hvwin::detail
