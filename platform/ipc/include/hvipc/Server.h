// The serving side of the local automation link. It runs in the Qt event
// loop of the program that serves: calls are handled on its main thread.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <hvipc/Link.h>

class QLocalServer;
class QLocalSocket;

namespace hvipc {

class Server {
public:
    // Handles one call of an object's member. kind is "call", "get", "let" or
    // "set"; args may be changed (the caller sees changed ones as by-reference
    // arguments). Throw CallError for an error the caller should see.
    using Handler = std::function<Json(const std::string& member, const std::string& kind, Json& args)>;

    Server();
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Creates the socket (owner-only; a stale socket file is replaced, a live
    // one refused) and starts serving. False with error set on failure.
    bool Listen(const std::string& socketPath, std::string* error = nullptr);
    void Close();
    const std::string& Path() const { return path_; }

    // Objects by name (compared without case).
    void AddObject(const std::string& name, Handler handler);
    // Pushes an event to every connection that subscribed to the object.
    void PushEvent(const std::string& object, const std::string& event, const Json& args);

    int ConnectionCount() const;
    int RefusedCount() const { return refused_; }
    // For tests: the user a peer must run as (default: ours).
    void SetAllowedUid(uid_t uid) { allowedUid_ = uid; }

private:
    struct Conn;
    void OnNewConnection();
    void OnReadable(Conn* c);
    void Handle(Conn* c, const std::string& line);
    void Drop(Conn* c);

    std::unique_ptr<QLocalServer> server_;
    std::map<QLocalSocket*, std::unique_ptr<Conn>> conns_;
    std::map<std::string, Handler> objects_; // lower-case names
    std::string path_;
    uid_t allowedUid_;
    int refused_ = 0;
};

} // namespace hvipc
