/*
 * Tests the conversions between numbers, text and Booleans, along with rounding, numeric literals
 * and error texts. Most tests run a table of inputs and expected results and stream the input into
 * the failure message; failures are checked by comparing what errorOf gives for a lambda with an
 * error number. Round is also compared with a second, text-based implementation kept here, over
 * fixed and generated values. The tests share no mutable state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ErrorOf.h"
#include <vbrt/Convert.h>

using namespace vbrt;

namespace {

// Both columns are double so that one table serves CInt and CLng; the expected value is cast to
// each result type.
struct RoundCase {
    double in;
    double out;
};

TEST(Conversion, IntegerTargetsRoundHalvesToEven) {
    const RoundCase cases[] = {
        {2.5, 2},   {3.5, 4},    {-2.5, -2},  {0.5, 0},   {1.5, 2},         {-0.5, 0},
        {-1.5, -2}, {2.4999, 2}, {2.5001, 3}, {-3.7, -4}, {32767.4, 32767}, {-32768.5, -32768},
    };
    for (const RoundCase& c : cases) {
        EXPECT_EQ(CInt(c.in), static_cast<int16_t>(c.out)) << c.in;
        EXPECT_EQ(CLng(c.in), static_cast<int32_t>(c.out)) << c.in;
    }
    EXPECT_EQ(CLng(2147483647.0), 2147483647);
    EXPECT_EQ(CLng(-2147483648.0), INT32_MIN);
    EXPECT_EQ(CLng(-2147483648.5), INT32_MIN); // even neighbour stays in range
    EXPECT_EQ(CByte(255.4), 255);
}

TEST(Conversion, IntegerTargetsOverflowPastTheirRange) {
    // The range is checked after rounding: 32767.5 is a tie whose even neighbour is 32768, one too
    // many, and -32768.6 goes to -32769.
    for (double v : {32768.0, -32769.0, 32767.5, -32768.6, 1e10})
        EXPECT_EQ(errorOf([&] { CInt(v); }), errOverflow) << v;
    for (double v : {2147483648.0, -2147483649.0, 2147483647.5, 1e300})
        EXPECT_EQ(errorOf([&] { CLng(v); }), errOverflow) << v;
    // Rounds to 256, while 255.4 in the test above still fits.
    EXPECT_EQ(errorOf([] { CByte(255.5); }), errOverflow);
    EXPECT_EQ(errorOf([] { CByte(-1.0); }), errOverflow);
}

TEST(Conversion, IntegerTargetsOfText) {
    EXPECT_EQ(CInt(std::string_view("2.5")), 2);
    EXPECT_EQ(CInt(std::string_view(" 12 ")), 12);
    EXPECT_EQ(CInt(std::string_view("-3.5")), -4);
    EXPECT_EQ(CInt(std::string_view("1e3")), 1000);
    // Four hex digits are read as a signed 16-bit value, so all bits set is -1.
    EXPECT_EQ(CInt(std::string_view("&HFFFF")), -1);
    EXPECT_EQ(CLng(std::string_view("1,234")), 1234);
    EXPECT_EQ(CLng(std::string_view("&H7FFFFFFF")), 2147483647);
    // Text that is a number but too large is an overflow; text that is no number is a type
    // mismatch, as the loop below shows.
    EXPECT_EQ(errorOf([] { CInt(std::string_view("40000")); }), errOverflow);
    EXPECT_EQ(errorOf([] { CLng(std::string_view("2147483648")); }), errOverflow);
    // The whole text must be a number: "12abc" is refused, not read as 12.
    for (const char* t : {"abc", "", " ", "12abc", "1.2.3", "--1"}) {
        EXPECT_EQ(errorOf([&] { CInt(std::string_view(t)); }), errTypeMismatch) << t;
        EXPECT_EQ(errorOf([&] { CLng(std::string_view(t)); }), errTypeMismatch) << t;
    }
}

TEST(Conversion, DoubleOfText) {
    // The accepted forms include a currency sign, group commas, parentheses or a trailing minus
    // for negatives, and D as an exponent letter. "&H10000" needs more than 16 bits and stays
    // positive.
    struct Case {
        const char* in;
        double out;
    } cases[] = {
        {"1.5", 1.5}, {"-1.5e2", -150}, {" 42 ", 42},       {".5", 0.5}, {"1,000.25", 1000.25},
        {"$5", 5},    {"(5)", -5},      {"5-", -5},         {"+3", 3},   {"1D2", 100},
        {"&H1F", 31}, {"&O17", 15},     {"&H10000", 65536},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(CDbl(c.in), c.out) << c.in;
    for (const char* t : {"", "abc", "1e", "1.2.3", "(5", "5 5", "&H", "&HZZ"})
        EXPECT_EQ(errorOf([&] { CDbl(t); }), errTypeMismatch) << t;
    // A value past the range of double raises instead of becoming infinity.
    EXPECT_EQ(errorOf([] { CDbl("1e400"); }), errOverflow);
}

TEST(Conversion, BooleanOfText) {
    EXPECT_TRUE(CBool(std::string_view("True")));
    EXPECT_TRUE(CBool(std::string_view(" TRUE ")));
    EXPECT_FALSE(CBool(std::string_view("false")));
    EXPECT_FALSE(CBool(std::string_view("0")));
    EXPECT_TRUE(CBool(std::string_view("-1")));
    // The number is compared with zero without rounding; as an integer 0.5 would become 0 and so
    // False.
    EXPECT_TRUE(CBool(std::string_view("0.5")));
    EXPECT_FALSE(CBool(0.0));
    EXPECT_TRUE(CBool(-2.0));
    EXPECT_EQ(errorOf([] { CBool(std::string_view("yes")); }), errTypeMismatch);
    EXPECT_EQ(errorOf([] { CBool(std::string_view("")); }), errTypeMismatch);
}

TEST(Conversion, NumberToTextAsVbPrintsIt) {
    // Numbers print with at most 15 significant digits, which is why 0.1 + 0.2 comes out as "0.3".
    // The pairs around 1e15 and 0.0001 pin where the exponent form starts, and negative zero loses
    // its sign.
    struct Case {
        double in;
        const char* out;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1.5, "1.5"},
        {-0.25, "-0.25"},
        {100, "100"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},
        {1e16, "1E+16"},
        {1234567890123456789.0, "1.23456789012346E+18"},
        {-1e100, "-1E+100"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {1.5e-7, "1.5E-07"},
    };
    for (const Case& c : cases) EXPECT_EQ(CStr(c.in), c.out) << c.out;
    EXPECT_EQ(CStr(true), "True");
    EXPECT_EQ(CStr(false), "False");
    // Str leaves a space in the place of the sign for a positive number, which CStr does not.
    EXPECT_EQ(Str(5), " 5");
    EXPECT_EQ(Str(-5), "-5");
}

TEST(Conversion, IntFixAndRound) {
    // Int goes down to the next whole number and Fix cuts towards zero, so they differ only for
    // negative fractions.
    EXPECT_EQ(Int(-2.5), -3);
    EXPECT_EQ(Fix(-2.5), -2);
    EXPECT_EQ(Int(2.7), 2);
    EXPECT_EQ(Fix(2.7), 2);
    // Ties are judged on the decimal, not on the binary value: the double nearest 2.675 lies just
    // below it, yet the result is 2.68. For 0.125 the tie goes to the even 2, for 0.135 to the
    // even 4.
    struct Case {
        double in;
        int digits;
        double out;
    } cases[] = {
        {2.5, 0, 2},      {3.5, 0, 4},        {-2.5, 0, -2},       {-1.5, 0, -2},
        {2.4, 0, 2},      {0.125, 2, 0.12},   {0.135, 2, 0.14},    {1.23456, 3, 1.235},
        {2.675, 2, 2.68}, {-0.125, 2, -0.12}, {1234.5, 1, 1234.5},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(Round(c.in, c.digits), c.out) << c.in << " " << c.digits;
    EXPECT_EQ(errorOf([] { Round(1.5, -1); }), errInvalidCall);
}

// Round(x, n) as the rule says it: x's decimal of 15 significant digits
// (printf's), rounded half to even at n digits after the point, read back.
double RoundOfDecimalText(double x, int n) {
    char buf[64];
    // One digit before the point and 14 after make 15 significant digits. The sign is left out
    // here and put back when the text is rebuilt.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(x));
    std::string digits;
    const char* e = std::strchr(buf, 'e');
    for (const char* c = buf; c < e; ++c)
        if (*c != '.') digits += *c;
    // The exponent plus one is the number of digits before the point. For 2.675 and n = 2 that is
    // 0 + 1 + 2 = 3, which keeps "267".
    const long keep = std::atol(e + 1) + 1 + n; // digits kept
    // The value is then less than a tenth of the last kept place, so it rounds to zero, given
    // without a sign even for a negative x.
    if (keep < 0) return 0.0;
    if (keep < static_cast<long>(digits.size())) {
        const auto k = static_cast<size_t>(keep);
        // Tells a true tie from a value just above it: any nonzero digit after the 5 means more
        // than half.
        const bool rest = digits.find_first_not_of('0', k + 1) != std::string::npos;
        // A tie goes up only if the digit before it is odd. With k = 0 there is no such digit,
        // which counts as an even zero, so 0.05 at one digit gives 0.
        bool up = digits[k] > '5' || (digits[k] == '5' && (rest || (k > 0 && (digits[k - 1] - '0') % 2 == 1)));
        // Has to follow the line above, which still reads the first dropped digit.
        digits.resize(k);
        std::string whole = "0" + digits; // (room for a carry)
        // Carries from the right: a 9 becomes 0 and passes the carry on, any other digit takes it
        // and ends the loop. For 9.995 at two digits "0999" becomes "1000".
        for (size_t i = whole.size(); up && i-- > 0;) {
            up = whole[i] == '9';
            whole[i] = up ? '0' : static_cast<char>(whole[i] + 1);
        }
        // A result of zero drops the minus sign too.
        if (whole.find_first_not_of('0') == std::string::npos) return 0.0;
        digits = whole;
        // The extra leading digit moves the point by one, hence the + 1: 9.995 gives "0.1000e2",
        // which is 10.
        const std::string text = (x < 0 ? "-0." : "0.") + digits + "e" + std::to_string(keep - n + 1);
        return std::strtod(text.c_str(), nullptr);
    }
    // No digit is cut here, but the value is still the 15-digit decimal: 0.1 + 0.2 at 16 digits
    // comes back as 0.3.
    const std::string text = (x < 0 ? "-0." : "0.") + digits + "e" + std::to_string(keep - n);
    return std::strtod(text.c_str(), nullptr);
}

TEST(Conversion, RoundToDigitsIsTheDecimalsRounding) {
    // Halves of the decimal and values a Double holds just off them, carries
    // through nines, values below and beyond the magnitudes of whole-number
    // rounding, and values spread over every magnitude from 1e-12 to 1e17.
    std::vector<double> values = {0.125,
                                  0.135,
                                  2.675,
                                  1.005,
                                  1.015,
                                  0.285,
                                  9.995,
                                  99.995,
                                  0.9999999,
                                  0.05,
                                  0.5,
                                  2.5e-9,
                                  1.2345678e-7,
                                  123456.785,
                                  4.35,
                                  0.045,
                                  1.45,
                                  8.345,
                                  1e-8,
                                  99999999999999.95,
                                  1e15 - 1,
                                  1e15,
                                  3.3e16,
                                  0.1 + 0.2,
                                  1.0 / 3,
                                  2.0 / 3,
                                  12345678.9012345,
                                  0.0000125,
                                  999999.9995,
                                  5e-324,
                                  1e300};
    // A fixed seed gives the same values in each run, so a failure can be repeated.
    uint64_t s = 12345;
    for (int i = 0; i < 4000; ++i) {
        // Unsigned arithmetic wraps modulo 2^64 by definition, which this generator depends on.
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift leaves 53 bits, which a double holds exactly; dividing by 2^53 gives a value
        // from 0 up to but not including 1.
        const double mant = static_cast<double>(s >> 11) / 9007199254740992.0;
        // The remainder 0 to 29 becomes an exponent from -12 to 17.
        const int exp10 = static_cast<int>((s >> 3) % 30) - 12;
        // (every fourth a decimal of few digits, as money is)
        double v = mant * std::pow(10.0, exp10);
        // A whole number up to 100000 divided by a power of ten from 1 to 10^6, which makes ties
        // far more frequent than random fractions would.
        if (i % 4 == 0) v = std::round(mant * 100000) / std::pow(10.0, static_cast<double>(i % 7));
        values.push_back(v);
    }
    for (double v : values)
        for (double x : {v, -v})
            for (int n : {1, 2, 3, 4, 6, 9, 14, 16, 22, 25}) {
                const double want = RoundOfDecimalText(x, n), got = Round(x, n);
                // The sign bit is compared as well because 0.0 == -0.0 is true, and a negative
                // value rounded to zero must give positive zero.
                EXPECT_TRUE(got == want && std::signbit(got) == std::signbit(want))
                    << x << " to " << n << ": " << got << " not " << want;
            }
}

TEST(Conversion, HexAndOctal) {
    // The width follows the argument's type: -1 has four hex digits as int16_t and eight as
    // int32_t.
    EXPECT_EQ(Hex(static_cast<int16_t>(-1)), "FFFF");
    EXPECT_EQ(Hex(static_cast<int32_t>(-1)), "FFFFFFFF");
    EXPECT_EQ(Hex(static_cast<int32_t>(0)), "0");
    EXPECT_EQ(Hex(255.0), "FF");
    // A double is rounded to a whole number first, and the tie goes to the even 2.
    EXPECT_EQ(Hex(2.5), "2");
    EXPECT_EQ(Hex(65536.0), "10000");
    EXPECT_EQ(Hex(std::string_view("255")), "FF");
    EXPECT_EQ(Oct(static_cast<int32_t>(8)), "10");
    EXPECT_EQ(Oct(static_cast<int16_t>(-1)), "177777");
    EXPECT_EQ(Oct(static_cast<int32_t>(-1)), "37777777777");
    EXPECT_EQ(errorOf([] { Hex(4294967296.0); }), errOverflow);
    EXPECT_EQ(errorOf([] { Hex(std::string_view("x")); }), errTypeMismatch);
}

TEST(Conversion, NumericLiterals) {
    using K = NumericLiteral::Kind;
    // pos is where the scan starts, and length counts from there, including a prefix such as "&H"
    // and a type suffix. Scanning stops at the first character that does not fit: "2e+" yields
    // only "2", as its exponent has no digits. The suffix '&' makes "&HFFFF" a Long of 65535
    // instead of -1.
    struct Case {
        const char* text;
        std::size_t pos;
        double value;
        K kind;
        std::size_t length;
    } cases[] = {
        {"123", 0, 123, K::Integer, 3},
        {"40000", 0, 40000, K::Long, 5},
        {"3000000000", 0, 3e9, K::Double, 10},
        {"1.5", 0, 1.5, K::Double, 3},
        {"1e3", 0, 1000, K::Double, 3},
        {"1.5.3", 0, 1.5, K::Double, 3},
        {"2e+", 0, 2, K::Integer, 1},
        {"&HFF", 0, 255, K::Integer, 4},
        {"&HFFFF", 0, -1, K::Integer, 6},
        {"&HFFFF&", 0, 65535, K::Long, 7},
        {"&H80000000", 0, -2147483648.0, K::Long, 10},
        {"&O17)", 0, 15, K::Integer, 4},
        {"12%", 0, 12, K::Integer, 3},
        {"5#", 0, 5, K::Double, 2},
        {"x=42 ", 2, 42, K::Integer, 2},
        {".5", 0, 0.5, K::Double, 2},
    };
    for (const Case& c : cases) {
        auto lit = scanNumericLiteral(c.text, c.pos);
        // ASSERT leaves the test on failure, so the optional is not dereferenced when empty.
        ASSERT_TRUE(lit.has_value()) << c.text;
        EXPECT_DOUBLE_EQ(lit->value, c.value) << c.text;
        EXPECT_EQ(lit->kind, c.kind) << c.text;
        EXPECT_EQ(lit->length, c.length) << c.text;
    }
    // Text with no literal at the position gives an empty result; a literal too large for its type
    // raises, as the two lines below check.
    for (const char* t : {"abc", "&H", "&X1", "", "."}) EXPECT_FALSE(scanNumericLiteral(t).has_value()) << t;
    EXPECT_EQ(errorOf([] { scanNumericLiteral("&H100000000"); }), errOverflow);
    // The '%' suffix demands an Integer, although 40000 without it would be a Long.
    EXPECT_EQ(errorOf([] { scanNumericLiteral("40000%"); }), errOverflow);
}

TEST(Conversion, ErrorCarriesNumberAndText) {
    try {
        CInt(40000.0);
        // Reached only if CInt did not throw.
        FAIL() << "no error";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), 6);
        EXPECT_EQ(e.description(), "Overflow");
    }
    EXPECT_EQ(errorText(5), "Invalid procedure call or argument");
    EXPECT_EQ(errorText(13), "Type mismatch");
    EXPECT_EQ(errorText(9), "Subscript out of range");
    // A text passed by the caller is kept instead of one looked up by number.
    EXPECT_EQ(VbError(1001, "own text").description(), "own text");
}

TEST(Conversion, SingleRoundsToFloatAndOverflowsPastItsRange) {
    struct Case {
        double in;
        float out;
    } cases[] = {
        {1.5, 1.5f},
        {0.1, 0.1f}, // the nearest float, not the double
        {-2.75, -2.75f},
        {16777217.0, 16777216.0f}, // 24 bits of mantissa
        {3.4028234663852886e38, FLT_MAX},
        {-3.4028234663852886e38, -FLT_MAX},
        {1e-50, 0.0f}, // below the smallest float: zero, not an error
    };
    for (const Case& c : cases) EXPECT_EQ(CSng(c.in), c.out) << c.in;
    // Infinities count as overflow too; they are not passed through as float infinities.
    for (double v : {3.5e38, -3.5e38, 1e300, HUGE_VAL, -HUGE_VAL})
        EXPECT_EQ(errorOf([&] { CSng(v); }), errOverflow) << v;

    EXPECT_EQ(CSng(std::string_view(" 1.25 ")), 1.25f);
    EXPECT_EQ(CSng(std::string_view("&HFF")), 255.0f);
    EXPECT_EQ(CSng(std::string_view("1,000.5")), 1000.5f);
    // Fits a double but not a float, so the range check must be that of the result type.
    EXPECT_EQ(errorOf([] { CSng(std::string_view("1e39")); }), errOverflow);
    for (const char* t : {"", "abc", "1.5x", "1e"})
        EXPECT_EQ(errorOf([&] { CSng(std::string_view(t)); }), errTypeMismatch) << t;
}

TEST(Conversion, ErrorTextsOfProgramsAndScripts) {
    // One table: most texts are the same, a few differ, and each side has numbers of its own.
    struct Case {
        // Each number is looked up on both sides. Numbers known to one side only, such as 17 or
        // 500, and those known to neither, such as 0 and -5, show that each side falls back to its
        // own general text.
        int number;
        const char* program;
        const char* script;
    } cases[] = {
        {13, "Type mismatch", "Type mismatch"},
        {28, "Out of stack space", "Out of stack space"},
        {91, "Object variable or With block variable not set", "Object variable not set"},
        {458, "Variable uses an Automation type not supported in Visual Basic",
         "Variable uses an Automation type not supported in VBScript"},
        {17, "Can't perform requested operation", "Unknown runtime error"},
        {93, "Invalid pattern string", "Unknown runtime error"},
        {500, "Application-defined or object-defined error", "Variable is undefined"},
        {32811, "Application-defined or object-defined error", "Element not found"},
        {1002, "Application-defined or object-defined error", "Unknown runtime error"}, // a compile error
        {0, "Application-defined or object-defined error", "Unknown runtime error"},
        {-5, "Application-defined or object-defined error", "Unknown runtime error"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorText(c.number), c.program) << c.number;
        EXPECT_EQ(scriptErrorText(c.number), c.script) << c.number;
    }
}

} // namespace
