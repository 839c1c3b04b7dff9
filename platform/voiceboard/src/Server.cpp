// The far end from outside: an owner-only Unix-domain socket in a private
// folder of the program folder's temp folder, one JSON object a line each way.
// Each connection has a thread of its own; a connection's thread closes its
// descriptor when the client leaves, and the acceptor reaps finished threads.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>

#include "SimImpl.h"
#include <hvbase/LocalSocket.h>
#include <hvbase/TraceSink.h>
#include <voiceboard/FarEnd.h>

namespace voiceboard::sim {

using nlohmann::json;

namespace {

// ------------------------------------------------------------ link text

json Text(const std::string& bytes) { return BytesToLinkText(bytes); }

json Reply(const std::string& err) {
    json r;
    r["ok"] = err.empty();
    if (!err.empty()) r["error"] = Text(err);
    return r;
}

json EventJson(const FarEvent& f) {
    json j;
    j["seq"] = f.seq;
    j["time"] = f.time;
    j["channel"] = Text(f.channel);
    j["event"] = Text(f.event);
    for (const auto& [k, v] : f.details) j[BytesToLinkText(k)] = Text(v);
    return j;
}

// Whether a far-end event matches a text: the channel or any detail holds it.
bool Matches(const FarEvent& f, const std::string& text) {
    if (text.empty() || f.channel.find(text) != std::string::npos) return true;
    for (const auto& [k, v] : f.details)
        if (v.find(text) != std::string::npos) return true;
    return false;
}

// ------------------------------------------------------------ fields

// The fields of one request, each checked for its type and range. A missing
// field keeps the default the caller gives; a wrong one records why and
// makes every later read fail too.
class Fields {
public:
    explicit Fields(const json& req) : req_(req) {}
    const std::string& Error() const { return error_; }

    bool Text(const char* key, std::string& out) {
        const json* v = Find(key);
        if (!v) return error_.empty();
        if (!v->is_string()) return Fail(std::string("\"") + key + "\" must be a text");
        if (!LinkTextToBytes(v->get_ref<const std::string&>(), out))
            return Fail(std::string("\"") + key + "\" holds a character outside the 8-bit range");
        return true;
    }

    // A number from lo to hi.
    bool Number(const char* key, double& out, double lo, double hi) {
        const json* v = Find(key);
        if (!v) return error_.empty();
        double x = v->is_number() ? v->get<double>() : NAN;
        if (!std::isfinite(x) || x < lo || x > hi) return Fail(Range(key, "a number", lo, hi));
        out = x;
        return true;
    }

    // A whole number from lo to hi.
    bool Whole(const char* key, long long& out, long long lo, long long hi) {
        const json* v = Find(key);
        if (!v) return error_.empty();
        bool ok = false;
        long long x = 0;
        if (v->is_number_unsigned()) {
            uint64_t u = v->get<uint64_t>();
            ok = u <= static_cast<uint64_t>(hi);
            x = static_cast<long long>(u);
        } else if (v->is_number_integer()) {
            x = v->get<long long>();
            ok = true;
        } else if (v->is_number_float()) {
            double d = v->get<double>();
            ok = std::isfinite(d) && d == std::floor(d) && d >= static_cast<double>(lo) && d <= static_cast<double>(hi);
            if (ok) x = static_cast<long long>(d);
        }
        if (!ok || x < lo || x > hi)
            return Fail(Range(key, "a whole number", static_cast<double>(lo), static_cast<double>(hi)));
        out = x;
        return true;
    }

    // A far-end event number (0 or more).
    bool Seq(const char* key, uint64_t& out) {
        long long x = 0;
        const json* v = Find(key);
        if (!v) return error_.empty();
        if (!Whole(key, x, 0, INT64_MAX)) return false;
        out = static_cast<uint64_t>(x);
        return true;
    }

private:
    const json* Find(const char* key) const {
        auto it = req_.find(key);
        return it == req_.end() ? nullptr : &*it;
    }
    bool Fail(const std::string& why) {
        if (error_.empty()) error_ = why;
        return false;
    }
    static std::string Num(double x) {
        char b[32];
        std::snprintf(b, sizeof b, "%.15g", x);
        return b;
    }
    static std::string Range(const char* key, const char* what, double lo, double hi) {
        return std::string("\"") + key + "\" must be " + what + " from " + Num(lo) + " to " + Num(hi);
    }

    const json& req_;
    std::string error_;
};

constexpr double kMaxSeconds = 3600; // longest silence, tone, answer delay or wait

// ------------------------------------------------------------ files

// The WAV files that "save" wrote in this process, as they were left: only
// these are replaced by a later "save".
std::mutex gSavedMu;
std::set<std::tuple<dev_t, ino_t, off_t, long long>> gSaved;

std::tuple<dev_t, ino_t, off_t, long long> Identity(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size,
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

std::string Folder(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Saves what a line heard as a new WAV file, or over one that an earlier save
// of this process made; anything else at that path is left alone. The audio
// is written to a fresh file beside it first and then put in place.
std::string SaveHeardSafely(Switch& sw, const std::string& channel, const std::string& path) {
    std::lock_guard<std::mutex> lk(gSavedMu);
    struct stat st {};
    bool replace = false;
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || !gSaved.count(Identity(st)))
            return "will not overwrite " + path + ": only a WAV file that the switch saved is replaced";
        replace = true;
    } else if (errno != ENOENT) {
        return "cannot write " + path + ": " + std::strerror(errno);
    }
    std::string tmp = path + ".XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) return "cannot write in " + Folder(path) + ": " + std::strerror(errno);
    ::close(fd);
    std::string why = sw.SaveHeard(channel, tmp);
    if (why.empty()) {
        if (replace) {
            struct stat now {};
            if (::lstat(path.c_str(), &now) != 0 || Identity(now) != Identity(st))
                why = "will not overwrite " + path + ": it changed while the audio was saved";
            else if (::rename(tmp.c_str(), path.c_str()) != 0)
                why = "cannot write " + path + ": " + std::strerror(errno);
            else
                gSaved.erase(Identity(st));
        } else if (::link(tmp.c_str(), path.c_str()) != 0) {
            why = errno == EEXIST ? "will not overwrite " + path + ": it appeared while the audio was saved"
                                  : "cannot write " + path + ": " + std::strerror(errno);
        }
    }
    ::unlink(tmp.c_str()); // after a rename this name is gone already
    if (why.empty() && ::lstat(path.c_str(), &st) == 0) gSaved.insert(Identity(st));
    return why;
}

// A path given over the link must not depend on the switch's own folder.
bool Absolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// ------------------------------------------------------------ commands

struct Watch {
    std::string channel;
    uint64_t after = 0;
};

struct Outcome {
    std::string reply; // the reply line; empty when watching
    std::optional<Watch> watch;
};

// The reply {"ok":true}, or {"ok":false,"error":why}.
Outcome Replied(const std::string& why) { return {Reply(why).dump(), std::nullopt}; }

// One command. stopping, when given, ends a wait early.
// "lines": each line with its state and who it hears.
Outcome LinesCommand(Switch& sw) {
    json r = Reply("");
    r["lines"] = json::array();
    for (const LineInfo& l : sw.Lines())
        r["lines"].push_back({{"channel", Text(l.channel)},
                              {"analog", l.analog},
                              {"open", l.open},
                              {"hook", Text(l.hook)},
                              {"state", Text(l.state)},
                              {"hears", Text(l.hears)},
                              {"voiceHears", Text(l.voiceHears)}});
    return {r.dump(), std::nullopt};
}

// "call": a call rings the line with the caller-id message asked for.
Outcome CallCommand(Switch& sw, Fields& f, const std::string& ch) {
    Offer o;
    long long rings = o.rings;
    long long keep = 0;
    std::string withheld;
    if (!f.Text("ani", o.ani) || !f.Text("name", o.name) || !f.Text("dnis", o.dnis) ||
        !f.Whole("rings", rings, 1, 1000) || !f.Whole("keep", keep, 0, 1) || !f.Text("withheld", withheld) ||
        !f.Text("frame", o.cidFrame) || !f.Text("datetime", o.cidDateTime) || !f.Text("general", o.cidGeneral) ||
        !f.Text("redirect", o.cidRedirect) || !f.Text("qualifier", o.cidQualifier) ||
        !f.Text("calltype", o.cidCallType) || !f.Text("netmsg", o.cidNetMessage))
        return Replied(f.Error());
    if (!KnownCallerIdFrame(o.cidFrame)) return Replied("unknown caller-id frame " + o.cidFrame);
    if (!withheld.empty()) {
        o.withheldReason = WithheldReasonFromName(withheld);
        if (o.withheldReason == 0) return Replied("unknown reason for a withheld number " + withheld);
    }
    o.rings = static_cast<int>(rings);
    // keep 1: what the line hears stays past the end of the call, for a later "save".
    if (keep == 1) {
        const std::string why = sw.KeepHeard(ch, true);
        if (!why.empty()) return Replied(why);
    }
    return Replied(sw.OfferCall(ch, o));
}

// "calls": the calls the control placed, and how they ended.
Outcome CallsCommand(Switch& sw) {
    json r = Reply("");
    r["calls"] = json::array();
    for (const CallRecord& c : sw.CallLog())
        r["calls"].push_back({{"channel", Text(c.channel)},
                              {"number", Text(c.number)},
                              {"callprogress", c.callProgress},
                              {"digital", c.digital},
                              {"outcome", Text(c.outcome)},
                              {"setup", Text(c.setupBlock)},
                              {"calling", Text(c.callingNumber)}});
    return {r.dump(), std::nullopt};
}

// "wait": the next far-end event of the kind (and text) asked for, within the time given.
Outcome WaitCommand(Switch& sw, Fields& f, const std::string& ch, const FarEndOptions& opt,
                    const std::atomic<bool>* stopping) {
    uint64_t after = 0;
    std::string event, text;
    double within = 5.0;
    if (!f.Seq("after", after) || !f.Text("event", event) || !f.Text("text", text) ||
        !f.Number("within", within, 0, kMaxSeconds))
        return Replied(f.Error());
    auto wanted = std::chrono::milliseconds(static_cast<long long>(within * 1000));
    auto deadline = std::chrono::steady_clock::now() + std::min(wanted, opt.waitCap);
    while (!(stopping && *stopping)) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() < 0) left = std::chrono::milliseconds(0);
        // In slices, so that a stopping switch is not held up by a long wait.
        auto slice = std::min(left, std::chrono::milliseconds(stopping ? 100 : left.count()));
        auto ev = sw.WaitFarEvent(after, ch, event, slice);
        if (ev) {
            after = ev->seq;
            if (Matches(*ev, text)) {
                json r = EventJson(*ev);
                r["ok"] = true;
                return {r.dump(), std::nullopt};
            }
            continue;
        }
        if (slice == left) break;
    }
    json r = Reply("timeout");
    r["seq"] = after;
    return {r.dump(), std::nullopt};
}

Outcome Run(Switch& sw, const std::string& line, const FarEndOptions& opt, const std::atomic<bool>* stopping) {
    json req = json::parse(line, nullptr, false);
    if (req.is_discarded() || !req.is_object()) return Replied("not a JSON object");
    Fields f(req);
    auto cmdIt = req.find("cmd");
    if (cmdIt == req.end() || !cmdIt->is_string()) return Replied("\"cmd\" must be a text");
    std::string cmd, ch;
    if (!f.Text("cmd", cmd) || !f.Text("channel", ch)) return Replied(f.Error());

    if (cmd == "lines") return LinesCommand(sw);
    if (cmd == "call") return CallCommand(sw, f, ch);
    if (cmd == "digits") {
        std::string keys;
        if (!f.Text("keys", keys)) return Replied(f.Error());
        return Replied(sw.SendDigits(ch, keys));
    }
    if (cmd == "hangup") return Replied(sw.HangUp(ch));
    if (cmd == "send" || cmd == "save") {
        std::string file;
        if (!f.Text("file", file)) return Replied(f.Error());
        if (!opt.files) return Replied("files are not served here");
        if (!Absolute(file)) return Replied("\"file\" must be an absolute path: " + file);
        if (cmd == "send") return Replied(sw.SendAudioFile(ch, file));
        return Replied(SaveHeardSafely(sw, ch, file));
    }
    if (cmd == "silence") {
        double seconds = 1.0;
        if (!f.Number("seconds", seconds, 0, kMaxSeconds)) return Replied(f.Error());
        return Replied(sw.SendSilence(ch, seconds));
    }
    if (cmd == "tone") {
        long long frequency = 1000;
        double seconds = 1.0;
        if (!f.Whole("frequency", frequency, 1, 3999) || !f.Number("seconds", seconds, 0, kMaxSeconds))
            return Replied(f.Error());
        return Replied(sw.SendTone(ch, static_cast<int>(frequency), seconds));
    }
    if (cmd == "answer-next") {
        std::string how;
        double after = 1.0;
        if (!f.Text("how", how) || !f.Number("after", after, 0, kMaxSeconds)) return Replied(f.Error());
        auto plan = AnswerFromName(how);
        if (!plan) return Replied("unknown answer " + how);
        return Replied(sw.SetNextAnswer(ch, AnswerPlan{*plan, after}));
    }
    if (cmd == "mark") {
        json r = Reply("");
        r["seq"] = sw.LastFarSeq();
        return {r.dump(), std::nullopt};
    }
    if (cmd == "calls") return CallsCommand(sw);
    if (cmd == "wait") return WaitCommand(sw, f, ch, opt, stopping);
    if (cmd == "watch") {
        Watch w{ch, sw.LastFarSeq()};
        long long keep = 0;
        if (!f.Seq("after", w.after) || !f.Whole("keep", keep, 0, 1)) return Replied(f.Error());
        // keep 1: the whole of what the line hears in this call stays, for a "save" after the watch.
        if (keep == 1) {
            const std::string why = sw.WantHeard(ch);
            if (!why.empty()) return Replied(why);
        }
        return {"", w};
    }
    return Replied("unknown command " + cmd);
}

Outcome RunGuarded(Switch& sw, const std::string& line, const FarEndOptions& opt, const std::atomic<bool>* stopping) {
    try {
        return Run(sw, line, opt, stopping);
    } catch (const std::exception& e) {
        return Replied(std::string("the command failed: ") + e.what());
    }
}

// ------------------------------------------------------------ connections

bool WriteLine(int fd, const std::string& s) {
    std::string line = s + "\n";
    size_t off = 0;
    while (off < line.size()) {
        ssize_t n = ::send(fd, line.data() + off, line.size() - off, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        off += static_cast<size_t>(n);
    }
    return true;
}

// Whether the client is still there; what it sends while watching is dropped.
bool PeerStillThere(int fd) {
    char chunk[512];
    for (;;) {
        ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) continue;
        if (n == 0) return false;
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }
}

// Streams far-end events until the client goes or the switch stops.
void Stream(Switch& sw, int fd, Watch w, const std::atomic<bool>& stopping) {
    while (!stopping && PeerStillThere(fd)) {
        if (!sw.WaitFarEvent(w.after, w.channel, "", std::chrono::milliseconds(100))) continue;
        for (const FarEvent& e : sw.FarEvents(w.after, w.channel)) {
            w.after = e.seq;
            if (!WriteLine(fd, EventJson(e).dump())) return;
        }
    }
}

constexpr size_t kMaxLine = 1 << 20; // no command is that long

void Serve(Switch& sw, int fd, const std::atomic<bool>& stopping) {
    std::string buf;
    char chunk[4096];
    while (!stopping) {
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        buf.append(chunk, static_cast<size_t>(n));
        size_t nl;
        while ((nl = buf.find('\n')) != std::string::npos) {
            std::string line = buf.substr(0, nl);
            buf.erase(0, nl + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            Outcome o = RunGuarded(sw, line, FarEndOptions{}, &stopping);
            if (o.watch) {
                Stream(sw, fd, *o.watch, stopping);
                return;
            }
            if (!WriteLine(fd, o.reply)) return;
        }
        if (buf.size() > kMaxLine) {
            WriteLine(fd, Reply("line too long").dump());
            return;
        }
    }
}

} // namespace

// ------------------------------------------------------------ link text

std::string BytesToLinkText(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

bool LinkTextToBytes(const std::string& linkText, std::string& bytes) {
    std::string out;
    out.reserve(linkText.size());
    for (size_t i = 0; i < linkText.size(); ++i) {
        auto b = static_cast<unsigned char>(linkText[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            continue;
        }
        if ((b != 0xC2 && b != 0xC3) || i + 1 >= linkText.size()) return false;
        auto c = static_cast<unsigned char>(linkText[++i]);
        if ((c & 0xC0) != 0x80) return false;
        out += static_cast<char>(((b & 0x1F) << 6) | (c & 0x3F));
    }
    bytes = std::move(out);
    return true;
}

std::string HandleFarEndLine(Switch& sw, const std::string& line, const FarEndOptions& options) {
    return RunGuarded(sw, line, options, nullptr).reply;
}

std::string SwitchImpl::HandleCommand(const std::string& line, uint64_t& watchAfter) {
    Outcome o = RunGuarded(*this, line, FarEndOptions{}, nullptr);
    if (o.watch) watchAfter = o.watch->after;
    return o.reply;
}

// ------------------------------------------------------------ the server

struct SwitchImpl::Server {
    struct Conn {
        std::thread thread;
        int fd = -1; // guarded by the server's mutex, -1 once closed
        bool done = false;
    };

    hvbase::LocalListener listener;
    int stopPipe[2] = {-1, -1};
    std::thread acceptor;
    std::mutex mu;
    std::list<std::unique_ptr<Conn>> conns; // guarded by mu
    std::atomic<bool> stopping{false};

    // Joins the threads of connections that ended (mu held).
    void Reap() {
        for (auto it = conns.begin(); it != conns.end();) {
            if ((*it)->done) {
                if ((*it)->thread.joinable()) (*it)->thread.join();
                it = conns.erase(it);
            } else {
                ++it;
            }
        }
    }
};

void SwitchImpl::StartServer() {
    socketPath_.clear();
    if (cfg_.socketName.empty() || cfg_.programFolder.empty()) return;
    std::string why;
    std::string path = FarEndSocketPath(cfg_.programFolder, cfg_.socketName, &why);
    auto s = std::make_unique<Server>();
    auto listened = [&] {
        const auto r = s->listener.Listen(path);
        if (!r) why = r.error();
        return r.ok();
    };
    if (path.empty() || !listened() || ::pipe2(s->stopPipe, O_CLOEXEC) != 0) {
        hvbase::TraceToSink("simulated board: the far end has no socket: " +
                            (why.empty() ? std::strerror(errno) : why));
        return;
    }
    socketPath_ = path;
    server_ = s.release();
    Server* srv = server_;
    srv->acceptor = std::thread([this, srv] {
        while (!srv->stopping) {
            pollfd p[2] = {{srv->listener.Fd(), POLLIN, 0}, {srv->stopPipe[0], POLLIN, 0}};
            if (::poll(p, 2, -1) < 0) continue;
            if (p[1].revents) break;
            int fd = srv->listener.Accept();
            std::lock_guard<std::mutex> lk(srv->mu);
            srv->Reap();
            if (fd < 0) {
                // Out of descriptors: wait a little for connections to end
                // instead of spinning on the waiting one.
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    pollfd stop{srv->stopPipe[0], POLLIN, 0};
                    ::poll(&stop, 1, 100);
                }
                continue;
            }
            uid_t peer = 0;
            if (!hvbase::PeerUid(fd, peer) || peer != ::geteuid()) {
                ::close(fd);
                continue;
            }
            auto c = std::make_unique<Server::Conn>();
            Server::Conn* conn = c.get();
            conn->fd = fd;
            srv->conns.push_back(std::move(c));
            conn->thread = std::thread([this, srv, conn, fd] {
                Serve(*this, fd, srv->stopping);
                std::lock_guard<std::mutex> lk2(srv->mu);
                ::close(conn->fd);
                conn->fd = -1;
                conn->done = true;
            });
        }
    });
}

void SwitchImpl::StopServer() {
    Server* s = server_;
    if (!s) return;
    s->stopping = true;
    char c = 1;
    (void)!::write(s->stopPipe[1], &c, 1);
    if (s->acceptor.joinable()) s->acceptor.join();
    std::list<std::unique_ptr<Server::Conn>> conns;
    {
        std::lock_guard<std::mutex> lk(s->mu);
        for (auto& conn : s->conns)
            if (conn->fd >= 0) ::shutdown(conn->fd, SHUT_RDWR);
        conns.swap(s->conns);
    }
    farCv_.notify_all();
    for (auto& conn : conns)
        if (conn->thread.joinable()) conn->thread.join();
    s->listener.Close();
    ::close(s->stopPipe[0]);
    ::close(s->stopPipe[1]);
    delete s;
    server_ = nullptr;
    socketPath_.clear();
}

} // namespace voiceboard::sim
