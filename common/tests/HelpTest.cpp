// The manual's page shown by the desktop's opener or, where there is none or
// it fails, in the program's own help window at the section asked for.
#include <hvcommon/Help.h>
#include <hvcommon/HelpWindow.h>

#include <hvtesting/EventLoop.h>
#include <hvtesting/TempProgramFolder.h>

#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// HV_HELP_OPENER set for one test, and put back.
class ScopedOpener {
public:
    explicit ScopedOpener(const std::string& program) {
        if (const char* old = std::getenv("HV_HELP_OPENER")) old_ = old;
        setenv("HV_HELP_OPENER", program.c_str(), 1);
    }
    ~ScopedOpener() {
        if (old_)
            setenv("HV_HELP_OPENER", old_->c_str(), 1);
        else
            unsetenv("HV_HELP_OPENER");
    }
    ScopedOpener(const ScopedOpener&) = delete;
    ScopedOpener& operator=(const ScopedOpener&) = delete;

private:
    std::optional<std::string> old_;
};

class Help : public ::testing::Test {
protected:
    void SetUp() override {
        folder.CopyStarter();
        if (hvcommon::HelpWindow* w = hvcommon::HelpWindow::Existing()) w->close();
    }
    void TearDown() override { hvcommon::SetHelpOpener(nullptr); }

    // A stand-in opener: writes its argument to `opened.txt` and ends with
    // `status`.
    std::string StandIn(int status) {
        const std::string path = folder.Path("opener" + std::to_string(status) + ".sh");
        std::ofstream(path) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << folder.Path("opened.txt") << "'\nexit " << status
                            << "\n";
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }
    std::string Opened() {
        std::ifstream in(folder.Path("opened.txt"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static bool WindowShown() {
        const hvcommon::HelpWindow* w = hvcommon::HelpWindow::Existing();
        return w != nullptr && w->isVisible();
    }
    // The text of the line at the top of the help window's page.
    static std::string TopLine() {
        const QTextBrowser* b = hvcommon::HelpWindow::Existing()->Browser();
        return b->cursorForPosition(QPoint(8, 8)).block().text().toStdString();
    }

    hvtesting::TempProgramFolder folder;
};

// Where the opener refuses the page, a stand-in program fails or cannot
// start, or the host has no display, the own window shows the section; the
// window is titled by the page and its top line is the section's heading.
TEST_F(Help, WithoutAWorkingOpenerTheOwnWindowShowsTheSection) {
    struct Case {
        const char* how;
        std::optional<std::string> program; // HV_HELP_OPENER, none: the test's function or the host's default
        bool refusingFunction;
    };
    const std::vector<Case> cases = {
        {"an opener refusing", std::nullopt, true},
        {"a stand-in ending with 3", "fails", false},
        {"a program that does not start", "/nonexistent/xdg-open", false},
        {"no display, no opener", std::nullopt, false},
    };
    for (const Case& c : cases) {
        if (hvcommon::HelpWindow* w = hvcommon::HelpWindow::Existing()) w->close();
        std::optional<ScopedOpener> env;
        if (c.program) env.emplace(*c.program == "fails" ? StandIn(3) : *c.program);
        if (c.refusingFunction) hvcommon::SetHelpOpener([](const std::string&) { return false; });
        hvcommon::ShowHelp(hvcommon::HelpBook::Designer, 2100);
        hvcommon::SetHelpOpener(nullptr);
        ASSERT_TRUE(hvtesting::RunLoopUntil([] { return WindowShown() && hvcommon::HelpOpenersRunning() == 0; }))
            << c.how;
        const QTextBrowser* b = hvcommon::HelpWindow::Existing()->Browser();
        EXPECT_EQ(b->source().toString().toStdString(), hvcommon::HelpUrl(hvcommon::HelpBook::Designer, 2100)) << c.how;
        EXPECT_EQ(b->source().fragment().toStdString(), "help-2100") << c.how;
        EXPECT_EQ(hvcommon::HelpWindow::Existing()->windowTitle().toStdString(), "HvGsd: the script designer") << c.how;
        EXPECT_EQ(TopLine(), "Run Program") << c.how;
    }
    // Another section of the same page, back up, and the top of another page.
    hvcommon::ShowHelp(hvcommon::HelpBook::Designer, 2010);
    EXPECT_EQ(TopLine(), "Play");
    hvcommon::ShowHelp(hvcommon::HelpBook::Engine);
    EXPECT_EQ(TopLine().substr(0, 14), "HvMulti HvGsd ");
    EXPECT_EQ(hvcommon::HelpWindow::Existing()->Browser()->source().fragment().toStdString(), "");
    EXPECT_EQ(hvcommon::HelpWindow::Existing()->windowTitle().toStdString(), "HvMulti: the call engine");
}

// An opener that takes the page gets its address and no window shows.
TEST_F(Help, AWorkingOpenerGetsTheAddressAndNoWindowShows) {
    {
        ScopedOpener env(StandIn(0));
        hvcommon::ShowHelp(hvcommon::HelpBook::VoicemailManager, 1504);
        EXPECT_EQ(hvcommon::HelpOpenersRunning(), 1);
        ASSERT_TRUE(hvtesting::RunLoopUntil([] { return hvcommon::HelpOpenersRunning() == 0; }));
    }
    EXPECT_EQ(Opened(), hvcommon::HelpUrl(hvcommon::HelpBook::VoicemailManager, 1504));
    EXPECT_EQ(QUrl(QString::fromStdString(Opened())).toLocalFile().toStdString(),
              folder.Root() + "/help/vmmanager.html");
    EXPECT_FALSE(WindowShown());
}

// A page that is not there is said so in the window, in place of the page it
// showed before.
TEST_F(Help, AMissingPageIsSaidSo) {
    fs::remove(folder.Path("help\\logviewer.html"));
    hvcommon::SetHelpOpener([](const std::string&) { return false; });
    hvcommon::ShowHelp(hvcommon::HelpBook::Engine);
    hvcommon::ShowHelp(hvcommon::HelpBook::LogViewer);
    ASSERT_TRUE(WindowShown());
    EXPECT_EQ(hvcommon::HelpWindow::Existing()->Page(), "");
    EXPECT_EQ(hvcommon::HelpWindow::Existing()->windowTitle().toStdString(), "Help");
    const std::string text = hvcommon::HelpWindow::Existing()->Browser()->toPlainText().toStdString();
    EXPECT_NE(text.find("logviewer.html is not there"), std::string::npos) << text;
}

} // namespace
