#include "HvDialogs.h"
#include "HvPaths.h"
#include "HvTraceSink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Collects what the seam writes to the trace log.
class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        hv::SetTraceSink([this](const std::string& text) { lines.push_back(text); });
        hv::SetAppTitle("Halvern");
    }
    void TearDown() override {
        hv::SetTraceSink({});
        hv::SetDialogScript(nullptr);
    }
    std::vector<std::string> lines;
};

TEST_F(DialogsTest, HeadlessOnTheOffscreenPlatform) { EXPECT_EQ(hv::CurrentDialogMode(), hv::DialogMode::Headless); }

TEST_F(DialogsTest, HeadlessMsgBoxAnswersItsDefaultButton) {
    struct Case {
        int buttons;
        int answer;
        const char* name;
    };
    const std::vector<Case> cases = {
        {hv::vbOKOnly, hv::vbOK, "OK"},
        {hv::vbOKCancel, hv::vbOK, "OK"},
        {hv::vbOKCancel + hv::vbDefaultButton2, hv::vbCancel, "Cancel"},
        {hv::vbAbortRetryIgnore, hv::vbAbort, "Abort"},
        {hv::vbAbortRetryIgnore + hv::vbDefaultButton2, hv::vbRetry, "Retry"},
        {hv::vbAbortRetryIgnore + hv::vbDefaultButton3, hv::vbIgnore, "Ignore"},
        {hv::vbYesNoCancel + hv::vbDefaultButton3, hv::vbCancel, "Cancel"},
        {hv::vbYesNo, hv::vbYes, "Yes"},
        {hv::vbYesNo + hv::vbDefaultButton2, hv::vbNo, "No"},
        {hv::vbYesNo + hv::vbQuestion + hv::vbDefaultButton2, hv::vbNo, "No"},
        {hv::vbRetryCancel + hv::vbExclamation + hv::vbDefaultButton2, hv::vbCancel, "Cancel"},
        // A default button past the last one falls back to the first.
        {hv::vbYesNo + hv::vbDefaultButton3, hv::vbYes, "Yes"},
        {hv::vbOKOnly + hv::vbDefaultButton4, hv::vbOK, "OK"},
    };
    for (const Case& c : cases) {
        lines.clear();
        EXPECT_EQ(hv::MsgBox("Go on?", c.buttons, "Title"), c.answer) << c.buttons;
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], std::string("msgbox [Title] Go on? => ") + c.name);
    }
}

TEST_F(DialogsTest, HeadlessLineIsOneLineWithTheProgramsTitle) {
    EXPECT_EQ(hv::MsgBox("/x/HvVmMgr\r\nCould not be found.\nSecond\rThird", hv::vbExclamation), hv::vbOK);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "msgbox [Halvern] /x/HvVmMgr | Could not be found. | Second | Third => OK");
}

TEST_F(DialogsTest, AppTitleDefaultsToTheExecutableName) {
    EXPECT_EQ(hv::AppTitle(), "Halvern");
    hv::SetAppTitle("");
    EXPECT_EQ(hv::AppTitle(), "common_tests");
    hv::MsgBox("x", hv::vbOKOnly, "");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "msgbox [common_tests] x => OK");
}

TEST_F(DialogsTest, HeadlessInputBoxAnswersTheDefaultTextAndHidesMaskedText) {
    EXPECT_EQ(hv::InputBox("Box number:\nfour digits", "Voicemail", "1234"), "1234");
    EXPECT_EQ(hv::InputBox("Protected Script's Password :", "Script Password", "s3cret!", {true}), "s3cret!");
    EXPECT_EQ(hv::InputBox("Name:"), "");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "inpbox [Voicemail] Box number: | four digits => \"1234\"");
    EXPECT_EQ(lines[1], "inpbox [Script Password] Protected Script's Password : => (masked)");
    EXPECT_EQ(lines[1].find("s3cret"), std::string::npos);
    EXPECT_EQ(lines[2], "inpbox [Halvern] Name: => \"\"");
}

TEST_F(DialogsTest, HeadlessFileDialogAnswersThePresetName) {
    hv::FileDialogRequest open;
    open.title = "Open Script";
    open.filter = "Scripts (*.hvs)|*.hvs";
    open.initialFolder = "/srv/hv/Scripts";
    open.fileName = "Demo.hvs";
    EXPECT_EQ(hv::FileDialog(open), "/srv/hv/Scripts/Demo.hvs");

    hv::FileDialogRequest save;
    save.save = true;
    EXPECT_EQ(hv::FileDialog(save), "");

    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "filedl [Open Script] open => /srv/hv/Scripts/Demo.hvs");
    EXPECT_EQ(lines[1], "filedl [Save As] save => (cancel)");
}

TEST(DialogFilter, VbFilterBecomesQtFilter) {
    struct Case {
        const char* vb;
        const char* qt;
    };
    const std::vector<Case> cases = {
        {"Text (*.txt)|*.txt|All (*.*)|*.*", "Text (*.txt);;All (*.*)"},
        {"Scripts|*.hvs;*.hvp", "Scripts (*.hvs *.hvp)"},
        {"Wave (*.wav)|*.wav|", "Wave (*.wav)"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hv::QtFilterFromVb(c.vb), c.qt) << c.vb;
    }
}

TEST_F(DialogsTest, ScriptAnswersInOrderAndRecordsEveryBox) {
    auto script = std::make_shared<hv::DialogScript>(
        std::vector<hv::DialogAnswer>{hv::DialogAnswer::Button(hv::vbNo), hv::DialogAnswer::Text("pw"),
                                      hv::DialogAnswer::Cancel(), hv::DialogAnswer::Text("/tmp/out.hvs")});
    EXPECT_EQ(hv::SetDialogScript(script), nullptr);
    EXPECT_EQ(hv::CurrentDialogMode(), hv::DialogMode::Scripted);

    EXPECT_EQ(hv::MsgBox("Save changes?", hv::vbYesNoCancel + hv::vbQuestion), hv::vbNo);
    EXPECT_EQ(hv::InputBox("Password:", "Script Password", "", {true}), "pw");
    EXPECT_EQ(hv::MsgBox("Retry?", hv::vbRetryCancel, "Dialer"), hv::vbCancel);
    hv::FileDialogRequest req;
    req.save = true;
    req.title = "Save Script";
    EXPECT_EQ(hv::FileDialog(req), "/tmp/out.hvs");

    EXPECT_TRUE(lines.empty()); // nothing is logged in scripted mode
    EXPECT_EQ(script->Remaining(), 0u);
    EXPECT_TRUE(script->Failures().empty());
    const auto asked = script->Asked();
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].kind, hv::DialogKind::MsgBox);
    EXPECT_EQ(asked[0].title, "Halvern");
    EXPECT_EQ(asked[0].prompt, "Save changes?");
    EXPECT_EQ(asked[0].buttons, hv::vbYesNoCancel + hv::vbQuestion);
    EXPECT_EQ(asked[1].kind, hv::DialogKind::InputBox);
    EXPECT_TRUE(asked[1].masked);
    EXPECT_EQ(asked[2].title, "Dialer");
    EXPECT_EQ(asked[2].buttonAnswer, hv::vbCancel);
    EXPECT_EQ(asked[3].kind, hv::DialogKind::FileSave);
    EXPECT_EQ(asked[3].title, "Save Script");

    EXPECT_EQ(hv::SetDialogScript(nullptr), script);
    EXPECT_EQ(hv::CurrentDialogMode(), hv::DialogMode::Headless);
}

TEST_F(DialogsTest, ScriptReportsMissingAndUnfittingAnswers) {
    auto script = std::make_shared<hv::DialogScript>(
        std::vector<hv::DialogAnswer>{hv::DialogAnswer::Button(hv::vbYes), hv::DialogAnswer::Button(hv::vbOK)});
    std::vector<std::string> reported;
    script->SetFailureHandler([&](const std::string& text) { reported.push_back(text); });
    hv::SetDialogScript(script);

    // vbYes is no button of an OK/Cancel box: reported, default answered.
    EXPECT_EQ(hv::MsgBox("Delete?", hv::vbOKCancel + hv::vbDefaultButton2, "Vm"), hv::vbCancel);
    // A button cannot answer an input box.
    EXPECT_EQ(hv::InputBox("Number:", "Dialer", "100"), "100");
    // Nothing left: reported, default answered.
    EXPECT_EQ(hv::MsgBox("Quit?", hv::vbYesNo, "Vm"), hv::vbYes);

    ASSERT_EQ(reported.size(), 3u);
    EXPECT_EQ(script->Failures(), reported);
    EXPECT_NE(reported[0].find("msgbox [Vm] Delete?"), std::string::npos) << reported[0];
    EXPECT_NE(reported[1].find("inpbox [Dialer] Number:"), std::string::npos) << reported[1];
    EXPECT_NE(reported[2].find("no scripted answer left"), std::string::npos) << reported[2];
    EXPECT_NE(reported[2].find("Quit?"), std::string::npos) << reported[2];
    const auto asked = script->Asked();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_FALSE(asked[0].scripted);
    EXPECT_FALSE(asked[2].scripted);
    EXPECT_TRUE(lines.empty());
}

} // namespace
