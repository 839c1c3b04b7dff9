#include "NumberLists.h"

#include <vbrt/Convert.h>
#include <vbrt/Error.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace numberloader {

namespace fs = std::filesystem;

std::string TrimBlanks(const std::string& s) {
    const std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string UpperCase(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string WithoutDashes(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != '-') out += c;
    return out;
}

std::string GetFirstLine(std::string& text) {
    const std::size_t p = text.find("\r\n");
    std::string first;
    if (p == std::string::npos) {
        first.swap(text);
        return first;
    }
    first = text.substr(0, p);
    text.erase(0, p + 2);
    return first;
}

bool ForEachFileLine(const std::string& fsPath, const std::function<void(const std::string&)>& line) {
    std::ifstream in(fsPath, std::ios::binary);
    if (!in) return false;
    std::string cur;
    std::vector<char> buf(1 << 16);
    bool afterCr = false;
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        const std::streamsize n = in.gcount();
        for (std::streamsize i = 0; i < n; ++i) {
            const char c = buf[static_cast<std::size_t>(i)];
            if (c == '\n' && afterCr) {
                afterCr = false;
                continue; // the LF of a CR LF
            }
            afterCr = c == '\r';
            if (c == '\r' || c == '\n') {
                line(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
    }
    if (!cur.empty()) line(cur);
    return true;
}

void ExpandNumberTemplate(const std::string& templ, const std::function<void(const std::string&)>& out) {
    const std::string up = UpperCase(templ);
    const std::size_t x = up.find('X');
    if (x == std::string::npos) {
        out(templ);
        return;
    }
    const std::string before = up.substr(0, x);
    const std::string after = up.substr(x + 1, 100);
    for (char d = '0'; d <= '9'; ++d) ExpandNumberTemplate(before + d + after, out);
}

std::int32_t DialList::ReadFile(const std::string& fsPath, const Hooks& hooks) {
    hooks.Status("Loading File", "Reading...", "");
    std::error_code ec;
    if (!fs::is_regular_file(fsPath, ec)) {
        hooks.Trace(2, "load  dial list file not found [" + fsPath + "]");
        return 0;
    }
    hooks.Trace(2, "load  dial list file [" + fsPath + "] read start");
    lines_.clear();
    std::int64_t counter = 0;
    ForEachFileLine(fsPath, [&](const std::string& raw) {
        ++counter;
        std::string t = TrimBlanks(raw);
        if (!t.empty()) lines_.push_back(std::move(t));
        if (counter % 20000 == 0) {
            hooks.Status("Loading File", "Reading...", std::to_string(counter));
            hooks.Trace(2, "load  dial list file read progress: " + std::to_string(counter));
        }
    });
    hooks.Trace(2, "load  dial list file [" + std::to_string(lines_.size()) + "] read end");
    return static_cast<std::int32_t>(lines_.size());
}

std::size_t CountNumberTemplate(const std::string& templ, std::size_t limit) {
    // Each X gives ten numbers of the same form as its first one.
    std::string t = UpperCase(templ);
    std::size_t count = 1;
    for (std::size_t x = t.find('X'); x != std::string::npos; x = t.find('X')) {
        if (count > limit / 10) return limit + 1;
        count *= 10;
        t = t.substr(0, x) + '0' + t.substr(x + 1, 100);
    }
    return count;
}

std::string GenerateRandomList(std::string& list, std::mt19937_64& rng, const Hooks& hooks) {
    hooks.Status("Random List", "Generating...", "");
    // Counted before any number is made: a template of many X's stands for
    // more numbers than memory holds.
    std::size_t total = 0;
    for (std::string rest = list; !rest.empty() && total <= kMaxShuffled;) {
        const std::string line = TrimBlanks(GetFirstLine(rest));
        if (!line.empty()) total += CountNumberTemplate(line, kMaxShuffled);
    }
    if (total > kMaxShuffled) {
        list.clear();
        hooks.Message("Can only generate up to 100,000 numbers per batch.\r\n"
                      "Please use multiple batches to create more then 100,0000 entries.");
        return "";
    }
    std::vector<std::string> numbers;
    numbers.reserve(total);
    while (!list.empty()) {
        const std::string line = TrimBlanks(GetFirstLine(list));
        if (!line.empty()) ExpandNumberTemplate(line, [&](const std::string& n) { numbers.push_back(n); });
    }
    hooks.Status("Random List", "Randomizing...", "");
    RandomizeArray(numbers, rng, &hooks);
    hooks.Status("Random List", "Collecting...", "");
    std::string out;
    std::size_t bytes = 0;
    for (const auto& n : numbers) bytes += n.size() + 2;
    out.reserve(bytes);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        out += numbers[i];
        out += "\r\n";
        if ((i + 1) % 100 == 0) hooks.Status("Random List", "Collecting...", std::to_string(i + 1));
    }
    hooks.Status("Random List", "Collecting...", std::to_string(numbers.size()));
    return out;
}

namespace {

bool IsNumberForm(const std::string& t) { return !t.empty() && t[0] != '0' && t.size() < 16; }

// The fixed-point range of the list's numbers: about +-9.2 x 10^14.
constexpr double kMaxValue = 922337203685477.0;

} // namespace

bool DncNumberValue(const std::string& t, std::int64_t& value) {
    if (!IsNumberForm(t)) return false;
    // Plain digits (with a sign) are read exactly.
    std::size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
    if (i < t.size() &&
        std::all_of(t.begin() + static_cast<std::ptrdiff_t>(i), t.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        std::int64_t v = 0;
        for (; i < t.size(); ++i) v = v * 10 + (t[i] - '0');
        value = (t[0] == '-' ? -v : v) * 10000;
        return true;
    }
    std::optional<double> d;
    try {
        d = vbrt::toNumber(t);
    } catch (const vbrt::VbError&) {
        return false;
    }
    if (!d || std::isnan(*d) || std::fabs(*d) > kMaxValue) return false;
    value = static_cast<std::int64_t>(vbrt::roundHalfEven(*d * 10000.0));
    return true;
}

std::int32_t DncList::Load(const std::string& fsPath, const Hooks& hooks) {
    if (fsPath.empty()) {
        // No list named: nothing is refused.
        hooks.Trace(2, "dnc   Do No Call List file not specified");
        numbers_.clear();
        strings_.clear();
        loadedPath_.clear();
        return 0;
    }
    std::error_code ec;
    if (!fs::is_regular_file(fsPath, ec)) {
        hooks.Trace(2, "dnc   Do No Call List file not found:" + fsPath);
        return 0;
    }
    const auto mtime = fs::last_write_time(fsPath, ec).time_since_epoch().count();
    const auto size = static_cast<std::int64_t>(fs::file_size(fsPath, ec));
    if (fsPath == loadedPath_ && mtime == loadedTime_ && size == loadedSize_) {
        hooks.Trace(2, "dnc   Do No Call List file as previously loaded.");
        return Count();
    }
    // Only a list that loads in full counts as loaded (a refused one is
    // refused again at the next run).
    loadedPath_.clear();
    loadedTime_ = 0;
    loadedSize_ = -1;
    hooks.Trace(2, "dnc   load 'Do Not Call' file [" + fsPath + "] start");
    numbers_.clear();
    strings_.clear();
    bool numbersSorted = true, stringsSorted = true;
    std::int64_t prevNumber = 0;
    std::string prevString;
    std::int64_t counter = 0;
    ForEachFileLine(fsPath, [&](const std::string& raw) {
        ++counter;
        // Dashes are no part of a number, as for the numbers looked up.
        const std::string t = WithoutDashes(TrimBlanks(raw));
        if (!t.empty()) {
            std::int64_t v = 0;
            if (DncNumberValue(t, v)) {
                if (v < prevNumber) numbersSorted = false;
                prevNumber = v;
                numbers_.push_back(v);
            } else {
                if (t < prevString) stringsSorted = false;
                prevString = t;
                strings_.push_back(t);
            }
        }
        if (counter % 20000 == 0) {
            hooks.Trace(2, "dnc   loaded " + std::to_string(counter) + " 'Do Not Call' numbers.");
            hooks.Status("Do Not Call List", "Loading...", std::to_string(counter));
        }
    });
    hooks.Trace(2, "dnc   load 'Do Not Call' file end");
    hooks.Trace(2,
                "dnc   loaded " + std::to_string(Count()) + " (" + std::to_string(numbers_.size()) + "+" +
                    std::to_string(strings_.size()) + ")");
    auto sortKind = [&](auto& list, bool sorted, const char* kind) {
        const std::string n = std::to_string(list.size());
        if (sorted) {
            hooks.Trace(2, std::string("sort  dnc list input sorted already (") + kind + ")");
            return true;
        }
        hooks.Status("Do Not Call List", "Sorting...", "tot:" + n);
        hooks.Trace(2, "sort  sorting " + n + " entries (" + kind + ") start");
        if (list.size() > kMaxSort) return false;
        std::sort(list.begin(), list.end());
        hooks.Status("Do Not Call List", "Sorting Finished", n);
        hooks.Trace(2, "sort  sorting " + n + " (" + kind + ") end");
        return true;
    };
    if (!sortKind(numbers_, numbersSorted, "numbers") || !sortKind(strings_, stringsSorted, "strings")) {
        numbers_.clear();
        strings_.clear();
        hooks.Message("Do Not Call List is too long to sort.\r\nPlease pre-sort the Do Not Call List.\r\n"
                      "No numbers will be loaded.");
        return -1;
    }
    // The sorted lists are searched by halves, which bounds a look-up as the
    // layered sample index of old did; its build's lines stay in the log.
    auto indexLines = [&](std::size_t n, const char* kind) {
        const int layers = DncIndexLayers(n);
        if (layers < 1) return;
        hooks.Trace(2, std::string("hash  start (") + kind + ")");
        hooks.Trace(2, "hash  allocate hash table start");
        for (int k = layers; k >= 1; --k) {
            hooks.Trace(2, "hash  layer " + std::to_string(k) + " start");
            hooks.Trace(2, "hash  layer " + std::to_string(k) + " end");
        }
        hooks.Trace(2, std::string("hash  end (") + kind + ")");
    };
    indexLines(numbers_.size(), "numbers");
    indexLines(strings_.size(), "strings");
    hooks.Trace(2, "hash  end");
    loadedPath_ = fsPath;
    loadedTime_ = mtime;
    loadedSize_ = size;
    return Count();
}

int DncIndexLayers(std::size_t n) {
    int layers = 0;
    for (std::size_t bound = 10; n > bound && layers < 7; bound *= 10) ++layers;
    return layers;
}

std::int32_t DncList::Find(const std::string& key) const {
    const std::string t = TrimBlanks(key);
    std::int64_t v = 0;
    if (DncNumberValue(t, v)) {
        const auto it = std::lower_bound(numbers_.begin(), numbers_.end(), v);
        return it != numbers_.end() && *it == v ? static_cast<std::int32_t>(it - numbers_.begin()) : -1;
    }
    const auto it = std::lower_bound(strings_.begin(), strings_.end(), t);
    return it != strings_.end() && *it == t ? static_cast<std::int32_t>(it - strings_.begin()) : -1;
}

} // namespace numberloader
