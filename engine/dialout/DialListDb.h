#pragma once
// The engine's side of the dial-out queue: the staging records that carry one
// queue entry between a parser or a search and the database, the queue file
// data\OutDialQue.mdb (hvcommon::DialQueue, engine flavour) and the outside
// queue named by [HVDialer] DbConnectString_ADO, and the operations on CallQue
// rows: insert a staged entry, add a call (a client's, or one the engine
// queues for itself; one row writer for both), reschedule, delete, count.
//
// Every value reaches SQL as a bound parameter. A row's queue source decides
// where its update and delete go: "ADO" the outside queue, anything else the
// local file.
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <hvcommon/DialQueue.h>
#include <hvdb/Dao.h>

#include "dialout/DialListAdo.h"

namespace engine {

class HvEngine;

struct DialListEntry {
    std::int32_t ID = 0;
    std::string PhoneNumber, CallerId;
    std::int64_t ActivateTime = 0; // YYMMDDHHNN
    std::int16_t DayTimeStart = 0, DayTimeStop = 0;
    std::string DaysCallAllowed, LineSelection;
    std::int32_t Priority = 0;
    std::string AnnounceMessage, Script, OnAnswerMachine;
    std::int16_t AnswerTimeout = 60, CallRetriesLeft = 2, DelayBetweenRetries = 5;
    std::string RV, OnNotConnected, EscalationCalls;
    std::string sQueueSource; // "MSAccess", "ADO", "TXT" or "" (an XML element)
};

// The outside queue's search pass (see DialListAdo.h).
struct AdoSearch {
    std::int16_t iAdoSearchBusy = 0;
    std::int32_t iAdoNextLine = 0, iAdoLine = 0;
    std::string LastUsedSQL;
};

// The engine's dial-out state, one per engine.
struct DialoutState {
    hvcommon::DialQueue queue{hvcommon::DialQueue::Flavor::Engine};
    std::string queuePath; // file-system path of the local file
    std::array<DialListEntry, 6> entries{}; // 1..5
    std::string sDbConnectString_ADO;
    std::int16_t iBulkMode = 0;
    double dtBulkModeEnd = 0;
    std::string lblDialoutQueCount; // the main window's due-count label
    AdoSearch ado;
    // The drop files being imported (a pick-up while one runs skips it).
    bool loadingDropFiles = false;
    // The outside queue's worker (made at the first pass; DialListAdo.h).
    OutsideQueueWorkerPtr adoWorker;
    // Rows of the outside queue that were called to their end but whose
    // delete the server has not taken yet (kept in the contacted-rows file).
    std::set<std::int32_t> outsideContacted;
    bool outsideContactedLoaded = false;
    std::vector<std::string> outsideContactedOther; // lines of other queues
    // While the outside queue cannot be reached: its outage is logged once.
    bool outsideDown = false;
    std::string outsideDownReason;
    // While a contacted row cannot be recorded in the file: no row of the
    // outside queue is dialled (said once).
    bool outsideUnrecorded = false;
    // The owed deletes' statement is at the server.
    bool owedDeletesOut = false;
    // [HVDialer] DbTimeout_ADO: seconds a connection or statement of the
    // outside queue may wait on its server.
    int adoTimeoutSeconds = 5;
};

DialoutState& Dialout(HvEngine& e);

// The date and time (a day number) as YYMMDDHHNN, and the current time so.
std::int64_t QueueTimeOf(double vbDate);

// Start-up: reads the connection string, opens (or creates) the local file.
// 0 open, 1 workspace failed, 2 open failed, 3 create failed.
std::int16_t DialListDb_CreateWrkSpaceAndOpen(HvEngine& e);
// The staging record 1..5 back to its defaults.
void DialListEntryClear(HvEngine& e, int idx);
// Inserts the staging record as a new row of the local file (defaults as the
// queue's writers give them); throws on a database error.
void DialListDb_InsertEntry(HvEngine& e, int idx);
// How a new CallQue row's empty and out-of-range columns are stored. In
// both sets DayTimeStop 0 is stored as 2359, an AnswerTimeout under 10 as 10,
// a negative Priority as 0, and LineSelection between commas (the form the
// due-call search matches a line in).
struct CallQueDefaults {
    const char* emptyAnnounceMessage;
    const char* emptyScript;
    const char* emptyOnAnswerMachine; // nullptr: the AnnounceMessage stored
    const char* emptyRV;
    const char* emptyOptions;
    const char* emptyEscalationCalls;
    const char* emptyDaysCallAllowed;
    std::int16_t zeroAnswerTimeout; // what an AnswerTimeout of 0 is stored as
    bool dropQuotes; // single and double quotes removed from RV, Options, EscalationCalls
};
// DialListDB_AddCall's: "NONE", "none", the announce message, 60 s, quotes
// removed.
extern const CallQueDefaults kAddCallDefaults;
// The calls the engine queues for itself (a voicemail message's phone
// forward and pager call, the message lamp's code call, the Phone Message
// and Pager Message modules): an empty Script, OnAnswerMachine and Options
// "none", no days as every day, 0 s as 10; the other texts as given (an RV
// holds a message's path, quotes and all).
extern const CallQueDefaults kQueuedCallDefaults;
// Stores the row in the local file by those rules; throws on a database
// error.
void DialListDb_AddRow(HvEngine& e, hvcommon::CallQueRow row, const CallQueDefaults& defaults);
// Queues a call the engine makes for itself: the row's values are put in
// as given (the callers substitute a line's values into each one before, so
// nothing in a value is read as a token again), by kQueuedCallDefaults.
// Writes the trace line "dial  DialListDB_AddCall '<number>', ..., <Options>
// ESCALATION: <EscalationCalls>" for line 0, as the automation's queued calls
// write it. "" when the row was stored, else the error line written.
std::string DialListDb_QueueCall(HvEngine& e, hvcommon::CallQueRow row);
// A numeric text of a queue column (retries, delay, priority) as the 16-bit
// number the column holds; false when it is no whole number in range.
bool QueueNumber(const std::string& text, std::int16_t& out);
// Adds a client's call from its column values, as given (no line calls, so
// nothing is substituted), by kAddCallDefaults; throws on a conversion or
// database error. Always "".
std::string DialListDB_AddCall(HvEngine& e, std::string PhoneNumber, std::int64_t ActivateTime,
                               std::int32_t DayTimeStart, std::int32_t DayTimeStop, std::string DaysCallAllowed,
                               std::string LineSelection, std::string Priority, std::string AnnounceMessage,
                               std::string Script, std::string OnAnswerMachine, std::string RV,
                               std::int32_t AnswerTimeout, std::string CallRetriesLeft, std::string DelayBetweenRetries,
                               std::string OnNotConnected, std::string Options, std::string EscalationCalls);
// Sets the row's ActivateTime (from the date-time) and CallRetriesLeft.
void DialListDbUpdateDateAndRetries(HvEngine& e, const DialListEntry& entry, double nextCallTime,
                                    std::int16_t retriesLeft, const std::string& dbType);
// Deletes the row (nothing for a row id of 0 or less).
void DialListDbDelete(HvEngine& e, std::int32_t rowId, const std::string& dbType);
// The number of rows of the local file, counted and listed only while the
// trace level is above 10 (0 otherwise).
std::int16_t DialListDb_GetCount(HvEngine& e, const std::string& dbType);

// The outside queue as a database (opened for one statement or one pass);
// throws hvdb::DbError when it cannot be reached. The connection string is
// "ODBC;..." (the ODBC driver manager, e.g. "ODBC;DRIVER=SQLite3;Database=/x.db")
// or the path of a second SQLite file (optionally as "Data Source=<path>").
struct OutsideDb {
    hvdb::DBEngine engine;
    hvdb::Workspace ws;
    hvdb::Database db;
    ~OutsideDb();
};
// `timeoutSeconds` bounds the login and each statement (the driver's wait
// for a locked file of a SQLite queue too).
std::unique_ptr<OutsideDb> OpenOutsideQueue(const std::string& connect, int timeoutSeconds = 5);

// What the driver said when the outside queue failed (its own reports, the
// library's error last), with every password masked.
std::string OutsideQueueReason(const std::exception& ex);
// The outside queue's outage: the first failure is an error with the
// driver's reason, the later ones are quiet until it is reached again, which
// is logged once.
void NoteOutsideQueueDown(HvEngine& e, const std::string& reason);
void NoteOutsideQueueUp(HvEngine& e);

// The contacted rows of the outside queue whose delete is owed: kept in
// data\OutDialQueContacted.txt (one "<queue key> <ID>" a line, the key a
// hash of the connection string) until the server takes the delete, so that
// a row is never called again, across restarts too.
bool OutsideQueueRowContacted(HvEngine& e, std::int32_t rowId);
std::vector<std::int32_t> OutsideQueueContactedRows(HvEngine& e);
// Deletes the owed rows (at the start of a pass that reached the server):
// one statement of at most 1000 of them a pass, on the worker.
void OutsideQueueRetryDeletes(HvEngine& e);
// Writes the contacted rows to the file; false (said once, until it works
// again) when it cannot be written, and meanwhile no row of the outside
// queue is dialled.
bool OutsideQueueRecordContacted(HvEngine& e);
// The contacted-rows file (its file-system path).
std::string OutsideQueueContactedFile();

} // namespace engine
