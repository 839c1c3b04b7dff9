/*
 * Reads and writes single key=value entries in sectioned text files. The file is named on each
 * call and nothing stays open between calls; a lookup that finds nothing yields the caller's
 * default.
 */
#pragma once
// Interim: private-profile reads and writes (see engine/interim/README.txt).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace win {
std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def,
                                    const std::string& file, std::size_t size = 512);
int GetPrivateProfileInt(std::string_view section, std::string_view key, int def, const std::string& file);
bool WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value, const std::string& file);
} // namespace win
