// Interim private-profile reader and writer (see engine/interim/README.txt).
#include "hvwin/Profile.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

namespace win {
namespace {

std::string Trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return std::string(s.substr(b, e - b));
}

bool SameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The file is read in binary, so the CR of a CRLF ending is removed by hand. A file that cannot be
// opened gives no lines and sets ok to false.
std::vector<std::string> ReadLines(const std::string& file, bool& ok)
{
    std::vector<std::string> lines;
    std::ifstream in(file, std::ios::binary);
    ok = static_cast<bool>(in);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Looks in the first section whose name matches, ignoring case and outer blanks, and takes the
// first matching key there. value is set only on success, so callers can apply their default when
// the result is false.
bool FindValue(std::string_view section, std::string_view key, const std::string& file, std::string& value)
{
    bool ok = false;
    const auto lines = ReadLines(file, ok);
    bool inSection = false, seen = false;
    for (const auto& raw : lines) {
        const std::string line = Trim(raw);
        if (!line.empty() && line.front() == '[') {
            const auto close = line.find(']');
            // The next header ends the search, so a later section of the same name is not read.
            if (inSection) return false;
            inSection = !seen && close != std::string::npos && SameText(Trim(line.substr(1, close - 1)), Trim(section));
            seen = seen || inSection;
            continue;
        }
        if (!inSection || line.empty() || line.front() == ';') continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos || !SameText(Trim(line.substr(0, eq)), Trim(key))) continue;
        value = Trim(line.substr(eq + 1));
        // Drops one pair of matching outer quotes. Trimming came first, so blanks inside the
        // quotes survive.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return true;
    }
    return false;
}

} // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def,
                                    const std::string& file, std::size_t size)
{
    std::string value;
    if (!FindValue(section, key, file, value)) value = Trim(def);
    // size counts a terminator, so 512 allows 511 characters. Zero has to leave here, since size -
    // 1 would wrap to the largest size_t.
    if (size == 0) return {};
    if (value.size() > size - 1) value.resize(size - 1);
    return value;
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int def, const std::string& file)
{
    std::string value;
    // A missing or empty value gives def, but text without leading digits gives 0: "12abc" is read
    // as 12 and "abc" as 0.
    if (!FindValue(section, key, file, value) || value.empty()) return def;
    size_t i = 0;
    bool neg = false;
    if (value[i] == '-' || value[i] == '+') neg = value[i++] == '-';
    unsigned int n = 0;
    while (i < value.size() && std::isdigit(static_cast<unsigned char>(value[i])))
        n = n * 10u + static_cast<unsigned int>(value[i++] - '0');
    // Negating as unsigned avoids signed overflow; "-5" becomes 0u - 5, which converts to -5.
    return static_cast<int>(neg ? 0u - n : n);
}

bool WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value, const std::string& file)
{
    bool ok = false;
    auto lines = ReadLines(file, ok);
    if (!key) return false;
    const std::string entry = std::string(*key) + "=" + std::string(value.value_or(""));
    bool inSection = false;
    // Holds one of three things: npos while the section has not been found, npos - 1 once an
    // existing entry was replaced, and otherwise the index where the new entry goes.
    size_t insertAt = std::string::npos;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string line = Trim(lines[i]);
        if (!line.empty() && line.front() == '[') {
            if (inSection) break;
            const auto close = line.find(']');
            inSection = close != std::string::npos && SameText(Trim(line.substr(1, close - 1)), Trim(section));
            if (inSection) insertAt = i + 1;
            continue;
        }
        if (!inSection) continue;
        const auto eq = line.find('=');
        if (eq != std::string::npos && SameText(Trim(line.substr(0, eq)), Trim(*key))) {
            lines[i] = entry;
            insertAt = std::string::npos - 1;
            break;
        }
        // Follows the last non-blank line, so blank lines before the next header stay below the
        // new entry. With the lines [A], x=1, a blank and [B], a new key of A goes in at index 2.
        if (!line.empty()) insertAt = i + 1;
    }
    if (insertAt == std::string::npos) {
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(entry);
    } else if (insertAt != std::string::npos - 1) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
    }
    // The whole file is rewritten: untouched lines keep their text, but their endings become CRLF.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (const auto& l : lines) out << l << "\r\n";
    return static_cast<bool>(out);
}

} // namespace win
