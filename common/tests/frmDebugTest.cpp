#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <vector>

#include "LogDay.h"
#include <hvcommon/HvClock.h>
#include <hvcommon/TraceWindow.h>
#include <hvcommon/frmDebug.h>
#include <hvcommon/modLog.h>
#include <hvcommon/modSettings.h>
#include <hvtesting/TempHome.h>

namespace {

using hvtesting::TempHome;

class DebugWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        hvcommon::Clock::SetFixed(k14March);
        home.Write("HV.INI", "[Log]\r\nHalvern=20\r\n");
        log.LoadLogSettings(settings);
    }
    void TearDown() override { hvcommon::Clock::UseSystem(); }
    std::string File() { return home.Read("log/0314hvm.txt"); }
    hvcommon::frmDebug& Shown() {
        hvcommon::frmDebug* w = window->DebugWindow();
        w->show();
        return *w;
    }
    // A text of n characters whose every stretch differs, so a cut shows where it was made.
    static std::string Filler(std::size_t n) {
        std::string s;
        for (std::size_t i = 0; s.size() < n; ++i) s += std::to_string(i) + ",";
        s.resize(n);
        return s;
    }
    TempHome home;
    hvcommon::modSettings settings;
    hvcommon::modLog log;
    std::shared_ptr<hvcommon::TraceWindow> window = hvcommon::TraceWindow::Attach(log);
};

TEST_F(DebugWindowTest, MadeHiddenWithItsControlsAndNothingChosen) {
    log.TraceLog(1, 2, "init  first");
    hvcommon::frmDebug* w = window->DebugWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Halvern Event Trace Log");
    EXPECT_EQ(w->Label1.text(), "Log Level :");
    EXPECT_EQ(w->cmdDebug.text(), "E&xit");
    ASSERT_EQ(w->cmbLogLevel.count(), 11);
    for (int i = 0; i <= 10; ++i) EXPECT_EQ(w->cmbLogLevel.itemText(i), QString::number(i));
    EXPECT_EQ(w->cmbLogLevel.currentIndex(), -1);
    EXPECT_EQ(log.iTraceLogLevel, 20); // making the window chooses no level
    EXPECT_EQ(w->txtDebug_Text(), ""); // a hidden window gets no lines
    EXPECT_EQ(window->DebugWindow(), w);
}

TEST_F(DebugWindowTest, ShownWindowGetsLinesAndTheFileGetsEveryLine) {
    hvcommon::frmDebug& w = Shown();
    const std::string longLine(12000, 'x');
    const std::string justFits(hvcommon::frmDebug::kLongLine - 1 - 15, 'y'); // 15: time and line-id column
    log.TraceLog(1, 3, "play  a");
    log.TraceLogAppend(longLine);
    log.TraceLog(1, 3, justFits);
    log.TraceLogAppend(std::string(hvcommon::frmDebug::kLongLine, 'z'));
    log.TraceLogError(-1, "b");
    const std::string a = "142305.00   3 play  a\r\n";
    const std::string fits = "142305.00   3 " + justFits + "\r\n";
    const std::string b = "142305.00     ERROR  b\r\n";
    EXPECT_EQ(w.txtDebug_Text(), a + fits + b);
    EXPECT_EQ(File(), a + longLine + "\r\n" + fits + std::string(hvcommon::frmDebug::kLongLine, 'z') + "\r\n" + b);
    EXPECT_EQ(w.txtDebug.toPlainText().toStdString(),
              "142305.00   3 play  a\n142305.00   3 " + justFits + "\n142305.00     ERROR  b\n");
}

TEST_F(DebugWindowTest, TextIsCutBackToItsLastPartOnceTooLong) {
    struct Case {
        std::size_t held;
        std::string line;
        std::size_t kept; // characters of the old text left in front of the line
        bool lineIn;
    } cases[] = {
        {30000, "next", 30000, true},
        {30001, "next", 20000, true},
        {30001, std::string(12000, 'L'), 20000, false},
        {100, "next", 100, true},
    };
    hvcommon::frmDebug& w = Shown();
    for (const auto& c : cases) {
        const std::string held = Filler(c.held);
        w.txtDebug_SetText(held);
        log.TraceLogAppend(c.line);
        EXPECT_EQ(w.txtDebug_Text(), held.substr(held.size() - c.kept) + (c.lineIn ? c.line + "\r\n" : ""))
            << c.held << " " << c.line.size();
    }
}

TEST_F(DebugWindowTest, TextTypedIntoTheBoxIsKeptAndLinesGoAtTheEnd) {
    hvcommon::frmDebug& w = Shown();
    log.TraceLogAppend("one");
    w.txtDebug.setPlainText("typed\nhere");
    log.TraceLogAppend("two");
    EXPECT_EQ(w.txtDebug_Text(), "typed\r\nheretwo\r\n");
}

TEST_F(DebugWindowTest, ChosenLevelDecidesWhatIsWritten) {
    struct Case {
        int index;
        const char* expected;
    } cases[] = {
        {0, "142305.00   0 ERROR  e\r\n142305.00   0       banner\r\n"},
        {5, "142305.00   0 five\r\n142305.00   0 ERROR  e\r\n142305.00   0       banner\r\n"},
        {10,
         "142305.00   0 five\r\n142305.00   0 six\r\n142305.00   0 ten\r\n"
         "142305.00   0 ERROR  e\r\n142305.00   0       banner\r\n"},
        {-1, "142305.00   0       banner\r\n"}, // nothing chosen: not even errors
    };
    hvcommon::frmDebug* w = window->DebugWindow();
    for (const auto& c : cases) {
        std::filesystem::remove(home.Path("log/0314hvm.txt"));
        w->cmbLogLevel.setCurrentIndex(c.index);
        w->cmbLogLevel_Click();
        EXPECT_EQ(log.iTraceLogLevel, c.index);
        log.TraceLog(5, 0, "five");
        log.TraceLog(6, 0, "six");
        log.TraceLog(10, 0, "ten");
        log.TraceLog(11, 0, "eleven");
        log.TraceLogError(0, "e");
        log.TraceLogWrite(1, 0, "      banner");
        EXPECT_EQ(File(), c.expected) << c.index;
    }
}

TEST_F(DebugWindowTest, NumberLoaderCopyWritesTheLevelToTheSixKeys) {
    const char* keys[] = {"Halvern", "NumberLoader", "EmailSender", "VoicemailManager", "ReruDuvuOcx", "ReduVodaOcx"};
    std::vector<int> handed;
    hvcommon::frmDebug* w = window->DebugWindow();
    w->cmbLogLevel.setCurrentIndex(4);
    w->cmbLogLevel_Click(); // not turned on yet: the file is left alone
    EXPECT_EQ(settings.GetIniString("Log", "NumberLoader"), "");
    EXPECT_EQ(settings.GetIniString("Log", "Halvern"), "20");

    window->SetLevelWriter(&settings, [&](std::int16_t level) { handed.push_back(level); });
    w->cmbLogLevel.setCurrentIndex(7);
    w->cmbLogLevel_Click();
    EXPECT_EQ(log.iTraceLogLevel, 7);
    for (const char* key : keys) EXPECT_EQ(settings.GetIniString("Log", key), "7") << key;
    ASSERT_FALSE(handed.empty());
    EXPECT_EQ(handed.back(), 7);

    // A window made after Exit writes the keys too.
    w->cmdDebug_Click();
    hvcommon::frmDebug* again = window->DebugWindow();
    ASSERT_NE(again, w);
    again->cmbLogLevel.setCurrentIndex(2);
    again->cmbLogLevel_Click();
    for (const char* key : keys) EXPECT_EQ(settings.GetIniString("Log", key), "2") << key;
    EXPECT_EQ(handed.back(), 2);
}

TEST_F(DebugWindowTest, ExitUnloadsTheWindowAndTheNextLineMakesAFreshHiddenOne) {
    hvcommon::frmDebug& w = Shown();
    w.cmbLogLevel.setCurrentIndex(3);
    w.cmbLogLevel_Click();
    QPointer<hvcommon::frmDebug> old(&w);
    w.cmdDebug_Click();
    EXPECT_FALSE(old->isVisible());
    log.TraceLog(3, 1, "after exit");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());

    hvcommon::frmDebug* fresh = window->DebugWindow();
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->isVisible());
    EXPECT_EQ(fresh->cmbLogLevel.currentIndex(), -1);
    EXPECT_EQ(fresh->txtDebug_Text(), "");
    EXPECT_EQ(log.iTraceLogLevel, 3); // the level chosen before Exit stays
    EXPECT_EQ(File(), "142305.00   1 after exit\r\n");
}

TEST_F(DebugWindowTest, ResizePlacesTheControlsAndKeepsSizesThatCannotBeSet) {
    hvcommon::frmDebug* w = window->DebugWindow();
    w->resize(600, 400); // 9000 x 6000 twips
    w->Form_Resize();
    EXPECT_EQ(w->txtDebugPos.Width, 8980);
    EXPECT_EQ(w->txtDebugPos.Height, 6000 - 375 - 60);
    EXPECT_EQ(w->cmdDebugPos.Top, 5565 + 50);
    EXPECT_EQ(w->cmdDebugPos.Left, 8980 - 1215);
    EXPECT_EQ(w->cmbLogLevelPos.Top, 5615);
    EXPECT_EQ(w->Label1Pos.Top, 5655);
    EXPECT_EQ(w->txtDebug.geometry(), QRect(0, 0, 599, 371));
    EXPECT_EQ(w->cmdDebug.geometry(), QRect(518, 374, 81, 25));

    w->resize(1, 20); // 15 x 300 twips: neither size of the text box can be set
    w->Form_Resize();
    EXPECT_EQ(w->txtDebugPos.Width, 8980);
    EXPECT_EQ(w->txtDebugPos.Height, 5565);
    EXPECT_EQ(w->cmdDebugPos.Top, 5615);
    EXPECT_EQ(w->cmdDebugPos.Left, 7765);
}

} // namespace
