// Text forms of numbers and dates used by the variant conversions.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include <hvbase/Text.h>

namespace vbscript::text {

// A numeric string as CDbl reads it: blanks around, sign, digits with a
// point, exponent, &H / &O forms. False when the text is not a number.
bool ParseNumber(std::string_view s, double& out);
// A date or time string (M/d/yyyy, yyyy-mm-dd, month names, h:mm[:ss] [AM|PM]).
bool ParseDate(std::string_view s, double& out);

std::string DoubleText(double d);
std::string SingleText(float f);
std::string CurrencyText(int64_t scaled);
std::string DateText(double serial);

// The order of two texts by their bytes, as unsigned (what the general
// rules' compare gives without Option Compare): below 0, 0 or above 0.
// Short texts are compared in place, eight bytes at a time.
[[gnu::always_inline]] inline int Order(std::string_view a, std::string_view b) {
    const size_t na = a.size(), nb = b.size();
    const size_t n = na < nb ? na : nb;
    const char* x = a.data();
    const char* y = b.data();
    if (n > 32) {
        if (int c = std::memcmp(x, y, n); c != 0) return c;
        return (na > nb) - (na < nb);
    }
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t u, v;
        std::memcpy(&u, x + i, 8);
        std::memcpy(&v, y + i, 8);
        // (the first byte that differs decides: the words read as big-endian)
        if (u != v) return __builtin_bswap64(u) < __builtin_bswap64(v) ? -1 : 1;
    }
    for (; i < n; ++i)
        if (x[i] != y[i]) return static_cast<int>(static_cast<unsigned char>(x[i])) - static_cast<unsigned char>(y[i]);
    return (na > nb) - (na < nb);
}

// Whether two texts are the same bytes: those that differ in length at
// once, up to eight bytes as two pieces each (which overlap under eight;
// under four, the first, middle and last bytes, which then are all of
// them), more by memcmp.
[[gnu::always_inline]] inline bool Same(std::string_view a, std::string_view b) {
    const size_t n = a.size();
    if (n != b.size()) return false;
    const char* x = a.data();
    const char* y = b.data();
    auto same = [x, y](auto word, size_t at) {
        decltype(word) u, v;
        std::memcpy(&u, x + at, sizeof u);
        std::memcpy(&v, y + at, sizeof v);
        return u == v;
    };
    if (n > 8) return std::memcmp(x, y, n) == 0;
    if (n >= 4) return same(uint32_t{}, 0) && same(uint32_t{}, n - 4);
    return n == 0 || (x[0] == y[0] && x[n / 2] == y[n / 2] && x[n - 1] == y[n - 1]);
}

// The n bytes at p copied to q: up to sixteen by two words (which may
// overlap), more by memcpy.
[[gnu::always_inline]] inline void CopyBytes(char* q, const char* p, size_t n) {
    if (n >= 8 && n <= 16) {
        uint64_t a, b;
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + n - 8, 8);
        std::memcpy(q, &a, 8);
        std::memcpy(q + n - 8, &b, 8);
    } else if (n >= 4 && n < 8) {
        uint32_t a, b;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + n - 4, 4);
        std::memcpy(q, &a, 4);
        std::memcpy(q + n - 4, &b, 4);
    } else if (n < 4) {
        for (size_t i = 0; i < n; ++i) q[i] = p[i];
    } else {
        std::memcpy(q, p, n);
    }
}

// Case-insensitive equality of ASCII letters.
inline bool IEquals(std::string_view a, std::string_view b) { return hvbase::EqualsNoCase(a, b); }
using hvbase::Lower;

} // namespace vbscript::text
