// The trace log's file: kept open, fed through a buffer, written out on
// request, at the day change, at a folder change, when the file was removed,
// at exit and at a crash.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "LogDay.h"
#include <hvcommon/HvClock.h>
#include <hvcommon/Logger.h>
#include <hvcommon/modLog.h>
#include <hvtesting/TempHome.h>

extern char** environ;

namespace {

using hvtesting::TempHome;

std::string ReadRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        hvcommon::Clock::SetFixed(k14March);
        log.iTraceLogLevel = 5;
        log.strLogFolder = home.Home() + "/log/";
        log.strLogFileSuffix = "hvm.txt";
        std::filesystem::create_directories(home.Path("log"));
    }
    void TearDown() override { hvcommon::Clock::UseSystem(); }
    TempHome home;
    hvcommon::modLog log;
};

TEST_F(LogFileTest, FlushWritesEveryLineInOrder) {
    std::string expected;
    for (int i = 0; i < 3000; ++i) { // more than one buffer's worth
        log.TraceLog(1, i % 1000, "line " + std::to_string(i));
        expected += hvcommon::modLog::FormatTraceLine(i % 1000, "line " + std::to_string(i), k14March,
                                                      14 * 3600 + 23 * 60 + 5) +
            "\r\n";
    }
    log.TraceLogAppend(std::string(100000, 'L')); // longer than the buffer
    expected += std::string(100000, 'L') + "\r\n";
    log.Flush();
    EXPECT_EQ(ReadRaw(home.Path("log/0314hvm.txt")), expected);
}

TEST_F(LogFileTest, AFolderOrSuffixChangeOpensTheNewFile) {
    log.TraceLog(1, 1, "first");
    const std::string other = home.Home() + "/other/";
    std::filesystem::create_directories(other);
    log.strLogFolder = other;
    log.TraceLog(1, 1, "second");
    log.strLogFileSuffix = "tw.txt";
    log.TraceLog(1, 1, "third");
    EXPECT_EQ(home.Read("log/0314hvm.txt"), "142305.00   1 first\r\n");
    EXPECT_EQ(home.Read("other/0314hvm.txt"), "142305.00   1 second\r\n");
    EXPECT_EQ(home.Read("other/0314tw.txt"), "142305.00   1 third\r\n");
}

TEST_F(LogFileTest, ARemovedOrReplacedFileIsMadeAgain) {
    log.TraceLog(1, 1, "before");
    log.Flush();
    std::filesystem::remove(home.Path("log/0314hvm.txt"));
    log.TraceLog(1, 1, "after removal");
    EXPECT_EQ(home.Read("log/0314hvm.txt"), "142305.00   1 after removal\r\n");
    // Another program puts a new file in its place.
    std::filesystem::rename(home.Path("log/0314hvm.txt"), home.Path("log/old.txt"));
    home.Write("log/0314hvm.txt", "new file\r\n");
    log.TraceLog(1, 1, "after replacement");
    EXPECT_EQ(home.Read("log/0314hvm.txt"), "new file\r\n142305.00   1 after replacement\r\n");
    EXPECT_EQ(home.Read("log/old.txt"), "142305.00   1 after removal\r\n");
}

TEST_F(LogFileTest, AFolderThatCannotBeWrittenLosesOnlyItsOwnLines) {
    log.strLogFolder = home.Home() + "/missing/";
    log.TraceLog(1, 1, "lost");
    log.Flush();
    EXPECT_FALSE(std::filesystem::exists(home.Path("missing")));
    log.strLogFolder = home.Home() + "/log/";
    log.TraceLog(1, 1, "kept");
    EXPECT_EQ(home.Read("log/0314hvm.txt"), "142305.00   1 kept\r\n");
}

TEST_F(LogFileTest, LinesGoToTheFileThatWasOpenWhenTheyWereWritten) {
    log.TraceLog(1, 1, "fourteenth");
    hvcommon::Clock::Advance(12 * 3600 * 1000);
    log.TraceLog(1, 1, "fifteenth");
    EXPECT_EQ(home.Read("log/0314hvm.txt"), "142305.00   1 fourteenth\r\n");
    EXPECT_EQ(home.Read("log/0315hvm.txt"), "022305.00   1 fifteenth\r\n");
}

TEST_F(LogFileTest, ListenersHearEveryLineAndMayLogAgain) {
    std::vector<std::string> heard;
    // A listener that logs from inside its call: this deadlocks when
    // listeners are called with the log's lock held.
    const auto echo = hvcommon::MakeLogListener([&](const std::string& line) {
        heard.push_back(line);
        if (line.find("echo") == std::string::npos) log.TraceLog(1, 2, "echo");
    });
    log.AddListener(echo);
    log.TraceLog(1, 1, "one");
    log.TraceLog(9, 1, "above the level");
    EXPECT_EQ(heard, (std::vector<std::string>{"142305.00   1 one", "142305.00   2 echo"}));
    EXPECT_EQ(home.Read("log/0314hvm.txt"), "142305.00   1 one\r\n142305.00   2 echo\r\n");

    // A removed listener, and one whose owner let it go, hear nothing more.
    log.RemoveListener(echo.get());
    auto gone = hvcommon::MakeLogListener([&](const std::string& line) { heard.push_back("gone " + line); });
    log.AddListener(gone);
    gone.reset();
    log.TraceLog(1, 1, "two");
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(LogFileTest, AListenerThatThrowsLosesNoLineForTheOthers) {
    std::vector<std::string> heard;
    const auto bad = hvcommon::MakeLogListener([](const std::string&) { throw std::runtime_error("broken"); });
    const auto good = hvcommon::MakeLogListener([&](const std::string& line) { heard.push_back(line); });
    log.AddListener(bad);
    log.AddListener(good);
    log.TraceLog(1, 1, "still heard");
    EXPECT_EQ(heard, std::vector<std::string>{"142305.00   1 still heard"});
    EXPECT_EQ(home.Read("log/0314hvm.txt"), "142305.00   1 still heard\r\n");
}

// The child program writes its lines and ends as told; the lines that reached
// its log folder are counted afterwards.
struct CrashCase {
    const char* how;
    bool linesKept;
};

void PrintTo(const CrashCase& c, std::ostream* os) { *os << c.how; }

class LogCrashTest : public ::testing::TestWithParam<CrashCase> {};

TEST_P(LogCrashTest, LinesWrittenBeforeTheEndAreInTheFile) {
    TempHome home;
    std::filesystem::create_directories(home.Path("log"));
    std::string program = LOG_CRASH_CHILD;
    std::string folder = home.Path("log");
    std::string how = GetParam().how;
    std::string count = "500";
    char* argv[] = {program.data(), folder.data(), how.data(), count.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended normally";

    std::vector<std::string> lines;
    for (const auto& e : std::filesystem::directory_iterator(home.Path("log"))) {
        std::ifstream in(e.path(), std::ios::binary);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    if (!GetParam().linesKept) {
        EXPECT_TRUE(lines.empty()); // the fixture shows that only the handlers write the lines out
        return;
    }
    ASSERT_EQ(lines.size(), 500u);
    EXPECT_NE(lines.front().find("line 1 of " + how + "\r"), std::string::npos) << lines.front();
    EXPECT_NE(lines.back().find("line 500 of " + how + "\r"), std::string::npos) << lines.back();
}

INSTANTIATE_TEST_SUITE_P(Endings, LogCrashTest,
                         ::testing::Values(CrashCase{"segv", true}, CrashCase{"abort", true},
                                           CrashCase{"terminate", true}, CrashCase{"exit", true},
                                           CrashCase{"quick", false}),
                         [](const ::testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.how); });

} // namespace
