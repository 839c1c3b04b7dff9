#pragma once
// Sending a message: by SMTP (libcurl; STARTTLS when the server offers it,
// required when the gateway authenticates) or by handing it to the local
// mailer command on its standard input (the sendmail interface).
#include <hvmail/Mime.h>

#include <chrono>
#include <string>
#include <vector>

namespace hvmail {

struct SmtpGateway {
    std::string host;
    int port = 25; // 465 is implicit TLS
    bool authenticate = false;
    std::string user;
    std::string password; // never written to a status text
    bool popBeforeSmtp = false; // log in to the POP3 host first
    std::string pop3Host;
    // A file of CA certificates (PEM) the server's certificate is checked
    // against instead of the system's store; the check itself stays on.
    std::string caFile;
    long connectTimeoutSeconds = 30;
    long timeoutSeconds = 300;
};

// What the sender hears while a send runs, on the caller's thread. Exactly
// one of SendFailed and SendSuccesful comes for every send.
class SmtpEvents {
public:
    virtual ~SmtpEvents() = default;
    virtual void Progress(long percent) { (void)percent; }
    virtual void Status(const std::string& text) { (void)text; }
    virtual void SendFailed(const std::string& explanation) = 0;
    virtual void SendSuccesful() = 0;
};

// Sends through the gateway: MAIL FROM the sender, RCPT TO every To, Cc
// and Bcc address. Every address is checked first: one that is not valid
// fails the whole message before anything is sent. A host that cannot be
// resolved gives an explanation holding "no data record of requested type".
void SendSmtp(const SmtpGateway& gateway, const Message& message, SmtpEvents& events);

// The local mailer: `argv` started from an argument list (never a shell),
// the built message on its standard input.
struct MailerResult {
    enum class Kind { Sent, NotStarted, Failed, TimedOut } kind = Kind::Failed;
    int exitCode = -1;
    std::string detail; // the reason, with the mailer's own error output
};
MailerResult SendWithMailer(const std::vector<std::string>& argv, const std::string& message,
                            std::chrono::milliseconds timeout = std::chrono::seconds(120));

} // namespace hvmail
