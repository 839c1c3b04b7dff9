#include <hvcommon/EmailQueue.h>

#include <hvcommon/HvClock.h>
#include <hvcommon/HvPaths.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <limits>
#include <optional>
#include <sys/stat.h>

namespace hvcommon {

namespace {

// The 31 columns after ID, in table order.
constexpr const char* kColumns[] = {
    "ToAddress",
    "ToName",
    "ReturnAddress",
    "ReturnName",
    "CcAddress",
    "CcName",
    "BccAddress",
    "BccName",
    "ReplyAddress",
    "MsgSubject",
    "MsgMessage",
    "MsgAttachment",
    "MsgAttachmentDeleteAfterSend",
    "gw1_SmtpServ",
    "gw1_UseAuthentication",
    "gw1_UsePopAuthentication",
    "gw1_AuthUserName",
    "gw1_AuthUserPassword",
    "gw1_POP3Host",
    "gw1_SMTPPort",
    "gw2_SmtpServ",
    "gw2_UseAuthentication",
    "gw2_UsePopAuthentication",
    "gw2_AuthUserName",
    "gw2_AuthUserPassword",
    "gw2_POP3Host",
    "gw2_SMTPPort",
    "SendTime",
    "SendRetriesLeft",
    "SendDelayBetweenRetries",
    "HtmlFlag",
};

std::string ColumnList() {
    std::string s = "ID";
    for (const char* c : kColumns) s += std::string(", ") + c;
    return s;
}

// The table as the sender and the engine both expect it. Text columns
// accept empty values; the integer columns carry the defaults of the queue.
constexpr const char* kCreateTable =
    "CREATE TABLE MsgQue (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
    "ToAddress TEXT, ToName TEXT, ReturnAddress TEXT, ReturnName TEXT, CcAddress TEXT, CcName TEXT, "
    "BccAddress TEXT, BccName TEXT, ReplyAddress TEXT, MsgSubject TEXT, MsgMessage TEXT, MsgAttachment TEXT, "
    "MsgAttachmentDeleteAfterSend INTEGER, "
    "gw1_SmtpServ TEXT, gw1_UseAuthentication INTEGER, gw1_UsePopAuthentication INTEGER, gw1_AuthUserName TEXT, "
    "gw1_AuthUserPassword TEXT, gw1_POP3Host TEXT, gw1_SMTPPort INTEGER, "
    "gw2_SmtpServ TEXT, gw2_UseAuthentication INTEGER, gw2_UsePopAuthentication INTEGER, gw2_AuthUserName TEXT, "
    "gw2_AuthUserPassword TEXT, gw2_POP3Host TEXT, gw2_SMTPPort INTEGER, "
    "SendTime INTEGER DEFAULT 0, SendRetriesLeft INTEGER DEFAULT 5, SendDelayBetweenRetries INTEGER DEFAULT 10, "
    "HtmlFlag INTEGER DEFAULT 0)";

std::string ErrText(const hvdb::DbError& e) { return std::to_string(e.number()) + ":" + e.description(); }

bool ContainsNoCase(const std::string& text, const std::string& what) {
    if (what.size() > text.size()) return false;
    for (std::size_t i = 0; i + what.size() <= text.size(); ++i) {
        std::size_t j = 0;
        while (j < what.size() &&
               std::toupper(static_cast<unsigned char>(text[i + j])) ==
                   std::toupper(static_cast<unsigned char>(what[j])))
            ++j;
        if (j == what.size()) return true;
    }
    return false;
}

// A number field as a whole number within [lo, hi]; the reason when it cannot
// be read as one.
std::optional<std::int64_t> ReadNumber(const hvdb::Value& v, std::int64_t lo, std::int64_t hi, std::string& why) {
    std::int64_t n = 0;
    switch (v.type()) {
    case hvdb::Value::Type::Integer: n = v.toInt64(); break;
    case hvdb::Value::Type::Double: n = v.toInt64(); break;
    case hvdb::Value::Type::Text: {
        const std::string t = v.toText();
        char* end = nullptr;
        errno = 0;
        const long long parsed = std::strtoll(t.c_str(), &end, 10);
        if (t.empty() || end == t.c_str() || *end != '\0' || errno != 0) {
            why = "Type mismatch";
            return std::nullopt;
        }
        n = parsed;
        break;
    }
    case hvdb::Value::Type::Null: why = "Invalid use of Null"; return std::nullopt;
    default: why = "Type mismatch"; return std::nullopt;
    }
    if (n < lo || n > hi) {
        why = "Overflow";
        return std::nullopt;
    }
    return n;
}

} // namespace

std::int64_t EmailQueueTime(double vbDate) {
    const hvbase::VbDateParts p = hvbase::VbDateToParts(vbDate);
    return static_cast<std::int64_t>(p.year % 100) * 100000000LL + static_cast<std::int64_t>(p.month) * 1000000LL +
        static_cast<std::int64_t>(p.day) * 10000LL + p.hour * 100LL + p.minute;
}

std::string EmailQueueTimeText(double vbDate) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%010lld", static_cast<long long>(EmailQueueTime(vbDate)));
    return buf;
}

namespace {

std::filesystem::path Resolved(const std::string& designPath) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(ToFsPath(designPath), ec);
    return ec ? std::filesystem::path() : p;
}

// True when `file` lies below `root` (both resolved).
bool Below(const std::filesystem::path& file, const std::filesystem::path& root) {
    if (root.empty() || file.empty()) return false;
    const std::string r = root.string(), f = file.string();
    return f.size() > r.size() + 1 && f.compare(0, r.size(), r) == 0 && (r.back() == '/' || f[r.size()] == '/');
}

} // namespace

bool InsideProgramFolder(const std::string& designPath) {
    return Below(Resolved(designPath), Resolved(ProgramFolder()));
}

bool MadeForSending(const std::string& designPath) {
    const std::filesystem::path file = Resolved(designPath);
    if (!Below(file, Resolved(ProgramFolder()))) return false;
    if (Below(file, Resolved(TempFolder()))) return true;
    std::string ext = file.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".wav" || ext == ".vox";
}

std::string NormaliseAddressList(const std::string& list) {
    std::string out;
    std::string piece;
    auto flush = [&] {
        std::size_t b = piece.find_first_not_of(' ');
        std::size_t e = piece.find_last_not_of(' ');
        if (b != std::string::npos) {
            if (!out.empty()) out += ';';
            out += piece.substr(b, e - b + 1);
        }
        piece.clear();
    };
    for (char c : list) {
        if (c == ',' || c == ';')
            flush();
        else
            piece += c;
    }
    flush();
    return out;
}

EmailQueue::EmailQueue(Logger& log) : log_(log) {}

EmailQueue::~EmailQueue() { EmailDbQueue_Close(); }

std::string EmailQueue::DatabasePath() { return ToFsPath("data\\EmailQue.mdb"); }

bool EmailQueue::IsOpen() const { return open_; }

std::string EmailQueue::EmailDbQueue_Init() {
    std::string result;
    try {
        ws_ = engine_.CreateWorkspace("", "admin", "", hvdb::dbUseJet);
    } catch (const hvdb::DbError& e) {
        const std::string line =
            "EmailDbQueue_Init CreateWorkspace [" + std::to_string(e.number()) + ", " + e.description() + "]";
        log_.TraceLogError(0, line);
        return line;
    }
    try {
        std::error_code ec;
        if (!std::filesystem::exists(DatabasePath(), ec)) {
            EmailDbQueue_CreateDatabase();
            result = "0";
        }
    } catch (const std::exception& e) {
        const std::string line = std::string("EmailDbQueue_Init_Error: ") + e.what();
        log_.TraceLogError(0, line);
        return line;
    }
    try {
        db_ = ws_.OpenDatabase(DatabasePath(), 0, false);
    } catch (const hvdb::DbError& e) {
        const std::string line = "EmailDbQueue_Init OpenDatabase [" + e.description() + "]";
        log_.TraceLogError(0, line);
        db_ = hvdb::Database();
        return line;
    }
    open_ = true;
    return result;
}

void EmailQueue::EmailDbQueue_Close() {
    open_ = false;
    try {
        db_.Close();
    } catch (const hvdb::DbError&) {}
    try {
        ws_.Close();
    } catch (const hvdb::DbError&) {}
    db_ = hvdb::Database();
    ws_ = hvdb::Workspace();
}

std::string EmailQueue::EmailDbQueue_CreateDatabase() {
    // The folder may be missing in a fresh program folder.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(DatabasePath()).parent_path(), ec);
    hvdb::Database db;
    auto step = [&](auto&& f) {
        try {
            f();
        } catch (const hvdb::DbError& e) {
            log_.TraceLogError(0, "EmailDbQueue_CreateDatabase [" + e.description() + "]");
        }
    };
    hvdb::Workspace ws;
    step([&] { ws = engine_.CreateWorkspace("", "admin", "", hvdb::dbUseJet); });
    step([&] { db = ws.CreateDatabase(DatabasePath(), ";LANGID=0x0409;CP=1252;COUNTRY=0"); });
    // The rows carry the gateways' passwords: the file is the user's alone
    // (the database's journal files take the same mode).
    ::chmod(DatabasePath().c_str(), 0600);
    step([&] { db.Execute(kCreateTable); });
    // SQLite has no primary index that is not unique: a plain index stands for it.
    step([&] { db.Execute("CREATE INDEX IdxSendTime ON MsgQue (SendTime)"); });
    step([&] { db.Execute("CREATE INDEX IdxID ON MsgQue (ID)"); });
    step([&] { db.Close(); });
    step([&] { ws.Close(); });
    return "0";
}

std::int32_t EmailQueue::EmailDbQueue_CountDueEmails() {
    hvdb::QueryDef qd;
    try {
        qd = db_.CreateQueryDef("", "SELECT ID FROM MsgQue WHERE SendTime <= :now AND SendRetriesLeft >= 0 LIMIT 1");
    } catch (const hvdb::DbError& e) {
        log_.TraceLogError(0, "EmailDbQueue_CountDueEmails CreateQueryDef [" + ErrText(e) + "]");
        return 0;
    }
    try {
        qd.SetParameter("now", hvdb::Value(static_cast<long long>(EmailQueueTime(Clock::Now()))));
        hvdb::Recordset rs = qd.OpenRecordset();
        return rs.RecordCount() > 0 ? 1 : 0;
    } catch (const hvdb::DbError&) {
        return 0;
    }
}

std::string EmailQueue::EmailDbQueue_Insert(EmailMsgRecord& r) {
    if (r.ToName.empty()) r.ToName = r.ToAddress;
    if (ContainsNoCase(r.MsgMessage, "<HTML")) {
        r.bHtml = true;
        log_.TraceLog(4, 0, "      email sent as HTML as \"<HTML\" present in body text.");
    } else {
        log_.TraceLog(4, 0,
                      "      email sent as plain text as \"<HTML\" not present in body text (not set to HTML format).");
    }
    std::string sql = "INSERT INTO MsgQue (";
    std::string marks;
    for (std::size_t i = 0; i < std::size(kColumns); ++i) {
        sql += (i ? ", " : "") + std::string(kColumns[i]);
        marks += i ? ", ?" : "?";
    }
    sql += ") VALUES (" + marks + ")";
    using V = hvdb::Value;
    const std::vector<V> values = {
        V(r.ToAddress),
        V(r.ToName),
        V(r.ReturnAddress),
        V(r.ReturnName),
        V(r.CcAddress),
        V(r.CcName),
        V(r.BccAddress),
        V(r.BccName),
        V(r.ReplyAddress),
        V(r.MsgSubject),
        V(r.MsgMessage),
        V(r.MsgAttachment),
        V(static_cast<int>(r.MsgAttachmentDeleteAfterSend)),
        V(r.gw1_SmtpServ),
        V(static_cast<int>(r.gw1_UseAuthentication)),
        V(static_cast<int>(r.gw1_UsePopAuthentication)),
        V(r.gw1_AuthUserName),
        V(r.gw1_AuthUserPassword),
        V(r.gw1_POP3Host),
        V(static_cast<int>(r.gw1_SMTPPort)),
        V(r.gw2_SmtpServ),
        V(static_cast<int>(r.gw2_UseAuthentication)),
        V(static_cast<int>(r.gw2_UsePopAuthentication)),
        V(r.gw2_AuthUserName),
        V(r.gw2_AuthUserPassword),
        V(r.gw2_POP3Host),
        V(static_cast<int>(r.gw2_SMTPPort)),
        V(static_cast<long long>(r.SendTime)),
        V(static_cast<int>(r.SendRetriesLeft)),
        V(static_cast<int>(r.SendDelayBetweenRetries)),
        V(r.bHtml ? -1 : 0),
    };
    try {
        db_.Execute(sql, values, hvdb::dbFailOnError);
    } catch (const hvdb::DbError& e) {
        const std::string line = "EmailDbQueue_Insert_Error " + e.description();
        log_.TraceLogError(0, line);
        log_.TraceLogError(0, "strSQL$=[" + sql + "]");
        return line;
    }
    return "";
}

std::string EmailQueue::EmailDbQueue_FindDueCall(EmailMsgRecord& rec) {
    const std::int64_t now = EmailQueueTime(Clock::Now());
    const std::string sql =
        "SELECT " + ColumnList() + " FROM MsgQue WHERE SendTime <= :now AND SendRetriesLeft >= 0 ORDER BY ID LIMIT 1";
    hvdb::QueryDef qd;
    try {
        qd = db_.CreateQueryDef("", sql);
    } catch (const hvdb::DbError& e) {
        const std::string line = "EmailDbQueue_FindDueCall CreateQueryDef [" + ErrText(e) + "]";
        log_.TraceLogError(0, line);
        return line;
    }
    hvdb::Recordset rs;
    try {
        qd.SetParameter("now", hvdb::Value(static_cast<long long>(now)));
        rs = qd.OpenRecordset();
    } catch (const hvdb::DbError& e) {
        const std::string line = "EmailDbQueue_FindDueCall OpenRecordset [" + ErrText(e) + "]";
        log_.TraceLogError(0, line);
        return line;
    }
    try {
        if (rs.RecordCount() == 0) return "NoneFound";
        EmailMsgRecord r;
        int col = 0;
        auto text = [&]() { return rs.Field(col++).toText(); };
        auto number = [&](std::int64_t lo, std::int64_t hi) -> std::int64_t {
            std::string why;
            const auto n = ReadNumber(rs.Field(col++), lo, hi, why);
            if (!n) {
                log_.TraceLogError(0, "EmailDbQueue_FindDueCall [" + why + "]");
                return 0;
            }
            return *n;
        };
        constexpr std::int64_t s16lo = std::numeric_limits<std::int16_t>::min();
        constexpr std::int64_t s16hi = std::numeric_limits<std::int16_t>::max();
        auto n16 = [&] { return static_cast<std::int16_t>(number(s16lo, s16hi)); };
        r.ID = static_cast<std::int32_t>(
            number(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
        r.ToAddress = text();
        r.ToName = text();
        r.ReturnAddress = text();
        r.ReturnName = text();
        r.CcAddress = text();
        r.CcName = text();
        r.BccAddress = text();
        r.BccName = text();
        r.ReplyAddress = text();
        r.MsgSubject = text();
        r.MsgMessage = text();
        r.MsgAttachment = text();
        r.MsgAttachmentDeleteAfterSend = n16();
        r.gw1_SmtpServ = text();
        r.gw1_UseAuthentication = n16();
        r.gw1_UsePopAuthentication = n16();
        r.gw1_AuthUserName = text();
        r.gw1_AuthUserPassword = text();
        r.gw1_POP3Host = text();
        r.gw1_SMTPPort = n16();
        r.gw2_SmtpServ = text();
        r.gw2_UseAuthentication = n16();
        r.gw2_UsePopAuthentication = n16();
        r.gw2_AuthUserName = text();
        r.gw2_AuthUserPassword = text();
        r.gw2_POP3Host = text();
        r.gw2_SMTPPort = n16();
        r.SendTime = number(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
        r.SendRetriesLeft = n16();
        r.SendDelayBetweenRetries = n16();
        const hvdb::Value html = rs.Field(col);
        log_.TraceLog(2, 0, "que   varDialEntry(31,0)=" + html.toText());
        r.bHtml = html.toInt64() != 0;
        log_.TraceLog(2, 0, r.bHtml ? "que   .bHtml = True" : "que   .bHtml = False");
        log_.TraceLog(2, 0, "que   found 1 ready to send emails in the database.");
        log_.TraceLog(2, 0, "que   current: ID=" + std::to_string(r.ID));
        rec = std::move(r);
        return "";
    } catch (const hvdb::DbError& e) {
        const std::string line = "EmailDbQueue_FindDueCall OpenRecordset [" + ErrText(e) + "]";
        log_.TraceLogError(0, line);
        return line;
    }
}

std::string EmailQueue::EmailDbQueue_UpdateDateAndRetries(std::int32_t id, double dueTime, std::int16_t retries) {
    const std::string t = EmailQueueTimeText(dueTime);
    log_.TraceLog(2, 0,
                  "que   update ID=" + std::to_string(id) + " to: SendTime=" + t +
                      "  SendRetriesLeft=" + std::to_string(retries));
    try {
        db_.Execute("UPDATE MsgQue SET SendTime = ?, SendRetriesLeft = ? WHERE ID = ?",
                    {hvdb::Value(static_cast<long long>(EmailQueueTime(dueTime))), hvdb::Value(int{retries}),
                     hvdb::Value(static_cast<int>(id))},
                    hvdb::dbFailOnError);
    } catch (const hvdb::DbError& e) {
        const std::string line = "EmailDbQueue_UpdateDateAndRetries_Error: " + e.description();
        log_.TraceLogError(0, line);
        return line;
    }
    return "";
}

void EmailQueue::EmailDbQueue_Delete(std::int32_t id) {
    log_.TraceLog(2, 0, "que   delete ID=" + std::to_string(id));
    try {
        db_.Execute("DELETE FROM MsgQue WHERE ID = ?", {hvdb::Value(static_cast<int>(id))}, hvdb::dbFailOnError);
    } catch (const hvdb::DbError& e) {
        log_.TraceLogError(0, "EmailDbQueue_Delete: " + e.description());
    }
}

} // namespace hvcommon
