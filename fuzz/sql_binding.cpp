// Values bound into a Database Query statement (BindSqlTemplate).
//
// Input: as LineValuesTarget.h says.
//
// Checked: the statement's text never depends on the values (the same for
// harmless values of the same shape), and, for a template without markers
// of its own ("?", ":", "@" or "$" outside its tokens), SQLite reads every
// marker of a statement it prepares as an anonymous "?" and counts as many as
// there are values.
#include "line/LineContext.h"
#include "line/modModuleText.h"
#include "line/modRvReplace.h"

#include <sqlite3.h>

#include "LineValuesTarget.h"

namespace {

bool TemplateHasMarkers(const std::string& tmpl) {
    for (const RvPiece& p : RvTokenPieces(tmpl))
        if (!p.token && p.text.find_first_of("?:@$") != std::string::npos) return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const hvfuzz::LineValues in = hvfuzz::ReadLineValues(data, size);
    const auto [real, harmless] = hvfuzz::ReadRealAndHarmless(in, nullptr, [&](HvEngine& e) {
        LineContext c(e, e.lineState[hvfuzz::kLine], hvfuzz::kLine);
        return BindSqlTemplate(c, in.tmpl);
    });
    if (hvfuzz::Verbose()) std::cerr << "sql [" << real.sql << "] " << real.params.size() << " values\n";
    if (real.sql != harmless.sql || real.params.size() != harmless.params.size())
        hvfuzz::Fail("a value changed the statement");
    if (TemplateHasMarkers(in.tmpl) || real.sql.find('\0') != std::string::npos) return 0;
    static sqlite3* db = [] {
        sqlite3* d = nullptr;
        if (sqlite3_open(":memory:", &d) != SQLITE_OK) std::abort();
        sqlite3_exec(d, "CREATE TABLE t(a, b, id)", nullptr, nullptr, nullptr);
        return d;
    }();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, real.sql.c_str(), static_cast<int>(real.sql.size()), &stmt, &tail) == SQLITE_OK &&
        stmt) {
        // Only the first statement of the text is prepared: its markers are
        // the first ones.
        const int count = sqlite3_bind_parameter_count(stmt);
        // Each marker an anonymous "?" (bound by its place), never a
        // numbered or named one made of a marker and what follows it.
        bool anonymous = true;
        for (int i = 1; i <= count; ++i)
            if (sqlite3_bind_parameter_name(stmt, i) != nullptr) anonymous = false;
        sqlite3_finalize(stmt);
        if (!anonymous) hvfuzz::Fail("a marker ran into what follows it");
        bool whole = true;
        for (const char* t = tail; t && *t; ++t)
            if (*t != ' ' && *t != '\t' && *t != '\r' && *t != '\n') whole = false;
        if (whole && static_cast<std::size_t>(count) != real.params.size())
            hvfuzz::Fail("SQLite counts other markers than there are values");
    }
    return 0;
}
