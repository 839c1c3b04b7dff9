// Interim path layer (see engine/interim/README.txt).
#include "HvPaths.h"

#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace hv {

std::string ExecutablePath()
{
    char buf[4096];
    // readlink adds no terminator, so the string is built from the returned length; a failure
    // gives an empty path.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string ExecutableName()
{
    const std::string p = ExecutablePath();
    // Without a slash rfind gives npos, and npos + 1 is 0, so the whole text is returned.
    return p.substr(p.rfind('/') + 1);
}

std::string ProgramFolder()
{
    if (const char* home = std::getenv("HV_HOME"); home && *home) {
        std::string h = home;
        while (h.size() > 1 && h.back() == '/') h.pop_back();
        return h;
    }
    const std::string p = ExecutablePath();
    return p.substr(0, p.rfind('/'));
}

// Puts one slash at the joint: "/a/" and "/b" give "/a/b". If one side is empty, the other comes
// back unchanged.
std::string JoinPath(const std::string& base, const std::string& name)
{
    if (base.empty()) return name;
    if (name.empty()) return base;
    return (base.back() == '/' ? base : base + "/") + (name.front() == '/' ? name.substr(1) : name);
}

// Turns backslashes into slashes, places relative paths under ProgramFolder, then rebuilds the
// path in out with the spelling found on disk. With HV_HOME=/opt/x and an existing /opt/x/data,
// "DATA\New.txt" gives /opt/x/data/New.txt even if that file does not exist yet.
std::string ToFsPath(const std::string& designPath)
{
    std::string p = designPath;
    for (auto& c : p)
        if (c == '\\') c = '/';
    if (p.empty() || p.front() != '/') p = JoinPath(ProgramFolder(), p);
    // Resolve each component's case against what exists.
    std::string out;
    size_t i = 1;
    bool missing = false;
    while (i <= p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        std::string comp = p.substr(i, j - i);
        if (!comp.empty() && !missing) {
            const std::string dir = out.empty() ? "/" : out;
            struct stat st {};
            // An exact match wins; the folder is searched only when that spelling is absent.
            if (::stat((out + "/" + comp).c_str(), &st) != 0) {
                std::string found;
                if (DIR* d = ::opendir(dir.c_str())) {
                    while (dirent* e = ::readdir(d)) {
                        std::string n = e->d_name;
                        if (n.size() != comp.size()) continue;
                        bool same = true;
                        for (size_t k = 0; k < n.size() && same; ++k)
                            same = std::tolower(static_cast<unsigned char>(n[k])) ==
                                   std::tolower(static_cast<unsigned char>(comp[k]));
                        // The order of readdir is unspecified, so taking the lowest name in byte
                        // order makes the choice repeatable when several differ only in case.
                        if (same && (found.empty() || n < found)) found = n;
                    }
                    ::closedir(d);
                }
                // Nothing can be matched below a component that does not exist, so the rest keeps
                // the caller's spelling.
                if (found.empty()) missing = true;
                else comp = found;
            }
        }
        if (!comp.empty()) out += "/" + comp;
        else if (j == p.size() && j > i - 1 && p.back() == '/') out += "/";
        i = j + 1;
    }
    if (!p.empty() && p.back() == '/' && (out.empty() || out.back() != '/')) out += "/";
    return out.empty() ? "/" : out;
}

std::string TempFolder() { return ToFsPath("temp"); }
std::string LogFolder() { return ToFsPath("log"); }

bool EnsureFolder(const std::string& fsPath)
{
    std::string cur;
    size_t i = 0;
    while (i <= fsPath.size()) {
        size_t j = fsPath.find('/', i);
        if (j == std::string::npos) j = fsPath.size();
        cur = fsPath.substr(0, j);
        // Parents come first, "/a" before "/a/b". The result is ignored because the folder may
        // already exist; the stat at the end decides.
        if (!cur.empty()) ::mkdir(cur.c_str(), 0755);
        i = j + 1;
    }
    struct stat st {};
    return ::stat(fsPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace hv
