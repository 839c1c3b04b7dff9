#include <hvipc/Server.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QLocalSocket>
#include <QSocketNotifier>
#include <cerrno>
#include <set>

#include "Wire.h"
#include <hvbase/LocalSocket.h>
#include <hvbase/Text.h>

namespace hvipc {

struct Server::Conn {
    QLocalSocket* sock = nullptr;
    std::string buffer;
    std::set<std::string> subscribed; // lower-case object names
};

Server::Server() : allowedUid_(::geteuid()) {}

Server::~Server() { Close(); }

hvbase::Result<void> Server::Listen(const std::string& socketPath) {
    Close();
    auto listener = std::make_unique<hvbase::LocalListener>();
    if (auto listened = listener->Listen(socketPath); !listened) return listened;
    int fd = listener->Fd();
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    listener_ = std::move(listener);
    notifier_ = std::make_unique<QSocketNotifier>(static_cast<qintptr>(fd), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { OnNewConnection(); });
    path_ = socketPath;
    return {};
}

void Server::Close() {
    std::map<uint64_t, std::unique_ptr<Conn>> conns;
    conns.swap(conns_);
    for (auto& [id, c] : conns) {
        c->sock->disconnect();
        c->sock->abort();
        c->sock->deleteLater();
        if (closed_) closed_(id);
    }
    notifier_.reset();
    if (listener_) listener_->Close(); // removes only the socket it bound
    listener_.reset();
    path_.clear();
}

void Server::AddObject(const std::string& name, Handler handler) { objects_[hvbase::Lower(name)] = std::move(handler); }

int Server::ConnectionCount() const { return static_cast<int>(conns_.size()); }

void Server::OnNewConnection() {
    while (listener_) {
        int fd = listener_->Accept(true);
        if (fd < 0) return; // none waiting (or out of descriptors: the notifier comes back)
        uid_t peer = 0;
        if (!hvbase::PeerUid(fd, peer) || peer != allowedUid_) {
            ++refused_;
            std::string refusal = wire::ErrorLine(Value(), 70, "Permission denied") + "\n";
            (void)!::send(fd, refusal.data(), refusal.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            ::close(fd);
            continue;
        }
        auto* s = new QLocalSocket;
        if (!s->setSocketDescriptor(static_cast<qintptr>(fd))) {
            delete s;
            ::close(fd);
            continue;
        }
        uint64_t id = nextConn_++;
        s->setReadBufferSize(static_cast<qint64>(kReadChunk));
        auto c = std::make_unique<Conn>();
        c->sock = s;
        conns_[id] = std::move(c);
        QObject::connect(s, &QLocalSocket::readyRead, [this, id] { OnReadable(id); });
        QObject::connect(s, &QLocalSocket::disconnected, [this, id] { Drop(id); });
        if (s->bytesAvailable() > 0) OnReadable(id);
    }
}

void Server::Drop(uint64_t id) {
    auto it = conns_.find(id);
    if (it == conns_.end()) return;
    QLocalSocket* s = it->second->sock;
    conns_.erase(it);
    s->disconnect();
    s->abort(); // the descriptor goes now, the object when the loop next runs
    s->deleteLater();
    if (closed_) closed_(id);
}

void Server::OnReadable(uint64_t id) {
    auto it = conns_.find(id);
    if (it == conns_.end()) return;
    // At most the socket's read buffer (kReadChunk): the rest waits in the
    // socket until this is handled.
    QByteArray data = it->second->sock->readAll();
    it->second->buffer.append(data.constData(), static_cast<size_t>(data.size()));
    for (;;) {
        it = conns_.find(id); // a handler may have dropped it
        if (it == conns_.end()) return;
        Conn* c = it->second.get();
        size_t nl = c->buffer.find('\n');
        if (nl == std::string::npos ? c->buffer.size() > kMaxLine : nl > kMaxLine) {
            Drop(id);
            return;
        }
        if (nl == std::string::npos) return;
        std::string line = c->buffer.substr(0, nl);
        c->buffer.erase(0, nl + 1);
        std::string reply = Respond(line, id) + "\n";
        it = conns_.find(id);
        if (it == conns_.end()) return;
        it->second->sock->write(reply.data(), static_cast<qint64>(reply.size()));
    }
}

std::string Server::HandleRequestLine(const std::string& line) { return Respond(line, 0); }

std::string Server::Respond(const std::string& line, uint64_t connId) {
    wire::Request req;
    int number = 0;
    std::string text;
    if (!wire::ParseRequest(line, req, number, text)) return wire::ErrorLine(req.id, number, text);
    if (req.subscribe) {
        if (auto it = conns_.find(connId); it != conns_.end()) it->second->subscribed.insert(hvbase::Lower(req.object));
        return wire::ResultLine(req.id, true, {});
    }
    auto obj = objects_.find(hvbase::Lower(req.object));
    if (obj == objects_.end()) return wire::ErrorLine(req.id, kErrNoObject, "Object required: '" + req.object + "'");
    // The handler may pump events: it runs on a copy, and nothing of the
    // connection is touched until it returns.
    Handler handler = obj->second;
    Values before = req.args;
    struct Current { // handlers may pump events and serve another connection meanwhile
        uint64_t& slot;
        uint64_t saved;
        Current(uint64_t& s, uint64_t id) : slot(s), saved(s) { slot = id; }
        ~Current() { slot = saved; }
    } current(current_, connId);
    try {
        Value result = handler(req.member, req.kind, req.args);
        wire::ByRef byref;
        for (size_t i = 0; i < req.args.size() && i < before.size(); ++i)
            if (req.args[i] != before[i]) byref.emplace_back(i, req.args[i]);
        return wire::ResultLine(req.id, result, byref);
    } catch (const CallError& e) {
        return wire::ErrorLine(req.id, e.number, e.what());
    } catch (const std::exception& e) {
        return wire::ErrorLine(req.id, kErrBadRequest, std::string("Automation error: ") + e.what());
    }
}

void Server::PushEventTo(uint64_t connId, const std::string& object, const std::string& event, const Values& args) {
    auto it = conns_.find(connId);
    if (it == conns_.end() || !it->second->subscribed.count(hvbase::Lower(object))) return;
    std::string line = wire::EventLine(object, event, args) + "\n";
    it->second->sock->write(line.data(), static_cast<qint64>(line.size()));
}

void Server::PushEvent(const std::string& object, const std::string& event, const Values& args) {
    std::string key = hvbase::Lower(object);
    std::string line = wire::EventLine(object, event, args) + "\n";
    for (auto& [id, c] : conns_)
        if (c->subscribed.count(key)) c->sock->write(line.data(), static_cast<qint64>(line.size()));
}

} // namespace hvipc
