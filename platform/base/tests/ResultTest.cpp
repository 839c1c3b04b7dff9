#include <hvbase/Result.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

hvbase::Result<int> Half(int n) {
    if (n % 2 != 0) return hvbase::Fail("odd: " + std::to_string(n));
    return n / 2;
}

hvbase::Result<void> Even(int n) {
    if (n % 2 != 0) return hvbase::Fail("odd");
    return {};
}

TEST(Result, ValueOrErrorText) {
    const auto half = Half(8);
    ASSERT_TRUE(half.ok());
    EXPECT_TRUE(static_cast<bool>(half));
    EXPECT_EQ(half.value(), 4);
    EXPECT_EQ(half.error(), "");

    const auto odd = Half(7);
    EXPECT_FALSE(odd.ok());
    EXPECT_FALSE(static_cast<bool>(odd));
    EXPECT_EQ(odd.error(), "odd: 7");
    EXPECT_EQ(odd.value_or(-1), -1);
    EXPECT_EQ(half.value_or(-1), 4);
    // Reading the value of a failure is the caller's fault, never a made-up value.
    EXPECT_THROW((void)odd.value(), std::logic_error);
}

TEST(Result, StatusOnly) {
    EXPECT_TRUE(Even(2).ok());
    EXPECT_EQ(Even(2).error(), "");
    const auto odd = Even(3);
    EXPECT_FALSE(odd.ok());
    EXPECT_EQ(odd.error(), "odd");
    // A failure without a text is still a failure.
    const hvbase::Result<void> silent = hvbase::Fail("");
    EXPECT_FALSE(silent.ok());
}

TEST(Result, TextValueIsNotTakenForAnError) {
    const hvbase::Result<std::string> value = std::string("an error-looking value");
    EXPECT_TRUE(value.ok());
    EXPECT_EQ(value.value(), "an error-looking value");
    const hvbase::Result<std::string> failed = hvbase::Fail("why");
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), "why");
}

TEST(Result, MoveOnlyValueIsMovedOut) {
    hvbase::Result<std::unique_ptr<int>> r = std::make_unique<int>(5);
    ASSERT_TRUE(r.ok());
    std::unique_ptr<int> p = std::move(r).value();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*p, 5);
}

} // namespace
