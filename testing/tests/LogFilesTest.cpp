/*
 * Checks the helpers that tests use to read log files back: splitting a file into lines, finding a
 * day's trace file, filtering lines and picking a number out of them. Files are written through a
 * temporary program folder, which must be alive while the default trace paths are resolved, since
 * they point into it.
 */
#include <hvcommon/HvClock.h>
#include <hvtesting/LogFiles.h>
#include <hvtesting/TempProgramFolder.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

TEST(LogFiles, ReadsLinesEndedEitherWay) {
    hvtesting::TempProgramFolder home;
    const std::string path =
        home.WriteFile("log\\x.txt", "first\r\nsecond\nthird\r\n\r\nlast", hvtesting::LineEnds::AsGiven);
    EXPECT_EQ(hvtesting::ReadLines(path), (Lines{"first", "second", "third", "", "last"}));

    // The final line end closes "b" and does not add an empty third line.
    const std::string ended = home.WriteFile("log\\y.txt", "a\nb\n");
    EXPECT_EQ(hvtesting::ReadLines(ended), (Lines{"a", "b"}));

    EXPECT_TRUE(hvtesting::ReadLines(home.Path("log\\missing.txt")).empty());
}

TEST(LogFiles, FindsTheDailyTraceFile) {
    hvtesting::TempProgramFolder home;
    // The name holds month and day only, 0305, and the last second of the day must not round up to
    // 0306.
    const double date = hvcommon::VbDateFromParts(2024, 3, 5, 23, 59, 59);
    EXPECT_EQ(hvtesting::TraceFilePath(date), home.Root() + "/log/0305hvm.txt");
    EXPECT_EQ(hvtesting::TraceFilePath(date, "tw.txt"), home.Root() + "/log/0305tw.txt");
    EXPECT_EQ(hvtesting::TraceFilePath(hvcommon::VbDateFromParts(2024, 12, 25), "hvm.txt", "/var/hvlog"),
              "/var/hvlog/1225hvm.txt");

    home.WriteFile("log\\0305hvm.txt", "14230512   1 init  start\n14230513   2 call  ring\n14230514   1 init  done\n");
    const Lines lines = hvtesting::ReadTraceLog(date);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(hvtesting::FindLines(lines, "init "), (Lines{"14230512   1 init  start", "14230514   1 init  done"}));
    EXPECT_TRUE(hvtesting::FindLines(lines, "hangup").empty());
    EXPECT_EQ(hvtesting::FindLinesInFile(hvtesting::TraceFilePath(date), "ring").size(), 1u);
}

TEST(LogFiles, TheNumberAfterALead) {
    // The first two lines have no digit right after the lead and are passed over. The third gives
    // 417, stopping at the comma, so the 5 is not reached.
    const Lines lines{"ERROR in X on line , 9:no number", "ERROR in X on line x12",
                      "ERROR in X on line 417, 9:Subscript", "ERROR in X on line 5, later"};
    EXPECT_EQ(hvtesting::NumberAfter(lines, "on line "), 417);
    EXPECT_EQ(hvtesting::NumberAfter({"a line=7 line=12"}, "line="), 7);
    EXPECT_EQ(hvtesting::NumberAfter({"line=0, err"}, "line="), 0);
    EXPECT_EQ(hvtesting::NumberAfter(lines, "at step "), -1);
    EXPECT_EQ(hvtesting::NumberAfter({}, "on line "), -1);
}

} // namespace
