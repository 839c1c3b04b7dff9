// The far end from outside: a Unix-domain socket in the program folder's
// temp folder, owner-only, one JSON object a line each way.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <nlohmann/json.hpp>

#include "SimImpl.h"

namespace voiceboard::sim {

using nlohmann::json;

struct SwitchImpl::Server {
    int listenFd = -1;
    int stopPipe[2] = {-1, -1};
    std::thread acceptor;
    std::mutex mu;
    std::vector<std::thread> clients;
    std::vector<int> clientFds;
    std::atomic<bool> stopping{false};
};

namespace {

json EventJson(const FarEvent& f) {
    json j;
    j["seq"] = f.seq;
    j["time"] = f.time;
    j["channel"] = f.channel;
    j["event"] = f.event;
    for (const auto& [k, v] : f.details) j[k] = v;
    return j;
}

bool WriteLine(int fd, const std::string& s) {
    std::string line = s + "\n";
    size_t off = 0;
    while (off < line.size()) {
        ssize_t n = ::send(fd, line.data() + off, line.size() - off, MSG_NOSIGNAL);
        if (n <= 0) return false;
        off += static_cast<size_t>(n);
    }
    return true;
}

// Whether a far-end event matches a text: the channel or any detail holds it.
bool Matches(const FarEvent& f, const std::string& text) {
    if (text.empty() || f.channel.find(text) != std::string::npos) return true;
    for (const auto& [k, v] : f.details)
        if (v.find(text) != std::string::npos) return true;
    return false;
}

json Reply(const std::string& err) {
    json r;
    r["ok"] = err.empty();
    if (!err.empty()) r["error"] = err;
    return r;
}

} // namespace

std::string SwitchImpl::HandleCommand(const std::string& line, uint64_t& watchAfter) {
    json req = json::parse(line, nullptr, false);
    if (req.is_discarded() || !req.is_object()) return Reply("not a JSON object").dump();
    std::string cmd = req.value("cmd", "");
    std::string ch = req.value("channel", "");
    if (cmd == "lines") {
        json r = Reply("");
        r["lines"] = json::array();
        for (const LineInfo& l : Lines())
            r["lines"].push_back(
                {{"channel", l.channel}, {"analog", l.analog}, {"open", l.open}, {"hook", l.hook}, {"state", l.state}});
        return r.dump();
    }
    if (cmd == "call") {
        Offer o;
        o.ani = req.value("ani", "");
        o.name = req.value("name", "");
        o.dnis = req.value("dnis", "");
        o.rings = req.value("rings", 10);
        return Reply(OfferCall(ch, o)).dump();
    }
    if (cmd == "digits") return Reply(SendDigits(ch, req.value("keys", ""))).dump();
    if (cmd == "hangup") return Reply(HangUp(ch)).dump();
    if (cmd == "send") return Reply(SendAudioFile(ch, req.value("file", ""))).dump();
    if (cmd == "silence") return Reply(SendSilence(ch, req.value("seconds", 1.0))).dump();
    if (cmd == "tone") return Reply(SendTone(ch, req.value("frequency", 1000), req.value("seconds", 1.0))).dump();
    if (cmd == "answer-next") {
        auto how = AnswerFromName(req.value("how", ""));
        if (!how) return Reply("unknown answer " + req.value("how", "")).dump();
        return Reply(SetNextAnswer(ch, AnswerPlan{*how, req.value("after", 1.0)})).dump();
    }
    if (cmd == "save") return Reply(SaveHeard(ch, req.value("file", ""))).dump();
    if (cmd == "mark") {
        json r = Reply("");
        r["seq"] = LastFarSeq();
        return r.dump();
    }
    if (cmd == "calls") {
        json r = Reply("");
        r["calls"] = json::array();
        for (const CallRecord& c : CallLog())
            r["calls"].push_back({{"channel", c.channel},
                                  {"number", c.number},
                                  {"callprogress", c.callProgress},
                                  {"digital", c.digital},
                                  {"outcome", c.outcome}});
        return r.dump();
    }
    if (cmd == "wait") {
        uint64_t after = req.value("after", static_cast<uint64_t>(0));
        std::string event = req.value("event", ""), text = req.value("text", "");
        double within = req.value("within", 5.0);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long>(within * 1000));
        while (true) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() < 0) left = std::chrono::milliseconds(0);
            auto f = WaitFarEvent(after, ch, event, left);
            if (!f) {
                json r = Reply("timeout");
                r["seq"] = after;
                return r.dump();
            }
            after = f->seq;
            if (Matches(*f, text)) {
                json r = EventJson(*f);
                r["ok"] = true;
                return r.dump();
            }
        }
    }
    if (cmd == "watch") {
        watchAfter = req.value("after", LastFarSeq());
        return "";
    }
    return Reply("unknown command " + cmd).dump();
}

void SwitchImpl::StartServer() {
    if (socketPath_.empty()) return;
    auto* s = new Server;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (socketPath_.size() >= sizeof addr.sun_path) {
        delete s;
        return;
    }
    std::strcpy(addr.sun_path, socketPath_.c_str());
    ::unlink(socketPath_.c_str());
    s->listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    mode_t old = ::umask(0077);
    bool ok = s->listenFd >= 0 && ::bind(s->listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::umask(old);
    if (ok) ::chmod(socketPath_.c_str(), 0600);
    if (!ok || ::listen(s->listenFd, 16) != 0 || ::pipe2(s->stopPipe, O_CLOEXEC) != 0) {
        if (s->listenFd >= 0) ::close(s->listenFd);
        delete s;
        socketPath_.clear();
        return;
    }
    server_ = s;
    s->acceptor = std::thread([this, s] {
        while (!s->stopping) {
            pollfd p[2] = {{s->listenFd, POLLIN, 0}, {s->stopPipe[0], POLLIN, 0}};
            if (::poll(p, 2, -1) < 0) continue;
            if (p[1].revents) break;
            int fd = ::accept4(s->listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            ucred cred{};
            socklen_t len = sizeof cred;
            if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) {
                ::close(fd);
                continue;
            }
            std::lock_guard<std::mutex> lk(s->mu);
            s->clientFds.push_back(fd);
            s->clients.emplace_back([this, s, fd] {
                std::string buf;
                char chunk[4096];
                bool open = true;
                while (open && !s->stopping) {
                    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
                    if (n <= 0) break;
                    buf.append(chunk, static_cast<size_t>(n));
                    if (buf.size() > 1 << 20) break; // no line is that long
                    size_t nl;
                    while (open && (nl = buf.find('\n')) != std::string::npos) {
                        std::string line = buf.substr(0, nl);
                        buf.erase(0, nl + 1);
                        uint64_t watchAfter = UINT64_MAX;
                        std::string reply = HandleCommand(line, watchAfter);
                        if (watchAfter != UINT64_MAX) {
                            // Streams far-end events until the peer goes or the switch stops.
                            json req = json::parse(line, nullptr, false);
                            std::string ch = req.is_object() ? req.value("channel", "") : "";
                            while (!s->stopping) {
                                pollfd p{fd, POLLIN, 0};
                                if (::poll(&p, 1, 0) > 0) {
                                    char c;
                                    if (::recv(fd, &c, 1, MSG_PEEK) <= 0) break;
                                }
                                auto f = WaitFarEvent(watchAfter, ch, "", std::chrono::milliseconds(100));
                                if (!f) continue;
                                for (const FarEvent& e : FarEvents(watchAfter, ch)) {
                                    watchAfter = e.seq;
                                    if (!WriteLine(fd, EventJson(e).dump())) break;
                                }
                            }
                            open = false;
                        } else if (!WriteLine(fd, reply)) {
                            open = false;
                        }
                    }
                }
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
    {
        std::lock_guard<std::mutex> lk(s->mu);
        for (int fd : s->clientFds) ::shutdown(fd, SHUT_RDWR);
    }
    farCv_.notify_all();
    for (std::thread& t : s->clients)
        if (t.joinable()) t.join();
    for (int fd : s->clientFds) ::close(fd);
    ::close(s->listenFd);
    ::close(s->stopPipe[0]);
    ::close(s->stopPipe[1]);
    ::unlink(socketPath_.c_str());
    delete s;
    server_ = nullptr;
}

} // namespace voiceboard::sim
