#include <hvcommon/HvDialogs.h>
#include <hvtesting/ScriptedDialogs.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using hvcommon::DialogAnswer;

TEST(ScriptedDialogs, AnswersInOrderAndKeepsWhatWasAsked) {
    hvtesting::ScriptedDialogs dialogs({DialogAnswer::Button(hvcommon::vbRetry), DialogAnswer::Text("42")});
    EXPECT_EQ(hvcommon::CurrentDialogMode(), hvcommon::DialogMode::Scripted);
    EXPECT_EQ(hvcommon::MsgBox("Line busy", hvcommon::vbAbortRetryIgnore, "Dialer"), hvcommon::vbRetry);
    EXPECT_EQ(hvcommon::InputBox("Box:", "Vm", "1"), "42");
    EXPECT_EQ(dialogs.Remaining(), 0u);
    const auto asked = dialogs.Asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].prompt, "Line busy");
    EXPECT_EQ(asked[1].defaultText, "1");
}

TEST(ScriptedDialogs, RestoresThePreviousMode) {
    {
        hvtesting::ScriptedDialogs outer({DialogAnswer::Button(hvcommon::vbOK)});
        {
            // The inner script takes its own answer and leaves the outer one's untouched, so outer
            // has recorded a single question at the end.
            hvtesting::ScriptedDialogs inner({DialogAnswer::Button(hvcommon::vbNo)});
            EXPECT_EQ(hvcommon::MsgBox("inner", hvcommon::vbYesNo), hvcommon::vbNo);
        }
        EXPECT_EQ(hvcommon::MsgBox("outer"), hvcommon::vbOK);
        EXPECT_EQ(outer.Asked().size(), 1u);
    }
    EXPECT_EQ(hvcommon::CurrentDialogMode(), hvcommon::DialogMode::Headless);
}

// The failures of the script must reach the running test; they are caught
// here so that this test can check them.
TEST(ScriptedDialogs, FailsTheTestLoudly) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter catcher(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        // Declared after catcher and so destroyed before it, which lets the destructor's failure
        // still be caught.
        hvtesting::ScriptedDialogs dialogs({DialogAnswer::Text("wrong kind")});
        // A text cannot answer a message box, so the default button does: the second of Yes and No
        // is No. The answer is used up all the same, which leaves none for the next box.
        EXPECT_EQ(hvcommon::MsgBox("Overwrite?", hvcommon::vbYesNo + hvcommon::vbDefaultButton2, "Designer"),
                  hvcommon::vbNo);
        EXPECT_EQ(hvcommon::MsgBox("Really?", hvcommon::vbOKCancel, "Designer"), hvcommon::vbOK);
        dialogs.Add(DialogAnswer::Button(hvcommon::vbOK)); // left unused
        // Two failures so far; the third, for the unused answer, comes when the block ends.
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
