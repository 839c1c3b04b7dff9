// The two kinds of connection behind a Database: a SQLite file (the Jet
// kind) and an ODBC connection. Each maps its failures to DbError.
#pragma once

#include <hvdb/DbError.h>
#include <hvdb/Value.h>

#include <memory>
#include <string>
#include <vector>

namespace hvdb::detail {

// The source of the errors a database and its back ends raise.
inline constexpr const char* kDatabaseSource = "DAO.Database";

struct Snapshot {
    std::vector<std::string> names;
    std::vector<std::vector<Value>> rows; // [row][field]
};

class Statement {
public:
    virtual ~Statement() = default;
    // Number of "?" markers.
    virtual int parameterCount() const = 0;
    // Runs a statement that returns no rows; returns the rows it changed.
    virtual long execute(const std::vector<Value>& params) = 0;
    virtual Snapshot query(const std::vector<Value>& params) = 0;
    virtual void close() = 0;
};

class Connection {
public:
    virtual ~Connection() = default;
    virtual bool isOdbc() const = 0;
    virtual std::unique_ptr<Statement> prepare(const std::string& sql) = 0;
    virtual std::vector<std::string> tableNames() = 0;
    virtual void close() = 0;
};

// `path` must exist unless `create`; `exclusive` keeps other programs out.
std::unique_ptr<Connection> openSqlite(const std::string& name, bool create, bool readOnly, bool exclusive,
                                       int lockWaitMs);

// A table read from another kind of file, held in memory.
struct Table {
    std::string name;
    std::vector<std::string> columns;
    std::vector<std::vector<Value>> rows; // [row][field]; a short row ends with empty fields
};

// `tables` in a database of their own that takes no statement changing it:
// such a statement raises 3027 naming `name`. A query that would give more
// than `maxCells` values (0: no bound) raises 3000.
std::unique_ptr<Connection> openReadOnlyTables(const std::string& name, const std::vector<Table>& tables,
                                               std::size_t maxCells = 0);

// A spreadsheet file; `connect` is the connect text ("Excel 8.0;HDR=NO":
// without a header row the columns are F1, F2, ...). 3274 when the file is
// not a spreadsheet this reader knows.
std::unique_ptr<Connection> openSpreadsheet(const std::string& name, const std::string& connect);

// `connect` without its "ODBC;" prefix; `secrets` are masked in every text.
// `timeoutSeconds` (0: none) bounds the login and each statement.
std::unique_ptr<Connection> openOdbc(const std::string& connect, const std::string& dsnLabel, bool readOnly,
                                     const std::vector<std::string>& secrets, int timeoutSeconds = 0);

// Text helpers shared by both.
std::string upperFirstWord(const std::string& sql);
std::string maskSecrets(std::string text, const std::vector<std::string>& secrets);
std::string tooFewParameters(long missing);

// Splits a statement with ":name" markers into one with "?" markers and the
// name of each marker in order. Quoted texts, quoted names and comments are
// left alone.
struct NamedSql {
    std::string sql;
    std::vector<std::string> markers;
};
NamedSql rewriteNamedParameters(const std::string& sql);

// The value of an attribute of a "key=value;key=value" text (key in any
// case, braces removed); empty when missing.
std::string connectAttribute(const std::string& connect, const std::string& key);

} // namespace hvdb::detail
