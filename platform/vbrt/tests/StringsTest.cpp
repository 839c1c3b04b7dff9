/*
 * Checks the string functions: cutting, searching, replacing, comparing, trimming, building and
 * splitting. Positions count from 1, and a search that finds nothing returns 0. Across the
 * functions, positions past the end give an empty or zero result, while a position of 0 or a
 * length below the allowed minimum raises an invalid call. Where a count or start is optional, -1
 * stands for no limit or for the end of the text.
 */
#include <gtest/gtest.h>

#include <map>

#include "ErrorOf.h"
#include <vbrt/Strings.h>

using namespace vbrt;

namespace {

using V = std::vector<std::string>;

TEST(Strings, MidLeftRight) {
    EXPECT_EQ(Mid("abcdef", 2, 3), "bcd");
    EXPECT_EQ(Mid("abc", 2), "bc");
    EXPECT_EQ(Mid("abc", 4), "");
    // A start beyond the text yields an empty string and a length that runs over is cut off;
    // neither is an error.
    EXPECT_EQ(Mid("abc", 10, 2), "");
    EXPECT_EQ(Mid("abc", 1, 10), "abc");
    EXPECT_EQ(Mid("abc", 2, 0), "");
    EXPECT_EQ(errorOf([] { Mid("abc", 0); }), errInvalidCall);
    EXPECT_EQ(errorOf([] { Mid("abc", 1, -1); }), errInvalidCall);
    EXPECT_EQ(Left("abc", 2), "ab");
    EXPECT_EQ(Left("abc", 5), "abc");
    EXPECT_EQ(Right("abc", 2), "bc");
    EXPECT_EQ(Right("abc", 0), "");
    EXPECT_EQ(Right("abc", 9), "abc");
    EXPECT_EQ(errorOf([] { Left("abc", -1); }), errInvalidCall);
    EXPECT_EQ(errorOf([] { Right("abc", -1); }), errInvalidCall);
    EXPECT_EQ(Len("abc"), 3);
    EXPECT_EQ(Len(""), 0);
}

TEST(Strings, InStrAndInStrRev) {
    EXPECT_EQ(InStr("abcabc", "bc"), 2);
    // The result is a position in the whole text, not relative to the start: searching from 3
    // finds the second "bc" at 5.
    EXPECT_EQ(InStr(3, "abcabc", "bc"), 5);
    EXPECT_EQ(InStr("abc", "x"), 0);
    EXPECT_EQ(InStr("", "a"), 0);
    EXPECT_EQ(InStr("abc", ""), 1);
    // An empty search text is found at the start position itself, as long as that lies within the
    // text; position 4 of "abc" does not.
    EXPECT_EQ(InStr(2, "abc", ""), 2);
    EXPECT_EQ(InStr(4, "abc", ""), 0);
    EXPECT_EQ(InStr(10, "abc", "a"), 0);
    EXPECT_EQ(InStr("ABC", "b", Compare::Text), 2);
    EXPECT_EQ(InStr("ABC", "b", Compare::Binary), 0);
    EXPECT_EQ(errorOf([] { InStr(0, "abc", "a"); }), errInvalidCall);
    EXPECT_EQ(InStrRev("abcabc", "bc"), 5);
    // The start limits where a match may end. The "bc" at 5 covers 5 and 6, so it is out of reach
    // from 5 and found from 6.
    EXPECT_EQ(InStrRev("abcabc", "bc", 5), 2);
    EXPECT_EQ(InStrRev("abcabc", "bc", 6), 5);
    EXPECT_EQ(InStrRev("abc", "x"), 0);
    EXPECT_EQ(InStrRev("abc", ""), 3);
    EXPECT_EQ(InStrRev("abc", "a", 4), 0);
    EXPECT_EQ(InStrRev("ABCabc", "B", -1, Compare::Text), 5);
    EXPECT_EQ(InStrRev("abc", "abcd"), 0);
    EXPECT_EQ(errorOf([] { InStrRev("abc", "a", 0); }), errInvalidCall);
    EXPECT_EQ(errorOf([] { InStrRev("abc", "a", -2); }), errInvalidCall);
}

TEST(Strings, Replace) {
    EXPECT_EQ(Replace("a-b-c", "-", "+"), "a+b+c");
    EXPECT_EQ(Replace("a-b-c", "-", "+", 3), "b+c"); // the result starts at start
    EXPECT_EQ(Replace("a-b-c", "-", "+", 1, 1), "a+b-c");
    EXPECT_EQ(Replace("aXbxc", "x", "-", 1, -1, Compare::Text), "a-b-c");
    EXPECT_EQ(Replace("aXbxc", "x", "-"), "aXb-c");
    // Matches are taken from the left without overlap: the first two letters become "b" and the
    // third remains.
    EXPECT_EQ(Replace("aaa", "aa", "b"), "ba");
    EXPECT_EQ(Replace("abc", "", "z"), "abc");
    EXPECT_EQ(Replace("abc", "b", ""), "ac");
    EXPECT_EQ(Replace("abc", "b", "x", 10), "");
    // Inserted text is not searched again, otherwise this replacement would never end.
    EXPECT_EQ(Replace("a-b", "-", "--"), "a--b");
    EXPECT_EQ(errorOf([] { Replace("abc", "a", "b", 0); }), errInvalidCall);
    EXPECT_EQ(errorOf([] { Replace("abc", "a", "b", 1, -2); }), errInvalidCall);
}

TEST(Strings, CompareAndCase) {
    EXPECT_EQ(StrComp("a", "b"), -1);
    EXPECT_EQ(StrComp("b", "a"), 1);
    EXPECT_EQ(StrComp("a", "A"), 1);
    EXPECT_EQ(StrComp("a", "A", Compare::Text), 0);
    EXPECT_EQ(StrComp("ab", "abc"), -1);
    EXPECT_EQ(StrComp("", ""), 0);
    EXPECT_EQ(StrComp("\xe9", "e"), 1); // bytes compare unsigned
    EXPECT_TRUE(textEquals("Key", "KEY"));
    EXPECT_FALSE(textEquals("Key", "KEY", Compare::Binary));
    // The map treats two keys as equal when neither sorts before the other under TextLess, so all
    // spellings of "Key" share one entry.
    std::map<std::string, int, TextLess> m{{"Key", 1}};
    EXPECT_EQ(m.count("KEY"), 1u);
    EXPECT_EQ(LCase("AbC\xc9"), "abc\xc9"); // ASCII letters only
    EXPECT_EQ(UCase("aBc\xe9"), "ABC\xe9");
    EXPECT_EQ(compareFromInt(1), Compare::Text);
    EXPECT_EQ(errorOf([] { compareFromInt(2); }), errInvalidCall);
}

TEST(Strings, TrimAndBuilders) {
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(Trim("\ta\t"), "\ta\t"); // tabs stay
    EXPECT_EQ(LTrim("  a "), "a ");
    EXPECT_EQ(RTrim("  a "), "  a");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Space(3), "   ");
    EXPECT_EQ(errorOf([] { Space(-1); }), errInvalidCall);
    // The first character of the text is repeated; a number is taken as a character code instead.
    // An empty text has no first character and is refused.
    EXPECT_EQ(String(3, "xy"), "xxx");
    EXPECT_EQ(String(2, 65), "AA");
    EXPECT_EQ(errorOf([] { String(1, 256); }), errInvalidCall);
    EXPECT_EQ(errorOf([] { String(1, ""); }), errInvalidCall);
    EXPECT_EQ(StrReverse("abc"), "cba");
    EXPECT_EQ(Asc("A"), 65);
    // The byte must be read as unsigned; a signed char would give -1.
    EXPECT_EQ(Asc("\xff"), 255);
    EXPECT_EQ(errorOf([] { Asc(""); }), errInvalidCall);
    EXPECT_EQ(Chr(65), "A");
    // The length is given explicitly because a "\0" literal would compare as an empty string.
    EXPECT_EQ(Chr(0), std::string(1, '\0'));
    EXPECT_EQ(Chr(255), "\xff");
    EXPECT_EQ(errorOf([] { Chr(256); }), errInvalidCall);
    EXPECT_EQ(errorOf([] { Chr(-1); }), errInvalidCall);
}

TEST(Strings, SplitJoinFilter) {
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(Split("a,b,,c", ","), (V{"a", "b", "", "c"}));
    EXPECT_EQ(Split("a b"), (V{"a", "b"}));
    // Empty text gives no elements, while a trailing delimiter, as in "a,", gives an empty last
    // one.
    EXPECT_EQ(Split("", ","), V{});
    EXPECT_EQ(Split("abc", ""), V{"abc"});
    // With a limit of 2 the last element takes the rest unsplit; a limit of 0 gives no elements.
    EXPECT_EQ(Split("a,b,c", ",", 2), (V{"a", "b,c"}));
    EXPECT_EQ(Split("a,b", ",", 0), V{});
    EXPECT_EQ(Split("a,", ","), (V{"a", ""}));
    EXPECT_EQ(Split("aXbxc", "x", -1, Compare::Text), (V{"a", "b", "c"}));
    EXPECT_EQ(errorOf([] { Split("a", ",", -2); }), errInvalidCall);
    EXPECT_EQ(Join({"a", "b"}, "-"), "a-b");
    EXPECT_EQ(Join({"a", "b"}), "a b");
    EXPECT_EQ(Join({}), "");
    const V fruit{"apple", "Banana", "cherry"};
    // Filter keeps the elements that contain the text anywhere. Passing false keeps the others, in
    // their original order.
    EXPECT_EQ(Filter(fruit, "an"), V{"Banana"});
    EXPECT_EQ(Filter(fruit, "an", false), (V{"apple", "cherry"}));
    EXPECT_EQ(Filter(fruit, "A", true, Compare::Text), (V{"apple", "Banana"}));
}

} // namespace
