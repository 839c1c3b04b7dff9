/*
 * Implements string functions on bytes, with 1-based positions outside and 0-based indexes inside.
 * Functions that take positions, counts or codes check them first and raise errInvalidCall before
 * a signed value is cast to an unsigned one. The forward searches, InStr, Replace, Split and
 * Filter, share findFrom, and case handling comes down to asciiLower and asciiUpper, so Text
 * comparison never changes a string's length. Like works in two stages: parseLike turns the
 * pattern into tokens, then a loop runs the tokens against the text, going back to the last star
 * on a mismatch. The functions keep no state between calls.
 */
#include <vbrt/Strings.h>

#include <bitset>

#include "Decimal.h"
#include <vbrt/Error.h>

namespace vbrt {

using detail::asciiLower;
using detail::asciiUpper;

namespace {

bool sameChar(char a, char b, Compare compare) {
    return compare == Compare::Text ? asciiLower(a) == asciiLower(b) : a == b;
}

// Position (0-based) of needle in hay at or after from, or npos.
std::size_t findFrom(std::string_view hay, std::string_view needle, std::size_t from, Compare compare) {
    // An empty needle passes this test and matches at once at from, as long as from is not past
    // the end of hay. Filter relies on that.
    if (needle.size() > hay.size()) return std::string_view::npos;
    // The bound is written as a sum because hay.size() - needle.size() - i could wrap below zero
    // in unsigned arithmetic.
    for (std::size_t i = from; i + needle.size() <= hay.size(); ++i) {
        std::size_t k = 0;
        while (k < needle.size() && sameChar(hay[i + k], needle[k], compare)) ++k;
        if (k == needle.size()) return i;
    }
    return std::string_view::npos;
}

// Must run before the cast to std::size_t, which would turn -1 into a huge count.
void checkNonNegative(int32_t n) {
    if (n < 0) raise(errInvalidCall);
}

} // namespace

// Accepts just the two known values; raise has to leave by an exception, as there is nothing to
// return after it.
Compare compareFromInt(int value) {
    if (value == vbBinaryCompare) return Compare::Binary;
    if (value == vbTextCompare) return Compare::Text;
    raise(errInvalidCall);
}

int32_t Len(std::string_view s) { return static_cast<int32_t>(s.size()); }

std::string Mid(std::string_view s, int32_t start) {
    if (start < 1) raise(errInvalidCall);
    std::size_t from = static_cast<std::size_t>(start) - 1;
    // substr throws when its position lies past the end, so a start beyond the text is answered
    // here with an empty string: Mid("abc", 5) has from = 4.
    return from >= s.size() ? std::string() : std::string(s.substr(from));
}

std::string Mid(std::string_view s, int32_t start, int32_t length) {
    if (start < 1 || length < 0) raise(errInvalidCall);
    std::size_t from = static_cast<std::size_t>(start) - 1;
    // substr clips the length to what is left, so Mid("hello", 4, 10) gives "lo".
    return from >= s.size() ? std::string() : std::string(s.substr(from, static_cast<std::size_t>(length)));
}

std::string Left(std::string_view s, int32_t n) {
    checkNonNegative(n);
    return std::string(s.substr(0, static_cast<std::size_t>(n)));
}

std::string Right(std::string_view s, int32_t n) {
    checkNonNegative(n);
    std::size_t k = static_cast<std::size_t>(n);
    // The size test comes first because s.size() - k would wrap for a k larger than the text.
    return k >= s.size() ? std::string(s) : std::string(s.substr(s.size() - k));
}

int32_t InStr(std::string_view s1, std::string_view s2, Compare compare) { return InStr(1, s1, s2, compare); }

int32_t InStr(int32_t start, std::string_view s1, std::string_view s2, Compare compare) {
    if (start < 1) raise(errInvalidCall);
    std::size_t from = static_cast<std::size_t>(start) - 1;
    // This test precedes the one for an empty s2, so InStr(2, "ab", "") is 2 but InStr(3, "ab",
    // "") is 0.
    if (s1.empty() || from >= s1.size()) return 0;
    if (s2.empty()) return start;
    std::size_t at = findFrom(s1, s2, from, compare);
    return at == std::string_view::npos ? 0 : static_cast<int32_t>(at + 1);
}

// Searches backwards for a match that ends at or before position start; -1 means the end of s1.
// InStrRev("abcabc", "bc", 5) cannot use the match at 5, which would end at 6, and returns 2.
int32_t InStrRev(std::string_view s1, std::string_view s2, int32_t start, Compare compare) {
    if (start == 0 || start < -1) raise(errInvalidCall);
    std::size_t end = start == -1 ? s1.size() : static_cast<std::size_t>(start);
    if (end > s1.size()) return 0;
    if (s2.empty()) return static_cast<int32_t>(end);
    // Keeps end - s2.size() below from wrapping.
    if (s2.size() > end) return 0;
    // The index is unsigned, so it is tested before it is decremented; the body still sees i = 0
    // and the loop then ends.
    for (std::size_t i = end - s2.size() + 1; i-- > 0;) {
        std::size_t k = 0;
        while (k < s2.size() && sameChar(s1[i + k], s2[k], compare)) ++k;
        if (k == s2.size()) return static_cast<int32_t>(i + 1);
    }
    return 0;
}

// The result begins at start, and the text before it is dropped: Replace("abcabc", "b", "x", 3)
// works on "cabc" and gives "caxc". A count of -1 means no limit.
std::string Replace(std::string_view expression, std::string_view find, std::string_view replaceWith, int32_t start,
                    int32_t count, Compare compare) {
    if (start < 1 || count < -1) raise(errInvalidCall);
    std::size_t from = static_cast<std::size_t>(start) - 1;
    if (from >= expression.size()) return {};
    std::string_view rest = expression.substr(from);
    if (find.empty() || count == 0) return std::string(rest);
    std::string out;
    std::size_t pos = 0;
    int32_t done = 0;
    while (count == -1 || done < count) {
        std::size_t at = findFrom(rest, find, pos, compare);
        if (at == std::string_view::npos) break;
        out.append(rest.substr(pos, at - pos));
        out.append(replaceWith);
        // The search goes on behind the match in the source, never in the inserted text, so
        // replacing "a" with "aa" ends.
        pos = at + find.size();
        ++done;
    }
    // pos is at most rest.size(), where substr gives an empty view, so a match at the very end is
    // fine.
    out.append(rest.substr(pos));
    return out;
}

// Orders by the first differing byte, and a string that is a prefix of the other comes first.
// Bytes are compared unsigned so that those above 127 sort after ASCII even where char is signed.
int StrComp(std::string_view s1, std::string_view s2, Compare compare) {
    std::size_t n = s1.size() < s2.size() ? s1.size() : s2.size();
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char a = static_cast<unsigned char>(s1[i]);
        unsigned char b = static_cast<unsigned char>(s2[i]);
        if (compare == Compare::Text) {
            // Folding to lower case also fixes the order against the signs between 'Z' and 'a':
            // "_" sorts before "A" in Text mode but after it in Binary.
            a = static_cast<unsigned char>(asciiLower(static_cast<char>(a)));
            b = static_cast<unsigned char>(asciiLower(static_cast<char>(b)));
        }
        if (a != b) return a < b ? -1 : 1;
    }
    if (s1.size() == s2.size()) return 0;
    return s1.size() < s2.size() ? -1 : 1;
}

bool textEquals(std::string_view a, std::string_view b, Compare compare) {
    return a.size() == b.size() && StrComp(a, b, compare) == 0;
}

// Strings that differ only in ASCII case are equivalent here, so an ordered container using this
// treats them as one key.
bool TextLess::operator()(std::string_view a, std::string_view b) const { return StrComp(a, b, Compare::Text) < 0; }

std::string LCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = asciiLower(c);
    return out;
}

std::string UCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = asciiUpper(c);
    return out;
}

std::string LTrim(std::string_view s) {
    // Only the space character is trimmed; tabs and line ends stay.
    std::size_t i = s.find_first_not_of(' ');
    return i == std::string_view::npos ? std::string() : std::string(s.substr(i));
}

std::string RTrim(std::string_view s) {
    std::size_t i = s.find_last_not_of(' ');
    return i == std::string_view::npos ? std::string() : std::string(s.substr(0, i + 1));
}

// The temporary from RTrim lives until the full expression ends, and LTrim returns its own copy,
// so no view outlives its text.
std::string Trim(std::string_view s) { return LTrim(RTrim(s)); }

std::string Space(int32_t n) {
    checkNonNegative(n);
    return std::string(static_cast<std::size_t>(n), ' ');
}

std::string String(int32_t n, int32_t charCode) {
    checkNonNegative(n);
    if (charCode < 0 || charCode > 255) raise(errInvalidCall);
    return std::string(static_cast<std::size_t>(n), static_cast<char>(charCode));
}

std::string String(int32_t n, std::string_view character) {
    checkNonNegative(n);
    if (character.empty()) raise(errInvalidCall);
    return std::string(static_cast<std::size_t>(n), character[0]);
}

std::string StrReverse(std::string_view s) { return std::string(s.rbegin(), s.rend()); }

int Asc(std::string_view s) {
    if (s.empty()) raise(errInvalidCall);
    // Without the unsigned cast a byte above 127 could come out negative, and Chr would refuse it.
    return static_cast<unsigned char>(s[0]);
}

std::string Chr(int32_t code) {
    if (code < 0 || code > 255) raise(errInvalidCall);
    return std::string(1, static_cast<char>(code));
}

std::vector<std::string> Split(std::string_view expression, std::string_view delimiter, int32_t limit,
                               Compare compare) {
    if (limit < -1) raise(errInvalidCall);
    std::vector<std::string> out;
    // Empty text gives an empty list, not a list with one empty string.
    if (expression.empty() || limit == 0) return out;
    if (delimiter.empty()) {
        out.emplace_back(expression);
        return out;
    }
    std::size_t pos = 0;
    // Stops one short of limit to leave room for the unsplit rest: "a,b,c" with limit 2 gives "a"
    // and "b,c".
    while (limit == -1 || static_cast<int32_t>(out.size()) < limit - 1) {
        std::size_t at = findFrom(expression, delimiter, pos, compare);
        if (at == std::string_view::npos) break;
        out.emplace_back(expression.substr(pos, at - pos));
        pos = at + delimiter.size();
    }
    // Runs even when nothing is left, so "a," gives "a" and an empty string.
    out.emplace_back(expression.substr(pos));
    return out;
}

std::string Join(const std::vector<std::string>& list, std::string_view delimiter) {
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out.append(delimiter);
        out.append(list[i]);
    }
    return out;
}

std::vector<std::string> Filter(const std::vector<std::string>& list, std::string_view match, bool include,
                                Compare compare) {
    std::vector<std::string> out;
    for (const std::string& s : list) {
        // An empty match is found in every string, so include = true then keeps the whole list and
        // false keeps none of it.
        bool has = findFrom(s, match, 0, compare) != std::string_view::npos;
        if (has == include) out.push_back(s);
    }
    return out;
}

// ---- Like ---------------------------------------------------------------------------------------

namespace {

// One pattern element; each matches exactly one character except Star.
struct LikeToken {
    enum Kind { Star, Any, Digit, Set, Char } kind;
    explicit LikeToken(Kind k, char ch = 0) : kind(k), c(ch) {}
    // Used by Char alone; set and negate belong to Set.
    char c;
    std::bitset<256> set;
    bool negate = false;
};

// Parses the pattern; raises error 93 for an unclosed list or a descending range.
std::vector<LikeToken> parseLike(std::string_view pattern) {
    std::vector<LikeToken> out;
    for (std::size_t p = 0; p < pattern.size(); ++p) {
        char pc = pattern[p];
        if (pc == '*') {
            // A run of stars matches the same texts as one star, so it is stored once.
            if (out.empty() || out.back().kind != LikeToken::Star) out.emplace_back(LikeToken::Star);
        } else if (pc == '?') {
            out.emplace_back(LikeToken::Any);
        } else if (pc == '#') {
            out.emplace_back(LikeToken::Digit);
        } else if (pc == '[') {
            LikeToken t(LikeToken::Set);
            ++p;
            if (p < pattern.size() && pattern[p] == '!') {
                t.negate = true;
                ++p;
            }
            bool empty = true;
            while (true) {
                if (p >= pattern.size()) raise(errInvalidPattern);
                unsigned char lo = static_cast<unsigned char>(pattern[p]);
                // A ']' closes the list wherever an element could start, even first, so a list
                // cannot contain it.
                if (lo == ']') break;
                empty = false;
                // A range "a-z"; a '-' first or last in the list is the character itself.
                if (p + 2 < pattern.size() && pattern[p + 1] == '-' && pattern[p + 2] != ']') {
                    unsigned char hi = static_cast<unsigned char>(pattern[p + 2]);
                    if (hi < lo) raise(errInvalidPattern);
                    // x is wider than a byte; an unsigned char would wrap at hi = 255 and never
                    // end the loop.
                    for (unsigned x = lo; x <= hi; ++x) t.set.set(x);
                    // Steps over the whole range, so in "[a-c-e]" the second '-' is a plain
                    // character and 'e' stands alone.
                    p += 3;
                } else {
                    t.set.set(lo);
                    ++p;
                }
            }
            // "[!]" is kept: its empty set, negated, matches any one character.
            if (!empty || t.negate) // "[]" stands for nothing
                out.push_back(t);
        } else {
            out.emplace_back(LikeToken::Char, pc);
        }
    }
    return out;
}

bool tokenMatches(const LikeToken& t, char c, Compare compare) {
    switch (t.kind) {
    case LikeToken::Any: return true;
    case LikeToken::Digit: return detail::isDigit(c);
    case LikeToken::Char: return sameChar(t.c, c, compare);
    case LikeToken::Set: {
        unsigned char u = static_cast<unsigned char>(c);
        bool in = t.set.test(u);
        // The set holds characters as written, so Text mode tries both cases. This happens before
        // the negation, so "[!a]" also rejects 'A'.
        if (!in && compare == Compare::Text)
            in = t.set.test(static_cast<unsigned char>(asciiLower(c))) ||
                t.set.test(static_cast<unsigned char>(asciiUpper(c)));
        return in != t.negate;
    }
    case LikeToken::Star: break;
    }
    return false;
}

} // namespace

bool Like(std::string_view text, std::string_view pattern, Compare compare) {
    // Parsed before the text is looked at, so a bad pattern raises even for an empty text.
    const std::vector<LikeToken> tokens = parseLike(pattern);
    // Greedy matching that returns to the last "*" on a mismatch: each other element takes one
    // character, so this takes at most text x pattern steps.
    std::size_t t = 0, p = 0;
    // starP is the last star seen and starT the text position where its share currently ends.
    std::size_t starP = std::string_view::npos, starT = 0;
    while (t < text.size()) {
        if (p < tokens.size() && tokens[p].kind == LikeToken::Star) {
            // The star first takes nothing. Forgetting earlier stars loses no match, since a
            // longer share for them could only leave less text for this one.
            starP = p++;
            starT = t;
        } else if (p < tokens.size() && tokenMatches(tokens[p], text[t], compare)) {
            ++t;
            ++p;
        } else if (starP != std::string_view::npos) {
            // Gives the star one more character and retries the tokens after it. For "aab" and
            // "*ab", 'b' fails at index 1, so matching restarts at index 1 and succeeds.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < tokens.size() && tokens[p].kind == LikeToken::Star) ++p;
    // With the text used up, only trailing stars may remain: "a" does not match "a?".
    return p == tokens.size();
}

} // namespace vbrt
