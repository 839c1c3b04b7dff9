#include <hvcommon/HvDialogs.h>
#include <hvcommon/HvPaths.h>
#include <hvcommon/HvTraceSink.h>
#include <hvtesting/TempProgramFolder.h>
#include <hvtesting/WindowChecks.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Collects what the seam writes to the trace log.
class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        hvcommon::SetTraceSink([this](const std::string& text) { lines.push_back(text); });
        hvcommon::SetAppTitle("Halvern");
    }
    void TearDown() override {
        hvcommon::SetTraceSink({});
        hvcommon::SetDialogScript(nullptr);
    }
    std::vector<std::string> lines;
};

TEST_F(DialogsTest, HeadlessOnTheOffscreenPlatform) {
    EXPECT_EQ(hvcommon::CurrentDialogMode(), hvcommon::DialogMode::Headless);
}

TEST_F(DialogsTest, HeadlessMsgBoxAnswersItsDefaultButton) {
    struct Case {
        int buttons;
        int answer;
        const char* name;
    };
    const std::vector<Case> cases = {
        {hvcommon::vbOKOnly, hvcommon::vbOK, "OK"},
        {hvcommon::vbOKCancel, hvcommon::vbOK, "OK"},
        {hvcommon::vbOKCancel + hvcommon::vbDefaultButton2, hvcommon::vbCancel, "Cancel"},
        {hvcommon::vbAbortRetryIgnore, hvcommon::vbAbort, "Abort"},
        {hvcommon::vbAbortRetryIgnore + hvcommon::vbDefaultButton2, hvcommon::vbRetry, "Retry"},
        {hvcommon::vbAbortRetryIgnore + hvcommon::vbDefaultButton3, hvcommon::vbIgnore, "Ignore"},
        {hvcommon::vbYesNoCancel + hvcommon::vbDefaultButton3, hvcommon::vbCancel, "Cancel"},
        {hvcommon::vbYesNo, hvcommon::vbYes, "Yes"},
        {hvcommon::vbYesNo + hvcommon::vbDefaultButton2, hvcommon::vbNo, "No"},
        {hvcommon::vbYesNo + hvcommon::vbQuestion + hvcommon::vbDefaultButton2, hvcommon::vbNo, "No"},
        {hvcommon::vbRetryCancel + hvcommon::vbExclamation + hvcommon::vbDefaultButton2, hvcommon::vbCancel, "Cancel"},
        // A default button past the last one falls back to the first.
        {hvcommon::vbYesNo + hvcommon::vbDefaultButton3, hvcommon::vbYes, "Yes"},
        {hvcommon::vbOKOnly + hvcommon::vbDefaultButton4, hvcommon::vbOK, "OK"},
    };
    for (const Case& c : cases) {
        lines.clear();
        EXPECT_EQ(hvcommon::MsgBox("Go on?", c.buttons, "Title"), c.answer) << c.buttons;
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], std::string("msgbox [Title] Go on? => ") + c.name);
    }
}

TEST_F(DialogsTest, HeadlessLineIsOneLineWithTheProgramsTitle) {
    EXPECT_EQ(hvcommon::MsgBox("/x/HvVmMgr\r\nCould not be found.\nSecond\rThird", hvcommon::vbExclamation),
              hvcommon::vbOK);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "msgbox [Halvern] /x/HvVmMgr | Could not be found. | Second | Third => OK");
}

TEST_F(DialogsTest, AppTitleDefaultsToTheExecutableName) {
    EXPECT_EQ(hvcommon::AppTitle(), "Halvern");
    hvcommon::SetAppTitle("");
    EXPECT_EQ(hvcommon::AppTitle(), "common_tests");
    hvcommon::MsgBox("x", hvcommon::vbOKOnly, "");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "msgbox [common_tests] x => OK");
}

TEST_F(DialogsTest, HeadlessInputBoxAnswersTheDefaultTextAndHidesMaskedText) {
    EXPECT_EQ(hvcommon::InputBox("Box number:\nfour digits", "Voicemail", "1234"), "1234");
    EXPECT_EQ(hvcommon::InputBox("Protected Script's Password :", "Script Password", "s3cret!", {true}), "s3cret!");
    EXPECT_EQ(hvcommon::InputBox("Name:"), "");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "inpbox [Voicemail] Box number: | four digits => \"1234\"");
    EXPECT_EQ(lines[1], "inpbox [Script Password] Protected Script's Password : => (masked)");
    EXPECT_EQ(lines[1].find("s3cret"), std::string::npos);
    EXPECT_EQ(lines[2], "inpbox [Halvern] Name: => \"\"");
}

TEST_F(DialogsTest, HeadlessFileDialogAnswersThePresetName) {
    hvcommon::FileDialogRequest open;
    open.title = "Open Script";
    open.filter = "Scripts (*.hvs)|*.hvs";
    open.initialFolder = "/srv/hv/Scripts";
    open.fileName = "Demo.hvs";
    EXPECT_EQ(hvcommon::FileDialog(open), "/srv/hv/Scripts/Demo.hvs");

    hvcommon::FileDialogRequest save;
    save.save = true;
    EXPECT_EQ(hvcommon::FileDialog(save), "");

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
        {"Text (*.txt)|*.txt|All (*.*)|*.*", "Text (*.txt);;All (*)"},
        {"Scripts|*.hvs;*.hvp", "Scripts (*.hvs *.hvp)"},
        {"Programs|*|All Files|*.*", "Programs (*);;All Files (*)"},
        {"Sound Files & Scripts (.hvs .hvp .wav)|*.hvs; *.hvp; *.wav|",
         "Sound Files & Scripts (.hvs .hvp .wav) (*.hvs *.hvp *.wav)"},
        {"Wave (*.wav)|*.wav|", "Wave (*.wav)"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hvcommon::QtFilterFromVb(c.vb), c.qt) << c.vb;
    }
}

// The dialog the user gets, offscreen: "All Files" lists every file, a name
// without a dot and a program without an extension among them; a filter of
// one kind lists that kind; folders are not counted.
TEST(DialogFilter, TheRealDialogListsEveryFileUnderAllFiles) {
    hvtesting::TempProgramFolder folder;
    const std::string dir = folder.Path("picks");
    const std::vector<std::string> all = hvtesting::WriteMixedFiles(dir);
    for (bool save : {false, true}) {
        hvcommon::FileDialogRequest r;
        r.save = save;
        r.initialFolder = dir;
        r.filter = "Text Files|*.txt|All Files (*.*)|*.*|";
        EXPECT_EQ(hvtesting::FileDialogList(r, 1, all), all) << (save ? "save" : "open");
        EXPECT_EQ(hvtesting::FileDialogList(r, 0, {"report.txt"}), std::vector<std::string>{"report.txt"});
    }
}

TEST_F(DialogsTest, ScriptAnswersInOrderAndRecordsEveryBox) {
    auto script = std::make_shared<hvcommon::DialogScript>(std::vector<hvcommon::DialogAnswer>{
        hvcommon::DialogAnswer::Button(hvcommon::vbNo), hvcommon::DialogAnswer::Text("pw"),
        hvcommon::DialogAnswer::Cancel(), hvcommon::DialogAnswer::Text("/tmp/out.hvs")});
    EXPECT_EQ(hvcommon::SetDialogScript(script), nullptr);
    EXPECT_EQ(hvcommon::CurrentDialogMode(), hvcommon::DialogMode::Scripted);

    EXPECT_EQ(hvcommon::MsgBox("Save changes?", hvcommon::vbYesNoCancel + hvcommon::vbQuestion), hvcommon::vbNo);
    EXPECT_EQ(hvcommon::InputBox("Password:", "Script Password", "", {true}), "pw");
    EXPECT_EQ(hvcommon::MsgBox("Retry?", hvcommon::vbRetryCancel, "Dialer"), hvcommon::vbCancel);
    hvcommon::FileDialogRequest req;
    req.save = true;
    req.title = "Save Script";
    EXPECT_EQ(hvcommon::FileDialog(req), "/tmp/out.hvs");

    EXPECT_TRUE(lines.empty()); // nothing is logged in scripted mode
    EXPECT_EQ(script->Remaining(), 0u);
    EXPECT_TRUE(script->Failures().empty());
    const auto asked = script->Asked();
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].kind, hvcommon::DialogKind::MsgBox);
    EXPECT_EQ(asked[0].title, "Halvern");
    EXPECT_EQ(asked[0].prompt, "Save changes?");
    EXPECT_EQ(asked[0].buttons, hvcommon::vbYesNoCancel + hvcommon::vbQuestion);
    EXPECT_EQ(asked[1].kind, hvcommon::DialogKind::InputBox);
    EXPECT_TRUE(asked[1].masked);
    EXPECT_EQ(asked[2].title, "Dialer");
    EXPECT_EQ(asked[2].buttonAnswer, hvcommon::vbCancel);
    EXPECT_EQ(asked[3].kind, hvcommon::DialogKind::FileSave);
    EXPECT_EQ(asked[3].title, "Save Script");

    EXPECT_EQ(hvcommon::SetDialogScript(nullptr), script);
    EXPECT_EQ(hvcommon::CurrentDialogMode(), hvcommon::DialogMode::Headless);
}

TEST_F(DialogsTest, ScriptReportsMissingAndUnfittingAnswers) {
    auto script = std::make_shared<hvcommon::DialogScript>(std::vector<hvcommon::DialogAnswer>{
        hvcommon::DialogAnswer::Button(hvcommon::vbYes), hvcommon::DialogAnswer::Button(hvcommon::vbOK)});
    std::vector<std::string> reported;
    script->SetFailureHandler([&](const std::string& text) { reported.push_back(text); });
    hvcommon::SetDialogScript(script);

    // vbYes is no button of an OK/Cancel box: reported, default answered.
    EXPECT_EQ(hvcommon::MsgBox("Delete?", hvcommon::vbOKCancel + hvcommon::vbDefaultButton2, "Vm"), hvcommon::vbCancel);
    // A button cannot answer an input box.
    EXPECT_EQ(hvcommon::InputBox("Number:", "Dialer", "100"), "100");
    // Nothing left: reported, default answered.
    EXPECT_EQ(hvcommon::MsgBox("Quit?", hvcommon::vbYesNo, "Vm"), hvcommon::vbYes);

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

namespace {

// The Qt-free code's boxes without an installed seam, and with another one.
class PromptSeamTest : public DialogsTest {
protected:
    void TearDown() override {
        hvcommon::InstallDialogs();
        DialogsTest::TearDown();
    }
};

TEST_F(PromptSeamTest, WithoutASeamEveryBoxIsTheHeadlessLine) {
    hvcommon::SetPrompter(nullptr);
    // A script is only heard through the dialog seam: here it is not asked.
    auto script = std::make_shared<hvcommon::DialogScript>();
    hvcommon::SetDialogScript(script);
    EXPECT_EQ(hvcommon::MsgBox("Line one\r\nline two", hvcommon::vbYesNo + hvcommon::vbDefaultButton2), hvcommon::vbNo);
    EXPECT_EQ(hvcommon::InputBox("Name?", "Ask", "joe"), "joe");
    EXPECT_EQ(hvcommon::InputBoxOrCancel("Secret?", "Ask", "pw", {true}), std::optional<std::string>("pw"));
    EXPECT_EQ(lines,
              (std::vector<std::string>{"msgbox [Halvern] Line one | line two => No", "inpbox [Ask] Name? => \"joe\"",
                                        "inpbox [Ask] Secret? => (masked)"}));
    EXPECT_TRUE(script->Asked().empty());
}

TEST_F(PromptSeamTest, AnInstalledPrompterGetsEveryBoxWithItsTitle) {
    struct Recorder : hvcommon::Prompter {
        std::vector<std::string> seen;
        int MsgBox(const std::string& prompt, int buttons, const std::string& title) override {
            seen.push_back(title + "|" + prompt + "|" + std::to_string(buttons));
            return hvcommon::vbRetry;
        }
        std::optional<std::string> InputBox(const std::string& prompt, const std::string& title, const std::string&,
                                            hvcommon::InputBoxOptions options) override {
            seen.push_back(title + "|" + prompt + (options.masked ? "|masked" : ""));
            return std::nullopt;
        }
    };
    auto recorder = std::make_shared<Recorder>();
    hvcommon::SetPrompter(recorder);
    EXPECT_EQ(hvcommon::MsgBox("Again?", hvcommon::vbRetryCancel), hvcommon::vbRetry);
    EXPECT_EQ(hvcommon::InputBox("Pw", "", "", {true}), "");
    EXPECT_EQ(hvcommon::InputBoxOrCancel("Pw", "T"), std::nullopt);
    EXPECT_EQ(recorder->seen, (std::vector<std::string>{"Halvern|Again?|5", "Halvern|Pw|masked", "T|Pw"}));
    EXPECT_TRUE(lines.empty());
}

// The box that does not block: shown, it leaves the call at once and is not
// modal; its OK hands the typed text on (masked while typed) and its close
// hands no value. Scripted, it is answered before the call returns.
TEST_F(DialogsTest, AModelessInputBoxReturnsAtOnceAndAnswersLater) {
    std::vector<std::optional<std::string>> answers;
    auto shown = [&] {
        hvcommon::ShowInputBoxModeless("Pw :", "Script Password", "", true,
                                       [&](std::optional<std::string> a) { answers.push_back(a); });
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QInputDialog*>(w); box && box->isVisible()) return box;
        return static_cast<QInputDialog*>(nullptr);
    };
    QInputDialog* box = shown();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(answers.empty());
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    EXPECT_EQ(box->textEchoMode(), QLineEdit::Password);
    EXPECT_EQ(box->windowTitle().toStdString(), "Script Password");
    box->setTextValue("secret");
    box->accept();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], std::optional<std::string>("secret"));

    box = shown();
    ASSERT_NE(box, nullptr);
    box->close();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1], std::nullopt);

    hvcommon::InstallDialogs();
    auto script = std::make_shared<hvcommon::DialogScript>();
    script->Add(hvcommon::DialogAnswer::Text("typed"));
    hvcommon::SetDialogScript(script);
    hvcommon::InputBoxModeless("Pw :", "", "", {true}, [&](std::optional<std::string> a) { answers.push_back(a); });
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[2], std::optional<std::string>("typed"));
    ASSERT_EQ(script->Asked().size(), 1u);
    EXPECT_TRUE(script->Asked()[0].masked);
}

} // namespace
