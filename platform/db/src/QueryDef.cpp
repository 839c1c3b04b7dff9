// Prepared statements with named parameters.
#include "DaoImpl.h"

#include <algorithm>

namespace hvdb {

namespace {

const char* const kQueryDefSource = "DAO.QueryDef";

// Gives the query behind the handle, or raises the closed error if there is none or it was closed.
QueryDefImpl& live(const std::shared_ptr<QueryDefImpl>& p) {
    if (!p || !p->open) {
        raiseClosed(kQueryDefSource);
    }
    return *p;
}

// The values in marker order, and how many names have none.
std::vector<Value> boundValues(const QueryDefImpl& q, long& missing) {
    missing = 0;
    // Counts names, not markers: with names a and b, markers a, b, a and only a set, missing is 1
    // while three values are returned.
    for (const std::string& n : q.names) {
        if (q.values.count(upperCase(n)) == 0) {
            ++missing;
        }
    }
    std::vector<Value> out;
    for (const std::string& m : q.markers) {
        const auto it = q.values.find(upperCase(m));
        // A null fills the place of an unset parameter so that later values keep their positions;
        // the missing count lets the caller report it.
        out.push_back(it == q.values.end() ? Value() : it->second);
    }
    return out;
}

} // namespace

// Can be called again: a released statement is skipped.
void QueryDefImpl::close() {
    if (stmt) {
        stmt->close();
        stmt.reset();
    }
    open = false;
}

std::string QueryDef::Name() const { return live(p_).name; }

std::string QueryDef::SQL() const { return live(p_).sql; }

std::vector<std::string> QueryDef::ParameterNames() const { return live(p_).names; }

void QueryDef::SetParameter(const std::string& name, const Value& value) {
    // Checked outside guarded(), because reaching the engine already needs p_. A closed query is
    // caught inside, by live().
    if (!p_) {
        raiseClosed(kQueryDefSource);
    }
    guarded(*p_->db->engine, kQueryDefSource, [&] {
        QueryDefImpl& q = live(p_);
        const bool known = std::any_of(q.names.begin(), q.names.end(),
                                       [&](const std::string& n) { return upperCase(n) == upperCase(name); });
        if (!known) {
            throw DbError(kErrItemNotFound, "Item not found in this collection.", kQueryDefSource);
        }
        // Names are stored in upper case, as boundValues() looks them up, so setting a name again
        // in another case replaces its value.
        q.values[upperCase(name)] = value;
    });
}

void QueryDef::Execute(int /*options*/) {
    if (!p_) {
        raiseClosed(kQueryDefSource);
    }
    guarded(*p_->db->engine, kQueryDefSource, [&] {
        QueryDefImpl& q = live(p_);
        long missing = 0;
        const std::vector<Value> values = boundValues(q, missing);
        // Runs before the statement, so that unset parameters can be refused instead of being sent
        // as nulls.
        q.db->checkParameters(*q.stmt, values.size(), missing);
        q.recordsAffected = q.stmt->execute(values);
        // The count is kept on the database as well as on the query.
        q.db->recordsAffected = q.recordsAffected;
    });
}

// Takes the values in the order of ParameterNames(), one for each name, and leaves those stored by
// SetParameter() untouched.
void QueryDef::Execute(const std::vector<Value>& values, int /*options*/) {
    if (!p_) {
        raiseClosed(kQueryDefSource);
    }
    guarded(*p_->db->engine, kQueryDefSource, [&] {
        QueryDefImpl& q = live(p_);
        if (values.size() < q.names.size()) {
            throw DbError(kErrTooFewParameters,
                          detail::tooFewParameters(static_cast<long>(q.names.size() - values.size())), kQueryDefSource);
        }
        if (values.size() > q.names.size()) {
            throw DbError(kErrInvalidArgument, "Invalid argument.", kQueryDefSource);
        }
        // Maps each marker to the index of its name, built on the first run and kept for later
        // ones. Names a, b with markers b, a, b give 1, 0, 1, so two values fill three markers.
        if (q.markerName.size() != q.markers.size()) {
            q.markerName.clear();
            for (const std::string& m : q.markers) {
                const auto it = std::find_if(q.names.begin(), q.names.end(),
                                             [&](const std::string& n) { return upperCase(n) == upperCase(m); });
                q.markerName.push_back(static_cast<std::size_t>(it - q.names.begin()));
            }
        }
        std::vector<Value> bound;
        bound.reserve(q.markerName.size());
        for (const std::size_t i : q.markerName) {
            bound.push_back(values[i]);
        }
        // Nothing can be missing here, as the number of values was matched to the names above.
        q.db->checkParameters(*q.stmt, bound.size(), 0);
        q.recordsAffected = q.stmt->execute(bound);
        q.db->recordsAffected = q.recordsAffected;
    });
}

long QueryDef::RecordsAffected() const { return live(p_).recordsAffected; }

Recordset QueryDef::OpenRecordset(int /*type*/) {
    if (!p_) {
        raiseClosed(kQueryDefSource);
    }
    return guarded(*p_->db->engine, kQueryDefSource, [&] {
        QueryDefImpl& q = live(p_);
        long missing = 0;
        const std::vector<Value> values = boundValues(q, missing);
        q.db->checkParameters(*q.stmt, values.size(), missing);
        // query() has read all rows and closed its cursor by the time the recordset is made, so
        // the statement can be run again.
        return q.db->makeRecordset(q.stmt->query(values));
    });
}

void QueryDef::Close() {
    if (!p_) {
        raiseClosed(kQueryDefSource);
    }
    p_->close();
}

} // namespace hvdb
