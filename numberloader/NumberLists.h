#pragma once
// The number loader's lists, apart from its window: number templates, the
// number file, shuffled lists and the do-not-call list. Status lines and
// trace lines go to the hooks the window gives.
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace numberloader {

// Where the lists report: the window's three status lines and the trace log.
struct Hooks {
    std::function<void(const std::string& title, const std::string& status, const std::string& detail)> showStatus;
    std::function<void(int level, const std::string& text)> trace;
    std::function<void(const std::string& text)> message; // an OK message box

    void Status(const std::string& t, const std::string& s, const std::string& d) const {
        if (showStatus) showStatus(t, s, d);
    }
    void Trace(int level, const std::string& text) const {
        if (trace) trace(level, text);
    }
    void Message(const std::string& text) const {
        if (message) message(text);
    }
};

// Blanks (spaces only) off both ends.
std::string TrimBlanks(const std::string& s);
std::string UpperCase(std::string s);
// The text with every "-" removed.
std::string WithoutDashes(const std::string& s);

// The text before the first CR LF, which is taken off `text` with it; the
// whole text when it holds no CR LF. A lone CR or LF is no separator.
std::string GetFirstLine(std::string& text);

// Calls `line` for every line of a file; a line ends at CR, LF or CR LF.
// False when the file cannot be read.
bool ForEachFileLine(const std::string& fsPath, const std::function<void(const std::string&)>& line);

// The numbers of a template: the line upper-cased, its first X replaced by
// each digit 0 to 9 in turn (keeping at most 100 characters after the X),
// each result expanded again; so depth first, in ascending order. A line
// without an X is one number.
void ExpandNumberTemplate(const std::string& templ, const std::function<void(const std::string&)>& out);

// The trimmed non-blank lines of a number file, in file order.
class DialList {
public:
    // The count of entries read; 0 (the earlier list kept) when the file is
    // missing.
    std::int32_t ReadFile(const std::string& fsPath, const Hooks& hooks);
    std::vector<std::string>& Lines() { return lines_; }
    void Clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
};

// A shuffled list holds at most this many numbers.
constexpr std::size_t kMaxShuffled = 100000;

// Fisher-Yates from the top with the given generator.
template <class T>
void RandomizeArray(std::vector<T>& items, std::mt19937_64& rng, const Hooks* hooks = nullptr) {
    std::size_t swaps = 0;
    for (std::size_t i = items.size(); i-- > 0;) {
        std::uniform_int_distribution<std::size_t> pick(0, i);
        std::swap(items[i], items[pick(rng)]);
        if (hooks && ++swaps % 100 == 0) hooks->Status("", "Randomizing...", std::to_string(swaps));
    }
}

// How many numbers a template stands for (limit + 1 for any count beyond
// the limit), without making them.
std::size_t CountNumberTemplate(const std::string& templ, std::size_t limit);

// Every number of every line of a CR LF list, shuffled, each followed by
// CR LF; consumes the list. Empty (after a message) when there are more than
// kMaxShuffled numbers, which are counted before any is made.
std::string GenerateRandomList(std::string& list, std::mt19937_64& rng, const Hooks& hooks);

// The do-not-call list: numbers compared by value, other entries (a leading
// 0, 16 characters or more, or a text that is no number) compared as text.
class DncList {
public:
    // Loads the file unless it is the one loaded last and unchanged (same
    // modification time and size). 0 for an empty path or a missing file,
    // -1 when the list is refused as too long to sort, else the entry count.
    std::int32_t Load(const std::string& fsPath, const Hooks& hooks);
    // True when the key (a number without its dashes) is on the list.
    bool Contains(const std::string& key) const { return Find(key) >= 0; }
    // The position of the first equal entry in the sorted list of the key's
    // kind, or -1.
    std::int32_t Find(const std::string& key) const;
    std::int32_t Count() const { return static_cast<std::int32_t>(numbers_.size() + strings_.size()); }

    // An unsorted file is sorted in memory only up to this many entries of
    // a kind.
    static constexpr std::size_t kMaxSort = 100000;

private:
    std::vector<std::int64_t> numbers_; // value x 10000
    std::vector<std::string> strings_;
    std::string loadedPath_;
    std::int64_t loadedTime_ = 0;
    std::int64_t loadedSize_ = -1;
};

// The layers of a list's sample index by its entry count: 0 up to 10
// entries, 1 up to 100, 2 up to 1,000, ... 7 above 10,000,000.
int DncIndexLayers(std::size_t entries);

// How an entry or a key is held: a number (value x 10000) or a text.
bool DncNumberValue(const std::string& text, std::int64_t& value);

} // namespace numberloader
