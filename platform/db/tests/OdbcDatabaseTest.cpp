#include "DbTestSupport.h"

namespace {

using hvdb::Database;
using hvdb::DbError;
using hvdb::Value;
using hvdbtest::expectDbError;

class OdbcTest : public ::testing::Test {
protected:
    void SetUp() override { ws = engine.CreateWorkspace("", "admin", "", hvdb::dbUseODBC); }

    std::string connectText() const {
        return "ODBC;DRIVER={SQLite3};Database=" + dir.path("dial.db") + ";UID=ivr;PWD=pa55";
    }

    hvdbtest::TempDir dir;
    hvdb::DBEngine engine;
    hvdb::Workspace ws;
};

TEST_F(OdbcTest, RoundTripThroughTheDriver) {
    Database db = ws.OpenDatabase("", hvdb::dbDriverCompleteRequired, false, connectText());
    EXPECT_TRUE(db.IsOdbc());
    EXPECT_EQ(db.Connect(), "ODBC;DRIVER={SQLite3};Database=" + dir.path("dial.db") + ";UID=ivr;PWD=***");

    db.Execute("CREATE TABLE CallQue (ID INTEGER PRIMARY KEY, PhoneNumber TEXT, ActivateTime INTEGER, Ratio REAL)");
    const std::vector<std::string> numbers = {"555-0100", "'; DROP TABLE CallQue; --", "O'Hara \"x\"", "",
                                              std::string(5000, 'n')};
    for (const std::string& n : numbers) {
        db.Execute("INSERT INTO CallQue (PhoneNumber, ActivateTime, Ratio) VALUES (?, ?, ?)",
                   {n, Value(2501231405LL), Value(0.5)});
        EXPECT_EQ(db.RecordsAffected(), 1);
    }
    db.Execute("INSERT INTO CallQue (PhoneNumber, ActivateTime) VALUES (?, ?)", {Value(), 0});

    hvdb::Recordset rs = db.OpenRecordset("SELECT ID, PhoneNumber, ActivateTime, Ratio FROM CallQue ORDER BY ID");
    rs.MoveLast();
    ASSERT_EQ(rs.RecordCount(), static_cast<long>(numbers.size() + 1));
    EXPECT_TRUE(rs.Field("PhoneNumber").isNull());
    rs.MoveFirst();
    const hvdb::RowArray rows = rs.GetRows(static_cast<long>(numbers.size()));
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        EXPECT_EQ(rows[1][i].toText(), numbers[i]);
        EXPECT_EQ(rows[2][i].toInt64(), 2501231405LL);
        EXPECT_EQ(rows[3][i].toDouble(), 0.5);
    }
    EXPECT_FALSE(rs.Eof());

    hvdb::QueryDef q =
        db.CreateQueryDef("", "SELECT count(*) FROM CallQue WHERE ActivateTime <= :now AND PhoneNumber <> :skip");
    q.SetParameter("now", Value(2501231405LL));
    q.SetParameter("skip", "555-0100");
    EXPECT_EQ(q.OpenRecordset().Field(0).toInt64(), static_cast<long long>(numbers.size() - 1));
    EXPECT_EQ(db.TableNames(), (std::vector<std::string>{"CallQue"}));
    ws.Close();
    EXPECT_EQ(expectDbError([&] { q.Execute(); }).number(), hvdb::kErrObjectClosed);

    // The same file through a Jet workspace and an ODBC connect text.
    hvdb::Workspace jet = engine.CreateWorkspace("", "admin", "", hvdb::dbUseJet);
    Database viaJet = jet.OpenDatabase("", 0, false, connectText());
    EXPECT_TRUE(viaJet.IsOdbc());
    EXPECT_EQ(viaJet.OpenRecordset("SELECT * FROM CallQue").RecordCount(), static_cast<long>(numbers.size() + 1));
    jet.Close();
}

TEST_F(OdbcTest, DriverFailuresCarryTheDriverReport) {
    Database db = ws.OpenDatabase("", hvdb::dbDriverCompleteRequired, false, connectText());
    const DbError e = expectDbError([&] { db.OpenRecordset("SELECT * FROM nosuch"); });
    EXPECT_EQ(e.number(), hvdb::kErrOdbcCallFailed);
    EXPECT_EQ(e.description(), "ODBC--call failed.");
    ASSERT_GE(e.errors().size(), 2u);
    EXPECT_NE(e.errors().front().description.find("nosuch"), std::string::npos);
    EXPECT_EQ(e.errors().front().source, "ODBC.Database");
    EXPECT_EQ(engine.Errors().size(), e.errors().size());
    EXPECT_EQ(expectDbError([&] { db.OpenRecordset("SELECT * FROM sqlite_master WHERE name = ?"); }).number(),
              hvdb::kErrTooFewParameters);
}

struct ConnectCase {
    const char* label;
    std::string connect;
    const char* dsn;
};

class OdbcConnectFailure : public OdbcTest, public ::testing::WithParamInterface<ConnectCase> {};

TEST_P(OdbcConnectFailure, IsReportedWithoutThePassword) {
    const std::string secret = "Zq9-s3cret";
    hvdb::Workspace w = engine.CreateWorkspace("", "ivr", secret, hvdb::dbUseODBC);
    const DbError e =
        expectDbError([&] { w.OpenDatabase("", hvdb::dbDriverCompleteRequired, false, GetParam().connect); });
    EXPECT_EQ(e.number(), hvdb::kErrOdbcConnectionFailed);
    EXPECT_EQ(e.description(), std::string("ODBC--connection to '") + GetParam().dsn + "' failed.");
    EXPECT_GE(e.errors().size(), 2u) << "the driver manager's report comes first";
    for (const auto& chain : {e.errors(), engine.Errors()}) {
        for (const hvdb::ErrorInfo& r : chain) {
            EXPECT_EQ(r.description.find(secret), std::string::npos) << r.description;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Db, OdbcConnectFailure,
    ::testing::Values(
        ConnectCase{"unknownDsn", "ODBC;DSN=HvNoSuchSource;UID=ivr;PWD=Zq9-s3cret", "HvNoSuchSource"},
        ConnectCase{"unknownDriver", "ODBC;DRIVER={HvNoSuchDriver};PWD={Zq9-s3cret}", "HvNoSuchDriver"},
        ConnectCase{"pathHoldsSecret", "ODBC;DRIVER={SQLite3};Database=/nonexistent/Zq9-s3cret/x.db;PWD=Zq9-s3cret",
                    "SQLite3"},
        ConnectCase{"workspacePassword", "ODBC;DRIVER={SQLite3};Database=/nonexistent/Zq9-s3cret/x.db", "SQLite3"}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
