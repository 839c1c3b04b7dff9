#pragma once
// HvEmailSender: sends the due rows of the e-mail queue and ends. Each tick
// takes one due row, moves its due time and lowers its retries before any
// attempt, tries its first gateway and, when that fails, its second; a row
// that was sent is deleted. One run takes at most five rows.
//
// A gateway whose server is "MAPI" (any case) hands the message to the local
// mailer command ([EmailSender] MapiMailer, "sendmail -t -i" when empty);
// any other server is an SMTP host.
//
// Start-up takes an flock on temp\HvEmailSender.lock, so that one sender
// runs a program folder (the one argument nodupchk leaves the check out);
// the trace log is log\MMDDes.txt at the level [Log] EmailSender. A sent
// row's attachment, and the .vox twin of a final .wav, are deleted with it
// when the row asks for that.
#include <hvcommon/EmailQueue.h>
#include <hvcommon/modLog.h>
#include <hvcommon/modSettings.h>

#include <hvmail/Send.h>

#include <cstdint>
#include <string>
#include <vector>

namespace emailsender {

class EmailSender : private hvmail::SmtpEvents {
public:
    EmailSender();
    ~EmailSender() override;
    EmailSender(const EmailSender&) = delete;
    EmailSender& operator=(const EmailSender&) = delete;

    // Start-up. False when another instance runs (the program then ends at
    // once without a trace line and without opening the queue); `args` are
    // the program's arguments without its name, and exactly "nodupchk"
    // skips that check.
    bool Form_Load(const std::vector<std::string>& args);
    // One tick: false when the program is to end.
    bool timerCheckAndSend_Timer();
    // One send cycle: "" when a row was taken, "NoneFound" when none is due,
    // else the look-up's error text.
    std::string Email_FindAndSend();
    // Closing: the queue is closed, then the end line is written.
    void Form_QueryUnload();
    void Form_Unload();

    // The whole program: start-up, a tick every 100 ms until the end. The
    // exit code.
    int Run(const std::vector<std::string>& args);

    // Sends the current record through gateway 1 or 2 by SMTP: "success" or
    // "fail". The address lists of the record are cleaned in place.
    std::string EmailSmtpQueueSend(hvcommon::EmailMsgRecord& r, int gateway);
    // Hands the message to the local mailer: "success", the result name of
    // MapiErrorText, or "" for an empty recipient list.
    std::string SendEmailMapi(const std::string& recipients, const std::string& subject, const std::string& body,
                              const std::string& attachmentPath, const std::string& attachmentName);
    static std::string MapiErrorText(std::int32_t code);

    hvcommon::modLog& Log() { return log_; }
    hvcommon::EmailQueue& Queue() { return queue_; }
    hvcommon::EmailMsgRecord& CurrentRecord() { return record_; }
    std::int16_t SendsAttempted() const { return iEmailSendsAttempted_; }

    // The sender address of a row without one.
    std::string DefaultFromAddress();

private:
    // The SMTP component's events.
    void Progress(long percent) override;
    void Status(const std::string& text) override;
    void SendFailed(const std::string& explanation) override;
    void SendSuccesful() override;

    std::string SendThrough(int gateway);
    void SentMessageCleanup();
    bool TakeInstanceLock();

    hvcommon::modSettings settings_;
    hvcommon::modLog log_;
    hvcommon::EmailQueue queue_;
    hvcommon::EmailMsgRecord record_;
    std::int16_t iEmailSendsAttempted_ = 0;
    std::string smtpResult_;
    std::int32_t maxRecipients_ = 100;
    int lockFd_ = -1;
    bool loaded_ = false;
};

} // namespace emailsender
