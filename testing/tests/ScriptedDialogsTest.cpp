#include "ScriptedDialogs.h"
#include "HvDialogs.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using hv::DialogAnswer;

TEST(ScriptedDialogs, AnswersInOrderAndKeepsWhatWasAsked) {
    hvtest::ScriptedDialogs dialogs({DialogAnswer::Button(hv::vbRetry), DialogAnswer::Text("42")});
    EXPECT_EQ(hv::CurrentDialogMode(), hv::DialogMode::Scripted);
    EXPECT_EQ(hv::MsgBox("Line busy", hv::vbAbortRetryIgnore, "Dialer"), hv::vbRetry);
    EXPECT_EQ(hv::InputBox("Box:", "Vm", "1"), "42");
    EXPECT_EQ(dialogs.Remaining(), 0u);
    const auto asked = dialogs.Asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].prompt, "Line busy");
    EXPECT_EQ(asked[1].defaultText, "1");
}

TEST(ScriptedDialogs, RestoresThePreviousMode) {
    {
        hvtest::ScriptedDialogs outer({DialogAnswer::Button(hv::vbOK)});
        {
            hvtest::ScriptedDialogs inner({DialogAnswer::Button(hv::vbNo)});
            EXPECT_EQ(hv::MsgBox("inner", hv::vbYesNo), hv::vbNo);
        }
        EXPECT_EQ(hv::MsgBox("outer"), hv::vbOK);
        EXPECT_EQ(outer.Asked().size(), 1u);
    }
    EXPECT_EQ(hv::CurrentDialogMode(), hv::DialogMode::Headless);
}

// The failures of the script must reach the running test; they are caught
// here so that this test can check them.
TEST(ScriptedDialogs, FailsTheTestLoudly) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter catcher(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        hvtest::ScriptedDialogs dialogs({DialogAnswer::Text("wrong kind")});
        EXPECT_EQ(hv::MsgBox("Overwrite?", hv::vbYesNo + hv::vbDefaultButton2, "Designer"), hv::vbNo);
        EXPECT_EQ(hv::MsgBox("Really?", hv::vbOKCancel, "Designer"), hv::vbOK);
        dialogs.Add(DialogAnswer::Button(hv::vbOK)); // left unused
        EXPECT_EQ(dialogs.Failures().size(), 2u);
    }
    ASSERT_EQ(results.size(), 3);
    EXPECT_NE(std::string(results.GetTestPartResult(0).message()).find("Overwrite?"), std::string::npos);
    EXPECT_NE(std::string(results.GetTestPartResult(1).message()).find("no scripted answer left"), std::string::npos);
    EXPECT_NE(std::string(results.GetTestPartResult(2).message()).find("1 scripted answer(s) left unused"),
              std::string::npos);
    for (int i = 0; i < results.size(); ++i) {
        EXPECT_TRUE(results.GetTestPartResult(i).nonfatally_failed());
    }
}

} // namespace
