/*
 * Checks the temporary program folder that other tests run in. Constructing one makes the folder
 * tree and points HV_HOME and XDG_CONFIG_HOME into it; destroying it removes the tree and puts
 * both variables back. In between, files are written by program-style names with backslashes, and
 * board configurations receive a status port of the folder's own.
 */
#include <hvcommon/HvPaths.h>
#include <hvtesting/LogFiles.h>
#include <hvtesting/TempProgramFolder.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps CR bytes visible to the comparisons. A file that cannot be opened also reads
// as "".
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One variable starts set and the other unset, because undoing differs: the first must get its old
// value back, the second must be gone again, not left empty.
TEST(TempProgramFolder, MakesAFolderAndUndoesEverything) {
    ::setenv("HV_HOME", "/previous/home", 1);
    ::unsetenv("XDG_CONFIG_HOME");
    std::string root;
    {
        hvtesting::TempProgramFolder home;
        root = home.Root();
        EXPECT_EQ(hvcommon::ProgramFolder(), root);
        for (const char* sub : {"data", "Scripts", "system", "temp", "log"}) {
            EXPECT_TRUE(fs::is_directory(root + "/" + sub)) << sub;
        }
        const char* config = std::getenv("XDG_CONFIG_HOME");
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(std::string(config), home.ConfigHome());
        // rfind with position 0 tests for a prefix: the configuration folder must lie below the
        // root, so it is removed with it.
        EXPECT_EQ(home.ConfigHome().rfind(root + "/", 0), 0u) << home.ConfigHome();
        EXPECT_TRUE(fs::is_directory(home.ConfigHome()));
    }
    EXPECT_FALSE(fs::exists(root));
    ASSERT_NE(std::getenv("HV_HOME"), nullptr);
    EXPECT_STREQ(std::getenv("HV_HOME"), "/previous/home");
    EXPECT_EQ(std::getenv("XDG_CONFIG_HOME"), nullptr);
}

TEST(TempProgramFolder, TwoFoldersAreDistinct) {
    hvtesting::TempProgramFolder a;
    hvtesting::TempProgramFolder b;
    EXPECT_NE(a.Root(), b.Root());
}

TEST(TempProgramFolder, WritesFilesWithCrLfOrAsGiven) {
    hvtesting::TempProgramFolder home;
    // A lone LF gains a CR, the existing CR LF is not doubled, and the unended last line gets
    // nothing. The missing Drop folder is made on the way.
    const std::string crlf = home.WriteFile("data\\Drop\\List.txt", "one\ntwo\r\nthree");
    EXPECT_EQ(crlf, home.Root() + "/data/Drop/List.txt");
    EXPECT_EQ(Slurp(crlf), "one\r\ntwo\r\nthree");

    // SCRIPTS must resolve to the existing Scripts folder whatever its case, not create a second
    // one.
    const std::string raw = home.WriteFile("SCRIPTS\\a.hvs", "a\nb\n", hvtesting::LineEnds::AsGiven);
    EXPECT_EQ(raw, home.Root() + "/Scripts/a.hvs");
    EXPECT_EQ(Slurp(raw), "a\nb\n");

    // Writing again replaces the file.
    home.WriteFile("Scripts\\a.hvs", "c");
    EXPECT_EQ(Slurp(raw), "c");
}

TEST(TempProgramFolder, CopiesTheStarterFolder) {
    hvtesting::TempProgramFolder home;
    home.CopyStarter();
    EXPECT_TRUE(fs::is_regular_file(home.Path("HV.INI")));
    EXPECT_TRUE(fs::is_regular_file(home.Path("data\\Config.xml")));
    // The starter's board configuration, with this folder's own status port
    // before its root's end tag.
    std::string starter = Slurp(hvtesting::TempProgramFolder::SourceDir() + "/dist/data/Config.xml");
    ASSERT_NE(home.StatusPort(), 0);
    // The last "</" in the text opens the root's end tag, so the insertion becomes the root's last
    // child.
    starter.insert(starter.rfind("</"),
                   "<devicesSysManagers><StatusLink><localport>" + std::to_string(home.StatusPort()) +
                       "</localport></StatusLink></devicesSysManagers>");
    EXPECT_EQ(Slurp(home.Path("data\\Config.xml")), starter);
    EXPECT_FALSE(fs::exists(home.Path("CMakeLists.txt")));
    EXPECT_FALSE(fs::exists(home.Path("log\\.keep")));
}

// A board configuration written for a test gets the folder's own status
// port, unless it names a status link itself.
TEST(TempProgramFolder, BoardConfigurationsGetTheFoldersOwnStatusPort) {
    hvtesting::TempProgramFolder a;
    ASSERT_NE(a.StatusPort(), 0);
    const std::string port = std::to_string(a.StatusPort());
    // The inserted elements land just before </Config>, after the existing Channels element.
    EXPECT_EQ(Slurp(a.WriteBoardConfig("<Config><Channels/></Config>")),
              "<Config><Channels/><devicesSysManagers><StatusLink><localport>" + port +
                  "</localport></StatusLink></devicesSysManagers></Config>");
    const std::string own = "<Config><devicesSysManagers><StatusLink><localport>9</localport></StatusLink>"
                            "</devicesSysManagers></Config>";
    EXPECT_EQ(Slurp(a.WriteBoardConfig(own)), own);
    // Empty text has no end tag to insert before, so it stays empty.
    EXPECT_EQ(Slurp(a.WriteBoardConfig("")), "");
}

} // namespace
