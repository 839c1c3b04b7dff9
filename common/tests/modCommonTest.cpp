#include <gtest/gtest.h>

#include "TempHome.h"
#include "modCommon.h"
#include "modLog.h"
#include "modSettings.h"

namespace {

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
        EXPECT_EQ(hv::SplitPath(c.path, file), c.folder) << c.path;
        EXPECT_EQ(file, c.file) << c.path;
    }
}

TEST(IsDirectory, FoldersFilesAndMissingPaths) {
    TempHome home;
    home.Write("data\\x.txt", "");
    home.Write("data/x.txt", "");
    EXPECT_TRUE(hv::IsDirectory(home.Home() + "\\data"));
    EXPECT_TRUE(hv::IsDirectory(home.Home() + "\\DATA\\"));
    EXPECT_FALSE(hv::IsDirectory(home.Home() + "\\data\\x.txt"));
    EXPECT_FALSE(hv::IsDirectory(home.Home() + "\\none"));
    EXPECT_FALSE(hv::IsDirectory(""));
}

TEST(VoicemailFolders, AreUnderTheRealProgramFolder) {
    TempHome home;
    hv::modSettings s;
    std::string welc, save;
    hv::SetVoicemailFolders(s, welc, save);
    EXPECT_TRUE(s.IsIniPathSet());
    EXPECT_EQ(welc, home.Home() + "\\data\\VmWelc\\");
    EXPECT_EQ(save, home.Home() + "\\data\\VmSave\\");
}

TEST(TerminateProgram, EmptyTitleWritesNothing) {
    TempHome home;
    home.Write("HV.INI", "[Log]\r\nHalvern=20\r\n");
    hv::modSettings s;
    hv::modLog log;
    log.LoadLogSettings(s);
    hv::TerminateProgram(log, "");
    EXPECT_FALSE(std::filesystem::exists(log.DailyFilePath()));
    hv::TerminateProgram(log, "ZiDedovar");
    EXPECT_NE(home.Read(log.DailyFilePath().substr(home.Home().size() + 1)).find("   0 TerminateProgram ZiDedovar\r\n"),
              std::string::npos);
}

} // namespace
