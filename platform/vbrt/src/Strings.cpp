#include "vbrt/Strings.h"

#include "Decimal.h"
#include "vbrt/Error.h"

namespace vbrt {

using detail::asciiLower;
using detail::asciiUpper;

namespace {

bool sameChar(char a, char b, Compare compare)
{
    return compare == Compare::Text ? asciiLower(a) == asciiLower(b) : a == b;
}

// Position (0-based) of needle in hay at or after from, or npos.
std::size_t findFrom(std::string_view hay, std::string_view needle, std::size_t from, Compare compare)
{
    if (needle.size() > hay.size())
        return std::string_view::npos;
    for (std::size_t i = from; i + needle.size() <= hay.size(); ++i) {
        std::size_t k = 0;
        while (k < needle.size() && sameChar(hay[i + k], needle[k], compare))
            ++k;
        if (k == needle.size())
            return i;
    }
    return std::string_view::npos;
}

void checkNonNegative(int32_t n)
{
    if (n < 0)
        raise(errInvalidCall);
}

}  // namespace

Compare compareFromInt(int value)
{
    if (value == vbBinaryCompare)
        return Compare::Binary;
    if (value == vbTextCompare)
        return Compare::Text;
    raise(errInvalidCall);
}

int32_t Len(std::string_view s)
{
    return static_cast<int32_t>(s.size());
}

std::string Mid(std::string_view s, int32_t start)
{
    if (start < 1)
        raise(errInvalidCall);
    std::size_t from = static_cast<std::size_t>(start) - 1;
    return from >= s.size() ? std::string() : std::string(s.substr(from));
}

std::string Mid(std::string_view s, int32_t start, int32_t length)
{
    if (start < 1 || length < 0)
        raise(errInvalidCall);
    std::size_t from = static_cast<std::size_t>(start) - 1;
    return from >= s.size() ? std::string() : std::string(s.substr(from, static_cast<std::size_t>(length)));
}

std::string Left(std::string_view s, int32_t n)
{
    checkNonNegative(n);
    return std::string(s.substr(0, static_cast<std::size_t>(n)));
}

std::string Right(std::string_view s, int32_t n)
{
    checkNonNegative(n);
    std::size_t k = static_cast<std::size_t>(n);
    return k >= s.size() ? std::string(s) : std::string(s.substr(s.size() - k));
}

int32_t InStr(std::string_view s1, std::string_view s2, Compare compare)
{
    return InStr(1, s1, s2, compare);
}

int32_t InStr(int32_t start, std::string_view s1, std::string_view s2, Compare compare)
{
    if (start < 1)
        raise(errInvalidCall);
    std::size_t from = static_cast<std::size_t>(start) - 1;
    if (s1.empty() || from >= s1.size())
        return 0;
    if (s2.empty())
        return start;
    std::size_t at = findFrom(s1, s2, from, compare);
    return at == std::string_view::npos ? 0 : static_cast<int32_t>(at + 1);
}

int32_t InStrRev(std::string_view s1, std::string_view s2, int32_t start, Compare compare)
{
    if (start == 0 || start < -1)
        raise(errInvalidCall);
    std::size_t end = start == -1 ? s1.size() : static_cast<std::size_t>(start);
    if (end > s1.size())
        return 0;
    if (s2.empty())
        return static_cast<int32_t>(end);
    if (s2.size() > end)
        return 0;
    for (std::size_t i = end - s2.size() + 1; i-- > 0;) {
        std::size_t k = 0;
        while (k < s2.size() && sameChar(s1[i + k], s2[k], compare))
            ++k;
        if (k == s2.size())
            return static_cast<int32_t>(i + 1);
    }
    return 0;
}

std::string Replace(std::string_view expression, std::string_view find, std::string_view replaceWith, int32_t start,
                    int32_t count, Compare compare)
{
    if (start < 1 || count < -1)
        raise(errInvalidCall);
    std::size_t from = static_cast<std::size_t>(start) - 1;
    if (from >= expression.size())
        return {};
    std::string_view rest = expression.substr(from);
    if (find.empty() || count == 0)
        return std::string(rest);
    std::string out;
    std::size_t pos = 0;
    int32_t done = 0;
    while (count == -1 || done < count) {
        std::size_t at = findFrom(rest, find, pos, compare);
        if (at == std::string_view::npos)
            break;
        out.append(rest.substr(pos, at - pos));
        out.append(replaceWith);
        pos = at + find.size();
        ++done;
    }
    out.append(rest.substr(pos));
    return out;
}

int StrComp(std::string_view s1, std::string_view s2, Compare compare)
{
    std::size_t n = s1.size() < s2.size() ? s1.size() : s2.size();
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char a = static_cast<unsigned char>(s1[i]);
        unsigned char b = static_cast<unsigned char>(s2[i]);
        if (compare == Compare::Text) {
            a = static_cast<unsigned char>(asciiLower(static_cast<char>(a)));
            b = static_cast<unsigned char>(asciiLower(static_cast<char>(b)));
        }
        if (a != b)
            return a < b ? -1 : 1;
    }
    if (s1.size() == s2.size())
        return 0;
    return s1.size() < s2.size() ? -1 : 1;
}

bool textEquals(std::string_view a, std::string_view b, Compare compare)
{
    return a.size() == b.size() && StrComp(a, b, compare) == 0;
}

bool TextLess::operator()(std::string_view a, std::string_view b) const
{
    return StrComp(a, b, Compare::Text) < 0;
}

std::string LCase(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = asciiLower(c);
    return out;
}

std::string UCase(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = asciiUpper(c);
    return out;
}

std::string LTrim(std::string_view s)
{
    std::size_t i = s.find_first_not_of(' ');
    return i == std::string_view::npos ? std::string() : std::string(s.substr(i));
}

std::string RTrim(std::string_view s)
{
    std::size_t i = s.find_last_not_of(' ');
    return i == std::string_view::npos ? std::string() : std::string(s.substr(0, i + 1));
}

std::string Trim(std::string_view s)
{
    return LTrim(RTrim(s));
}

std::string Space(int32_t n)
{
    checkNonNegative(n);
    return std::string(static_cast<std::size_t>(n), ' ');
}

std::string String(int32_t n, int32_t charCode)
{
    checkNonNegative(n);
    if (charCode < 0 || charCode > 255)
        raise(errInvalidCall);
    return std::string(static_cast<std::size_t>(n), static_cast<char>(charCode));
}

std::string String(int32_t n, std::string_view character)
{
    checkNonNegative(n);
    if (character.empty())
        raise(errInvalidCall);
    return std::string(static_cast<std::size_t>(n), character[0]);
}

std::string StrReverse(std::string_view s)
{
    return std::string(s.rbegin(), s.rend());
}

int Asc(std::string_view s)
{
    if (s.empty())
        raise(errInvalidCall);
    return static_cast<unsigned char>(s[0]);
}

std::string Chr(int32_t code)
{
    if (code < 0 || code > 255)
        raise(errInvalidCall);
    return std::string(1, static_cast<char>(code));
}

std::vector<std::string> Split(std::string_view expression, std::string_view delimiter, int32_t limit,
                               Compare compare)
{
    if (limit < -1)
        raise(errInvalidCall);
    std::vector<std::string> out;
    if (expression.empty() || limit == 0)
        return out;
    if (delimiter.empty()) {
        out.emplace_back(expression);
        return out;
    }
    std::size_t pos = 0;
    while (limit == -1 || static_cast<int32_t>(out.size()) < limit - 1) {
        std::size_t at = findFrom(expression, delimiter, pos, compare);
        if (at == std::string_view::npos)
            break;
        out.emplace_back(expression.substr(pos, at - pos));
        pos = at + delimiter.size();
    }
    out.emplace_back(expression.substr(pos));
    return out;
}

std::string Join(const std::vector<std::string>& list, std::string_view delimiter)
{
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0)
            out.append(delimiter);
        out.append(list[i]);
    }
    return out;
}

std::vector<std::string> Filter(const std::vector<std::string>& list, std::string_view match, bool include,
                                Compare compare)
{
    std::vector<std::string> out;
    for (const std::string& s : list) {
        bool has = findFrom(s, match, 0, compare) != std::string_view::npos;
        if (has == include)
            out.push_back(s);
    }
    return out;
}

// ---- Like ---------------------------------------------------------------------------------------

namespace {

struct LikeMatcher {
    std::string_view text;
    std::string_view pattern;
    Compare compare;

    unsigned char fold(char c) const
    {
        return static_cast<unsigned char>(compare == Compare::Text ? asciiLower(c) : c);
    }

    // Reads a "[...]" list starting after the '[' at p; returns the position after ']' and whether
    // c matches it. `empty` tells whether the list was "[]".
    std::size_t readList(std::size_t p, char c, bool& matches, bool& empty) const
    {
        bool negate = false;
        if (p < pattern.size() && pattern[p] == '!') {
            negate = true;
            ++p;
        }
        bool any = false;
        empty = true;
        std::size_t start = p;
        while (true) {
            if (p >= pattern.size())
                raise(errInvalidPattern);
            char pc = pattern[p];
            if (pc == ']')
                break;
            empty = false;
            // A range a-z: '-' first or last in the list is the character itself.
            if (p + 2 < pattern.size() && pattern[p + 1] == '-' && pattern[p + 2] != ']') {
                unsigned char lo = fold(pc), hi = fold(pattern[p + 2]);
                if (static_cast<unsigned char>(pattern[p + 2]) < static_cast<unsigned char>(pc))
                    raise(errInvalidPattern);
                unsigned char fc = fold(c);
                if (lo <= hi ? (fc >= lo && fc <= hi) : (fc >= hi && fc <= lo))
                    any = true;
                p += 3;
            } else {
                if (fold(pc) == fold(c))
                    any = true;
                ++p;
            }
        }
        (void)start;
        if (negate)
            empty = false;
        matches = negate ? !any : any;
        return p + 1;
    }

    // Checks the whole pattern for errors (so a bad pattern fails even when the text decides early).
    void validate() const
    {
        for (std::size_t p = 0; p < pattern.size(); ++p) {
            if (pattern[p] == '[') {
                bool m = false, e = false;
                p = readList(p + 1, '\0', m, e) - 1;
            }
        }
    }

    bool match(std::size_t t, std::size_t p) const
    {
        while (p < pattern.size()) {
            char pc = pattern[p];
            if (pc == '*') {
                while (p < pattern.size() && pattern[p] == '*')
                    ++p;
                if (p == pattern.size())
                    return true;
                for (std::size_t k = t; k <= text.size(); ++k)
                    if (match(k, p))
                        return true;
                return false;
            }
            if (pc == '[') {
                bool m = false, empty = false;
                char c = t < text.size() ? text[t] : '\0';
                std::size_t next = readList(p + 1, c, m, empty);
                if (empty) {  // "[]" stands for nothing
                    p = next;
                    continue;
                }
                if (t >= text.size() || !m)
                    return false;
                ++t;
                p = next;
                continue;
            }
            if (t >= text.size())
                return false;
            char c = text[t];
            if (pc == '?') {
                // any one character
            } else if (pc == '#') {
                if (!detail::isDigit(c))
                    return false;
            } else if (fold(pc) != fold(c)) {
                return false;
            }
            ++t;
            ++p;
        }
        return t == text.size();
    }
};

}  // namespace

bool Like(std::string_view text, std::string_view pattern, Compare compare)
{
    LikeMatcher m{text, pattern, compare};
    m.validate();
    return m.match(0, 0);
}

}  // namespace vbrt
