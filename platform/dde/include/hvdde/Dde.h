#pragma once
// DDE between the programs of one user on one machine.
//
// A source (Topic) serves one application and topic, such as "HvMulti" and
// "Form1"; a client (Conversation) connects to them and executes commands,
// requests items and pokes items. Application and topic are compared without
// regard to case, as DDE does.
//
// The conversation runs over the local automation link: an owner-only socket
// <program folder>/temp/sockets-<uid>/dde-<application>-<topic>.sock (lower
// case), and each side checks with SO_PEERCRED that the other runs as the
// same user; a client of another user is refused before any command reaches
// the source. The source's handlers run in its Qt event loop.
#include <functional>
#include <string>

#include <hvipc/Server.h>

namespace hvdde {

// Error numbers a conversation reports (hvipc::CallError).
inline constexpr int kErrNoConversation = 282; // no source serves that application and topic
inline constexpr int kErrRefused = 285; // the source refused the request or the poke
inline constexpr int kErrTimeOut = 286; // the source did not answer in time, or the link was lost

// True for an application or topic name that can name a conversation: not
// empty, at most 64 characters, no path separator and no control character.
bool IsValidName(const std::string& name);

// The socket of an application and topic in a program folder (by default the
// current one); "" for a name that IsValidName refuses.
std::string TopicSocketPath(const std::string& application, const std::string& topic);
std::string TopicSocketPath(const std::string& application, const std::string& topic, const std::string& programFolder);

// A DDE source for one application and topic.
class Topic {
public:
    // Executes a command: true when accepted, false when refused.
    using ExecuteHandler = std::function<bool(const std::string& command)>;
    // Answers an item's value; throw to refuse.
    using RequestHandler = std::function<std::string(const std::string& item)>;
    // Takes a value for an item: true when accepted.
    using PokeHandler = std::function<bool(const std::string& item, const std::string& data)>;

    Topic();
    ~Topic();
    Topic(const Topic&) = delete;
    Topic& operator=(const Topic&) = delete;

    // Starts serving. A failure with the reason when the names are not valid
    // or the socket cannot be made (another source serves the same pair).
    hvbase::Result<void> Listen(const std::string& application, const std::string& topic,
                                const std::string& programFolder);
    void Close();
    bool Listening() const { return !server_.Path().empty(); }

    // A request without a handler is refused.
    void OnExecute(ExecuteHandler handler) { execute_ = std::move(handler); }
    void OnRequest(RequestHandler handler) { request_ = std::move(handler); }
    void OnPoke(PokeHandler handler) { poke_ = std::move(handler); }

    // Clients refused because they run as another user.
    int RefusedCount() const { return server_.RefusedCount(); }
    // The link underneath, for tests (the user a client must run as).
    hvipc::Server& Link() { return server_; }

private:
    hvipc::Value Handle(const std::string& member, hvipc::Values& args);
    hvipc::Server server_;
    ExecuteHandler execute_;
    RequestHandler request_;
    PokeHandler poke_;
};

// A client's conversation with one source. Blocking; one user at a time.
class Conversation {
public:
    // Connects to the application and topic of the program folder; throws
    // hvipc::CallError kErrNoConversation when no source of this user serves
    // them.
    void Connect(const std::string& application, const std::string& topic, const std::string& programFolder,
                 int timeoutMs = 5000);
    bool Connected() const { return client_.Connected(); }
    void Close() { client_.Close(); }

    // True when the source accepted the command, false when it refused it.
    // Throws hvipc::CallError kErrTimeOut when no answer comes in time.
    bool Execute(const std::string& command, int timeoutMs = 5000);
    // The item's value; CallError kErrRefused when the source refuses.
    std::string Request(const std::string& item, int timeoutMs = 5000);
    // CallError kErrRefused when the source refuses the value.
    void Poke(const std::string& item, const std::string& data, int timeoutMs = 5000);

private:
    hvipc::Value Call(const std::string& member, hvipc::Values args, int timeoutMs);
    hvipc::Client client_;
};

} // namespace hvdde
