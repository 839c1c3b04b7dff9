#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <hvtesting/FakeZkTel.h>

namespace {

TEST(FakeZkTel, RecordsEveryCallInOrderWithItsArguments) {
    hvtesting::FakeZkTel fake;
    zktel::DzkTel& control = fake;
    control.InitHardware(0, 0, 0, "C:\\hv\\data\\Config.xml", "", "");
    control.LineOpenDialogic("dxxxB1C1", "dtiB1T1", "ISDN", "", 0);
    control.SilenceDetectSet(14, 30, -5);
    control.PlayStart(14, "a.wav,b.vox", 7, 0, 0, "", "", 1, "1", "2", "3", "4", "5", "6", "7", "8", "9", "");
    EXPECT_EQ(
        fake.CallTexts(),
        (std::vector<std::string>{
            R"(InitHardware(0, 0, 0, "C:\hv\data\Config.xml", "", ""))",
            R"(LineOpenDialogic("dxxxB1C1", "dtiB1T1", "ISDN", "", 0))",
            R"(SilenceDetectSet(14, 30, -5))",
            R"(PlayStart(14, "a.wav,b.vox", 7, 0, 0, "", "", 1, "1", "2", "3", "4", "5", "6", "7", "8", "9", ""))",
        }));
    ASSERT_EQ(fake.Calls().size(), 4u);
    EXPECT_EQ(fake.Calls()[1].method, "LineOpenDialogic");
    EXPECT_EQ(fake.Calls()[1].args, (std::vector<std::string>{"dxxxB1C1", "dtiB1T1", "ISDN", "", "0"}));
    EXPECT_EQ(fake.CallTexts("SilenceDetectSet"), std::vector<std::string>{"SilenceDetectSet(14, 30, -5)"});
}

TEST(FakeZkTel, AnswersQueuedAnswersFirstThenTheStandingOne) {
    hvtesting::FakeZkTel fake;
    fake.Answer("LineOpenDialogic", "14");
    fake.Answer("LineOpenDialogic", "15");
    fake.AnswerAlways("LineOpenDialogic", "no more lines");
    fake.Answer("LineDrop", -1);
    fake.AnswerAlways("GetLineCount", 4);
    EXPECT_EQ(fake.LineOpenDialogic("dxxxB1C1", "", "", "", 0), "14");
    EXPECT_EQ(fake.LineOpenDialogic("dxxxB1C2", "", "", "", 0), "15");
    EXPECT_EQ(fake.LineOpenDialogic("dxxxB1C3", "", "", "", 0), "no more lines");
    EXPECT_EQ(fake.LineDrop(14, 0, 0, "", ""), -1);
    EXPECT_EQ(fake.LineDrop(14, 0, 0, "", ""), 0); // the standing answer of a number method
    EXPECT_EQ(fake.GetLineCount(), 4);
    EXPECT_EQ(fake.SetParam(0, "HvIniFilename", "x", 0), ""); // the standing answer of a text method
}

TEST(FakeZkTel, MisusesFailTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            hvtesting::FakeZkTel fake;
            fake.Answer("LineOpenDialogik", "14");
        },
        "no method LineOpenDialogik");
    EXPECT_NONFATAL_FAILURE(
        {
            hvtesting::FakeZkTel fake;
            fake.Answer("Shutdown", 0);
        },
        "1 queued answer(s) of Shutdown left unused");
    EXPECT_NONFATAL_FAILURE(
        {
            hvtesting::FakeZkTel fake;
            fake.Answer("Shutdown", "done");
            fake.Shutdown();
        },
        "the answer [done] of Shutdown is no number");
    EXPECT_NONFATAL_FAILURE(
        {
            hvtesting::FakeZkTel fake;
            try {
                fake.Events().PlayEnd(14, 1);
            } catch (const std::logic_error&) {}
        },
        "no listener connected");
}

} // namespace
