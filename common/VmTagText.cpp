/*
 * Finds text between markers, and between XML-style tags, by plain search rather than by parsing.
 * Positions are 1-based and 0 means not found, so each substr call subtracts 1; ASCII letters
 * match in either case. GetXmlTagValue goes through GetTextBetween and GetTextBetweenFrom to
 * InStrNoCase and stops at the first end tag. GetXmlSection instead counts nested tags of the same
 * name, with two MarkerFinder objects that remember their last answer.
 */
#include <hvcommon/VmTagText.h>

#include <hvcommon/HvTraceSink.h>

#include <algorithm>

namespace hvcommon {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

std::int32_t InStrNoCase(std::int32_t start, std::string_view text, std::string_view what) {
    if (start < 1) start = 1;
    const std::size_t from = static_cast<std::size_t>(start - 1);
    // A start one past the end gets through, so an empty search string is still found there;
    // further on the answer is 0.
    if (from > text.size()) return 0;
    if (what.empty()) return start;
    if (what.size() > text.size()) return 0;
    for (std::size_t i = from; i + what.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < what.size() && Lower(text[i + k]) == Lower(what[k])) ++k;
        if (k == what.size()) return static_cast<std::int32_t>(i + 1);
    }
    return 0;
}

std::int32_t MarkerFinder::From(std::int32_t start) {
    if (start < 1) start = 1;
    // An asked_ above 0 means found_ holds the answer for that start. With asked_ 3 and found_ 9,
    // a start of 5 gets 9 without a search, while 10 needs a new one.
    if (asked_ > 0 && start >= asked_) {
        // Nothing stands between the last start and its answer.
        if (found_ == 0 || start <= found_) return found_;
    } else if (asked_ > 0) {
        // Only the stretch before the last start is new: an occurrence that
        // begins there, else the answer known.
        const std::size_t end =
            std::min(text_.size(), static_cast<std::size_t>(asked_ - 1) + marker_.size() - (marker_.empty() ? 0 : 1));
        // The cut text still holds a marker that begins just before asked_: with asked_ 10 and a
        // marker of 3, it ends at 11, so the last possible start is 9.
        const std::int32_t early = InStrNoCase(start, text_.substr(0, end), marker_);
        asked_ = start;
        if (early > 0) found_ = early;
        return found_;
    }
    asked_ = start;
    found_ = InStrNoCase(start, text_, marker_);
    return found_;
}

std::string GetTextBetweenFrom(std::int32_t start, std::string_view text, std::string_view startMarker,
                               std::string_view endMarker) {
    if (start < 1) start = 1;
    if (static_cast<std::size_t>(start) > text.size()) return {};
    const std::int32_t p1 = InStrNoCase(start, text, startMarker);
    if (p1 == 0) return {};
    const std::int32_t content = p1 + static_cast<std::int32_t>(startMarker.size());
    // The search begins after the start marker, so the two cannot overlap. In "<a>xy</a>" p1 is 1,
    // content 4 and p2 6, which gives the 2 characters "xy".
    const std::int32_t p2 = InStrNoCase(content, text, endMarker);
    if (p2 == 0) return {};
    return std::string(text.substr(static_cast<std::size_t>(content - 1), static_cast<std::size_t>(p2 - content)));
}

std::string GetTextBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker) {
    return GetTextBetweenFrom(1, text, startMarker, endMarker);
}

std::string GetXmlTagValue(std::string_view text, std::string_view tag) {
    const std::string t(tag);
    return GetTextBetween(text, "<" + t + ">", "</" + t + ">");
}

// On success position moves to the section's end tag, ready for the next call; on failure it stays
// unchanged.
std::string GetXmlSection(std::string_view text, std::int32_t& position, std::string_view tag) {
    const std::string t(tag);
    const std::string open = "<" + t + ">";
    const std::string close = "</" + t + ">";
    const std::int32_t from = position < 1 ? 1 : position;
    // The scan only moves forward: each marker's next occurrence is looked
    // for once, so deep nesting costs no more than the text's length.
    MarkerFinder opens(text, open), closes(text, close);
    const std::int32_t pOpen = opens.From(from);
    if (pOpen == 0) return {};
    const std::int32_t content = pOpen + static_cast<std::int32_t>(open.size());
    std::int32_t depth = 1;
    std::int32_t scan = content;
    for (;;) {
        const std::int32_t nextOpen = opens.From(scan);
        const std::int32_t nextClose = closes.From(scan);
        if (nextClose == 0) {
            // A long text is shown by its beginning: the trace line stays
            // readable whatever a file holds.
            constexpr std::size_t kShown = 256;
            TraceToSink("XML section <" + t + "> not closed : " +
                        (text.size() <= kShown ? std::string(text)
                                               : std::string(text.substr(0, kShown)) + "... (" +
                                 std::to_string(text.size()) + " characters)"));
            return {};
        }
        // Whichever tag comes first changes the depth. In "<a><a>x</a></a>" the tag at 4 makes it
        // 2, the end tag at 8 makes it 1 and the one at 12 makes it 0, so the result is
        // "<a>x</a>".
        if (nextOpen != 0 && nextOpen < nextClose) {
            ++depth;
            scan = nextOpen + 1;
            continue;
        }
        --depth;
        scan = nextClose + 1;
        if (depth == 0) {
            position = nextClose;
            return std::string(
                text.substr(static_cast<std::size_t>(content - 1), static_cast<std::size_t>(nextClose - content)));
        }
    }
}

} // namespace hvcommon
