#pragma once
// Tag-text scanners: cut a piece out of a text by the markers around it. The
// box list, the drop files, the link messages and module arguments are read
// with these rather than with an XML parser, so entities, attributes,
// comments and empty-element tags mean nothing here, and the scanned text is
// never changed. Every marker search ignores ASCII letter case; positions are
// 1-based.
#include <cstdint>
#include <string>
#include <string_view>

namespace hvcommon {

// The 1-based position of the first occurrence of `what` in `text` at or
// after `start` (below 1 counts as 1), ignoring ASCII case; 0 when none.
std::int32_t InStrNoCase(std::int32_t start, std::string_view text, std::string_view what);

// A marker's occurrences in one text, for a scan that asks again and again
// from positions that mostly move forward: each stretch of the text is
// searched once, so a whole scan stays linear in the text's length however
// many markers it holds (a question from a position before the last one
// searches only the stretch between them). The text must outlive it.
class MarkerFinder {
public:
    MarkerFinder(std::string_view text, std::string_view marker) : text_(text), marker_(marker) {}
    // The 1-based position of the first occurrence at or after `start`
    // (below 1 counts as 1), ignoring ASCII case; 0 when none.
    std::int32_t From(std::int32_t start);
    std::int32_t Size() const { return static_cast<std::int32_t>(marker_.size()); }

private:
    std::string_view text_, marker_;
    std::int32_t asked_ = 0; // the position last searched from (0: none yet)
    std::int32_t found_ = 0; // the first occurrence at or after it (0: none)
};

// The text between the first start marker and the first end marker after it;
// empty when either is missing.
std::string GetTextBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker);

// The same, the start marker looked for from `start` on (below 1 counts as 1;
// beyond the end gives an empty text).
std::string GetTextBetweenFrom(std::int32_t start, std::string_view text, std::string_view startMarker,
                               std::string_view endMarker);

// The text between "<tag>" and the next "</tag>".
std::string GetXmlTagValue(std::string_view text, std::string_view tag);

// The content of the next "<tag>" section at or after `position`, nested
// sections of the same name counted; `position` moves onto the section's
// close tag. Empty, with `position` unchanged, when there is no such section
// or it is not closed (the latter also writes a trace line).
std::string GetXmlSection(std::string_view text, std::int32_t& position, std::string_view tag);

} // namespace hvcommon
