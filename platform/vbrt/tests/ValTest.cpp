#include <gtest/gtest.h>

#include "ErrorOf.h"
#include <vbrt/Convert.h>

using namespace vbrt;

namespace {

TEST(Val, ReadsTheLeadingNumber) {
    struct Case {
        const char* in;
        double out;
    } cases[] = {
        {"12abc", 12},  {"&H1F", 31},
        {"&O17", 15},   {"", 0},
        {"1e3", 1000},  {"-3.5x", -3.5},
        {"  42", 42},   {"\t\n 7", 7},
        {"1 2 3", 123}, {" 1615 198th Street N.E.", 1615198},
        {"1,000", 1},   {".5", 0.5},
        {"-.5", -0.5},  {"+5", 5},
        {"abc", 0},     {"1e", 1},
        {"1e+", 1},     {"2d2", 200},
        {"1.2.3", 1.2}, {"- 3", -3},
        {"--5", 0},     {"&", 0},
        {"&HFFFF", -1}, {"&HFFFFF", 1048575},
        {"&hff", 255},  {"&HFFFFFFFF", -1},
        {"&H1Fzz", 31}, {"1.5E-2x", 0.015},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(Val(c.in), c.out) << c.in;
    EXPECT_EQ(errorOf([] { Val("1e400"); }), errOverflow);
    EXPECT_EQ(errorOf([] { Val("&H100000000"); }), errOverflow);
}

TEST(Val, TellsHowMuchItRead) {
    struct Case {
        const char* in;
        double value;
        std::size_t consumed;
    } cases[] = {
        {"12abc", 12, 2}, {"  42 x", 42, 4}, {"abc", 0, 0}, {"1 2x", 12, 3}, {"&H1F;", 31, 4}, {"", 0, 0},
    };
    for (const Case& c : cases) {
        std::size_t n = 99;
        EXPECT_DOUBLE_EQ(leadingNumber(c.in, &n), c.value) << c.in;
        EXPECT_EQ(n, c.consumed) << c.in;
    }
}

TEST(IsNumeric, AcceptsWhatAConversionReads) {
    for (const char* t :
         {"12", " 12 ", "-1.5", "+3", "1e3", "1.5E-3", "&H1F", "&O17", ".5", "1,000", "$5", "(5)", "5-", "\t7\t"})
        EXPECT_TRUE(IsNumeric(t)) << t;
    for (const char* t : {"", "abc", " ", ".", "1e", "12abc", "&H", "&HZZ", "1e400", "1 2", "-", "+-1"})
        EXPECT_FALSE(IsNumeric(t)) << t;
}

} // namespace
