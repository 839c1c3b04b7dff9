/*
 * Converts between text and numbers and rounds, following VB's rules. Text is read either by
 * toNumber, which must use up the whole text, or by leadingNumber and scanNumericLiteral, which
 * stop where the number ends; all three share readRadix and readDecimal for the digits. The
 * integer and Single conversions from text get a double from numberOrMismatch and hand it to their
 * numeric overload, so each range check exists once. No state is kept between calls, and failures
 * are raised as VbError.
 */
#include <vbrt/Convert.h>
#include <vbrt/Strings.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "Decimal.h"
#include <vbrt/Error.h>

namespace vbrt {

using detail::asciiLower;
using detail::isDigit;

// ---- Rounding -----------------------------------------------------------------------------------

double roundHalfEven(double value) {
    // NaN and infinities pass through here; roundedInRange turns them into an overflow for the
    // integer targets.
    if (!std::isfinite(value)) return value;
    double lower = std::floor(value);
    double diff = value - lower;
    if (diff > 0.5) return lower + 1;
    if (diff < 0.5) return lower;
    // Exactly half way, so the even neighbour wins: 2.5 has lower 2 and stays 2, 3.5 has lower 3
    // and becomes 4, -2.5 has lower -3 and becomes -2.
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

double Int(double value) { return std::floor(value); }

double Fix(double value) { return std::trunc(value); }

namespace {

// Round(value, digits) (digits above 0) with whole numbers: the decimal of
// 15 significant digits the rule rounds is the whole number n nearest to
// |value| * 10^k (n of 15 digits), found by one product of a long double,
// which is off by less than 1e-4 where n < 10^15: enough to tell which
// whole number is nearest but where |value| * 10^k is within 1e-3 of half
// way between two, which the decimal's own rounding takes. n then rounded
// half to even at digits after the point is a whole number m over
// 10^digits, exact as a Double's quotient is (m below 2^53, the power of
// ten exact). False where |value| is below 1e-8 or from 1e15 up, digits is
// beyond 22, or the long double is not wider than a double.
bool RoundByWholes(double value, int digits, double& out) {
    static constexpr double kTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // Without the wider long double the product below is not exact enough, and Round takes the
    // Decimal path instead.
    if constexpr (std::numeric_limits<long double>::digits < 64) return false;
    const double a = std::fabs(value);
    // Also turns away 0, for which log10 has no finite result.
    if (!(a >= 1e-8 && a < 1e15) || digits > 22) return false;
    // Scales the value to 15 digits before the point: 0.125 has floor(log10) -1, so k is 15 and p
    // is 1.25e14.
    int k = 14 - static_cast<int>(std::floor(std::log10(a)));
    long double p = 0;
    for (int tries = 0;; ++tries) {
        // log10 can land on the wrong side of a power of ten, so k may be corrected once; a k
        // outside the table ends the attempt.
        if (tries == 2 || k < 0 || k > 22) return false;
        p = static_cast<long double>(a) * static_cast<long double>(kTen[k]);
        if (p < 1e14L) {
            ++k;
        } else if (p >= 1e15L) {
            --k;
        } else {
            break;
        }
    }
    const long double whole = std::floor(p), part = p - whole;
    // Too close to half way for the product to decide; the caller falls back to Decimal.
    if (std::fabs(part - 0.5L) < 1e-3L) return false;
    auto n = static_cast<uint64_t>(whole) + (part > 0.5L ? 1 : 0);
    // Rounding up can give a 16th digit. Dividing by ten and lowering k keeps the value and
    // restores 15 digits.
    if (n == 1000000000000000) { // (9.99...95 up to 10)
        n /= 10;
        --k;
    }
    // How many of n's digits lie beyond the wanted places. For Round(0.125, 2), k = 15 and drop =
    // 13: n = 125000000000000 splits into q = 12 and r = 5e12, exactly half, and the even 12
    // stays, giving 0.12.
    const int drop = k - digits;
    // The 15 digits end at or before the last wanted place, so nothing is left to round, but the
    // result is still the 15-digit decimal and not the raw value.
    if (drop <= 0) {
        out = std::copysign(static_cast<double>(n) / kTen[k], value);
        return true;
    }
    uint64_t m = 0;
    // With more than 15 digits dropped, n is less than half a unit, so m stays 0.
    if (drop <= 15) {
        const auto unit = static_cast<uint64_t>(kTen[drop]), half = unit / 2;
        const uint64_t q = n / unit, r = n % unit;
        m = q + ((r > half || (r == half && (q & 1) != 0)) ? 1 : 0);
    }
    // A zero result loses its sign: Round(-0.001, 2) is 0, not -0.
    out = m == 0 ? 0.0 : std::copysign(static_cast<double>(m) / kTen[digits], value);
    return true;
}

} // namespace

// Tries whole-number arithmetic first and uses the Decimal only when RoundByWholes declines. The
// checks come first because RoundByWholes relies on a finite value and digits above 0.
double Round(double value, int digits) {
    if (digits < 0) raise(errInvalidCall);
    if (!std::isfinite(value)) return value;
    if (digits == 0) return roundHalfEven(value);
    if (double r; RoundByWholes(value, digits, r)) return r;
    detail::Decimal d = detail::toDecimal(value);
    d.roundTo(digits, true);
    return d.toDouble();
}

// ---- Integer targets ----------------------------------------------------------------------------

static double roundedInRange(double value, double lo, double hi) {
    double r = roundHalfEven(value);
    // The range is tested after rounding: for CInt 32767.4 passes, while 32767.5 becomes 32768 and
    // overflows. Written as a negation so that NaN fails too; the callers' casts are defined only
    // for values in range.
    if (!(r >= lo && r <= hi)) raise(errOverflow);
    return r;
}

// Text that is not numeric becomes error 13 here; an overflow raised inside toNumber passes
// through as error 6.
static double numberOrMismatch(std::string_view text) {
    std::optional<double> v = toNumber(text);
    if (!v) raise(errTypeMismatch);
    return *v;
}

int16_t CInt(double value) { return static_cast<int16_t>(roundedInRange(value, -32768.0, 32767.0)); }

int16_t CInt(std::string_view text) { return CInt(numberOrMismatch(text)); }

int32_t CLng(double value) { return static_cast<int32_t>(roundedInRange(value, -2147483648.0, 2147483647.0)); }

int32_t CLng(std::string_view text) { return CLng(numberOrMismatch(text)); }

uint8_t CByte(double value) { return static_cast<uint8_t>(roundedInRange(value, 0.0, 255.0)); }

uint8_t CByte(std::string_view text) { return CByte(numberOrMismatch(text)); }

// ---- Double and Boolean ------------------------------------------------------------------------

double CDbl(std::string_view text) { return numberOrMismatch(text); }

// The range test must come before the cast, which is undefined for a finite double beyond the
// float range. NaN is not greater than anything, so it passes and stays NaN.
float CSng(double value) {
    // Beyond the largest float, infinities included, is an overflow; smaller values round to the
    // nearest float (those below the smallest become 0).
    if (std::fabs(value) > static_cast<double>(FLT_MAX)) raise(errOverflow);
    return static_cast<float>(value);
}

float CSng(std::string_view text) { return CSng(numberOrMismatch(text)); }

bool CBool(double value) { return value != 0; }

static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

static std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The two words are tried before the number because toNumber would reject them. "0" gives false,
// "-1" true, and an empty text raises error 13.
bool CBool(std::string_view text) {
    std::string_view t = trimBlanks(text);
    if (textEquals(t, "true")) return true;
    if (textEquals(t, "false")) return false;
    return numberOrMismatch(text) != 0;
}

// ---- Numbers to text ---------------------------------------------------------------------------

std::string CStr(double value) {
    // The C library's own spelling of NaN and infinity varies, so these are settled before printf
    // sees them.
    if (std::isnan(value)) return "-1.#IND";
    if (std::isinf(value)) return value > 0 ? "1.#INF" : "-1.#INF";
    // Negative zero equals 0 as well and so prints without a sign.
    if (value == 0) return "0";
    char buf[64];
    // G drops trailing zeros and picks the exponent form by itself. Fifteen digits hide binary
    // noise: 0.1 + 0.2 prints as 0.3.
    std::snprintf(buf, sizeof buf, "%.15G", value);
    return buf;
}

std::string CStr(bool value) { return value ? "True" : "False"; }

std::string Str(double value) {
    std::string s = CStr(value);
    if (s.empty() || s[0] != '-') s.insert(s.begin(), ' ');
    return s;
}

static std::string toBase(uint32_t v, unsigned base) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Runs at least once, so 0 gives "0" and not an empty text.
    do {
        out.insert(out.begin(), digits[v % base]);
        v /= base;
    } while (v != 0);
    return out;
}

// Going through the unsigned type of the same width keeps -1 at FFFF; widening the signed value
// directly would give FFFFFFFF.
std::string Hex(int16_t value) { return toBase(static_cast<uint16_t>(value), 16); }

std::string Hex(int32_t value) { return toBase(static_cast<uint32_t>(value), 16); }

// The number always becomes 32-bit, so -1.0 gives FFFFFFFF, and 2.5 gives 2.
std::string Hex(double value) { return Hex(CLng(value)); }

std::string Hex(std::string_view text) { return Hex(numberOrMismatch(text)); }

std::string Oct(int16_t value) { return toBase(static_cast<uint16_t>(value), 8); }

std::string Oct(int32_t value) { return toBase(static_cast<uint32_t>(value), 8); }

std::string Oct(double value) { return Oct(CLng(value)); }

std::string Oct(std::string_view text) { return Oct(numberOrMismatch(text)); }

// ---- Text to numbers ---------------------------------------------------------------------------

static int digitValue(char c, unsigned base) {
    int v = -1;
    if (isDigit(c))
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    // A digit too large for the base counts as no digit, so an 8 ends an octal number.
    return (v >= 0 && static_cast<unsigned>(v) < base) ? v : -1;
}

// The value of hex/octal digits as VB reads them: up to 16 bits signed 16-bit, up to 32 bits signed
// 32-bit, beyond: overflow. `forceLong` reads up to 32 bits as a 32-bit value.
static double radixValue(unsigned long long v, bool forceLong) {
    if (v > 0xFFFFFFFFull) raise(errOverflow);
    // The cast to int16_t applies the sign: &H8000 is -32768 and &HFFFF is -1, but with forceLong
    // &HFFFF is 65535.
    if (v <= 0xFFFFull && !forceLong) return static_cast<int16_t>(static_cast<uint16_t>(v));
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

// Reads radix digits from s at i; returns the count read. Raises overflow past 64 bits of value.
static std::size_t readRadix(std::string_view s, std::size_t i, unsigned base, unsigned long long& v) {
    std::size_t start = i;
    v = 0;
    while (i < s.size()) {
        int d = digitValue(s[i], base);
        if (d < 0) break;
        // Tested before multiplying, so v stays below 2^36 and cannot wrap however long the text
        // is. Leading zeros do not count towards the limit, and a value just past 32 bits is left
        // for the caller to refuse.
        if (v > 0xFFFFFFFFull) raise(errOverflow);
        v = v * base + static_cast<unsigned>(d);
        ++i;
    }
    return i - start;
}

// Expects text cleaned by readDecimal, so the whole string is a number. Too large a value comes
// back from strtod as infinity and becomes error 6; too small a one is accepted as 0 or a tiny
// number.
static double checkedStrtod(const std::string& s) {
    double v = std::strtod(s.c_str(), nullptr);
    if (std::isinf(v)) raise(errOverflow);
    return v;
}

// Reads "digits[.digits][E[+-]digits]" at i (optionally with "," between integer digits) into
// out (normalised for strtod). Returns the end position; mantissaDigits counts the digits read.
static std::size_t readDecimal(std::string_view s, std::size_t i, bool allowCommas, std::string& out,
                               int& mantissaDigits, bool* hasPointOrExponent = nullptr) {
    mantissaDigits = 0;
    bool notWhole = false;
    // A comma counts only after a first digit, and its position is not checked: "1,234" and
    // "12,34" both read as 1234, while ",5" yields no digits.
    while (i < s.size() && (isDigit(s[i]) || (allowCommas && s[i] == ',' && mantissaDigits > 0))) {
        if (s[i] != ',') {
            out.push_back(s[i]);
            ++mantissaDigits;
        }
        ++i;
    }
    if (i < s.size() && s[i] == '.') {
        out.push_back('.');
        ++i;
        // A point alone makes the number not whole, so "5." is not an integer literal. A lone "."
        // leaves mantissaDigits at 0, which callers take as no number.
        notWhole = true;
        while (i < s.size() && isDigit(s[i])) {
            out.push_back(s[i]);
            ++mantissaDigits;
            ++i;
        }
    }
    if (mantissaDigits > 0 && i < s.size()) {
        char e = asciiLower(s[i]);
        if (e == 'e' || e == 'd') {
            // The exponent is read ahead with j and accepted only if a digit follows. For "12e+"
            // the result is 12 and i stays on the "e" for the caller.
            std::size_t j = i + 1;
            // D is written as "e" too, since strtod does not know the D form.
            std::string exp = "e";
            if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp.push_back(s[j++]);
            std::size_t digitsStart = j;
            while (j < s.size() && isDigit(s[j])) exp.push_back(s[j++]);
            if (j > digitsStart) {
                out += exp;
                i = j;
                notWhole = true;
            }
        }
    }
    if (hasPointOrExponent) *hasPointOrExponent = notWhole;
    return i;
}

// Takes the optional pieces in a fixed order, each moving i forward, and accepts the text only if
// i reaches its end. "-$5", "$-5", "5-" and "(5)" all give -5.
std::optional<double> toNumber(std::string_view text) {
    std::string_view s = trimBlanks(text);
    if (s.empty()) return std::nullopt;
    if (s.size() >= 2 && s[0] == '&') {
        char k = asciiLower(s[1]);
        unsigned base = k == 'h' ? 16 : k == 'o' ? 8 : 0;
        if (base == 0) return std::nullopt;
        unsigned long long v = 0;
        std::size_t n = readRadix(s, 2, base, v);
        // The digits must run to the end, so "&HFG" and "&H" are not numeric.
        if (n == 0 || 2 + n != s.size()) return std::nullopt;
        return radixValue(v, false);
    }
    std::size_t i = 0;
    bool negative = false, signSeen = false, paren = false;
    auto skipBlanks = [&] {
        while (i < s.size() && isBlank(s[i])) ++i;
    };
    if (s[i] == '(') {
        paren = true;
        ++i;
        skipBlanks();
    }
    if (i < s.size() && s[i] == '$') {
        ++i;
        skipBlanks();
    }
    // No sign is taken inside parentheses: in "(-5)" the "-" stays, readDecimal finds no digit and
    // the text is refused.
    if (!paren && i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        signSeen = true;
        ++i;
        skipBlanks();
    }
    // The currency sign may stand on either side of the sign, hence the second test.
    if (i < s.size() && s[i] == '$') {
        ++i;
        skipBlanks();
    }
    std::string clean;
    int mantissaDigits = 0;
    i = readDecimal(s, i, true, clean, mantissaDigits);
    if (mantissaDigits == 0) return std::nullopt;
    skipBlanks();
    // Parentheses already mean negative, and a sign behind is read only when none stood in front;
    // "-5-" therefore keeps its last character and fails the end test.
    if (paren) {
        if (i >= s.size() || s[i] != ')') return std::nullopt;
        negative = true;
        ++i;
    } else if (!signSeen && i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    skipBlanks();
    if (i != s.size()) return std::nullopt;
    // Converted only once the form is accepted, so "1E999" raises error 6 while "1E999x" is simply
    // not numeric.
    double v = checkedStrtod(clean);
    return negative ? -v : v;
}

// Numeric text that is too large raises in toNumber and counts as not numeric here.
bool IsNumeric(std::string_view text) {
    try {
        return toNumber(text).has_value();
    } catch (const VbError&) {
        return false;
    }
}

double leadingNumber(std::string_view text, std::size_t* consumed) {
    // Val reads the text with blanks, tabs and line feeds taken out; map each kept byte back to
    // its place in the text.
    std::string s;
    // where[k] is the offset in text of the byte kept as s[k].
    std::vector<std::size_t> where;
    for (std::size_t k = 0; k < text.size(); ++k) {
        char c = text[k];
        // A carriage return is kept and so ends the number.
        if (c == ' ' || c == '\t' || c == '\n') continue;
        s.push_back(c);
        where.push_back(k);
    }
    // Turns a count of kept bytes into the offset just behind the last one used. In " 1 2x" the
    // digits sit at 1 and 3, so two kept bytes give 4.
    auto endOffset = [&](std::size_t i) -> std::size_t { return i == 0 ? 0 : where[i - 1] + 1; };
    // Cleared first, so every return without a number reports 0 bytes.
    if (consumed) *consumed = 0;
    if (s.size() >= 2 && s[0] == '&') {
        char k = asciiLower(s[1]);
        unsigned base = k == 'h' ? 16 : k == 'o' ? 8 : 0;
        if (base == 0) return 0;
        unsigned long long v = 0;
        std::size_t n = readRadix(s, 2, base, v);
        if (n == 0) return 0;
        if (consumed) *consumed = endOffset(2 + n);
        return radixValue(v, false);
    }
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    std::string clean;
    int mantissaDigits = 0;
    // Commas are not allowed here: "1,234" reads as 1.
    i = readDecimal(s, i, false, clean, mantissaDigits);
    if (mantissaDigits == 0) return 0;
    // Set before the conversion, so the caller has the length even when that raises an overflow.
    if (consumed) *consumed = endOffset(i);
    double v = checkedStrtod(clean);
    return negative ? -v : v;
}

double Val(std::string_view text) { return leadingNumber(text, nullptr); }

// Reads neither a sign nor blanks: pos must be on the first character of the literal, and a "-"
// there gives nullopt.
std::optional<NumericLiteral> scanNumericLiteral(std::string_view text, std::size_t pos) {
    using Kind = NumericLiteral::Kind;
    if (pos >= text.size()) return std::nullopt;
    NumericLiteral lit;
    std::size_t i = pos;
    if (text[i] == '&') {
        if (i + 1 >= text.size()) return std::nullopt;
        char k = asciiLower(text[i + 1]);
        unsigned base = k == 'h' ? 16 : k == 'o' ? 8 : 0;
        if (base == 0) return std::nullopt;
        unsigned long long v = 0;
        std::size_t n = readRadix(text, i + 2, base, v);
        if (n == 0) return std::nullopt;
        i += 2 + n;
        bool forceLong = false;
        if (i < text.size() && (text[i] == '&' || text[i] == '%')) {
            forceLong = text[i] == '&';
            // "%" asks for an Integer, which holds 16 bits, so &H10000% overflows.
            if (text[i] == '%' && v > 0xFFFF) raise(errOverflow);
            ++i;
        }
        lit.value = radixValue(v, forceLong);
        // Uses the same 16-bit limit as radixValue, so kind and value agree: &HFFFF is an Integer
        // of -1, &HFFFF& a Long of 65535.
        lit.kind = (forceLong || v > 0xFFFF) ? Kind::Long : Kind::Integer;
        lit.length = i - pos;
        return lit;
    }
    // A leading point needs a digit behind it: ".5" starts a literal, "." alone does not.
    if (!isDigit(text[i]) && !(text[i] == '.' && i + 1 < text.size() && isDigit(text[i + 1]))) return std::nullopt;
    std::string clean;
    int mantissaDigits = 0;
    bool notWhole = false;
    i = readDecimal(text, i, false, clean, mantissaDigits, &notWhole);
    double v = checkedStrtod(clean);
    lit.value = v;
    // Without a sign only the upper limits matter: 32767 is an Integer, 32768 a Long, 2147483648 a
    // Double. 1E3 is a Double although its value is whole.
    if (notWhole)
        lit.kind = Kind::Double;
    else if (v <= 32767)
        lit.kind = Kind::Integer;
    else if (v <= 2147483647.0)
        lit.kind = Kind::Long;
    else
        lit.kind = Kind::Double;
    if (i < text.size()) {
        switch (text[i]) {
        case '%':
            // Behind a number with a point or exponent the "%" is not taken: 1.5% stays a Double
            // of length 3 and the character is left to the caller. "&" below follows the same
            // rule.
            if (!notWhole) {
                // The suffix cannot shrink a number: 40000% raises an overflow.
                if (v > 32767) raise(errOverflow);
                lit.kind = Kind::Integer;
                ++i;
            }
            break;
        case '&':
            if (!notWhole) {
                if (v > 2147483647.0) raise(errOverflow);
                lit.kind = Kind::Long;
                ++i;
            }
            break;
        // This and the next two suffixes fit any decimal number and change only the kind; value
        // keeps its full double precision.
        case '!':
            lit.kind = Kind::Single;
            ++i;
            break;
        case '#':
            lit.kind = Kind::Double;
            ++i;
            break;
        case '@':
            lit.kind = Kind::Currency;
            ++i;
            break;
        default: break;
        }
    }
    // Counted from pos with the type character, so "12&" has length 3 and scanning can go on at
    // pos + length.
    lit.length = i - pos;
    return lit;
}

} // namespace vbrt
