#include <hvcommon/CRegistry.h>

#include <ctime>

#include <hvcommon/HvClock.h>
#include <hvcommon/HvTraceSink.h>

namespace hvcommon {

CRegistry::~CRegistry() {
    if (closeOnDestroy_) CloseKey();
}

void CRegistry::OpenKey(hvwin::RegRoot root, std::string& keyPath, bool& createIfMissing) {
    if (open_) CloseKey();
    if (!keyPath.empty() && keyPath.front() == '\\') keyPath.erase(0, 1);
    for (auto& c : keyPath)
        if (c == '/') c = '\\';
    hvwin::RegKey key;
    if (store_.OpenKey(root, keyPath, key) != hvwin::kErrorSuccess) {
        if (!createIfMissing) throw CRegistryError("CRegistry:OpenKey", "Failed to open key " + keyPath + ".");
        if (store_.CreateKey(root, keyPath, key) != hvwin::kErrorSuccess)
            throw CRegistryError("CRegistry:OpenKey", "Failed to create key " + keyPath + ".");
    }
    key_ = key;
    open_ = true;
    root_ = root;
    currentKey_ = keyPath;
}

void CRegistry::DeleteKey() {
    const std::string path = currentKey_;
    CloseKey();
    if (store_.DeleteKey(root_, path) != hvwin::kErrorSuccess)
        throw CRegistryError("CRegistry:DeleteKey", "Failed to delete key " + path + ".");
}

void CRegistry::CloseKey() {
    if (key_.IsOpen()) {
        store_.CloseKey(key_);
        open_ = false;
        currentKey_.clear();
    }
}

void CRegistry::RequireOpen(const char* operation) const {
    if (!open_) throw CRegistryError(std::string("CRegistry:") + operation, "No key is currently open.");
}

std::string CRegistry::ReadValue(const std::string& name) {
    RequireOpen("ReadValue");
    std::string data;
    if (store_.QueryValue(key_, name, data, 1024) != hvwin::kErrorSuccess) return "";
    return data;
}

void CRegistry::WriteValue(const std::string& name, const std::string& value) {
    RequireOpen("WriteValue");
    if (store_.SetStringValue(key_, name, value) != hvwin::kErrorSuccess)
        throw CRegistryError("CRegistry:WriteValue", "Failed to write new value to " + name + " from Registry.");
}

void CRegistry::DeleteValue(const std::string& name) {
    RequireOpen("DeleteValue");
    if (store_.DeleteValue(key_, name) != hvwin::kErrorSuccess)
        throw CRegistryError("CRegistry:DeleteValue", "Failed to delete value " + name + " from Registry.");
}

void CRegistry::RefreshKeyInfo() {
    hvwin::RegKeyInfo info;
    if (!open_ || store_.QueryInfoKey(key_, info) != hvwin::kErrorSuccess)
        throw CRegistryError("CRegistry:RefreshKeyInfo", "Failed to retrieve key information.");
    if (info.className.size() > 255) info.className.resize(255);
    info_ = info;
}

std::string CRegistry::KeyClass() {
    RefreshKeyInfo();
    return info_.className;
}

double CRegistry::LastWriteTime() {
    try {
        RefreshKeyInfo();
    } catch (const CRegistryError& e) {
        TraceToSink(e.Source() + ": " + e.Description() + " (the last time read is kept)");
        return lastWriteTime_;
    }
    std::tm tm{};
    if (info_.lastWriteTime == 0 || !hvwin::FileTimeToLocalTime(info_.lastWriteTime, tm)) return lastWriteTime_ = 0;
    lastWriteTime_ = VbDateFromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                                     static_cast<int>(info_.lastWriteTime / 10000 % 1000));
    return lastWriteTime_;
}

std::int32_t CRegistry::NumOfSubKeys() {
    RefreshKeyInfo();
    return static_cast<std::int32_t>(info_.subKeys);
}
std::int32_t CRegistry::MaxSubkeyNameLength() {
    RefreshKeyInfo();
    return static_cast<std::int32_t>(info_.maxSubKeyNameLength);
}
std::int32_t CRegistry::MaxClassNameLength() {
    RefreshKeyInfo();
    return static_cast<std::int32_t>(info_.maxClassNameLength);
}
std::int32_t CRegistry::NumOfValues() {
    RefreshKeyInfo();
    return static_cast<std::int32_t>(info_.values);
}
std::int32_t CRegistry::MaxValueNameLength() {
    RefreshKeyInfo();
    return static_cast<std::int32_t>(info_.maxValueNameLength);
}
std::int32_t CRegistry::MaxValueLength() {
    RefreshKeyInfo();
    return static_cast<std::int32_t>(info_.maxValueDataLength);
}
std::int32_t CRegistry::SecurityDescriptor() {
    RefreshKeyInfo();
    return static_cast<std::int32_t>(info_.securityDescriptorSize);
}

} // namespace hvcommon
