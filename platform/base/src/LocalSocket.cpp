/*
 * Lets programs of one user talk over Unix stream sockets kept in a folder that only this user may
 * enter. The listening side prepares the folder, clears away the socket of a server that ended,
 * binds, narrows the file's mode and only then listens. The connecting side asks the kernel who
 * serves the socket before it hands the descriptor out. Failures come back as texts, and
 * descriptors opened on the way are closed first.
 */
#include <hvbase/LocalSocket.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <hvbase/Paths.h>

namespace hvbase {
namespace {

std::string Parent(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string Errno(int e) { return std::strerror(e); }

Result<void> MakeAddress(const std::string& path, sockaddr_un& addr) {
    addr = sockaddr_un{};
    addr.sun_family = AF_UNIX;
    // The path must leave room for the closing NUL: sun_path has 108 bytes on Linux, so 107 is the
    // longest that fits.
    if (path.empty() || path.size() >= sizeof addr.sun_path) return Fail("socket path too long: " + path);
    // The system calls take the path as a C string and would stop at an inner NUL, naming another
    // file than the caller's text.
    if (path.find('\0') != std::string::npos) return Fail("socket path holds a NUL byte");
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return {};
}

} // namespace

// The effective user id is part of the name, so users sharing one program folder get separate
// folders, such as temp/sockets-1000 for user 1000.
std::string SocketFolder(const std::string& programFolder) {
    return JoinPath(ResolveCase(JoinPath(programFolder, "temp")), "sockets-" + std::to_string(::geteuid()));
}

std::string SocketPath(const std::string& programFolder, const std::string& name) {
    return JoinPath(SocketFolder(programFolder), name);
}

bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters; unsigned, the bytes of UTF-8 names pass.
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) return false;
    }
    return true;
}

// Makes one level only, so the parent must exist. A folder already there is accepted, but has to
// pass the checks below.
Result<void> MakePrivateFolder(const std::string& folder) {
    if (folder.empty()) return Fail("no folder given for the socket");
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return Fail("cannot make the folder " + folder + ": " + Errno(errno));
    struct stat st {};
    // lstat does not follow links, so a symbolic link to a folder fails the next test.
    if (::lstat(folder.c_str(), &st) != 0) return Fail("cannot read the folder " + folder + ": " + Errno(errno));
    if (!S_ISDIR(st.st_mode)) return Fail(folder + " is not a folder");
    if (st.st_uid != ::geteuid()) return Fail(folder + " belongs to another user");
    // Also clears set-id and sticky bits, such as a set-group-id bit inherited from the parent
    // (02700).
    if ((st.st_mode & 07777) != 0700 && ::chmod(folder.c_str(), 0700) != 0)
        return Fail("cannot make " + folder + " private: " + Errno(errno));
    return {};
}

bool PeerUid(int fd, uid_t& uid) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return false;
    uid = cred.uid;
    return true;
}

LocalListener::~LocalListener() { Close(); }

// Starts with Close, so a failed call leaves the listener closed even if it was serving before.
// The path is checked before any folder is made.
Result<void> LocalListener::Listen(const std::string& path, int backlog) {
    Close();
    sockaddr_un addr{};
    if (auto made = MakeAddress(path, addr); !made) return made;
    const std::string folder = Parent(path);
    const std::string above = Parent(folder);
    if (!above.empty() && !EnsureFolder(above)) return Fail("cannot make the folder " + above);
    if (auto made = MakePrivateFolder(folder); !made) return made;

    // What is already there: a socket of a server that ended is replaced; one
    // that answers, or anything that is not a socket, stays.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) return Fail(path + " exists and is not a socket");
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (probe < 0) return Fail("socket: " + Errno(errno));
        // Connecting shows whether somebody listens: success means a live server, ECONNREFUSED a
        // leftover file, ENOENT that the file has gone since the lstat.
        const int rc = ::connect(probe, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
        // Saved at once, because close may overwrite errno.
        const int e = errno;
        ::close(probe);
        if (rc == 0) return Fail("another program already serves " + path);
        if (e != ECONNREFUSED && e != ENOENT) return Fail("cannot tell whether " + path + " is served: " + Errno(e));
        if (e == ECONNREFUSED && ::unlink(path.c_str()) != 0 && errno != ENOENT)
            return Fail("cannot remove the old socket " + path + ": " + Errno(errno));
    }

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Fail("socket: " + Errno(errno));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        const int e = errno;
        ::close(fd);
        return Fail("bind " + path + ": " + Errno(e));
    }
    // The folder keeps everybody else out; the file's own mode says so too.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || ::chmod(path.c_str(), 0600) != 0) {
        const int e = errno;
        ::close(fd);
        return Fail("cannot make " + path + " owner-only: " + Errno(e));
    }
    // Until this call connections are refused, so no client gets in before the mode is 0600.
    if (::listen(fd, backlog) != 0) {
        const int e = errno;
        ::close(fd);
        ::unlink(path.c_str());
        return Fail("listen " + path + ": " + Errno(e));
    }
    fd_ = fd;
    path_ = path;
    // Device and inode identify the file made here, so that Close can tell it from one that later
    // takes the same path.
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    return {};
}

// Waits again when a signal interrupts it; other failures return -1 with errno set. nonBlocking
// applies to the new connection, not to this wait. The caller owns the descriptor.
int LocalListener::Accept(bool nonBlocking) const {
    if (fd_ < 0) {
        errno = EBADF;
        return -1;
    }
    for (;;) {
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0));
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

void LocalListener::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!path_.empty()) {
        struct stat st {};
        // Once fd_ is closed, a new server may already have replaced the file; the path is removed
        // only while it still names this listener's own socket.
        if (::lstat(path_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_dev == dev_ && st.st_ino == ino_)
            ::unlink(path_.c_str());
    }
    path_.clear();
}

// On success the caller owns the connected descriptor, which blocks.
Result<int> ConnectLocal(const std::string& path, uid_t uid) {
    sockaddr_un addr{};
    if (auto made = MakeAddress(path, addr); !made) return Fail(made.error());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Fail("socket: " + Errno(errno));
    int rc;
    do {
        rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int e = errno;
        ::close(fd);
        return Fail("No program serves " + path + " (" + Errno(e) + ")");
    }
    uid_t peer = 0;
    // Checked before a byte is sent; a user id that cannot be read is treated as a wrong one.
    if (!PeerUid(fd, peer) || peer != uid) {
        ::close(fd);
        return Fail("The program serving " + path + " runs as another user");
    }
    return fd;
}

Result<int> ConnectLocal(const std::string& path) { return ConnectLocal(path, ::geteuid()); }

} // namespace hvbase
