// Interim file-backed registry store (see engine/interim/README.txt): one
// text file per root, a line per value: key path, TAB, value name, TAB, data.
// A key with no value is a line with an empty name marked by a single TAB.
#include "hvwin/Registry.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>

namespace win {
namespace {

// The content of one root file in memory. Calls load a fresh copy, and those that change it save
// it back, so nothing is cached in between. keys lists a path even when it holds no values.
struct Store {
    std::set<std::string> keys;                                  // lower-case paths
    std::map<std::string, std::map<std::string, std::string>> v; // key -> lower name -> data
    // The lookup key is the key path, a TAB and the lower-case name, so two keys can spell the
    // same value name differently.
    std::map<std::string, std::string> spelling;                 // lower name -> spelt name
};

// Held through a whole public call, so threads of this process cannot overwrite each other's
// changes between load and save. It also guards g_open and g_next.
std::mutex g_mutex;
std::map<RegHandle, std::pair<RegRoot, std::string>> g_open;
// Starts at 1 because 0 means no key; a number is not handed out again after closing.
RegHandle g_next = 1;

std::string Lower(std::string s)
{
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The current user's file lies under XDG_CONFIG_HOME or $HOME/.config, the machine's under
// HV_HOME. mkdir makes one level at a time, so parents must come first.
std::string RootFile(RegRoot root)
{
    std::string base;
    if (root == RegRoot::CurrentUser) {
        const char* x = std::getenv("XDG_CONFIG_HOME");
        if (x && *x) base = x;
        else {
            const char* h = std::getenv("HOME");
            base = std::string(h ? h : "/tmp") + "/.config";
        }
        ::mkdir(base.c_str(), 0700);
        base += "/Osterby";
        ::mkdir(base.c_str(), 0700);
        base += "/Halvern";
        ::mkdir(base.c_str(), 0700);
        return base + "/registry.txt";
    }
    const char* home = std::getenv("HV_HOME");
    base = std::string(home && *home ? home : ".") + "/data";
    ::mkdir(base.c_str(), 0700);
    return base + "/registry.txt";
}

Store Load(RegRoot root)
{
    Store s;
    std::ifstream in(RootFile(root), std::ios::binary);
    std::string line;
    // Only the first two TABs split a line, so data may hold further ones. A line with a single
    // TAB records just the key, and a line without one is skipped.
    while (std::getline(in, line)) {
        const auto t1 = line.find('\t');
        if (t1 == std::string::npos) continue;
        const auto t2 = line.find('\t', t1 + 1);
        const std::string key = line.substr(0, t1);
        s.keys.insert(key);
        if (t2 == std::string::npos) continue;
        const std::string name = line.substr(t1 + 1, t2 - t1 - 1);
        s.v[key][Lower(name)] = line.substr(t2 + 1);
        s.spelling[key + "\t" + Lower(name)] = name;
    }
    return s;
}

// Needs a spelling entry for each value it writes, because at() throws without one. Entries that
// deletions leave behind in spelling are not written, since the loops follow keys and v.
void Save(RegRoot root, const Store& s)
{
    std::ofstream out(RootFile(root), std::ios::binary | std::ios::trunc);
    for (const auto& k : s.keys) {
        out << k << "\t\n";
        auto it = s.v.find(k);
        if (it == s.v.end()) continue;
        for (const auto& [n, d] : it->second) out << k << "\t" << s.spelling.at(k + "\t" + n) << "\t" << d << "\n";
    }
}

std::string Norm(const std::string& path) { return Lower(path); }

} // namespace

long RegOpenKey(RegRoot root, const std::string& path, RegHandle& out)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    out = 0;
    const Store s = Load(root);
    if (!s.keys.count(Norm(path))) return kRegNotFound;
    out = g_next++;
    g_open[out] = {root, Norm(path)};
    return kRegOk;
}

long RegCreateKey(RegRoot root, const std::string& path, RegHandle& out)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    out = 0;
    Store s = Load(root);
    std::string p = Norm(path);
    // Adds the parents as well: "Software\A\B" stores "software", "software\a" and "software\a\b",
    // so a parent can be opened and its subkeys counted.
    for (size_t pos = p.find('\\'); pos != std::string::npos; pos = p.find('\\', pos + 1)) s.keys.insert(p.substr(0, pos));
    s.keys.insert(p);
    Save(root, s);
    out = g_next++;
    g_open[out] = {root, p};
    return kRegOk;
}

long RegCloseKey(RegHandle key)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_open.erase(key) ? kRegOk : kRegNotFound;
}

long RegQueryValue(RegHandle key, const std::string& name, std::string& data, std::size_t bufferSize)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    data.clear();
    auto h = g_open.find(key);
    if (h == g_open.end()) return kRegNotFound;
    const Store s = Load(h->second.first);
    auto k = s.v.find(h->second.second);
    if (k == s.v.end()) return kRegNotFound;
    auto v = k->second.find(Lower(name));
    if (v == k->second.end()) return kRegNotFound;
    // The buffer must also have room for a terminator, so "abc" needs a bufferSize of 4. data
    // stays empty when it is too small.
    if (v->second.size() + 1 > bufferSize) return kRegMoreData;
    data = v->second;
    return kRegOk;
}

long RegSetValue(RegHandle key, const std::string& name, const std::string& data)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto h = g_open.find(key);
    if (h == g_open.end()) return kRegNotFound;
    // A newline in the data would begin a new line in the file, and a TAB in the name would move
    // the start of the data.
    if (data.find('\n') != std::string::npos || name.find('\t') != std::string::npos) return kRegDenied;
    Store s = Load(h->second.first);
    s.v[h->second.second][Lower(name)] = data;
    s.spelling[h->second.second + "\t" + Lower(name)] = name;
    Save(h->second.first, s);
    return kRegOk;
}

long RegDeleteValue(RegHandle key, const std::string& name)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto h = g_open.find(key);
    if (h == g_open.end()) return kRegNotFound;
    Store s = Load(h->second.first);
    // Indexing may add an empty map, but only to this call's copy, which is dropped when the name
    // is not found.
    if (!s.v[h->second.second].erase(Lower(name))) return kRegNotFound;
    Save(h->second.first, s);
    return kRegOk;
}

long RegDeleteKey(RegRoot root, const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Store s = Load(root);
    const std::string p = Norm(path);
    if (!s.keys.count(p)) return kRegNotFound;
    // A key with subkeys is refused. Comparing with the backslash appended keeps "a\bc" from
    // counting as a child of "a\b".
    for (const auto& k : s.keys)
        if (k.size() > p.size() && k.compare(0, p.size() + 1, p + "\\") == 0) return kRegDenied;
    s.keys.erase(p);
    s.v.erase(p);
    Save(root, s);
    return kRegOk;
}

long RegQueryInfoKey(RegHandle key, RegKeyInfo& info)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    info = RegKeyInfo{};
    auto h = g_open.find(key);
    if (h == g_open.end()) return kRegNotFound;
    const Store s = Load(h->second.first);
    const std::string& p = h->second.second;
    // Counts direct children only: under "a", the key "a\b" counts with length 1, while "a\b\c" is
    // left out for its second backslash.
    for (const auto& k : s.keys)
        if (k.size() > p.size() && k.compare(0, p.size() + 1, p + "\\") == 0 &&
            k.find('\\', p.size() + 1) == std::string::npos) {
            ++info.subKeys;
            info.maxSubKeyLen = std::max<std::uint32_t>(info.maxSubKeyLen, static_cast<std::uint32_t>(k.size() - p.size() - 1));
        }
    auto k = s.v.find(p);
    if (k != s.v.end())
        for (const auto& [n, d] : k->second) {
            ++info.values;
            info.maxValueNameLen = std::max<std::uint32_t>(info.maxValueNameLen, static_cast<std::uint32_t>(n.size()));
            // Includes the terminator, matching the buffer size RegQueryValue asks for; name
            // lengths do not.
            info.maxValueLen = std::max<std::uint32_t>(info.maxValueLen, static_cast<std::uint32_t>(d.size() + 1));
        }
    return kRegOk;
}

} // namespace win
