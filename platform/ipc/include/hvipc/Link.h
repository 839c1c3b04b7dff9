// The local automation link: JSON objects, one a line, over a Unix-domain
// socket in a private folder of the program folder's temp folder.
//
// Request   {"id":1,"object":"CommandLink","member":"Line_Hangup","kind":"call","args":[3]}
//           kind is "call", "get", "let" or "set"; for "let" the value is the last argument.
// Result    {"id":1,"result":<value>,"byref":{"0":<new value>}}   byref only for changed arguments
// Error     {"id":1,"error":{"number":438,"description":"..."}}
// Subscribe {"id":2,"subscribe":"CommandLink"}                        answered with a result
// Event     {"event":"LineEvent","object":"CommandLink","args":[...]} pushed to subscribers
//
// Values: null is Empty, numbers, strings and booleans as they are, arrays as
// arrays, {"null":true} is Null and {"date":<day number>} a date.
//
// The socket is owner-only in a private folder (hvbase/LocalSocket.h); each
// side checks the other's user with SO_PEERCRED and refuses a peer of another
// user. Each side checks every line it reads: a wrongly typed member, or a
// line nested deeper than kMaxNesting, is an error, never a crash.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <string>

#include <hvipc/Value.h>

namespace hvipc {

// Longest line either side accepts; a longer one ends the connection as soon
// as that many bytes have arrived without a line end.
inline constexpr size_t kMaxLine = 1024 * 1024;
// What a server takes from a connection's socket at a time: a peer that
// sends without end is held back by the socket, not buffered here.
inline constexpr size_t kReadChunk = 64 * 1024;
// Deepest nesting of arrays and objects in a line; a deeper one is refused
// before it is parsed.
inline constexpr int kMaxNesting = 64;

// The socket of a service ("CommandLink") of a program folder (by default the
// current one): <program folder>/temp/sockets-<uid>/<service>.sock.
std::string SocketPathFor(const std::string& service);
std::string SocketPathFor(const std::string& service, const std::string& programFolder);

// Error numbers of the link itself.
inline constexpr int kErrNoServer = 429; // nobody serves the socket
inline constexpr int kErrLinkLost = 462; // time-out, connection lost, or a line that makes no sense
inline constexpr int kErrNoMember = 438; // the object has no such member
inline constexpr int kErrNoObject = 424; // the server has no such object
inline constexpr int kErrBadRequest = 440; // a request that is not one the link knows

struct Event {
    std::string object;
    std::string name;
    Values args;
};

// The blocking client. Not thread-safe: one user at a time.
class Client {
public:
    Client() = default;
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Connects and checks that the server runs as this user. Throws CallError
    // (kErrNoServer) when no server listens there or its user differs.
    void Connect(const std::string& socketPath, int timeoutMs = 5000);
    bool Connected() const { return fd_ >= 0; }
    void Close();

    // One call. args are updated in place from the server's "byref" answer.
    // Throws CallError with the server's number and text, or kErrLinkLost
    // (the connection is closed then).
    Value Call(const std::string& object, const std::string& member, const std::string& kind, Values& args,
               int timeoutMs = 30000);
    // Asks for the object's events.
    void Subscribe(const std::string& object, int timeoutMs = 5000);
    // The next event, waiting at most timeoutMs (0: only those already here).
    bool NextEvent(Event& out, int timeoutMs);

    // For tests: the user the server must run as (default: ours).
    void SetExpectedUid(uid_t uid) {
        expectedUid_ = uid;
        hasExpected_ = true;
    }

private:
    struct Answer;
    void Request(const std::string& line, int64_t id, int timeoutMs, Answer& out);
    bool ReadLine(std::string& line, int timeoutMs); // false on time-out
    void Send(const std::string& line);
    [[noreturn]] void BadLine(const std::string& why);

    int fd_ = -1;
    int64_t nextId_ = 1;
    std::string buffer_;
    std::deque<Event> events_;
    uid_t expectedUid_ = 0;
    bool hasExpected_ = false;
};

} // namespace hvipc
