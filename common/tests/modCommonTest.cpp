#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <hvcommon/HvDialogs.h>
#include <hvcommon/modCommon.h>
#include <hvcommon/modLog.h>
#include <hvcommon/modSettings.h>
#include <hvtesting/ScriptedDialogs.h>
#include <hvtesting/TempHome.h>

namespace {

using hvtesting::TempHome;

TEST(SplitPath, Cases) {
    struct Case {
        const char* path;
        const char* folder;
        const char* file;
    } cases[] = {
        {"C:\\dir\\file.txt", "C:\\dir\\", "file.txt"},
        {"file.txt", "", "file.txt"},
        {"C:\\dir\\", "C:\\dir\\", ""},
        {"C:\\a\\D:\\b\\f", "C:\\a\\", "D:\\b\\f"},
        {"C:/dir/f", "", "C:/dir/f"},
        {"http://x\\y", "", "http://x\\y"},
    };
    for (const auto& c : cases) {
        std::string file = "?";
        EXPECT_EQ(hvcommon::SplitPath(c.path, file), c.folder) << c.path;
        EXPECT_EQ(file, c.file) << c.path;
    }
}

TEST(IsDirectory, FoldersFilesAndMissingPaths) {
    TempHome home;
    home.Write("data\\x.txt", "");
    home.Write("data/x.txt", "");
    EXPECT_TRUE(hvcommon::IsDirectory(home.Home() + "\\data"));
    EXPECT_TRUE(hvcommon::IsDirectory(home.Home() + "\\DATA\\"));
    EXPECT_FALSE(hvcommon::IsDirectory(home.Home() + "\\data\\x.txt"));
    EXPECT_FALSE(hvcommon::IsDirectory(home.Home() + "\\none"));
    EXPECT_FALSE(hvcommon::IsDirectory(""));
}

TEST(VoicemailFolders, AreUnderTheRealProgramFolder) {
    TempHome home;
    hvcommon::modSettings s;
    std::string welc, save;
    hvcommon::SetVoicemailFolders(s, welc, save);
    EXPECT_TRUE(s.IsIniPathSet());
    EXPECT_EQ(welc, home.Home() + "\\data\\VmWelc\\");
    EXPECT_EQ(save, home.Home() + "\\data\\VmSave\\");
}

TEST(TerminateProgram, EmptyTitleWritesNothing) {
    TempHome home;
    home.Write("HV.INI", "[Log]\r\nHalvern=20\r\n");
    hvcommon::modSettings s;
    hvcommon::modLog log;
    log.LoadLogSettings(s);
    hvcommon::TerminateProgram(log, "");
    EXPECT_FALSE(std::filesystem::exists(log.DailyFilePath()));
    hvcommon::TerminateProgram(log, "ZiDedovar");
    EXPECT_NE(home.Read(log.DailyFilePath().substr(home.Home().size() + 1)).find("   0 TerminateProgram ZiDedovar\r\n"),
              std::string::npos);
}

// The voicemail manager is started from the program folder (whose name has
// a blank); when it is not there the one message names the path tried.
TEST(LaunchVoicemailManager, StartsTheProgramOrSaysItCouldNotBeFound) {
    TempHome home;
    {
        hvtesting::ScriptedDialogs dialogs({hvcommon::DialogAnswer::Button(hvcommon::vbOK)});
        hvcommon::LaunchVoicemailManager("Acme");
        const auto asked = dialogs.Asked();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].prompt, home.Path("HvVmMgr") + "\r\nCould not be found.");
        EXPECT_EQ(asked[0].title, "Acme");
        EXPECT_EQ(asked[0].buttons, hvcommon::vbOKOnly);
    }
    const std::string out = home.Path("started.txt");
    home.Write("HvVmMgr", "#!/bin/sh\npwd > \"" + out + ".part\" && mv \"" + out + ".part\" \"" + out + "\"\n");
    ::chmod(home.Path("HvVmMgr").c_str(), 0755);
    hvtesting::ScriptedDialogs none; // a box asked now fails the test
    hvcommon::LaunchVoicemailManager("Acme");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(out) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(out));
    EXPECT_TRUE(none.Asked().empty());
}

} // namespace

namespace {

// Blanks around the number are left out; any other character is no month.
TEST(MonthNumberToName, OneAndTwoDigitFormsAndEverythingElse) {
    struct Case {
        const char* month;
        const char* name;
    } cases[] = {
        {"1", "January"},    {"01", "January"},  {"9", "September"}, {"09", "September"}, {"10", "October"},
        {"12", "December"},  {"0", "?Month?"},   {"00", "?Month?"},  {"13", "?Month?"},   {"001", "?Month?"},
        {" 1", "January"},   {"1 ", "January"},  {" 7 ", "July"},    {" 07 ", "July"},    {"   ", "?Month?"},
        {" 1 2", "?Month?"}, {"\t7", "?Month?"}, {"", "?Month?"},    {"Jan", "?Month?"},  {"-1", "?Month?"},
        {"1.0", "?Month?"},
    };
    for (const Case& c : cases) EXPECT_EQ(hvcommon::MonthNumberToName(c.month), c.name) << "[" << c.month << "]";
}

} // namespace
