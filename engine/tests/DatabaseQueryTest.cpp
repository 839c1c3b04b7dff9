// The Database Query module on a database file made by the test: reads,
// changes, failing statements, and values that must reach the database as
// values only, whatever quotes or brackets they hold.
#include "EngineOnFake.h"

#include "line/LineCodes.h"
#include "line/modModuleText.h"
#include "modules/modDatabaseQuery.h"

#include <hvtesting/Spreadsheet.h>

#include <QTimer>

using namespace engine;

namespace {

using enginetest::ModuleWorkTest;

class DatabaseQuery : public ModuleWorkTest {
protected:
    DatabaseQuery() {
        folder.WriteFile("HV.INI", "[moduleDBQuery]\n");
        e.settings.SetIniPath();
        hvdb::Database db = e.wsJet->CreateDatabase(folder.Path("Scripts\\people.mdb"));
        db.Execute("CREATE TABLE People (Name TEXT, Pin TEXT)");
        for (const char* n : {"Ann", "Bob", "Cid"}) db.Execute("INSERT INTO People VALUES (?, ?)", {n, "1"});
        db.Close();
    }
    // A query module "Q" on the database with the statement given.
    void LoadQuery(const std::string& sql, const std::string& database = "people.mdb", const std::string& connect = "",
                   const std::string& paths = "") {
        Load("[Q]\r\nType=Database Query\r\nDbDatabase=" + database + "\r\nDbConnectString=" + connect + "\r\nDbSql=" +
             sql + "\r\non {success} goto [Yes]\r\non {fail} goto [No]\r\n" + paths + "Position=1,1\r\n");
    }
    long Count(const std::string& where = "1=1") {
        hvdb::Database db = e.wsJet->OpenDatabase(folder.Path("Scripts\\people.mdb"));
        return static_cast<long>(db.OpenRecordset("SELECT count(*) FROM People WHERE " + where).Field(0).toInt64());
    }
};

TEST_F(DatabaseQuery, ARetrieveStoresTheFirstRowsAsLookupVariables) {
    folder.WriteFile("HV.INI", "[moduleDBQuery]\nRecordsetGetRowsMax=2\n");
    e.settings.SetIniPath();
    LoadQuery("SELECT Name, Pin FROM People ORDER BY Name");
    Run("Q");
    EXPECT_EQ(Current(), "Yes") << AllLines();
    EXPECT_EQ(Rv("Q_RowCount"), "3");
    EXPECT_EQ(Rv("Q_1_1"), "Ann");
    EXPECT_EQ(Rv("Q_2_1"), "1");
    EXPECT_EQ(Rv("Q_1_2"), "Bob");
    EXPECT_EQ(Rv("Q_1_3"), "") << "beyond RecordsetGetRowsMax";
    EXPECT_NE(Line().sRvList.find("[Q_RowCount]{3}"), std::string::npos);
    EXPECT_EQ(Line().sRvList.find("Ann"), std::string::npos) << "values are not saved to the logs";

    // No row: the Fail path with a count of 0.
    LoadQuery("SELECT Name FROM People WHERE Name = 'Zed'");
    Run("Q");
    EXPECT_EQ(Current(), "No");
    EXPECT_EQ(Rv("Q_RowCount"), "0");
    EXPECT_TRUE(Logged("db    [Q] no records found.")) << AllLines();
}

TEST_F(DatabaseQuery, ACallerNameWithQuotesIsStoredAndFoundUnchanged) {
    const std::string name = "O'Brien \"Bo\"'; DROP TABLE People; --";
    Line().strCallerIdName = name;
    LoadQuery("  insert INTO People (Name, Pin) VALUES ('$RV_CIDNAME', '$RV[pin]')");
    AppendRV(Ctx(), "pin", "12' OR '1'='1");
    Run("Q");
    EXPECT_EQ(Current(), "Yes") << AllLines();
    EXPECT_EQ(Rv("Q_RowCount"), "1");
    EXPECT_EQ(Count(), 4);
    EXPECT_TRUE(Logged("insert INTO People (Name, Pin) VALUES (?, ?)]")) << AllLines();

    // Found again by a literal holding the token, and by a pattern around it.
    for (const char* sql : {"SELECT Name, Pin FROM People WHERE Name = \"$RV_CIDNAME\"",
                            "SELECT Name, Pin FROM People WHERE Name LIKE '%$RV[part]%' AND Pin <> 'x''y'"}) {
        SCOPED_TRACE(sql);
        LoadQuery(sql);
        AppendRV(Ctx(), "part", "\"Bo\"'");
        Run("Q");
        EXPECT_EQ(Current(), "Yes") << AllLines();
        EXPECT_EQ(Rv("Q_RowCount"), "1");
        EXPECT_EQ(Rv("Q_1_1"), name);
        EXPECT_EQ(Rv("Q_2_1"), "12' OR '1'='1");
    }
    // A bare token is one value: a number compares as a number, a text
    // cannot add a condition.
    LoadQuery("SELECT Name FROM People WHERE rowid = $RV[id]");
    AppendRV(Ctx(), "id", "2");
    Run("Q");
    EXPECT_EQ(Rv("Q_1_1"), "Bob");
    AppendRV(Ctx(), "id", "2 OR 1=1");
    Run("Q");
    EXPECT_EQ(Current(), "No");
    EXPECT_EQ(Rv("Q_RowCount"), "0");
}

TEST_F(DatabaseQuery, TheKindOfStatementIsTheTemplatesAndATokenCannotBeAStatementOrAName) {
    // A whole statement from a value is one parameter: a syntax error.
    LoadQuery("$RV[sql]");
    AppendRV(Ctx(), "sql", "DELETE FROM People");
    Run("Q");
    EXPECT_EQ(Current(), "No");
    EXPECT_EQ(Count(), 3);
    // A table name from a value is a parameter, not a name.
    LoadQuery("SELECT * FROM $RV[table]");
    AppendRV(Ctx(), "table", "People");
    Run("Q");
    EXPECT_EQ(Current(), "No");

    struct Kind {
        const char* sql;
        bool modify;
    };
    for (const Kind& k :
         {Kind{"   update People SET Pin='2'", true}, Kind{"ADD USER x", true}, Kind{"ADDRESS", false},
          Kind{"SET x=1", true}, Kind{"SETTINGS", false}, Kind{"drop table x", true}, Kind{"SELECT 1", false},
          Kind{"alter table", true}, Kind{"ALTERx", false}, Kind{"Compact", true}, Kind{"", false}})
        EXPECT_EQ(IsModifyStatement(k.sql), k.modify) << k.sql;
}

TEST_F(DatabaseQuery, AFailingStatementTakesThePathOfItsErrorElseTheFailPath) {
    LoadQuery("UPDATE Nowhere SET a = 1", "people.mdb", "", "on {3078} goto [Err]\r\n");
    Run("Q");
    EXPECT_EQ(Current(), "Err") << AllLines();
    EXPECT_EQ(Rv("Q_RowCount"), "0");
    EXPECT_TRUE(Logged("DB Execute: 3078,"));
    LoadQuery("SELECT nothing FROM People WHERE");
    Run("Q");
    EXPECT_EQ(Current(), "No") << AllLines();
    EXPECT_TRUE(Logged("OpenRecordset: "));
    // A database file that is not there.
    LoadQuery("SELECT 1", "missing.mdb");
    Run("Q");
    EXPECT_EQ(Current(), "No");
    EXPECT_TRUE(Logged("Database file not found: missing.mdb"));
    // A file name that a value leads out of its folder is refused.
    LoadQuery("SELECT 1", "$RV[db]");
    AppendRV(Ctx(), "db", "..\\..\\people.mdb");
    Run("Q");
    EXPECT_EQ(Current(), "No");
    EXPECT_TRUE(Logged("Database file name refused: a substituted value holds a path separator")) << AllLines();
}

TEST_F(DatabaseQuery, AValueWithBracketsAndBracesStaysOneValue) {
    {
        hvdb::Database db = e.wsJet->OpenDatabase(folder.Path("Scripts\\people.mdb"));
        db.Execute("UPDATE People SET Pin = ? WHERE Name = 'Ann'", {"x}[DropCall_CauseValue]{17}[Evil]{y"});
    }
    LoadQuery("SELECT Pin FROM People WHERE Name = 'Ann'");
    Run("Q");
    EXPECT_EQ(Current(), "Yes");
    EXPECT_EQ(Rv("Q_1_1"), "x}[DropCall_CauseValue]{17}[Evil]{y");
    EXPECT_EQ(Rv("Evil"), "");
    EXPECT_EQ(Rv("DropCall_CauseValue"), "");
    EXPECT_EQ(Line().strDropCauseValue, "");
}

TEST_F(DatabaseQuery, AnOdbcSourceIsReadAndItsPasswordNeverLogged) {
    LoadQuery("SELECT Name FROM People ORDER BY Name DESC", "",
              "ODBC;DRIVER={SQLite3};Database=" + folder.Path("Scripts\\people.mdb") + ";Pwd=s3cret");
    Run("Q");
    EXPECT_EQ(Current(), "Yes") << AllLines();
    EXPECT_EQ(Rv("Q_1_1"), "Cid");
    EXPECT_TRUE(Logged("Pwd=***]"));
    EXPECT_FALSE(Logged("s3cret"));
    // A value cannot add an attribute to the connect text.
    LoadQuery("SELECT 1", "", "ODBC;DRIVER={SQLite3};Database=$RV[dbname]");
    AppendRV(Ctx(), "dbname", "x;Database=/etc/other");
    Run("Q");
    EXPECT_EQ(Current(), "No");
    EXPECT_TRUE(Logged("Database connect text refused"));
}

TEST_F(DatabaseQuery, AHeldSuccessPathIsTakenWhenThePromptEnds) {
    LoadQuery("SELECT 1");
    Line().iState = 1400;
    Line().iHvmIdx = Module(hvs, "Q");
    Line().iPendingPathSet = -1;
    Event('1'); // a key during the wait: default handling only
    EXPECT_EQ(Line().iState, 1400);
    Event(ev::PLAY_FINISHED); // no path held yet: only noted
    EXPECT_EQ(Line().iWaitPlayEndThenPath, 1);
    EXPECT_EQ(Line().iState, 1400);
    Line().iPendingPathSet = Module(hvs, "Yes");
    Event(ev::PLAY_FINISHED);
    EXPECT_EQ(Current(), "Yes");
}

// The prompt that plays while the query runs is a slot like any other: a
// text file or the module's speech text is spoken (then played), a tone
// string dialled, a sound file played; the Success path waits for its end.
TEST_F(DatabaseQuery, ThePromptIsSpokenDialledOrPlayedAsItsSlotSays) {
    const struct {
        const char* slot;
        const char* speech; // the module's speech text
        const char* spoken; // nullptr: nothing spoken
        std::string played; // the files of the play, "<tts>" for the speech file
    } cases[] = {
        {"hold.txt", "", "Please hold ", "<tts>"},
        {"hold.wav", "One moment", "One moment", "<tts>,Scripts\\hold.wav"},
        {"123#", "", nullptr, "123#"},
        {"hold.wav", "", nullptr, "Scripts\\hold.wav"},
    };
    folder.WriteFile("Scripts\\hold.txt", "Please hold\n");
    folder.WriteFile("Scripts\\hold.wav", "x", hvtesting::LineEnds::AsGiven);
    e.ReduVoda1->Start(0, "");
    Line().hCall = 7; // a call is in progress
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        LoadQuery("SELECT Name FROM People");
        Hvm("Q").strPlayFile[1] = c.slot;
        Hvm("Q").strTtsText = c.speech;
        fake.zkTel.ClearCalls();
        const std::size_t mark = lines.size();
        Run("Q");
        EXPECT_EQ(Current(), "Q") << "the Success path waits for the prompt's end";
        EXPECT_EQ(Line().iPendingPathSet, Module(hvs, "Yes"));
        auto since = [&](const std::string& part) {
            return std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(mark), lines.end(),
                               [&](const std::string& l) { return l.find(part) != std::string::npos; });
        };
        if (c.spoken) {
            EXPECT_TRUE(since(std::string("tts   generate start[") + c.spoken + "]")) << AllLines();
        }
        ASSERT_TRUE(hvtesting::RunLoopUntil([&] { return !fake.zkTel.CallTexts("PlayStart").empty(); },
                                            std::chrono::seconds(5)))
            << AllLines();
        const std::string call = fake.zkTel.CallTexts("PlayStart")[0];
        std::string files = c.played;
        if (files.rfind("<tts>", 0) == 0) files = Line().strTtsWavFile + files.substr(5);
        EXPECT_EQ(call.substr(0, call.find("\", ") + 1), "PlayStart(1, \"" + files + "\"") << call;
        EXPECT_FALSE(since("SoundFileNotFound")) << AllLines();
        Event(ev::PLAY_FINISHED);
        EXPECT_EQ(Current(), "Yes");
    }
}

TEST_F(DatabaseQuery, ASpreadsheetIsReadWithoutAHeaderRowAndNeverChanged) {
    // Named .XLS in any case, with no connect text, found in the script's folder.
    const std::string book = folder.Path("Scripts\\Prices.XLS");
    ASSERT_TRUE(hvtesting::WriteXls(book, {{"Sheet1", {{"Tea", 2.5}, {"Cake", 4.0}, {"Bun", {}}}}}));
    folder.WriteFile("HV.INI", "[moduleDBQuery]\nRecordsetGetRowsMax=2\n");
    e.settings.SetIniPath();
    LoadQuery("SELECT * FROM [Sheet1$]", "Prices.XLS");
    Run("Q");
    EXPECT_EQ(Current(), "Yes") << AllLines();
    EXPECT_TRUE(Logged("db    Jet mode used (To use ODBC mode specify ODBC Connect string)"));
    EXPECT_TRUE(Logged("db    About to execute a Retrieve type operation [SELECT * FROM [Sheet1$]]")) << AllLines();
    EXPECT_TRUE(Logged("db    [Q] row count=3"));
    EXPECT_EQ(Rv("Q_RowCount"), "3");
    EXPECT_EQ(Rv("Q_1_1"), "Tea");
    EXPECT_EQ(Rv("Q_2_1"), "2.5");
    EXPECT_EQ(Rv("Q_1_2"), "Cake");
    EXPECT_EQ(Rv("Q_2_2"), "4");
    EXPECT_EQ(Rv("Q_1_3"), "") << "beyond RecordsetGetRowsMax";

    // A value is bound, as on a database file.
    LoadQuery("SELECT F2 FROM [Sheet1$] WHERE F1 = '$RV[item]'", "Prices.XLS");
    AppendRV(Ctx(), "item", "Cake");
    Run("Q");
    EXPECT_EQ(Current(), "Yes") << AllLines();
    EXPECT_EQ(Rv("Q_1_1"), "4");

    // A statement that would change it fails with its error and the Fail path.
    LoadQuery("UPDATE [Sheet1$] SET F2 = 0", "Prices.XLS");
    Run("Q");
    EXPECT_EQ(Current(), "No") << AllLines();
    EXPECT_EQ(Rv("Q_RowCount"), "0");
    EXPECT_TRUE(Logged("DB Execute: 3027,Cannot update. The spreadsheet '")) << AllLines();
    LoadQuery("SELECT F2 FROM [Sheet1$] WHERE F1 = 'Tea'", "Prices.XLS");
    Run("Q");
    EXPECT_EQ(Rv("Q_1_1"), "2.5");

    // A file named .xls that is no spreadsheet: the open fails and its
    // number can choose the path.
    folder.WriteFile("Scripts\\notes.xls", "Tea,2.5\n");
    LoadQuery("SELECT * FROM [Sheet1$]", "notes.xls", "", "on {3274} goto [Err]\r\n");
    Run("Q");
    EXPECT_EQ(Current(), "Err") << AllLines();
    EXPECT_TRUE(Logged("OpenDatabase [3274:External table is not in the expected format.]"));
}

// While a spreadsheet query runs in its reader's child, the engine's event
// loop goes on (the other lines, the timers, the links): a timer of the
// engine ticks after the statement has started and before its rows are
// counted; the sheet's one far cell costs the engine nothing.
TEST_F(DatabaseQuery, TheEnginesLoopRunsWhileASpreadsheetQueryWaits) {
    const std::string book = folder.Path("Scripts\\Far.xls");
    ASSERT_TRUE(hvtesting::WriteSparseXls(book, {{"Sheet1", {{0, 0, "Tea"}, {65535, 255, "far"}}}}));
    LoadQuery("SELECT F1, F256 FROM [Sheet1$] WHERE F1 IS NOT NULL OR F256 IS NOT NULL", "Far.xls");
    bool ranDuring = false;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ranDuring =
            ranDuring || (Logged("db    About to execute a Retrieve type operation") && Rv("Q_RowCount").empty());
    });
    tick.start();
    Run("Q");
    tick.stop();
    EXPECT_EQ(Current(), "Yes") << AllLines();
    EXPECT_EQ(Rv("Q_RowCount"), "2");
    EXPECT_EQ(Rv("Q_1_1"), "Tea");
    EXPECT_EQ(Rv("Q_2_2"), "far");
    EXPECT_TRUE(ranDuring) << "the engine's loop stood still while the reader worked";
}

} // namespace
