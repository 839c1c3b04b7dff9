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
// Short texts are compared in place, eight bytes at a time, the bytes past
// the last eight as the eight that end the shorter text (which overlap
// bytes found equal already), one of four to seven bytes as its first four
// and its last four.
[[gnu::always_inline]] inline int Order(std::string_view a, std::string_view b) {
    const size_t na = a.size(), nb = b.size();
    const size_t n = na < nb ? na : nb;
    const char* x = a.data();
    const char* y = b.data();
    if (n > 32) {
        if (int c = std::memcmp(x, y, n); c != 0) return c;
        return (na > nb) - (na < nb);
    }
    // (the first byte that differs decides: the words read as big-endian)
    auto order = [x, y](auto word, size_t at) {
        decltype(word) u, v;
        std::memcpy(&u, x + at, sizeof u);
        std::memcpy(&v, y + at, sizeof v);
        if (u == v) return 0;
        if constexpr (sizeof u == 8)
            return __builtin_bswap64(u) < __builtin_bswap64(v) ? -1 : 1;
        else
            return __builtin_bswap32(u) < __builtin_bswap32(v) ? -1 : 1;
    };
    if (n >= 8) {
        for (size_t i = 0; i + 8 <= n; i += 8)
            if (int c = order(uint64_t{}, i)) return c;
        if (n % 8 != 0)
            if (int c = order(uint64_t{}, n - 8)) return c;
    } else if (n >= 4) {
        if (int c = order(uint32_t{}, 0)) return c;
        if (int c = order(uint32_t{}, n - 4)) return c;
    } else {
        for (size_t i = 0; i < n; ++i)
            if (x[i] != y[i])
                return static_cast<int>(static_cast<unsigned char>(x[i])) - static_cast<unsigned char>(y[i]);
    }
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

// The digits of every number from 00 to 99, two by two.
inline constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                      "8081828384858687888990919293949596979899";

// The decimal text of a whole number of an Integer or a Long (as CStr
// writes it, a minus sign before a negative one), written to the end of buf
// two digits at a time: no length worked out first, no division by a
// variable.
[[gnu::always_inline]] inline std::string_view WholeText(int64_t v, char (&buf)[12]) {
    char* end = buf + sizeof buf;
    char* p = end;
    uint64_t u = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    while (u >= 100) {
        const uint64_t q = u / 100;
        p -= 2;
        std::memcpy(p, kDigitPairs + 2 * (u - q * 100), 2);
        u = q;
    }
    if (u >= 10) {
        p -= 2;
        std::memcpy(p, kDigitPairs + 2 * u, 2);
    } else {
        *--p = static_cast<char>('0' + u);
    }
    if (v < 0) *--p = '-';
    return {p, static_cast<size_t>(end - p)};
}

// Case-insensitive equality of ASCII letters.
inline bool IEquals(std::string_view a, std::string_view b) { return hvbase::EqualsNoCase(a, b); }
using hvbase::Lower;

} // namespace vbscript::text
