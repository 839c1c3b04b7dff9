#pragma once
// The dial-out queue database data\OutDialQue.mdb and its one table CallQue:
// created with its columns and six indexes when the file is missing, its
// layout checked when it opens, rows inserted with every value bound as a
// parameter. The engine and the number loader both use it; the loader's copy
// creates RV as text 255 and checks only ActivateTime's type (Flavor). Text
// columns are VARCHAR(n) with a check of their length in bytes, so a longer
// value fails its insert rather than being cut.
//
// A file of an older layout (ActivateTime a date column, for the engine also
// Priority not a 16-bit column, or a CallQue without all its columns) is not deleted:
// it is renamed to "<name>.old-YYYYMMDDHHNNSS" beside itself and a new file
// is made, so its rows can still be read by hand.
#include <hvcommon/HvResult.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hvdb {
class Database;
}

namespace hvcommon {

// One row of CallQue without its ID, the values as they are stored.
struct CallQueRow {
    std::string PhoneNumber;
    std::int64_t ActivateTime = 0; // YYMMDDHHNN
    std::int16_t DayTimeStart = 0; // HHMM
    std::int16_t DayTimeStop = 0;
    std::string DaysCallAllowed;
    std::string LineSelection;
    std::int16_t Priority = 0;
    std::string AnnounceMessage;
    std::string Script;
    std::string OnAnswerMachine;
    std::string RV;
    std::int16_t AnswerTimeout = 0;
    std::int16_t CallRetriesLeft = 0;
    std::int16_t DelayBetweenRetries = 0;
    std::string OnNotConnected;
    std::string Options;
    std::string EscalationCalls;
};

// The columns of CallQue in table order, ID first.
extern const char* const kCallQueColumns[18];

// The date and time as the queue's YYMMDDHHNN number.
std::int64_t QueueTimeFromParts(int year, int month, int day, int hour, int minute);

class DialQueue {
public:
    enum class Flavor { Engine, Loader };
    // Why Open failed: the file could not be created (3) or opened (2).
    enum class OpenFailure { None = 0, Open = 2, Create = 3 };

    explicit DialQueue(Flavor flavor);
    ~DialQueue();
    DialQueue(const DialQueue&) = delete;
    DialQueue& operator=(const DialQueue&) = delete;

    // The queue file of the program folder (file-system path).
    static std::string DefaultPath();

    // Creates the file with CallQue and its indexes; fails when it exists.
    // The error text is "DialListDb_CreateDb [<description>]".
    static Result<void> CreateDb(const std::string& fsPath, Flavor flavor);

    // Opens the file shared and writable, creating it when missing and
    // replacing a file of an older layout (see the top of this file). On
    // failure the error text is the database's description and
    // LastOpenFailure() tells which step failed.
    Result<void> Open(const std::string& fsPath);
    OpenFailure LastOpenFailure() const { return openFailure_; }
    // The file an older layout was renamed to by the last Open ("" if none).
    const std::string& ReplacedLayoutBackup() const { return backup_; }
    bool IsOpen() const;
    // The open database, for the queries of the queue's users.
    hvdb::Database Database() const;
    // Commits an open batch, then closes.
    void Close();

    // Inserts one row (a failing insert changes nothing). On failure the
    // error text is the database's description and LastErrorNumber() its
    // number; the insert statement with the values is InsertText(row).
    Result<void> Insert(const CallQueRow& row);
    long LastErrorNumber() const { return lastError_; }
    static std::string InsertText(const CallQueRow& row);

    // A batch: the rows inserted between BeginBatch and CommitBatch become
    // visible together, so an interrupted load leaves whole batches only.
    Result<void> BeginBatch();
    Result<void> CommitBatch();
    void RollbackBatch();
    bool InBatch() const { return inBatch_; }

    // Deletes the queue file when no program is writing it; the journal of
    // the file goes with it. Fails (file kept) when the file is in use.
    static Result<void> DeleteFile(const std::string& fsPath);

private:
    Result<void> OpenExisting(const std::string& fsPath);
    bool LayoutIsOutdated();

    struct Impl;
    std::unique_ptr<Impl> impl_;
    Flavor flavor_;
    OpenFailure openFailure_ = OpenFailure::None;
    std::string backup_;
    long lastError_ = 0;
    bool inBatch_ = false;
};

} // namespace hvcommon
