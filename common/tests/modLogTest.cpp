#include <gtest/gtest.h>

#include <filesystem>

#include "LogDay.h"
#include <hvcommon/HvClock.h>
#include <hvcommon/modLog.h>
#include <hvcommon/modSettings.h>
#include <hvtesting/TempHome.h>

namespace {

using hvtesting::TempHome;

TEST(TraceLine, LineIdColumnAndTime) {
    struct Case {
        std::int32_t lineId;
        const char* column;
    } cases[] = {{7, "  7"}, {42, " 42"}, {123, "123"}, {1500, "1500"}, {-1, "   "}, {0, "  0"}};
    for (const auto& c : cases) {
        EXPECT_EQ(hvcommon::modLog::FormatTraceLine(c.lineId, "init  x", k14March, 14 * 3600 + 23 * 60 + 5.25),
                  std::string("142305.25 ") + c.column + " init  x")
            << c.lineId;
    }
}

TEST(TraceLine, HundredthsThatRoundUpReadZeroAndCarryNothing) {
    EXPECT_EQ(hvcommon::modLog::FormatTraceLine(3, "t", k14March, 51785.996), "142305.00   3 t");
    EXPECT_EQ(hvcommon::modLog::FormatTraceLine(3, "t", k14March, 51785.994), "142305.99   3 t");
}

// A text (a caller's name) can never write a line of its own: its control
// characters are written visibly; the tab and 8-bit text stay as they are.
TEST(TraceLine, ControlCharactersOfTheTextAreWrittenVisibly) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"cid   Bob\r\n142305.25   1 init  forged", "cid   Bob\\x0D\\x0A142305.25   1 init  forged"},
        {std::string("a\0b\x1b[2J\x7f", 8), "a\\x00b\\x1B[2J\\x7F"},
        {"tab\there \xe9t\xc3\xa9", "tab\there \xe9t\xc3\xa9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hvcommon::modLog::FormatTraceLine(1, c.text, k14March, 51785.25), "142305.25   1 " + c.shown)
            << c.shown;
}

class LogTest : public ::testing::Test {
protected:
    void TearDown() override { hvcommon::Clock::UseSystem(); }
    void Load(const std::string& logSection) {
        home.Write("HV.INI", "[Log]\r\n" + logSection);
        log.LoadLogSettings(settings);
    }
    std::string Today() { return home.Read("log/0314hvm.txt"); }
    TempHome home;
    hvcommon::modSettings settings;
    hvcommon::modLog log;
};

TEST_F(LogTest, LevelsDecideWhatIsWritten) {
    hvcommon::Clock::SetFixed(k14March);
    Load("Halvern=0\r\n");
    log.TraceLog(1, 0, "init  not written");
    log.TraceLogError(5, "Proc step 3 Overflow");
    log.TraceLogWrite(99, 0, "      banner");
    log.SetErrorLogVersion("5.0.0");
    log.TraceLogError(-1, "Later");
    EXPECT_EQ(Today(),
              "142305.00   5 ERROR  Proc step 3 Overflow\r\n"
              "142305.00   0       banner\r\n"
              "142305.00     ERROR 5.0.0 Later\r\n");
}

TEST_F(LogTest, LineAfterMidnightGoesToTheNextDaysFile) {
    Load("Halvern=20\r\n");
    hvcommon::Clock::SetFixed(hvcommon::VbDateFromParts(2025, 3, 14, 23, 59, 59, 990));
    log.TraceLog(20, 1, "a");
    hvcommon::Clock::Advance(30);
    log.TraceLog(20, 1, "b");
    EXPECT_EQ(home.Read("log/0314hvm.txt"), "235959.99   1 a\r\n");
    EXPECT_EQ(home.Read("log/0315hvm.txt"), "000000.02   1 b\r\n");
}

TEST_F(LogTest, SettingsLevelsAndClamps) {
    struct Case {
        const char* section;
        int level, ctrl, tts;
    } cases[] = {
        {"Halvern=35\r\nzkTel=2\r\nReruDuvuOcx=6\r\n", 20, 6, 0},
        {"Halvern=-4\r\nzkTel=6\r\nReruDuvuOcx=2\r\nzkTts=3\r\nReduVodaOcx=9\r\n", 0, 6, 9},
        {"Halvern=7\r\nzkTel=-5\r\n", 7, 0, 0},
    };
    for (const auto& c : cases) {
        Load(c.section);
        EXPECT_EQ(log.iTraceLogLevel, c.level) << c.section;
        EXPECT_EQ(log.iCtrlLogLevel, c.ctrl) << c.section;
        EXPECT_EQ(log.iTtsLogLevel, c.tts) << c.section;
        EXPECT_EQ(log.strCtrlLogFileSuffix, "tw.txt");
        EXPECT_EQ(log.strTtsLogFileSuffix, "sw.txt");
        EXPECT_EQ(log.strLogFileSuffix, "hvm.txt");
    }
}

TEST_F(LogTest, LogFolderRules) {
    const std::string other = home.Home() + "/elsewhere";
    struct Case {
        std::string logDir, folder;
    } cases[] = {
        {"", home.Home() + "\\log\\"},
        {other + "/", other + "/"},
        {other + "\\", other + "\\"},
        {other, other + "\\"},
    };
    for (const auto& c : cases) {
        Load("LogDir=" + c.logDir + "\r\nScripts=OFF\r\n");
        EXPECT_EQ(log.strLogFolder, c.folder);
        EXPECT_EQ(log.strCtrlLogFolder, c.folder);
        EXPECT_EQ(log.strTtsLogFolder, c.folder);
        EXPECT_EQ(log.strIni_Log_Scripts, "off");
    }
}

TEST_F(LogTest, MissingLogFolderIsCreated) {
    hvcommon::Clock::SetFixed(k14March);
    ASSERT_FALSE(std::filesystem::exists(home.Path("log")));
    Load("Halvern=1\r\n");
    log.TraceLog(1, 0, "init  kept");
    EXPECT_EQ(Today(), "142305.00   0 init  kept\r\n");
}

TEST_F(LogTest, AnOverflowingLevelGetsItsDefaultAndTheOtherKeysAreStillRead) {
    hvcommon::Clock::SetFixed(k14March);
    Load("Halvern=99999\r\nzkTel=4\r\nReduVodaOcx=70000\r\nzkTts=2\r\n");
    EXPECT_EQ(log.iTraceLogLevel, 0);
    EXPECT_EQ(log.iCtrlLogLevel, 4);
    EXPECT_EQ(log.iTtsLogLevel, 2);
    EXPECT_EQ(log.strLogFileSuffix, "hvm.txt");
    EXPECT_EQ(Today(),
              "142305.00   0 ERROR  LoadLogSettings [Log] Halvern=99999 Overflow - default used\r\n"
              "142305.00   0 ERROR  LoadLogSettings [Log] ReduVodaOcx=70000 Overflow - default used\r\n");
}

} // namespace
