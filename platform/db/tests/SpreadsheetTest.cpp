// Spreadsheet files opened with an "Excel" connect text: one table per
// sheet, read-only, and files that are no spreadsheet refused.
#include "DbTestSupport.h"

#include <hvtesting/Spreadsheet.h>

#include <fstream>
#include <iterator>

namespace {

using hvdb::Database;
using hvdb::DbError;
using hvdbtest::expectDbError;
using hvtesting::Sheet;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SpreadsheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ws = engine.CreateWorkspace("", "admin", "", hvdb::dbUseJet);
        file = dir.path("Book.xls");
        const std::vector<Sheet> sheets = {
            {"Sheet1", {{"Name", "Pin", "Note"}, {"Ann", 1234.0, {}}, {"Bob", 2.5, "it's \"quoted\""}}},
            {"Other", {{"x"}}}};
        ASSERT_TRUE(hvtesting::WriteXls(file, sheets));
    }

    hvdbtest::TempDir dir;
    hvdb::DBEngine engine;
    hvdb::Workspace ws;
    std::string file;
};

TEST_F(SpreadsheetTest, WithoutAHeaderRowEveryRowIsDataInColumnsF1F2) {
    Database db = ws.OpenDatabase(file, 0, false, "Excel 8.0;HDR=NO");
    hvdb::Recordset rs = db.OpenRecordset("SELECT * FROM [Sheet1$]");
    rs.MoveLast();
    EXPECT_EQ(rs.RecordCount(), 3);
    rs.MoveFirst();
    const hvdb::RowArray rows = rs.GetRows(10);
    ASSERT_EQ(rows.size(), 3u); // fields
    ASSERT_EQ(rows[0].size(), 3u); // rows
    EXPECT_EQ(rows[0][0].toText(), "Name");
    EXPECT_EQ(rows[0][1].toText(), "Ann");
    EXPECT_EQ(rows[1][1].toText(), "1234");
    EXPECT_EQ(rows[1][2].toText(), "2.5");
    EXPECT_EQ(rows[2][1].type(), hvdb::Value::Type::Null);
    EXPECT_EQ(rows[2][2].toText(), "it's \"quoted\"");

    hvdb::Recordset bob = db.OpenRecordset("SELECT F2 FROM [Sheet1$] WHERE F1 = ?", {"Bob"});
    EXPECT_DOUBLE_EQ(bob.Field("F2").toDouble(), 2.5);
    EXPECT_EQ(db.OpenRecordset("SELECT F1 FROM [Other$]").Field(0).toText(), "x");
    EXPECT_EQ(expectDbError([&] { db.OpenRecordset("SELECT * FROM [Sheet9$]"); }).number(),
              hvdb::kErrInputTableNotFound);
}

TEST_F(SpreadsheetTest, AHeaderRowNamesTheColumns) {
    for (const char* connect : {"Excel 8.0", "Excel 8.0;HDR=YES"}) {
        SCOPED_TRACE(connect);
        Database db = ws.OpenDatabase(file, 0, false, connect);
        hvdb::Recordset rs = db.OpenRecordset("SELECT Pin FROM [Sheet1$] WHERE Name = 'Ann'");
        EXPECT_EQ(rs.Field("Pin").toText(), "1234");
    }
}

TEST_F(SpreadsheetTest, NothingChangesASpreadsheet) {
    const std::string before = readAll(file);
    Database db = ws.OpenDatabase(file, 0, false, "Excel 8.0;HDR=NO");
    for (const char* sql : {"UPDATE [Sheet1$] SET F1 = 'Zed'", "DELETE FROM [Sheet1$]",
                            "INSERT INTO [Sheet1$] (F1) VALUES ('Cid')", "CREATE TABLE t (a)", "DROP TABLE [Other$]"}) {
        SCOPED_TRACE(sql);
        const DbError e = expectDbError([&] { db.Execute(sql, hvdb::dbFailOnError); });
        EXPECT_EQ(e.number(), hvdb::kErrReadOnly);
        EXPECT_EQ(e.description(), "Cannot update. The spreadsheet '" + file + "' is read-only.");
    }
    // Nor can a statement reach another file.
    const std::string other = dir.path("other.db");
    EXPECT_NE(expectDbError([&] { db.Execute("ATTACH '" + other + "' AS o"); }).number(), 0);
    EXPECT_FALSE(std::filesystem::exists(other));
    EXPECT_EQ(db.OpenRecordset("SELECT count(*) FROM [Sheet1$] WHERE F1 = 'Zed'").Field(0).toInt64(), 0);
    db.Close();
    EXPECT_EQ(readAll(file), before);
}

TEST_F(SpreadsheetTest, AFileThatIsNoSpreadsheetIsRefused) {
    const std::string fake = dir.path("fake.xls");
    std::ofstream(fake) << "Name,Pin\nAnn,1\n";
    const std::string truncated = dir.path("truncated.xls");
    std::ofstream(truncated, std::ios::binary) << readAll(file).substr(0, 1200);
    // A damaged workbook that makes the reader itself crash: only its reading
    // process ends.
    const std::string damaged = std::string(HVDB_TEST_DATA) + "/damaged.xls";
    for (const std::string& f : {fake, truncated, damaged}) {
        SCOPED_TRACE(f);
        const DbError e = expectDbError([&] { ws.OpenDatabase(f, 0, false, "Excel 8.0;HDR=NO"); });
        EXPECT_EQ(e.number(), hvdb::kErrExternalTableFormat);
        EXPECT_EQ(e.description(), "External table is not in the expected format.");
    }
    EXPECT_EQ(expectDbError([&] { ws.OpenDatabase(dir.path("none.xls"), 0, false, "Excel 8.0;HDR=NO"); }).number(),
              hvdb::kErrFileNotFound);
    // Another file type named in the connect text is still unknown.
    EXPECT_EQ(expectDbError([&] { ws.OpenDatabase(file, 0, false, "Text;HDR=NO"); }).number(),
              hvdb::kErrInstallableIsam);
}

} // namespace
