#include "modules/modDatabaseQuery.h"

#include <hvcommon/HvEvents.h>
#include <hvdb/Dao.h>

#include "dispatch/modPaths.h"
#include "dispatch/modRunModule.h"
#include "dispatch/modScriptEventCode.h"
#include "dispatch/modTimers.h"
#include "line/modModuleText.h"
#include "line/modResultVars.h"
#include "line/modRvReplace.h"
#include <engine/HvEngine.h>

#include "line/CallFlowSupport.h"

#include "dispatch/modDefaultHandlers.h"
#include "line/LineCall.h"
#include "line/LineCodes.h"
#include "line/LineContext.h"
#include "line/LineMedia.h"
#include "modules/BuiltInModules.h"

namespace engine {

using callflow::N;

namespace {

// The path whose trigger is the error number, else the one whose trigger is
// its description, else the Fail path.
void PathByError(HvEngine& e, std::int32_t lineId, long number, const std::string& description) {
    std::string word, dest;
    std::int16_t next = FindNextHvm_TriggerString(e, lineId, N(number), word, dest);
    if (next < 1 && !description.empty()) next = FindNextHvm_TriggerString(e, lineId, description, word, dest);
    if (next > 0)
        RunModule(e, lineId, next, word, dest);
    else
        GoDownSuccessFailPath(e, lineId, 0);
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

} // namespace

void StartModule_DatabaseQuery(LineContext& c, std::int16_t hvmIdx) {
    HvEngine& e = c.e;
    const std::int32_t lineId = c.lineId;
    LineState& line = c.line;
    const hvcommon::HvmRecord& m = e.scripts.Hvm(hvmIdx);
    const std::string title = m.Title;
    line.iState = st::DB_QUERY;
    c.ShowStatus("[" + title + "] DB Query");
    if (!m.strPlayFile[1].empty()) {
        line.iWaitPlayEndThenPath = 0;
        line.iPendingPathSet = -1;
        line.iState = st::DB_QUERY;
        // A prompt that cannot start never ends: the query does not wait for it.
        if (PlaySoundStart(e, lineId, m.strPlayFile[1]) != 0) line.iWaitPlayEndThenPath = 1;
    }
    std::string connect, database, why;
    if (!SubstituteConnect(e, lineId, m.DbConnectString, connect, why)) {
        e.TraceLogError(lineId, "Database connect text refused: " + why);
        GoDownSuccessFailPath(c, 0);
        return;
    }
    const bool odbc = callflow::Find(connect, "ODBC") > 0;
    if (!SubstitutePath(e, lineId, m.DbDatabase, database, why) && !odbc) {
        e.TraceLogError(lineId, "Database file name refused: " + why);
        GoDownSuccessFailPath(c, 0);
        return;
    }
    if (connect.empty() && database.size() >= 4 && vbrt::LCase(database.substr(database.size() - 4)) == ".xls")
        connect = "Excel 8.0;HDR=NO";

    hvcommon::DoEvents();
    hvdb::Database db;
    try {
        if (odbc) {
            e.TraceLog(2, lineId,
                       "db    ODBC mode used name:[" + database + "] connect:[" + hvdb::MaskConnect(connect) + "]");
            if (!e.wsODBC) throw hvdb::DbError(hvdb::kErrObjectClosed, "Object invalid or no longer set.", "DAO");
            db = e.wsODBC->OpenDatabase(database, hvdb::dbDriverCompleteRequired, false, connect);
        } else {
            e.TraceLog(2, lineId, "db    Jet mode used (To use ODBC mode specify ODBC Connect string)");
            if (database.empty()) {
                e.TraceLogError(lineId, "Database file not specified");
                GoDownSuccessFailPath(c, 0);
                return;
            }
            if (!callflow::IsFile(database)) {
                const std::string inFolder =
                    line.iHvsIdx > 0 ? e.scripts.Hvs(line.iHvsIdx).sFolder + database : std::string();
                if (!inFolder.empty() && callflow::IsFile(inFolder)) {
                    database = inFolder;
                } else {
                    e.TraceLogError(lineId, "Database file not found: " + database);
                    GoDownSuccessFailPath(c, 0);
                    return;
                }
            }
            if (!e.wsJet) throw hvdb::DbError(hvdb::kErrObjectClosed, "Object invalid or no longer set.", "DAO");
            db = e.wsJet->OpenDatabase(hvcommon::ToFsPath(database), 0, false, connect);
        }
    } catch (const hvdb::DbError& ex) {
        const std::string what = N(ex.number()) + ":" + ex.description();
        if (ex.number() == hvdb::kErrNotValidPassword)
            e.TraceLogError(lineId, "OpenDatabase Bad Password [" + what + "]");
        else
            e.TraceLogError(lineId, "OpenDatabase [" + what + "]");
        PathByError(e, lineId, ex.number(), ex.description());
        return;
    }

    hvcommon::DoEvents();
    const bool modify = IsModifyStatement(m.DbSql);
    const BoundSql q = BindSqlTemplate(e, lineId, m.DbSql);
    const std::string rowCount = title + "_RowCount";
    if (modify) {
        e.TraceLog(2, lineId, "db    About to execute a Modify type operation [" + q.sql + "]");
        if (!q.params.empty()) e.TraceLog(8, lineId, "db    parameters " + ParameterList(q.params));
        try {
            if (!odbc) hvcommon::DoEvents();
            db.Execute(q.sql, q.params, odbc ? 0 : hvdb::dbFailOnError);
        } catch (const hvdb::DbError& ex) {
            e.TraceLogError(lineId, "DB Execute: " + N(ex.number()) + "," + ex.description());
            if (ex.number() == hvdb::kErrTooFewParameters)
                e.TraceLog(2, lineId,
                           "db    possible error cause: table names or field names are not present in the "
                           "database/table.");
            c.StoreResult(rowCount, "0");
            for (const hvdb::ErrorInfo& info : e.dbEngine->Errors())
                e.TraceLog(2, lineId,
                           "db    DBEngine.Error " + N(info.number) + ":" + info.description + ":" + info.source);
            CloseQuietly(db);
            PathByError(e, lineId, ex.number(), ex.description());
            return;
        }
        e.TraceLog(2, lineId, "db    Modify operation returned OK");
        c.StoreResult(rowCount, "1");
        CloseQuietly(db);
        GoDownSuccessFailPath(c, 1);
        return;
    }

    e.TraceLog(2, lineId, "db    About to execute a Retrieve type operation [" + q.sql + "]");
    if (!q.params.empty()) e.TraceLog(8, lineId, "db    parameters " + ParameterList(q.params));
    hvdb::Recordset rs;
    try {
        rs = db.OpenRecordset(q.sql, q.params, hvdb::dbOpenSnapshot);
    } catch (const hvdb::DbError& ex) {
        e.TraceLog(2, lineId, "OpenRecordset: " + N(ex.number()) + ":" + ex.description());
        CloseQuietly(db);
        PathByError(e, lineId, ex.number(), ex.description());
        return;
    }
    try {
        rs.MoveLast();
    } catch (const hvdb::DbError& ex) {
        c.StoreResult(rowCount, "0");
        if (vbrt::LCase(ex.description()).find("no current record") != std::string::npos)
            e.TraceLog(2, lineId, "db    [" + title + "] no records found.");
        else
            e.TraceLog(2, lineId, "db    [" + title + "] movelast err : " + ex.description());
        CloseQuietly(db);
        GoDownSuccessFailPath(c, 0);
        return;
    }
    const long r = rs.RecordCount();
    e.TraceLog(2, lineId, "db    [" + title + "] row count=" + N(r));
    c.StoreResult(rowCount, N(r));
    if (r < 1) {
        CloseQuietly(db);
        GoDownSuccessFailPath(c, 0);
        return;
    }
    hvcommon::DoEvents();
    hvdb::RowArray rows;
    try {
        rs.MoveFirst();
        e.TraceLog(6, lineId, "db    get RecordsetGetRowsMax");
        long max = e.settings.GetIniInt_WithDefault("moduleDBQuery", "RecordsetGetRowsMax", 99);
        if (max < 1) {
            e.TraceLog(6, lineId, "db    set retrieve count  to " + N(r) + " as RecordsetGetRowsMax<=0");
            max = r;
        }
        e.TraceLog(6, lineId, "db    get " + N(max) + " records. (row count=" + N(r) + ")");
        rows = rs.GetRows(max);
    } catch (const hvdb::DbError& ex) {
        e.TraceLogError(lineId, "Runmodule eh_DBQuerySaveDataToRV line 1, " + N(ex.number()) + ":" + ex.description());
    }
    e.TraceLog(6, lineId, "db    update RVs");
    // Each value is kept whole: its braces and brackets are stored as
    // entities, so that it can neither end its entry nor make another one.
    std::string list;
    const std::size_t nRows = rows.empty() ? 0 : rows[0].size();
    for (std::size_t row = 0; row < nRows; ++row)
        for (std::size_t field = 0; field < rows.size(); ++field) {
            try {
                list += "[" + title + "_" + N(static_cast<std::int64_t>(field + 1)) + "_" +
                    N(static_cast<std::int64_t>(row + 1)) + "]{" + EscapeLookupValue(rows[field][row].toText()) + "}";
            } catch (const std::exception& ex) {
                e.TraceLogError(lineId, "Runmodule eh_DBQuerySaveDataToRV line 2, " + callflow::ErrText(ex));
            }
        }
    line.sRvListLookup += list;
    e.TraceLog(6, lineId, "db    about to close dbDbqDatabase");
    CloseQuietly(db);
    if (!m.strPlayFile[1].empty() && line.iWaitPlayEndThenPath == 0) {
        e.TraceLog(1, lineId, "      wait till sound file finishes playing");
        line.iPendingPathSet = FindNextHvm_SuccessFail(c, 1, line.strPendingPathWord, line.strPendingPathDest);
        return;
    }
    e.TraceLog(6, lineId, "db    going down path [True]");
    GoDownSuccessFailPath(c, 1);
}

void LsDbQuery(LineContext& c, const LineEvent& ev) {
    HvEngine& e = c.e;
    const std::int32_t lineId = c.lineId;
    LineState& line = c.line;
    e.TraceLog(3, lineId, "      LsDbQuery " + EventCodeName(static_cast<std::int16_t>(ev.code)));
    if (ev.code == ev::PLAY_FINISHED) {
        line.iWaitPlayEndThenPath = 1;
        if (line.iPendingPathSet >= 1) {
            const std::int16_t next = line.iPendingPathSet;
            line.iPendingPathSet = -1;
            RunModule(c, next, line.strPendingPathWord, line.strPendingPathDest);
            return;
        }
    }
    LsDefaultHandlers(c, ev);
}

ModuleType DatabaseQueryModuleType() {
    return {.name = "Database Query",
            .frame = ModuleFrame::Immediate,
            .enterState = st::DB_QUERY,
            .start = StartModule_DatabaseQuery,
            .states = {{st::DB_QUERY, LsDbQuery}}};
}

} // namespace engine
