// ODBC connections through the driver manager. Every driver report is kept,
// with its passwords masked, ahead of the error of this library.
#include "Backend.h"

#include <sql.h>
#include <sqlext.h>

#include <cstring>

namespace hvdb::detail {

namespace {

// Marks the entries that came from the driver, so they can be told from this library's own, which
// carry kDatabaseSource.
const char* const kDriverSource = "ODBC.Database";

// The driver's reports in the order it gave them, and the SQLSTATE of the first one, which raise()
// uses to choose the library's error.
struct Diag {
    std::vector<ErrorInfo> reports;
    std::string firstState;
};

// Must run before another ODBC call on the same handle, since such a call discards the pending
// records. Records count from 1, and the loop ends at the first number the driver has none for;
// with no records at all, firstState stays empty.
Diag diagnostics(SQLSMALLINT type, SQLHANDLE h, const std::vector<std::string>& secrets) {
    Diag d;
    for (SQLSMALLINT i = 1;; ++i) {
        // A SQLSTATE is five characters; the sixth byte holds the terminating zero.
        SQLCHAR state[6] = {0};
        SQLINTEGER native = 0;
        SQLCHAR msg[1024] = {0};
        SQLSMALLINT len = 0;
        const SQLRETURN rc = SQLGetDiagRec(type, h, i, state, &native, msg, sizeof msg, &len);
        if (!SQL_SUCCEEDED(rc)) {
            break;
        }
        const std::string st(reinterpret_cast<const char*>(state));
        if (d.firstState.empty()) {
            d.firstState = st;
        }
        d.reports.push_back(ErrorInfo{static_cast<long>(native),
                                      maskSecrets(std::string(reinterpret_cast<const char*>(msg)), secrets),
                                      kDriverSource});
    }
    return d;
}

// The library's own error for a failed call, after the driver's reports.
[[noreturn]] void raise(SQLSMALLINT type, SQLHANDLE h, const std::vector<std::string>& secrets) {
    Diag d = diagnostics(type, h, secrets);
    ErrorInfo top{kErrOdbcCallFailed, "ODBC--call failed.", kDatabaseSource};
    const std::string& s = d.firstState;
    // Class 23 is an integrity constraint violation, so 23000 and its more exact variants all land
    // here. An empty state matches no branch and keeps the general "call failed" error.
    if (s.compare(0, 2, "23") == 0) {
        top = {kErrDuplicateValue,
               "The changes were not made: they would give a duplicate value in an index, primary key or relationship.",
               kDatabaseSource};
    } else if (s == "07001" || s == "07002") {
        top = {kErrTooFewParameters, "Too few parameters.", kDatabaseSource};
    } else if (s == "42S02") {
        top = {kErrInputTableNotFound, "Cannot find the input table or query.", kDatabaseSource};
    }
    // The library's error goes last because DbError takes its message from the end of the chain.
    d.reports.push_back(top);
    throw DbError(std::move(d.reports));
}

// Owns one statement handle and the buffers bound to it. Each execute() or query() goes through
// run(), which drops the earlier cursor and bindings first, so one prepared statement can be run
// again with other values.
class OdbcStatement : public Statement {
public:
    OdbcStatement(SQLHSTMT st, std::vector<std::string> secrets) : st_(st), secrets_(std::move(secrets)) {}
    ~OdbcStatement() override { close(); }

    int parameterCount() const override {
        SQLSMALLINT n = 0;
        if (!SQL_SUCCEEDED(SQLNumParams(st_, &n))) {
            // -1 means that the driver could not tell the number, as distinct from 0, a statement
            // without parameters.
            return -1;
        }
        return n;
    }

    long execute(const std::vector<Value>& params) override {
        run(params);
        // Stays -1 if the driver gives no count.
        SQLLEN count = -1;
        SQLRowCount(st_, &count);
        // Closes any cursor but keeps the statement prepared for the next run.
        SQLFreeStmt(st_, SQL_CLOSE);
        return static_cast<long>(count);
    }

    Snapshot query(const std::vector<Value>& params) override {
        run(params);
        Snapshot snap;
        SQLSMALLINT cols = 0;
        check(SQLNumResultCols(st_, &cols));
        // No result columns means the statement was not one that returns rows. The cursor is
        // closed before the error leaves, so the handle stays usable.
        if (cols == 0) {
            SQLFreeStmt(st_, SQL_CLOSE);
            throw DbError(kErrInvalidOperation, "Invalid operation.", kDatabaseSource);
        }
        // The types are gathered once, before the first fetch, and column() picks the C type for
        // each value from them. ODBC numbers columns from 1, hence the c - 1 when the vector is
        // read.
        std::vector<SQLSMALLINT> types;
        for (SQLSMALLINT c = 1; c <= cols; ++c) {
            SQLCHAR name[256] = {0};
            SQLSMALLINT nameLen = 0;
            SQLSMALLINT type = 0;
            SQLULEN size = 0;
            SQLSMALLINT digits = 0;
            SQLSMALLINT nullable = 0;
            check(SQLDescribeCol(st_, c, name, sizeof name, &nameLen, &type, &size, &digits, &nullable));
            snap.names.emplace_back(reinterpret_cast<const char*>(name));
            types.push_back(type);
        }
        for (;;) {
            const SQLRETURN rc = SQLFetch(st_);
            if (rc == SQL_NO_DATA) {
                break;
            }
            check(rc);
            std::vector<Value> row;
            // Columns are read from left to right, because many drivers let SQLGetData move only
            // forward within a row.
            for (SQLSMALLINT c = 1; c <= cols; ++c) {
                row.push_back(column(c, types[static_cast<std::size_t>(c - 1)]));
            }
            snap.rows.push_back(std::move(row));
        }
        SQLFreeStmt(st_, SQL_CLOSE);
        return snap;
    }

    // Clearing the handle makes a second call do nothing, so the destructor can follow an explicit
    // close().
    void close() override {
        if (st_) {
            SQLFreeHandle(SQL_HANDLE_STMT, st_);
            st_ = nullptr;
        }
    }

private:
    // Turns a failed return code into a DbError. SQL_SUCCESS_WITH_INFO passes as success, which
    // column() relies on for long values.
    void check(SQLRETURN rc) {
        if (!SQL_SUCCEEDED(rc)) {
            try {
                // The reports are collected before SQLFreeStmt runs, as that call would replace
                // them; catching and rethrowing gives this order.
                raise(SQL_HANDLE_STMT, st_, secrets_);
            } catch (...) {
                SQLFreeStmt(st_, SQL_CLOSE);
                throw;
            }
        }
    }

    void run(const std::vector<Value>& params) {
        SQLFreeStmt(st_, SQL_CLOSE);
        // The old bindings point into the vectors that are refilled below, so they are released
        // first.
        SQLFreeStmt(st_, SQL_RESET_PARAMS);
        // The bound buffers must live until the statement has run.
        texts_.assign(params.size(), std::string());
        // All vectors get their full size before the first bind. Growing one inside the loop could
        // move its elements and leave the driver with stale addresses, as SQLBindParameter stores
        // pointers and SQLExecute reads through them.
        ints_.assign(params.size(), 0);
        doubles_.assign(params.size(), 0.0);
        lengths_.assign(params.size(), 0);
        for (std::size_t i = 0; i < params.size(); ++i) {
            const auto at = static_cast<SQLUSMALLINT>(i + 1);
            const Value& v = params[i];
            SQLRETURN rc = SQL_SUCCESS;
            switch (v.type()) {
            case Value::Type::Null:
                // The indicator alone tells the driver that the value is null, so no data pointer
                // is needed.
                lengths_[i] = SQL_NULL_DATA;
                rc =
                    SQLBindParameter(st_, at, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0, &lengths_[i]);
                break;
            case Value::Type::Integer:
                ints_[i] = v.toInt64();
                rc = SQLBindParameter(st_, at, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &ints_[i], 0,
                                      &lengths_[i]);
                break;
            case Value::Type::Double:
                doubles_[i] = v.toDouble();
                rc = SQLBindParameter(st_, at, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &doubles_[i], 0,
                                      &lengths_[i]);
                break;
            case Value::Type::Text:
            case Value::Type::Blob: {
                texts_[i] = v.toText();
                lengths_[i] = static_cast<SQLLEN>(texts_[i].size());
                const bool blob = v.type() == Value::Type::Blob;
                // Some drivers reject a column size of 0, so an empty value declares 1 while its
                // length stays 0. A text of 255 bytes is still bound as SQL_VARCHAR, one of 256 as
                // SQL_LONGVARCHAR.
                const SQLULEN size = texts_[i].empty() ? 1 : texts_[i].size();
                rc = SQLBindParameter(st_, at, SQL_PARAM_INPUT, blob ? SQL_C_BINARY : SQL_C_CHAR,
                                      blob ? SQL_LONGVARBINARY : (size > 255 ? SQL_LONGVARCHAR : SQL_VARCHAR), size, 0,
                                      texts_[i].data(), lengths_[i], &lengths_[i]);
                break;
            }
            }
            check(rc);
        }
        const SQLRETURN rc = SQLExecute(st_);
        // ODBC 3 answers SQL_NO_DATA when an update or delete matched no rows, which is a normal
        // result and not an error.
        if (rc != SQL_NO_DATA) {
            check(rc);
        }
    }

    // Reads one column of the current row. Integer and floating types are converted by the driver;
    // the others, among them decimals and dates, are fetched as text, or as bytes for the binary
    // types.
    Value column(SQLUSMALLINT c, SQLSMALLINT type) {
        SQLLEN ind = 0;
        switch (type) {
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT:
        case SQL_BIT: {
            SQLBIGINT v = 0;
            check(SQLGetData(st_, c, SQL_C_SBIGINT, &v, 0, &ind));
            return ind == SQL_NULL_DATA ? Value() : Value(static_cast<long long>(v));
        }
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE: {
            double v = 0;
            check(SQLGetData(st_, c, SQL_C_DOUBLE, &v, 0, &ind));
            return ind == SQL_NULL_DATA ? Value() : Value(v);
        }
        default: break;
        }
        const bool binary = type == SQL_BINARY || type == SQL_VARBINARY || type == SQL_LONGVARBINARY;
        std::string out;
        char buf[4096];
        // A long value arrives in parts. Before each part, ind gives the bytes still left, or
        // SQL_NO_TOTAL if unknown, so a larger figure than the room means a full buffer. A text of
        // 10000 bytes comes as 4095, 4095 and 1810; the first two calls return
        // SQL_SUCCESS_WITH_INFO, the last SQL_SUCCESS, which ends the loop.
        for (;;) {
            const SQLRETURN rc = SQLGetData(st_, c, binary ? SQL_C_BINARY : SQL_C_CHAR, buf, sizeof buf, &ind);
            if (rc == SQL_NO_DATA) {
                break;
            }
            check(rc);
            if (ind == SQL_NULL_DATA) {
                return Value();
            }
            // A text part ends with a terminating zero that is not data.
            const std::size_t room = binary ? sizeof buf : sizeof buf - 1;
            const std::size_t got =
                (ind == SQL_NO_TOTAL || static_cast<std::size_t>(ind) > room) ? room : static_cast<std::size_t>(ind);
            out.append(buf, got);
            if (rc == SQL_SUCCESS) {
                break;
            }
        }
        return binary ? Value(Blob{out}) : Value(out);
    }

    SQLHSTMT st_;
    std::vector<std::string> secrets_;
    std::vector<std::string> texts_;
    std::vector<SQLBIGINT> ints_;
    std::vector<double> doubles_;
    std::vector<SQLLEN> lengths_;
};

// Owns the environment and connection handles that openOdbc() set up, and hands the secrets to
// each statement so that its reports are masked too.
class OdbcConnection : public Connection {
public:
    OdbcConnection(SQLHENV env, SQLHDBC dbc, std::vector<std::string> secrets, int timeoutSeconds)
        : env_(env), dbc_(dbc), secrets_(std::move(secrets)), timeoutSeconds_(timeoutSeconds) {}
    ~OdbcConnection() override { close(); }

    bool isOdbc() const override { return true; }

    std::unique_ptr<Statement> prepare(const std::string& sql) override {
        SQLHSTMT st = SQL_NULL_HSTMT;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &st))) {
            raise(SQL_HANDLE_DBC, dbc_, secrets_);
        }
        // Takes ownership of the handle at once: if preparing fails, raise() reads the reports
        // from it and the unwinding then frees it.
        auto stmt = std::make_unique<OdbcStatement>(st, secrets_);
        // A timeout of 0 or less leaves the driver's own setting in place.
        if (timeoutSeconds_ > 0) {
            SQLSetStmtAttr(st, SQL_ATTR_QUERY_TIMEOUT,
                           reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeoutSeconds_)), 0);
        }
        std::string text = sql;
        if (!SQL_SUCCEEDED(
                SQLPrepare(st, reinterpret_cast<SQLCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size())))) {
            raise(SQL_HANDLE_STMT, st, secrets_);
        }
        return stmt;
    }

    std::vector<std::string> tableNames() override {
        SQLHSTMT st = SQL_NULL_HSTMT;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &st))) {
            raise(SQL_HANDLE_DBC, dbc_, secrets_);
        }
        // Frees the handle on every way out of this method, including the throw below.
        OdbcStatement guard(st, secrets_);
        // Restricts the catalog to ordinary tables, which leaves out views and system tables.
        SQLCHAR kind[] = "TABLE";
        if (!SQL_SUCCEEDED(SQLTables(st, nullptr, 0, nullptr, 0, nullptr, 0, kind, SQL_NTS))) {
            raise(SQL_HANDLE_STMT, st, secrets_);
        }
        std::vector<std::string> out;
        while (SQL_SUCCEEDED(SQLFetch(st))) {
            char name[512] = {0};
            SQLLEN ind = 0;
            // Column 3 of the SQLTables result is the table name; rows where it is null are
            // skipped.
            if (SQL_SUCCEEDED(SQLGetData(st, 3, SQL_C_CHAR, name, sizeof name, &ind)) && ind != SQL_NULL_DATA) {
                out.emplace_back(name);
            }
        }
        return out;
    }

    // ODBC wants this order: disconnect, free the connection, then free its environment. The
    // cleared handles make a repeated call harmless.
    void close() override {
        if (dbc_) {
            SQLDisconnect(dbc_);
            SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
            dbc_ = SQL_NULL_HDBC;
        }
        if (env_) {
            SQLFreeHandle(SQL_HANDLE_ENV, env_);
            env_ = SQL_NULL_HENV;
        }
    }

private:
    SQLHENV env_;
    SQLHDBC dbc_;
    std::vector<std::string> secrets_;
    int timeoutSeconds_ = 0;
};

} // namespace

std::unique_ptr<Connection> openOdbc(const std::string& connect, const std::string& dsnLabel, bool readOnly,
                                     const std::vector<std::string>& secrets, int timeoutSeconds) {
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
        throw DbError(kErrOdbcConnectionFailed, "ODBC--connection to '" + dsnLabel + "' failed.", kDatabaseSource);
    }
    // The version has to be set before a connection handle can be allocated from the environment.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        throw DbError(kErrOdbcConnectionFailed, "ODBC--connection to '" + dsnLabel + "' failed.", kDatabaseSource);
    }
    // The access mode and the login timeout are set before connecting, as the login timeout has no
    // effect on a connection already made.
    if (readOnly) {
        SQLSetConnectAttr(dbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
    }
    if (timeoutSeconds > 0) {
        const auto t = reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeoutSeconds));
        SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, t, 0);
        SQLSetConnectAttr(dbc, SQL_ATTR_CONNECTION_TIMEOUT, t, 0);
    }
    std::string text = connect;
    SQLCHAR out[1024];
    SQLSMALLINT outLen = 0;
    // SQL_DRIVER_NOPROMPT makes an incomplete connect text fail instead of opening a dialog.
    const SQLRETURN rc =
        SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), static_cast<SQLSMALLINT>(text.size()),
                         out, sizeof out, &outLen, SQL_DRIVER_NOPROMPT);
    // The completed connect text may hold the password; it is dropped.
    std::memset(out, 0, sizeof out);
    if (!SQL_SUCCEEDED(rc)) {
        // The reports belong to the connection handle, so they are read before it is freed.
        Diag d = diagnostics(SQL_HANDLE_DBC, dbc, secrets);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        d.reports.push_back(
            ErrorInfo{kErrOdbcConnectionFailed, "ODBC--connection to '" + dsnLabel + "' failed.", kDatabaseSource});
        throw DbError(std::move(d.reports));
    }
    // From here on the connection object owns both handles and frees them in close().
    return std::make_unique<OdbcConnection>(env, dbc, secrets, timeoutSeconds);
}

} // namespace hvdb::detail
