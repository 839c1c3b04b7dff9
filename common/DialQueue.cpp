#include <hvcommon/DialQueue.h>

#include <hvcommon/HvClock.h>
#include <hvcommon/HvPaths.h>
#include <hvdb/Dao.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace hvcommon {

const char* const kCallQueColumns[18] = {"ID",
                                         "PhoneNumber",
                                         "ActivateTime",
                                         "DayTimeStart",
                                         "DayTimeStop",
                                         "DaysCallAllowed",
                                         "LineSelection",
                                         "Priority",
                                         "AnnounceMessage",
                                         "Script",
                                         "OnAnswerMachine",
                                         "RV",
                                         "AnswerTimeout",
                                         "CallRetriesLeft",
                                         "DelayBetweenRetries",
                                         "OnNotConnected",
                                         "Options",
                                         "EscalationCalls"};

namespace {

namespace fs = std::filesystem;

// A text column of at most n bytes: a longer value makes the insert fail, as
// the desktop engine's text fields do.
std::string TextColumn(const char* name, int n) {
    return std::string(name) + " VARCHAR(" + std::to_string(n) + ") CHECK (length(CAST(" + name +
        " AS BLOB)) <= " + std::to_string(n) + ")";
}

// LONGTEXT has text affinity, so a memo that looks like a number stays text.
std::string MemoColumn(const char* name) { return std::string(name) + " LONGTEXT"; }

std::string CreateTableSql(DialQueue::Flavor flavor) {
    std::string s = "CREATE TABLE CallQue (ID INTEGER PRIMARY KEY AUTOINCREMENT, ";
    s += TextColumn("PhoneNumber", 255) + ", ActivateTime BIGINT, DayTimeStart SMALLINT, DayTimeStop SMALLINT, ";
    s += TextColumn("DaysCallAllowed", 20) + ", " + TextColumn("LineSelection", 255) + ", Priority SMALLINT, ";
    s += TextColumn("AnnounceMessage", 255) + ", " + TextColumn("Script", 255) + ", " +
        TextColumn("OnAnswerMachine", 255) + ", ";
    s += (flavor == DialQueue::Flavor::Loader ? TextColumn("RV", 255) : MemoColumn("RV")) + ", ";
    s += "AnswerTimeout SMALLINT, CallRetriesLeft SMALLINT, DelayBetweenRetries SMALLINT, ";
    s += TextColumn("OnNotConnected", 255) + ", " + MemoColumn("Options") + ", " + MemoColumn("EscalationCalls") + ")";
    return s;
}

const char* const kIndexes[][2] = {{"IdxActivateTime", "ActivateTime"},
                                   {"IdxDayTimeStart", "DayTimeStart"},
                                   {"IdxDayTimeStop", "DayTimeStop"},
                                   {"IdxCallRetriesLeft", "CallRetriesLeft"},
                                   {"IdxID", "ID"},
                                   {"IdxPriority", "Priority"}};

std::string InsertSql() {
    std::string cols, marks;
    for (int i = 1; i < 18; ++i) {
        if (i > 1) {
            cols += ", ";
            marks += ", ";
        }
        cols += kCallQueColumns[i];
        marks += std::string(":") + kCallQueColumns[i];
    }
    return "INSERT INTO CallQue (" + cols + ") VALUES (" + marks + ")";
}

std::vector<hvdb::Value> RowValues(const CallQueRow& r) {
    return {r.PhoneNumber,
            static_cast<long long>(r.ActivateTime),
            r.DayTimeStart,
            r.DayTimeStop,
            r.DaysCallAllowed,
            r.LineSelection,
            r.Priority,
            r.AnnounceMessage,
            r.Script,
            r.OnAnswerMachine,
            r.RV,
            r.AnswerTimeout,
            r.CallRetriesLeft,
            r.DelayBetweenRetries,
            r.OnNotConnected,
            r.Options,
            r.EscalationCalls};
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Stamp14() {
    const VbDateParts d = VbDateToParts(Clock::Now());
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", d.year, d.month, d.day, d.hour, d.minute, d.second);
    return buf;
}

} // namespace

std::int64_t QueueTimeFromParts(int year, int month, int day, int hour, int minute) {
    return static_cast<std::int64_t>(year % 100) * 100000000LL + static_cast<std::int64_t>(month) * 1000000LL +
        static_cast<std::int64_t>(day) * 10000LL + hour * 100LL + minute;
}

struct DialQueue::Impl {
    hvdb::DBEngine engine;
    hvdb::Workspace ws = engine.CreateWorkspace("", "admin", "", hvdb::dbUseJet);
    hvdb::Database db;
    hvdb::QueryDef insert;
    bool open = false;
};

DialQueue::DialQueue(Flavor flavor) : impl_(std::make_unique<Impl>()), flavor_(flavor) {}

DialQueue::~DialQueue() { Close(); }

std::string DialQueue::DefaultPath() { return ToFsPath("data\\OutDialQue.mdb"); }

Result<void> DialQueue::CreateDb(const std::string& fsPath, Flavor flavor) {
    try {
        hvdb::DBEngine engine;
        hvdb::Workspace ws = engine.CreateWorkspace("", "admin", "", hvdb::dbUseJet);
        hvdb::Database db = ws.CreateDatabase(fsPath, ";LANGID=0x0409;CP=1252;COUNTRY=0");
        try {
            // The table and its indexes in one write.
            db.Execute("BEGIN");
            db.Execute(CreateTableSql(flavor), hvdb::dbFailOnError);
            for (const auto& ix : kIndexes) {
                db.Execute(std::string("CREATE INDEX ") + ix[0] + " ON CallQue (" + ix[1] + ")", hvdb::dbFailOnError);
            }
            db.Execute("COMMIT");
        } catch (const hvdb::DbError&) {
            db.Close();
            std::error_code ec;
            fs::remove(fsPath, ec); // no half-made queue is left behind
            throw;
        }
        db.Close();
    } catch (const hvdb::DbError& e) {
        return Fail("DialListDb_CreateDb [" + e.description() + "]");
    }
    return {};
}

bool DialQueue::IsOpen() const { return impl_->open; }

hvdb::Database DialQueue::Database() const { return impl_->db; }

Result<void> DialQueue::OpenExisting(const std::string& fsPath) {
    try {
        impl_->db = impl_->ws.OpenDatabase(fsPath, 0, false);
    } catch (const hvdb::DbError& e) {
        openFailure_ = OpenFailure::Open;
        return Fail(e.description());
    }
    impl_->open = true;
    return {};
}

bool DialQueue::LayoutIsOutdated() {
    std::vector<bool> seen(18, false);
    bool outdated = false;
    hvdb::Recordset rs = impl_->db.OpenRecordset("PRAGMA table_info(CallQue)");
    while (!rs.Eof()) {
        const std::string name = Upper(rs.Field("name").toText());
        const std::string type = Upper(rs.Field("type").toText());
        for (std::size_t i = 0; i < seen.size(); ++i)
            if (name == Upper(kCallQueColumns[i])) seen[i] = true;
        if (name == "ACTIVATETIME" &&
            (type.find("DATE") != std::string::npos || type.find("TIME") != std::string::npos))
            outdated = true;
        if (name == "PRIORITY" && flavor_ == Flavor::Engine && type != "SMALLINT") outdated = true;
        rs.MoveNext();
    }
    rs.Close();
    // A CallQue without all its columns (or none at all) cannot hold the queue.
    for (bool s : seen)
        if (!s) outdated = true;
    return outdated;
}

Result<void> DialQueue::Open(const std::string& fsPath) {
    Close();
    openFailure_ = OpenFailure::None;
    backup_.clear();
    std::error_code ec;
    if (!fs::exists(fsPath, ec)) {
        if (auto made = CreateDb(fsPath, flavor_); !made) {
            openFailure_ = OpenFailure::Create;
            return made;
        }
    }
    if (auto opened = OpenExisting(fsPath); !opened) return opened;
    bool outdated = false;
    try {
        outdated = LayoutIsOutdated();
    } catch (const hvdb::DbError& e) {
        Close();
        openFailure_ = OpenFailure::Open;
        return Fail(e.description());
    }
    if (outdated) {
        Close();
        const std::string backup = fsPath + ".old-" + Stamp14();
        fs::rename(fsPath, backup, ec);
        if (ec) {
            openFailure_ = OpenFailure::Create;
            return Fail("DialListDb_CreateDb [the older queue file could not be set aside: " + ec.message() + "]");
        }
        backup_ = backup;
        if (auto made = CreateDb(fsPath, flavor_); !made) {
            openFailure_ = OpenFailure::Create;
            return made;
        }
        if (auto opened = OpenExisting(fsPath); !opened) return opened;
    }
    try {
        impl_->insert = impl_->db.CreateQueryDef("", InsertSql());
    } catch (const hvdb::DbError& e) {
        Close();
        openFailure_ = OpenFailure::Open;
        return Fail(e.description());
    }
    return {};
}

void DialQueue::Close() {
    if (!impl_->open) return;
    if (inBatch_) (void)CommitBatch();
    if (inBatch_) RollbackBatch();
    try {
        impl_->db.Close();
    } catch (const hvdb::DbError&) {}
    impl_->insert = hvdb::QueryDef();
    impl_->db = hvdb::Database();
    impl_->open = false;
}

Result<void> DialQueue::Insert(const CallQueRow& row) {
    lastError_ = 0;
    if (!impl_->open) {
        lastError_ = hvdb::kErrObjectClosed;
        return Fail("Object invalid or no longer set.");
    }
    try {
        impl_->insert.Execute(RowValues(row), hvdb::dbFailOnError);
    } catch (const hvdb::DbError& e) {
        lastError_ = e.number();
        return Fail(e.description());
    }
    return {};
}

std::string DialQueue::InsertText(const CallQueRow& row) {
    std::string s = InsertSql() + " [";
    const std::vector<hvdb::Value> values = RowValues(row);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) s += ", ";
        if (values[i].type() == hvdb::Value::Type::Text)
            s += "'" + values[i].toText() + "'";
        else
            s += values[i].toText();
    }
    return s + "]";
}

Result<void> DialQueue::BeginBatch() {
    if (!impl_->open) return Fail("Object invalid or no longer set.");
    if (inBatch_) return {};
    try {
        impl_->db.Execute("BEGIN");
    } catch (const hvdb::DbError& e) {
        return Fail(e.description());
    }
    inBatch_ = true;
    return {};
}

Result<void> DialQueue::CommitBatch() {
    if (!inBatch_) return {};
    try {
        impl_->db.Execute("COMMIT");
    } catch (const hvdb::DbError& e) {
        return Fail(e.description());
    }
    inBatch_ = false;
    return {};
}

void DialQueue::RollbackBatch() {
    if (!inBatch_) return;
    try {
        impl_->db.Execute("ROLLBACK");
    } catch (const hvdb::DbError&) {}
    inBatch_ = false;
}

Result<void> DialQueue::DeleteFile(const std::string& fsPath) {
    std::error_code ec;
    hvdb::DBEngine engine;
    engine.SetLockWaitMs(500);
    hvdb::Workspace ws = engine.CreateWorkspace("", "admin", "", hvdb::dbUseJet);
    hvdb::Database db;
    bool held = false;
    try {
        db = ws.OpenDatabase(fsPath, 0, false);
        // While we hold the file's write lock no other program is in the
        // middle of writing it, and none can begin until it is gone.
        db.Execute("BEGIN EXCLUSIVE");
        held = true;
    } catch (const hvdb::DbError& e) {
        if (e.number() == hvdb::kErrCurrentlyLocked || e.number() == hvdb::kErrFileInUse)
            return Fail("the file is in use");
        // Not a database (or unreadable): it is removed all the same.
    }
    fs::remove(fsPath, ec);
    const bool removed = !ec;
    if (held) {
        try {
            db.Execute("ROLLBACK");
        } catch (const hvdb::DbError&) {}
    }
    try {
        db.Close();
    } catch (const hvdb::DbError&) {}
    if (!removed) return Fail(ec.message());
    fs::remove(fsPath + "-journal", ec);
    return {};
}

} // namespace hvcommon
