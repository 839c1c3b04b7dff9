#include "DbTestSupport.h"

#include <fstream>

namespace {

using hvdb::Database;
using hvdb::DBEngine;
using hvdb::DbError;
using hvdb::Value;
using hvdb::Workspace;
using hvdbtest::expectDbError;

class JetTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.SetLockWaitMs(0);
        ws = engine.CreateWorkspace("", "admin", "", hvdb::dbUseJet);
        file = dir.path("Queue.mdb");
    }

    // A database with the table t and its row 1.
    Database makeDb() {
        Database db = ws.CreateDatabase(file, ";LANGID=0x0409;CP=1252;COUNTRY=0");
        db.Execute("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT NOT NULL, n INTEGER)", hvdb::dbFailOnError);
        db.Execute("INSERT INTO t (id, name, n) VALUES (1, 'one', 10)", hvdb::dbFailOnError);
        return db;
    }

    long countRows(Database& db, const std::string& table) {
        hvdb::Recordset rs = db.OpenRecordset("SELECT count(*) AS c FROM " + table);
        return static_cast<long>(rs.Field("c").toInt64());
    }

    hvdbtest::TempDir dir;
    DBEngine engine;
    Workspace ws;
    std::string file;
};

// ---- Workspaces -------------------------------------------------------------------

TEST_F(JetTest, WorkspacesAreCreatedAndClosedWithTheirDatabases) {
    EXPECT_EQ(ws.Name(), "");
    EXPECT_EQ(ws.UserName(), "admin");
    EXPECT_EQ(ws.Type(), hvdb::dbUseJet);
    Workspace named = engine.CreateWorkspace("", "clerk", "pw", hvdb::dbUseJet);
    EXPECT_EQ(named.UserName(), "clerk");
    Workspace odbc = engine.CreateWorkspace("", "admin", "", hvdb::dbUseODBC);
    EXPECT_EQ(odbc.Type(), hvdb::dbUseODBC);
    EXPECT_EQ(expectDbError([&] { engine.CreateWorkspace("", "admin", "", 7); }).number(), hvdb::kErrInvalidArgument);

    Database db = makeDb();
    hvdb::Recordset rs = db.OpenRecordset("SELECT * FROM t");
    ws.Close();
    EXPECT_EQ(expectDbError([&] { db.Execute("DELETE FROM t"); }).number(), hvdb::kErrObjectClosed);
    EXPECT_EQ(expectDbError([&] { rs.MoveFirst(); }).number(), hvdb::kErrObjectClosed);
    EXPECT_EQ(expectDbError([&] { ws.OpenDatabase(file); }).number(), hvdb::kErrObjectClosed);
    EXPECT_NO_THROW(ws.Close());
    EXPECT_NO_THROW(db.Close());

    Workspace unset;
    EXPECT_EQ(expectDbError([&] { unset.OpenDatabase(file); }).number(), hvdb::kErrObjectClosed);
    Database unsetDb;
    EXPECT_EQ(expectDbError([&] { unsetDb.Execute("SELECT 1"); }).number(), hvdb::kErrObjectClosed);

    // The file stays usable after its workspace closed.
    Workspace again = engine.CreateWorkspace("", "admin", "", hvdb::dbUseJet);
    Database reopened = again.OpenDatabase(file);
    EXPECT_EQ(countRows(reopened, "t"), 1);
    again.Close();
}

// ---- Files ---------------------------------------------------------------------------

TEST_F(JetTest, OpensOnlyExistingDatabaseFiles) {
    const DbError missing = expectDbError([&] { ws.OpenDatabase(file); });
    EXPECT_EQ(missing.number(), hvdb::kErrFileNotFound);
    EXPECT_EQ(missing.description(), "Could not find file '" + file + "'.");
    EXPECT_FALSE(std::filesystem::exists(file)) << "opening never creates the file";
    ASSERT_FALSE(engine.Errors().empty());
    EXPECT_EQ(engine.Errors().back().number, hvdb::kErrFileNotFound);
    EXPECT_EQ(engine.Errors().back().source, "DAO.Workspace");

    makeDb().Close();
    EXPECT_EQ(expectDbError([&] { ws.CreateDatabase(file); }).number(), hvdb::kErrDatabaseExists);
    EXPECT_NO_THROW(ws.OpenDatabase(file, 0, false, ";PWD=anything").Close());
    // A database file is no spreadsheet; a file type without a reader is unknown.
    EXPECT_EQ(expectDbError([&] { ws.OpenDatabase(file, 0, false, "Excel 8.0;HDR=NO"); }).number(),
              hvdb::kErrExternalTableFormat);
    EXPECT_EQ(expectDbError([&] { ws.OpenDatabase(file, 0, false, "Paradox 5.x;"); }).number(),
              hvdb::kErrInstallableIsam);

    const std::string text = dir.path("notes.mdb");
    std::ofstream(text) << "This is not a database file, just some text long enough to be read as a header.\n";
    EXPECT_EQ(expectDbError([&] { ws.OpenDatabase(text); }).number(), hvdb::kErrUnrecognizedFormat);

    EXPECT_EQ(expectDbError([&] { ws.CreateDatabase(dir.path("no/such/folder/x.mdb")); }).number(),
              hvdb::kErrInvalidPath);
}

TEST_F(JetTest, ReadOnlyAndExclusiveOpens) {
    makeDb().Close();
    Database ro = ws.OpenDatabase(file, 0, true);
    EXPECT_EQ(countRows(ro, "t"), 1);
    EXPECT_EQ(expectDbError([&] { ro.Execute("DELETE FROM t"); }).number(), hvdb::kErrReadOnly);
    ro.Close();

    Database mine = ws.OpenDatabase(file, 1);
    Workspace other = engine.CreateWorkspace("", "admin", "", hvdb::dbUseJet);
    EXPECT_EQ(expectDbError([&] { other.OpenDatabase(file); }).number(), hvdb::kErrFileInUse);
    mine.Close();
    EXPECT_NO_THROW(other.OpenDatabase(file).Close());
}

// ---- Values --------------------------------------------------------------------------

TEST_F(JetTest, BoundValuesArriveUnchanged) {
    Database db = ws.CreateDatabase(file);
    db.Execute("CREATE TABLE MsgQue (ID INTEGER PRIMARY KEY AUTOINCREMENT, Body TEXT, SendTime INTEGER, Ratio REAL)");
    const std::vector<Value> bodies = {
        Value("O'Brien"), Value("'; DROP TABLE MsgQue; --"), Value("\"double\" and ''two''"),
        Value(""),        Value("line 1\r\nline 2"),         Value(std::string("8-bit \xe6\xf8\xe5 and a \0 zero", 23)),
        Value()};
    for (const Value& body : bodies) {
        db.Execute("INSERT INTO MsgQue (Body, SendTime, Ratio) VALUES (?, ?, ?)",
                   {body, Value(2501231405LL), Value(0.25)}, hvdb::dbFailOnError);
        EXPECT_EQ(db.RecordsAffected(), 1);
    }
    EXPECT_EQ(db.TableNames(), (std::vector<std::string>{"MsgQue"}));

    hvdb::Recordset rs = db.OpenRecordset("SELECT ID, Body, SendTime, Ratio FROM MsgQue ORDER BY ID");
    ASSERT_EQ(rs.RecordCount(), static_cast<long>(bodies.size()));
    for (const Value& body : bodies) {
        ASSERT_FALSE(rs.Eof());
        EXPECT_EQ(rs.Field("Body"), body);
        EXPECT_EQ(rs.Field("SendTime").toInt64(), 2501231405LL) << "ten-digit times need 64 bits";
        EXPECT_EQ(rs.Field(3).toDouble(), 0.25);
        rs.MoveNext();
    }
    EXPECT_TRUE(rs.Eof());
}

// ---- Record sets ---------------------------------------------------------------------

TEST_F(JetTest, SnapshotNavigationAndGetRows) {
    Database db = makeDb();
    db.Execute("INSERT INTO t (id, name, n) VALUES (?, ?, ?)", {2, "two", 20});
    db.Execute("INSERT INTO t (id, name, n) VALUES (?, ?, ?)", {3, "three", Value()});

    hvdb::Recordset rs = db.OpenRecordset("SELECT id, name, n FROM t ORDER BY id");
    EXPECT_FALSE(rs.Bof());
    EXPECT_FALSE(rs.Eof());
    rs.MoveLast();
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(rs.Field("NAME").toText(), "three") << "field names in any case";
    EXPECT_TRUE(rs.Field("n").isNull());
    rs.MoveFirst();
    EXPECT_EQ(rs.FieldCount(), 3);
    EXPECT_EQ(rs.FieldName(1), "name");
    EXPECT_EQ(expectDbError([&] { rs.Field("nope"); }).number(), hvdb::kErrItemNotFound);
    EXPECT_EQ(expectDbError([&] { rs.Field(3); }).number(), hvdb::kErrItemNotFound);

    const hvdb::RowArray first = rs.GetRows(2);
    ASSERT_EQ(first.size(), 3u) << "one entry per field";
    EXPECT_EQ(first[0], (std::vector<Value>{1, 2}));
    EXPECT_EQ(first[1], (std::vector<Value>{"one", "two"}));
    EXPECT_EQ(rs.Field("id").toInt64(), 3) << "GetRows moves past the rows it returns";
    const hvdb::RowArray rest = rs.GetRows(99);
    EXPECT_EQ(rest[1], (std::vector<Value>{"three"}));
    EXPECT_TRUE(rs.Eof());
    EXPECT_TRUE(rs.GetRows(5)[0].empty());
    EXPECT_EQ(expectDbError([&] { rs.MoveNext(); }).number(), hvdb::kErrNoCurrentRecord);

    rs.MoveFirst();
    rs.MovePrevious();
    EXPECT_TRUE(rs.Bof());
    EXPECT_EQ(rs.GetRows(-1)[0].size(), 3u) << "a negative count takes every row";

    rs.Close();
    EXPECT_EQ(expectDbError([&] { rs.RecordCount(); }).number(), hvdb::kErrObjectClosed);
}

TEST_F(JetTest, EmptySnapshotHasNoCurrentRecord) {
    Database db = makeDb();
    hvdb::Recordset rs = db.OpenRecordset("SELECT * FROM t WHERE id > 100");
    EXPECT_TRUE(rs.Bof());
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(rs.RecordCount(), 0);
    const DbError e = expectDbError([&] { rs.MoveLast(); });
    EXPECT_EQ(e.number(), hvdb::kErrNoCurrentRecord);
    EXPECT_EQ(e.description(), "No current record.");
    EXPECT_EQ(e.source(), "DAO.Recordset");
    EXPECT_EQ(expectDbError([&] { rs.Field(0); }).number(), hvdb::kErrNoCurrentRecord);
    EXPECT_EQ(rs.GetRows(10).size(), 3u);
    EXPECT_TRUE(rs.GetRows(10)[0].empty());
}

// ---- Errors -------------------------------------------------------------------------------

struct ErrorCase {
    const char* label;
    const char* sql;
    bool execute; // Execute, else OpenRecordset
    long number;
    const char* description; // "" = not checked
};

class JetErrors : public JetTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(JetErrors, MapToEngineNumbers) {
    const ErrorCase& c = GetParam();
    Database db = makeDb();
    const DbError e = expectDbError([&] {
        if (c.execute) {
            db.Execute(c.sql, hvdb::dbFailOnError);
        } else {
            db.OpenRecordset(c.sql);
        }
    });
    EXPECT_EQ(e.number(), c.number) << e.description();
    if (*c.description != '\0') {
        EXPECT_EQ(e.description(), c.description);
    }
    EXPECT_EQ(e.source(), "DAO.Database");
    ASSERT_FALSE(engine.Errors().empty());
    EXPECT_EQ(engine.Errors().back().number, c.number);
    // A failing statement changes nothing.
    EXPECT_EQ(countRows(db, "t"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Jet, JetErrors,
    ::testing::Values(
        ErrorCase{"missingTable", "SELECT * FROM nosuch", false, hvdb::kErrInputTableNotFound,
                  "Cannot find the input table or query 'nosuch'."},
        ErrorCase{"missingTableInsert", "INSERT INTO nosuch VALUES (1)", true, hvdb::kErrInputTableNotFound, ""},
        ErrorCase{"missingColumn", "SELECT nosuchcol FROM t", false, hvdb::kErrTooFewParameters,
                  "Too few parameters. Expected 1."},
        ErrorCase{"missingColumnInUpdate", "UPDATE t SET name = 'x' WHERE nosuch = 1", true, hvdb::kErrTooFewParameters,
                  ""},
        ErrorCase{"unboundMarker", "SELECT * FROM t WHERE id = ? AND n = ?", false, hvdb::kErrTooFewParameters,
                  "Too few parameters. Expected 2."},
        ErrorCase{"syntaxSelect", "SELECT * FORM t", false, hvdb::kErrSyntaxInExpression, ""},
        ErrorCase{"syntaxDelete", "DELETE FROM t WHERE id = = 1", true, hvdb::kErrSyntaxInExpression, ""},
        ErrorCase{"syntaxInsert", "INSERT INTO t (id, name VALUES (2, 'x')", true, hvdb::kErrSyntaxInInsert,
                  "Syntax error in INSERT INTO statement."},
        ErrorCase{"syntaxUpdate", "UPDATE t SET WHERE id = 1", true, hvdb::kErrSyntaxInUpdate, ""},
        ErrorCase{"syntaxCreate", "CREATE TABLE x (a TEXT,)", true, hvdb::kErrSyntaxInCreateTable, ""},
        ErrorCase{"notAStatement", "SELCT * FROM t", false, hvdb::kErrInvalidSqlStatement, ""},
        ErrorCase{"emptyStatement", "   ", true, hvdb::kErrInvalidSqlStatement, ""},
        ErrorCase{"duplicateKey", "INSERT INTO t (id, name) VALUES (1, 'again')", true, hvdb::kErrDuplicateValue, ""},
        ErrorCase{"nullInRequired", "INSERT INTO t (id) VALUES (9)", true, hvdb::kErrNullNotAllowed,
                  "The field 't.name' cannot hold a null value."},
        ErrorCase{"unknownInsertField", "INSERT INTO t (id, name, bogus) VALUES (9, 'x', 1)", true,
                  hvdb::kErrUnknownFieldInInsert, ""},
        ErrorCase{"tableExists", "CREATE TABLE t (x TEXT)", true, hvdb::kErrTableExists, "Table 't' already exists."},
        ErrorCase{"dropMissing", "DROP TABLE nosuch", true, hvdb::kErrTableDoesNotExist, ""},
        ErrorCase{"secondStatement", "DELETE FROM t WHERE id = 5; DELETE FROM t", true, hvdb::kErrCharactersAfterEnd,
                  ""},
        ErrorCase{"executeSelect", "SELECT * FROM t", true, hvdb::kErrCannotExecuteSelect, ""},
        ErrorCase{"recordsetOfDelete", "DELETE FROM t", false, hvdb::kErrInvalidOperation, ""},
        ErrorCase{"undefinedFunction", "SELECT Nz(name, '') FROM t", false, hvdb::kErrUndefinedFunction, ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(JetTest, TrailingSemicolonAndCommentAreOneStatement) {
    Database db = makeDb();
    EXPECT_NO_THROW(db.Execute("DELETE FROM t WHERE id = 7;  -- nothing to delete\n"));
    EXPECT_EQ(db.RecordsAffected(), 0);
    EXPECT_NO_THROW(db.OpenRecordset("SELECT * FROM t;"));
}

// ---- Query definitions -----------------------------------------------------------------------

TEST_F(JetTest, QueryDefBindsNamedParameters) {
    Database db = ws.CreateDatabase(file);
    db.Execute("CREATE TABLE MsgQue (ID INTEGER PRIMARY KEY, SendTime INTEGER, SendRetriesLeft INTEGER, Note TEXT)");
    hvdb::QueryDef ins = db.CreateQueryDef("",
                                           "INSERT INTO MsgQue (SendTime, SendRetriesLeft, Note) VALUES "
                                           "(:SendTime, :Retries, :Note || ':Note')");
    EXPECT_EQ(ins.ParameterNames(), (std::vector<std::string>{"SendTime", "Retries", "Note"}));
    const struct {
        long long sendTime;
        int retries;
        const char* note;
    } rows[] = {{0, 3, "now"}, {2501231405LL, 0, "later"}, {2401010000LL, -1, "spent"}, {2401010000LL, 2, "due"}};
    for (const auto& r : rows) {
        ins.SetParameter("sendtime", Value(r.sendTime));
        ins.SetParameter("RETRIES", r.retries);
        ins.SetParameter("Note", r.note);
        ins.Execute(hvdb::dbFailOnError);
        EXPECT_EQ(ins.RecordsAffected(), 1);
    }

    hvdb::QueryDef due = db.CreateQueryDef(
        "", "SELECT ID, Note FROM MsgQue WHERE SendTime <= :now AND SendRetriesLeft >= :min ORDER BY ID");
    EXPECT_EQ(expectDbError([&] { due.OpenRecordset(); }).description(), "Too few parameters. Expected 2.");
    due.SetParameter("now", Value(2412311200LL));
    EXPECT_EQ(expectDbError([&] { due.OpenRecordset(); }).description(), "Too few parameters. Expected 1.");
    EXPECT_EQ(engine.Errors().back().source, "DAO.QueryDef");
    due.SetParameter("min", 0);
    hvdb::Recordset rs = due.OpenRecordset();
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.GetRows(-1)[1], (std::vector<Value>{"now:Note", "due:Note"}));

    const DbError unknown = expectDbError([&] { due.SetParameter("max", 1); });
    EXPECT_EQ(unknown.number(), hvdb::kErrItemNotFound);

    EXPECT_EQ(expectDbError([&] { db.CreateQueryDef("", "SELECT * FROM Missing WHERE a = :a"); }).number(),
              hvdb::kErrInputTableNotFound)
        << "a query definition is checked when it is made";

    db.Close();
    EXPECT_EQ(expectDbError([&] { due.OpenRecordset(); }).number(), hvdb::kErrObjectClosed);
}

TEST_F(JetTest, QueryDefRunsWithValuesInTheOrderOfItsNames) {
    Database db = ws.CreateDatabase(file);
    db.Execute("CREATE TABLE t (a INTEGER, b TEXT, c TEXT)");
    // A name used twice takes one value; values follow ParameterNames().
    hvdb::QueryDef ins = db.CreateQueryDef("", "INSERT INTO t (b, a, c) VALUES (:B, :A, :b || '!')");
    ASSERT_EQ(ins.ParameterNames(), (std::vector<std::string>{"B", "A"}));
    ins.SetParameter("A", 99); // not used by a run with its own values
    ins.Execute({Value("x"), Value(1)}, hvdb::dbFailOnError);
    ins.Execute({Value("y"), Value(2)});
    EXPECT_EQ(ins.RecordsAffected(), 1);
    EXPECT_EQ(expectDbError([&] { ins.Execute({Value("z")}); }).number(), hvdb::kErrTooFewParameters);
    EXPECT_EQ(expectDbError([&] {
                  ins.Execute({Value("z"), Value(3), Value(4)});
              }).number(),
              hvdb::kErrInvalidArgument);
    hvdb::Recordset rs = db.OpenRecordset("SELECT a, b, c FROM t ORDER BY a");
    const hvdb::RowArray rows = rs.GetRows(-1);
    EXPECT_EQ(rows[0], (std::vector<Value>{1, 2}));
    EXPECT_EQ(rows[2], (std::vector<Value>{"x!", "y!"}));
}

} // namespace
