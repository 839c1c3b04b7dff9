#include "LogFiles.h"
#include "HvClock.h"
#include "TempProgramFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

TEST(LogFiles, ReadsLinesEndedEitherWay) {
    hvtest::TempProgramFolder home;
    const std::string path =
        home.WriteFile("log\\x.txt", "first\r\nsecond\nthird\r\n\r\nlast", hvtest::LineEnds::AsGiven);
    EXPECT_EQ(hvtest::ReadLines(path), (Lines{"first", "second", "third", "", "last"}));

    const std::string ended = home.WriteFile("log\\y.txt", "a\nb\n");
    EXPECT_EQ(hvtest::ReadLines(ended), (Lines{"a", "b"}));

    EXPECT_TRUE(hvtest::ReadLines(home.Path("log\\missing.txt")).empty());
}

TEST(LogFiles, FindsTheDailyTraceFile) {
    hvtest::TempProgramFolder home;
    const double date = hv::VbDateFromParts(2024, 3, 5, 23, 59, 59);
    EXPECT_EQ(hvtest::TraceFilePath(date), home.Root() + "/log/0305hvm.txt");
    EXPECT_EQ(hvtest::TraceFilePath(date, "tw.txt"), home.Root() + "/log/0305tw.txt");
    EXPECT_EQ(hvtest::TraceFilePath(hv::VbDateFromParts(2024, 12, 25), "hvm.txt", "/var/hvlog"),
              "/var/hvlog/1225hvm.txt");

    home.WriteFile("log\\0305hvm.txt", "14230512   1 init  start\n14230513   2 call  ring\n14230514   1 init  done\n");
    const Lines lines = hvtest::ReadTraceLog(date);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(hvtest::FindLines(lines, "init "), (Lines{"14230512   1 init  start", "14230514   1 init  done"}));
    EXPECT_TRUE(hvtest::FindLines(lines, "hangup").empty());
    EXPECT_EQ(hvtest::FindLinesInFile(hvtest::TraceFilePath(date), "ring").size(), 1u);
}

} // namespace
