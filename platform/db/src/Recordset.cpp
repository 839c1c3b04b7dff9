// Snapshot record sets: every row is read when the set is opened.
#include "DaoImpl.h"

#include <algorithm>

namespace hvdb {

namespace {

// Moves a cursor over rows already held in memory and hands out their values. The cursor is the
// number pos, which the moves keep between -1 (before the first row) and the row count (past the
// last). Apart from Close, the public members reach the shared state through live, which throws
// when the set is missing or closed. Moves and field reads then do their work inside guarded,
// while GetRows copies a block of rows and advances the cursor past it.
const char* const kRecordsetSource = "DAO.Recordset";

// A null pointer has no engine to record the error in, so it only raises. A closed set first
// replaces the engine's error list.
RecordsetImpl& live(const std::shared_ptr<RecordsetImpl>& p) {
    if (!p) {
        raiseClosed(kRecordsetSource);
    }
    if (!p->open) {
        p->engine->errors = {ErrorInfo{kErrObjectClosed, "Object invalid or no longer set.", kRecordsetSource}};
        raiseClosed(kRecordsetSource);
    }
    return *p;
}

long count(const RecordsetImpl& r) { return static_cast<long>(r.snap.rows.size()); }

[[noreturn]] void noCurrentRecord() { throw DbError(kErrNoCurrentRecord, "No current record.", kRecordsetSource); }

const std::vector<Value>& currentRow(const RecordsetImpl& r) {
    if (r.pos < 0 || r.pos >= count(r)) {
        noCurrentRecord();
    }
    return r.snap.rows[static_cast<std::size_t>(r.pos)];
}

} // namespace

long Recordset::RecordCount() const { return count(live(p_)); }

bool Recordset::Bof() const {
    const RecordsetImpl& r = live(p_);
    // An empty set counts as before its first row, whatever pos is.
    return r.pos < 0 || count(r) == 0;
}

bool Recordset::Eof() const {
    const RecordsetImpl& r = live(p_);
    return r.pos >= count(r);
}

void Recordset::MoveFirst() {
    RecordsetImpl& r = live(p_);
    guarded(*r.engine, kRecordsetSource, [&] {
        if (count(r) == 0) {
            noCurrentRecord();
        }
        r.pos = 0;
    });
}

void Recordset::MoveLast() {
    RecordsetImpl& r = live(p_);
    guarded(*r.engine, kRecordsetSource, [&] {
        if (count(r) == 0) {
            noCurrentRecord();
        }
        r.pos = count(r) - 1;
    });
}

void Recordset::MoveNext() {
    RecordsetImpl& r = live(p_);
    guarded(*r.engine, kRecordsetSource, [&] {
        // With 3 rows, pos 2 may still step to 3, which turns Eof true; the next call throws.
        if (r.pos >= count(r)) {
            noCurrentRecord();
        }
        ++r.pos;
    });
}

void Recordset::MovePrevious() {
    RecordsetImpl& r = live(p_);
    guarded(*r.engine, kRecordsetSource, [&] {
        // From past the end this returns to the last row; from row 0 it steps to -1, and the next
        // call throws.
        if (r.pos < 0 || count(r) == 0) {
            noCurrentRecord();
        }
        --r.pos;
    });
}

int Recordset::FieldCount() const { return static_cast<int>(live(p_).snap.names.size()); }

std::string Recordset::FieldName(int index) const {
    const RecordsetImpl& r = live(p_);
    return guarded(*r.engine, kRecordsetSource, [&] {
        if (index < 0 || static_cast<std::size_t>(index) >= r.snap.names.size()) {
            throw DbError(kErrItemNotFound, "Item not found in this collection.", kRecordsetSource);
        }
        return r.snap.names[static_cast<std::size_t>(index)];
    });
}

Value Recordset::Field(int index) const {
    const RecordsetImpl& r = live(p_);
    return guarded(*r.engine, kRecordsetSource, [&] {
        // The index is checked before the row, so a bad index gives "Item not found" even with no
        // current record.
        if (index < 0 || static_cast<std::size_t>(index) >= r.snap.names.size()) {
            throw DbError(kErrItemNotFound, "Item not found in this collection.", kRecordsetSource);
        }
        return currentRow(r)[static_cast<std::size_t>(index)];
    });
}

Value Recordset::Field(const std::string& name) const {
    const RecordsetImpl& r = live(p_);
    return guarded(*r.engine, kRecordsetSource, [&] {
        const std::string wanted = upperCase(name);
        // If two columns match, the first one wins.
        for (std::size_t i = 0; i < r.snap.names.size(); ++i) {
            if (upperCase(r.snap.names[i]) == wanted) {
                return currentRow(r)[i];
            }
        }
        throw DbError(kErrItemNotFound, "Item not found in this collection.", kRecordsetSource);
    });
}

// The result is indexed by column, then by row. A negative n takes all that is left. With 5 rows,
// pos 3 and n 10, left and take are 2 and pos ends at 5.
RowArray Recordset::GetRows(long n) {
    RecordsetImpl& r = live(p_);
    RowArray out(r.snap.names.size());
    const long from = std::max(0L, r.pos);
    const long left = std::max(0L, count(r) - from);
    const long take = n < 0 ? left : std::min(n, left);
    for (long row = from; row < from + take; ++row) {
        const auto& values = r.snap.rows[static_cast<std::size_t>(row)];
        for (std::size_t f = 0; f < values.size(); ++f) {
            out[f].push_back(values[f]);
        }
    }
    r.pos = from + take;
    return out;
}

void Recordset::Close() {
    if (!p_) {
        raiseClosed(kRecordsetSource);
    }
    // The rows stay in memory; every handle that shares this state now finds it closed.
    p_->open = false;
}

} // namespace hvdb
