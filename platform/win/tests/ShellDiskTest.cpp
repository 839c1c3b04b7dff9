/*
 * Runs the process launcher and the disk query against real child processes and a real folder,
 * with no mocks. The shell tests point PATH at a script in the test's own folder; that script
 * writes down what it received, and the test reads the file back to judge the launch. Both
 * fixtures build on the temporary folder fixture, so files, PATH changes and results stay within
 * one test.
 */
#include <hvwin/Disk.h>
#include <hvwin/Process.h>
#include <hvwin/Shell.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "TempFolder.h"

namespace {

using namespace std::chrono_literals;

class ShellTest : public wintest::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        std::filesystem::create_directories(Path("bin"));
    }

    // Puts a stand-in opener on PATH that records its arguments.
    void InstallOpener() {
        std::string opener = Path("bin/xdg-open");
        // printf repeats its format for each argument, so one argument "a b" is recorded as "1|a
        // b|", while a split target would start with "2|".
        WriteFile(opener, "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" + Path("opened.txt") + "\"\n");
        ASSERT_EQ(::chmod(opener.c_str(), 0755), 0);
    }

    wintest::EnvVar path_{"PATH"};
};

TEST_F(ShellTest, HandsTheTargetToTheOpenerAsOneArgument) {
    path_.Set(Path("bin") + ":/usr/bin:/bin");
    InstallOpener();
    WriteFile(Path("my doc;$(x).txt"), "text");
    const std::string targets[] = {Path("my doc;$(x).txt"), "https://example.org/a b?c=1&d=2"};
    for (const std::string& target : targets) {
        int pid = 0;
        EXPECT_GT(hvwin::ShellExecuteOpen(target, {}, 1, &pid), 32) << target;
        ASSERT_GT(pid, 0);
        // The script writes its record while running, so the file may be read only after the
        // process has ended.
        ASSERT_EQ(hvwin::WaitForProcess(pid, 30s), hvwin::WaitResult::Ended);
        EXPECT_EQ(ReadFile(Path("opened.txt")), "1|" + target + "|");
        struct stat st {};
        // A child that ended but was not waited for would still have its /proc entry.
        EXPECT_NE(::stat(("/proc/" + std::to_string(pid)).c_str(), &st), 0); // reaped
    }
}

TEST_F(ShellTest, ReportsFailureAtOrBelow32) {
    // Without the system folders on PATH, a real opener cannot be found instead.
    path_.Set(Path("bin")); // no opener yet
    WriteFile(Path("doc.txt"), "text");
    EXPECT_EQ(hvwin::ShellExecuteOpen(Path("doc.txt")), hvwin::kShellFileNotFound);
    InstallOpener();
    EXPECT_EQ(hvwin::ShellExecuteOpen(Path("missing.txt")), hvwin::kShellFileNotFound);
    EXPECT_EQ(hvwin::ShellExecuteOpen(""), hvwin::kShellFileNotFound);
    EXPECT_EQ(hvwin::ShellExecuteOpen("doc.txt", Path("no-folder")), hvwin::kShellPathNotFound);
    EXPECT_FALSE(std::filesystem::exists(Path("opened.txt")));
}

class DiskTest : public wintest::TempFolderTest {};

TEST_F(DiskTest, SpaceOfTheTemporaryFolder) {
    const auto got = hvwin::GetDiskFreeSpaceEx(dir_);
    ASSERT_TRUE(got.ok()) << got.error();
    const hvwin::DiskSpace& space = got.value();
    EXPECT_GT(space.freeBytesAvailable, 0u);
    EXPECT_LE(space.freeBytesAvailable, space.totalFreeBytes);
    EXPECT_LE(space.totalFreeBytes, space.totalBytes);
    const auto missing = hvwin::GetDiskFreeSpaceEx(Path("no/such/folder"));
    EXPECT_FALSE(missing.ok());
    EXPECT_FALSE(missing.error().empty());
}

} // namespace
