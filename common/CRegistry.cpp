#include "CRegistry.h"

#include <ctime>

#include "HvClock.h"

namespace hv {

CRegistry::~CRegistry()
{
    if (closeOnDestroy_) CloseKey();
}

void CRegistry::OpenKey(win::RegRoot root, std::string& keyPath, bool& createIfMissing)
{
    if (open_) CloseKey();
    if (!keyPath.empty() && keyPath.front() == '\\') keyPath.erase(0, 1);
    for (auto& c : keyPath)
        if (c == '/') c = '\\';
    win::RegHandle h = 0;
    if (win::RegOpenKey(root, keyPath, h) != win::kRegOk) {
        if (!createIfMissing) throw CRegistryError("CRegistry:OpenKey", "Failed to open key " + keyPath + ".");
        if (win::RegCreateKey(root, keyPath, h) != win::kRegOk)
            throw CRegistryError("CRegistry:OpenKey", "Failed to create key " + keyPath + ".");
    }
    key_ = h;
    open_ = true;
    root_ = root;
    currentKey_ = keyPath;
}

void CRegistry::DeleteKey()
{
    const std::string path = currentKey_;
    CloseKey();
    if (win::RegDeleteKey(root_, path) != win::kRegOk)
        throw CRegistryError("CRegistry:DeleteKey", "Failed to delete key " + path + ".");
}

void CRegistry::CloseKey()
{
    if (key_ != 0) {
        win::RegCloseKey(key_);
        key_ = 0;
        open_ = false;
        currentKey_.clear();
    }
}

void CRegistry::RequireOpen(const char* operation) const
{
    if (!open_) throw CRegistryError(std::string("CRegistry:") + operation, "No key is currently open.");
}

std::string CRegistry::ReadValue(const std::string& name)
{
    RequireOpen("ReadValue");
    std::string data;
    if (win::RegQueryValue(key_, name, data, 1024) != win::kRegOk) return "";
    return data;
}

void CRegistry::WriteValue(const std::string& name, const std::string& value)
{
    RequireOpen("WriteValue");
    if (win::RegSetValue(key_, name, value) != win::kRegOk)
        throw CRegistryError("CRegistry:WriteValue", "Failed to write new value to " + name + " from Registry.");
}

void CRegistry::DeleteValue(const std::string& name)
{
    RequireOpen("DeleteValue");
    if (win::RegDeleteValue(key_, name) != win::kRegOk)
        throw CRegistryError("CRegistry:DeleteValue", "Failed to delete value " + name + " from Registry.");
}

void CRegistry::RefreshKeyInfo()
{
    win::RegKeyInfo info;
    if (!open_ || win::RegQueryInfoKey(key_, info) != win::kRegOk)
        throw CRegistryError("CRegistry:RefreshKeyInfo", "Failed to retrieve key information.");
    if (info.className.size() > 255) info.className.resize(255);
    info_ = info;
}

std::string CRegistry::KeyClass()
{
    RefreshKeyInfo();
    return info_.className;
}

double CRegistry::LastWriteTime()
{
    try {
        RefreshKeyInfo();
    } catch (const CRegistryError&) {
        return lastWriteTime_;
    }
    // 100 ns units since 1601-01-01 UTC -> local date and time.
    const std::int64_t kUnixOffset = 116444736000000000LL;
    if (info_.lastWriteTime < kUnixOffset) return lastWriteTime_ = 0;
    const std::int64_t units = info_.lastWriteTime - kUnixOffset;
    const std::time_t secs = static_cast<std::time_t>(units / 10000000);
    std::tm tm{};
    if (!localtime_r(&secs, &tm)) return lastWriteTime_ = 0;
    lastWriteTime_ = VbDateFromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                                     static_cast<int>(units / 10000 % 1000));
    return lastWriteTime_;
}

std::int32_t CRegistry::NumOfSubKeys() { RefreshKeyInfo(); return static_cast<std::int32_t>(info_.subKeys); }
std::int32_t CRegistry::MaxSubkeyNameLength() { RefreshKeyInfo(); return static_cast<std::int32_t>(info_.maxSubKeyLen); }
std::int32_t CRegistry::MaxClassNameLength() { RefreshKeyInfo(); return static_cast<std::int32_t>(info_.maxClassLen); }
std::int32_t CRegistry::NumOfValues() { RefreshKeyInfo(); return static_cast<std::int32_t>(info_.values); }
std::int32_t CRegistry::MaxValueNameLength() { RefreshKeyInfo(); return static_cast<std::int32_t>(info_.maxValueNameLen); }
std::int32_t CRegistry::MaxValueLength() { RefreshKeyInfo(); return static_cast<std::int32_t>(info_.maxValueLen); }
std::int32_t CRegistry::SecurityDescriptor() { RefreshKeyInfo(); return static_cast<std::int32_t>(info_.securityDescriptor); }

} // namespace hv
