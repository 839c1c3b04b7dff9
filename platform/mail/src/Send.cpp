/*
 * Delivers a message in one of two ways: over SMTP with libcurl, or through a local mailer process
 * fed by pipes. SendSmtp checks the host and the sender, has BuildMessage make the whole text,
 * logs in by POP3 if asked, and then runs one blocking transfer during which libcurl calls back
 * for the body, the progress and the server's replies. SendWithMailer takes a text already built,
 * serves the child's three pipes in one poll loop under a single deadline, and then judges the
 * exit code. The first reports through its events, the second in its result.
 */
#include <hvmail/Send.h>

#include <hvwin/Process.h>

#include <curl/curl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

namespace hvmail {

namespace {

void GlobalInit() {
    // libcurl wants its global set-up done before other use. Senders on several threads may arrive
    // together: the first does the work and the others wait for it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A host name, an IPv4 address or a bracketed IPv6 address; nothing that
// could change what the URL names.
bool ValidHost(const std::string& h) {
    if (h.empty() || h.size() > 253) return false;
    if (h.front() == '[') {
        // The length is tested so that "[]" with nothing inside is refused.
        if (h.back() != ']' || h.size() < 3) return false;
        return std::all_of(h.begin() + 1, h.end() - 1,
                           [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'; });
    }
    // A slash, '@' or ':' would start another part of the URL, so "host:25" is refused here; the
    // port comes from its own field.
    return std::all_of(h.begin(), h.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
    });
}

std::string UrlHost(const std::string& h) {
    // A bare IPv6 address gets its brackets.
    if (h.find(':') != std::string::npos && h.front() != '[') return "[" + h + "]";
    return h;
}

// Where the upload stands. ReadBody is called many times for one message and `pos` carries the
// place from call to call.
struct Upload {
    const std::string* data = nullptr;
    std::size_t pos = 0;
};

std::size_t ReadBody(char* buf, std::size_t size, std::size_t n, void* user) {
    auto* u = static_cast<Upload*>(user);
    const std::size_t room = size * n;
    const std::size_t left = u->data->size() - u->pos;
    // Gives as much as fits or as much as is left. Once all is sent this is 0, which tells libcurl
    // that the body has ended.
    const std::size_t take = std::min(room, left);
    std::memcpy(buf, u->data->data() + u->pos, take);
    u->pos += take;
    return take;
}

// The full count must be returned, since libcurl takes a smaller one as a write error. Without
// this callback, received data would go to standard output.
std::size_t Discard(char*, std::size_t size, std::size_t n, void*) { return size * n; }

struct ProgressState {
    SmtpEvents* events = nullptr;
    // Starts at -1, which no percentage equals, so that the first 0 percent is reported too.
    long last = -1;
};

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow) {
    auto* p = static_cast<ProgressState*>(user);
    // The total can still be 0 early in the transfer, and it is the divisor below.
    if (ultotal <= 0) return 0;
    const long pct = static_cast<long>(ulnow * 100 / ultotal);
    // libcurl calls far more often than the percentage changes, so each value is passed on once:
    // 50 of 200 bytes gives 25, and 51 bytes gives 25 again and stays silent.
    if (pct != p->last) {
        p->last = pct;
        p->events->Progress(pct);
    }
    // Any other value would make libcurl abort the transfer.
    return 0;
}

using CurlPtr = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

// The server's last refusal (a 4xx or 5xx reply). Only what the server says
// is kept, never what we send, so a login cannot reach it.
int OnDebug(CURL*, curl_infotype type, char* data, std::size_t size, void* user) {
    // HEADER_IN marks lines received from the server; other types, among them the commands we
    // send, are dropped here. The data has no ending zero, so `size` bounds each use of it.
    if (type != CURLINFO_HEADER_IN || size < 3) return 0;
    if (data[0] == '4' || data[0] == '5')
        *static_cast<std::string*>(user) = std::string(data, std::min<std::size_t>(size, 512));
    return 0;
}

std::string Explain(CURLcode rc, const char* errbuf, const std::string& host, const std::string& refusal = {}) {
    // The wording is fixed because callers are promised the phrase "no data record of requested
    // type" for this case.
    if (rc == CURLE_COULDNT_RESOLVE_HOST)
        return "The requested name is valid, but no data record of requested type was found (" + host + ")";
    std::string text = curl_easy_strerror(rc);
    if (errbuf[0]) text += ": " + std::string(errbuf);
    if (!refusal.empty()) text += " (server: " + refusal + ")";
    if (rc == CURLE_USE_SSL_FAILED) text += " (the server offers no TLS, which a login requires)";
    if (rc == CURLE_PEER_FAILED_VERIFICATION)
        text += " (the server's certificate is not trusted: name the CA that signed it in the gateway's CA file)";
    if (rc == CURLE_SSL_CACERT_BADFILE) text += " (the CA file could not be read)";
    // A server reply brings its CR and LF along; cleaning makes the explanation a single line.
    return CleanHeaderValue(text);
}

// POP3 log-in before sending, for servers that allow sending only after it.
bool PopLogin(const SmtpGateway& g, std::string& why) {
    if (!ValidHost(g.pop3Host)) {
        why = "invalid POP3 host name [" + CleanHeaderValue(g.pop3Host) + "]";
        return false;
    }
    CurlPtr c(curl_easy_init(), curl_easy_cleanup);
    if (!c) {
        why = "could not start the POP3 session";
        return false;
    }
    char errbuf[CURL_ERROR_SIZE] = {};
    const std::string url = "pop3://" + UrlHost(g.pop3Host) + "/";
    curl_easy_setopt(c.get(), CURLOPT_URL, url.c_str());
    // TLS is demanded, not just tried, because this session exists only to send a user name and
    // password. A server without it ends in CURLE_USE_SSL_FAILED.
    curl_easy_setopt(c.get(), CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    if (!g.caFile.empty()) curl_easy_setopt(c.get(), CURLOPT_CAINFO, g.caFile.c_str());
    curl_easy_setopt(c.get(), CURLOPT_USERNAME, g.user.c_str());
    curl_easy_setopt(c.get(), CURLOPT_PASSWORD, g.password.c_str());
    curl_easy_setopt(c.get(), CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, Discard);
    // Keeps libcurl from using signals for its timeouts, which would not suit a process with
    // several threads.
    curl_easy_setopt(c.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c.get(), CURLOPT_CONNECTTIMEOUT, g.connectTimeoutSeconds);
    curl_easy_setopt(c.get(), CURLOPT_TIMEOUT, g.timeoutSeconds);
    curl_easy_setopt(c.get(), CURLOPT_ERRORBUFFER, errbuf);
    const CURLcode rc = curl_easy_perform(c.get());
    if (rc != CURLE_OK) {
        why = "POP3 log-in failed: " + Explain(rc, errbuf, g.pop3Host);
        return false;
    }
    return true;
}

} // namespace

void SendSmtp(const SmtpGateway& g, const Message& m, SmtpEvents& events) {
    GlobalInit();
    if (!ValidHost(g.host)) {
        events.SendFailed("invalid server name [" + CleanHeaderValue(g.host) + "]");
        return;
    }
    std::string reason;
    // BuildMessage accepts an empty sender, but MAIL FROM needs an address here, so the check is
    // made first and covers the empty one.
    if (!CheckAddress(m.from.address, reason)) {
        events.SendFailed("invalid sender address [" + CleanHeaderValue(m.from.address) + "]: " + reason);
        return;
    }
    std::string body, error;
    // The default options fit SMTP: CR LF line ends and no Bcc header. Building comes before any
    // connection, so a bad address or an unreadable attachment fails without the server being
    // contacted.
    if (!BuildMessage(m, BuildOptions{}, body, error)) {
        events.SendFailed(error);
        return;
    }
    // Must come before the SMTP session, as such servers accept mail only after the log-in. If it
    // fails, nothing is sent.
    if (g.popBeforeSmtp) {
        events.Status("POP3 log-in at " + g.pop3Host);
        if (!PopLogin(g, error)) {
            events.SendFailed(error);
            return;
        }
    }
    CurlPtr c(curl_easy_init(), curl_easy_cleanup);
    if (!c) {
        events.SendFailed("could not start the SMTP session");
        return;
    }
    // A port of zero or less falls back to 25. Only 465 selects smtps, where TLS starts with the
    // connection; other ports begin in plain SMTP and may change over by STARTTLS.
    const int port = g.port > 0 ? g.port : 25;
    const std::string url =
        std::string(port == 465 ? "smtps://" : "smtp://") + UrlHost(g.host) + ":" + std::to_string(port);
    struct curl_slist* rcpt = nullptr;
    // To, Cc and Bcc become equal recipients for the server. An address that stands in two lists
    // is added twice.
    for (const auto* list : {&m.to, &m.cc, &m.bcc})
        for (const auto& r : *list) rcpt = curl_slist_append(rcpt, ("<" + r.address + ">").c_str());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> rcptGuard(rcpt, curl_slist_free_all);
    const std::string from = "<" + m.from.address + ">";
    Upload up{&body, 0};
    ProgressState progress{&events, -1};
    char errbuf[CURL_ERROR_SIZE] = {};
    CURL* h = c.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // STARTTLS whenever the server offers it; a login never goes in the clear.
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(g.authenticate ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    if (!g.caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, g.caFile.c_str());
    if (g.authenticate) {
        curl_easy_setopt(h, CURLOPT_USERNAME, g.user.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, g.password.c_str());
    }
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, ReadBody);
    curl_easy_setopt(h, CURLOPT_READDATA, &up);
    // The announced size reaches OnProgress as the upload total; without it there would be no
    // percentage to work out.
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(body.size()));
    // Progress callbacks are off by default, and 0 here turns them on.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &progress);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, g.connectTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, g.timeoutSeconds);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
    std::string refusal;
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, OnDebug);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, &refusal);
    // libcurl calls the debug function only in verbose mode. As OnDebug takes the place of the
    // default output, nothing is printed to standard error.
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    events.Status("connecting to " + g.host + ":" + std::to_string(port));
    const CURLcode rc = curl_easy_perform(h);
    if (rc != CURLE_OK) {
        // Each failure above returns right after its SendFailed, so the success event below cannot
        // follow one.
        events.SendFailed(Explain(rc, errbuf, g.host, refusal));
        return;
    }
    events.Status("message of " + std::to_string(body.size()) + " bytes accepted");
    events.SendSuccesful();
}

MailerResult SendWithMailer(const std::vector<std::string>& argv, const std::string& message,
                            std::chrono::milliseconds timeout) {
    MailerResult r;
    if (argv.empty()) {
        r.kind = MailerResult::Kind::NotStarted;
        r.detail = "no mailer command";
        return r;
    }
    hvwin::ChildPipes pipes;
    const hvbase::Result<int> started = hvwin::StartProcessWithPipes(argv, hvwin::kHide, pipes);
    if (!started) {
        r.kind = MailerResult::Kind::NotStarted;
        r.detail = "could not start " + argv[0] + ": " + started.error();
        return r;
    }
    const int pid = started.value();
    // A mailer that ends before it has read everything must not end us.
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGPIPE);
    // From here to the restoring call below there is no return, so the caller's signal mask is
    // given back on each path. While blocked, a write to a closed pipe just fails with EPIPE.
    pthread_sigmask(SIG_BLOCK, &block, &old);

    // One deadline covers both the pipe traffic and the wait for the exit, so a slow exchange
    // leaves less time for the end.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::size_t written = 0;
    std::string errText;
    bool outOpen = true, errOpen = true, inOpen = true;
    if (message.empty()) {
        // The mailer waits for the end of its input. With nothing to write, the loop would have no
        // last write after which to close it.
        close(pipes.in);
        inOpen = false;
    }
    bool timedOut = false;
    // All three pipes are served together: if we only wrote, a mailer blocked on a full output
    // pipe would stop reading and both sides would wait.
    while (inOpen || outOpen || errOpen) {
        pollfd fds[3];
        int n = 0;
        // Open pipes are packed at the front of `fds`, so their places change from round to round;
        // -1 means not polled this time.
        int inIdx = -1, outIdx = -1, errIdx = -1;
        if (inOpen) fds[inIdx = n++] = {pipes.in, POLLOUT, 0};
        if (outOpen) fds[outIdx = n++] = {pipes.out, POLLIN, 0};
        if (errOpen) fds[errIdx = n++] = {pipes.err, POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        // A wait lasts at most one second, and less when the deadline is nearer; the time left is
        // then worked out anew.
        const int pr = poll(fds, static_cast<nfds_t>(n), static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (pr < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (inIdx >= 0 && (fds[inIdx].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t w =
                write(pipes.in, message.data() + written, std::min<std::size_t>(65536, message.size() - written));
            if (w > 0) written += static_cast<std::size_t>(w);
            // EAGAIN and EINTR leave the pipe open for another round. Any other error, such as
            // EPIPE from a mailer that has ended, stops the writing, and `written` then shows how
            // far it got.
            if (w < 0 && errno != EAGAIN && errno != EINTR) {
                close(pipes.in);
                inOpen = false;
            } else if (written == message.size()) {
                close(pipes.in);
                inOpen = false;
            }
        }
        char buf[4096];
        if (outIdx >= 0 && (fds[outIdx].revents & (POLLIN | POLLERR | POLLHUP))) {
            const ssize_t k = read(pipes.out, buf, sizeof buf);
            // The output itself is thrown away and read only to keep the pipe from filling. Zero
            // bytes means the mailer has closed its end.
            if (k <= 0 && !(k < 0 && errno == EINTR)) {
                close(pipes.out);
                outOpen = false;
            }
        }
        if (errIdx >= 0 && (fds[errIdx].revents & (POLLIN | POLLERR | POLLHUP))) {
            const ssize_t k = read(pipes.err, buf, sizeof buf);
            if (k > 0) {
                // Once 4096 bytes are held, further error output is read but dropped, so a
                // talkative mailer is neither stored without bound nor blocked.
                if (errText.size() < 4096) errText.append(buf, static_cast<std::size_t>(k));
            } else if (!(k < 0 && errno == EINTR)) {
                close(pipes.err);
                errOpen = false;
            }
        }
    }
    if (inOpen) close(pipes.in);
    if (outOpen) close(pipes.out);
    if (errOpen) close(pipes.err);
    // Take a SIGPIPE raised by our writes before the mask is given back.
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGPIPE)) {
        const timespec zero{0, 0};
        // The zero time makes this return at once, and `block` names only SIGPIPE, so no other
        // signal is taken. Left pending, it would be delivered as soon as the mask is restored.
        sigtimedwait(&block, nullptr, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);

    // A mailer can close its pipes and still be running, so its end is awaited with the time that
    // remains, never less than zero.
    if (!timedOut) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (hvwin::WaitForProcess(pid, std::max(left, std::chrono::milliseconds(0))) != hvwin::WaitResult::Ended)
            timedOut = true;
    }
    // Reached from the loop as well as from the wait above. The exit code stays at -1 in this
    // result, and ending the process may take up to five seconds beyond the timeout.
    if (timedOut) {
        (void)hvwin::TerminateProcess(pid, 124); // it may have ended meanwhile
        hvwin::WaitForProcess(pid, std::chrono::seconds(5));
        hvwin::ForgetProcess(pid);
        r.kind = MailerResult::Kind::TimedOut;
        r.detail = argv[0] + " did not finish in time";
        return r;
    }
    // The exit code is fetched before the pid goes to ForgetProcess; if there is none, -1 is
    // reported and the result is Failed.
    const auto code = hvwin::GetProcessExitCode(pid);
    hvwin::ForgetProcess(pid);
    r.exitCode = code.value_or(-1);
    // Line breaks are removed, so error output of several lines runs together into one.
    std::string errLine = CleanHeaderValue(errText);
    // Both conditions count: a mailer that ends with 0 but closed its input early did not get the
    // whole message, and that is reported as Failed.
    if (r.exitCode == 0 && written == message.size()) {
        r.kind = MailerResult::Kind::Sent;
        return r;
    }
    r.kind = MailerResult::Kind::Failed;
    r.detail = argv[0] + " ended with code " + std::to_string(r.exitCode);
    if (written < message.size()) r.detail += " before it had read the whole message";
    if (!errLine.empty()) r.detail += ": " + errLine;
    return r;
}

} // namespace hvmail
