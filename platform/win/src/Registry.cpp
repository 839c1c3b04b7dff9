/*
 * Keeps a registry of keys and string values on disk, one JSON file per root folder. Readers load
 * the whole tree, walk it by name and copy the answer out, while writers go through Modify, which
 * holds a lock file across load, change and rewrite. An open RegKey is thus no live handle but a
 * root plus a list of names, looked up afresh on use, and a key that has vanished meanwhile gives
 * kErrorKeyDeleted. The process-wide folder settings sit behind a mutex; a RegistryStore can carry
 * its own folders instead.
 */
#include <hvwin/Registry.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sys/file.h>
#include <unistd.h>

#include <hvbase/TraceSink.h>

#include "FileUtil.h"
#include <hvwin/Module.h>

namespace hvwin {

namespace {

using detail::EqualsNoCase;
using nlohmann::json;

constexpr const char* kStoreFile = "registry.json";
constexpr const char* kLockFile = "registry.lock";
// Reported by QueryInfoKey for any key; the store itself holds no security descriptors.
constexpr std::uint32_t kSecurityDescriptorSize = 144;
// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr std::uint64_t kUnixEpochAsFileTime = 116444736000000000ull;

// Data is held without a terminator; the sizes that QueryValue and QueryInfoKey report add one
// byte for it.
struct Value {
    std::string name;
    std::string data;
};

// Owns its whole subtree by value, so inserting into or erasing from a keys vector invalidates
// pointers to the nodes in it.
struct Node {
    std::string name;
    std::string cls;
    // In 100-ns ticks since 1601; stays 0 when the file gives no time.
    std::uint64_t written = 0;
    // In order of insertion, which is the order EnumValue's index follows.
    std::vector<Value> values;
    std::vector<Node> keys; // sorted by name without regard to case
};

// ---- folders ----

std::mutex g_foldersMutex;
// Empty means that the default folder is worked out at each request.
std::string g_userFolder;
std::string g_machineFolder;

std::string DefaultUserFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // The XDG rules call for an absolute path, so a relative one is ignored and HOME is used.
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home ? home : "") + "/.config";
    }
    return base + "/Osterby/Halvern";
}

std::string DefaultMachineFolder() {
    const char* hvHome = std::getenv("HV_HOME");
    // An empty HV_HOME counts as unset. A value of /opt/hv// loses its trailing slashes and yields
    // /opt/hv/data.
    std::string program = (hvHome && *hvHome) ? std::string(hvHome) : GetModuleFolder();
    while (program.size() > 1 && program.back() == '/') program.pop_back();
    return program + "/data";
}

// ---- texts in the store file ----
// JSON strings are UTF-8; our texts are 8-bit bytes. A text that is not valid
// UTF-8 is kept as {"hex": "..."} so that every byte comes back unchanged.

bool IsValidUtf8(std::string_view s) {
    // Must accept nothing that json::dump rejects, because dump throws by default on a string that
    // is not valid UTF-8.
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t len;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The sequence is cut off by the end of the text; checking here keeps the loop below
        // inside the view.
        if (i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes 3 * 64 + 0x29
            // = 0xE9.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Refuses overlong forms (C0 80 would decode to 0 in two bytes), values past the Unicode
        // range and UTF-16 surrogates.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

json EncodeText(const std::string& s) {
    if (IsValidUtf8(s)) return s;
    static const char* digits = "0123456789abcdef";
    std::string hex;
    // The loop variable is unsigned so that bytes from 0x80 up do not become negative table
    // indexes. The single byte E9 is stored as "e9".
    for (unsigned char c : s) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return json{{"hex", hex}};
}

// Anything that is neither a string nor an object with a "hex" string throws; Load turns that into
// kErrorRegistryCorrupt.
std::string DecodeText(const json& j) {
    if (j.is_string()) return j.get<std::string>();
    const std::string hex = j.at("hex").get<std::string>();
    if (hex.size() % 2 != 0) throw std::runtime_error("odd hex text");
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        throw std::runtime_error("bad hex digit");
    };
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) out += static_cast<char>(nibble(hex[i]) * 16 + nibble(hex[i + 1]));
    return out;
}

// Recurses through the subtree. The root has no name, so none is written for it, and NodeFromJson
// must be called with the same isRoot.
json NodeToJson(const Node& n, bool isRoot) {
    json j = json::object();
    if (!isRoot) j["name"] = EncodeText(n.name);
    if (!n.cls.empty()) j["class"] = EncodeText(n.cls);
    j["written"] = n.written;
    json values = json::array();
    for (const Value& v : n.values) values.push_back(json{{"name", EncodeText(v.name)}, {"data", EncodeText(v.data)}});
    j["values"] = std::move(values);
    json keys = json::array();
    for (const Node& k : n.keys) keys.push_back(NodeToJson(k, false));
    j["keys"] = std::move(keys);
    return j;
}

// Appends to n, so n must be fresh. A missing class, time or list keeps its default, but a child
// key or a value without a name throws.
void NodeFromJson(const json& j, Node& n, bool isRoot) {
    if (!isRoot) n.name = DecodeText(j.at("name"));
    if (j.contains("class")) n.cls = DecodeText(j.at("class"));
    if (j.contains("written")) n.written = j.at("written").get<std::uint64_t>();
    if (j.contains("values"))
        for (const json& v : j.at("values"))
            n.values.push_back(Value{DecodeText(v.at("name")), DecodeText(v.at("data"))});
    if (j.contains("keys")) {
        for (const json& k : j.at("keys")) {
            Node child;
            NodeFromJson(k, child, false);
            n.keys.push_back(std::move(child));
        }
    }
    // The file's order is not relied on: AddChild needs sorted keys to find its insertion point,
    // and EnumKey hands them out in this order.
    std::stable_sort(n.keys.begin(), n.keys.end(),
                     [](const Node& a, const Node& b) { return detail::CompareNoCase(a.name, b.name) < 0; });
}

RegStatus FromErrno(int e) {
    if (e == EACCES || e == EPERM || e == EROFS) return kErrorAccessDenied;
    return kErrorRegistryIoFailed;
}

// Returns zero on success, which the callers' "if (RegStatus s = ...)" tests depend on. After a
// failure root may be partly filled and must not be used. Readers call this without the lock, so
// they depend on the store file being replaced in one step.
RegStatus Load(const std::string& folder, Node& root) {
    root = Node{};
    std::string data;
    int e = detail::ReadWholeFile(folder + "/" + kStoreFile, data);
    // No store yet is the same as an empty registry, so reading needs no setup; a blank file is
    // treated likewise below.
    if (e == ENOENT || e == ENOTDIR) return kErrorSuccess;
    if (e != 0) return FromErrno(e);
    if (data.find_first_not_of(" \t\r\n") == std::string::npos) return kErrorSuccess;
    try {
        json j = json::parse(data);
        if (!j.is_object()) return kErrorRegistryCorrupt;
        NodeFromJson(j, root, true);
    } catch (const std::exception& e) {
        hvbase::TraceToSink("registry store " + folder + "/" + kStoreFile + " is damaged: " + e.what());
        return kErrorRegistryCorrupt;
    }
    return kErrorSuccess;
}

// Holds an exclusive flock for the object's lifetime. Each object opens the file anew, so threads
// of one process exclude each other too, and a nested Modify on the same folder would wait for
// itself forever. Check Error() before relying on the lock.
class FileLock {
public:
    explicit FileLock(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        // A signal can interrupt the wait, which is no failure, so the call is repeated.
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                error_ = errno;
                break;
            }
        }
    }
    ~FileLock() {
        // Closing the descriptor also releases the lock.
        if (fd_ >= 0) ::close(fd_);
    }
    int Error() const { return error_; }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
    int error_ = 0;
};

// Loads the root's file under the lock, applies `change`, and writes the file
// back when the change succeeded.
RegStatus Modify(const std::string& folder, const std::function<RegStatus(Node&)>& change) {
    // The folder has to exist before the lock file can be created in it.
    if (int e = detail::MakeFolders(folder)) return FromErrno(e);
    FileLock lock(folder + "/" + kLockFile);
    if (lock.Error()) return FromErrno(lock.Error());
    Node root;
    // Loading happens after locking, so the change builds on the latest written state and no other
    // writer's update is lost.
    if (RegStatus s = Load(folder, root)) return s;
    // A failed change leaves the file as it was, even if it had already altered the tree in
    // memory.
    if (RegStatus s = change(root)) return s;
    std::string text = NodeToJson(root, true).dump(1, '\t');
    text += "\n";
    if (int e = detail::WriteFileAtomically(folder + "/" + kStoreFile, text)) return FromErrno(e);
    return kErrorSuccess;
}

std::vector<std::string> SplitPath(std::string_view path) {
    std::vector<std::string> names;
    while (!path.empty()) {
        std::size_t sep = path.find('\\');
        std::string_view part = path.substr(0, sep);
        if (!part.empty()) names.emplace_back(part);
        if (sep == std::string_view::npos) break;
        path.remove_prefix(sep + 1);
    }
    return names;
}

Node* FindChild(Node& n, std::string_view name) {
    for (Node& k : n.keys)
        if (EqualsNoCase(k.name, name)) return &k;
    return nullptr;
}

// Follows just the first count names, which lets DeleteKey reach a parent. A count of 0 gives the
// root; a missing step gives null.
Node* FindNode(Node& root, const std::vector<std::string>& names, std::size_t count) {
    Node* n = &root;
    for (std::size_t i = 0; i < count && n; ++i) n = FindChild(*n, names[i]);
    return n;
}

Node* FindNode(Node& root, const std::vector<std::string>& names) { return FindNode(root, names, names.size()); }

Node& AddChild(Node& parent, std::string name, std::string cls, std::uint64_t now) {
    // Finds the first key that sorts after the new one, or the end. This must run before the name
    // is moved from below, since the lambda reads it.
    auto at = std::find_if(parent.keys.begin(), parent.keys.end(),
                           [&](const Node& k) { return detail::CompareNoCase(k.name, name) > 0; });
    Node child;
    child.name = std::move(name);
    child.cls = std::move(cls);
    child.written = now;
    parent.written = now;
    // The reference holds only until parent.keys changes again.
    return *parent.keys.insert(at, std::move(child));
}

Value* FindValue(Node& n, std::string_view name) {
    for (Value& v : n.values)
        if (EqualsNoCase(v.name, name)) return &v;
    return nullptr;
}

} // namespace

// The names came out of SplitPath matches and hold no backslash, so splitting the result gives the
// same names back.
std::string RegKey::Path() const {
    std::string p;
    for (const std::string& n : names_) {
        if (!p.empty()) p += '\\';
        p += n;
    }
    return p;
}

std::uint64_t CurrentFileTime() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    // One second after the Unix epoch is 10000000 ticks, giving 116444736010000000.
    auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
    return kUnixEpochAsFileTime + static_cast<std::uint64_t>(ticks);
}

bool FileTimeToLocalTime(std::uint64_t fileTime, std::tm& local) {
    // The unsigned subtraction below would wrap for earlier times. A key with time 0 therefore
    // gives false, and local is left alone.
    if (fileTime < kUnixEpochAsFileTime) return false;
    std::time_t t = static_cast<std::time_t>((fileTime - kUnixEpochAsFileTime) / 10000000ull);
    return ::localtime_r(&t, &local) != nullptr;
}

// Takes effect at once for stores without folders of their own, as these ask again on each call.
// An empty string restores the default.
void SetRegistryStoreFolders(const std::string& userFolder, const std::string& machineFolder) {
    std::lock_guard<std::mutex> lock(g_foldersMutex);
    g_userFolder = userFolder;
    g_machineFolder = machineFolder;
}

std::string RegistryStoreFolder(RegRoot root) {
    std::lock_guard<std::mutex> lock(g_foldersMutex);
    if (root == RegRoot::CurrentUser) return g_userFolder.empty() ? DefaultUserFolder() : g_userFolder;
    return g_machineFolder.empty() ? DefaultMachineFolder() : g_machineFolder;
}

RegistryStore::RegistryStore(std::string userFolder, std::string machineFolder)
    : user_(std::move(userFolder)), machine_(std::move(machineFolder)) {}

// The store's own folder wins; an empty one defers to the process-wide setting.
std::string RegistryStore::FolderOf(RegRoot root) const {
    const std::string& own = root == RegRoot::CurrentUser ? user_ : machine_;
    return own.empty() ? RegistryStoreFolder(root) : own;
}

RegStatus RegistryStore::OpenKey(RegRoot root, std::string_view path, RegKey& key) const {
    // Resetting first means that a failed open leaves a closed key.
    key = RegKey{};
    Node tree;
    if (RegStatus s = Load(FolderOf(root), tree)) return s;
    std::vector<std::string> names = SplitPath(path);
    Node* n = &tree;
    std::vector<std::string> stored;
    for (const std::string& name : names) {
        n = FindChild(*n, name);
        if (!n) return kErrorFileNotFound;
        // Keeps the stored spelling, not the caller's: opening "software" where "Software" exists
        // gives a key whose Path() is "Software".
        stored.push_back(n->name);
    }
    key.open_ = true;
    key.root_ = root;
    key.names_ = std::move(stored);
    return kErrorSuccess;
}

RegStatus RegistryStore::CreateKey(RegRoot root, std::string_view path, RegKey& key, bool* created,
                                   std::string_view className) const {
    key = RegKey{};
    if (created) *created = false;
    // An existing key is opened without touching the file.
    RegStatus s = OpenKey(root, path, key);
    // Success ends here too, with created left false. Only a missing key goes on to the locked
    // path.
    if (s != kErrorFileNotFound) return s;
    std::vector<std::string> names = SplitPath(path);
    std::vector<std::string> stored;
    bool isNew = false;
    // Walks the path again under the lock, because another process may have created some or all of
    // it since OpenKey looked.
    s = Modify(FolderOf(root), [&](Node& tree) {
        std::uint64_t now = CurrentFileTime();
        Node* n = &tree;
        for (std::size_t i = 0; i < names.size(); ++i) {
            Node* child = FindChild(*n, names[i]);
            if (!child) {
                bool last = i + 1 == names.size();
                // Only the last key gets the class name. With A present, creating A\B\C adds B
                // without a class, then C with it, and isNew ends up true because C was added.
                child = &AddChild(*n, names[i], last ? std::string(className) : std::string(), now);
                isNew = last;
            }
            stored.push_back(child->name);
            n = child;
        }
        return kErrorSuccess;
    });
    if (s) return s;
    if (created) *created = isNew;
    key.open_ = true;
    key.root_ = root;
    key.names_ = std::move(stored);
    return kErrorSuccess;
}

// Nothing on disk is involved; closing twice gives kErrorInvalidHandle the second time.
RegStatus RegistryStore::CloseKey(RegKey& key) const {
    if (!key.open_) return kErrorInvalidHandle;
    key = RegKey{};
    return kErrorSuccess;
}

RegStatus RegistryStore::QueryValue(const RegKey& key, std::string_view name, std::string& data,
                                    std::uint32_t bufferBytes, std::uint32_t* bytesNeeded) const {
    data.clear();
    if (!key.open_) return kErrorInvalidHandle;
    Node tree;
    if (RegStatus s = Load(FolderOf(key.root_), tree)) return s;
    Node* n = FindNode(tree, key.names_);
    if (!n) return kErrorKeyDeleted;
    Value* v = FindValue(*n, name);
    if (!v) return kErrorFileNotFound;
    // One byte more for the terminator: "abc" needs 4, so a 3-byte buffer gets kErrorMoreData,
    // empty data and 4 in bytesNeeded.
    std::uint64_t needed = static_cast<std::uint64_t>(v->data.size()) + 1;
    if (bytesNeeded) *bytesNeeded = static_cast<std::uint32_t>(std::min<std::uint64_t>(needed, UINT32_MAX));
    if (needed > bufferBytes) return kErrorMoreData;
    data = v->data;
    return kErrorSuccess;
}

RegStatus RegistryStore::SetStringValue(const RegKey& key, std::string_view name, std::string_view data) const {
    if (!key.open_) return kErrorInvalidHandle;
    return Modify(FolderOf(key.root_), [&](Node& tree) {
        Node* n = FindNode(tree, key.names_);
        if (!n) return kErrorKeyDeleted;
        // An existing value keeps its place and the spelling of its name; only the data changes.
        if (Value* v = FindValue(*n, name))
            v->data = std::string(data);
        else
            n->values.push_back(Value{std::string(name), std::string(data)});
        n->written = CurrentFileTime();
        return kErrorSuccess;
    });
}

RegStatus RegistryStore::DeleteValue(const RegKey& key, std::string_view name) const {
    if (!key.open_) return kErrorInvalidHandle;
    return Modify(FolderOf(key.root_), [&](Node& tree) {
        Node* n = FindNode(tree, key.names_);
        if (!n) return kErrorKeyDeleted;
        auto it = std::find_if(n->values.begin(), n->values.end(),
                               [&](const Value& v) { return EqualsNoCase(v.name, name); });
        // Returning an error makes Modify skip the write.
        if (it == n->values.end()) return kErrorFileNotFound;
        n->values.erase(it);
        n->written = CurrentFileTime();
        return kErrorSuccess;
    });
}

RegStatus RegistryStore::DeleteKey(RegRoot root, std::string_view path) const {
    std::vector<std::string> names = SplitPath(path);
    // An empty path means the root, which cannot be deleted.
    if (names.empty()) return kErrorAccessDenied;
    // Look before locking, so that deleting a missing key leaves no trace.
    Node tree;
    if (RegStatus s = Load(FolderOf(root), tree)) return s;
    if (!FindNode(tree, names)) return kErrorFileNotFound;
    // The first look was made without the lock, so the key is searched for again in the fresh
    // tree.
    return Modify(FolderOf(root), [&](Node& fresh) {
        Node* parent = FindNode(fresh, names, names.size() - 1);
        Node* n = parent ? FindChild(*parent, names.back()) : nullptr;
        if (!n) return kErrorFileNotFound;
        // A key with subkeys is refused, so a tree must be deleted from the leaves up.
        if (!n->keys.empty()) return kErrorAccessDenied;
        // n points into parent->keys, so the pointer difference is its index.
        parent->keys.erase(parent->keys.begin() + (n - parent->keys.data()));
        parent->written = CurrentFileTime();
        return kErrorSuccess;
    });
}

RegStatus RegistryStore::DeleteKey(const RegKey& parent, std::string_view subKey) const {
    if (!parent.open_) return kErrorInvalidHandle;
    std::vector<std::string> sub = SplitPath(subKey);
    // Without this check an empty subKey would join to the parent's own path and delete the
    // parent.
    if (sub.empty()) return kErrorAccessDenied;
    std::string path = parent.Path();
    if (!path.empty()) path += '\\';
    path += std::string(subKey);
    // If the parent has gone, the result is kErrorFileNotFound rather than kErrorKeyDeleted, since
    // only the joined path is looked up.
    return DeleteKey(parent.root_, path);
}

RegStatus RegistryStore::EnumKey(const RegKey& key, std::uint32_t index, std::string& name) const {
    name.clear();
    if (!key.open_) return kErrorInvalidHandle;
    Node tree;
    if (RegStatus s = Load(FolderOf(key.root_), tree)) return s;
    Node* n = FindNode(tree, key.names_);
    if (!n) return kErrorKeyDeleted;
    // The tree is reloaded on each call, so indexes shift when keys change in between: with A, B
    // and C, deleting A after index 0 makes index 1 return C and skip B.
    if (index >= n->keys.size()) return kErrorNoMoreItems;
    name = n->keys[index].name;
    return kErrorSuccess;
}

RegStatus RegistryStore::EnumValue(const RegKey& key, std::uint32_t index, std::string& name, std::string* data) const {
    name.clear();
    if (data) data->clear();
    if (!key.open_) return kErrorInvalidHandle;
    Node tree;
    if (RegStatus s = Load(FolderOf(key.root_), tree)) return s;
    Node* n = FindNode(tree, key.names_);
    if (!n) return kErrorKeyDeleted;
    if (index >= n->values.size()) return kErrorNoMoreItems;
    name = n->values[index].name;
    if (data) *data = n->values[index].data;
    return kErrorSuccess;
}

RegStatus RegistryStore::QueryInfoKey(const RegKey& key, RegKeyInfo& info) const {
    info = RegKeyInfo{};
    if (!key.open_) return kErrorInvalidHandle;
    Node tree;
    if (RegStatus s = Load(FolderOf(key.root_), tree)) return s;
    Node* n = FindNode(tree, key.names_);
    if (!n) return kErrorKeyDeleted;
    // Lengths are in bytes, not characters.
    auto len = [](const std::string& s) { return static_cast<std::uint32_t>(s.size()); };
    info.className = n->cls;
    info.subKeys = static_cast<std::uint32_t>(n->keys.size());
    // The maxima cover direct subkeys only and stay at their initial value when there are none.
    for (const Node& k : n->keys) {
        info.maxSubKeyNameLength = std::max(info.maxSubKeyNameLength, len(k.name));
        info.maxClassNameLength = std::max(info.maxClassNameLength, len(k.cls));
    }
    info.values = static_cast<std::uint32_t>(n->values.size());
    for (const Value& v : n->values) {
        info.maxValueNameLength = std::max(info.maxValueNameLength, len(v.name));
        // Counts the terminator as QueryValue does, so a buffer of this size fits any value of the
        // key; the name lengths leave it out.
        info.maxValueDataLength = std::max(info.maxValueDataLength, len(v.data) + 1);
    }
    info.securityDescriptorSize = kSecurityDescriptorSize;
    info.lastWriteTime = n->written;
    return kErrorSuccess;
}

} // namespace hvwin
