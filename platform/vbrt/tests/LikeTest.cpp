/*
 * Checks the Like operator, which matches a whole text against a pattern of wildcards and
 * bracketed character sets. The table covers matching itself, the next test malformed patterns,
 * and the last one the running time on long inputs.
 */
#include <gtest/gtest.h>

#include "ErrorOf.h"
#include <vbrt/Strings.h>

using namespace vbrt;

namespace {

// The pattern has to use up the whole text, so "a?" does not match "abc". Inside brackets the
// wildcards stand for themselves, and so does a hyphen at either end. An empty pair of brackets
// matches no character at all, which lets "a[]b" match "ab".
TEST(Like, Patterns) {
    struct Case {
        const char* text;
        const char* pattern;
        // Text comparison ignores case inside ranges too, so "M" falls within [a-z].
        Compare compare;
        bool expected;
    } cases[] = {
        {"abc", "a*", Compare::Binary, true},
        {"abc", "*c", Compare::Binary, true},
        {"abc", "*b*", Compare::Binary, true},
        {"abd", "*b*c", Compare::Binary, false},
        {"xaaab", "x*a*b", Compare::Binary, true},
        {"abc", "a?c", Compare::Binary, true},
        {"abc", "a?", Compare::Binary, false},
        {"a1c", "a#c", Compare::Binary, true},
        {"abc", "a#c", Compare::Binary, false},
        {"b", "[abc]", Compare::Binary, true},
        {"d", "[abc]", Compare::Binary, false},
        {"m", "[a-z]", Compare::Binary, true},
        {"M", "[a-z]", Compare::Binary, false},
        {"M", "[a-z]", Compare::Text, true},
        {"m", "[!a-z]", Compare::Binary, false},
        {"1", "[!a-z]", Compare::Binary, true},
        {"F", "[A-CE-G]", Compare::Binary, true},
        {"D", "[A-CE-G]", Compare::Binary, false},
        {"*", "[*]", Compare::Binary, true},
        {"a", "[*]", Compare::Binary, false},
        {"?", "[?]", Compare::Binary, true},
        {"#", "[#]", Compare::Binary, true},
        {"-", "[a-]", Compare::Binary, true},
        {"-", "[-a]", Compare::Binary, true},
        {"ab", "a[]b", Compare::Binary, true},
        {"a]", "a]", Compare::Binary, true},
        {"", "*", Compare::Binary, true},
        {"", "", Compare::Binary, true},
        {"a", "", Compare::Binary, false},
        {"", "?", Compare::Binary, false},
        {"abc", "ABC", Compare::Binary, false},
        {"abc", "ABC", Compare::Text, true},
        {"ABC", "a*C", Compare::Text, true},
        {"555-1234", "###-####", Compare::Binary, true},
        {"55-1234", "###-####", Compare::Binary, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Like(c.text, c.pattern, c.compare), c.expected) << c.text << " Like " << c.pattern;
}

TEST(Like, BadPatternIsError93) {
    for (const char* p : {"[abc", "a[", "[z-a]", "[!", "*[a-"}) {
        EXPECT_EQ(errorOf([&] { Like("abc", p); }), errInvalidPattern) << p;
        EXPECT_EQ(errorOf([&] { Like("x", p); }), errInvalidPattern) << p; // even when the first byte decides
    }
}

} // namespace

namespace {

TEST(Like, ManyStarsStayFast) {
    // A pattern that a naive backtracking matcher needs exponential time for.
    std::string text(200, 'a');
    // No time limit is asserted; a matcher that retries every split between the stars would simply
    // not finish.
    EXPECT_FALSE(Like(text, "*a*a*a*a*a*a*a*a*a*a*a*a*b"));
    // One final "b" turns the mismatch into a match, so giving up early on long inputs would fail
    // here.
    EXPECT_TRUE(Like(text + "b", "*a*a*a*a*a*a*a*a*a*a*a*a*b"));
}

} // namespace
