#include <hvbase/Paths.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace hvbase {
namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// The names of recently read folders, so that looking up one name after the
// other in a folder of sounds does not read the folder every time. An entry
// is used only while the folder (by device and inode) has the change and
// modification times it had when it was read, and is kept only when it was
// read well after the folder's last modification: a file system's clock ticks
// coarsely, and a name added in the same tick as the reading would not move
// the modification time away from the one kept.
class FolderCache {
public:
    // The entries of `folder` that equal `wanted` without regard to case, in
    // byte order; false when the folder cannot be read.
    // `known` is the folder's stat when the caller has it already.
    bool Matches(const std::string& folder, const struct stat* known, std::string_view wanted,
                 std::vector<std::string>& out) {
        struct stat st {};
        if (known != nullptr) {
            st = *known;
        } else if (::stat(folder.c_str(), &st) != 0) {
            return false;
        }
        if (!S_ISDIR(st.st_mode)) {
            return false;
        }
        {
            std::lock_guard<std::mutex> lock(mu_);
            auto it = entries_.find(folder);
            if (it != entries_.end()) {
                Entry& e = it->second;
                if (e.dev == st.st_dev && e.ino == st.st_ino && SameTime(e.mtime, st.st_mtim) &&
                    SameTime(e.ctime, st.st_ctim)) {
                    e.used = ++tick_;
                    Collect(e.names, wanted, out);
                    return true;
                }
                entries_.erase(it);
            }
        }
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        std::vector<std::string> names;
        if (!ReadFolder(folder, names)) {
            return false;
        }
        Collect(names, wanted, out);
        if (Settled(st, now)) {
            std::lock_guard<std::mutex> lock(mu_);
            if (entries_.size() >= kMaxFolders) {
                auto oldest = entries_.begin();
                for (auto it = entries_.begin(); it != entries_.end(); ++it) {
                    if (it->second.used < oldest->second.used) {
                        oldest = it;
                    }
                }
                entries_.erase(oldest);
            }
            Entry& e = entries_[folder];
            e.dev = st.st_dev;
            e.ino = st.st_ino;
            e.mtime = st.st_mtim;
            e.ctime = st.st_ctim;
            e.used = ++tick_;
            e.names = std::move(names);
        }
        return true;
    }

    // Whether a folder with this status, read now, is kept.
    static bool Settled(const struct stat& st, const timespec& now) {
        return st.st_mtim.tv_sec + kSettledSeconds < now.tv_sec;
    }

private:
    static constexpr std::size_t kMaxFolders = 64;
    static constexpr time_t kSettledSeconds = 2;

    struct Entry {
        dev_t dev = 0;
        ino_t ino = 0;
        timespec mtime{};
        timespec ctime{};
        std::uint64_t used = 0;
        std::vector<std::string> names; // byte order
    };

    static bool ReadFolder(const std::string& folder, std::vector<std::string>& names) {
        DIR* dir = ::opendir(folder.c_str());
        if (dir == nullptr) {
            return false;
        }
        while (const dirent* d = ::readdir(dir)) {
            const char* n = d->d_name;
            if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) {
                continue;
            }
            names.emplace_back(n);
        }
        ::closedir(dir);
        std::sort(names.begin(), names.end());
        return true;
    }

    static void Collect(const std::vector<std::string>& names, std::string_view wanted, std::vector<std::string>& out) {
        for (const std::string& n : names) {
            if (EqualsNoCase(n, wanted)) {
                out.push_back(n);
            }
        }
    }

    std::mutex mu_;
    std::unordered_map<std::string, Entry> entries_;
    std::uint64_t tick_ = 0;
};

FolderCache& Folders() {
    static FolderCache cache;
    return cache;
}

// The entry of `folder` that names `wanted` without regard to case, or "" when
// there is none. For a component in the middle of a path, folders are
// preferred over other entries of the same name.
// `folderStat` is the folder's stat when known; `foundStat` (when wanted and
// the match is a folder) gets the match's.
std::string FindNoCase(const std::string& folder, const struct stat* folderStat, std::string_view wanted,
                       bool wantFolder, struct stat* foundStat = nullptr, bool* foundIsFolder = nullptr) {
    std::vector<std::string> matches;
    if (!Folders().Matches(folder, folderStat, wanted, matches) || matches.empty()) {
        return {};
    }
    if (wantFolder) {
        struct stat st {};
        for (const std::string& m : matches) {
            if (::stat(JoinPath(folder, m).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                if (foundStat != nullptr) {
                    *foundStat = st;
                    *foundIsFolder = true;
                }
                return m;
            }
        }
    }
    return matches.front();
}

std::string StripTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::string SubFolder(const char* name) { return ResolveCase(JoinPath(ProgramFolder(), name)); }

// A design path with `/` separators, taken relative to `home` when relative;
// `home` is the program folder, asked for on first need.
std::string Slashed(const std::string& designPath, std::string& home) {
    std::string path = designPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty() || path.front() != '/') {
        if (home.empty()) {
            home = ProgramFolder();
        }
        path = JoinPath(home, path);
    }
    return path;
}

bool IsOrdinaryFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The path without empty and "." components and without a trailing
// separator; `count` is the number of its components.
std::string CleanPath(const std::string& fsPath, std::size_t& count) {
    const bool absolute = !fsPath.empty() && fsPath.front() == '/';
    std::string clean;
    clean.reserve(fsPath.size() + 1);
    if (absolute) {
        clean += '/';
    }
    count = 0;
    for (std::size_t pos = 0; pos <= fsPath.size();) {
        std::size_t next = fsPath.find('/', pos);
        if (next == std::string::npos) {
            next = fsPath.size();
        }
        const std::string_view part(fsPath.data() + pos, next - pos);
        if (!part.empty() && part != ".") {
            if (!clean.empty() && clean.back() != '/') {
                clean += '/';
            }
            clean += part;
            ++count;
        }
        pos = next + 1;
    }
    return clean;
}

// Mostly a path's folder is spelt as it is on the disk, and only the last
// name is missing or spelt in another case: every component before it then
// exists as given. True when that is so, with the path in `out` (the last
// name as the disk spells it, or as given when it is not there).
bool ResolveLastName(const std::string& clean, std::size_t count, std::string& out) {
    struct stat st {};
    const std::size_t lastSlash = clean.rfind('/');
    const std::string_view last = std::string_view(clean).substr(lastSlash == std::string::npos ? 0 : lastSlash + 1);
    if (count > 1 && last != "..") {
        std::string parent = clean.substr(0, lastSlash == 0 ? 1 : lastSlash);
        if (::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            const std::string found = FindNoCase(parent, &st, last, false);
            out = found.empty() ? clean : JoinPath(parent, found);
            return true;
        }
    }

    return false;
}

// The path resolved one component at a time from the root; once a
// component is not found, the rest stays as given.
std::string ResolveEachComponent(const std::string& clean, std::size_t count) {
    const bool absolute = !clean.empty() && clean.front() == '/';
    struct stat st {};
    std::string out = absolute ? "/" : "";
    out.reserve(clean.size() + 1);
    bool lost = false; // once a component is not found, the rest stays as given
    struct stat folderSt {};
    bool folderKnown = false; // folderSt is the stat of the folder `out` names
    std::size_t index = 0;
    for (std::size_t pos = absolute ? 1 : 0; pos < clean.size(); ++index) {
        std::size_t next = clean.find('/', pos);
        if (next == std::string::npos) {
            next = clean.size();
        }
        const std::string_view part(clean.data() + pos, next - pos);
        pos = next + 1;
        const std::size_t before = out.size();
        if (!out.empty() && out.back() != '/') {
            out += '/';
        }
        out += part;
        if (lost) {
            continue;
        }
        if (::lstat(out.c_str(), &st) == 0) {
            folderKnown = S_ISDIR(st.st_mode); // not a link: its stat is this
            if (folderKnown) {
                folderSt = st;
            }
            continue;
        }
        std::string found;
        if (part != "..") {
            out.resize(before);
            bool foundIsFolder = false;
            found = FindNoCase(out.empty() ? std::string(".") : out, folderKnown ? &folderSt : nullptr, part,
                               index + 1 < count, &folderSt, &foundIsFolder);
            folderKnown = foundIsFolder;
            if (!out.empty() && out.back() != '/') {
                out += '/';
            }
            out += found.empty() ? part : std::string_view(found);
        }
        if (found.empty()) {
            lost = true;
        }
    }
    return out;
}

} // namespace

std::string JoinPath(const std::string& base, const std::string& name) {
    if (base.empty()) {
        return name;
    }
    if (name.empty()) {
        return base;
    }
    std::string out = base;
    while (out.size() > 1 && out.back() == '/') {
        out.pop_back();
    }
    std::size_t start = 0;
    while (start < name.size() && name[start] == '/') {
        ++start;
    }
    if (out.back() != '/') {
        out += '/';
    }
    out.append(name, start, std::string::npos);
    return out;
}

std::string ResolveCase(const std::string& fsPath) {
    std::size_t count = 0;
    std::string clean = CleanPath(fsPath, count);
    if (count == 0) {
        return clean;
    }
    const bool trailing = fsPath.back() == '/';
    auto finish = [trailing](std::string path) {
        if (trailing && path.back() != '/') {
            path += '/';
        }
        return path;
    };

    // Mostly the path is spelt as it is on the disk.
    struct stat st {};
    if (::lstat(clean.c_str(), &st) == 0) {
        return finish(std::move(clean));
    }
    // Else mostly only its last name is missing or spelt in another case.
    if (std::string out; ResolveLastName(clean, count, out)) {
        return finish(std::move(out));
    }

    // One component at a time from the root.
    return finish(ResolveEachComponent(clean, count));
}

std::string ToFsPath(const std::string& designPath) {
    std::string home;
    return ResolveCase(Slashed(designPath, home));
}

bool StatFsPath(const std::string& designPath, struct stat& st) {
    std::string home;
    const std::string path = Slashed(designPath, home);
    // Separators doubled and "." components name what their cleaned form
    // names, so the path as given is tried first.
    if (::stat(path.c_str(), &st) == 0) {
        return true;
    }
    return ::stat(ResolveCase(path).c_str(), &st) == 0;
}

int FirstFile(const std::vector<std::string>& designPaths) {
    struct Folder {
        std::string path;
        bool listed = false; // a folder whose kept names may be used
        struct stat st {};
    };
    std::vector<Folder> folders; // the parents seen, in the order met
    std::string home;
    std::vector<std::string> matches;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    for (std::size_t i = 0; i < designPaths.size(); ++i) {
        if (designPaths[i].empty()) {
            continue;
        }
        const std::string path = Slashed(designPaths[i], home);
        const std::size_t slash = path.rfind('/');
        const std::string_view last = std::string_view(path).substr(slash + 1);
        // The parent as its own path: a name ending in a separator, ".", ".."
        // or beneath a parent spelt otherwise than given goes the long way.
        std::string parent = path.substr(0, slash == 0 ? 1 : slash);
        auto known = std::find_if(folders.begin(), folders.end(), [&](const Folder& f) { return f.path == parent; });
        if (known == folders.end() || !known->listed || last.empty() || last == "." || last == "..") {
            if (IsOrdinaryFile(path)) {
                return static_cast<int>(i);
            }
            if (known == folders.end() && !last.empty() && last != "." && last != "..") {
                Folder f;
                f.path = std::move(parent);
                f.listed =
                    ::stat(f.path.c_str(), &f.st) == 0 && S_ISDIR(f.st.st_mode) && FolderCache::Settled(f.st, now);
                folders.push_back(std::move(f));
                known = folders.end() - 1;
            }
            if (known == folders.end() || !known->listed) {
                if (IsOrdinaryFile(ResolveCase(path))) {
                    return static_cast<int>(i);
                }
                continue;
            }
            // The exact name is not there (or is not a file); its case
            // variants are looked up in the names of the folder.
        }
        matches.clear();
        if (!Folders().Matches(known->path, &known->st, last, matches)) {
            known->listed = false;
            if (IsOrdinaryFile(ResolveCase(path))) {
                return static_cast<int>(i);
            }
            continue;
        }
        if (matches.empty()) {
            continue;
        }
        // An exact name wins, else the first in byte order.
        auto exact = std::find(matches.begin(), matches.end(), last);
        const std::string& name = exact != matches.end() ? *exact : matches.front();
        if (IsOrdinaryFile(JoinPath(known->path, name))) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string ExecutablePath() {
    // A process's executable does not change: read once.
    static const std::string path = [] {
        char buf[PATH_MAX];
        const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
        return n <= 0 ? std::string() : std::string(buf, static_cast<std::size_t>(n));
    }();
    return path;
}

std::string ExecutableName() {
    const std::string exe = ExecutablePath();
    const std::size_t slash = exe.rfind('/');
    return slash == std::string::npos ? exe : exe.substr(slash + 1);
}

std::string ProgramFolder() {
    const char* home = std::getenv("HV_HOME");
    if (home != nullptr && *home != '\0') {
        return StripTrailingSlashes(home);
    }
    const std::string exe = ExecutablePath();
    const std::size_t slash = exe.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

std::string DataFolder() { return SubFolder("data"); }
std::string ScriptsFolder() { return SubFolder("Scripts"); }
std::string SystemFolder() { return SubFolder("system"); }
std::string TempFolder() { return SubFolder("temp"); }
std::string LogFolder() { return SubFolder("log"); }

bool EnsureFolder(const std::string& fsPath) {
    if (fsPath.empty()) {
        return false;
    }
    const std::string path = ResolveCase(fsPath);
    std::error_code ec;
    fs::create_directories(path, ec);
    return IsDirectory(path);
}

} // namespace hvbase
