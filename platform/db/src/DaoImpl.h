// The shared state behind the handles of Dao.h.
#pragma once

#include "Backend.h"
#include <hvdb/Dao.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hvdb {

struct EngineState {
    std::vector<ErrorInfo> errors;
    int lockWaitMs = 2000;
    int odbcTimeoutSeconds = 0;
};

struct RecordsetImpl {
    std::shared_ptr<EngineState> engine;
    detail::Snapshot snap;
    long pos = 0;
    bool open = true;
};

struct QueryDefImpl;

struct DatabaseImpl {
    std::shared_ptr<EngineState> engine;
    std::string name;
    std::string connect; // masked
    std::unique_ptr<detail::Connection> conn;
    long recordsAffected = 0;
    bool open = true;
    std::vector<std::weak_ptr<QueryDefImpl>> queryDefs;
    std::vector<std::weak_ptr<RecordsetImpl>> recordsets;

    void close();
    // Runs a prepared statement after checking its values against its markers.
    void checkParameters(const detail::Statement& st, std::size_t given, long missingNamed) const;
    Recordset makeRecordset(detail::Snapshot snap);
};

struct QueryDefImpl {
    std::shared_ptr<DatabaseImpl> db;
    std::string name;
    std::string sql;
    std::vector<std::string> markers; // the name of each "?", in order
    std::vector<std::string> names; // distinct, as first written
    std::map<std::string, Value> values; // by upper-case name
    std::vector<std::size_t> markerName; // for each "?", its index in names
    std::unique_ptr<detail::Statement> stmt;
    long recordsAffected = 0;
    bool open = true;

    void close();
};

struct WorkspaceImpl {
    std::shared_ptr<EngineState> engine;
    std::string name;
    std::string user;
    std::string password;
    int type = dbUseJet;
    bool open = true;
    std::vector<std::weak_ptr<DatabaseImpl>> databases;
};

struct Access {
    static Recordset recordset(std::shared_ptr<RecordsetImpl> p) { return Recordset(std::move(p)); }
    static QueryDef queryDef(std::shared_ptr<QueryDefImpl> p) { return QueryDef(std::move(p)); }
    static Database database(std::shared_ptr<DatabaseImpl> p) { return Database(std::move(p)); }
    static Workspace workspace(std::shared_ptr<WorkspaceImpl> p) { return Workspace(std::move(p)); }
};

[[noreturn]] void raiseClosed(const char* source);
std::string upperCase(std::string s);

// Runs `f`; a DbError it raises is given `source`, kept as the engine's last
// errors and raised again.
template <class F>
auto guarded(EngineState& engine, const char* source, F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const DbError& e) {
        std::vector<ErrorInfo> chain = e.errors();
        chain.back().source = source;
        engine.errors = chain;
        throw DbError(std::move(chain));
    }
}

} // namespace hvdb
