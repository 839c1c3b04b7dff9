#pragma once
// A file-backed registry: keys below two roots, each key holding string
// values and subkeys. Key and value names match without regard to (ASCII)
// case and keep the spelling they were created with; key paths separate keys
// with '\'.
//
// Each root is one file, registry.json, in its folder: the current user's
// under $XDG_CONFIG_HOME/Osterby/Halvern (or ~/.config/Osterby/Halvern), the
// machine's in the program folder's data/ (the program folder is $HV_HOME when
// set, else the running executable's folder). Every operation reads the file
// afresh; every change is made under an exclusive lock and written atomically,
// so that several programs can share the store without losing each other's
// writes.
//
// Operations return Win32-style status numbers.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace hvwin {

using RegStatus = long;
inline constexpr RegStatus kErrorSuccess = 0;
inline constexpr RegStatus kErrorFileNotFound = 2;
inline constexpr RegStatus kErrorAccessDenied = 5;
inline constexpr RegStatus kErrorInvalidHandle = 6;
inline constexpr RegStatus kErrorInvalidParameter = 87;
inline constexpr RegStatus kErrorMoreData = 234;
inline constexpr RegStatus kErrorNoMoreItems = 259;
inline constexpr RegStatus kErrorRegistryCorrupt = 1015;
inline constexpr RegStatus kErrorRegistryIoFailed = 1016;
inline constexpr RegStatus kErrorKeyDeleted = 1018;

enum class RegRoot { CurrentUser, LocalMachine };

// An open key. Default-constructed or closed, it is not open.
class RegKey {
public:
    bool IsOpen() const { return open_; }
    RegRoot Root() const { return root_; }
    // The key's path below its root, in the spelling stored.
    std::string Path() const;

private:
    friend class RegistryStore;
    bool open_ = false;
    RegRoot root_ = RegRoot::CurrentUser;
    std::vector<std::string> names_;
};

struct RegKeyInfo {
    std::string className;
    std::uint32_t subKeys = 0;
    std::uint32_t maxSubKeyNameLength = 0; // characters
    std::uint32_t maxClassNameLength = 0; // characters, of the subkeys' classes
    std::uint32_t values = 0;
    std::uint32_t maxValueNameLength = 0; // characters
    std::uint32_t maxValueDataLength = 0; // bytes, with the terminating zero
    std::uint32_t securityDescriptorSize = 0;
    std::uint64_t lastWriteTime = 0; // 100-ns intervals since 1601-01-01 UTC
};

// Converts a last-write time to local time. False when it is out of range.
bool FileTimeToLocalTime(std::uint64_t fileTime, std::tm& local);
// The current time as a last-write time.
std::uint64_t CurrentFileTime();

// Chooses the folders of the two roots' files; an empty text restores the
// default folder of that root.
void SetRegistryStoreFolders(const std::string& userFolder, const std::string& machineFolder);
// The folder in which a root's file is kept now.
std::string RegistryStoreFolder(RegRoot root);

class RegistryStore {
public:
    // A store on the folders chosen by SetRegistryStoreFolders (or the
    // defaults), looked up at every operation.
    RegistryStore() = default;
    // A store on the given folders.
    RegistryStore(std::string userFolder, std::string machineFolder);

    // Opens an existing key; kErrorFileNotFound when it is missing. An empty
    // path opens the root.
    RegStatus OpenKey(RegRoot root, std::string_view path, RegKey& key) const;
    // Opens the key, creating it and any missing keys above it. `created`
    // tells whether the key itself was new. The class is set on new keys.
    RegStatus CreateKey(RegRoot root, std::string_view path, RegKey& key, bool* created = nullptr,
                        std::string_view className = {}) const;
    RegStatus CloseKey(RegKey& key) const;

    // Reads a string value into a buffer of `bufferBytes` bytes: the text and
    // its terminating zero must fit, else kErrorMoreData (data left empty).
    // `bytesNeeded` (when given) receives the text's length + 1 in either case.
    RegStatus QueryValue(const RegKey& key, std::string_view name, std::string& data, std::uint32_t bufferBytes,
                         std::uint32_t* bytesNeeded = nullptr) const;
    RegStatus SetStringValue(const RegKey& key, std::string_view name, std::string_view data) const;
    RegStatus DeleteValue(const RegKey& key, std::string_view name) const;

    // Deletes the key at `path` below the root; refused (kErrorAccessDenied)
    // while it has subkeys, and for the root itself.
    RegStatus DeleteKey(RegRoot root, std::string_view path) const;
    // Deletes the subkey `subKey` of an open key.
    RegStatus DeleteKey(const RegKey& parent, std::string_view subKey) const;

    // The name of the index-th subkey (sorted by name) or value (in the order
    // written); kErrorNoMoreItems past the last.
    RegStatus EnumKey(const RegKey& key, std::uint32_t index, std::string& name) const;
    RegStatus EnumValue(const RegKey& key, std::uint32_t index, std::string& name, std::string* data = nullptr) const;

    RegStatus QueryInfoKey(const RegKey& key, RegKeyInfo& info) const;

private:
    std::string FolderOf(RegRoot root) const;
    std::string user_;
    std::string machine_;
};

} // namespace hvwin
