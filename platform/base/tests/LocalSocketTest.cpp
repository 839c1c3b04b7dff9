#include <hvbase/LocalSocket.h>
#include <hvtesting/TempProgramFolder.h>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode;
}

std::string ReadText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The process's umask as the kernel reports it, read without changing it.
std::string Umask() {
    std::ifstream f("/proc/self/status");
    for (std::string line; std::getline(f, line);)
        if (line.rfind("Umask:", 0) == 0) return line;
    return "";
}

// A socket file that nobody serves: bound, then its descriptor closed.
void StaleSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
}

class LocalSocketTest : public ::testing::Test {
protected:
    hvtesting::TempProgramFolder home;
    std::string folder = hvbase::SocketFolder(home.Root());
    std::string path = hvbase::SocketPath(home.Root(), "test.sock");
};

TEST_F(LocalSocketTest, ListensOwnerOnlyInAPrivateFolderWithoutTouchingTheUmask) {
    EXPECT_EQ(folder, home.Root() + "/temp/sockets-" + std::to_string(::geteuid()));
    fs::remove_all(home.Root() + "/temp"); // a new program folder: temp/ is made too
    const std::string umaskBefore = Umask();
    hvbase::LocalListener l;
    const auto listened = l.Listen(path);
    ASSERT_TRUE(listened.ok()) << listened.error();
    EXPECT_EQ(Umask(), umaskBefore);
    EXPECT_EQ(ModeOf(folder) & 07777, 0700u);
    EXPECT_TRUE(S_ISSOCK(ModeOf(path)));
    EXPECT_EQ(ModeOf(path) & 07777, 0600u);

    // A client of this user gets through and sees the server's user; one that
    // insists on another user is refused.
    const auto connected = hvbase::ConnectLocal(path);
    ASSERT_TRUE(connected.ok()) << connected.error();
    const int c = connected.value();
    ASSERT_GE(c, 0);
    const int s = l.Accept();
    ASSERT_GE(s, 0);
    uid_t peer = 0;
    ASSERT_TRUE(hvbase::PeerUid(s, peer));
    EXPECT_EQ(peer, ::geteuid());
    ::close(s);
    ::close(c);
    const auto otherUser = hvbase::ConnectLocal(path, ::geteuid() + 1);
    EXPECT_FALSE(otherUser.ok());
    EXPECT_NE(otherUser.error().find("another user"), std::string::npos) << otherUser.error();

    l.Close();
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    const auto closed = hvbase::ConnectLocal(path);
    EXPECT_FALSE(closed.ok());
    EXPECT_NE(closed.error().find("No program serves"), std::string::npos) << closed.error();
}

TEST_F(LocalSocketTest, TheFolderMustBeARealFolderOfThisUserAndIsMadePrivate) {
    // An existing folder that others may enter is closed.
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0755);
    {
        hvbase::LocalListener l;
        const auto listened = l.Listen(path);
        ASSERT_TRUE(listened.ok()) << listened.error();
        EXPECT_EQ(ModeOf(folder) & 07777, 0700u);
    }
    // A link to a folder, or a file, in its place is refused and left alone.
    fs::remove_all(folder);
    fs::create_directories(home.Root() + "/elsewhere");
    fs::create_directory_symlink(home.Root() + "/elsewhere", folder);
    hvbase::LocalListener l;
    const auto linked = l.Listen(path);
    EXPECT_FALSE(linked.ok());
    EXPECT_NE(linked.error().find("is not a folder"), std::string::npos) << linked.error();
    EXPECT_TRUE(fs::is_empty(home.Root() + "/elsewhere"));
    fs::remove(folder);
    std::ofstream(folder) << "x";
    EXPECT_FALSE(l.Listen(path).ok());
    EXPECT_EQ(ReadText(folder), "x");
}

TEST_F(LocalSocketTest, RemovesOnlyASocketThatNobodyServes) {
    fs::create_directories(home.Root() + "/temp");
    const auto made = hvbase::MakePrivateFolder(folder);
    ASSERT_TRUE(made.ok()) << made.error();

    // Not a socket: refused, the file and a link stay as they are.
    std::ofstream(path) << "settings";
    hvbase::LocalListener l;
    const auto notSocket = l.Listen(path);
    EXPECT_FALSE(notSocket.ok());
    EXPECT_NE(notSocket.error().find("is not a socket"), std::string::npos) << notSocket.error();
    EXPECT_EQ(ReadText(path), "settings");
    fs::remove(path);
    const std::string target = home.Root() + "/target.txt";
    std::ofstream(target) << "kept";
    fs::create_symlink(target, path);
    EXPECT_FALSE(l.Listen(path).ok());
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(ReadText(target), "kept");
    fs::remove(path);

    // A stale socket is replaced; a served one is refused.
    StaleSocket(path);
    const auto replaced = l.Listen(path);
    ASSERT_TRUE(replaced.ok()) << replaced.error();
    hvbase::LocalListener second;
    const auto served = second.Listen(path);
    EXPECT_FALSE(served.ok());
    EXPECT_NE(served.error().find("already serves"), std::string::npos) << served.error();
    EXPECT_TRUE(l.Listening());
    const auto c = hvbase::ConnectLocal(path);
    EXPECT_TRUE(c.ok()) << c.error();
    if (c.ok()) ::close(c.value());

    // Closing removes only the socket it bound: a file put in its place stays.
    fs::remove(path);
    std::ofstream(path) << "someone else's";
    l.Close();
    EXPECT_EQ(ReadText(path), "someone else's");
}

TEST(LocalSocketNames, PlainFileNames) {
    struct Case {
        const char* name;
        bool plain;
    };
    const std::vector<Case> cases = {
        {"hvboard.sock", true}, {"CommandLink.sock", true},
        {"..x", true},          {"", false},
        {".", false},           {"..", false},
        {"a/b", false},         {"../data/Config.xml", false},
        {"..\\HV.INI", false},  {"/tmp/x.sock", false},
        {"a\tb", false},        {"x\x7f", false},
    };
    for (const Case& c : cases) EXPECT_EQ(hvbase::IsPlainFileName(c.name), c.plain) << c.name;
}

} // namespace
