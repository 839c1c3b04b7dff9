#include <hvbase/Paths.h>
#include <hvtesting/TempProgramFolder.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class PathsTest : public ::testing::Test {
protected:
    void Touch(const std::string& rel) {
        const fs::path p = fs::path(home.Root()) / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
    }
    void Folder(const std::string& rel) { fs::create_directories(fs::path(home.Root()) / rel); }
    void Remove(const std::string& rel) { fs::remove_all(fs::path(home.Root()) / rel); }
    std::string Root(const std::string& rel) const { return home.Root() + "/" + rel; }

    hvtesting::TempProgramFolder home;
};

TEST_F(PathsTest, FindsNamesWithoutRegardToCase) {
    Remove("data");
    Touch("Data/CONFIG.xml");
    Touch("system/Voice/EN/Hello.WAV");
    Touch("Scripts/Demo.hvs");

    struct Case {
        const char* given;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"data\\Config.xml", "Data/CONFIG.xml"},
        {"DATA\\config.XML", "Data/CONFIG.xml"},
        {"SYSTEM\\voice\\en\\hello.wav", "system/Voice/EN/Hello.WAV"},
        {"scripts/demo.HVS", "Scripts/Demo.hvs"},
        // A missing last component keeps the case it was given, under the
        // folder that was found.
        {"data\\NewFile.TXT", "Data/NewFile.TXT"},
        // Once a folder is missing, the rest stays as given.
        {"data\\Sub\\MORE\\x.txt", "Data/Sub/MORE/x.txt"},
        {"Voicemail\\Box1\\Greet.wav", "Voicemail/Box1/Greet.wav"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hvbase::ToFsPath(c.given), Root(c.expected)) << c.given;
    }
}

TEST_F(PathsTest, ExactNameWinsElseFirstInByteOrder) {
    Touch("Scripts/demo.hvs");
    Touch("Scripts/Demo.hvs");
    Touch("Scripts/DEMO.hvs");
    EXPECT_EQ(hvbase::ToFsPath("Scripts\\Demo.hvs"), Root("Scripts/Demo.hvs"));
    EXPECT_EQ(hvbase::ToFsPath("Scripts\\demo.hvs"), Root("Scripts/demo.hvs"));
    EXPECT_EQ(hvbase::ToFsPath("Scripts\\dEMO.hvs"), Root("Scripts/DEMO.hvs"));
}

TEST_F(PathsTest, FolderPreferredInTheMiddleOfAPath) {
    Touch("Box"); // a file named like the folder, first in byte order
    Touch("box/a.txt");
    EXPECT_EQ(hvbase::ToFsPath("BOX\\a.txt"), Root("box/a.txt"));
    EXPECT_EQ(hvbase::ToFsPath("BOX"), Root("Box"));
}

TEST_F(PathsTest, SeparatorsAndDotsAreCleaned) {
    Touch("Scripts/Demo.hvs");
    EXPECT_EQ(hvbase::ToFsPath("Scripts\\\\Demo.hvs"), Root("Scripts/Demo.hvs"));
    EXPECT_EQ(hvbase::ToFsPath(".\\scripts\\.\\demo.hvs"), Root("Scripts/Demo.hvs"));
    EXPECT_EQ(hvbase::ToFsPath("data\\..\\scripts\\demo.hvs"), Root("data/../Scripts/Demo.hvs"));
    EXPECT_EQ(hvbase::ToFsPath("TEMP\\"), Root("temp/"));
    EXPECT_EQ(hvbase::ToFsPath(""), home.Root());
}

TEST_F(PathsTest, AbsolutePathsAreResolvedInPlace) {
    Touch("Data2/Lines.XML");
    EXPECT_EQ(hvbase::ToFsPath(home.Root() + "/DATA2/lines.xml"), Root("Data2/Lines.XML"));
    EXPECT_EQ(hvbase::ToFsPath(home.Root() + "\\data2\\LINES.xml"), Root("Data2/Lines.XML"));
    EXPECT_EQ(hvbase::ResolveCase(home.Root() + "//data2///lines.xml"), Root("Data2/Lines.XML"));
    EXPECT_EQ(hvbase::ToFsPath("/"), "/");
}

TEST_F(PathsTest, StandardFoldersFollowTheDisk) {
    Remove("data");
    Folder("DATA");
    Remove("log");
    EXPECT_EQ(hvbase::DataFolder(), Root("DATA"));
    EXPECT_EQ(hvbase::ScriptsFolder(), Root("Scripts"));
    EXPECT_EQ(hvbase::SystemFolder(), Root("system"));
    EXPECT_EQ(hvbase::TempFolder(), Root("temp"));
    EXPECT_EQ(hvbase::LogFolder(), Root("log")); // missing: the standard name
}

TEST_F(PathsTest, ProgramFolderChangesWithHvHome) {
    EXPECT_EQ(hvbase::ProgramFolder(), home.Root());
    EXPECT_EQ(hvbase::ToFsPath("data\\x"), Root("data/x"));
    {
        hvtesting::TempProgramFolder other;
        EXPECT_EQ(hvbase::ProgramFolder(), other.Root());
        EXPECT_EQ(hvbase::ToFsPath("data\\x"), other.Root() + "/data/x");
    }
    EXPECT_EQ(hvbase::ProgramFolder(), home.Root());

    ::setenv("HV_HOME", (home.Root() + "//").c_str(), 1);
    EXPECT_EQ(hvbase::ProgramFolder(), home.Root());
}

TEST(ProgramFolder, IsTheExecutablesFolderWithoutHvHome) {
    const fs::path exe = fs::canonical("/proc/self/exe");
    const char* saved = std::getenv("HV_HOME");
    const std::string keep = saved ? saved : "";

    ::unsetenv("HV_HOME");
    EXPECT_EQ(hvbase::ProgramFolder(), exe.parent_path().string());
    ::setenv("HV_HOME", "", 1);
    EXPECT_EQ(hvbase::ProgramFolder(), exe.parent_path().string());
    EXPECT_EQ(hvbase::ExecutableName(), exe.filename().string());

    if (saved) {
        ::setenv("HV_HOME", keep.c_str(), 1);
    } else {
        ::unsetenv("HV_HOME");
    }
}

TEST_F(PathsTest, EnsureFolderCreatesParentsAndReusesExistingCase) {
    Remove("data");
    Folder("Data");
    EXPECT_TRUE(hvbase::EnsureFolder(Root("data/VmSave/Box1")));
    EXPECT_TRUE(fs::is_directory(Root("Data/VmSave/Box1")));
    EXPECT_FALSE(fs::exists(Root("data")));
    EXPECT_TRUE(hvbase::EnsureFolder(Root("Data/VmSave"))); // already there

    Touch("plain");
    EXPECT_FALSE(hvbase::EnsureFolder(Root("plain/sub")));
}

TEST(JoinPath, PutsExactlyOneSeparatorBetween) {
    struct Case {
        const char* base;
        const char* name;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"/a", "b", "/a/b"}, {"/a/", "b", "/a/b"}, {"/a//", "/b", "/a/b"}, {"/", "b", "/b"},
        {"", "b", "b"},      {"/a", "", "/a"},     {"a", "b/c", "a/b/c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hvbase::JoinPath(c.base, c.name), c.expected) << c.base << " + " << c.name;
    }
}

} // namespace
