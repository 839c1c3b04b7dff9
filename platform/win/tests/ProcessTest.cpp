/*
 * Exercises starting, waiting for, querying and ending child processes, and splitting a command
 * line into arguments. The fixture records the ids of started children, so its teardown can end
 * those still running before the base fixture cleans up. Most process tests start a real child,
 * wait for it, then check its exit code and what it wrote to a file or pipe. The splitter tests
 * run from a table and start no process.
 */
#include <hvwin/Process.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TempFolder.h"

namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Start records each child in started_. A test that starts one by another route must add the id
// itself, or teardown will not end it.
class ProcessTest : public wintest::TempFolderTest {
protected:
    void TearDown() override {
        // The result of TerminateProcess is dropped because a child may end by itself between the
        // check and the call.
        for (int pid : started_)
            if (hvwin::IsProcessRunning(pid)) (void)hvwin::TerminateProcess(pid);
        TempFolderTest::TearDown();
    }

    int Start(const std::vector<std::string>& argv, int style = hvwin::kHide, const std::string& folder = {}) {
        const auto started = hvwin::StartProcess(argv, style, folder);
        // A failed start is reported but does not stop the test: the pid becomes 0, so callers
        // check it with ASSERT_GT before they use it.
        EXPECT_TRUE(started.ok()) << started.error();
        const int pid = started.value_or(0);
        EXPECT_GT(pid, 0);
        if (pid > 0) started_.push_back(pid);
        return pid;
    }

    // A child that has ended but was not waited for keeps its /proc entry, so a missing entry
    // shows that it was reaped, not merely that it ended.
    static bool Reaped(int pid) {
        struct stat st {};
        return ::stat(("/proc/" + std::to_string(pid)).c_str(), &st) != 0;
    }

    // The items ArgDump wrote: working folder, count of extra descriptors,
    // then the arguments.
    std::vector<std::string> DumpedItems(const std::string& file) {
        std::string data = ReadFile(file);
        std::vector<std::string> items;
        std::size_t start = 0;
        // An item is taken only when its zero byte is found, so an empty argument gives an empty
        // item and text after the last zero byte is dropped.
        for (std::size_t i = 0; i < data.size(); ++i) {
            if (data[i] == '\0') {
                items.push_back(data.substr(start, i - start));
                start = i + 1;
            }
        }
        return items;
    }

    std::vector<int> started_;
};

TEST_F(ProcessTest, ReportsTheExitCodeOfAnEndedChild) {
    int pid = Start({"/bin/sh", "-c", "exit 3"}, hvwin::kMinimizedNoFocus);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(hvwin::WaitForProcess(pid, 30s), hvwin::WaitResult::Ended);
    EXPECT_FALSE(hvwin::IsProcessRunning(pid));
    EXPECT_EQ(hvwin::GetProcessExitCode(pid), 3);
    EXPECT_EQ(hvwin::GetProcessExitCode(pid), 3); // kept for later queries
    EXPECT_EQ(hvwin::GetProcessWindowStyle(pid), hvwin::kMinimizedNoFocus);
    EXPECT_TRUE(Reaped(pid));
    // The child is already reaped, so its exit code can only come from a kept record. Forgetting
    // the process drops that record, and the query then gives nullopt.
    hvwin::ForgetProcess(pid);
    EXPECT_EQ(hvwin::GetProcessExitCode(pid), std::nullopt);
}

TEST_F(ProcessTest, FailsToStartWhatCannotRun) {
    WriteFile(Path("plain.txt"), "not a program");
    // Passes the checks before the start, so only the exec itself can fail.
    WriteFile(Path("badscript"), "#!/no/such/interpreter\n");
    ASSERT_EQ(::chmod(Path("badscript").c_str(), 0755), 0);
    struct Case {
        std::vector<std::string> argv;
        int style;
        std::string folder;
    };
    // Each row breaks one condition of a start: the program, the folder, the window style or the
    // argument list.
    const std::vector<Case> cases = {
        {{Path("missing-program")}, hvwin::kNormalFocus, ""},
        {{"no-such-program-on-the-path"}, hvwin::kNormalFocus, ""},
        {{Path("plain.txt")}, hvwin::kNormalFocus, ""}, // not executable
        {{dir_}, hvwin::kNormalFocus, ""}, // a folder
        {{Path("badscript")}, hvwin::kNormalFocus, ""},
        {{"/bin/sh", "-c", "exit 0"}, hvwin::kNormalFocus, Path("no-such-folder")},
        {{"/bin/sh", "-c", "exit 0"}, 5, ""}, // not a window mode
        {{}, hvwin::kNormalFocus, ""},
    };
    for (const Case& c : cases) {
        const auto started = hvwin::StartProcess(c.argv, c.style, c.folder);
        // The last case has no arguments, so the label must not index argv[0] there.
        EXPECT_FALSE(started.ok()) << (c.argv.empty() ? "(empty)" : c.argv[0]);
        EXPECT_FALSE(started.error().empty());
    }
}

TEST_F(ProcessTest, RunningChildCanBeEndedOnce) {
    int pid = Start({"sleep", "30"});
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(hvwin::IsProcessRunning(pid));
    EXPECT_EQ(hvwin::GetProcessExitCode(pid), std::nullopt);
    // The wait is far shorter than the sleep of 30 seconds, so it must time out and leave the
    // child running.
    EXPECT_EQ(hvwin::WaitForProcess(pid, 10ms), hvwin::WaitResult::TimedOut);
    // The code passed here is what GetProcessExitCode reports afterwards, in place of one chosen
    // by the child.
    const auto ended = hvwin::TerminateProcess(pid, 0);
    EXPECT_TRUE(ended.ok()) << ended.error();
    EXPECT_FALSE(hvwin::IsProcessRunning(pid));
    EXPECT_EQ(hvwin::GetProcessExitCode(pid), 0);
    EXPECT_TRUE(Reaped(pid));
    // A reaped pid may be given to an unrelated process, so a second call has to fail instead of
    // signalling that number again.
    const auto again = hvwin::TerminateProcess(pid, 0); // already ended and reaped
    EXPECT_FALSE(again.ok());
    EXPECT_FALSE(again.error().empty());
}

TEST_F(ProcessTest, RefusesToEndProcessesItDidNotStart) {
    // If this call were honoured, the test program would end itself here.
    const auto self = hvwin::TerminateProcess(static_cast<int>(::getpid()), 0);
    EXPECT_FALSE(self.ok());
    EXPECT_FALSE(self.error().empty());
    // To POSIX kill, 0 means the caller's process group and -1 every process it may signal, while
    // 1 is the init process. Such values must be refused before a signal is sent.
    EXPECT_FALSE(hvwin::TerminateProcess(1).ok());
    EXPECT_FALSE(hvwin::TerminateProcess(0).ok());
    EXPECT_FALSE(hvwin::TerminateProcess(-1).ok());
    // Other processes can still be asked about.
    EXPECT_TRUE(hvwin::IsProcessRunning(static_cast<int>(::getpid())));
    EXPECT_FALSE(hvwin::IsProcessRunning(0));
    EXPECT_EQ(hvwin::GetProcessExitCode(static_cast<int>(::getpid())), std::nullopt);
}

TEST_F(ProcessTest, ArgumentsArriveUnchangedWithoutAShell) {
    // Pasted unquoted into a shell line, a;b would become two commands and the empty argument
    // would vanish; here both must arrive as they are.
    const std::vector<std::string> args = {"with blanks",   "\"double\"", "'single'", "a;b",         "$(touch pwned)",
                                           "`touch pwned`", "*",          "",         "back\\slash", "line\nbreak"};
    // A descriptor left open without close-on-exec must not reach the child.
    int leaked = ::open(Path("leak").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(leaked, 0);
    std::vector<std::string> argv = {WIN_ARGDUMP, Path("out")};
    argv.insert(argv.end(), args.begin(), args.end());
    int pid = Start(argv, hvwin::kNormalFocus, dir_);
    ::close(leaked);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(hvwin::WaitForProcess(pid, 30s), hvwin::WaitResult::Ended);
    EXPECT_EQ(hvwin::GetProcessExitCode(pid), 7);
    std::vector<std::string> items = DumpedItems(Path("out"));
    // ArgDump writes the folder and the descriptor count first, so ten arguments give twelve
    // items.
    ASSERT_EQ(items.size(), args.size() + 2);
    // getcwd reports a path without symbolic links, so the expected folder has to be resolved the
    // same way.
    EXPECT_EQ(items[0], std::filesystem::canonical(dir_).string());
    EXPECT_EQ(items[1], "0");
    EXPECT_THAT(std::vector<std::string>(items.begin() + 2, items.end()), ElementsAreArray(args));
    // The child ran in dir_, so a shell that carried out either touch command would have left the
    // file there.
    EXPECT_FALSE(std::filesystem::exists(Path("pwned")));
}

std::string ReadAllFrom(int fd) {
    // End of file comes only when all write ends of the pipe are closed. A read interrupted by a
    // signal is repeated; another error ends the loop with the text read so far. The descriptor is
    // closed here, so the caller must not use it again.
    std::string out;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

TEST_F(ProcessTest, PipesCarryTheChildsStandardStreams) {
    hvwin::ChildPipes pipes;
    // Reads a line from its input, answers on both outputs, and leaks no
    // descriptor beyond the three.
    const auto started = hvwin::StartProcessWithPipes(
        {"/bin/sh", "-c", "read l; echo \"got $l\"; echo oops >&2; ls /proc/self/fd | wc -l >&2; exit 4"}, hvwin::kHide,
        pipes, {});
    ASSERT_TRUE(started.ok()) << started.error();
    const int pid = started.value();
    ASSERT_GT(pid, 0);
    started_.push_back(pid);
    ASSERT_GE(pipes.in, 0);
    ASSERT_GE(pipes.out, 0);
    ASSERT_GE(pipes.err, 0);
    // The six bytes include the line end, which the shell's read needs to complete its line.
    EXPECT_EQ(::write(pipes.in, "hello\n", 6), 6);
    ::close(pipes.in);
    // Reading one stream to its end before the other works because the child writes little to its
    // error output. More than a pipe can hold would block the child while the test waits here.
    EXPECT_EQ(ReadAllFrom(pipes.out), "got hello\n");
    // ls sees 0, 1, 2 and its own listing descriptor.
    EXPECT_EQ(ReadAllFrom(pipes.err), "oops\n4\n");
    ASSERT_EQ(hvwin::WaitForProcess(pid, 30s), hvwin::WaitResult::Ended);
    EXPECT_EQ(hvwin::GetProcessExitCode(pid), 4);

    hvwin::ChildPipes none;
    const auto missing = hvwin::StartProcessWithPipes({Path("missing")}, hvwin::kHide, none, {});
    EXPECT_FALSE(missing.ok());
    EXPECT_FALSE(missing.error().empty());
    // After a failed start the caller must find no descriptor it would have to close.
    EXPECT_EQ(none.in, -1);
    EXPECT_EQ(none.out, -1);
}

TEST_F(ProcessTest, StartsFromACommandLine) {
    std::string line = std::string("\"") + WIN_ARGDUMP + "\" \"" + Path("out") + "\" \"a b\" c;d \"$(x)\"";
    const auto started = hvwin::StartProcessFromCommandLine(line, hvwin::kHide, {});
    ASSERT_TRUE(started.ok()) << started.error();
    const int pid = started.value();
    ASSERT_GT(pid, 0);
    started_.push_back(pid);
    ASSERT_EQ(hvwin::WaitForProcess(pid, 30s), hvwin::WaitResult::Ended);
    std::vector<std::string> items = DumpedItems(Path("out"));
    // Folder, descriptor count and the three arguments after the output file make five items.
    ASSERT_EQ(items.size(), 5u);
    EXPECT_THAT(std::vector<std::string>(items.begin() + 2, items.end()), ElementsAre("a b", "c;d", "$(x)"));
}

struct SplitCase {
    const char* line;
    std::vector<std::string> expected;
};

// The line spelt with letters, digits and a code letter for each other
// character, as a test name.
void PrintTo(const SplitCase& c, std::ostream* os) {
    // The suite uses this text as the test name, where gtest allows only letters, digits and
    // underscores and refuses duplicates. A new line must therefore differ from the others after
    // the mapping: p "" becomes p_QQ.
    std::string label;
    for (char ch : std::string_view(c.line)) {
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))
            label += ch;
        else if (ch == ' ')
            label += '_';
        else if (ch == '"')
            label += 'Q';
        else if (ch == '\\')
            label += 'B';
        else
            label += 'X';
    }
    *os << (label.empty() ? "empty" : label);
}

class SplitCommandLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, SplitsAsTheCRuntime) {
    EXPECT_THAT(hvwin::SplitCommandLine(GetParam().line), ElementsAreArray(GetParam().expected)) << GetParam().line;
}

// Backslashes before a quote count in pairs: each pair gives one backslash, and an odd one left
// over makes the quote literal. Three of them and a quote thus give one backslash and a quote.
// Quotes may open in the middle of a word, as in a"b c"d, and an unclosed one runs to the end of
// the line. Shell characters have no meaning here.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitCommandLineTest,
    ::testing::Values(SplitCase{"", {}}, SplitCase{"   ", {}}, SplitCase{"prog", {"prog"}},
                      SplitCase{"  prog  a\tb  ", {"prog", "a", "b"}},
                      SplitCase{"\"C:\\Program Files\\x.exe\" nodupchk", {"C:\\Program Files\\x.exe", "nodupchk"}},
                      SplitCase{"c:\\dir\\p.exe arg", {"c:\\dir\\p.exe", "arg"}}, // backslashes in the program name
                      SplitCase{"p \"a b\" c", {"p", "a b", "c"}}, SplitCase{"p a\"b c\"d", {"p", "ab cd"}},
                      SplitCase{"p \"\"", {"p", ""}}, SplitCase{"p \\\"a", {"p", "\"a"}}, // \" -> "
                      SplitCase{"p \\\\\"a b\"", {"p", "\\a b"}}, // \\" -> \ and opens quoting
                      SplitCase{"p \\\\\\\"a", {"p", "\\\"a"}}, // \\\" -> \"
                      SplitCase{"p a\\\\b", {"p", "a\\\\b"}}, // backslashes without a quote stay
                      SplitCase{"p \"a\"\"b\"", {"p", "a\"b"}}, // "" inside quotes
                      SplitCase{"p \"unclosed arg", {"p", "unclosed arg"}},
                      SplitCase{"p $(rm -rf x);y `z`", {"p", "$(rm", "-rf", "x);y", "`z`"}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return ::testing::PrintToString(info.param); });

} // namespace
