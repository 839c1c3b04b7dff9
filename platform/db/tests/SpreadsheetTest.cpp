// Spreadsheet files opened with an "Excel" connect text: one table per
// sheet, read-only, and files that are no spreadsheet refused.
#include "DbTestSupport.h"

#include <hvtesting/Spreadsheet.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <thread>

namespace {

using hvdb::Database;
using hvdb::DbError;
using hvdbtest::expectDbError;
using hvtesting::Sheet;

// This process's peak memory since the last ResetPeak, in kB.
long PeakKb() {
    std::ifstream in("/proc/self/status");
    for (std::string l; std::getline(in, l);)
        if (l.rfind("VmHWM:", 0) == 0) return std::stol(l.substr(6));
    return -1;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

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

// Sheets whose one cell stands at the last row and column a sheet can have
// are read by the cells they hold: the whole query runs in the reader's
// child, within its time and memory, and this process grows by no more than
// the rows it is given. A statement that would hand over every empty cell
// is refused.
TEST_F(SpreadsheetTest, SparseSheetsAreReadByTheCellsTheyHold) {
    for (const int sheets : {1, 3}) {
        SCOPED_TRACE(std::to_string(sheets) + " sheets");
        std::vector<hvtesting::SparseSheet> book;
        for (int i = 1; i <= sheets; ++i)
            book.push_back({"S" + std::to_string(i), {{0, 0, "first"}, {65535, 255, "last"}}});
        const std::string sparse = dir.path("Sparse" + std::to_string(sheets) + ".xls");
        ASSERT_TRUE(hvtesting::WriteSparseXls(sparse, book));
        ResetPeak();
        const long before = PeakKb();
        Database db = ws.OpenDatabase(sparse, 0, false, "Excel 8.0;HDR=NO");
        const std::string last = "[S" + std::to_string(sheets) + "$]";
        EXPECT_EQ(db.OpenRecordset("SELECT count(*) FROM " + last).Field(0).toInt64(), 65536);
        hvdb::Recordset rs =
            db.OpenRecordset("SELECT F1, F256 FROM " + last + " WHERE F1 IS NOT NULL OR F256 IS NOT NULL");
        const hvdb::RowArray rows = rs.GetRows(10);
        ASSERT_EQ(rows.size(), 2u);
        ASSERT_EQ(rows[0].size(), 2u);
        EXPECT_EQ(rows[0][0].toText(), "first");
        EXPECT_EQ(rows[1][1].toText(), "last");
        EXPECT_EQ(expectDbError([&] { db.OpenRecordset("SELECT * FROM [S1$]"); }).number(), hvdb::kErrEngine);
        EXPECT_LT(PeakKb() - before, 64 * 1024) << "kB more at the peak";
    }
}

// While the reader's child works, the wait hook runs on the thread that set
// it (at least once before the answer is read), never on another thread.
TEST_F(SpreadsheetTest, TheWaitHookRunsWhileTheReaderWorks) {
    int calls = 0;
    hvdb::SetWaitHook([&] { ++calls; });
    struct Unset {
        ~Unset() { hvdb::SetWaitHook(nullptr); }
    } unset;
    std::thread([&] {
        hvdb::DBEngine other;
        other.CreateWorkspace("", "admin", "", hvdb::dbUseJet).OpenDatabase(file, 0, false, "Excel 8.0");
    }).join();
    EXPECT_EQ(calls, 0) << "the hook ran on another thread";
    Database db = ws.OpenDatabase(file, 0, false, "Excel 8.0");
    const int opened = calls;
    EXPECT_GE(opened, 1);
    EXPECT_EQ(db.OpenRecordset("SELECT Pin FROM [Sheet1$] WHERE Name = 'Ann'").Field(0).toText(), "1234");
    EXPECT_GT(calls, opened);
}

// The reader's child runs none of this process's crash handlers (which
// write out its buffered trace lines): a workbook that crashes the reader
// leaves only the refusal.
TEST_F(SpreadsheetTest, TheReadersChildRunsNoneOfTheCallersCrashHandlers) {
    static std::string marker;
    marker = dir.path("handler-ran");
    const int fatal[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
    struct sigaction previous[std::size(fatal)];
    struct sigaction mine {};
    mine.sa_handler = [](int) {
        const int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT, 0600);
        if (fd >= 0) ::close(fd);
        ::_exit(3);
    };
    for (std::size_t i = 0; i < std::size(fatal); ++i) ::sigaction(fatal[i], &mine, &previous[i]);
    const std::string damaged = std::string(HVDB_TEST_DATA) + "/damaged.xls";
    const long number = expectDbError([&] { ws.OpenDatabase(damaged, 0, false, "Excel 8.0;HDR=NO"); }).number();
    for (std::size_t i = 0; i < std::size(fatal); ++i) ::sigaction(fatal[i], &previous[i], nullptr);
    EXPECT_EQ(number, hvdb::kErrExternalTableFormat);
    EXPECT_FALSE(std::filesystem::exists(marker)) << "the child ran the caller's crash handler";
}

} // namespace
