// Database files: SQLite 3, with its failures numbered as the desktop
// database engine numbers them.
#include "Backend.h"

#include <sqlite3.h>

#include <cctype>
#include <filesystem>
#include <set>

namespace hvdb::detail {

namespace {

// Runs SQL through SQLite and turns its failures into DbError values with the numbers callers
// expect. One opener works on a database file, the other fills an in-memory database from given
// tables and then closes it to changes; both return a SqliteConnection. Its prepare checks the
// text and makes statements that share the connection's handle, and each run of a statement binds,
// steps and resets. Failures go through mapError, which decides by result code first and by
// message wording only for the general error code, with syntaxError choosing among the syntax
// errors.
std::string afterPrefix(const std::string& msg, const std::string& prefix) {
    return msg.compare(0, prefix.size(), prefix) == 0 ? msg.substr(prefix.size()) : std::string();
}

// Steps over the first word only; "create table t" gives "TABLE", while "create unique index i"
// gives "UNIQUE".
std::string secondWord(const std::string& sql) {
    std::size_t i = 0;
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) {
        ++i;
    }
    while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i]))) {
        ++i;
    }
    return upperFirstWord(sql.substr(i));
}

// The kind of statement decides before the message does: a failed INSERT gets its own number
// whatever SQLite found wrong in it. A first word outside the list, such as "SELEC", means the
// text is no known statement.
DbError syntaxError(const std::string& sql, const std::string& msg) {
    static const std::set<std::string> kStatements = {"SELECT",  "INSERT",    "UPDATE",  "DELETE",  "CREATE", "DROP",
                                                      "ALTER",   "WITH",      "PRAGMA",  "BEGIN",   "COMMIT", "END",
                                                      "REPLACE", "ROLLBACK",  "VACUUM",  "ANALYZE", "ATTACH", "DETACH",
                                                      "REINDEX", "SAVEPOINT", "RELEASE", "EXPLAIN", "VALUES"};
    const std::string kind = upperFirstWord(sql);
    if (kind == "INSERT") {
        return DbError(kErrSyntaxInInsert, "Syntax error in INSERT INTO statement.", kDatabaseSource);
    }
    if (kind == "UPDATE") {
        return DbError(kErrSyntaxInUpdate, "Syntax error in UPDATE statement.", kDatabaseSource);
    }
    if (kind == "CREATE" && secondWord(sql) == "TABLE") {
        return DbError(kErrSyntaxInCreateTable, "Syntax error in CREATE TABLE statement.", kDatabaseSource);
    }
    if (kStatements.count(kind) == 0) {
        return DbError(kErrInvalidSqlStatement, "Invalid SQL statement.", kDatabaseSource);
    }
    // SQLite says: near "X": syntax error
    const std::string near = afterPrefix(msg, "near \"");
    // For the message near "FORM": syntax error, the prefix is already gone, so q is 4 and the
    // quoted part is FORM.
    const std::size_t q = near.find("\": syntax error");
    if (q != std::string::npos) {
        return DbError(kErrSyntaxInExpression, "Syntax error in query expression near '" + near.substr(0, q) + "'.",
                       kDatabaseSource);
    }
    return DbError(kErrSyntaxInExpression, "Syntax error in query expression.", kDatabaseSource);
}

DbError mapError(int extended, const std::string& msg, const std::string& sql, const std::string& name) {
    // The low byte of an extended code is the primary code: 2067, a unique constraint, gives 19, a
    // constraint. The constraint case then looks at the full code.
    switch (extended & 0xff) {
    case SQLITE_CONSTRAINT:
        switch (extended) {
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY:
            return DbError(kErrDuplicateValue,
                           "The changes were not made: they would give a duplicate value in an index, primary key "
                           "or relationship.",
                           kDatabaseSource);
        case SQLITE_CONSTRAINT_NOTNULL:
            // SQLite names the column after the prefix as table.column, and that text goes into
            // the message as it stands.
            return DbError(kErrNullNotAllowed,
                           "The field '" + afterPrefix(msg, "NOT NULL constraint failed: ") +
                               "' cannot hold a null value.",
                           kDatabaseSource);
        case SQLITE_CONSTRAINT_FOREIGNKEY:
            return DbError(kErrRelatedRecordRequired, "The record needs a related record in another table.",
                           kDatabaseSource);
        default:
            return DbError(kErrValidationRule, "One or more values break a validation rule of the table.",
                           kDatabaseSource);
        }
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return DbError(kErrCurrentlyLocked, "Could not update; currently locked.", kDatabaseSource);
    case SQLITE_READONLY:
        return DbError(kErrReadOnly, "Cannot update. Database or object is read-only.", kDatabaseSource);
    case SQLITE_NOTADB:
        return DbError(kErrUnrecognizedFormat, "Unrecognized database format '" + name + "'.", kDatabaseSource);
    case SQLITE_CORRUPT:
        return DbError(kErrDatabaseDamaged, "The database file '" + name + "' is damaged.", kDatabaseSource);
    case SQLITE_FULL: return DbError(kErrDiskFull, "Not enough space on disk.", kDatabaseSource);
    case SQLITE_TOOBIG: return DbError(kErrValueTooLarge, "The value is too large for the field.", kDatabaseSource);
    case SQLITE_MISMATCH: return DbError(kErrTypeMismatch, "Data type mismatch.", kDatabaseSource);
    case SQLITE_CANTOPEN: return DbError(kErrCannotOpenFile, "Cannot open the file '" + name + "'.", kDatabaseSource);
    // This code covers many causes, so the message text has to tell them apart below. These tests
    // depend on SQLite's exact English wording.
    case SQLITE_ERROR: break;
    default: return DbError(kErrEngine, "Database engine error: " + msg, kDatabaseSource);
    }
    if (std::string t = afterPrefix(msg, "no such table: "); !t.empty()) {
        // The same SQLite message gets a different number when the statement was dropping the
        // table.
        if (upperFirstWord(sql) == "DROP") {
            return DbError(kErrTableDoesNotExist, "Table '" + t + "' does not exist.", kDatabaseSource);
        }
        return DbError(kErrInputTableNotFound, "Cannot find the input table or query '" + t + "'.", kDatabaseSource);
    }
    // An unknown column name is reported as a parameter without a value. The count is 1 because
    // the message names a single column.
    if (!afterPrefix(msg, "no such column: ").empty()) {
        return DbError(kErrTooFewParameters, tooFewParameters(1), kDatabaseSource);
    }
    if (msg.compare(0, 6, "table ") == 0) {
        const std::size_t col = msg.find(" has no column named ");
        if (col != std::string::npos) {
            // 21 is the length of " has no column named ", so "table t has no column named x"
            // gives x.
            return DbError(kErrUnknownFieldInInsert,
                           "Unknown field name in INSERT INTO: '" + msg.substr(col + 21) + "'.", kDatabaseSource);
        }
        const std::size_t ex = msg.find(" already exists");
        if (ex != std::string::npos) {
            // 6 is the length of "table ". In "table t already exists" ex is 7, which leaves one
            // character, t.
            return DbError(kErrTableExists, "Table '" + msg.substr(6, ex - 6) + "' already exists.", kDatabaseSource);
        }
    }
    if (msg.compare(0, 6, "index ") == 0 && msg.find(" already exists") != std::string::npos) {
        return DbError(kErrIndexExists,
                       "An index named '" + msg.substr(6, msg.find(" already exists") - 6) + "' already exists.",
                       kDatabaseSource);
    }
    if (std::string f = afterPrefix(msg, "no such function: "); !f.empty()) {
        return DbError(kErrUndefinedFunction, "Undefined function '" + f + "' in expression.", kDatabaseSource);
    }
    // SQLite says "incomplete input" when the text ends too early and "unrecognized token" for
    // characters it cannot read, such as an unclosed quote; both count as syntax errors.
    if (msg.find("syntax error") != std::string::npos || msg.find("incomplete input") != std::string::npos ||
        msg.find("unrecognized token") != std::string::npos) {
        return syntaxError(sql, msg);
    }
    return DbError(kErrEngine, "Database engine error: " + msg, kDatabaseSource);
}

// Owns st_ and finalizes it, but only borrows db_ from the connection. Each run ends with a reset,
// so the same statement can run again with other values. The SQL text and the name are kept for
// error messages.
class SqliteStatement : public Statement {
public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* st, std::string sql, std::string name, std::size_t maxCells)
        : db_(db), st_(st), sql_(std::move(sql)), name_(std::move(name)), maxCells_(maxCells) {}
    ~SqliteStatement() override { close(); }

    int parameterCount() const override { return st_ ? sqlite3_bind_parameter_count(st_) : 0; }

    long execute(const std::vector<Value>& params) override {
        // A statement with result columns gives rows and belongs in query. The test comes before
        // binding, so nothing has run when it throws.
        if (sqlite3_column_count(st_) > 0) {
            throw DbError(kErrCannotExecuteSelect, "Cannot execute a select query.", kDatabaseSource);
        }
        bind(params);
        int rc;
        while ((rc = sqlite3_step(st_)) == SQLITE_ROW) {}
        finish(rc);
        // The connection keeps this count for the latest INSERT, UPDATE or DELETE, so it is read
        // before another statement can change it.
        return static_cast<long>(sqlite3_changes(db_));
    }

    Snapshot query(const std::vector<Value>& params) override {
        const int cols = sqlite3_column_count(st_);
        if (cols == 0) {
            throw DbError(kErrInvalidOperation, "Invalid operation.", kDatabaseSource);
        }
        bind(params);
        Snapshot snap;
        // The names are taken before the first step, so a result without rows still has its
        // columns.
        for (int c = 0; c < cols; ++c) {
            const char* n = sqlite3_column_name(st_, c);
            snap.names.emplace_back(n ? n : "");
        }
        int rc;
        while ((rc = sqlite3_step(st_)) == SQLITE_ROW) {
            // Tests the size with the coming row included, before its values are copied. With 4
            // columns and a bound of 10, two rows give 8 and pass; the third would give 12 and
            // throws.
            if (maxCells_ > 0 && (snap.rows.size() + 1) * static_cast<std::size_t>(cols) > maxCells_) {
                // This way out does not pass through finish, so the statement is reset here to end
                // the read.
                sqlite3_reset(st_);
                throw DbError(kErrEngine, "Database engine error: the query's result is too large", kDatabaseSource);
            }
            std::vector<Value> row;
            row.reserve(static_cast<std::size_t>(cols));
            for (int c = 0; c < cols; ++c) {
                row.push_back(column(c));
            }
            snap.rows.push_back(std::move(row));
        }
        finish(rc);
        return snap;
    }

    void close() override {
        if (st_) {
            sqlite3_finalize(st_);
            // Cleared so that a second close, or the destructor after a close, does not finalize
            // it twice.
            st_ = nullptr;
        }
    }

private:
    // SQLite refuses new values on a statement that has been stepped but not reset. Bindings
    // survive a reset, so they are cleared too: a marker that gets no value is then NULL and not
    // the value of the previous run.
    void bind(const std::vector<Value>& params) {
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
        for (std::size_t i = 0; i < params.size(); ++i) {
            // SQLite counts parameters from 1, the vector from 0.
            const int at = static_cast<int>(i) + 1;
            const Value& v = params[i];
            int rc = SQLITE_OK;
            switch (v.type()) {
            case Value::Type::Null: rc = sqlite3_bind_null(st_, at); break;
            case Value::Type::Integer: rc = sqlite3_bind_int64(st_, at, v.toInt64()); break;
            case Value::Type::Double: rc = sqlite3_bind_double(st_, at, v.toDouble()); break;
            case Value::Type::Text: {
                const std::string t = v.toText();
                // SQLITE_TRANSIENT makes SQLite take its own copy. It is needed because t is gone
                // at the end of this case, before the statement is stepped.
                rc = sqlite3_bind_text64(st_, at, t.data(), t.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            case Value::Type::Blob: {
                const std::string b = v.toText();
                rc = sqlite3_bind_blob64(st_, at, b.data(), b.size(), SQLITE_TRANSIENT);
                break;
            }
            }
            if (rc != SQLITE_OK) {
                // More values than markers also end here, with SQLITE_RANGE, which mapError
                // reports as a general engine error.
                throw mapError(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_), sql_, name_);
            }
        }
    }

    // Both outcomes reset the statement, which ends its read and lets its locks go. On failure the
    // code and message are copied first, because the reset can overwrite them.
    void finish(int rc) {
        if (rc != SQLITE_DONE) {
            const int ext = sqlite3_extended_errcode(db_);
            const std::string msg = sqlite3_errmsg(db_);
            sqlite3_reset(st_);
            throw mapError(ext, msg, sql_, name_);
        }
        sqlite3_reset(st_);
    }

    // The type is that of this one value, not of the column, since SQLite lets rows differ within
    // a column.
    Value column(int c) {
        switch (sqlite3_column_type(st_, c)) {
        case SQLITE_INTEGER: return Value(static_cast<long long>(sqlite3_column_int64(st_, c)));
        case SQLITE_FLOAT: return Value(sqlite3_column_double(st_, c));
        case SQLITE_TEXT: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, c));
            // The text is fetched before its size, so the byte count is that of the UTF-8 form.
            // Using the count keeps zero bytes inside the text.
            return Value(std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(st_, c))));
        }
        case SQLITE_BLOB: {
            const auto* p = static_cast<const char*>(sqlite3_column_blob(st_, c));
            // SQLite gives a null pointer for a blob of length zero, hence the empty string.
            return Value(Blob{std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(st_, c)))});
        }
        default: break;
        }
        // SQLITE_NULL ends here.
        return Value();
    }

    sqlite3* db_;
    sqlite3_stmt* st_;
    std::string sql_;
    std::string name_;
    std::size_t maxCells_;
};

// Owns the database handle. The refusal text is tested in prepare, and the cell bound is copied
// into each statement there, so changing either has no effect on statements already prepared.
class SqliteConnection : public Connection {
public:
    SqliteConnection(sqlite3* db, std::string name) : db_(db), name_(std::move(name)) {}
    // Refuses every statement that would change the database.
    void setReadOnly(std::string refusal) { refusal_ = std::move(refusal); }
    // A query that would give more values than this fails (0: no bound).
    void setMaxCells(std::size_t maxCells) { maxCells_ = maxCells; }
    ~SqliteConnection() override { close(); }

    bool isOdbc() const override { return false; }

    std::unique_ptr<Statement> prepare(const std::string& sql) override {
        sqlite3_stmt* st = nullptr;
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, &tail);
        if (rc != SQLITE_OK) {
            throw mapError(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_), sql, name_);
        }
        // SQLite reports success without a statement when the text is blank or only a comment.
        if (st == nullptr) {
            throw DbError(kErrInvalidSqlStatement, "Invalid SQL statement.", kDatabaseSource);
        }
        // Takes ownership of st before the checks below, so it is finalized when one of them
        // throws.
        auto stmt = std::make_unique<SqliteStatement>(db_, st, sql, name_, maxCells_);
        // The test is SQLite's own view of the compiled statement, not its first word. BEGIN and
        // COMMIT count as read-only there.
        if (!refusal_.empty() && !sqlite3_stmt_readonly(st)) {
            throw DbError(kErrReadOnly, refusal_, kDatabaseSource);
        }
        // One statement per text: whatever follows must be blank or comment.
        if (tail != nullptr && *tail != '\0') {
            sqlite3_stmt* more = nullptr;
            // Compiling the rest shows what it is: blank or comment text succeeds without a
            // statement. In "SELECT 1; SELECT 2" it gives a second statement, and in "SELECT 1;
            // foo" an error; both are refused.
            const int rc2 = sqlite3_prepare_v2(db_, tail, -1, &more, nullptr);
            if (more != nullptr) {
                sqlite3_finalize(more);
            }
            if (rc2 != SQLITE_OK || more != nullptr) {
                throw DbError(kErrCharactersAfterEnd, "Characters found after end of SQL statement.", kDatabaseSource);
            }
        }
        return stmt;
    }

    std::vector<std::string> tableNames() override {
        std::vector<std::string> out;
        // Names that begin with sqlite_ belong to SQLite's internal tables and are left out.
        const Snapshot s =
            prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")->query({});
        for (const auto& row : s.rows) {
            out.push_back(row[0].toText());
        }
        return out;
    }

    void close() override {
        if (db_) {
            // If statements are still open, SQLite keeps the handle alive until the last one is
            // finalized, so the order in which they and the connection go does not matter.
            sqlite3_close_v2(db_);
            db_ = nullptr;
        }
    }

    // Unlike prepare, this accepts several statements in one text and does not test the refusal.
    // Result rows are dropped.
    void exec(const char* sql) {
        char* err = nullptr;
        const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
        // The separate message copy is not used; the error below reads the text from the handle.
        sqlite3_free(err);
        if (rc != SQLITE_OK) {
            throw mapError(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_), sql, name_);
        }
    }

private:
    sqlite3* db_;
    std::string name_;
    std::string refusal_;
    std::size_t maxCells_ = 0;
};

// A quote inside the name is doubled, so a"b becomes "a""b" and the name cannot end early.
std::string quotedName(const std::string& n) {
    std::string out = "\"";
    for (char ch : n) {
        out += ch;
        if (ch == '"') {
            out += '"';
        }
    }
    return out + "\"";
}

} // namespace

std::unique_ptr<Connection> openSqlite(const std::string& name, bool create, bool readOnly, bool exclusive,
                                       int lockWaitMs) {
    std::error_code ec;
    // An absolute path, so that no name is taken for a URI.
    const std::string path = std::filesystem::absolute(name, ec).string();
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    // Creating replaces the flags chosen above, so create wins over readOnly. An existing file is
    // opened, not emptied.
    if (create) {
        flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    }
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails. The extended code is read
        // from it before it is closed.
        const int ext = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close_v2(db);
        // When creating, this failure is reported as a bad folder: for "dir/new.db" the message
        // names 'dir'.
        if ((ext & 0xff) == SQLITE_CANTOPEN && create) {
            throw DbError(kErrInvalidPath,
                          "'" + std::filesystem::path(name).parent_path().string() + "' is not a valid path.",
                          kDatabaseSource);
        }
        throw mapError(ext, "", "", name);
    }
    // From here on the connection owns db, so an exception below also closes it.
    auto conn = std::make_unique<SqliteConnection>(db, name);
    // Set before the first statement, so the checks below already wait up to lockWaitMs for
    // another user's lock.
    sqlite3_busy_timeout(db, lockWaitMs);
    sqlite3_extended_result_codes(db, 1);
    try {
        if (create) {
            // Writes the file's header, so that the new file is a database.
            conn->exec("PRAGMA application_id = 1215710274");
        }
        if (exclusive) {
            conn->exec("PRAGMA locking_mode = EXCLUSIVE");
            // The locking mode alone takes no lock. BEGIN EXCLUSIVE takes it at once, and in this
            // mode COMMIT does not give it back, so other users stay out until the connection
            // closes.
            conn->exec("BEGIN EXCLUSIVE; COMMIT");
        }
        // Reading the schema tells a database from any other file.
        conn->prepare("SELECT count(*) FROM sqlite_master")->query({});
    } catch (const DbError& e) {
        // A lock met while opening means that someone else holds the file, so it gets the number
        // for a file in use.
        if (e.number() == kErrCurrentlyLocked) {
            throw DbError(kErrFileInUse, "Could not use '" + name + "'; file already in use.", kDatabaseSource);
        }
        throw;
    }
    return conn;
}

// Loads all tables in one transaction and only then turns on the read-only rules, since those
// would refuse the loading itself. The name serves only for messages; the data lives in memory and
// goes with the connection.
std::unique_ptr<Connection> openReadOnlyTables(const std::string& name, const std::vector<Table>& tables,
                                               std::size_t maxCells) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        throw DbError(kErrEngine, "Database engine error: out of memory", kDatabaseSource);
    }
    auto conn = std::make_unique<SqliteConnection>(db, name);
    sqlite3_extended_result_codes(db, 1);
    // No other file can be reached from here, to read or to write.
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    conn->exec("BEGIN");
    for (const Table& t : tables) {
        if (t.columns.empty()) {
            continue; // an empty sheet has no columns to make a table of
        }
        std::string create = "CREATE TABLE " + quotedName(t.name) + " (";
        std::string insert = "INSERT INTO " + quotedName(t.name) + " VALUES (";
        for (std::size_t c = 0; c < t.columns.size(); ++c) {
            // Columns are declared without a type, so SQLite stores each value in the type it was
            // bound with and text "5" stays text.
            create += (c ? ", " : "") + quotedName(t.columns[c]);
            insert += c ? ", ?" : "?";
        }
        conn->exec((create + ")").c_str());
        // Prepared after the table is created, because SQLite looks up the table when it compiles
        // the statement.
        const auto st = conn->prepare(insert + ")");
        // A run of empty rows (a sparse sheet's) goes in as one statement.
        const auto empty = conn->prepare("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                         "INSERT INTO " +
                                         quotedName(t.name) + " (" + quotedName(t.columns[0]) + ") SELECT NULL FROM n");
        long long emptyRun = 0;
        for (const auto& row : t.rows) {
            if (row.empty()) {
                ++emptyRun;
                continue;
            }
            // The waiting empty rows go in before the next filled row, which keeps the rows in
            // order. For a run of 2 the recursion gives 1 and 2, so two rows of NULL. It starts at
            // 1 and would add a row even for a run of 0, hence the test.
            if (emptyRun > 0) {
                empty->execute({Value(emptyRun)});
                emptyRun = 0;
            }
            // A row shorter than the table leaves its last columns NULL, as bind clears the old
            // values first.
            st->execute(row);
        }
        // Empty rows at the end have no filled row after them to trigger the insert.
        if (emptyRun > 0) {
            empty->execute({Value(emptyRun)});
        }
    }
    conn->exec("COMMIT");
    conn->exec("PRAGMA query_only = 1");
    // The setting above makes SQLite refuse changes; this one makes prepare refuse them earlier,
    // with a message that names the spreadsheet.
    conn->setReadOnly("Cannot update. The spreadsheet '" + name + "' is read-only.");
    conn->setMaxCells(maxCells);
    return conn;
}

} // namespace hvdb::detail
