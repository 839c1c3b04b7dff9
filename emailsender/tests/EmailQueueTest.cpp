// The e-mail queue library: the table the engine and the sender share, due
// rows, retries, deletion, and the address-list clean-up.
#include <hvcommon/EmailQueue.h>
#include <hvcommon/modLog.h>

#include <hvtesting/LogFiles.h>
#include <hvtesting/ScopedFixedClock.h>

#include "TestDay.h"
#include <hvtesting/TempProgramFolder.h>

#include <hvdb/Dao.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using hvcommon::EmailMsgRecord;
using hvcommon::EmailQueue;

// 13 December 2026, 17:45:20.

struct QueueFixture : ::testing::Test {
    hvtesting::TempProgramFolder folder;
    hvtesting::ScopedFixedClock clock{Dec13()};
    hvcommon::modLog log;
    std::vector<std::string> lines;
    std::shared_ptr<hvcommon::LogListener> listener =
        hvcommon::MakeLogListener([this](const std::string& l) { lines.push_back(l); });

    QueueFixture() {
        log.strLogFolder = folder.Root() + "/log/";
        log.strLogFileSuffix = "es.txt";
        log.iTraceLogLevel = 10;
        log.AddListener(listener);
    }

    static EmailMsgRecord Row(std::int64_t sendTime, std::int16_t retries = 5) {
        EmailMsgRecord r;
        r.ToAddress = "a@example.test";
        r.MsgSubject = "s";
        r.MsgMessage = "m";
        r.gw1_SmtpServ = "127.0.0.1";
        r.SendTime = sendTime;
        r.SendRetriesLeft = retries;
        return r;
    }

    bool Logged(const std::string& text) const {
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST(EmailQueueTime, TenDigitsOfLocalTimeBeyondThirtyTwoBits) {
    EXPECT_EQ(hvcommon::EmailQueueTime(Dec13()), 2612131745LL);
    EXPECT_GT(hvcommon::EmailQueueTime(hvbase::VbDateFromParts(2022, 1, 1, 0, 0)), 2147483647LL);
    EXPECT_EQ(hvcommon::EmailQueueTimeText(hvbase::VbDateFromParts(2005, 3, 4, 5, 6, 59)), "0503040506");
}

TEST(NormaliseAddressList, SeparatorsAndBlanks) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a@x.test", "a@x.test"},
        {"a@x.test,", "a@x.test"},
        {"a@x.test , b@x.test;;c@x.test", "a@x.test;b@x.test;c@x.test"},
        {" ; , ;", ""},
        {"", ""},
        {"Smith, John", "Smith;John"},
    };
    for (const auto& c : cases) EXPECT_EQ(hvcommon::NormaliseAddressList(c.in), c.out) << c.in;
}

TEST_F(QueueFixture, CreatedOnFirstOpenWithTheTableBothProgramsUse) {
    EmailQueue q(log);
    EXPECT_EQ(q.EmailDbQueue_Init(), "0");
    EXPECT_TRUE(std::filesystem::exists(folder.Path("data\\EmailQue.mdb")));
    EXPECT_EQ(std::filesystem::status(folder.Path("data\\EmailQue.mdb")).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << "the rows hold passwords";
    q.EmailDbQueue_Close();

    // The columns by name, as a second program reads them.
    hvdb::DBEngine engine;
    hvdb::Database db =
        engine.CreateWorkspace("", "admin", "", hvdb::dbUseJet).OpenDatabase(folder.Path("data\\EmailQue.mdb"));
    db.Execute("INSERT INTO MsgQue (ToAddress) VALUES ('x@y.test')");
    hvdb::Recordset rs = db.OpenRecordset("SELECT ID, SendTime, SendRetriesLeft, SendDelayBetweenRetries, HtmlFlag, "
                                          "gw2_SMTPPort, MsgAttachmentDeleteAfterSend FROM MsgQue");
    EXPECT_EQ(rs.Field("SendTime").toInt64(), 0);
    EXPECT_EQ(rs.Field("SendRetriesLeft").toInt64(), 5);
    EXPECT_EQ(rs.Field("SendDelayBetweenRetries").toInt64(), 10);
    EXPECT_EQ(rs.Field("HtmlFlag").toInt64(), 0);
    db.Close();

    EmailQueue again(log);
    EXPECT_EQ(again.EmailDbQueue_Init(), "") << "an existing file is opened, not created";
}

TEST_F(QueueFixture, DueRowsByTimeAndRetries) {
    EmailQueue q(log);
    q.EmailDbQueue_Init();
    EmailMsgRecord none;
    EXPECT_EQ(q.EmailDbQueue_FindDueCall(none), "NoneFound");
    EXPECT_EQ(q.EmailDbQueue_CountDueEmails(), 0);

    auto ahead = Row(2612131746); // one minute ahead
    auto spent = Row(0, -1);
    ASSERT_EQ(q.EmailDbQueue_Insert(ahead), "");
    ASSERT_EQ(q.EmailDbQueue_Insert(spent), "");
    EXPECT_EQ(q.EmailDbQueue_CountDueEmails(), 0);
    EXPECT_EQ(q.EmailDbQueue_FindDueCall(none), "NoneFound");

    auto now = Row(2612131745); // the current minute
    now.ToName = "";
    now.MsgSubject = "O'Brien's \"quote\"; DROP TABLE MsgQue; --";
    now.MsgMessage = "<Html><body>Hi</body></html>";
    now.gw1_AuthUserPassword = "s3cret";
    ASSERT_EQ(q.EmailDbQueue_Insert(now), "");
    EXPECT_EQ(q.EmailDbQueue_CountDueEmails(), 1);

    EmailMsgRecord r;
    ASSERT_EQ(q.EmailDbQueue_FindDueCall(r), "");
    EXPECT_EQ(r.ToName, "a@example.test") << "an empty name takes the address";
    EXPECT_EQ(r.MsgSubject, now.MsgSubject);
    EXPECT_TRUE(r.bHtml);
    EXPECT_EQ(r.SendTime, 2612131745);
    EXPECT_EQ(r.gw1_AuthUserPassword, "s3cret");
    EXPECT_TRUE(Logged("que   .bHtml = True"));
    EXPECT_FALSE(Logged("s3cret"));

    // The retry moves the row out of reach until its delay has passed
    // (17:45:20 and 10 x 0.00069444 days is 17:55:19); deleted rows are gone.
    ASSERT_EQ(q.EmailDbQueue_UpdateDateAndRetries(r.ID, Dec13() + 10 * 0.00069444, 4), "");
    EXPECT_TRUE(Logged("que   update ID=" + std::to_string(r.ID) + " to: SendTime=2612131755  SendRetriesLeft=4"));
    EXPECT_EQ(q.EmailDbQueue_FindDueCall(none), "NoneFound");
    clock.Advance(10 * 60 * 1000);
    EmailMsgRecord first, second;
    ASSERT_EQ(q.EmailDbQueue_FindDueCall(first), "");
    EXPECT_EQ(first.SendTime, 2612131746) << "the older row first";
    q.EmailDbQueue_Delete(first.ID);
    ASSERT_EQ(q.EmailDbQueue_FindDueCall(second), "");
    EXPECT_EQ(second.ID, r.ID);
    EXPECT_EQ(second.SendRetriesLeft, 4);
    EXPECT_EQ(second.SendTime, 2612131755);
    q.EmailDbQueue_Delete(second.ID);
    EXPECT_EQ(q.EmailDbQueue_FindDueCall(none), "NoneFound");
}

TEST_F(QueueFixture, HtmlFlagAndUnreadableNumbers) {
    EmailQueue q(log);
    q.EmailDbQueue_Init();
    q.EmailDbQueue_Close();
    hvdb::DBEngine engine;
    hvdb::Database db =
        engine.CreateWorkspace("", "admin", "", hvdb::dbUseJet).OpenDatabase(folder.Path("data\\EmailQue.mdb"));
    // Written by another program: HtmlFlag 1, a null port and a text in a
    // number column.
    db.Execute("INSERT INTO MsgQue (ToAddress, HtmlFlag, gw1_SMTPPort, SendTime, SendRetriesLeft, "
               "SendDelayBetweenRetries) VALUES ('a@x.test', 1, NULL, 0, 0, 'ten')");
    db.Close();
    EmailQueue q2(log);
    q2.EmailDbQueue_Init();
    EmailMsgRecord r;
    ASSERT_EQ(q2.EmailDbQueue_FindDueCall(r), "");
    EXPECT_TRUE(r.bHtml);
    EXPECT_EQ(r.gw1_SMTPPort, 0);
    EXPECT_EQ(r.SendDelayBetweenRetries, 0);
    EXPECT_TRUE(Logged("EmailDbQueue_FindDueCall [Invalid use of Null]"));
    EXPECT_TRUE(Logged("EmailDbQueue_FindDueCall [Type mismatch]"));
    EXPECT_EQ(r.ToAddress, "a@x.test") << "the copy goes on past an unreadable column";
}

TEST_F(QueueFixture, AClosedQueueReportsEveryOperation) {
    EmailQueue q(log);
    EmailMsgRecord r;
    const std::string found = q.EmailDbQueue_FindDueCall(r);
    EXPECT_EQ(found.rfind("EmailDbQueue_FindDueCall CreateQueryDef [3420:", 0), 0u) << found;
    EXPECT_EQ(q.EmailDbQueue_CountDueEmails(), 0);
    EXPECT_NE(q.EmailDbQueue_UpdateDateAndRetries(1, Dec13(), 1), "");
    auto row = Row(0);
    EXPECT_EQ(q.EmailDbQueue_Insert(row).rfind("EmailDbQueue_Insert_Error ", 0), 0u);
    EXPECT_TRUE(Logged("strSQL$=[INSERT INTO MsgQue (ToAddress, "));
    q.EmailDbQueue_Delete(1);
    EXPECT_TRUE(Logged("EmailDbQueue_Delete: "));
}

} // namespace
