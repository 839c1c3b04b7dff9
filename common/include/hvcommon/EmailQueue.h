#pragma once
// The e-mail queue: the table MsgQue of data\EmailQue.mdb, shared by the
// engine (which inserts rows and asks whether mail is due) and the e-mail
// sender (which takes due rows, moves a row's due time and retries before
// each attempt, and deletes the rows it has sent). Both processes open the
// same file at once; the database's own locking keeps them apart.
//
// Due times are whole numbers whose decimal digits are the local year (two
// digits), month, day, hour and minute (YYMMDDHHMM); from 2022 on they do not
// fit 32 bits, so they are 64-bit everywhere. Every value reaches the
// database as a bound parameter.
#include <hvcommon/Logger.h>

#include <hvdb/Dao.h>

#include <cstdint>
#include <string>

namespace hvcommon {

// One row of MsgQue: the 31 columns after ID in table order.
struct EmailMsgRecord {
    std::int32_t ID = 0;
    std::string ToAddress, ToName, ReturnAddress, ReturnName, CcAddress, CcName, BccAddress, BccName, ReplyAddress;
    std::string MsgSubject, MsgMessage, MsgAttachment;
    std::int16_t MsgAttachmentDeleteAfterSend = 0;
    std::string gw1_SmtpServ;
    std::int16_t gw1_UseAuthentication = 0, gw1_UsePopAuthentication = 0;
    std::string gw1_AuthUserName, gw1_AuthUserPassword, gw1_POP3Host;
    std::int16_t gw1_SMTPPort = 0;
    std::string gw2_SmtpServ;
    std::int16_t gw2_UseAuthentication = 0, gw2_UsePopAuthentication = 0;
    std::string gw2_AuthUserName, gw2_AuthUserPassword, gw2_POP3Host;
    std::int16_t gw2_SMTPPort = 0;
    std::int64_t SendTime = 0;
    std::int16_t SendRetriesLeft = 5;
    std::int16_t SendDelayBetweenRetries = 10;
    // The body is HTML (stored as -1; any nonzero value reads as true).
    bool bHtml = false;
};

// The local date and time (a VB date) to the minute as YYMMDDHHMM.
std::int64_t EmailQueueTime(double vbDate);
// The same as its ten-digit text (leading zero for the years 2000 to 2009).
std::string EmailQueueTimeText(double vbDate);

// Address-list clean-up: "," becomes ";", pieces are trimmed of blanks,
// empty pieces are dropped, the rest joined with ";".
std::string NormaliseAddressList(const std::string& list);

// Attachments. A path in the system's form (a relative one is the program
// folder's), its links and ".." resolved: true when it lies inside the
// program folder.
bool InsideProgramFolder(const std::string& designPath);
// True for a file the system makes for sending: inside the program folder, a
// recording or voicemail message (a sound file, ".wav" or ".vox" in any case)
// or a file of the temporary folder. The program's own files (settings,
// libraries, programs, databases, the box list, scripts) are none of these.
bool MadeForSending(const std::string& designPath);

class EmailQueue {
public:
    // Error and trace lines go to `log` (line id 0).
    explicit EmailQueue(Logger& log);
    ~EmailQueue();
    EmailQueue(const EmailQueue&) = delete;
    EmailQueue& operator=(const EmailQueue&) = delete;

    // The file-system path of data\EmailQue.mdb under the program folder.
    static std::string DatabasePath();

    // Opens the queue database (shared, read and write) for the life of the
    // object, creating it first when the file is missing. Empty when an
    // existing file was opened, "0" when it was created and opened, else the
    // error line that was written.
    std::string EmailDbQueue_Init();
    // Closes the database and the workspace; failures are passed over.
    void EmailDbQueue_Close();
    // Creates the file with the table and its two indexes and leaves it
    // closed; each failing step writes an error line and the next step runs.
    // Always "0".
    std::string EmailDbQueue_CreateDatabase();
    bool IsOpen() const;

    // 1 when at least one row is due now, 0 when none is or on a failure.
    std::int32_t EmailDbQueue_CountDueEmails();
    // Inserts one row (ID is given by the database). An empty ToName takes
    // ToAddress; a body holding "<HTML" in any case makes the row HTML.
    // Empty on success, else the first error line written.
    std::string EmailDbQueue_Insert(EmailMsgRecord& row);

    // Copies one due row into `record`: empty when one was found,
    // "NoneFound" when none is due, else the error text that was written.
    std::string EmailDbQueue_FindDueCall(EmailMsgRecord& record);
    // Sets a row's due time (a VB date, kept to the minute) and retries.
    // Empty, or the error line written.
    std::string EmailDbQueue_UpdateDateAndRetries(std::int32_t id, double dueTime, std::int16_t retries);
    // Deletes a row; a failure writes an error line.
    void EmailDbQueue_Delete(std::int32_t id);

private:
    Logger& log_;
    hvdb::DBEngine engine_;
    hvdb::Workspace ws_;
    hvdb::Database db_;
    bool open_ = false;
};

} // namespace hvcommon
