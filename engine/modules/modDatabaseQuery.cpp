#include "modules/modDatabaseQuery.h"

#include <hvcommon/HvEvents.h>
#include <hvdb/Dao.h>

#include "dispatch/modPaths.h"
#include "dispatch/modRunModule.h"
#include "dispatch/modScriptEventCode.h"
#include "dispatch/modTimers.h"
#include "line/modModuleText.h"
#include "line/modRvReplace.h"
#include <engine/HvEngine.h>

#include "line/CallFlowSupport.h"

#include "dispatch/modDefaultHandlers.h"
#include "line/LineCodes.h"
#include "line/LineContext.h"
#include "line/LineMedia.h"
#include "modules/BuiltInModules.h"
#include "modules/modPlay.h"

namespace engine {

using callflow::N;

namespace {

// The path whose trigger is the error number, else the one whose trigger is
// its description, else the Fail path.
void PathByError(LineContext& c, long number, const std::string& description) {
    std::string word, dest;
    std::int16_t next = FindNextHvm_TriggerString(c, N(number), word, dest);
    if (next < 1 && !description.empty()) next = FindNextHvm_TriggerString(c, description, word, dest);
    if (next > 0)
        RunModule(c, next, word, dest);
    else
        GoDownSuccessFailPath(c, 0);
}

void CloseQuietly(hvdb::Database& db) {
    try {
        db.Close();
    } catch (const std::exception&) {}
}

std::string ParameterList(const std::vector<hvdb::Value>& params) {
    std::string out;
    for (std::size_t i = 0; i < params.size(); ++i)
        out += (i ? ", " : "") + std::string("[") + N(static_cast<std::int64_t>(i + 1)) + "]=" + params[i].toText();
    return out;
}

// The prompt that plays while the query runs, as any module's slot plays: a
// text file or the module's speech text spoken, a tone string dialled, sound
// files played. False when the line has left the module (a refused sound
// name took the Fail path, or the call is being hung up).
bool StartQueryPrompt(LineContext& c, std::int16_t hvmIdx) {
    if (c.e.scripts.Hvm(hvmIdx).strPlayFile[1].empty()) return true;
    c.line.iWaitPlayEndThenPath = 0;
    c.line.iPendingPathSet = -1;
    c.line.iState = st::DB_QUERY;
    std::int16_t module = hvmIdx;
    if (PrepareAndPlayWavAndTts(c, module, 1, true, "") == 0) return true;
    if (c.line.iHangupCalledForThisLine > 0 || c.line.iHvmIdx != hvmIdx || c.line.iState != st::DB_QUERY) return false;
    // A prompt that cannot start never ends: the query does not wait for it.
    c.line.iWaitPlayEndThenPath = 1;
    return true;
}

// The database name and connect text after substitution; a file whose name
// ends in .xls with no connect text is a spreadsheet without a header row.
// False when the Fail path was taken.
bool ResolveDatabase(LineContext& c, const hvcommon::HvmRecord& m, std::string& database, std::string& connect,
                     bool& odbc) {
    std::string why;
    if (!SubstituteConnect(c, m.DbConnectString, connect, why)) {
        c.e.TraceLogError(c.lineId, "Database connect text refused: " + why);
        GoDownSuccessFailPath(c, 0);
        return false;
    }
    odbc = callflow::Find(connect, "ODBC") > 0;
    if (!SubstitutePath(c, m.DbDatabase, database, why) && !odbc) {
        c.e.TraceLogError(c.lineId, "Database file name refused: " + why);
        GoDownSuccessFailPath(c, 0);
        return false;
    }
    if (connect.empty() && database.size() >= 4 && vbrt::LCase(database.substr(database.size() - 4)) == ".xls")
        connect = "Excel 8.0;HDR=NO";
    return true;
}

// A database file named without its folder is looked for in the script's
// folder. False when the Fail path was taken.
bool FindDatabaseFile(LineContext& c, std::string& database) {
    if (database.empty()) {
        c.e.TraceLogError(c.lineId, "Database file not specified");
        GoDownSuccessFailPath(c, 0);
        return false;
    }
    if (callflow::IsFile(database)) return true;
    const std::string inFolder =
        c.line.iHvsIdx > 0 ? c.e.scripts.Hvs(c.line.iHvsIdx).sFolder + database : std::string();
    if (!inFolder.empty() && callflow::IsFile(inFolder)) {
        database = inFolder;
        return true;
    }
    c.e.TraceLogError(c.lineId, "Database file not found: " + database);
    GoDownSuccessFailPath(c, 0);
    return false;
}

// Opens the data source or the file. False when a path was taken.
bool OpenQueryDatabase(LineContext& c, bool odbc, std::string& database, const std::string& connect,
                       hvdb::Database& db) {
    try {
        if (odbc) {
            c.e.TraceLog(2, c.lineId,
                         "db    ODBC mode used name:[" + database + "] connect:[" + hvdb::MaskConnect(connect) + "]");
            if (!c.e.wsODBC) throw hvdb::DbError(hvdb::kErrObjectClosed, "Object invalid or no longer set.", "DAO");
            db = c.e.wsODBC->OpenDatabase(database, hvdb::dbDriverCompleteRequired, false, connect);
            return true;
        }
        c.e.TraceLog(2, c.lineId, "db    Jet mode used (To use ODBC mode specify ODBC Connect string)");
        if (!FindDatabaseFile(c, database)) return false;
        if (!c.e.wsJet) throw hvdb::DbError(hvdb::kErrObjectClosed, "Object invalid or no longer set.", "DAO");
        db = c.e.wsJet->OpenDatabase(hvcommon::ToFsPath(database), 0, false, connect);
        return true;
    } catch (const hvdb::DbError& ex) {
        const std::string what = N(ex.number()) + ":" + ex.description();
        if (ex.number() == hvdb::kErrNotValidPassword)
            c.e.TraceLogError(c.lineId, "OpenDatabase Bad Password [" + what + "]");
        else
            c.e.TraceLogError(c.lineId, "OpenDatabase [" + what + "]");
        PathByError(c, ex.number(), ex.description());
        return false;
    }
}

// A statement that changes the database: its count is 1 when it ran.
void RunModifyStatement(LineContext& c, const std::string& title, hvdb::Database& db, const BoundSql& q, bool odbc) {
    const std::string rowCount = title + "_RowCount";
    c.e.TraceLog(2, c.lineId, "db    About to execute a Modify type operation [" + q.sql + "]");
    if (!q.params.empty()) c.e.TraceLog(8, c.lineId, "db    parameters " + ParameterList(q.params));
    try {
        if (!odbc) hvcommon::DoEvents();
        db.Execute(q.sql, q.params, odbc ? 0 : hvdb::dbFailOnError);
    } catch (const hvdb::DbError& ex) {
        c.e.TraceLogError(c.lineId, "DB Execute: " + N(ex.number()) + "," + ex.description());
        if (ex.number() == hvdb::kErrTooFewParameters)
            c.e.TraceLog(2, c.lineId,
                         "db    possible error cause: table names or field names are not present in the "
                         "database/table.");
        c.StoreResult(rowCount, "0");
        for (const hvdb::ErrorInfo& info : c.e.dbEngine->Errors())
            c.e.TraceLog(2, c.lineId,
                         "db    DBEngine.Error " + N(info.number) + ":" + info.description + ":" + info.source);
        CloseQuietly(db);
        PathByError(c, ex.number(), ex.description());
        return;
    }
    c.e.TraceLog(2, c.lineId, "db    Modify operation returned OK");
    c.StoreResult(rowCount, "1");
    CloseQuietly(db);
    GoDownSuccessFailPath(c, 1);
}

// Opens the statement's rows and counts them. False when a path was taken.
bool OpenRows(LineContext& c, const std::string& title, hvdb::Database& db, const BoundSql& q, hvdb::Recordset& rs,
              long& count) {
    const std::string rowCount = title + "_RowCount";
    c.e.TraceLog(2, c.lineId, "db    About to execute a Retrieve type operation [" + q.sql + "]");
    if (!q.params.empty()) c.e.TraceLog(8, c.lineId, "db    parameters " + ParameterList(q.params));
    try {
        rs = db.OpenRecordset(q.sql, q.params, hvdb::dbOpenSnapshot);
    } catch (const hvdb::DbError& ex) {
        c.e.TraceLog(2, c.lineId, "OpenRecordset: " + N(ex.number()) + ":" + ex.description());
        CloseQuietly(db);
        PathByError(c, ex.number(), ex.description());
        return false;
    }
    try {
        rs.MoveLast();
    } catch (const hvdb::DbError& ex) {
        c.StoreResult(rowCount, "0");
        if (vbrt::LCase(ex.description()).find("no current record") != std::string::npos)
            c.e.TraceLog(2, c.lineId, "db    [" + title + "] no records found.");
        else
            c.e.TraceLog(2, c.lineId, "db    [" + title + "] movelast err : " + ex.description());
        CloseQuietly(db);
        GoDownSuccessFailPath(c, 0);
        return false;
    }
    count = rs.RecordCount();
    c.e.TraceLog(2, c.lineId, "db    [" + title + "] row count=" + N(count));
    c.StoreResult(rowCount, N(count));
    if (count < 1) {
        CloseQuietly(db);
        GoDownSuccessFailPath(c, 0);
        return false;
    }
    return true;
}

// The first rows, as many as [moduleDBQuery] RecordsetGetRowsMax allows.
hvdb::RowArray FetchRows(LineContext& c, hvdb::Recordset& rs, long count) {
    try {
        rs.MoveFirst();
        c.e.TraceLog(6, c.lineId, "db    get RecordsetGetRowsMax");
        long max = c.e.settings.GetIniInt_WithDefault("moduleDBQuery", "RecordsetGetRowsMax", 99);
        if (max < 1) {
            c.e.TraceLog(6, c.lineId, "db    set retrieve count  to " + N(count) + " as RecordsetGetRowsMax<=0");
            max = count;
        }
        c.e.TraceLog(6, c.lineId, "db    get " + N(max) + " records. (row count=" + N(count) + ")");
        return rs.GetRows(max);
    } catch (const hvdb::DbError& ex) {
        c.e.TraceLogError(c.lineId,
                          "Runmodule eh_DBQuerySaveDataToRV line 1, " + N(ex.number()) + ":" + ex.description());
    }
    return {};
}

// Each value becomes the look-up variable <title>_<field>_<row>. Each value
// is kept whole: its braces and brackets are stored as entities, so that it
// can neither end its entry nor make another one.
void StoreRows(LineContext& c, const std::string& title, const hvdb::RowArray& rows) {
    c.e.TraceLog(6, c.lineId, "db    update RVs");
    std::string list;
    const std::size_t nRows = rows.empty() ? 0 : rows[0].size();
    for (std::size_t row = 0; row < nRows; ++row)
        for (std::size_t field = 0; field < rows.size(); ++field) {
            try {
                list += "[" + title + "_" + N(static_cast<std::int64_t>(field + 1)) + "_" +
                    N(static_cast<std::int64_t>(row + 1)) + "]{" + EscapeLookupValue(rows[field][row].toText()) + "}";
            } catch (const std::exception& ex) {
                c.e.TraceLogError(c.lineId, "Runmodule eh_DBQuerySaveDataToRV line 2, " + callflow::ErrText(ex));
            }
        }
    c.line.sRvListLookup += list;
}

// The Success path, held while the prompt still plays.
void TakeRetrieveSuccess(LineContext& c, const hvcommon::HvmRecord& m) {
    if (!m.strPlayFile[1].empty() && c.line.iWaitPlayEndThenPath == 0) {
        c.e.TraceLog(1, c.lineId, "      wait till sound file finishes playing");
        c.line.iPendingPathSet = FindNextHvm_SuccessFail(c, 1, c.line.strPendingPathWord, c.line.strPendingPathDest);
        return;
    }
    c.e.TraceLog(6, c.lineId, "db    going down path [True]");
    GoDownSuccessFailPath(c, 1);
}

} // namespace

void StartModule_DatabaseQuery(LineContext& c, std::int16_t hvmIdx) {
    const hvcommon::HvmRecord& m = c.e.scripts.Hvm(hvmIdx);
    const std::string title = m.Title;
    c.line.iState = st::DB_QUERY;
    c.ShowStatus("[" + title + "] DB Query");
    if (!StartQueryPrompt(c, hvmIdx)) return;
    std::string database, connect;
    bool odbc = false;
    if (!ResolveDatabase(c, m, database, connect, odbc)) return;
    hvcommon::DoEvents();
    hvdb::Database db;
    if (!OpenQueryDatabase(c, odbc, database, connect, db)) return;

    hvcommon::DoEvents();
    const BoundSql q = BindSqlTemplate(c, m.DbSql);
    if (IsModifyStatement(m.DbSql)) {
        RunModifyStatement(c, title, db, q, odbc);
        return;
    }
    hvdb::Recordset rs;
    long count = 0;
    if (!OpenRows(c, title, db, q, rs, count)) return;
    hvcommon::DoEvents();
    StoreRows(c, title, FetchRows(c, rs, count));
    c.e.TraceLog(6, c.lineId, "db    about to close dbDbqDatabase");
    CloseQuietly(db);
    TakeRetrieveSuccess(c, m);
}

void LsDbQuery(LineContext& c, const LineEvent& ev) {
    c.e.TraceLog(3, c.lineId, "      LsDbQuery " + EventCodeName(static_cast<std::int16_t>(ev.code)));
    if (ev.code == ev::PLAY_FINISHED) {
        c.line.iWaitPlayEndThenPath = 1;
        if (c.line.iPendingPathSet >= 1) {
            const std::int16_t next = c.line.iPendingPathSet;
            c.line.iPendingPathSet = -1;
            RunModule(c, next, c.line.strPendingPathWord, c.line.strPendingPathDest);
            return;
        }
    }
    LsDefaultHandlers(c, ev);
}

ModuleType DatabaseQueryModuleType() {
    return {.name = hvcommon::ModuleTypeName(hvcommon::ModuleKind::DatabaseQuery),
            .frame = ModuleFrame::Immediate,
            .enterState = st::DB_QUERY,
            .start = StartModule_DatabaseQuery,
            .states = {{st::DB_QUERY, LsDbQuery}}};
}

} // namespace engine
