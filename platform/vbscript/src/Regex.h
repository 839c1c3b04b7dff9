// Regular expressions with the pattern syntax of the script language's
// RegExp object, matched by simulating all alternatives at once (one pass
// over the text, no backtracking, no recursion on the text): any pattern
// on any text takes time in proportion to their sizes and cannot exhaust
// the stack.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vbscript {

class Regex {
public:
    struct Options {
        bool ignoreCase = false;
        bool multiline = false;
    };
    // Throws ScriptError 5017..5021 for a pattern that does not read.
    Regex(std::string_view pattern, Options opt);
    ~Regex();

    // A match: the whole (group 0) and each group as start, length; -1 start
    // for a group that took no part.
    struct Match {
        std::vector<std::pair<int64_t, int64_t>> groups;
    };
    // The leftmost match starting at or after from, if any.
    bool Search(std::string_view text, size_t from, Match& out) const;
    size_t GroupCount() const; // without group 0

    struct Inst;

private:
    std::vector<Inst> prog_;
    int groups_ = 0;
    Options opt_;
};

} // namespace vbscript
