#include "dialout/DialListDb.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>

#include <engine/HvEngine.h>
#include <hvcommon/HvClock.h>
#include <hvcommon/HvPaths.h>
#include <hvwin/SafeSave.h>
#include <vbrt/Convert.h>
#include <vbrt/Format.h>
#include <vbrt/Strings.h>

#include "dialout/DialListAdo.h"
#include "line/CallFlowSupport.h"
#include "line/ProcGuard.h"

namespace engine {

namespace {

using callflow::N;

void RemoveChars(std::string& s, const char* chars) {
    std::string out;
    for (char c : s)
        if (!std::strchr(chars, c)) out += c;
    s = out;
}

// "number:text" as "number (text)".
std::string NumberThenText(const std::string& err) {
    const std::size_t colon = err.find(':');
    if (colon == std::string::npos) return err;
    return err.substr(0, colon) + " (" + err.substr(colon + 1) + ")";
}

std::int16_t ToInt16(const std::string& text) { return vbrt::CInt(text); }

const char* const kUpdateSql = "UPDATE CallQue SET ActivateTime = ?, CallRetriesLeft = ? WHERE ID = ?";
const char* const kDeleteSql = "DELETE FROM CallQue WHERE ID = ?";

// A stable key of a connection string (FNV-1a, 64 bits, as hex): the
// contacted rows of one queue are never taken for another's.
std::string QueueKey(const std::string& connect) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : connect) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

bool AllDigits(const std::string& t) {
    return !t.empty() && t.size() <= 9 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void LoadContacted(HvEngine& e) {
    DialoutState& d = Dialout(e);
    if (d.outsideContactedLoaded) return;
    d.outsideContactedLoaded = true;
    const std::string key = QueueKey(d.sDbConnectString_ADO);
    std::ifstream in(OutsideQueueContactedFile());
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (l.empty()) continue;
        const std::size_t blank = l.find(' ');
        std::int64_t id = 0;
        if (blank != std::string::npos && l.compare(0, blank, key) == 0 && AllDigits(l.substr(blank + 1)) &&
            (id = std::atoll(l.c_str() + blank + 1)) > 0)
            d.outsideContacted.insert(static_cast<std::int32_t>(id));
        else
            d.outsideContactedOther.push_back(l);
    }
}

// The statement's end: the server reached or not.
void NoteStatementEnd(HvEngine& e, const std::string& reason) {
    if (reason.empty()) {
        NoteOutsideQueueUp(e);
        e.TraceLog(11, 0, "dial  callque DB update returned (ADO)");
    } else {
        NoteOutsideQueueDown(e, reason);
    }
}

} // namespace

std::string OutsideQueueReason(const std::exception& ex) {
    std::string text;
    if (const auto* db = dynamic_cast<const hvdb::DbError*>(&ex)) {
        for (const hvdb::ErrorInfo& i : db->errors()) {
            std::string one = vbrt::Trim(i.description);
            RemoveChars(one, "\r\n");
            if (one.empty()) continue;
            text += (text.empty() ? "" : " / ") + one;
        }
    }
    if (text.empty()) text = ex.what();
    return hvdb::MaskSecretsInText(text);
}

void NoteOutsideQueueDown(HvEngine& e, const std::string& reason) {
    DialoutState& d = Dialout(e);
    if (!d.outsideDown) {
        e.TraceLogError(0, "dial  outside queue cannot be reached: " + reason);
    } else if (reason != d.outsideDownReason) {
        e.TraceLog(2, 0, "dial  outside queue still cannot be reached: " + reason);
    }
    d.outsideDown = true;
    d.outsideDownReason = reason;
}

void NoteOutsideQueueUp(HvEngine& e) {
    DialoutState& d = Dialout(e);
    if (!d.outsideDown) return;
    d.outsideDown = false;
    d.outsideDownReason.clear();
    e.TraceLog(0, 0, "dial  outside queue reached again");
}

std::string OutsideQueueContactedFile() {
    return hvcommon::ToFsPath(hvcommon::ProgramFolder() + "\\data\\OutDialQueContacted.txt");
}

bool OutsideQueueRowContacted(HvEngine& e, std::int32_t rowId) {
    LoadContacted(e);
    return Dialout(e).outsideContacted.count(rowId) != 0;
}

std::vector<std::int32_t> OutsideQueueContactedRows(HvEngine& e) {
    LoadContacted(e);
    const auto& rows = Dialout(e).outsideContacted;
    return {rows.begin(), rows.end()};
}

bool OutsideQueueRecordContacted(HvEngine& e) {
    DialoutState& d = Dialout(e);
    LoadContacted(e);
    const std::string key = QueueKey(d.sDbConnectString_ADO);
    std::string text;
    for (const std::string& l : d.outsideContactedOther) text += l + "\n";
    for (std::int32_t id : d.outsideContacted) text += key + " " + N(id) + "\n";
    const int err = hvwin::WriteFileAtomically(OutsideQueueContactedFile(), text);
    if (err != 0 && !d.outsideUnrecorded)
        e.TraceLogError(0,
                        "dial  could not write " + OutsideQueueContactedFile() + ": " + std::strerror(err) +
                            "; no row of the outside queue is dialled until its contacted rows can be recorded");
    else if (err == 0 && d.outsideUnrecorded)
        e.TraceLog(0, 0,
                   "dial  contacted rows recorded in " + OutsideQueueContactedFile() +
                       " again; the outside queue is dialled again");
    d.outsideUnrecorded = err != 0;
    return err == 0;
}

void OutsideQueueRetryDeletes(HvEngine& e) {
    DialoutState& d = Dialout(e);
    LoadContacted(e);
    if (d.outsideContacted.empty() || d.owedDeletesOut) return;
    constexpr std::size_t kMaxOwedDeletes = 1000;
    std::vector<std::int32_t> ids;
    std::vector<hvdb::Value> params;
    std::string sql = "DELETE FROM CallQue WHERE ID IN (";
    for (const std::int32_t id : d.outsideContacted) {
        if (ids.size() == kMaxOwedDeletes) break;
        sql += ids.empty() ? "?" : ", ?";
        ids.push_back(id);
        params.emplace_back(static_cast<int>(id));
    }
    d.owedDeletesOut = true;
    HvEngine* engine = &e;
    OutsideQueueExecute(e, sql + ")", params, [engine, ids](const std::string& reason) {
        HvEngine& e = *engine;
        DialoutState& d = Dialout(e);
        d.owedDeletesOut = false;
        NoteStatementEnd(e, reason);
        if (!reason.empty()) return;
        const std::string which = ids.size() == 1
            ? "id=" + N(ids[0])
            : N(static_cast<std::int64_t>(ids.size())) + " owed rows, id=" + N(ids.front()) + " to " + N(ids.back());
        e.TraceLog(1, 0, "dial  callque delete " + which + " (ADO) taken by the server at last");
        for (const std::int32_t id : ids) d.outsideContacted.erase(id);
        OutsideQueueRecordContacted(e);
    });
}
OutsideDb::~OutsideDb() {
    try {
        db.Close();
    } catch (const hvdb::DbError&) {}
    try {
        ws.Close();
    } catch (const hvdb::DbError&) {}
}

DialoutState& Dialout(HvEngine& e) {
    if (!e.dialout) e.dialout = std::make_unique<DialoutState>();
    return *e.dialout;
}

std::int64_t QueueTimeOf(double vbDate) {
    // To the nearest second, as dates are formatted: now plus the design's
    // 0.00069444 of a day per minute lands on the minute it means.
    const hvcommon::VbDateParts d = hvcommon::VbDateToParts(std::round(vbDate * 86400.0) / 86400.0);
    return hvcommon::QueueTimeFromParts(d.year, d.month, d.day, d.hour, d.minute);
}

std::unique_ptr<OutsideDb> OpenOutsideQueue(const std::string& connect, int timeoutSeconds) {
    if (vbrt::Trim(connect).empty()) return nullptr;
    auto db = std::make_unique<OutsideDb>();
    db->engine.SetOdbcTimeoutSeconds(timeoutSeconds);
    if (vbrt::LCase(connect.substr(0, 5)) == "odbc;") {
        db->ws = db->engine.CreateWorkspace("", "", "", hvdb::dbUseODBC);
        db->db = db->ws.OpenDatabase("", hvdb::dbDriverCompleteRequired, false, connect);
        return db;
    }
    std::string path = vbrt::Trim(connect);
    const std::string lower = vbrt::LCase(path);
    if (const std::size_t at = lower.find("data source="); at != std::string::npos) path = path.substr(at + 12);
    // Attributes after the file (";PWD=...") mean nothing to a file.
    path = vbrt::Trim(path.substr(0, path.find(';')));
    db->engine.SetLockWaitMs(std::min(2000, std::max(1, timeoutSeconds) * 1000));
    db->ws = db->engine.CreateWorkspace("", "admin", "", hvdb::dbUseJet);
    db->db = db->ws.OpenDatabase(hvcommon::ToFsPath(path), 0, false);
    return db;
}

std::int16_t DialListDb_CreateWrkSpaceAndOpen(HvEngine& e) {
    DialoutState& d = Dialout(e);
    d.sDbConnectString_ADO = e.settings.GetIniString("HVDialer", "DbConnectString_ADO");
    d.adoTimeoutSeconds =
        std::clamp<std::int32_t>(e.settings.GetIniInt_WithDefault("HVDialer", "DbTimeout_ADO", 5), 1, 300);
    if (d.sDbConnectString_ADO.empty()) e.TraceLog(5, 0, "dial  DbConnectString_ADO is blank");
    d.queuePath = hvcommon::DialQueue::DefaultPath();
    if (auto opened = d.queue.Open(d.queuePath); !opened) {
        if (d.queue.LastOpenFailure() == hvcommon::DialQueue::OpenFailure::Create) {
            e.TraceLogError(0, opened.error());
            return 3;
        }
        e.TraceLogError(0, "DialListDb_CreateWrkSpaceAndOpen OpenDatabase [" + opened.error() + "]");
        return 2;
    }
    if (!d.queue.ReplacedLayoutBackup().empty())
        e.TraceLog(1, 0, "dial  queue file of an older layout kept as " + d.queue.ReplacedLayoutBackup());
    return 0;
}

void DialListEntryClear(HvEngine& e, int idx) { Dialout(e).entries.at(static_cast<std::size_t>(idx)) = {}; }

void DialListDb_InsertEntry(HvEngine& e, int idx) {
    DialListEntry& r = Dialout(e).entries.at(static_cast<std::size_t>(idx));
    if (r.Script.empty()) r.Script = "NONE";
    if (r.OnNotConnected.empty()) r.OnNotConnected = "none";
    if (r.EscalationCalls.empty()) r.EscalationCalls = "none";
    if (r.OnAnswerMachine.empty()) r.OnAnswerMachine = r.AnnounceMessage;
    for (char& c : r.PhoneNumber)
        if (c == 'P') c = ',';
    e.TraceLog(6, 0,
               "dial  callque insert tel:" + r.PhoneNumber + " scr:" + r.Script + " time:" + N(r.ActivateTime) +
                   " esc:" + r.EscalationCalls);
    hvcommon::CallQueRow row;
    row.PhoneNumber = r.PhoneNumber;
    row.ActivateTime = r.ActivateTime;
    row.DayTimeStart = r.DayTimeStart;
    row.DayTimeStop = r.DayTimeStop;
    row.DaysCallAllowed = r.DaysCallAllowed;
    row.LineSelection = "," + r.LineSelection + ",";
    if (r.Priority < -32768 || r.Priority > 32767) throw vbrt::VbError(vbrt::errOverflow);
    row.Priority = static_cast<std::int16_t>(r.Priority);
    row.AnnounceMessage = r.AnnounceMessage;
    row.Script = r.Script;
    row.OnAnswerMachine = r.OnAnswerMachine;
    row.RV = r.RV;
    row.AnswerTimeout = r.AnswerTimeout;
    row.CallRetriesLeft = r.CallRetriesLeft;
    row.DelayBetweenRetries = r.DelayBetweenRetries;
    row.OnNotConnected = r.OnNotConnected;
    row.Options = r.CallerId.empty() ? "" : "<CallerId>" + r.CallerId + "</CallerId>";
    row.EscalationCalls = r.EscalationCalls;
    if (auto done = Dialout(e).queue.Insert(row); !done) throw std::runtime_error(done.error());
}

const CallQueDefaults kAddCallDefaults{.emptyAnnounceMessage = "NONE",
                                       .emptyScript = "NONE",
                                       .emptyOnAnswerMachine = nullptr,
                                       .emptyRV = "none",
                                       .emptyOptions = "",
                                       .emptyEscalationCalls = "none",
                                       .emptyDaysCallAllowed = "",
                                       .zeroAnswerTimeout = 60,
                                       .dropQuotes = true};
const CallQueDefaults kQueuedCallDefaults{.emptyAnnounceMessage = "",
                                          .emptyScript = "none",
                                          .emptyOnAnswerMachine = "none",
                                          .emptyRV = "",
                                          .emptyOptions = "none",
                                          .emptyEscalationCalls = "",
                                          .emptyDaysCallAllowed = "MoTuWeThFrSaSu",
                                          .zeroAnswerTimeout = 10,
                                          .dropQuotes = false};

void DialListDb_AddRow(HvEngine& e, hvcommon::CallQueRow row, const CallQueDefaults& d) {
    auto orDefault = [](std::string& text, const char* empty) {
        if (text.empty()) text = empty;
    };
    orDefault(row.AnnounceMessage, d.emptyAnnounceMessage);
    orDefault(row.Script, d.emptyScript);
    orDefault(row.OnAnswerMachine, d.emptyOnAnswerMachine ? d.emptyOnAnswerMachine : row.AnnounceMessage.c_str());
    orDefault(row.RV, d.emptyRV);
    orDefault(row.Options, d.emptyOptions);
    orDefault(row.EscalationCalls, d.emptyEscalationCalls);
    orDefault(row.DaysCallAllowed, d.emptyDaysCallAllowed);
    if (row.DayTimeStop == 0) row.DayTimeStop = 2359;
    if (row.AnswerTimeout == 0) row.AnswerTimeout = d.zeroAnswerTimeout;
    if (row.AnswerTimeout < 10) row.AnswerTimeout = 10;
    if (row.Priority < 0) row.Priority = 0;
    if (d.dropQuotes)
        for (std::string* text : {&row.RV, &row.Options, &row.EscalationCalls}) RemoveChars(*text, "'\"");
    row.LineSelection = "," + row.LineSelection + ",";
    if (auto done = Dialout(e).queue.Insert(row); !done) throw std::runtime_error(done.error());
}

std::string DialListDb_QueueCall(HvEngine& e, hvcommon::CallQueRow row) {
    e.TraceLog(1, 0,
               "dial  DialListDB_AddCall '" + row.PhoneNumber + "', " + N(row.ActivateTime) + ", " +
                   N(row.DayTimeStart) + ", " + N(row.DayTimeStop) + ", " + row.DaysCallAllowed + ", " +
                   row.LineSelection + ", " + N(row.Priority) + ", " + row.AnnounceMessage + ", " + row.Script + ", " +
                   row.OnAnswerMachine + ", " + row.RV + ", " + N(row.AnswerTimeout) + ", " + N(row.CallRetriesLeft) +
                   ", " + N(row.DelayBetweenRetries) + ", " + row.OnNotConnected + ", " + row.Options +
                   " ESCALATION: " + row.EscalationCalls);
    ProcGuard g("DialListDb_QueueCall");
    return g.Run(
        [&]() -> std::string {
            DialListDb_AddRow(e, row, kQueuedCallDefaults);
            return "";
        },
        [&](const std::exception& err) -> std::string {
            const std::string line = std::string("DialListDB_AddCall_Error ") + err.what();
            e.TraceLogError(0, line);
            return line;
        });
}

bool QueueNumber(const std::string& text, std::int16_t& out) {
    try {
        const std::string t = vbrt::Trim(text);
        if (t.empty()) {
            out = 0;
            return true;
        }
        out = vbrt::CInt(t);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string DialListDB_AddCall(HvEngine& e, std::string PhoneNumber, std::int64_t ActivateTime,
                               std::int32_t DayTimeStart, std::int32_t DayTimeStop, std::string DaysCallAllowed,
                               std::string LineSelection, std::string Priority, std::string AnnounceMessage,
                               std::string Script, std::string OnAnswerMachine, std::string RV,
                               std::int32_t AnswerTimeout, std::string CallRetriesLeft, std::string DelayBetweenRetries,
                               std::string OnNotConnected, std::string Options, std::string EscalationCalls) {
    e.TraceLog(1, 0,
               "dial  DialListDB_AddCall '" + PhoneNumber + "', " + N(ActivateTime) + ", " + N(DayTimeStart) + ", " +
                   N(DayTimeStop) + ", " + DaysCallAllowed + ", " + LineSelection + ", " + Priority + ", " +
                   AnnounceMessage + ", " + Script + ", " + OnAnswerMachine + ", " + RV + ", " + N(AnswerTimeout) +
                   ", " + CallRetriesLeft + ", " + DelayBetweenRetries + ", " + OnNotConnected + ", " + Options +
                   " ESCALATION: " + EscalationCalls);
    // The 16-bit columns: a stop of 0 and a time-out of 0 get their defaults
    // before the range is checked.
    if (DayTimeStop == 0) DayTimeStop = 2359;
    if (AnswerTimeout == 0) AnswerTimeout = kAddCallDefaults.zeroAnswerTimeout;
    if (DayTimeStart < -32768 || DayTimeStart > 32767 || DayTimeStop < -32768 || DayTimeStop > 32767 ||
        AnswerTimeout > 32767)
        throw vbrt::VbError(vbrt::errOverflow);
    hvcommon::CallQueRow row;
    row.PhoneNumber = PhoneNumber;
    row.ActivateTime = ActivateTime;
    row.DayTimeStart = static_cast<std::int16_t>(DayTimeStart);
    row.DayTimeStop = static_cast<std::int16_t>(DayTimeStop);
    row.DaysCallAllowed = DaysCallAllowed;
    row.LineSelection = LineSelection;
    row.Priority = ToInt16(Priority);
    row.AnnounceMessage = AnnounceMessage;
    row.Script = Script;
    row.OnAnswerMachine = OnAnswerMachine;
    row.RV = RV;
    row.AnswerTimeout = static_cast<std::int16_t>(std::max(AnswerTimeout, -32768));
    row.CallRetriesLeft = ToInt16(CallRetriesLeft);
    row.DelayBetweenRetries = ToInt16(DelayBetweenRetries);
    row.OnNotConnected = OnNotConnected;
    row.Options = Options;
    row.EscalationCalls = EscalationCalls;
    DialListDb_AddRow(e, row, kAddCallDefaults);
    return "";
}

void DialListDbUpdateDateAndRetries(HvEngine& e, const DialListEntry& entry, double nextCallTime,
                                    std::int16_t retriesLeft, const std::string& dbType) {
    ProcGuard g("DialListDbUpdateDateAndRetries");
    g.Run(
        [&] {
            const std::int64_t next = QueueTimeOf(nextCallTime);
            g.At();
            e.TraceLog(10, 0,
                       "dial  callque update id=" + N(entry.ID) + ": NextCallTime=" + N(next) + "(" +
                           vbrt::FormatDateTime(nextCallTime) + "), RetriesLeft=" + N(retriesLeft));
            const std::vector<hvdb::Value> params{static_cast<long long>(next), static_cast<int>(retriesLeft),
                                                  static_cast<int>(entry.ID)};
            g.At();
            if (dbType != "ADO") {
                Dialout(e).queue.Database().Execute(kUpdateSql, params, hvdb::dbFailOnError);
                e.TraceLog(11, 0, "dial  callque DB update returned (MSAccess)");
            } else {
                g.At();
                // On the worker: a server that does not answer never holds
                // up the engine.
                HvEngine* engine = &e;
                const std::int32_t id = entry.ID;
                OutsideQueueExecute(e, kUpdateSql, params, [engine, id](const std::string& reason) {
                    NoteStatementEnd(*engine, reason);
                    if (!reason.empty())
                        engine->TraceLogError(0, "dial  callque update id=" + N(id) + " (ADO) failed: " + reason);
                });
            }
        },
        [&](const std::string& err) {
            e.TraceLogError(0,
                            "in DialListDbUpdateDateAndRetries of Module DialListLib. Error on line=" + g.LineText() +
                                ", " + NumberThenText(err));
        });
}

void DialListDbDelete(HvEngine& e, std::int32_t rowId, const std::string& dbType) {
    if (rowId <= 0) return;
    ProcGuard g("DialListDbDelete");
    g.Run(
        [&] {
            const std::vector<hvdb::Value> params{static_cast<int>(rowId)};
            if (dbType != "ADO") {
                e.TraceLog(4, 0, "dial  callque delete id=" + N(rowId) + " (MSAccess)");
                g.At();
                Dialout(e).queue.Database().Execute(kDeleteSql, params, hvdb::dbFailOnError);
            } else {
                e.TraceLog(4, 0, "dial  callque delete id=" + N(rowId) + " (ADO)");
                g.At();
                // The row's call is over: it is recorded as contacted before
                // the delete goes to the server, and kept so until the server
                // takes it, never called again meanwhile (across a restart
                // too).
                LoadContacted(e);
                Dialout(e).outsideContacted.insert(rowId);
                OutsideQueueRecordContacted(e);
                HvEngine* engine = &e;
                OutsideQueueExecute(e, kDeleteSql, params, [engine, rowId](const std::string& reason) {
                    HvEngine& e = *engine;
                    NoteStatementEnd(e, reason);
                    if (reason.empty()) {
                        Dialout(e).outsideContacted.erase(rowId);
                        OutsideQueueRecordContacted(e);
                        return;
                    }
                    e.TraceLogError(0,
                                    "dial  callque delete id=" + N(rowId) + " (ADO) failed: " + reason +
                                        (Dialout(e).outsideUnrecorded
                                             ? std::string()
                                             : "; kept as contacted in " + OutsideQueueContactedFile() +
                                                 ", not called again, deleted once the server is back"));
                });
            }
        },
        [&](const std::string& err) { e.TraceLogError(0, "DialListDbDelete: line=" + g.LineText() + ", err=" + err); });
}

std::int16_t DialListDb_GetCount(HvEngine& e, const std::string&) {
    if (e.log.TraceLevel() <= 10) return 0;
    ProcGuard g("DialListDb_GetCount");
    return g.Run(
        [&]() -> std::int16_t {
            hvdb::Database db = Dialout(e).queue.Database();
            hvdb::Recordset rs = db.OpenRecordset("SELECT COUNT(*) FROM CallQue");
            const std::int64_t n = rs.Field(0).toInt64();
            rs.Close();
            e.TraceLog(11, 0, "dial  MSAccess Count(*) all entries in DB = " + N(n));
            if (n == 0) {
                e.TraceLog(11, 0, "dial  DialListDb_GetCount exit as iCount=" + N(n));
            } else if (n > 20) {
                e.TraceLog(11, 0, "dial  DialListDb_GetCount do not list as iCount>20 (" + N(n) + ")");
            } else {
                hvdb::Recordset all = db.OpenRecordset("SELECT * FROM CallQue ORDER BY ID");
                for (long row = 0; !all.Eof(); ++row, all.MoveNext()) {
                    std::string text = "dial  row " + N(row) + " : ";
                    for (int c = 1; c < 18; ++c) text += all.Field(hvcommon::kCallQueColumns[c]).toText() + "|";
                    e.TraceLog(11, 0, text);
                }
            }
            return static_cast<std::int16_t>(n > 32767 ? 32767 : n);
        },
        [&](const std::string& err) -> std::int16_t {
            e.TraceLogError(0, "DialListDb_GetCount [" + err + "]");
            return 0;
        });
}

} // namespace engine
