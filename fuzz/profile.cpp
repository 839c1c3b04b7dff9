// The settings reader and writer (private-profile files, hvwin/Profile.h).
//
// Input: the file's bytes, 0x00, a section name, 0x00, a key name, 0x00, a
// value. Every section and key of the file is read; then the value is
// written (an empty key name deletes the section, a value "\x01" deletes the
// key), and what the writer promises is checked: the written key reads back
// as written, and every other key keeps the value it had.
#include <hvwin/Profile.h>

#include <map>
#include <optional>

#include "FuzzUtil.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// A value that reads back as it was written: no blanks around it and no
// enclosing quotes (the reader removes both).
bool ReadsBackAsWritten(std::string_view v) {
    if (Trim(v).size() != v.size()) return false;
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return false;
    return true;
}

// Every section's keys with their values, as the reader sees them.
std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> ReadAll(const std::string& file) {
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> all;
    for (const std::string& section : hvwin::GetPrivateProfileSectionNames(file)) {
        auto keys = hvwin::GetPrivateProfileSection(section, file);
        for (const auto& [key, value] : keys) {
            // The one-key reader agrees with the section reader.
            const std::string one = hvwin::GetPrivateProfileString(section, key, "\x01", file, value.size() + 2);
            if (one != value) hvfuzz::Fail("GetPrivateProfileString and GetPrivateProfileSection disagree");
            (void)hvwin::GetPrivateProfileInt(section, key, 0, file);
        }
        if (hvwin::GetPrivateProfileKeyNames(section, file).size() != keys.size())
            hvfuzz::Fail("GetPrivateProfileKeyNames and GetPrivateProfileSection disagree");
        all.emplace_back(section, std::move(keys));
    }
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = hvfuzz::SplitInput(data, size, 4);
    const std::string file = hvfuzz::TempFolder() + "/fuzz.ini";
    hvfuzz::WriteFile(file, parts[0]);

    const auto before = ReadAll(file);

    const std::string_view section = parts[1];
    const std::optional<std::string_view> key =
        parts[2].empty() ? std::nullopt : std::optional<std::string_view>(parts[2]);
    const std::optional<std::string_view> value =
        parts[3] == "\x01" ? std::nullopt : std::optional<std::string_view>(parts[3]);
    if (!hvwin::WritePrivateProfileString(section, key, value, file)) return 0;

    ReadAll(file);
    const std::string_view wantedSection = Trim(section);
    const std::optional<std::string_view> wantedKey = key ? std::optional(Trim(*key)) : std::nullopt;

    // The written key reads back as written (or is gone when deleted).
    if (key) {
        const std::string got = hvwin::GetPrivateProfileString(section, *key, "\x01", file, parts[3].size() + 2);
        if (value && ReadsBackAsWritten(*value) && got != *value) hvfuzz::Fail("a written value does not read back");
        if (!value && got != "\x01") hvfuzz::Fail("a deleted key is still there");
    } else if (!hvwin::GetPrivateProfileSection(section, file).empty()) {
        hvfuzz::Fail("a deleted section still has keys");
    }

    // Every other key of the file keeps its value.
    for (const auto& [s, keys] : before) {
        const bool sameSection = EqualsNoCase(s, wantedSection);
        if (sameSection && !key) continue;
        for (const auto& [k, v] : keys) {
            if (sameSection && wantedKey && EqualsNoCase(k, *wantedKey)) continue;
            const std::string now = hvwin::GetPrivateProfileString(s, k, "\x01", file, v.size() + 2);
            if (now != v) hvfuzz::Fail("writing one key changed another");
        }
    }
    return 0;
}
