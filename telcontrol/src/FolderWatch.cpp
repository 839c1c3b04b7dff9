#include "FolderWatch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <linux/magic.h>

#include <cerrno>
#include <cstring>

#include <hvbase/Paths.h>
#include <hvbase/Text.h>

namespace zktel {

namespace {

// What changes a watched folder's names: one renamed in or out, deleted or
// created, its status changed; and the folder itself deleted or moved. Enough
// for a folder on the way to a file.
constexpr std::uint32_t kNamesMask = IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ATTRIB | IN_CREATE | IN_DELETE_SELF |
    IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;
// The folder a file sits in: also its files written (and closed, or still open).
constexpr std::uint32_t kFilesMask = kNamesMask | IN_CLOSE_WRITE | IN_MODIFY;

// File systems whose every change goes through this kernel, so that a
// watch sees it.
bool LocalFileSystem(const std::string& folder) {
    struct statfs fs {};
    if (::statfs(folder.c_str(), &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC: // ext2, ext3 and ext4 alike
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
    case OVERLAYFS_SUPER_MAGIC: return true;
    default: return false;
    }
}

} // namespace

FolderWatch::FolderWatch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FolderWatch::~FolderWatch() {
    if (fd_ >= 0) ::close(fd_);
}

std::uint64_t FolderWatch::Changes() {
    if (fd_ < 0) return changes_;
    alignas(struct inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break; // EAGAIN: nothing (more) queued
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                ++changes_; // notices were lost: anything may have changed
                continue;
            }
            auto folder = folders_.find(event->wd);
            if (folder == folders_.end()) continue; // a watch given back
            if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
                Drop(folder, (event->mask & IN_IGNORED) != 0);
                ++changes_;
                continue;
            }
            if (event->len == 0) continue; // the folder's own status
            const std::string name = hvbase::Lower(std::string_view(event->name, ::strnlen(event->name, event->len)));
            if (folder->second.names.count(name) != 0) ++changes_;
        }
    }
    return changes_;
}

bool FolderWatch::Watch(const std::string& designPath, Holds& holds) {
    if (fd_ < 0) return false;
    const std::string path = hvbase::ToFsPath(designPath);
    if (path.empty() || path.front() != '/') return false; // relative to a current folder
    const std::size_t first = holds.size();
    auto refuse = [&] {
        Holds added(holds.begin() + static_cast<std::ptrdiff_t>(first), holds.end());
        holds.resize(first);
        Release(added);
        return false;
    };
    // Each folder is watched before the name in it is looked at, so that a
    // change after the look-up is a notice.
    std::string folder = "/";
    for (std::size_t pos = 1; pos < path.size();) {
        std::size_t next = path.find('/', pos);
        if (next == std::string::npos) next = path.size();
        const std::string part = path.substr(pos, next - pos);
        pos = next + 1;
        if (part.empty()) continue;
        if (part == "..") return refuse();
        // Only the last folder's files are read; a folder on the way needs its names only.
        const bool last = pos >= path.size();
        const int wd = WatchFolder(folder, last);
        if (wd < 0) return refuse();
        Folder& watched = folders_[wd];
        Hold hold{wd, watched.serial, hvbase::Lower(std::string_view(part.data(), part.size()))};
        ++watched.holds;
        ++watched.names[hold.name];
        holds.push_back(std::move(hold));

        const std::string child = hvbase::JoinPath(folder, part);
        struct stat st {};
        if (::lstat(child.c_str(), &st) != 0) {
            if (errno == ENOENT || errno == ENOTDIR) break; // watched for its appearance
            return refuse();
        }
        if (S_ISLNK(st.st_mode)) return refuse();
        // A file with another name can be written through that one.
        if (last && S_ISREG(st.st_mode) && st.st_nlink > 1) return refuse();
        if (!S_ISDIR(st.st_mode)) break;
        folder = child;
    }
    return true;
}

int FolderWatch::WatchFolder(const std::string& path, bool files) {
    auto known = byPath_.find(path);
    if (known != byPath_.end()) {
        Folder& folder = folders_[known->second];
        if (!files || folder.files) return known->second;
        // Watched for its names so far: its files from now on too (the same watch).
        if (::inotify_add_watch(fd_, path.c_str(), kFilesMask | IN_MASK_ADD) != known->second) return -1;
        folder.files = true;
        return known->second;
    }
    if (!LocalFileSystem(path)) return -1;
    const int wd = ::inotify_add_watch(fd_, path.c_str(), files ? kFilesMask : kNamesMask);
    if (wd < 0) return -1;
    // The same folder under another path (a bind mount): its notices are
    // the other path's, which this one cannot tell apart.
    if (folders_.count(wd) != 0) return -1;
    Folder& folder = folders_[wd];
    folder.path = path;
    folder.serial = ++serial_;
    folder.files = files;
    byPath_.emplace(path, wd);
    return wd;
}

bool FolderWatch::Alive(const Holds& holds) const {
    for (const Hold& hold : holds) {
        auto folder = folders_.find(hold.wd);
        if (folder == folders_.end() || folder->second.serial != hold.serial) return false;
    }
    return true;
}

void FolderWatch::Release(Holds& holds) {
    for (const Hold& hold : holds) {
        auto folder = folders_.find(hold.wd);
        if (folder == folders_.end() || folder->second.serial != hold.serial) continue;
        auto name = folder->second.names.find(hold.name);
        if (name != folder->second.names.end() && --name->second == 0) folder->second.names.erase(name);
        if (--folder->second.holds == 0) Drop(folder, false);
    }
    holds.clear();
}

void FolderWatch::Drop(std::unordered_map<int, Folder>::iterator folder, bool removedByKernel) {
    if (!removedByKernel) ::inotify_rm_watch(fd_, folder->first);
    auto path = byPath_.find(folder->second.path);
    if (path != byPath_.end() && path->second == folder->first) byPath_.erase(path);
    folders_.erase(folder);
}

} // namespace zktel
