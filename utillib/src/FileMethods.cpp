// File, folder and drive methods. The file system's root is the one drive
// ("C"); folder deletion works through descriptors opened without following
// links, so that it never leaves the folder it was named.
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "Dispatch.h"
#include <hvbase/Paths.h>
#include <hvwin/Disk.h>
#include <vbrt/Strings.h>

namespace sidekit {

namespace {

bool IsDir(const std::string& fs) {
    struct stat st {};
    return !fs.empty() && stat(fs.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Canonical(const std::string& path) {
    char* r = realpath(path.c_str(), nullptr);
    if (!r) return {};
    std::string s(r);
    std::free(r);
    return s;
}

// A text with its trailing blanks removed gains a separator when it has none
// at its end; otherwise it stays exactly as it was.
void AddBackslash(std::string& text) {
    std::string t = vbrt::RTrim(text);
    if (!EndsWithSeparator(t)) text = t + SeparatorOf(t);
}

// An absolute path: one that begins at the root ("/" or a single "\"); a
// relative path or a network path (\\server\share) is not one.
bool IsRooted(const std::string& p) {
    if (p.empty()) return false;
    if (p[0] == '/') return true;
    return p[0] == '\\' && (p.size() == 1 || p[1] != '\\');
}

Variant CheckDir(Call& c) {
    std::string p = c.S(0);
    if (!IsRooted(p)) return Variant::Bool(false);
    if (!EndsWithSeparator(p)) {
        p += SeparatorOf(p);
        c.WriteBack(0, Variant::String(p));
    }
    bool created = false;
    for (size_t i = 1; i < p.size(); ++i) {
        if (p[i] != '\\' && p[i] != '/') continue;
        const std::string fs = FsPath(p.substr(0, i + 1));
        if (IsDir(fs)) continue;
        if (mkdir(fs.c_str(), 0777) != 0) break; // the result so far
        created = true;
    }
    return Variant::Bool(created);
}

Variant DirExist(Call& c) {
    std::string p = c.S(0);
    if (!EndsWithSeparator(p)) {
        p += SeparatorOf(p);
        c.WriteBack(0, Variant::String(p));
    }
    return Variant::Bool(IsDir(FsPath(p)));
}

// Empties the folder open at `fd` (closed here): files and links are
// removed, never followed; subfolders are emptied and removed. Entries that
// cannot be removed stay, and so do the folders above them.
void EmptyFolder(int fd, int depth) {
    DIR* d = fdopendir(fd);
    if (!d) {
        close(fd);
        return;
    }
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    for (const std::string& n : names) {
        struct stat st {};
        if (fstatat(fd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (depth >= 200) continue;
            // A folder we own that is not open to us is opened up first, as a
            // read-only file loses its attribute before it is deleted.
            if (st.st_uid == geteuid() && (st.st_mode & S_IRWXU) != S_IRWXU)
                fchmodat(fd, n.c_str(), st.st_mode | S_IRWXU, 0);
            int sub = openat(fd, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0) EmptyFolder(sub, depth + 1);
            unlinkat(fd, n.c_str(), AT_REMOVEDIR);
        } else {
            unlinkat(fd, n.c_str(), 0);
        }
    }
    closedir(d);
}

std::string HomeFolder() {
    if (const char* h = std::getenv("HOME"); h && *h) return Canonical(h);
    if (passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir) return Canonical(pw->pw_dir);
    return {};
}

Variant KillDir(Call& c) {
    std::string p = c.S(0);
    if (p.empty()) return {};
    AddBackslash(p);
    c.WriteBack(0, Variant::String(p));
    std::string fs = FsPath(p);
    while (fs.size() > 1 && fs.back() == '/') fs.pop_back();
    struct stat st {};
    if (lstat(fs.c_str(), &st) != 0) return {};
    if (S_ISLNK(st.st_mode)) {
        Log("utlib KillDir: " + fs + " is a link: nothing deleted");
        return {};
    }
    if (!S_ISDIR(st.st_mode)) return {};
    const std::string real = Canonical(fs);
    if (real.empty() || real == "/" || real == HomeFolder()) {
        Log("utlib KillDir: refused to delete " + fs);
        return {};
    }
    int fd = open(fs.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {};
    EmptyFolder(fd, 0);
    rmdir(fs.c_str());
    return {};
}

// Depth first, names in byte order, on the root's own file system only, no
// link followed; the name matches without regard to case.
std::string SearchTree(const std::string& folder, const std::string& name, dev_t dev, int depth) {
    DIR* d = opendir(folder.c_str());
    if (!d) return {};
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    std::vector<std::string> subs;
    for (const std::string& n : names) {
        const std::string full = hvbase::JoinPath(folder, n);
        struct stat st {};
        if (lstat(full.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (st.st_dev == dev) subs.push_back(full);
        } else if (strcasecmp(n.c_str(), name.c_str()) == 0) {
            return full;
        }
    }
    if (depth >= 64) return {};
    for (const std::string& s : subs)
        if (std::string r = SearchTree(s, name, dev, depth + 1); !r.empty()) return r;
    return {};
}

Variant FindFile(Call& c) {
    try {
        const std::string name = c.S(0);
        std::string root = c.S(1);
        // A drive letter names the one drive, the root.
        if ((root.size() == 2 || (root.size() == 3 && (root[2] == '\\' || root[2] == '/'))) && root[1] == ':' &&
            std::isalpha(static_cast<unsigned char>(root[0])))
            root = "/";
        root = FsPath(root);
        struct stat st {};
        if (name.empty() || name.find('/') != std::string::npos || stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return Variant::String("");
        return Variant::String(SearchTree(root, name, st.st_dev, 0));
    } catch (const vbscript::ScriptError& e) {
        return Variant::String(std::to_string(e.number) + " / " + e.description);
    } catch (const std::exception& e) {
        return Variant::String("5 / " + std::string(e.what()));
    }
}

Variant GetFileName(Call& c) {
    const std::string p = c.S(0);
    size_t i = p.find_last_of("\\/");
    return Variant::String(i == std::string::npos ? p : p.substr(i + 1));
}

// Every name is its own short form here: the path as given when it names
// something, empty when it does not.
Variant GetShortFileName(Call& c) {
    const std::string p = c.S(0);
    struct stat st {};
    if (p.empty() || stat(FsPath(p).c_str(), &st) != 0) return Variant::String("");
    return Variant::String(p);
}

std::string PercentEncode(const std::string& s) {
    std::string r;
    for (unsigned char ch : s) {
        if (std::isalnum(ch) || ch == '/' || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
            r += static_cast<char>(ch);
        } else {
            char b[4];
            std::snprintf(b, sizeof b, "%%%02X", ch);
            r += b;
        }
    }
    return r;
}

// Moves a file or folder into the user's trash (the desktop's recycle bin),
// with the record of where it came from. False when it cannot.
bool MoveToTrash(const std::string& full) {
    std::string data;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/')
        data = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        data = std::string(h) + "/.local/share";
    else
        return false;
    const std::string trash = data + "/Trash";
    if (!hvbase::EnsureFolder(trash + "/files") || !hvbase::EnsureFolder(trash + "/info")) return false;
    const std::string base = full.substr(full.find_last_of('/') + 1);
    for (int k = 1; k < 1000; ++k) {
        const std::string name = k == 1 ? base : base + "." + std::to_string(k);
        const std::string info = trash + "/info/" + name + ".trashinfo";
        int fd = open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        char when[32];
        std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &tm);
        const std::string text =
            "[Trash Info]\nPath=" + PercentEncode(Canonical(full)) + "\nDeletionDate=" + when + "\n";
        bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        close(fd);
        if (ok && rename(full.c_str(), (trash + "/files/" + name).c_str()) == 0) return true;
        unlink(info.c_str());
        return false;
    }
    return false;
}

Variant SendFileToRecycleBin(Call& c) {
    const std::string given = c.S(0);
    const std::string fs = FsPath(given);
    const size_t slash = fs.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : fs.substr(0, slash));
    const std::string pattern = slash == std::string::npos ? fs : fs.substr(slash + 1);
    if (pattern.empty()) return {};
    DIR* d = opendir(folder.c_str());
    if (!d) return {};
    std::vector<std::string> matches;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != ".." && fnmatch(pattern.c_str(), n.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0)
            matches.push_back(n);
    }
    closedir(d);
    std::sort(matches.begin(), matches.end());
    auto tail = [](const std::string& s) { return s.size() <= 4 ? s : s.substr(s.size() - 4); };
    if (matches.empty() || tail(matches[0]) != tail(given)) return {};
    for (const std::string& n : matches)
        if (!MoveToTrash(hvbase::JoinPath(folder, n))) Log("utlib SendFileToRecycleBin: could not move " + n);
    return {};
}

// The one drive: the root file system, letter C.
bool IsTheDrive(const std::string& letter) { return vbrt::UCase(letter) == "C"; }

Variant DriveCapacity(Call& c) {
    if (!IsTheDrive(c.S(0))) return Variant::String("");
    const auto s = hvwin::GetDiskFreeSpaceEx("/");
    if (!s) return Variant::String("");
    return Variant::String(std::to_string(s.value().totalBytes));
}

Variant DriveSerialNumber(Call& c) {
    struct statvfs v {};
    if (!IsTheDrive(c.S(0)) || statvfs("/", &v) != 0) return Variant::String("");
    return Variant::String(std::to_string(static_cast<int32_t>(static_cast<uint32_t>(v.f_fsid))));
}

// Free space beyond what a 32-bit number holds reads as its largest value.
Variant DriveFreeSpace(Call& c) {
    if (!IsTheDrive(c.S(0))) return Variant::Long(0);
    const auto s = hvwin::GetDiskFreeSpaceEx("/");
    if (!s) return Variant::Long(0);
    return Variant::Long(static_cast<int32_t>(std::min<uint64_t>(s.value().totalFreeBytes, INT32_MAX)));
}

Variant DriveShareName(Call&) { return Variant::String(""); }

// The drive collection holds no CD-ROM drive.
Variant CdOnDrive(Call&) { return Variant::String(""); }

Variant OpenCdTray(Call&) { return Unavailable("OpenCdTray", "there is no CD audio device to open"); }
Variant CloseCdTray(Call&) { return Unavailable("CloseCdTray", "there is no CD audio device to close"); }

// Compacts the database (a SQLite file, as the system's queue databases are)
// into a new file beside it, then copies the compacted pages back through
// the database's own locking: a database in use refuses, and the file stays
// as it was.
Variant CompactRepairDB(Call& c) {
    const std::string src = FsPath(c.S(0));
    struct stat st {};
    if (src.empty() || stat(src.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Variant::Bool(false);
    std::string tmp = src + ".compact-XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) return Variant::Bool(false);
    close(fd);
    bool ok = false;
    sqlite3* db = nullptr;
    sqlite3* copy = nullptr;
    if (sqlite3_open_v2(src.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        char* q = sqlite3_mprintf("VACUUM INTO %Q", tmp.c_str());
        ok = sqlite3_exec(db, q, nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_free(q);
        if (ok) ok = sqlite3_open_v2(tmp.c_str(), &copy, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
        if (ok) {
            sqlite3_backup* b = sqlite3_backup_init(db, "main", copy, "main");
            ok = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
            if (b) sqlite3_backup_finish(b);
        }
    }
    if (copy) sqlite3_close(copy);
    if (db) sqlite3_close(db);
    unlink(tmp.c_str());
    return Variant::Bool(ok);
}

} // namespace

void AddFileMethods(Table& t) {
    const Variant c = Variant::String("C");
    t.push_back({"CheckDir", {Req(T::Str)}, CheckDir});
    t.push_back({"DirExist", {Req(T::Str)}, DirExist});
    t.push_back({"KillDir", {Req(T::Str)}, KillDir});
    t.push_back({"FindFile", {Req(T::Str), Opt(T::Str, Variant::String("C:"))}, FindFile});
    t.push_back({"GetFileName", {Req(T::Str)}, GetFileName});
    t.push_back({"GetShortFileName", {Req(T::Str)}, GetShortFileName});
    t.push_back({"SendFileToRecycleBin", {Req(T::Str)}, SendFileToRecycleBin});
    t.push_back({"DriveCapacity", {Opt(T::Str, c)}, DriveCapacity});
    t.push_back({"DriveSerialNumber", {Opt(T::Str, c)}, DriveSerialNumber});
    t.push_back({"DriveFreeSpace", {Opt(T::Str, c)}, DriveFreeSpace});
    t.push_back({"DriveShareName", {Opt(T::Str, c)}, DriveShareName});
    t.push_back({"CdOnDrive", {Opt(T::Str, Variant::String(""))}, CdOnDrive});
    t.push_back({"OpenCdTray", {}, OpenCdTray});
    t.push_back({"CloseCdTray", {}, CloseCdTray});
    t.push_back({"CompactRepairDB", {Req(T::Str), Opt(T::Str, Variant::String(""))}, CompactRepairDB});
}

} // namespace sidekit
