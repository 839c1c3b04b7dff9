#include <hvbase/Paths.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace hvbase {
namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(const std::string& a, const std::string& b) {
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

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of `folder` that names `wanted` without regard to case, or "" when
// there is none. For a component in the middle of a path, folders are
// preferred over other entries of the same name.
std::string FindNoCase(const std::string& folder, const std::string& wanted, bool wantFolder) {
    std::vector<std::string> matches;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (EqualsNoCase(name, wanted)) {
            matches.push_back(std::move(name));
        }
    }
    if (matches.empty()) {
        return {};
    }
    std::sort(matches.begin(), matches.end());
    if (wantFolder) {
        for (const std::string& m : matches) {
            if (IsDirectory(JoinPath(folder, m))) {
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
    const bool absolute = !fsPath.empty() && fsPath.front() == '/';
    std::vector<std::string> parts;
    std::size_t pos = 0;
    while (pos <= fsPath.size()) {
        std::size_t next = fsPath.find('/', pos);
        if (next == std::string::npos) {
            next = fsPath.size();
        }
        std::string part = fsPath.substr(pos, next - pos);
        if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        pos = next + 1;
    }
    const bool trailing = !parts.empty() && fsPath.back() == '/';

    std::string out = absolute ? "/" : "";
    bool lost = false; // once a component is not found, the rest stays as given
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        std::string name = part;
        if (!lost && !Exists(JoinPath(out, part))) {
            std::string found;
            if (part != "..") {
                found = FindNoCase(out.empty() ? "." : out, part, i + 1 < parts.size());
            }
            if (found.empty()) {
                lost = true;
            } else {
                name = found;
            }
        }
        out = JoinPath(out, name);
    }
    if (trailing && out.back() != '/') {
        out += '/';
    }
    return out;
}

std::string ToFsPath(const std::string& designPath) {
    std::string path = designPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty() || path.front() != '/') {
        path = JoinPath(ProgramFolder(), path);
    }
    return ResolveCase(path);
}

std::string ExecutablePath() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return std::string(buf, static_cast<std::size_t>(n));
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
