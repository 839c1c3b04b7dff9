#include <hvipc/Server.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <cerrno>
#include <cstring>
#include <set>

#include <hvbase/Paths.h>

namespace hvipc {

namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n"; }

Json ErrorReply(const Json& id, int number, const std::string& text) {
    return Json{{"id", id}, {"error", {{"number", number}, {"description", text}}}};
}

} // namespace

struct Server::Conn {
    QLocalSocket* sock = nullptr;
    std::string buffer;
    std::set<std::string> subscribed; // lower-case object names
};

Server::Server() : allowedUid_(::geteuid()) {}

Server::~Server() { Close(); }

bool Server::Listen(const std::string& socketPath, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    Close();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof addr.sun_path) return fail("socket path too long: " + socketPath);
    std::string folder = socketPath.substr(0, socketPath.find_last_of('/'));
    if (!folder.empty() && !hvbase::EnsureFolder(folder)) return fail("cannot make the folder " + folder);
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);

    // A socket file left by a program that ended is replaced; one that still
    // answers belongs to a running server.
    struct stat st {};
    if (::lstat(socketPath.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) return fail(socketPath + " exists and is not a socket");
        int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bool live = probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        if (probe >= 0) ::close(probe);
        if (live) return fail("another program already serves " + socketPath);
        ::unlink(socketPath.c_str());
    }

    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail(std::string("socket: ") + std::strerror(errno));
    // Owner-only from the start: the file is made under a strict umask.
    mode_t old = ::umask(0077);
    int rc = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    int bindErr = errno;
    ::umask(old);
    if (rc != 0) {
        ::close(fd);
        return fail(std::string("bind: ") + std::strerror(bindErr));
    }
    ::chmod(socketPath.c_str(), 0600);
    if (::listen(fd, 16) != 0) {
        int e = errno;
        ::close(fd);
        ::unlink(socketPath.c_str());
        return fail(std::string("listen: ") + std::strerror(e));
    }
    server_ = std::make_unique<QLocalServer>();
    if (!server_->listen(static_cast<qintptr>(fd))) {
        server_.reset();
        ::close(fd);
        ::unlink(socketPath.c_str());
        return fail("cannot serve the socket");
    }
    path_ = socketPath;
    QObject::connect(server_.get(), &QLocalServer::newConnection, [this] { OnNewConnection(); });
    return true;
}

void Server::Close() {
    for (auto& [s, c] : conns_) {
        s->disconnect();
        s->abort();
        s->deleteLater();
    }
    conns_.clear();
    if (server_) {
        server_->close();
        server_.reset();
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    path_.clear();
}

void Server::AddObject(const std::string& name, Handler handler) { objects_[Lower(name)] = std::move(handler); }

int Server::ConnectionCount() const { return static_cast<int>(conns_.size()); }

void Server::OnNewConnection() {
    while (server_ && server_->hasPendingConnections()) {
        QLocalSocket* s = server_->nextPendingConnection();
        ucred cred{};
        socklen_t len = sizeof cred;
        int fd = static_cast<int>(s->socketDescriptor());
        if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != allowedUid_) {
            ++refused_;
            {
                std::string refusal = Dump(ErrorReply(nullptr, 70, "Permission denied"));
                s->write(refusal.data(), static_cast<qint64>(refusal.size()));
            }
            s->flush();
            s->disconnectFromServer();
            s->deleteLater();
            continue;
        }
        auto c = std::make_unique<Conn>();
        c->sock = s;
        Conn* raw = c.get();
        conns_[s] = std::move(c);
        QObject::connect(s, &QLocalSocket::readyRead, [this, raw] { OnReadable(raw); });
        QObject::connect(s, &QLocalSocket::disconnected, [this, raw] { Drop(raw); });
        if (s->bytesAvailable() > 0) OnReadable(raw);
    }
}

void Server::Drop(Conn* c) {
    auto it = conns_.find(c->sock);
    if (it == conns_.end()) return;
    QLocalSocket* s = c->sock;
    s->disconnect();
    s->deleteLater();
    conns_.erase(it);
}

void Server::OnReadable(Conn* c) {
    QLocalSocket* s = c->sock;
    QByteArray data = s->readAll();
    c->buffer.append(data.constData(), static_cast<size_t>(data.size()));
    for (;;) {
        size_t nl = c->buffer.find('\n');
        if (nl == std::string::npos) break;
        std::string line = c->buffer.substr(0, nl);
        c->buffer.erase(0, nl + 1);
        Handle(c, line);
        if (conns_.find(s) == conns_.end()) return; // dropped while handling
    }
    if (c->buffer.size() > kMaxLine) {
        s->abort();
        Drop(c);
    }
}

void Server::Handle(Conn* c, const std::string& line) {
    Json msg = Json::parse(line, nullptr, false);
    Json reply;
    if (msg.is_discarded() || !msg.is_object()) {
        reply = ErrorReply(nullptr, 440, "The request is not a JSON object");
    } else {
        Json id = msg.contains("id") ? msg["id"] : Json();
        if (msg.contains("subscribe")) {
            c->subscribed.insert(Lower(msg.value("subscribe", "")));
            reply = Json{{"id", id}, {"result", true}};
        } else {
            std::string object = msg.value("object", ""), member = msg.value("member", ""),
                        kind = msg.value("kind", "call");
            Json args = msg.contains("args") && msg["args"].is_array() ? msg["args"] : Json::array();
            auto it = objects_.find(Lower(object));
            if (it == objects_.end()) {
                reply = ErrorReply(id, kErrNoObject, "Object required: '" + object + "'");
            } else {
                Json before = args;
                try {
                    Json result = it->second(member, kind, args);
                    reply = Json{{"id", id}, {"result", result}};
                    Json byref = Json::object();
                    for (size_t i = 0; i < args.size() && i < before.size(); ++i)
                        if (args[i] != before[i]) byref[std::to_string(i)] = args[i];
                    if (!byref.empty()) reply["byref"] = byref;
                } catch (const CallError& e) {
                    reply = ErrorReply(id, e.number, e.what());
                } catch (const std::exception& e) {
                    reply = ErrorReply(id, 440, std::string("Automation error: ") + e.what());
                }
            }
        }
    }
    // The handler may have pumped events and dropped this connection.
    for (auto& [s, conn] : conns_) {
        if (conn.get() == c) {
            std::string out = Dump(reply);
            s->write(out.data(), static_cast<qint64>(out.size()));
            return;
        }
    }
}

void Server::PushEvent(const std::string& object, const std::string& event, const Json& args) {
    std::string key = Lower(object);
    std::string line = Dump(Json{{"event", event}, {"object", object}, {"args", args}});
    for (auto& [s, c] : conns_)
        if (c->subscribed.count(key)) s->write(line.data(), static_cast<qint64>(line.size()));
}

} // namespace hvipc
