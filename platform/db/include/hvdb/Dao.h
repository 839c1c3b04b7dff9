// Database access in the manner of the desktop data-access objects: an engine
// makes workspaces, a workspace opens databases, a database runs statements,
// opens snapshot record sets and prepares query definitions.
//
// A Jet workspace opens database files, which are SQLite 3 files whatever
// their names end with. An ODBC workspace (or a connect text starting
// "ODBC;") goes through the ODBC driver manager.
//
// Every failure raises DbError and is also kept in the engine's Errors().
// Values are always bound as parameters; they never become part of the SQL.
//
// Handles are cheap to copy; copies share the object. A default-made handle
// is "not set": using it raises 3420, as does using a closed object. Closing
// a workspace closes its databases; closing a database closes its record sets
// and query definitions. Closing twice does nothing.
#pragma once

#include <functional>
#include <hvdb/DbError.h>
#include <hvdb/Value.h>

#include <memory>
#include <string>
#include <vector>

namespace hvdb {

// Workspace types.
constexpr int dbUseODBC = 1;
constexpr int dbUseJet = 2;
// Execute options. Every failure is raised whatever the options; a failing
// statement changes nothing, as with dbFailOnError.
constexpr int dbFailOnError = 128;
// Record-set types. Every record set is a read-only snapshot.
constexpr int dbOpenDynaset = 2;
constexpr int dbOpenSnapshot = 4;
constexpr int dbOpenForwardOnly = 8;
// ODBC open option: complete the connect text only where required. There is
// never a dialog; a connect text that lacks what the driver needs fails.
constexpr int dbDriverCompleteRequired = 3;

// Record-set data as returned by GetRows: [field][row].
using RowArray = std::vector<std::vector<Value>>;

struct EngineState;
struct WorkspaceImpl;
struct DatabaseImpl;
struct RecordsetImpl;
struct QueryDefImpl;

class Recordset {
public:
    Recordset() = default;

    // The number of records of the snapshot (all of them, from the start).
    long RecordCount() const;
    bool Bof() const;
    bool Eof() const;
    // Moving to the first or last record of an empty set raises 3021
    // "No current record."; so does MoveNext at the end or MovePrevious at
    // the beginning.
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();

    int FieldCount() const;
    std::string FieldName(int index) const;
    // A field of the current record, by index from 0 or by name (any case).
    // 3021 without a current record, 3265 for an unknown field.
    Value Field(int index) const;
    Value Field(const std::string& name) const;

    // Up to n records from the current one, as [field][row]; the current
    // record moves past them. n < 0 takes all that are left.
    RowArray GetRows(long n);

    void Close();

private:
    friend struct Access;
    explicit Recordset(std::shared_ptr<RecordsetImpl> p) : p_(std::move(p)) {}
    std::shared_ptr<RecordsetImpl> p_;
};

// A prepared statement with named parameters written ":name" (letters,
// digits and underscores; names compare in any case). Preparing checks the
// statement, so a malformed one fails at CreateQueryDef.
class QueryDef {
public:
    QueryDef() = default;

    std::string Name() const;
    std::string SQL() const;
    // Distinct parameter names in order of first use, as written.
    std::vector<std::string> ParameterNames() const;
    // 3265 for a name the statement does not use.
    void SetParameter(const std::string& name, const Value& value);
    // A parameter that has no value raises 3061 "Too few parameters.
    // Expected N." (N the number without a value).
    void Execute(int options = 0);
    // Runs with `values` for ParameterNames() in their order (a statement run
    // many times, without naming each value); the values set by SetParameter
    // are not used. Fewer values raise 3061, more 3001.
    void Execute(const std::vector<Value>& values, int options = 0);
    long RecordsAffected() const;
    Recordset OpenRecordset(int type = dbOpenSnapshot);
    void Close();

private:
    friend struct Access;
    explicit QueryDef(std::shared_ptr<QueryDefImpl> p) : p_(std::move(p)) {}
    std::shared_ptr<QueryDefImpl> p_;
};

class Database {
public:
    Database() = default;

    std::string Name() const;
    // The connect text with every password masked ("PWD=***").
    std::string Connect() const;
    bool IsOdbc() const;

    // Runs a statement that returns no rows. A Jet database refuses a select
    // (3065) and more than one statement in one text (3142).
    void Execute(const std::string& sql, int options = 0);
    // The same with values for the "?" markers of the statement, in order.
    void Execute(const std::string& sql, const std::vector<Value>& params, int options = 0);
    long RecordsAffected() const;

    Recordset OpenRecordset(const std::string& sql, int type = dbOpenSnapshot);
    Recordset OpenRecordset(const std::string& sql, const std::vector<Value>& params, int type = dbOpenSnapshot);

    // The name is kept for the caller; query definitions are not stored in
    // the database.
    QueryDef CreateQueryDef(const std::string& name, const std::string& sql);

    // The names of the tables of the database, in no particular order.
    std::vector<std::string> TableNames() const;

    void Close();

private:
    friend struct Access;
    explicit Database(std::shared_ptr<DatabaseImpl> p) : p_(std::move(p)) {}
    std::shared_ptr<DatabaseImpl> p_;
};

class Workspace {
public:
    Workspace() = default;

    std::string Name() const;
    std::string UserName() const;
    int Type() const;

    // Jet: `name` is the database file's path; `options` true opens it
    // exclusively; `connect` is empty, ";PWD=..." (ignored: files have no
    // password), or an "ODBC;..." text, which opens through ODBC instead. A
    // missing file raises 3024; the file is never created here.
    // ODBC: `connect` is "ODBC;DSN=...;UID=...;PWD=..." or
    // "ODBC;DRIVER={...};..."; a name given without DSN= in the connect text
    // is taken as the data source name. A failed connection raises 3151.
    Database OpenDatabase(const std::string& name, int options = 0, bool readOnly = false,
                          const std::string& connect = std::string());
    // Jet only: creates the database file (3204 when it exists) and opens
    // it. The locale text is accepted and not used.
    Database CreateDatabase(const std::string& name, const std::string& locale = std::string(), int options = 0);

    void Close();

private:
    friend struct Access;
    explicit Workspace(std::shared_ptr<WorkspaceImpl> p) : p_(std::move(p)) {}
    std::shared_ptr<WorkspaceImpl> p_;
};

class DBEngine {
public:
    DBEngine();

    // `type` is dbUseJet or dbUseODBC. Database files have no accounts, so
    // a Jet workspace accepts any user; an ODBC workspace keeps its user and
    // password for nothing but the masking of error texts (the connect text
    // carries the account of each connection).
    Workspace CreateWorkspace(const std::string& name, const std::string& user, const std::string& password, int type);

    // The reports of the last failure, lowest level first.
    std::vector<ErrorInfo> Errors() const;

    // How long a statement waits for a database file that another program
    // holds locked before it fails with 3218 (default 2000 ms).
    void SetLockWaitMs(int ms);
    // How long an ODBC connection may take to be made and a statement to run
    // before either fails (0, the default: as long as the driver waits).
    // The statement's time is kept by the server; a connection whose server
    // stops answering mid-statement is the caller's to abandon.
    void SetOdbcTimeoutSeconds(int seconds);

private:
    std::shared_ptr<EngineState> s_;
};

// While a statement waits for the spreadsheet reader's child, `hook` is
// called now and then (and once before the first wait) on the thread that
// set it, so that the caller's event loop goes on; other threads wait
// without it. An empty hook: none.
void SetWaitHook(std::function<void()> hook);

// A connect text with the value of every PWD= or PASSWORD= attribute
// replaced by "***".
std::string MaskConnect(const std::string& connect);
// A free text (a driver's message, a log line) with every connect password
// in it masked: its PWD= and PASSWORD= attributes, braced values whole.
std::string MaskSecretsInText(const std::string& text);

} // namespace hvdb
