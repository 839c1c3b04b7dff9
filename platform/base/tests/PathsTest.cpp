#include <hvbase/Paths.h>
#include <hvtesting/TempProgramFolder.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Folders whose listing the look-up keeps: their times are an hour old, as
// those of an installed program folder are, so what a look-up read of them is
// used again until the folder changes.
class CachedFoldersTest : public PathsTest {
protected:
    void Age(const std::string& rel) {
        timespec times[2];
        ::clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec -= 3600;
        times[1] = times[0];
        ASSERT_EQ(::utimensat(AT_FDCWD, Root(rel).c_str(), times, 0), 0) << rel;
    }
    void AgeAll() {
        Age(".");
        for (const auto& e : fs::recursive_directory_iterator(home.Root())) {
            if (e.is_directory()) {
                Age(fs::relative(e.path(), home.Root()).string());
            }
        }
    }
};

TEST_F(CachedFoldersTest, ChangesAfterALookUpAreSeen) {
    Touch("Sounds/English/Hello.wav");
    Touch("Sounds/English/Menu.wav");
    AgeAll();
    // Read the folders once in every way a look-up reads them.
    EXPECT_EQ(hvbase::ToFsPath("sounds\\english\\hello.WAV"), Root("Sounds/English/Hello.wav"));
    EXPECT_EQ(hvbase::ToFsPath("Sounds\\English\\bye.wav"), Root("Sounds/English/bye.wav"));
    EXPECT_EQ(hvbase::ToFsPath("Sounds\\French\\menu.wav"), Root("Sounds/French/menu.wav"));

    // A file appearing in a folder already read.
    Touch("Sounds/English/BYE.wav");
    EXPECT_EQ(hvbase::ToFsPath("Sounds\\English\\bye.wav"), Root("Sounds/English/BYE.wav"));
    EXPECT_EQ(hvbase::ToFsPath("SOUNDS\\ENGLISH\\Bye.Wav"), Root("Sounds/English/BYE.wav"));

    // A folder created after it was looked up and not found.
    Folder("Sounds/FRENCH");
    EXPECT_EQ(hvbase::ToFsPath("Sounds\\French\\menu.wav"), Root("Sounds/FRENCH/menu.wav"));

    // A folder renamed to another case, and a file removed.
    AgeAll();
    EXPECT_EQ(hvbase::ToFsPath("sounds\\english\\menu.wav"), Root("Sounds/English/Menu.wav"));
    fs::rename(Root("Sounds/English"), Root("Sounds/ENGLISH"));
    EXPECT_EQ(hvbase::ToFsPath("sounds\\english\\menu.wav"), Root("Sounds/ENGLISH/Menu.wav"));
    fs::remove(Root("Sounds/ENGLISH/Menu.wav"));
    EXPECT_EQ(hvbase::ToFsPath("sounds\\english\\menu.wav"), Root("Sounds/ENGLISH/menu.wav"));

    // A folder replaced by another of the same name.
    AgeAll();
    EXPECT_EQ(hvbase::ToFsPath("sounds\\english\\hello.wav"), Root("Sounds/ENGLISH/Hello.wav"));
    Remove("Sounds/ENGLISH");
    Touch("Sounds/ENGLISH/HELLO.wav");
    AgeAll();
    EXPECT_EQ(hvbase::ToFsPath("sounds\\english\\hello.wav"), Root("Sounds/ENGLISH/HELLO.wav"));
}

TEST_F(CachedFoldersTest, CaseVariantsOfOneFolderAgree) {
    Touch("Box/a.txt");
    Touch("Box/B.txt");
    Touch("box"); // a file, after the folder in byte order
    Touch("Box/b.TXT");
    AgeAll();
    struct Case {
        const char* given;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"BOX\\A.TXT", "Box/a.txt"}, {"box\\a.txt", "box/a.txt"}, // the exact name wins
        {"bOx\\b.txt", "Box/B.txt"}, {"Box\\b.TXT", "Box/b.TXT"}, {"BOX", "Box"}, {"box", "box"},
        {"BOX\\", "Box/"},           {"BOX\\c.txt", "Box/c.txt"},
    };
    for (int round = 0; round < 2; ++round) { // the second round from what was kept
        for (const Case& c : cases) {
            EXPECT_EQ(hvbase::ToFsPath(c.given), Root(c.expected)) << c.given << " round " << round;
        }
    }
}

// A candidate list looked up at once finds what looking up each candidate
// with ToFsPath and a stat finds, first from the disk and then (the folders
// aged) from the names kept of them, and sees a file added meanwhile.
TEST_F(CachedFoldersTest, CandidateListsFindWhatEachLookUpFinds) {
    Touch("Sounds/Menu.wav");
    Touch("Sounds/Voice/Greet.wav");
    Folder("Sounds/Folder.wav");
    ASSERT_EQ(::symlink("nowhere.wav", Root("Sounds/Dangling.wav").c_str()), 0);
    ASSERT_EQ(::symlink("Menu.wav", Root("Sounds/Linked.wav").c_str()), 0);
    auto isFile = [](const std::string& design) {
        struct stat st {};
        return ::stat(hvbase::ToFsPath(design).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    };
    struct Case {
        std::vector<std::string> candidates;
        int expected;
    };
    const std::vector<Case> cases = {
        {{"Sounds\\Menu.wav"}, 0},
        {{"Sounds\\Missing.wav", "Sounds\\MENU.WAV"}, 1}, // a case variant in a folder seen
        {{"sounds\\missing.wav", "SOUNDS\\menu.wav"}, 1}, // in a folder spelt otherwise
        {{"", "Sounds\\Missing.wav", "Sounds\\Voice\\x.wav", "sounds\\voice\\greet.WAV"}, 3},
        // Folders, a dangling link and a name with a separator after it are not files.
        {{"Sounds\\Folder.wav", "Sounds\\Voice", "Sounds\\dangling.wav", "Sounds\\Menu.wav\\", "Sounds\\.",
          "Sounds\\.."},
         -1},
        {{"Sounds\\Folder.WAV", "Sounds\\LINKED.wav"}, 1}, // a link to a file is a file
        {{"Sounds\\Voice\\..\\menu.wav"}, 0},
        {{Root("Sounds") + "//./menu.wav"}, 0},
        {{"Nowhere\\a.wav", "Sounds\\Nowhere\\a.wav"}, -1},
        {{}, -1},
    };
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            std::string text;
            for (const std::string& s : c.candidates) {
                text += "[" + s + "]";
                EXPECT_EQ(hvbase::FirstFile({s}) == 0, isFile(s)) << s << " round " << round;
            }
            EXPECT_EQ(hvbase::FirstFile(c.candidates), c.expected) << text << " round " << round;
        }
        AgeAll();
    }
    // Files added to a folder whose names were kept.
    Touch("Sounds/New.wav");
    Touch("Sounds/Voice/OTHER.wav");
    EXPECT_EQ(hvbase::FirstFile({"Sounds\\Missing.wav", "Sounds\\new.wav"}), 1);
    EXPECT_EQ(hvbase::FirstFile({"Sounds\\Voice\\x.wav", "Sounds\\Voice\\other.wav"}), 1);
    fs::remove(Root("Sounds/Menu.wav"));
    EXPECT_EQ(hvbase::FirstFile({"Sounds\\Missing.wav", "Sounds\\menu.wav", "Sounds\\LINKED.wav"}), -1);
}

TEST_F(PathsTest, StatFsPathFollowsTheResolvedName) {
    Remove("data");
    Touch("Data/Lines.XML");
    ASSERT_EQ(::symlink("nowhere", Root("Data/Dangling").c_str()), 0);
    struct stat expected {};
    ASSERT_EQ(::stat(Root("Data/Lines.XML").c_str(), &expected), 0);
    for (const std::string given : {"data\\lines.xml", "Data\\Lines.XML", "Data\\\\.\\Lines.XML", "DATA/LINES.xml"}) {
        struct stat st {};
        ASSERT_TRUE(hvbase::StatFsPath(given, st)) << given;
        EXPECT_EQ(st.st_ino, expected.st_ino) << given;
    }
    struct stat st {};
    EXPECT_TRUE(hvbase::StatFsPath(Root("DATA"), st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_FALSE(hvbase::StatFsPath("data\\missing.xml", st));
    EXPECT_FALSE(hvbase::StatFsPath("data\\dangling", st));
    EXPECT_FALSE(hvbase::StatFsPath("data\\lines.xml\\", st));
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
