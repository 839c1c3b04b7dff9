/*
 * Keeps named strings under backslash-separated key paths in two roots. Callers open or create a
 * key to get a handle, pass it to the value and info calls and close it at the end, while deleting
 * a key goes by root and path. Calls return kRegOk or an error code.
 */
#pragma once
// Interim: a file-backed registry store (see engine/interim/README.txt).
#include <cstddef>
#include <cstdint>
#include <string>

namespace win {

constexpr long kRegOk = 0;
constexpr long kRegNotFound = 2;
constexpr long kRegDenied = 5;
constexpr long kRegMoreData = 234;
constexpr long kRegNoMoreItems = 259;

enum class RegRoot { CurrentUser, LocalMachine };

// RegQueryInfoKey fills the counts and length maxima for subkeys and values; the other fields keep
// these defaults.
struct RegKeyInfo {
    std::string className;
    std::uint32_t subKeys = 0;
    std::uint32_t maxSubKeyLen = 0;
    std::uint32_t maxClassLen = 0;
    std::uint32_t values = 0;
    std::uint32_t maxValueNameLen = 0;
    std::uint32_t maxValueLen = 0;
    std::uint32_t securityDescriptor = 0;
    std::int64_t lastWriteTime = 0; // 100 ns units since 1 January 1601 (UTC)
};

using RegHandle = std::intptr_t; // 0 is no key

long RegOpenKey(RegRoot root, const std::string& path, RegHandle& out);
long RegCreateKey(RegRoot root, const std::string& path, RegHandle& out);
long RegCloseKey(RegHandle key);
long RegQueryValue(RegHandle key, const std::string& name, std::string& data, std::size_t bufferSize);
long RegSetValue(RegHandle key, const std::string& name, const std::string& data);
long RegDeleteValue(RegHandle key, const std::string& name);
long RegDeleteKey(RegRoot root, const std::string& path);
long RegQueryInfoKey(RegHandle key, RegKeyInfo& info);

} // namespace win
