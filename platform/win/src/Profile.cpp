#include <hvwin/Profile.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>

#include <hvbase/TraceSink.h>

#include "FileUtil.h"

namespace hvwin {

namespace {

using detail::EqualsNoCase;
using detail::IsBlank;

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

// --- parsed files, cached ---------------------------------------------------
//
// A file is parsed once and kept until its identity, size or modification
// time changes; our own writes drop it at once. A file changed within the
// last two seconds is read again at every call and parsed again only when
// its bytes differ, since a change made within the file system's timestamp
// step can leave size and time as they were.

struct ParsedFile {
    std::string data;
    std::vector<Line> lines; // views of data
    std::vector<std::size_t> sections; // indices of the section lines, in order
};

struct CacheEntry {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    std::shared_ptr<const ParsedFile> parsed; // null: the file could not be read (error below)
    int error = 0;
};

constexpr std::size_t kMaxCachedFiles = 16;
constexpr std::size_t kMaxProfileBytes = kMaxProfileFileBytes;

std::mutex g_cacheMutex;
std::map<std::string, CacheEntry> g_cache;

bool SameFile(const CacheEntry& e, const struct stat& st) {
    return e.dev == st.st_dev && e.ino == st.st_ino && e.size == st.st_size && e.mtime.tv_sec == st.st_mtim.tv_sec &&
        e.mtime.tv_nsec == st.st_mtim.tv_nsec;
}

bool ChangedJustNow(const struct stat& st) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec - st.st_mtim.tv_sec < 2;
}

std::shared_ptr<const ParsedFile> Parse(std::string data) {
    auto parsed = std::make_shared<ParsedFile>();
    parsed->data = std::move(data);
    parsed->lines = ParseLines(parsed->data);
    for (std::size_t i = 0; i < parsed->lines.size(); ++i)
        if (parsed->lines[i].kind == Line::Section) parsed->sections.push_back(i);
    return parsed;
}

void Forget(const std::string& file) {
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    g_cache.erase(file);
}

void ReportUnreadable(const std::string& file, int err) {
    if (err == EINVAL)
        hvbase::TraceToSink("settings file " + file + " is not a regular file: not read");
    else if (err == EFBIG)
        hvbase::TraceToSink("settings file " + file + " is larger than " + std::to_string(kMaxProfileBytes >> 20) +
                            " MiB: not read");
    else
        hvbase::TraceToSink("settings file " + file + " cannot be read: " + std::strerror(err));
}

// The parsed file, or null with the errno value (ENOENT for a missing file).
std::shared_ptr<const ParsedFile> Load(const std::string& file, int& err) {
    err = 0;
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        err = errno;
        Forget(file);
        return nullptr;
    }
    CacheEntry cached;
    bool have = false;
    {
        std::lock_guard<std::mutex> lock(g_cacheMutex);
        auto it = g_cache.find(file);
        if (it != g_cache.end() && SameFile(it->second, st)) {
            cached = it->second;
            have = true;
        }
    }
    if (have && !ChangedJustNow(st)) {
        err = cached.error;
        return cached.parsed;
    }
    std::string data;
    struct stat opened {};
    err = detail::ReadRegularFile(file, kMaxProfileBytes, data, opened);
    std::shared_ptr<const ParsedFile> parsed;
    if (err == 0) {
        parsed = have && cached.parsed && cached.parsed->data == data ? cached.parsed : Parse(std::move(data));
    } else if (err != ENOENT && !(have && cached.error == err)) {
        ReportUnreadable(file, err); // once for each state of the file
    }
    if (err == ENOENT) {
        Forget(file);
        return nullptr;
    }
    CacheEntry entry;
    entry.dev = opened.st_dev;
    entry.ino = opened.st_ino;
    entry.size = opened.st_size;
    entry.mtime = opened.st_mtim;
    if (err != 0) {
        // Keep what stat saw, so that the failure is reported once until the file changes.
        entry.dev = st.st_dev;
        entry.ino = st.st_ino;
        entry.size = st.st_size;
        entry.mtime = st.st_mtim;
    }
    entry.parsed = parsed;
    entry.error = err;
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    if (g_cache.size() >= kMaxCachedFiles && g_cache.find(file) == g_cache.end()) g_cache.erase(g_cache.begin());
    g_cache[file] = std::move(entry);
    return parsed;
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

// The same on a parsed file, through its section index.
bool FindSection(const ParsedFile& f, std::string_view name, std::size_t& begin, std::size_t& end) {
    for (std::size_t k = 0; k < f.sections.size(); ++k) {
        const std::size_t i = f.sections[k];
        if (EqualsNoCase(f.lines[i].name, name)) {
            begin = i;
            end = k + 1 < f.sections.size() ? f.sections[k + 1] : f.lines.size();
            return true;
        }
    }
    return false;
}

// The value of the key, or nothing when the file, section or key is missing.
std::optional<std::string> ReadValue(std::string_view section, std::string_view key, const std::string& file) {
    int err = 0;
    const std::shared_ptr<const ParsedFile> parsed = Load(file, err);
    if (!parsed) return std::nullopt;
    const std::vector<Line>& lines = parsed->lines;
    std::size_t begin = 0, end = 0;
    if (!FindSection(*parsed, Trim(section), begin, end)) return std::nullopt;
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

    int err = 0;
    const std::shared_ptr<const ParsedFile> parsed = Load(file, err);
    if (err != 0 && err != ENOENT) return false;
    bool missing = err == ENOENT;
    static const ParsedFile kEmpty;
    const ParsedFile& current = parsed ? *parsed : kEmpty;
    const std::string& data = current.data;
    const std::vector<Line>& lines = current.lines;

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
    const bool written = detail::WriteFileAtomically(file, out) == 0;
    Forget(file); // our own write: the next read parses the new file
    return written;
}

std::vector<std::string> GetPrivateProfileSectionNames(const std::string& file) {
    std::vector<std::string> names;
    int err = 0;
    const std::shared_ptr<const ParsedFile> parsed = Load(file, err);
    if (!parsed) return names;
    for (const Line& l : parsed->lines) {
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
    int err = 0;
    const std::shared_ptr<const ParsedFile> parsed = Load(file, err);
    if (!parsed) return keys;
    const std::vector<Line>& lines = parsed->lines;
    std::size_t begin = 0, end = 0;
    if (!FindSection(*parsed, Trim(section), begin, end)) return keys;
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
