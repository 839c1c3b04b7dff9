// The dial-out queue database: the file a missing queue is created as, the
// rows written into it, the older layouts that are set aside, batches and the
// delete, all read back through SQLite itself.
#include <gtest/gtest.h>

#include <hvcommon/DialQueue.h>
#include <hvtesting/TempProgramFolder.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using hvcommon::CallQueRow;
using hvcommon::DialQueue;

namespace {

namespace fs = std::filesystem;

// A connection of its own, as another program would have.
class Sql {
public:
    explicit Sql(const std::string& path) { EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK); }
    ~Sql() { sqlite3_close(db_); }
    void Exec(const std::string& sql) {
        char* err = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
    }
    // Every row as texts (typeof() is asked for where a type matters).
    std::vector<std::vector<std::string>> Rows(const std::string& sql) {
        std::vector<std::vector<std::string>> out;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                row.emplace_back(t ? t : "(null)");
            }
            out.push_back(row);
        }
        sqlite3_finalize(st);
        return out;
    }
    std::string One(const std::string& sql) {
        const auto rows = Rows(sql);
        return rows.empty() ? "(none)" : rows[0][0];
    }

private:
    sqlite3* db_ = nullptr;
};

CallQueRow SampleRow() {
    CallQueRow r;
    r.PhoneNumber = "9,5512";
    r.ActivateTime = hvcommon::QueueTimeFromParts(2030, 1, 1, 0, 0);
    r.DayTimeStart = 905;
    r.DayTimeStop = 2100;
    r.DaysCallAllowed = "MoWeFr";
    r.LineSelection = ",,3,,";
    r.Priority = 2;
    r.AnnounceMessage = "NONE";
    r.Script = "Scripts\\O'Brien.hvs";
    r.OnAnswerMachine = "NONE";
    r.RV = "12";
    r.AnswerTimeout = 60;
    r.CallRetriesLeft = 3;
    r.DelayBetweenRetries = 120;
    r.OnNotConnected = "";
    r.Options = "<CallerId>555</CallerId>\r\n<X/>";
    r.EscalationCalls = "none";
    return r;
}

class DialQueueTest : public ::testing::Test {
protected:
    hvtesting::TempProgramFolder folder;
    std::string path = DialQueue::DefaultPath();
};

TEST_F(DialQueueTest, AMissingFileIsCreatedWithTheTableItsColumnsAndSixPlainIndexes) {
    DialQueue q(DialQueue::Flavor::Engine);
    ASSERT_TRUE(q.Open(path).ok());
    q.Close();
    ASSERT_TRUE(fs::exists(folder.Root() + "/data/OutDialQue.mdb"));
    Sql sql(path);
    const auto cols = sql.Rows("PRAGMA table_info(CallQue)");
    ASSERT_EQ(cols.size(), 18u);
    for (std::size_t i = 0; i < cols.size(); ++i) EXPECT_EQ(cols[i][1], hvcommon::kCallQueColumns[i]);
    EXPECT_EQ(cols[2][2], "BIGINT");
    EXPECT_EQ(cols[7][2], "SMALLINT");
    const auto idx = sql.Rows("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                              "ORDER BY name");
    std::vector<std::string> names;
    for (const auto& r : idx) {
        names.push_back(r[0]);
        EXPECT_EQ(r[1].find("UNIQUE"), std::string::npos) << r[1];
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"IdxActivateTime", "IdxCallRetriesLeft", "IdxDayTimeStart", "IdxDayTimeStop",
                                        "IdxID", "IdxPriority"}));
}

TEST_F(DialQueueTest, RowsAreStoredWithEveryColumnAsGivenAndTwinRowsBothKept) {
    DialQueue q(DialQueue::Flavor::Loader);
    ASSERT_TRUE(q.Open(path).ok());
    ASSERT_TRUE(q.Insert(SampleRow()).ok());
    ASSERT_TRUE(q.Insert(SampleRow()).ok());
    q.Close();
    Sql sql(path);
    const auto rows = sql.Rows("SELECT * FROM CallQue ORDER BY ID");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"1", "9,5512", "3001010000", "905", "2100", "MoWeFr", ",,3,,", "2", "NONE",
                                        "Scripts\\O'Brien.hvs", "NONE", "12", "60", "3", "120", "",
                                        "<CallerId>555</CallerId>\r\n<X/>", "none"}));
    EXPECT_EQ(rows[1][0], "2");
    // Ten digits need 64 bits; a number-like text stays a text.
    EXPECT_EQ(sql.One("SELECT typeof(ActivateTime) || typeof(RV) || typeof(Options) FROM CallQue LIMIT 1"),
              "integertexttext");
    EXPECT_EQ(sql.One("SELECT count(*) FROM CallQue WHERE ActivateTime > 2147483647"), "2");
}

TEST_F(DialQueueTest, AValueLongerThanItsTextColumnFailsAndStoresNothing) {
    struct Case {
        DialQueue::Flavor flavor;
        void (*set)(CallQueRow&);
        bool fails;
    };
    const Case cases[] = {
        {DialQueue::Flavor::Loader, [](CallQueRow& r) { r.PhoneNumber = std::string(256, '1'); }, true},
        {DialQueue::Flavor::Loader, [](CallQueRow& r) { r.PhoneNumber = std::string(255, '1'); }, false},
        {DialQueue::Flavor::Loader, [](CallQueRow& r) { r.DaysCallAllowed = std::string(21, 'M'); }, true},
        {DialQueue::Flavor::Loader, [](CallQueRow& r) { r.RV = std::string(256, 'r'); }, true},
        {DialQueue::Flavor::Engine, [](CallQueRow& r) { r.RV = std::string(5000, 'r'); }, false},
        {DialQueue::Flavor::Engine, [](CallQueRow& r) { r.Options = std::string(5000, 'o'); }, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string file = folder.Root() + "/data/q" + std::to_string(n++) + ".mdb";
        DialQueue q(c.flavor);
        ASSERT_TRUE(q.Open(file).ok());
        CallQueRow row = SampleRow();
        c.set(row);
        const auto r = q.Insert(row);
        EXPECT_EQ(!r.ok(), c.fails) << n;
        EXPECT_EQ(q.LastErrorNumber() != 0, c.fails) << n;
        q.Close();
        Sql sql(file);
        EXPECT_EQ(sql.One("SELECT count(*) FROM CallQue"), c.fails ? "0" : "1") << n;
    }
}

// A file of another layout, with one row in it: all the columns, the two
// that are checked of the given types (or a table of four columns only).
void WriteOldFile(const std::string& path, const std::string& activateType, const std::string& priorityType,
                  bool allColumns = true) {
    Sql sql(path);
    std::string cols =
        "ID INTEGER PRIMARY KEY, PhoneNumber TEXT, ActivateTime " + activateType + ", Priority " + priorityType;
    if (allColumns)
        for (const char* c : {"DayTimeStart", "DayTimeStop", "DaysCallAllowed", "LineSelection", "AnnounceMessage",
                              "Script", "OnAnswerMachine", "RV", "AnswerTimeout", "CallRetriesLeft",
                              "DelayBetweenRetries", "OnNotConnected", "Options", "EscalationCalls"})
            cols += std::string(", ") + c;
    sql.Exec("CREATE TABLE CallQue (" + cols + ")");
    sql.Exec("INSERT INTO CallQue (PhoneNumber, ActivateTime, Priority) VALUES ('5551234', '2024-01-01', 1)");
}

TEST_F(DialQueueTest, AnOlderLayoutIsSetAsideWithItsRowsAndANewFileMade) {
    struct Case {
        DialQueue::Flavor flavor;
        const char* activate;
        const char* priority;
        bool replaced;
        bool allColumns = true;
    };
    const Case cases[] = {
        {DialQueue::Flavor::Loader, "DATETIME", "SMALLINT", true},
        {DialQueue::Flavor::Engine, "DATETIME", "SMALLINT", true},
        {DialQueue::Flavor::Engine, "BIGINT", "INTEGER", true},
        // The loader's copy checks ActivateTime's type alone.
        {DialQueue::Flavor::Loader, "BIGINT", "INTEGER", false},
        {DialQueue::Flavor::Loader, "BIGINT", "SMALLINT", true, false},
    };
    for (const Case& c : cases) {
        fs::remove_all(folder.Root() + "/data");
        fs::create_directories(folder.Root() + "/data");
        WriteOldFile(path, c.activate, c.priority, c.allColumns);
        DialQueue q(c.flavor);
        const auto opened = q.Open(path);
        ASSERT_TRUE(opened.ok()) << opened.error();
        const std::string backup = q.ReplacedLayoutBackup();
        q.Close();
        Sql now(path);
        EXPECT_EQ(now.One("SELECT count(*) FROM CallQue"), c.replaced ? "0" : "1") << c.activate << c.priority;
        if (!c.replaced) {
            EXPECT_EQ(backup, "");
            continue;
        }
        EXPECT_EQ(now.Rows("PRAGMA table_info(CallQue)").size(), 18u);
        ASSERT_NE(backup, "");
        ASSERT_TRUE(fs::exists(backup));
        Sql old(backup);
        EXPECT_EQ(old.One("SELECT PhoneNumber FROM CallQue"), "5551234");
    }
}

TEST_F(DialQueueTest, OpenFailuresTellWhetherCreatingOrOpeningFailed) {
    DialQueue q(DialQueue::Flavor::Loader);
    auto r = q.Open(folder.Root() + "/no such folder/OutDialQue.mdb");
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(q.LastOpenFailure(), DialQueue::OpenFailure::Create);
    EXPECT_EQ(r.error().rfind("DialListDb_CreateDb [", 0), 0u) << r.error();

    std::ofstream(path) << "this is not a database, just some text that is long enough to be read";
    r = q.Open(path);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(q.LastOpenFailure(), DialQueue::OpenFailure::Open);
    EXPECT_FALSE(q.IsOpen());
    EXPECT_FALSE(q.Insert(SampleRow()).ok());
}

TEST_F(DialQueueTest, ABatchIsSeenWholeOrNotAtAll) {
    DialQueue q(DialQueue::Flavor::Loader);
    ASSERT_TRUE(q.Open(path).ok());
    ASSERT_TRUE(q.BeginBatch().ok());
    ASSERT_TRUE(q.Insert(SampleRow()).ok());
    ASSERT_TRUE(q.Insert(SampleRow()).ok());
    Sql other(path);
    EXPECT_EQ(other.One("SELECT count(*) FROM CallQue"), "0");
    ASSERT_TRUE(q.CommitBatch().ok());
    EXPECT_EQ(other.One("SELECT count(*) FROM CallQue"), "2");
    // A batch that never ends (the program stopped in the middle) leaves nothing.
    ASSERT_TRUE(q.BeginBatch().ok());
    ASSERT_TRUE(q.Insert(SampleRow()).ok());
    q.RollbackBatch();
    EXPECT_EQ(other.One("SELECT count(*) FROM CallQue"), "2");
    // Closing commits the batch it is in.
    ASSERT_TRUE(q.BeginBatch().ok());
    ASSERT_TRUE(q.Insert(SampleRow()).ok());
    q.Close();
    EXPECT_EQ(other.One("SELECT count(*) FROM CallQue"), "3");
}

TEST_F(DialQueueTest, TheFileIsNotDeletedWhileAnotherProgramWritesIt) {
    {
        DialQueue q(DialQueue::Flavor::Engine);
        ASSERT_TRUE(q.Open(path).ok());
    }
    {
        Sql writer(path);
        writer.Exec("BEGIN IMMEDIATE");
        EXPECT_FALSE(DialQueue::DeleteFile(path).ok());
        EXPECT_TRUE(fs::exists(path));
        writer.Exec("ROLLBACK");
    }
    EXPECT_TRUE(DialQueue::DeleteFile(path).ok());
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(path + "-journal"));
}

} // namespace
