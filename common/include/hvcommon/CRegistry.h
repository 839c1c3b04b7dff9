#pragma once
// CRegistry: one open key at a time under a root of the registry store;
// string values read, written and deleted; the key's information. Errors are
// thrown as CRegistryError with the class's number, source and description.
#include <cstdint>
#include <stdexcept>
#include <string>

#include <hvwin/Registry.h>

namespace hvcommon {

class CRegistryError : public std::runtime_error {
public:
    static constexpr std::int32_t kNumber = -2147221502; // 0x80040002
    CRegistryError(std::string source, const std::string& description)
        : std::runtime_error(description), source_(std::move(source)) {}
    std::int32_t Number() const { return kNumber; }
    const std::string& Source() const { return source_; }
    std::string Description() const { return what(); }

private:
    std::string source_;
};

class CRegistry {
public:
    // closeOnDestroy: the log viewer's copy closes a key left open.
    explicit CRegistry(bool closeOnDestroy = false) : closeOnDestroy_(closeOnDestroy) {}
    ~CRegistry();
    CRegistry(const CRegistry&) = delete;
    CRegistry& operator=(const CRegistry&) = delete;

    void OpenKey(hvwin::RegRoot root, std::string& keyPath, bool& createIfMissing);
    void DeleteKey();
    void CloseKey();
    std::string ReadValue(const std::string& name);
    void WriteValue(const std::string& name, const std::string& value);
    void DeleteValue(const std::string& name);

    std::string CurrentKey() const { return currentKey_; }
    std::string KeyClass();
    double LastWriteTime(); // local date-time as a day number; 0 when never read
    std::int32_t NumOfSubKeys();
    std::int32_t MaxSubkeyNameLength();
    std::int32_t MaxClassNameLength();
    std::int32_t NumOfValues();
    std::int32_t MaxValueNameLength();
    std::int32_t MaxValueLength();
    std::int32_t SecurityDescriptor();

    bool IsOpen() const { return open_; }

private:
    void RefreshKeyInfo();
    void RequireOpen(const char* operation) const;

    bool closeOnDestroy_;
    bool open_ = false;
    hvwin::RegistryStore store_;
    hvwin::RegKey key_;
    hvwin::RegRoot root_ = hvwin::RegRoot::CurrentUser;
    std::string currentKey_;
    hvwin::RegKeyInfo info_;
    double lastWriteTime_ = 0;
};

} // namespace hvcommon
