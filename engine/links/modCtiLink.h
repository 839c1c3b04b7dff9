#pragma once
// The TCP CTI link: the engine's side of an XML conversation with a CTI
// server. Config.xml's //devicesCTI/ctiLink names the server (serveraddress,
// default the loopback address, and serverport); without it the link stays
// closed. On connecting the engine registers as a listener for all events;
// it answers the server's line-status request and takes its caller-id
// messages (callerId, calledId, deviceName "EXT20nn" or "VPS20nn", nn the
// line id) as if the board had reported them. A message for a line the
// engine does not control, or whose numbers the board would refuse (longer
// than 99 characters, or holding control characters), is skipped and the
// scan goes on. One arrival is at most kMaxArrival bytes and is scanned once
// along its length; the socket buffers no more than that, so a server that
// floods the link is slowed down by TCP and never stops the engine's other
// events. The link has no framing: a message cut where a read ends is kept
// (with at most kMaxRest bytes before it) and read on with the next
// arrival, so that it reaches its own line and no other. An arrival's trace
// line shows its first thousand bytes and counts the rest.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <QtGlobal>

class QTcpSocket;

namespace engine {

class HvEngine;

class CtiTcpLink {
public:
    static constexpr qint64 kMaxArrival = 64 * 1024;
    static constexpr std::size_t kMaxRest = 4096;

    explicit CtiTcpLink(HvEngine& e);
    ~CtiTcpLink();
    CtiTcpLink(const CtiTcpLink&) = delete;
    CtiTcpLink& operator=(const CtiTcpLink&) = delete;
    // Connects to the CTI server; the registration goes out once connected.
    void ConnectTo(const std::string& host, std::uint16_t port);
    bool Connected() const;

private:
    // Takes one arrival of what the server sent.
    void Arrival();
    HvEngine& e_;
    std::unique_ptr<QTcpSocket> socket_;
    // The end of the last arrival that the scan left for the next one.
    std::string rest_;
};

// The start-up step that reads the link's configuration and opens it.
void CtiLinkConfigRead(HvEngine& e);
// The registration the engine sends on connecting.
std::string CtiLinkRegistration(HvEngine& e);
// The reply to the server's line-status request (status texts unescaped).
std::string CtiLinkStatusReply(HvEngine& e);
// Handles one arrival: hands each acceptable caller-id message to the
// caller-id handling; answers the text to send back ("" for none). With
// `taken` given, a last message whose end tags have not all come is left
// for the next arrival, and `taken` gets how much of the text was read: the
// index just past the last message handled or request answered.
std::string sockCtiLink_DataArrival(HvEngine& e, const std::string& text, std::size_t* taken = nullptr);
// Whether the board would take the text as a caller-id item.
bool CallerIdAcceptable(const std::string& text);

} // namespace engine
