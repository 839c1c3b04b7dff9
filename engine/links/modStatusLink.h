#pragma once
// The TCP status link: a small server through which a monitoring console
// asks for the state of every line. A request holds
// <request><type>linestatus</type></request> (names and word in any case);
// the reply lists each line's devices and the status text the main window
// shows. The port is Config.xml's StatusLink localport (default 14710); it
// listens on the loopback address unless StatusLink localaddress names
// another (a console on another machine is the site's choice).
//
// Each connection takes the lowest free slot (the table grows by ten). A
// request is gathered until it is whole; one longer than kMaxRequest closes
// its connection, and so does a connection that brings no whole request
// within kStallMs of its opening (or of the first byte after its last
// reply): a client that connects and never sends holds no slot for good. A
// console that stays connected is not closed while it waits between its
// requests. A whole request is answered whatever the client does with its
// writing side afterwards. At most kMaxConnections are open; a further one
// is closed at once. A connection that closes or fails frees its slot and
// its socket.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace engine {

class HvEngine;

class StatusLink {
public:
    static constexpr std::size_t kMaxRequest = 4096;
    static constexpr int kMaxConnections = 64;
    static constexpr std::int32_t kStallMs = 10000;

    explicit StatusLink(HvEngine& e);
    ~StatusLink();
    StatusLink(const StatusLink&) = delete;
    StatusLink& operator=(const StatusLink&) = delete;

    // Listens on the address and port; "" or why it cannot.
    std::string Listen(const std::string& address, std::uint16_t port);
    std::uint16_t Port() const;
    std::string Address() const; // the address it listens on
    // The slot marks: element n is "In use" while connection n is open;
    // element 0 is never used.
    const std::vector<std::string>& Slots() const { return sStatusLinkSlots; }
    int ConnectionsOpen() const;
    // The open connections that hold part of a request not yet answered.
    int RequestsUnfinished() const;
    // Closes the connections that wait longer than kStallMs for a whole
    // request (a timer of the link runs it every second).
    void CloseStalled();

private:
    struct Connection {
        QTcpSocket* socket = nullptr;
        std::string pending;
        // Whether a whole request is awaited, and since when (tick count of
        // the opening, or of the first byte after the last reply).
        bool waiting = true;
        std::int32_t since = 0;
    };
    void ConnectionRequest();
    void DataArrival(std::size_t slot);
    void Closed(std::size_t slot, const std::string& why);
    HvEngine& e_;
    std::unique_ptr<QTcpServer> server_;
    std::unique_ptr<QTimer> stallTimer_;
    std::vector<std::string> sStatusLinkSlots;
    std::vector<Connection> connections_;
};

// The reply to a line-status request: every line's id, devices and escaped
// status text.
std::string StatusLinkReply(HvEngine& e);
// "&", ">" and "<" as entities, in that order.
std::string StatusTextEscaped(const std::string& text);
// Start-up: reads the port (and address) and listens. result: "" or why not.
void sockStatusLink_init(HvEngine& e, std::string& result);

} // namespace engine
