#include <hvwin/Profile.h>

#include <cerrno>
#include <cstdint>

#include "FileUtil.h"

namespace hvwin {

namespace {

using detail::EqualsNoCase;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// One line of the file as it was read, with its line end ("\r\n", "\n" or ""
// for a last line without one).
struct Line {
    enum Kind { Other, Section, Key };
    Kind kind = Other;
    std::string_view text; // without the line end
    std::string_view eol;
    std::string_view name; // section or key name, trimmed
    std::string_view value; // raw text after the first '=' (keys only)
};

std::vector<Line> ParseLines(std::string_view data) {
    std::vector<Line> lines;
    while (!data.empty()) {
        Line line;
        std::size_t lf = data.find('\n');
        std::string_view raw = lf == std::string_view::npos ? data : data.substr(0, lf + 1);
        data.remove_prefix(raw.size());
        std::string_view text = raw;
        if (!text.empty() && text.back() == '\n') {
            text.remove_suffix(1);
            if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        }
        line.text = text;
        line.eol = raw.substr(text.size());

        std::string_view body = Trim(text);
        if (!body.empty() && body.front() == '[') {
            line.kind = Line::Section;
            std::string_view inner = body.substr(1);
            std::size_t close = inner.find(']');
            line.name = Trim(inner.substr(0, close));
        } else if (!body.empty() && body.front() != ';') {
            std::size_t eq = body.find('=');
            if (eq != std::string_view::npos) {
                line.kind = Line::Key;
                line.name = Trim(body.substr(0, eq));
                // The value is taken from the untrimmed line so that it keeps
                // what follows the '=' exactly; it is trimmed when read.
                std::size_t eqInText = text.find('=');
                line.value = text.substr(eqInText + 1);
            }
        }
        lines.push_back(line);
    }
    return lines;
}

std::string CleanValue(std::string_view raw) {
    std::string_view v = Trim(raw);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
    }
    return std::string(v);
}

// The range [begin, end) of line indices of the first section called `name`:
// begin is the header line, end the next header or the end of the file.
// Returns false when there is no such section.
bool FindSection(const std::vector<Line>& lines, std::string_view name, std::size_t from, std::size_t& begin,
                 std::size_t& end) {
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (lines[i].kind == Line::Section && EqualsNoCase(lines[i].name, name)) {
            begin = i;
            end = i + 1;
            while (end < lines.size() && lines[end].kind != Line::Section) ++end;
            return true;
        }
    }
    return false;
}

// The value of the key, or nothing when the file, section or key is missing.
std::optional<std::string> ReadValue(std::string_view section, std::string_view key, const std::string& file) {
    std::string data;
    if (detail::ReadWholeFile(file, data) != 0) return std::nullopt;
    std::vector<Line> lines = ParseLines(data);
    std::size_t begin = 0, end = 0;
    if (!FindSection(lines, Trim(section), 0, begin, end)) return std::nullopt;
    std::string_view wanted = Trim(key);
    for (std::size_t i = begin + 1; i < end; ++i) {
        if (lines[i].kind == Line::Key && EqualsNoCase(lines[i].name, wanted)) return CleanValue(lines[i].value);
    }
    return std::nullopt;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

void AppendLine(std::string& out, std::string_view text) {
    out.append(text);
    out.append("\r\n");
}

} // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def,
                                    const std::string& file, std::size_t size) {
    if (size == 0) return {};
    std::optional<std::string> value = ReadValue(section, key, file);
    std::string result;
    if (value) {
        result = std::move(*value);
    } else {
        std::string_view d = def;
        while (!d.empty() && IsBlank(d.back())) d.remove_suffix(1);
        result = std::string(d);
    }
    if (result.size() > size - 1) result.resize(size - 1);
    return result;
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int def, const std::string& file) {
    std::optional<std::string> value = ReadValue(section, key, file);
    if (!value || value->empty()) return def;
    std::string_view v = *value;
    while (!v.empty() && IsBlank(v.front())) v.remove_prefix(1);
    bool negative = false;
    if (!v.empty() && (v.front() == '+' || v.front() == '-')) {
        negative = v.front() == '-';
        v.remove_prefix(1);
    }
    std::uint32_t n = 0;
    while (!v.empty() && v.front() >= '0' && v.front() <= '9') {
        n = n * 10u + static_cast<std::uint32_t>(v.front() - '0');
        v.remove_prefix(1);
    }
    if (negative) n = 0u - n;
    return static_cast<int>(n);
}

bool WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value, const std::string& file) {
    section = Trim(section);
    if (section.empty() || HasLineBreak(section) || section.find(']') != std::string_view::npos) return false;
    if (key) {
        key = Trim(*key);
        if (key->empty() || HasLineBreak(*key) || key->find('=') != std::string_view::npos) return false;
        if (key->front() == '[' || key->front() == ';') return false;
    }
    if (value && HasLineBreak(*value)) return false;

    std::string data;
    int err = detail::ReadWholeFile(file, data);
    if (err != 0 && err != ENOENT) return false;
    bool missing = err == ENOENT;
    std::vector<Line> lines = ParseLines(data);

    // Lines to drop, and text to put in place of a line or after it.
    std::vector<bool> drop(lines.size(), false);
    std::vector<std::string> replacement(lines.size());
    std::vector<bool> replaced(lines.size(), false);
    std::vector<std::string> insertAfter(lines.size());
    std::string atEnd;

    std::size_t begin = 0, end = 0;
    bool found = FindSection(lines, section, 0, begin, end);

    if (!key) {
        // Delete every section of that name with all its lines.
        if (missing || !found) return true;
        std::size_t from = 0;
        while (FindSection(lines, section, from, begin, end)) {
            for (std::size_t i = begin; i < end; ++i) drop[i] = true;
            from = end;
        }
    } else if (!value) {
        // Delete every line of the key in the section.
        if (missing || !found) return true;
        bool any = false;
        for (std::size_t i = begin + 1; i < end; ++i) {
            if (lines[i].kind == Line::Key && EqualsNoCase(lines[i].name, *key)) drop[i] = any = true;
        }
        if (!any) return true;
    } else if (!found) {
        if (!data.empty() && !lines.empty() && lines.back().eol.empty()) atEnd += "\r\n";
        AppendLine(atEnd, "[" + std::string(section) + "]");
        AppendLine(atEnd, std::string(*key) + "=" + std::string(*value));
    } else {
        std::size_t at = end;
        for (std::size_t i = begin + 1; i < end; ++i) {
            if (lines[i].kind == Line::Key && EqualsNoCase(lines[i].name, *key)) {
                at = i;
                break;
            }
        }
        if (at < end) {
            // Keep the key's spelling, the text before it and the line end.
            const Line& l = lines[at];
            std::size_t eq = l.text.find('=');
            replacement[at] = std::string(l.text.substr(0, eq + 1)) + std::string(*value) + std::string(l.eol);
            if (l.eol.empty()) replacement[at] += "\r\n";
            replaced[at] = true;
        } else {
            std::size_t last = begin;
            for (std::size_t i = begin + 1; i < end; ++i)
                if (!Trim(lines[i].text).empty()) last = i;
            std::string& ins = insertAfter[last];
            if (lines[last].eol.empty()) ins += "\r\n";
            AppendLine(ins, std::string(*key) + "=" + std::string(*value));
        }
    }

    std::string out;
    out.reserve(data.size() + 64);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!drop[i]) {
            if (replaced[i]) {
                out += replacement[i];
            } else {
                out.append(lines[i].text);
                out.append(lines[i].eol);
            }
        }
        out += insertAfter[i];
    }
    out += atEnd;
    return detail::WriteFileAtomically(file, out) == 0;
}

std::vector<std::string> GetPrivateProfileSectionNames(const std::string& file) {
    std::vector<std::string> names;
    std::string data;
    if (detail::ReadWholeFile(file, data) != 0) return names;
    for (const Line& l : ParseLines(data)) {
        if (l.kind != Line::Section) continue;
        bool seen = false;
        for (const std::string& n : names) seen = seen || EqualsNoCase(n, l.name);
        if (!seen) names.emplace_back(l.name);
    }
    return names;
}

std::vector<std::pair<std::string, std::string>> GetPrivateProfileSection(std::string_view section,
                                                                          const std::string& file) {
    std::vector<std::pair<std::string, std::string>> keys;
    std::string data;
    if (detail::ReadWholeFile(file, data) != 0) return keys;
    std::vector<Line> lines = ParseLines(data);
    std::size_t begin = 0, end = 0;
    if (!FindSection(lines, Trim(section), 0, begin, end)) return keys;
    for (std::size_t i = begin + 1; i < end; ++i) {
        if (lines[i].kind != Line::Key) continue;
        bool seen = false;
        for (const auto& k : keys) seen = seen || EqualsNoCase(k.first, lines[i].name);
        if (!seen) keys.emplace_back(std::string(lines[i].name), CleanValue(lines[i].value));
    }
    return keys;
}

std::vector<std::string> GetPrivateProfileKeyNames(std::string_view section, const std::string& file) {
    std::vector<std::string> names;
    for (auto& k : GetPrivateProfileSection(section, file)) names.push_back(std::move(k.first));
    return names;
}

} // namespace hvwin
