// The serving side of the local automation link. It runs in the Qt event
// loop of the program that serves: calls are handled on its main thread.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <hvbase/Result.h>
#include <hvipc/Link.h>

class QLocalSocket;
class QSocketNotifier;

namespace hvbase {
class LocalListener;
}

namespace hvipc {

class Server {
public:
    // Handles one call of an object's member. kind is "call", "get", "let" or
    // "set"; args may be changed (the caller sees changed ones as by-reference
    // arguments). Throw CallError for an error the caller should see.
    using Handler = std::function<Value(const std::string& member, const std::string& kind, Values& args)>;

    Server();
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Creates the socket (owner-only in a private folder; a stale socket is
    // replaced, a live one or any other file refused) and starts serving.
    // A failure with the reason otherwise.
    hvbase::Result<void> Listen(const std::string& socketPath);
    void Close();
    const std::string& Path() const { return path_; }

    // Objects by name (compared without case).
    void AddObject(const std::string& name, Handler handler);
    // Pushes an event to every connection that subscribed to the object.
    void PushEvent(const std::string& object, const std::string& event, const Values& args);
    // Pushes an event to one connection, when it subscribed to the object.
    void PushEventTo(uint64_t connId, const std::string& object, const std::string& event, const Values& args);

    // The connection whose request a handler is serving: its id (from 1), or
    // 0 for a line given to HandleRequestLine. A program keeps the state of
    // one client's object by it.
    uint64_t CurrentConnection() const { return current_; }
    // Called with a connection's id once it has gone (closed by the peer or
    // by Close()).
    void SetConnectionClosedHandler(std::function<void(uint64_t connId)> handler) { closed_ = std::move(handler); }

    // One request line handled as a connection's would be, without a socket:
    // the reply line (without its line end). A subscription is answered but
    // kept nowhere. Any line gets a reply; none makes it throw (an exception
    // of a handler becomes an error reply). For fuzzing and tests.
    std::string HandleRequestLine(const std::string& line);

    int ConnectionCount() const;
    int RefusedCount() const { return refused_; }
    // For tests: the user a peer must run as (default: ours).
    void SetAllowedUid(uid_t uid) { allowedUid_ = uid; }

private:
    struct Conn;
    void OnNewConnection();
    void OnReadable(uint64_t id);
    std::string Respond(const std::string& line, uint64_t connId);
    void Drop(uint64_t id);

    std::unique_ptr<hvbase::LocalListener> listener_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::map<uint64_t, std::unique_ptr<Conn>> conns_; // by connection id
    uint64_t nextConn_ = 1;
    std::map<std::string, Handler> objects_; // lower-case names
    std::string path_;
    uid_t allowedUid_;
    int refused_ = 0;
    uint64_t current_ = 0;
    std::function<void(uint64_t)> closed_;
};

} // namespace hvipc
