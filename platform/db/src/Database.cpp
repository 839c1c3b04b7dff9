// An open database: statements, snapshots, query definitions.
#include "DaoImpl.h"

#include <algorithm>

namespace hvdb {

namespace {

DatabaseImpl& live(const std::shared_ptr<DatabaseImpl>& p) {
    if (!p || !p->open) {
        raiseClosed(detail::kDatabaseSource);
    }
    return *p;
}

template <class T>
void prune(std::vector<std::weak_ptr<T>>& v) {
    v.erase(std::remove_if(v.begin(), v.end(), [](const std::weak_ptr<T>& w) { return w.expired(); }), v.end());
}

} // namespace

void DatabaseImpl::close() {
    if (!open) {
        return;
    }
    for (const auto& weak : queryDefs) {
        if (auto q = weak.lock()) {
            q->close();
        }
    }
    for (const auto& weak : recordsets) {
        if (auto r = weak.lock()) {
            r->open = false;
        }
    }
    queryDefs.clear();
    recordsets.clear();
    if (conn) {
        conn->close();
        conn.reset();
    }
    open = false;
}

void DatabaseImpl::checkParameters(const detail::Statement& st, std::size_t given, long missingNamed) const {
    const int wanted = st.parameterCount();
    if (wanted < 0) {
        return; // the driver cannot tell
    }
    const long missing = std::max<long>(0, static_cast<long>(wanted) - static_cast<long>(given)) + missingNamed;
    if (missing > 0) {
        throw DbError(kErrTooFewParameters, detail::tooFewParameters(missing), detail::kDatabaseSource);
    }
    if (given > static_cast<std::size_t>(wanted)) {
        throw DbError(kErrInvalidArgument, "Invalid argument.", detail::kDatabaseSource);
    }
}

Recordset DatabaseImpl::makeRecordset(detail::Snapshot snap) {
    auto r = std::make_shared<RecordsetImpl>();
    r->engine = engine;
    r->snap = std::move(snap);
    prune(recordsets);
    recordsets.push_back(r);
    return Access::recordset(std::move(r));
}

std::string Database::Name() const { return live(p_).name; }

std::string Database::Connect() const { return live(p_).connect; }

bool Database::IsOdbc() const { return live(p_).conn->isOdbc(); }

void Database::Execute(const std::string& sql, int options) { Execute(sql, std::vector<Value>(), options); }

void Database::Execute(const std::string& sql, const std::vector<Value>& params, int /*options*/) {
    if (!p_) {
        raiseClosed(detail::kDatabaseSource);
    }
    guarded(*p_->engine, detail::kDatabaseSource, [&] {
        DatabaseImpl& db = live(p_);
        const auto st = db.conn->prepare(sql);
        db.checkParameters(*st, params.size(), 0);
        db.recordsAffected = st->execute(params);
    });
}

long Database::RecordsAffected() const { return live(p_).recordsAffected; }

Recordset Database::OpenRecordset(const std::string& sql, int type) {
    return OpenRecordset(sql, std::vector<Value>(), type);
}

Recordset Database::OpenRecordset(const std::string& sql, const std::vector<Value>& params, int /*type*/) {
    if (!p_) {
        raiseClosed(detail::kDatabaseSource);
    }
    return guarded(*p_->engine, detail::kDatabaseSource, [&] {
        DatabaseImpl& db = live(p_);
        const auto st = db.conn->prepare(sql);
        db.checkParameters(*st, params.size(), 0);
        return db.makeRecordset(st->query(params));
    });
}

QueryDef Database::CreateQueryDef(const std::string& name, const std::string& sql) {
    if (!p_) {
        raiseClosed(detail::kDatabaseSource);
    }
    return guarded(*p_->engine, detail::kDatabaseSource, [&] {
        DatabaseImpl& db = live(p_);
        auto q = std::make_shared<QueryDefImpl>();
        q->db = p_;
        q->name = name;
        q->sql = sql;
        detail::NamedSql named = detail::rewriteNamedParameters(sql);
        q->markers = std::move(named.markers);
        for (const std::string& m : q->markers) {
            const bool seen = std::any_of(q->names.begin(), q->names.end(),
                                          [&](const std::string& n) { return upperCase(n) == upperCase(m); });
            if (!seen) {
                q->names.push_back(m);
            }
        }
        q->stmt = db.conn->prepare(named.sql);
        prune(db.queryDefs);
        db.queryDefs.push_back(q);
        return Access::queryDef(std::move(q));
    });
}

std::vector<std::string> Database::TableNames() const {
    if (!p_) {
        raiseClosed(detail::kDatabaseSource);
    }
    return guarded(*p_->engine, detail::kDatabaseSource, [&] { return live(p_).conn->tableNames(); });
}

void Database::Close() {
    if (!p_) {
        raiseClosed(detail::kDatabaseSource);
    }
    p_->close();
}

} // namespace hvdb
