#pragma once
// Text functions with VB's 1-based positions. Text is 8-bit bytes; comparing "as text" folds
// ASCII letters only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vbrt {

enum class Compare { Binary = 0, Text = 1 };
inline constexpr int vbBinaryCompare = 0;
inline constexpr int vbTextCompare = 1;
// A compare argument given as a number: 0 binary, 1 text; anything else error 5.
Compare compareFromInt(int value);

int32_t Len(std::string_view s);
// Mid(s, start[, length]): start < 1 or length < 0 -> error 5; start past the end -> "".
std::string Mid(std::string_view s, int32_t start);
std::string Mid(std::string_view s, int32_t start, int32_t length);
// Left/Right: n < 0 -> error 5; n beyond the length -> the whole text.
std::string Left(std::string_view s, int32_t n);
std::string Right(std::string_view s, int32_t n);

// InStr([start,] s1, s2[, compare]): the 1-based position of s2 in s1 at or after start, 0 when
// absent or when s1 is empty; an empty s2 gives start (0 when start is past the end of s1).
// start < 1 -> error 5.
int32_t InStr(std::string_view s1, std::string_view s2, Compare compare = Compare::Binary);
int32_t InStr(int32_t start, std::string_view s1, std::string_view s2, Compare compare = Compare::Binary);
// InStrRev(s1, s2[, start[, compare]]): the last position of s2 in s1 that ends at or before start
// (-1: the end). start 0 or below -1 -> error 5; start past the end -> 0; empty s2 -> start.
int32_t InStrRev(std::string_view s1, std::string_view s2, int32_t start = -1, Compare compare = Compare::Binary);

// Replace: the text from `start` on, with up to `count` (-1: all) occurrences of find replaced.
// start < 1 or count < -1 -> error 5; start past the end -> "".
std::string Replace(std::string_view expression, std::string_view find, std::string_view replaceWith, int32_t start = 1,
                    int32_t count = -1, Compare compare = Compare::Binary);

// StrComp: -1, 0 or 1.
int StrComp(std::string_view s1, std::string_view s2, Compare compare = Compare::Binary);
// Equality and ordering helpers for the same rules (map keys, Select Case ...).
bool textEquals(std::string_view a, std::string_view b, Compare compare = Compare::Text);
struct TextLess { // ASCII case-insensitive ordering for std::map
    bool operator()(std::string_view a, std::string_view b) const;
    using is_transparent = void;
};

std::string LCase(std::string_view s);
std::string UCase(std::string_view s);
// Blanks (spaces) only; tabs and other white space stay.
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);
std::string Trim(std::string_view s);

// Space(n): n blanks; String(n, c): n copies of a character given as a code (0..255, else error 5)
// or as the first character of a text (empty text: error 5). n < 0 -> error 5.
std::string Space(int32_t n);
std::string String(int32_t n, int32_t charCode);
std::string String(int32_t n, std::string_view character);
std::string StrReverse(std::string_view s);

// Asc: the code of the first byte, 0..255; empty text -> error 5.
int Asc(std::string_view s);
// Chr: the byte of a code 0..255, else error 5.
std::string Chr(int32_t code);

// Split(expression, delimiter = " ", limit = -1, compare): an empty expression gives no elements;
// an empty delimiter gives the whole expression as one element; limit 0 gives none; limit < -1
// -> error 5.
std::vector<std::string> Split(std::string_view expression, std::string_view delimiter = " ", int32_t limit = -1,
                               Compare compare = Compare::Binary);
std::string Join(const std::vector<std::string>& list, std::string_view delimiter = " ");
// Filter: the elements that contain (include) or do not contain (!include) match.
std::vector<std::string> Filter(const std::vector<std::string>& list, std::string_view match, bool include = true,
                                Compare compare = Compare::Binary);

// The Like operator: "*" any text, "?" any one character, "#" one digit, "[list]" one character
// of the list, "[!list]" one character not in it; a list holds characters and ranges "a-z"
// (ascending); "[*]" and similar match the character itself; "[]" matches no character (nothing
// consumed). A pattern with an unclosed "[" or a descending range -> error 93.
bool Like(std::string_view text, std::string_view pattern, Compare compare = Compare::Binary);

} // namespace vbrt
