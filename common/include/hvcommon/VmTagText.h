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
