/*
 * Serves line-status queries over TCP, driven by Qt signals. sockStatusLink_init builds the
 * StatusLink and calls Listen, which opens the server and starts the stall timer. A new socket
 * gets a slot in ConnectionRequest, its bytes are gathered and answered in DataArrival, and it
 * ends in Closed, reached from a socket signal, an oversized request or CloseStalled. The slot
 * number indexes both connections_ and sStatusLinkSlots, so the two must be resized and cleared
 * together. Slots are reused, which is why the signal handlers compare the socket as well as the
 * number.
 */
#include "links/modStatusLink.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cmath>

#include "line/CallFlowSupport.h"
#include "line/ProcGuard.h"
#include <engine/HvEngine.h>
#include <hvcommon/HvClock.h>
#include <hvcommon/HvPaths.h>
#include <hvcommon/VmTagText.h>
#include <hvxml/XmlDocument.h>
#include <vbrt/Convert.h>
#include <vbrt/Strings.h>

namespace engine {

namespace {

constexpr std::uint16_t kDefaultPort = 14710;

using callflow::N;

// The search resumes behind the inserted text, so replacing "&" with "&amp;" does not find its own
// ampersand again. The text to replace must not be empty, or the loop would not end.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
        s.replace(p, from.size(), to);
}

// An empty string counts as blank too; CloseStalled relies on that to recognise a client that sent
// nothing.
bool OnlyBlanks(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

} // namespace

std::string StatusTextEscaped(const std::string& text) {
    std::string s = text;
    // The ampersand has to go first, or it would spoil the entities made after it: "<" would
    // become "&lt;" and then "&amp;lt;". In this order "a<b&c" ends as "a&lt;b&amp;c".
    ReplaceAll(s, "&", "&amp;");
    ReplaceAll(s, ">", "&gt;");
    ReplaceAll(s, "<", "&lt;");
    return s;
}

std::string StatusLinkReply(HvEngine& e) {
    const std::int16_t count = e.iLineDevicesControlled;
    std::string out = "<halvernMsg><response><lineStatus><linecount>" + N(count) + "</linecount>";
    for (std::int16_t n = 1; n <= count; ++n) {
        const IvrDevState* dev = e.ivrDevState.Find(n - 1);
        out += "<line><id>" + N(n) + "</id><devices>" + (dev ? dev->strNameAndNetworkIf : "") + "</devices><status>" +
            StatusTextEscaped(dev ? dev->sStateDisplayed : "") + "</status></line>";
    }
    return out + "</lineStatus></response></halvernMsg>";
}

// Only wires the signals. Nothing is accepted and the timer does not run until Listen succeeds.
StatusLink::StatusLink(HvEngine& e)
    : e_(e), server_(std::make_unique<QTcpServer>()), stallTimer_(std::make_unique<QTimer>()) {
    QObject::connect(server_.get(), &QTcpServer::newConnection, [this] { ConnectionRequest(); });
    // With a check each second, a stalled connection is closed up to about a second after its
    // kStallMs have run out.
    stallTimer_->setInterval(1000);
    QObject::connect(stallTimer_.get(), &QTimer::timeout, [this] { CloseStalled(); });
}

StatusLink::~StatusLink() {
    stallTimer_->stop();
    for (Connection& c : connections_)
        if (c.socket) {
            // abort emits disconnected, which would call Closed on an object that is being
            // destroyed. Clearing the entry and cutting the signals first prevents that. The
            // sockets have no parent, so they must be deleted here.
            QTcpSocket* s = c.socket;
            c.socket = nullptr;
            s->disconnect();
            s->abort();
            delete s;
        }
    server_->close();
}

std::string StatusLink::Listen(const std::string& address, std::uint16_t port) {
    QHostAddress host;
    // setAddress takes numeric addresses only and looks up no names, so "localhost" is answered as
    // invalid.
    if (!host.setAddress(QString::fromStdString(address))) return "invalid address [" + address + "]";
    if (!server_->listen(host, port)) return server_->errorString().toStdString();
    stallTimer_->start();
    return "";
}

// Asks the server instead of keeping the requested number: if Listen is given port 0, the system
// picks a port and this tells which. It is 0 while the server is not listening.
std::uint16_t StatusLink::Port() const { return server_->serverPort(); }

std::string StatusLink::Address() const { return server_->serverAddress().toString().toStdString(); }

int StatusLink::ConnectionsOpen() const {
    int n = 0;
    // A null socket marks a free entry. Counting afresh leaves no separate counter to keep in step
    // with Closed.
    for (const Connection& c : connections_) n += c.socket ? 1 : 0;
    return n;
}

int StatusLink::RequestsUnfinished() const {
    int n = 0;
    for (const Connection& c : connections_) n += c.socket && !c.pending.empty() ? 1 : 0;
    return n;
}

void StatusLink::ConnectionRequest() {
    // One newConnection signal can stand for several waiting sockets, so the queue is emptied
    // here. The guard is made anew for each socket, so the failure of one does not keep the rest
    // from being handled.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        ProcGuard g("HvStatusLink_ConnectionRequest");
        g.Run(
            [&] {
                e_.TraceLog(3, 0,
                            "tcpsl StatusLink connect request on socket 0 ID " +
                                N(static_cast<long>(socket->socketDescriptor())));
                g.At();
                // The new socket is not in the table yet: with 63 open it becomes the 64th, with
                // 64 open it is turned away before it takes a slot.
                if (ConnectionsOpen() >= kMaxConnections) {
                    e_.TraceLog(1, 0,
                                "tcpsl StatusLink connection refused: " + N(kMaxConnections) + " connections are open");
                    socket->abort();
                    socket->deleteLater();
                    return;
                }
                g.At();
                // Zero can mean "none free" because slot 0 is never handed out.
                std::size_t n = 0;
                for (std::size_t i = 1; i < sStatusLinkSlots.size(); ++i)
                    if (sStatusLinkSlots[i].empty()) {
                        n = i;
                        break;
                    }
                if (n == 0) {
                    // An empty table grows to 11 elements and gives slot 1; a full one of 11 grows
                    // to 21 and gives slot 11. Resizing may move the entries, so no reference to a
                    // Connection may be held across it.
                    const std::size_t top = sStatusLinkSlots.empty() ? 0 : sStatusLinkSlots.size() - 1;
                    sStatusLinkSlots.resize(top + 11);
                    connections_.resize(top + 11);
                    n = top + 1;
                }
                g.At();
                // The server is the parent of the sockets it hands out. Without a parent the
                // socket belongs to this link alone, and Closed or the destructor deletes it.
                socket->setParent(nullptr);
                // The entry starts out waiting with the present tick count, so the stall time runs
                // from the opening even if no byte ever comes.
                connections_[n] = Connection{socket, "", true, hvcommon::Clock::TickCount()};
                sStatusLinkSlots[n] = "In use";
                // The slot may have been emptied or given to another socket by the time a signal
                // arrives. The handler acts only if the slot still holds the socket it was
                // connected for.
                QObject::connect(socket, &QTcpSocket::readyRead, [this, n, socket] {
                    if (n < connections_.size() && connections_[n].socket == socket) DataArrival(n);
                });
                QObject::connect(socket, &QTcpSocket::disconnected, [this, n, socket] {
                    if (n < connections_.size() && connections_[n].socket == socket) Closed(n, "");
                });
                QObject::connect(socket, &QTcpSocket::errorOccurred,
                                 [this, n, socket](QAbstractSocket::SocketError error) {
                                     // When the peer closes, disconnected follows and its handler
                                     // calls Closed without a reason, so the log shows an ordinary
                                     // close.
                                     if (n >= connections_.size() || connections_[n].socket != socket) return;
                                     // The peer's close is a close, not an error.
                                     if (error == QAbstractSocket::RemoteHostClosedError) return;
                                     Closed(n, socket->errorString().toStdString());
                                 });
                // Data that came with the connection.
                if (socket->bytesAvailable() > 0) DataArrival(n);
            },
            [&](const std::string& err) {
                e_.TraceLog(3, 0, "sock  HvStatusLink_ConnectionRequest, line: " + g.LineText() + " " + err);
                socket->abort();
                socket->deleteLater();
            });
    }
}

void StatusLink::DataArrival(std::size_t slot) {
    Connection& c = connections_[slot];
    QTcpSocket* socket = c.socket;
    ProcGuard g("sockHvStatusLink_DataArrival");
    g.Run(
        [&] {
            e_.TraceLog(11, -1, "tcpsl StatusLink DataArrival start");
            const QByteArray got = socket->readAll();
            const std::string text(got.constData(), static_cast<std::size_t>(got.size()));
            e_.TraceLog(11, -1, "tcpsl StatusLink rx [" + text + "]");
            // After a reply the connection is idle and not timed. The first text that is more than
            // blanks starts the stall time again; a stray line end does not.
            if (!c.waiting && !OnlyBlanks(text)) {
                c.waiting = true;
                c.since = hvcommon::Clock::TickCount();
            }
            c.pending += text;
            // The size is tested before the tags are looked for, so even a complete request is
            // dropped once the gathered text passes 4096 bytes. Exactly 4096 is still accepted.
            if (c.pending.size() > kMaxRequest) {
                e_.TraceLog(1, 0,
                            "tcpsl StatusLink request longer than " + N(static_cast<long>(kMaxRequest)) +
                                " bytes on socket " + N(static_cast<long>(slot)) + ", closing the connection");
                socket->abort(); // disconnected frees the slot
                // Normally abort has already led to Closed through the disconnected signal. This
                // covers the case where the signal did not come, and the comparison avoids closing
                // twice.
                if (connections_[slot].socket == socket) Closed(slot, "");
                return;
            }
            // Positions count from 1 and 0 means not found. The end tag is searched from the start
            // tag onwards, so in "</request><request>" the start is at 11, no end follows, and the
            // text is kept until more arrives.
            const std::int32_t open = hvcommon::InStrNoCase(1, c.pending, "<request>");
            if (open > 0 && hvcommon::InStrNoCase(open, c.pending, "</request>") > 0) {
                const std::string request = hvcommon::GetTextBetween(c.pending, "<request>", "</request>");
                const std::string type = hvcommon::GetTextBetween(request, "<type>", "</type>");
                // One reply for what has come; nothing carries over.
                c.pending.clear();
                // Ends the stall timing, so a console may stay connected between requests. This
                // also holds for a type other than linestatus, which gets no reply.
                c.waiting = false;
                if (vbrt::LCase(type) == "linestatus") {
                    const std::string reply = StatusLinkReply(e_);
                    socket->write(reply.data(), static_cast<qint64>(reply.size()));
                    // Handed to the system at once: a client that has ended
                    // its writing side is about to be closed, and what is
                    // still buffered here would go with the socket.
                    socket->flush();
                }
            } else if (OnlyBlanks(c.pending)) {
                // Line ends sent after a request are dropped, so they neither add up towards
                // kMaxRequest nor make RequestsUnfinished count the connection.
                c.pending.clear();
            }
            e_.TraceLog(11, -1, "tcpsl StatusLink DataArrival reply sent");
        },
        [&](const std::exception& ex) { e_.TraceLog(3, -1, g.Name() + "_Error: " + ex.what()); });
}

void StatusLink::CloseStalled() {
    const std::int32_t now = hvcommon::Clock::TickCount();
    for (std::size_t n = 1; n < connections_.size(); ++n) {
        Connection& c = connections_[n];
        if (!c.socket || !c.waiting) continue;
        // With since at 5000, a check at 14999 leaves the connection open and one at 15000 closes
        // it.
        if (now - c.since < kStallMs) continue;
        if (OnlyBlanks(c.pending))
            e_.TraceLog(1, 0,
                        "tcpsl StatusLink no request within " + N(kStallMs / 1000) + " seconds on socket " +
                            N(static_cast<long>(n)) + ", closing the connection");
        else
            e_.TraceLog(1, 0,
                        "tcpsl StatusLink request unfinished after " + N(kStallMs / 1000) + " seconds on socket " +
                            N(static_cast<long>(n)) + ", closing the connection");
        // The pointer is copied because Closed, run from within abort, empties the entry. It does
        // not resize the table, so the loop can go on.
        QTcpSocket* socket = c.socket;
        socket->abort();
        if (connections_[n].socket == socket) Closed(n, "");
    }
}

void StatusLink::Closed(std::size_t slot, const std::string& why) {
    Connection& c = connections_[slot];
    QTcpSocket* socket = c.socket;
    // A second call for the same slot ends here, so the paths that lead to a close may overlap.
    if (!socket) return;
    if (why.empty())
        e_.TraceLog(3, 0, "tcpsl StatusLink close on socket " + N(static_cast<long>(slot)));
    else
        e_.TraceLog(3, 0, "tcpsl ERROR on socket " + N(static_cast<long>(slot)) + " (" + why + ",sockHvStatusLink)");
    // The slot and the socket are freed whether the peer closed or failed.
    c = Connection{};
    sStatusLinkSlots[slot].clear();
    // The signals are cut before abort so that it cannot call back into this link. Deletion is put
    // off with deleteLater because this often runs inside one of the socket's own signals, and the
    // socket must outlive that call.
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
}

// A missing or faulty configuration is only logged and the defaults are used. The result is a text
// only when listening fails or something throws.
void sockStatusLink_init(HvEngine& e, std::string& result) {
    ProcGuard g("sockStatusLink_init");
    result = g.Run(
        [&]() -> std::string {
            e.TraceLog(4, 0, "init  read Config.xml //devicesSysManagers/StatusLink start");
            std::int32_t port = kDefaultPort;
            std::string address = "127.0.0.1";
            hvxml::Document doc;
            hvxml::Node node;
            g.At();
            // If the file does not load, the node stays empty and is treated like a missing
            // section.
            if (doc.load(hvcommon::ToFsPath(hvcommon::ProgramFolder() + "\\data\\Config.xml")))
                node = doc.selectSingleNode("//devicesSysManagers/StatusLink");
            if (!node) {
                e.TraceLog(2, 0,
                           "tcpsl config.xml does not have //devicesSysManagers/StatusLink section (status link wil "
                           "use the default port of " +
                               N(port) + ")");
            } else {
                g.At();
                const hvxml::Node child = node.firstChildElement("localport");
                // Stays false when the element is missing, is not a number or is out of range, so
                // all three cases share one warning and keep the default port.
                bool valid = false;
                if (child) {
                    try {
                        // Rounds to a whole number before the range test: "0.4" becomes 0 and is
                        // rejected. Testing the double first keeps values that do not fit away
                        // from the cast.
                        const double v = std::nearbyint(vbrt::CDbl(child.text()));
                        if (v >= 1 && v <= 32000) {
                            port = static_cast<std::int32_t>(v);
                            valid = true;
                        }
                    } catch (const std::exception&) {}
                }
                if (!valid)
                    e.TraceLog(2, 0,
                               "tcpsl invalid devicesSysManagers/StatusLink/localport value. Using the default value "
                               "of " +
                                   N(port));
                const hvxml::Node where = node.firstChildElement("localaddress");
                // An empty element keeps the loopback address. The text is not checked here;
                // Listen reports one it cannot parse.
                if (where && !where.text().empty()) address = where.text();
            }
            e.TraceLog(2, 0, "tcpsl open //devicesSysManagers/StatusLink to listen on port " + N(port));
            g.At();
            e.statusLink = std::make_unique<StatusLink>(e);
            const std::string failed = e.statusLink->Listen(address, static_cast<std::uint16_t>(port));
            if (!failed.empty()) {
                // A failed listen leaves e.statusLink null instead of holding a link that serves
                // nobody.
                e.statusLink.reset();
                const std::string line = "tcpsl listen on " + address + " port " + N(port) + " failed: " + failed;
                e.TraceLogError(0, line);
                return line;
            }
            e.TraceLog(2, 0, "tcpsl listening on " + address + " port " + N(port));
            e.TraceLog(4, 0, "init  read Config.xml //devicesSysManagers/StatusLink end");
            return "";
        },
        [&](const std::string& err) {
            const std::string line = "ERROR sockStatusLink_init_Error line=" + g.LineText() + ", err=" + err;
            e.TraceLogError(0, line);
            return line;
        });
}

} // namespace engine
