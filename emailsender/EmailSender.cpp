#include <emailsender/EmailSender.h>

#include <hvcommon/HvClock.h>
#include <hvcommon/HvPaths.h>
#include <hvcommon/HvTraceSink.h>

#include <hvwin/Process.h>
#include <vbrt/Format.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <thread>

#ifndef HV_VERSION_TEXT
#define HV_VERSION_TEXT "0.0.0"
#endif

namespace emailsender {

namespace {

constexpr const char* kHyphens = "---------------------------------------------------";
constexpr const char* kPasswordMask = "********";

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s) {
    const std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t p = s.find(sep, start);
        out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    return out;
}

// Addresses of a cleaned list paired with the names at the same places.
std::vector<hvmail::Mailbox> Mailboxes(const std::string& addresses, const std::string& names) {
    std::vector<hvmail::Mailbox> out;
    if (addresses.empty()) return out;
    const auto a = Split(addresses, ';');
    const auto n = names.empty() ? std::vector<std::string>{} : Split(names, ';');
    for (std::size_t i = 0; i < a.size(); ++i) out.push_back({a[i], i < n.size() ? n[i] : std::string()});
    return out;
}

std::string NowText() { return vbrt::FormatDate(hvcommon::Clock::Now(), "hh:mm:ss dd mmm"); }

// A plain file: a regular file whose name does not mark it hidden.
bool IsPlainFile(const std::string& fsPath) {
    struct stat st {};
    if (::stat(fsPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const std::size_t slash = fsPath.find_last_of('/');
    const std::string name = slash == std::string::npos ? fsPath : fsPath.substr(slash + 1);
    return !name.empty() && name[0] != '.';
}

std::string LastComponent(const std::string& path) {
    const std::size_t p = path.find_last_of("/\\");
    return p == std::string::npos ? path : path.substr(p + 1);
}

// Deletes a regular file (never a folder); failures are passed over.
void DeleteFileQuietly(const std::string& designPath) {
    const std::string fs = hvcommon::ToFsPath(designPath);
    struct stat st {};
    if (::lstat(fs.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(fs.c_str());
}

} // namespace

EmailSender::EmailSender() : settings_("HvEmailSender"), queue_(log_) {}

EmailSender::~EmailSender() {
    if (lockFd_ >= 0) ::close(lockFd_);
}

std::string EmailSender::DefaultFromAddress() {
    const std::string v = Trim(settings_.GetIniString("EmailSender", "DefaultFromAddress"));
    return v.empty() ? "HvEmailSender@localhost" : v;
}

bool EmailSender::TakeInstanceLock() {
    const std::string temp = hvcommon::TempFolder();
    hvcommon::EnsureFolder(temp);
    const std::string path = hvcommon::JoinPath(temp, "HvEmailSender.lock");
    lockFd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0) return true; // no lock to be had: run rather than never send
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) return true;
    ::close(lockFd_);
    lockFd_ = -1;
    return false;
}

bool EmailSender::Form_Load(const std::vector<std::string>& args) {
    settings_.SetIniPath();
    log_.strLogFolder = hvcommon::ProgramFolder() + "\\log\\";
    hvcommon::EnsureFolder(hvcommon::ToFsPath(log_.strLogFolder));
    log_.strLogFileSuffix = "es.txt";
    std::int32_t level = settings_.GetIniInt_WithDefault("Log", "EmailSender", 0);
    if (level < 0) level = 0;
    if (level > 10) level = 10;
    log_.iTraceLogLevel = static_cast<std::int16_t>(level);
    const bool noDupCheck = args.size() == 1 && args[0] == "nodupchk";
    if (!noDupCheck && !TakeInstanceLock()) return false;
    log_.SetErrorLogVersion(HV_VERSION_TEXT);
    hvcommon::SetTraceSink([this](const std::string& text) { log_.TraceLogWrite(1, 0, text); });
    queue_.EmailDbQueue_Init();
    log_.TraceLog(0, 0, "eng   prog start " + NowText());
    loaded_ = true;
    return true;
}

bool EmailSender::timerCheckAndSend_Timer() {
    if (iEmailSendsAttempted_ >= 5) return false;
    ++iEmailSendsAttempted_;
    return Email_FindAndSend().empty();
}

std::string EmailSender::Email_FindAndSend() {
    const std::string found = queue_.EmailDbQueue_FindDueCall(record_);
    if (!found.empty()) return found;

    // The attempt is counted before anything is sent.
    const auto retries = static_cast<std::int16_t>(record_.SendRetriesLeft - 1);
    const double next = hvcommon::Clock::Now() + record_.SendDelayBetweenRetries * 0.00069444;
    queue_.EmailDbQueue_UpdateDateAndRetries(record_.ID, next, retries);

    const std::string r1 = SendThrough(1);
    log_.TraceLog(1, 0, "eng   send attempt 1 result = [" + r1 + "]");
    if (r1 != "success" && !record_.gw2_SmtpServ.empty()) {
        const std::string r2 = SendThrough(2);
        log_.TraceLog(1, 0, "eng   send attempt 2 result = " + r2);
    }
    return "";
}

std::string EmailSender::SendThrough(int gateway) {
    const std::string& server = gateway == 1 ? record_.gw1_SmtpServ : record_.gw2_SmtpServ;
    if (Upper(server) == "MAPI")
        return SendEmailMapi(record_.ToAddress, record_.MsgSubject, record_.MsgMessage, record_.MsgAttachment,
                             record_.MsgAttachment);
    return EmailSmtpQueueSend(record_, gateway);
}

void EmailSender::Form_QueryUnload() { queue_.EmailDbQueue_Close(); }

void EmailSender::Form_Unload() {
    log_.TraceLog(0, 0, "eng   prog end   " + NowText());
    log_.Flush();
    hvcommon::SetTraceSink(nullptr);
}

int EmailSender::Run(const std::vector<std::string>& args) {
    if (!Form_Load(args)) return 0;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!timerCheckAndSend_Timer()) break;
    }
    Form_QueryUnload();
    Form_Unload();
    return 0;
}

std::string EmailSender::EmailSmtpQueueSend(hvcommon::EmailMsgRecord& r, int gateway) {
    const bool g1 = gateway == 1;
    const std::string server = g1 ? r.gw1_SmtpServ : r.gw2_SmtpServ;
    const std::int16_t useAuth = g1 ? r.gw1_UseAuthentication : r.gw2_UseAuthentication;
    const std::int16_t usePop = g1 ? r.gw1_UsePopAuthentication : r.gw2_UsePopAuthentication;
    const std::string user = g1 ? r.gw1_AuthUserName : r.gw2_AuthUserName;
    const std::string password = g1 ? r.gw1_AuthUserPassword : r.gw2_AuthUserPassword;
    const std::string pop3 = g1 ? r.gw1_POP3Host : r.gw2_POP3Host;
    const std::int16_t port = g1 ? r.gw1_SMTPPort : r.gw2_SMTPPort;

    log_.TraceLog(1, 0,
                  "      smtp  EmailSmtpQueueSend [" + r.ToAddress + "],[" + r.ToName + "],[" + r.ReturnAddress +
                      "],[" + r.ReturnName + "],[" + r.CcAddress + "],[" + r.CcName + "],[" + r.BccAddress + "],[" +
                      r.BccName + "],[" + r.ReplyAddress + "],(subj),(msg),[" + r.MsgAttachment + "]," +
                      std::to_string(r.MsgAttachmentDeleteAfterSend) + "," + server + "," + std::to_string(useAuth) +
                      "," + std::to_string(usePop) + "," + user + "," + kPasswordMask + "," + pop3 + "," +
                      std::to_string(port) + "," + (r.bHtml ? "True" : "False"));
    log_.TraceLog(
        1, 0, "      smtp  .MaxRecipients orig=" + std::to_string(maxRecipients_) + " new=" + std::to_string(10000));
    maxRecipients_ = 10000;

    hvmail::Message m;
    m.from.address = r.ReturnAddress.empty() ? DefaultFromAddress() : r.ReturnAddress;
    m.from.name = r.ReturnName;
    r.ToAddress = hvcommon::NormaliseAddressList(r.ToAddress);
    r.ToName = hvcommon::NormaliseAddressList(r.ToName);
    r.CcAddress = hvcommon::NormaliseAddressList(r.CcAddress);
    r.CcName = hvcommon::NormaliseAddressList(r.CcName);
    r.BccAddress = hvcommon::NormaliseAddressList(r.BccAddress);
    r.MsgAttachment = hvcommon::NormaliseAddressList(r.MsgAttachment);
    m.to = Mailboxes(r.ToAddress, r.ToName);
    m.cc = Mailboxes(r.CcAddress, r.CcName);
    m.bcc = Mailboxes(r.BccAddress, "");
    m.replyTo = Trim(r.ReplyAddress);
    m.subject = r.MsgSubject;
    m.body = r.MsgMessage;
    m.html = r.bHtml;

    // A missing file leaves the message without it; the line that says so is
    // written whatever the trace level, so that it is never silent.
    for (const std::string& raw : Split(r.MsgAttachment, ';')) {
        const std::string piece = Trim(raw);
        if (piece.empty()) continue;
        const std::string fs = hvcommon::ToFsPath(piece);
        if (IsPlainFile(fs)) {
            log_.TraceLog(1, 0, "      smtp  dir(" + piece + ")=>" + LastComponent(fs) + ", ok to attach.");
            m.attachments.push_back({fs, LastComponent(fs)});
        } else {
            log_.TraceLog(0, 0, "      smtp  could not find file [" + piece + "] => [0,,,0]");
        }
    }

    hvmail::SmtpGateway gw;
    gw.host = Trim(server);
    gw.port = port != 0 ? port : 25;
    gw.authenticate = useAuth != 0;
    gw.popBeforeSmtp = usePop != 0;
    gw.user = user;
    gw.password = password;
    gw.pop3Host = Trim(pop3);
    // The CA file of a gateway whose server's certificate the system's store
    // does not vouch for (a site's own CA); relative names are taken in the
    // program folder.
    const std::string caFile = Trim(settings_.GetIniString("EmailSender", g1 ? "SmtpCaFile_1" : "SmtpCaFile_2"));
    if (!caFile.empty()) gw.caFile = hvcommon::ToFsPath(caFile);

    smtpResult_.clear();
    log_.TraceLog(1, 0, "NOTE   smtp  explicit .Connect removed");
    log_.TraceLog(1, 0, "      smtp send start");
    log_.TraceLog(1, 0, kHyphens);
    log_.TraceLog(1, 0,
                  "To:" + r.ToAddress + ", Cc:" + r.CcAddress + ", Bcc:" + r.BccAddress +
                      ", AsHTML=" + (r.bHtml ? "True" : "False"));
    log_.TraceLog(1, 0, kHyphens);
    log_.TraceLog(1, 0, r.MsgSubject);
    log_.TraceLog(1, 0, kHyphens);
    log_.TraceLog(1, 0, r.MsgMessage);
    log_.TraceLog(1, 0, kHyphens);
    const std::size_t recipients = m.to.size() + m.cc.size() + m.bcc.size();
    if (recipients > static_cast<std::size_t>(maxRecipients_))
        SendFailed("more than " + std::to_string(maxRecipients_) + " recipients");
    else
        hvmail::SendSmtp(gw, m, *this);
    log_.TraceLog(1, 0, "      smtp send end ");
    // Only the success event makes a send a success.
    return smtpResult_ == "success" ? "success" : "fail";
}

void EmailSender::Progress(long percent) { log_.TraceLog(2, 0, "smtp  Progress " + std::to_string(percent) + "%"); }

void EmailSender::Status(const std::string& text) { log_.TraceLog(2, 0, "smtp  Status " + text); }

void EmailSender::SendFailed(const std::string& explanation) {
    smtpResult_ = "fail";
    std::string text;
    for (char c : explanation)
        if (c != '\r' && c != '\n') text += c;
    log_.TraceLog(0, 0, "smtp  SendFailed " + text);
    if (text.find("no data record of requested type") != std::string::npos)
        log_.TraceLog(0, 0, "smtp  SendFailed - check is SMTP server name is specified correctly");
}

void EmailSender::SendSuccesful() {
    log_.TraceLog(0, 0, "smtp  SendSuccesful");
    smtpResult_ = "success";
    SentMessageCleanup();
}

void EmailSender::SentMessageCleanup() {
    if (record_.MsgAttachmentDeleteAfterSend != 0) {
        const std::string& a = record_.MsgAttachment;
        // A row may name any file; the sender deletes only what the system
        // made for sending (a recording, a voicemail message, a file of the
        // temporary folder), never the program's own files, whatever folder
        // it runs in.
        const char* keep = !hvcommon::InsideProgramFolder(a) ? "is outside the program folder"
            : !hvcommon::MadeForSending(a)                   ? "is no file made for sending"
                                                             : nullptr;
        if (keep) {
            log_.TraceLog(0, 0, "eng   attachment not deleted: [" + a + "] " + keep);
            queue_.EmailDbQueue_Delete(record_.ID);
            return;
        }
        log_.TraceLog(2, 0, "eng   Delete attachment: " + a);
        DeleteFileQuietly(a);
        // The twin is the same name with its final ".wav" (any case) made
        // ".vox"; a ".wav" inside a folder name is left alone.
        std::string twin = a;
        if (twin.size() >= 4 && Upper(twin.substr(twin.size() - 4)) == ".WAV")
            twin = twin.substr(0, twin.size() - 4) + ".vox";
        DeleteFileQuietly(twin);
        log_.TraceLog(2, 0, "eng   Delete attachment: " + twin + " (vox copy)");
    }
    queue_.EmailDbQueue_Delete(record_.ID);
}

std::string EmailSender::SendEmailMapi(const std::string& recipients, const std::string& subject,
                                       const std::string& body, const std::string& attachmentPath,
                                       const std::string& attachmentName) {
    std::vector<std::string> names;
    const char sep = recipients.find(';') != std::string::npos ? ';'
        : recipients.find(',') != std::string::npos            ? ','
                                                               : '\0';
    if (sep) {
        for (const std::string& p : Split(recipients, sep)) {
            const std::string t = Trim(p);
            if (!t.empty()) names.push_back(t);
        }
    } else {
        names.push_back(recipients);
    }
    log_.TraceLog(3, 0, "SendEmailMapi 2");
    if (recipients.empty()) return "";

    hvmail::Message m;
    // The row's sender, or the site's address standing for the mail profile:
    // without one the mailer would send as the local user. Only the address:
    // the profile path carries no display names, copies or reply-to.
    m.from.address = Trim(record_.ReturnAddress).empty() ? DefaultFromAddress() : Trim(record_.ReturnAddress);
    for (const std::string& n : names) m.to.push_back({Trim(n), ""});
    m.subject = subject;
    m.body = body + "\r\n    ";
    log_.TraceLog(3, 0, "SendEmailMapi about to send to " + recipients);

    std::int32_t code = 0;
    std::string detail;
    for (const auto& r : m.to) {
        std::string reason;
        if (!hvmail::CheckAddress(r.address, reason)) {
            code = 14; // MAPI_E_UNKNOWN_RECIPIENT
            detail = "invalid recipient address [" + hvmail::CleanHeaderValue(r.address) + "]: " + reason;
            break;
        }
    }
    if (code == 0 && !attachmentPath.empty()) {
        const std::string fs = hvcommon::ToFsPath(attachmentPath);
        if (!IsPlainFile(fs)) {
            code = 11; // MAPI_E_ATTACHMENT_NOT_FOUND
            detail = "could not find file [" + attachmentPath + "]";
        } else if (::access(fs.c_str(), R_OK) != 0) {
            code = 12; // MAPI_E_ATTACHMENT_OPEN_FAILURE
            detail = "could not open file [" + attachmentPath + "]";
        } else {
            m.attachments.push_back({fs, LastComponent(attachmentName)});
        }
    }
    std::string text;
    if (code == 0) {
        hvmail::BuildOptions o;
        o.lineEnd = "\n";
        if (!hvmail::BuildMessage(m, o, text, detail)) code = 2; // MAPI_E_FAILURE
    }
    if (code == 0) {
        std::string command = Trim(settings_.GetIniString("EmailSender", "MapiMailer"));
        if (command.empty()) command = "sendmail -t -i";
        const hvmail::MailerResult res = hvmail::SendWithMailer(hvwin::SplitCommandLine(command), text);
        if (res.kind == hvmail::MailerResult::Kind::NotStarted) {
            code = 3; // MAPI_E_LOGIN_FAILURE: no mail system to hand the message to
            detail = res.detail;
        } else if (res.kind != hvmail::MailerResult::Kind::Sent) {
            code = 2;
            detail = res.detail;
        }
    }
    log_.TraceLog(3, 0, "SendEmailMapi returned");
    if (code != 0) {
        log_.TraceLog(0, 0, "mapi  SendFailed " + detail);
        return MapiErrorText(code);
    }
    SentMessageCleanup();
    return "success";
}

std::string EmailSender::MapiErrorText(std::int32_t code) {
    static const char* kNames[] = {
        "SUCCESS_SUCCESS",
        "MAPI_USER_ABORT",
        "MAPI_E_FAILURE",
        "MAPI_E_LOGIN_FAILURE",
        "MAPI_E_DISK_FULL",
        "MAPI_E_INSUFFICIENT_MEMORY",
        "MAPI_E_BLK_TOO_SMALL",
        "Unknown Error",
        "MAPI_E_TOO_MANY_SESSIONS",
        "MAPI_E_TOO_MANY_FILES",
        "MAPI_E_TOO_MANY_RECIPIENTS",
        "MAPI_E_ATTACHMENT_NOT_FOUND",
        "MAPI_E_ATTACHMENT_OPEN_FAILURE",
        "MAPI_E_ATTACHMENT_WRITE_FAILURE",
        "MAPI_E_UNKNOWN_RECIPIENT",
        "MAPI_E_BAD_RECIPTYPE",
        "MAPI_E_NO_MESSAGES",
        "MAPI_E_INVALID_MESSAGE",
        "MAPI_E_TEXT_TOO_LARGE",
        "MAPI_E_INVALID_SESSION",
        "MAPI_E_TYPE_NOT_SUPPORTED",
        "MAPI_E_AMBIGUOUS_RECIPIENT",
        "MAPI_E_MESSAGE_IN_USE",
        "MAPI_E_NETWORK_FAILURE",
        "MAPI_E_INVALID_EDITFIELDS",
        "MAPI_E_INVALID_RECIPS",
        "MAPI_E_NOT_SUPPORTED",
    };
    if (code < 0 || code > 26) return "Unknown Error";
    return kNames[code];
}

} // namespace emailsender
