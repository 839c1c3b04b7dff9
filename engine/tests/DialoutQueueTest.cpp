// The dial-out queue's writers and its search: the drop-file parsers and
// their import, the due-call query, and the queue file's layout check.
#include "DialoutFixture.h"

#include <filesystem>

#include "dialout/DialListDb.h"
#include "dialout/DialListLib.h"

namespace {

using enginetest::DialoutTest;
using namespace engine;
namespace fs = std::filesystem;

class DropFiles : public DialoutTest {
protected:
    DialListEntry& Staged() { return Dialout(e).entries[1]; }
    // A drop file written a few seconds ago (a fresh one waits a second).
    void Drop(const std::string& designPath, const std::string& text) {
        const std::string path = folder.WriteFile(designPath, text);
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(5));
    }
};

TEST_F(DropFiles, TextLineFieldsAndRejections) {
    struct Case {
        const char* line;
        std::int16_t result;
        const char* number;
        std::int64_t activate;
        std::int16_t retries, delay;
        const char* script;
        const char* onMachine;
        const char* rv;
        const char* escalation;
    } cases[] = {
        {"0,555,3,7,hi.wav,Call.hvs", 1, "555", 0, 3, 7, "Call.hvs", "Call.hvs", " ", " "},
        {"3/20/2025 14:05:30,555,x,y,a,b.WAV", 1, "555", 2503201405, 2, 5, "b.WAV", "b.WAV", " ", " "},
        {"not a date,\"1,2\",1,1,a,DIAL_PAGER_NUMERIC,,[A]{1},0,9,1,1,x,e.hvs", 1, "\"1P2\"", 0, 1, 1,
         "DIAL_PAGER_NUMERIC", "DIAL_PAGER_NUMERIC", "[A]{1}", "0,9,1,1,x,e.hvs"},
        {"0,555,1,1,a,Call.hvp,machine.wav", 1, "555", 0, 1, 1, "Call.hvp", "machine.wav", " ", " "},
        {"0,555,1,1,a", -1, "", 0, 0, 0, "", "", "", ""},
        {"0,555,1,1,a,song.mp3", -1, "", 0, 0, 0, "", "", "", ""},
        {"0,555,1,1,a,dial_pager_numeric", -1, "", 0, 0, 0, "", "", "", ""},
    };
    for (const Case& c : cases) {
        std::string line = c.line;
        EXPECT_EQ(DialListParseInputTXT(e, line), c.result) << c.line;
        if (c.result != 1) continue;
        const DialListEntry& r = Staged();
        EXPECT_EQ(r.PhoneNumber, c.number) << c.line;
        EXPECT_EQ(r.ActivateTime, c.activate) << c.line;
        EXPECT_EQ(r.CallRetriesLeft, c.retries) << c.line;
        EXPECT_EQ(r.DelayBetweenRetries, c.delay) << c.line;
        EXPECT_EQ(r.Script, c.script) << c.line;
        EXPECT_EQ(r.OnAnswerMachine, c.onMachine) << c.line;
        EXPECT_EQ(r.RV, c.rv) << c.line;
        EXPECT_EQ(r.EscalationCalls, c.escalation) << c.line;
        EXPECT_EQ(r.DayTimeStop, 2359);
        EXPECT_EQ(r.DaysCallAllowed, "MoTuWeThFrSaSu");
        EXPECT_EQ(r.AnswerTimeout, 90);
        EXPECT_EQ(r.Priority, 1);
        EXPECT_EQ(r.sQueueSource, "TXT");
    }
}

TEST_F(DropFiles, XmlEntryChildrenAndDefaults) {
    struct Case {
        const char* xml;
        std::int16_t result;
        std::int64_t activate;
        std::int16_t stop, timeout, retries;
        std::int32_t priority;
        const char* rv;
        const char* escalation;
    } cases[] = {
        // The fixed clock reads 14 March 2025, 09:30.
        {"<PhoneNumber>1</PhoneNumber>", 1, 2503140930, 2359, 60, 2, 0, "", ""},
        {"<PhoneNumber>1</PhoneNumber><CallTime>now + 15</CallTime>", 1, 2503140945, 2359, 60, 2, 0, "", ""},
        {"<PhoneNumber>1</PhoneNumber><CallTime>NOW</CallTime><Priority>-4</Priority>", 1, 2503140930, 2359, 60, 2, 0,
         "", ""},
        {"<PhoneNumber>1</PhoneNumber><CallTime>3/15/2025 8:00</CallTime><DayTimeStart>900</DayTimeStart>"
         "<DayTimeStop>800</DayTimeStop><AnswerTimeout>5</AnswerTimeout><CallRetries>0</CallRetries>",
         1, 2503150800, 2359, 10, 0, 0, "", ""},
        {"<PhoneNumber>1</PhoneNumber><Escalation><OutDialEntry><PhoneNumber>2</PhoneNumber><RV>[x]{y}</RV>"
         "</OutDialEntry></Escalation><RV>[late]{1}</RV>",
         1, 2503140930, 2359, 60, 2, 0, "", "<OutDialEntry><PhoneNumber>2</PhoneNumber><RV>[x]{y}</RV></OutDialEntry>"},
        {"<phonenumber>7</PHONENUMBER><rv>[a]{b}</rv><Priority>3</Priority>", 1, 2503140930, 2359, 60, 2, 3, "[a]{b}",
         ""},
        {"<CallerId>5</CallerId>", -1, 0, 0, 0, 0, 0, "", ""},
        {"", -1, 0, 0, 0, 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DialListParseInputXML(e, c.xml), c.result) << c.xml;
        if (c.result != 1) continue;
        const DialListEntry& r = Staged();
        EXPECT_EQ(r.ActivateTime, c.activate) << c.xml;
        EXPECT_EQ(r.DayTimeStop, c.stop) << c.xml;
        EXPECT_EQ(r.AnswerTimeout, c.timeout) << c.xml;
        EXPECT_EQ(r.CallRetriesLeft, c.retries) << c.xml;
        EXPECT_EQ(r.Priority, c.priority) << c.xml;
        EXPECT_EQ(r.RV, c.rv) << c.xml;
        EXPECT_EQ(r.EscalationCalls, c.escalation) << c.xml;
        EXPECT_EQ(r.DaysCallAllowed, "MoTuWeThFrSaSu");
        EXPECT_EQ(r.sQueueSource, "");
    }
}

TEST_F(DropFiles, ImportStoresEveryGoodEntryAndRemovesTheFileAfterwards) {
    Drop("data\\DialListNew.txt", "0,111,1,1,a,x.hvs\r\n0,bad\r\n0,\"2,2\",1,1,a,x.hvs\r\n");
    Drop("data\\DialListNew.xml",
         "<OutDialEntry><PhoneNumber>333</PhoneNumber><CallerId>77</CallerId></OutDialEntry>"
         "<OutDialEntry><CallerId>no number</CallerId></OutDialEntry>"
         "<OutDialEntry><PhoneNumber>444</PhoneNumber><OnAnswer>y.hvs</OnAnswer></OutDialEntry>");
    Drop("data\\OutDial_New.txt", "0,555,1,1,a,x.hvs\r\n");
    Drop("data\\OutDial_New.xml", "<OutDialEntry><PhoneNumber>666</PhoneNumber></OutDialEntry>");
    Mark();
    EXPECT_EQ(DialListLoadNewFiles(e), 0);
    hvdb::Recordset rs = Dialout(e).queue.Database().OpenRecordset(
        "SELECT PhoneNumber, Script, Options, LineSelection FROM CallQue ORDER BY ID");
    std::vector<std::string> rows;
    for (; !rs.Eof(); rs.MoveNext())
        rows.push_back(rs.Field(0).toText() + "|" + rs.Field(1).toText() + "|" + rs.Field(2).toText() + "|" +
                       rs.Field(3).toText());
    // In the order of the files; the bad entries skipped, the rest stored.
    EXPECT_EQ(rows,
              (std::vector<std::string>{"111|x.hvs||,,", "\"2,2\"|x.hvs||,,", "333|NONE|<CallerId>77</CallerId>|,,",
                                        "444|y.hvs||,,", "555|x.hvs||,,", "666|NONE||,,"}));
    for (const char* f :
         {"data\\DialListNew.txt", "data\\DialListNew.xml", "data\\OutDial_New.txt", "data\\OutDial_New.xml"}) {
        EXPECT_FALSE(fs::exists(folder.Path(f))) << f;
        EXPECT_FALSE(fs::exists(folder.Path(f) + ".import")) << f;
    }
    EXPECT_TRUE(Logged("Loaded 2 entries."));
    EXPECT_TRUE(Logged("dial  drop file line skipped [0,bad]"));
}

TEST_F(DropFiles, FileBeingWrittenIsKeptAndAFolderOfThatNameSkipped) {
    // Changed this very moment: left for the next pick-up.
    folder.WriteFile("data\\OutDial_New.txt", "0,555,1,1,a,x.hvs\r\n");
    // A folder named like a drop file is no drop file.
    fs::create_directories(folder.Path("data\\DialListNew.txt"));
    DialListLoadNewFiles(e);
    EXPECT_EQ(RowCount(), 0);
    EXPECT_TRUE(fs::exists(folder.Path("data\\OutDial_New.txt")));
    EXPECT_TRUE(fs::is_directory(folder.Path("data\\DialListNew.txt")));
    EXPECT_FALSE(fs::exists(folder.Path("data\\DialListNew.txt.import")));
    fs::last_write_time(folder.Path("data\\OutDial_New.txt"),
                        fs::file_time_type::clock::now() - std::chrono::seconds(5));
    DialListLoadNewFiles(e);
    EXPECT_EQ(RowCount(), 1);
    EXPECT_TRUE(fs::is_directory(folder.Path("data\\DialListNew.txt")));
}

// An entry that is no plain file where a drop file or its work file stands
// (a folder of the work file's name, a symbolic link to a file of entries)
// would block its name for good: it is set aside with an error line, never
// read or followed, and the drop file of that name is taken.
TEST_F(DropFiles, AnEntryThatIsNoPlainFileIsSetAsideAndTheDropFileTaken) {
    const std::string target =
        folder.WriteFile("elsewhere.xml", "<OutDialEntry><PhoneNumber>999</PhoneNumber></OutDialEntry>");
    struct Case {
        const char* entry; // the entry in the way
        bool folderEntry; // a folder, else a symbolic link to the target
        bool dropFollows; // a drop file of that name stands beside it
    } cases[] = {
        {"data\\DialListNew.xml.import", true, true},
        {"data\\OutDial_New.txt.import", false, true},
        {"data\\DialListNew.xml", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        Dialout(e).queue.Database().Execute("DELETE FROM CallQue");
        const std::string entry = folder.Path(c.entry);
        std::string drop = entry;
        if (drop.ends_with(".import")) drop.resize(drop.size() - 7);
        if (c.folderEntry)
            fs::create_directories(entry + "/inner");
        else
            fs::create_symlink(target, entry);
        Mark();
        DialListLoadNewFiles(e);
        const std::string aside = drop + ".failed-20250314093000";
        EXPECT_TRUE(Logged("dial  " + entry + " is no plain file, skipped; it is kept as " + aside));
        EXPECT_TRUE(c.folderEntry ? fs::is_directory(aside) : fs::is_symlink(aside));
        EXPECT_FALSE(fs::exists(fs::symlink_status(entry)));
        EXPECT_EQ(FileLines("elsewhere.xml"),
                  std::vector<std::string>{"<OutDialEntry><PhoneNumber>999</PhoneNumber></OutDialEntry>"});
        EXPECT_EQ(RowCount(), 0) << "the link's target was read";
        // The next drop file of that name goes in.
        Drop(drop.ends_with(".txt") ? "data\\OutDial_New.txt" : "data\\DialListNew.xml",
             drop.ends_with(".txt") ? std::string("0,111,1,1,a,x.hvs\r\n")
                                    : std::string("<OutDialEntry><PhoneNumber>111</PhoneNumber></OutDialEntry>"));
        DialListLoadNewFiles(e);
        EXPECT_EQ(RowCount(), 1);
        EXPECT_FALSE(fs::exists(drop + ".import"));
        fs::remove_all(aside);
    }
}

// Entries the queue refuses for their values are skipped, each with its
// error line; the file's other entries are stored and the file goes, so the
// next drop file of that name is taken at the next pick-up.
TEST_F(DropFiles, EntriesTheQueueRefusesAreSkippedAndTheRestStored) {
    Dialout(e).queue.Database().Execute("CREATE TRIGGER refuse BEFORE INSERT ON CallQue WHEN NEW.PhoneNumber = '555' "
                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const std::string longNumber(300, '7');
    Drop("data\\DialListNew.txt",
         "0,111,1,1,a,x.hvs\r\n0," + longNumber + ",1,1,a,x.hvs\r\n0,555,1,1,a,x.hvs\r\n" + "0,222,1,1,a,x.hvs\r\n");
    Drop("data\\DialListNew.xml",
         "<OutDialEntry><PhoneNumber>" + longNumber +
             "</PhoneNumber></OutDialEntry>"
             "<OutDialEntry><PhoneNumber>333</PhoneNumber><Priority>70000</Priority></OutDialEntry>"
             "<OutDialEntry><PhoneNumber>444</PhoneNumber></OutDialEntry>");
    Mark();
    DialListLoadNewFiles(e);
    hvdb::Recordset rs = Dialout(e).queue.Database().OpenRecordset("SELECT PhoneNumber FROM CallQue ORDER BY ID");
    std::vector<std::string> rows;
    for (; !rs.Eof(); rs.MoveNext()) rows.push_back(rs.Field(0).toText());
    EXPECT_EQ(rows, (std::vector<std::string>{"111", "222", "444"}));
    EXPECT_TRUE(Logged("Loaded 2 entries."));
    EXPECT_TRUE(Logged("Loaded 1 entries."));
    EXPECT_EQ(hvtesting::FindLines(LogSince(), "dial  drop file entry refused by the queue, skipped").size(), 4u);
    for (const char* f : {"data\\DialListNew.txt", "data\\DialListNew.xml"}) {
        EXPECT_FALSE(fs::exists(folder.Path(f))) << f;
        EXPECT_FALSE(fs::exists(folder.Path(f) + ".import")) << f;
    }
    Drop("data\\DialListNew.txt", "0,999,1,1,a,x.hvs\r\n");
    DialListLoadNewFiles(e);
    EXPECT_EQ(RowCount(), 4);
}

// A store that takes no rows at all fails the whole file: nothing of it is
// stored and it is set aside under a name that says so, out of the way of
// the next drop file; a queue locked by another writer keeps the file for
// the next pick-up.
TEST_F(DropFiles, AFileTheStoreCannotTakeIsSetAsideOrKeptWhileTheQueueIsLocked) {
    Dialout(e).queue.Database().Execute("PRAGMA query_only = ON");
    Drop("data\\OutDial_New.txt", "0,111,1,1,a,x.hvs\r\n0,222,1,1,a,x.hvs\r\n");
    DialListLoadNewFiles(e);
    Dialout(e).queue.Database().Execute("PRAGMA query_only = OFF");
    EXPECT_EQ(RowCount(), 0);
    EXPECT_FALSE(fs::exists(folder.Path("data\\OutDial_New.txt.import")));
    const std::string aside = folder.Path("data\\OutDial_New.txt") + ".failed-20250314093000";
    ASSERT_TRUE(fs::exists(aside));
    EXPECT_EQ(FileLines("data\\OutDial_New.txt.failed-20250314093000"),
              (std::vector<std::string>{"0,111,1,1,a,x.hvs", "0,222,1,1,a,x.hvs"}));
    EXPECT_TRUE(Logged("dial  drop file import failed, nothing of it stored; the file is kept as " + aside));
    Drop("data\\OutDial_New.txt", "0,333,1,1,a,x.hvs\r\n");
    DialListLoadNewFiles(e);
    EXPECT_EQ(RowCount(), 1);

    // Another writer holds the queue: the file waits, then goes in whole.
    hvdb::DBEngine other;
    hvdb::Database writer =
        other.CreateWorkspace("", "admin", "", hvdb::dbUseJet).OpenDatabase(Dialout(e).queue.Database().Name());
    writer.Execute("BEGIN IMMEDIATE");
    Drop("data\\OutDial_New.txt", "0,444,1,1,a,x.hvs\r\n");
    DialListLoadNewFiles(e);
    EXPECT_TRUE(fs::exists(folder.Path("data\\OutDial_New.txt.import")));
    writer.Execute("COMMIT");
    writer.Close();
    DialListLoadNewFiles(e);
    EXPECT_EQ(RowCount(), 2);
    EXPECT_FALSE(fs::exists(folder.Path("data\\OutDial_New.txt.import")));
}

class DueCalls : public DialoutTest {};

TEST_F(DueCalls, WindowDaysLinesRetriesAndOrder) {
    // Friday 14 March 2025, 09:30; device 2 is dxxxB1C2 / dtiB1T2.
    FreeLine(6, 2);
    struct Case {
        const char* what;
        std::int64_t activate;
        std::int16_t start, stop, retries;
        const char* days;
        const char* lines;
        bool due;
    } cases[] = {
        {"at once", 0, 0, 2359, 0, "", ",,", true},
        {"due a minute ago", 2503140929, 0, 2359, 0, "", ",,", true},
        {"due in a minute", 2503140931, 0, 2359, 0, "", ",,", false},
        {"due in 2030", 3001010000, 0, 2359, 0, "", ",,", false},
        {"window opens at 09:30", 0, 930, 1700, 0, "", ",,", true},
        {"window closes at 09:30", 0, 800, 930, 0, "", ",,", false},
        {"retries used up", 0, 0, 2359, -1, "", ",,", false},
        {"Friday allowed", 0, 0, 2359, 0, "MoWeFr", ",,", true},
        {"Friday not allowed", 0, 0, 2359, 0, "MoTuWe", ",,", false},
        {"one blank: every day", 0, 0, 2359, 0, " ", ",,", true},
        {"device 2 by number", 0, 0, 2359, 0, "", ",2,", true},
        {"device 3 only", 0, 0, 2359, 0, "", ",3,", false},
        {"device 2 by tag", 0, 0, 2359, 0, "", ",<LineId>2</LineId>,", true},
        {"device 12 by tag", 0, 0, 2359, 0, "", ",<LineId>12</LineId>,", false},
        {"device 2 as >2< tag", 0, 0, 2359, 0, "", ",x>2<y,", true},
        {"voice name", 0, 0, 2359, 0, "", ",dxxxB1C2,", true},
        {"network name", 0, 0, 2359, 0, "", ",dtiB1T2,", true},
        {"a longer name", 0, 0, 2359, 0, "", ",dtiB1T20,", false},
    };
    for (const Case& c : cases) {
        Dialout(e).queue.Database().Execute("DELETE FROM CallQue");
        hvcommon::CallQueRow row = Row("1", c.retries);
        row.ActivateTime = c.activate;
        row.DayTimeStart = c.start;
        row.DayTimeStop = c.stop;
        row.DaysCallAllowed = c.days;
        row.LineSelection = c.lines;
        const std::int32_t id = AddRow(row);
        EXPECT_EQ(DialListDbFindDueCallForLine_MSAccess(e, 6), c.due ? 2 : -2) << c.what;
        if (c.due) {
            EXPECT_EQ(Dialout(e).entries[2].ID, id) << c.what;
        }
        // With no line named, the line patterns do not apply.
        if (std::string(c.lines) != ",,") {
            EXPECT_EQ(DialListDbFindDueCallForLine_MSAccess(e, -1), 2) << c.what;
        }
    }
    // The lowest priority first, then the lowest ID; a Null priority counts 0.
    Dialout(e).queue.Database().Execute("DELETE FROM CallQue");
    hvcommon::CallQueRow a = Row("a"), b = Row("b"), c = Row("c");
    a.Priority = 5;
    b.Priority = 2;
    c.Priority = 2;
    AddRow(a);
    const std::int32_t idB = AddRow(b);
    AddRow(c);
    ASSERT_EQ(DialListDbFindDueCallForLine_MSAccess(e, 6), 2);
    EXPECT_EQ(Dialout(e).entries[2].ID, idB);
    const std::int32_t idNull = AddRow(Row("n"));
    Dialout(e).queue.Database().Execute("UPDATE CallQue SET Priority = NULL WHERE ID = ?",
                                        std::vector<hvdb::Value>{static_cast<int>(idNull)});
    ASSERT_EQ(DialListDbFindDueCallForLine_MSAccess(e, 6), 2);
    EXPECT_EQ(Dialout(e).entries[2].ID, idNull);
    EXPECT_EQ(Dialout(e).lblDialoutQueCount, "4");
}

TEST_F(DueCalls, SiteFragmentsInTheQueryAndBulkMode) {
    FreeLine(6, 2);
    folder.WriteFile("HV.INI",
                     "[Log]\nHalvern=10\n[HVDialer]\nFindCall_MSAccess_SqlPrefix_LowVol=SELECT TOP 2\n"
                     "FindCall_MSAccess_SqlSuffix_LowVol=, PhoneNumber\n");
    std::int16_t dev = 2;
    DueCallQuery q = DialListDbFindDueCallForLine_BuildSQL(e, dev, "MSAccess");
    EXPECT_EQ(q.sql.rfind("SELECT  ID, PhoneNumber,", 0), 0u) << q.sql;
    EXPECT_NE(q.sql.find("ORDER BY +Priority, ID , PhoneNumber LIMIT 2"), std::string::npos) << q.sql;
    EXPECT_EQ(q.sql.find("&quote&"), std::string::npos);
    // Values are markers, never text of the statement.
    EXPECT_EQ(q.sql.find("dxxxB1C2"), std::string::npos);
    ASSERT_EQ(q.params.size(), 8u);
    EXPECT_EQ(q.params[4].toText(), "%,2,%");
    EXPECT_EQ(q.params[6].toText(), "%,dxxxB1C2,%");
    // More than 1000 due rows: "approx", then the one-row form.
    ASSERT_TRUE(Dialout(e).queue.BeginBatch().ok());
    for (int i = 0; i < 1200; ++i) AddRow(Row("9"));
    ASSERT_TRUE(Dialout(e).queue.CommitBatch().ok());
    folder.WriteFile("HV.INI", "[Log]\nHalvern=10\n");
    ASSERT_EQ(DialListDbFindDueCallForLine_MSAccess(e, 6), 2);
    EXPECT_EQ(Dialout(e).lblDialoutQueCount, "approx 1200");
    EXPECT_EQ(Dialout(e).iBulkMode, 1);
    q = DialListDbFindDueCallForLine_BuildSQL(e, dev, "MSAccess");
    EXPECT_NE(q.sql.find(" LIMIT 1"), std::string::npos) << q.sql;
}

TEST_F(DueCalls, OnlyAConfirmedLayoutMismatchMarksTheFileOutdated) {
    FreeLine(6, 2);
    // A queue that is not open keeps its file.
    Dialout(e).queue.Close();
    EXPECT_EQ(DialListDbFindDueCallForLine_MSAccess(e, 6), -1);
    EXPECT_EQ(e.iOutDialQueOutdated, 0);
    // An open file whose table lacks a column the query names.
    ASSERT_EQ(DialListDb_CreateWrkSpaceAndOpen(e), 0);
    Dialout(e).queue.Database().Execute("ALTER TABLE CallQue DROP COLUMN EscalationCalls");
    EXPECT_EQ(DialListDbFindDueCallForLine_MSAccess(e, 6), -1);
    EXPECT_EQ(e.iOutDialQueOutdated, 1);
}

// The queue's connect texts and driver messages are masked by the database
// library's one helper, braced passwords whole.
TEST(QueueConnect, PasswordsMasked) {
    EXPECT_EQ(hvdb::MaskConnect("ODBC;DSN=q;UID=me;PWD=s3cret;Password = two;pwdx=kept"),
              "ODBC;DSN=q;UID=me;PWD=***;Password =***;pwdx=kept");
    EXPECT_EQ(hvdb::MaskConnect("ODBC;DSN=q;PWD={Pa;ss_tail9};UID=me"), "ODBC;DSN=q;PWD=***;UID=me");
    EXPECT_EQ(hvdb::MaskSecretsInText("login with PWD={Pa;ss_tail9}; the server said no"),
              "login with PWD=***; the server said no");
}

} // namespace
