#pragma once
// The automation class CommandLink and the engine's one event source
// IHalvernEventNotify, served to other programs of this user over the local
// automation link (hvipc, service "CommandLink").
//
// Each connection to the link is one CommandLink instance with its own listen
// flags; the instance ends when its connection goes. Every line event the
// engine hands to a line goes through fireLineEvent, which keeps the event's
// type as the line's last one and hands the event to every instance; an
// instance that listens to the line pushes it to its client as LineEvent.
// Delivery to the client does not wait for the client's handler: a client
// that is slow or gone never holds up the call flow.
//
// Members answer with texts: "" for done, the value read, or the error text
// of the member ("Error: invalid iLineId" + id, "No active call on line " +
// id + ".", "<callstate>HANGUP</callstate>", "No script running on line " +
// id + "."). A subscript out of range (9), a type mismatch (13) or an unknown
// member (438) is an automation error the client sees as Err.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <hvipc/Value.h>

namespace hvipc {
class Server;
}

namespace engine {

class HvEngine;
class CommandLink;

// The event source: the instances connected to it, in creation order.
class IHalvernEventNotify {
public:
    explicit IHalvernEventNotify(HvEngine& e) : e_(e) {}
    // Stores the type as the line's last event and raises LineEvent to every
    // connected instance. A line id outside 0..2000 raises error 9.
    void fireLineEvent(std::int32_t lineId, const std::string& eventType, std::int32_t lData, const std::string& sData);
    void Connect(CommandLink* link);
    void Disconnect(CommandLink* link);

private:
    HvEngine& e_;
    std::vector<CommandLink*> links_;
};

class CommandLink {
public:
    // raise: how the instance hands a LineEvent to its client.
    using Raise =
        std::function<void(std::int32_t lineId, const std::string& type, std::int32_t lData, const std::string& sData)>;
    CommandLink(HvEngine& e, Raise raise);
    ~CommandLink();
    CommandLink(const CommandLink&) = delete;
    CommandLink& operator=(const CommandLink&) = delete;

    // A member called by name (compared without case) with the client's
    // arguments (missing trailing optional ones may be left off).
    hvipc::Value Invoke(const std::string& member, hvipc::Values& args);

    // Connects the instance to the event source as it is now (nothing when
    // there is none).
    void Class_Initialize();
    void SourceOfAllEventsLocal_LineEvent(std::int32_t lineId, const std::string& type, std::int32_t lData,
                                          const std::string& sData);
    bool ListensTo(std::int32_t lineId) const;

    // One member of the class: its name, the number of arguments it takes
    // (the optional ones counted), and what it does.
    struct Member {
        const char* name;
        int arity;
        hvipc::Value (*handler)(CommandLink& self, hvipc::Values& args);
    };
    // The members, in interface order.
    static const std::vector<Member>& Members();

private:
    // Events_ListenStart and Events_ListenStop.
    hvipc::Value Listen(hvipc::Values& args, bool start);
    HvEngine& e_;
    Raise raise_;
    IHalvernEventNotify* source_ = nullptr;
    std::vector<std::int16_t> iListenToLine;
};

// The link that serves CommandLink to other programs: one instance per
// connection, made at its first request.
class CommandLinkService {
public:
    explicit CommandLinkService(HvEngine& e);
    ~CommandLinkService();
    // Serves the socket of the program folder; false (with why) when it cannot.
    bool Listen(const std::string& socketPath, std::string* error);
    hvipc::Server& server() { return *server_; }
    int InstanceCount() const { return static_cast<int>(instances_.size()); }

private:
    std::shared_ptr<CommandLink> InstanceFor(std::uint64_t connId);
    HvEngine& e_;
    std::unique_ptr<hvipc::Server> server_;
    std::map<std::uint64_t, std::shared_ptr<CommandLink>> instances_;
};

// Start-up: makes the event source and serves the link; shutdown releases both.
void CreateEventNotifier(HvEngine& e);
void ReleaseEventNotifier(HvEngine& e);
// Raises a line event to automation listeners; "" when raised. A line id
// outside 0..2000 raises error 9.
std::string fireLineEvent(HvEngine& e, std::int32_t lineId, const std::string& eventType, std::int32_t lData,
                          const std::string& sData);

} // namespace engine
