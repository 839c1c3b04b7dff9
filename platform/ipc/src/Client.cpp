#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include <hvbase/Paths.h>
#include <hvipc/Link.h>

namespace hvipc {

std::string SocketPathFor(const std::string& service) {
    return hvbase::JoinPath(hvbase::TempFolder(), service + ".sock");
}

namespace {

using Clock = std::chrono::steady_clock;

int Remaining(Clock::time_point end) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return ms < 0 ? 0 : static_cast<int>(ms);
}

} // namespace

Client::~Client() { Close(); }

void Client::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buffer_.clear();
}

void Client::Connect(const std::string& socketPath, int timeoutMs) {
    Close();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof addr.sun_path)
        throw CallError(kErrNoServer, "The link's socket path is too long: " + socketPath);
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw CallError(kErrNoServer, std::string("Cannot make a socket: ") + std::strerror(errno));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        int e = errno;
        ::close(fd);
        throw CallError(kErrNoServer, "No program serves " + socketPath + " (" + std::strerror(e) + ")");
    }
    ucred cred{};
    socklen_t len = sizeof cred;
    uid_t want = hasExpected_ ? expectedUid_ : ::geteuid();
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != want) {
        ::close(fd);
        throw CallError(kErrNoServer, "The program serving " + socketPath + " runs as another user");
    }
    fd_ = fd;
    (void)timeoutMs;
}

void Client::Send(const std::string& line) {
    if (fd_ < 0) throw CallError(kErrLinkLost, "The link is not connected");
    std::string data = line + "\n";
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            // A server that refused us has said why before closing.
            std::string why;
            try {
                if (ReadLine(why, 0)) {
                    Json r = Json::parse(why, nullptr, false);
                    if (r.is_object() && r.contains("error") && r["error"].is_object()) {
                        Close();
                        throw CallError(r["error"].value("number", 70), r["error"].value("description", std::string()));
                    }
                }
            } catch (const CallError& e) {
                if (e.number != kErrLinkLost) throw;
            }
            Close();
            throw CallError(kErrLinkLost, "The link was lost");
        }
        done += static_cast<size_t>(n);
    }
}

bool Client::ReadLine(std::string& line, int timeoutMs) {
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        size_t nl = buffer_.find('\n');
        if (nl != std::string::npos) {
            line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return true;
        }
        if (buffer_.size() > kMaxLine) {
            Close();
            throw CallError(kErrLinkLost, "The link sent a line that is too long");
        }
        if (fd_ < 0) throw CallError(kErrLinkLost, "The link is not connected");
        pollfd p{fd_, POLLIN, 0};
        int r = ::poll(&p, 1, Remaining(end));
        if (r < 0) {
            if (errno == EINTR) continue;
            Close();
            throw CallError(kErrLinkLost, "The link was lost");
        }
        if (r == 0) return false;
        char buf[65536];
        ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Close();
            throw CallError(kErrLinkLost, "The serving program closed the link");
        }
        buffer_.append(buf, static_cast<size_t>(n));
    }
}

void Client::Queue(const Json& msg) {
    Event e;
    e.object = msg.value("object", "");
    e.name = msg.value("event", "");
    if (msg.contains("args") && msg["args"].is_array()) e.args = msg["args"];
    events_.push_back(std::move(e));
}

Json Client::Request(Json msg, int timeoutMs) {
    int64_t id = nextId_++;
    msg["id"] = id;
    Send(msg.dump(-1, ' ', false, Json::error_handler_t::replace));
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::string line;
        if (!ReadLine(line, Remaining(end))) {
            // The answer may still come; the connection cannot be trusted to pair
            // it with the right call, so it ends here.
            Close();
            throw CallError(kErrLinkLost, "The serving program did not answer in time");
        }
        Json r = Json::parse(line, nullptr, false);
        if (r.is_discarded() || !r.is_object()) continue;
        if (r.contains("event")) {
            Queue(r);
            continue;
        }
        if (r.contains("error") && (!r.contains("id") || r["id"].is_null())) {
            // The server refused the connection.
            const Json& e = r["error"];
            Close();
            throw CallError(e.value("number", 70), e.value("description", std::string("Permission denied")));
        }
        if (!r.contains("id") || r["id"] != id) continue;
        if (r.contains("error")) {
            const Json& e = r["error"];
            throw CallError(e.value("number", 440), e.value("description", std::string("Automation error")));
        }
        return r;
    }
}

Json Client::Call(const std::string& object, const std::string& member, const std::string& kind, Json& args,
                  int timeoutMs) {
    Json msg = {{"object", object}, {"member", member}, {"kind", kind}, {"args", args}};
    Json r = Request(std::move(msg), timeoutMs);
    if (r.contains("byref") && r["byref"].is_object()) {
        for (auto& [k, v] : r["byref"].items()) {
            char* end = nullptr;
            long i = std::strtol(k.c_str(), &end, 10);
            if (end && !*end && i >= 0 && static_cast<size_t>(i) < args.size()) args[static_cast<size_t>(i)] = v;
        }
    }
    return r.contains("result") ? r["result"] : Json();
}

void Client::Subscribe(const std::string& object, int timeoutMs) { Request(Json{{"subscribe", object}}, timeoutMs); }

bool Client::NextEvent(Event& out, int timeoutMs) {
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (!events_.empty()) {
            out = std::move(events_.front());
            events_.pop_front();
            return true;
        }
        std::string line;
        if (!ReadLine(line, Remaining(end))) return false;
        Json r = Json::parse(line, nullptr, false);
        if (!r.is_discarded() && r.is_object() && r.contains("event")) Queue(r);
    }
}

} // namespace hvipc
