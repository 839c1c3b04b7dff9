#include "links/modCtiLink.h"
#include "line/CallFlowSupport.h"
#include "line/ProcGuard.h"

#include <QTcpSocket>
#include <QTimer>

#include <cctype>
#include <cmath>

#include <engine/HvEngine.h>
#include <engine/zkTel1Events.h>
#include <hvcommon/HvPaths.h>
#include <hvcommon/VmTagText.h>
#include <hvxml/XmlDocument.h>
#include <vbrt/Convert.h>
#include <vbrt/Strings.h>

namespace engine {

namespace {

using callflow::N;

// The board's caller-id fields hold at most 99 characters.
constexpr std::size_t kMaxCallerItem = 99;

// The caller-id tags of one arrival traced one by one.
constexpr std::int32_t kTagsTraced = 100;

// The bytes of an arrival shown in its trace line; the rest is counted.
constexpr std::size_t kArrivalTraced = 1000;

// The text between the start marker found from `start` (below 1 counts as
// 1) and the end marker after it; empty when either is missing. `end`, when
// given, gets the 0-based index just past the end marker, or 0 when either
// marker is missing.
std::string Between(const std::string& text, std::int32_t size, std::int32_t start, hvcommon::MarkerFinder& open,
                    hvcommon::MarkerFinder& close, std::size_t* end = nullptr) {
    if (end) *end = 0;
    if (start < 1) start = 1;
    if (start > size) return {};
    const std::int32_t p1 = open.From(start);
    if (p1 == 0) return {};
    const std::int32_t content = p1 + open.Size();
    const std::int32_t p2 = close.From(content);
    if (p2 == 0) return {};
    if (end) *end = static_cast<std::size_t>(p2 - 1 + close.Size());
    return text.substr(static_cast<std::size_t>(content - 1), static_cast<std::size_t>(p2 - content));
}

// One arrival's scan: each marker is looked for once along the text, so an
// arrival of many start tags without their end tags costs no more than its
// length.
struct ArrivalScan {
    explicit ArrivalScan(const std::string& t)
        : text(t), size(static_cast<std::int32_t>(t.size())), callerOpen(t, "<callerId>"),
          callerClose(t, "</callerId>"), calledOpen(t, "<calledId>"), calledClose(t, "</calledId>"),
          deviceOpen(t, "<deviceName>"), deviceClose(t, "</deviceName>") {}

    // The message of the caller id at p: its three values, and the index
    // just past the last of its end tags (0 when one of them has not come).
    struct Message {
        std::string caller, called, device;
        std::size_t end = 0;
    };
    Message At(std::int32_t p) {
        Message m;
        std::size_t callerEnd = 0, calledEnd = 0, deviceEnd = 0;
        m.caller = Between(text, size, p - 10, callerOpen, callerClose, &callerEnd);
        m.called = Between(text, size, p, calledOpen, calledClose, &calledEnd);
        // The message's device name: the nearest one before its caller id
        // (within 200 characters), else the first one after that start,
        // so that a message never takes the device of the one before it.
        const std::int32_t from = std::max(1, p - 200);
        std::int32_t nearest = 0;
        for (std::int32_t q = deviceOpen.From(from); q > 0 && q < p; q = deviceOpen.From(q + 1)) nearest = q;
        m.device = Between(text, size, nearest > 0 ? nearest : from, deviceOpen, deviceClose, &deviceEnd);
        if (callerEnd > 0 && calledEnd > 0 && deviceEnd > 0) m.end = std::max({callerEnd, calledEnd, deviceEnd});
        return m;
    }

    const std::string& text;
    const std::int32_t size;
    hvcommon::MarkerFinder callerOpen, callerClose, calledOpen, calledClose, deviceOpen, deviceClose;
};

// Hands one caller-id message to its line, or logs why it is skipped.
void TakeMessage(HvEngine& e, const ArrivalScan::Message& m) {
    if (m.caller.empty() && m.called.empty()) return;
    const std::string prefix = vbrt::UCase(m.device.substr(0, 5));
    if (prefix != "EXT20" && prefix != "VPS20") return;
    const std::string digits = m.device.size() >= 7 ? m.device.substr(m.device.size() - 2) : "";
    if (digits.size() != 2 || !std::isdigit(static_cast<unsigned char>(digits[0])) ||
        !std::isdigit(static_cast<unsigned char>(digits[1]))) {
        e.TraceLog(3, 0, "tcpct device name [" + m.device + "] does not end in a line id, message skipped");
        return;
    }
    const std::int16_t lineId = static_cast<std::int16_t>(std::stoi(digits));
    if (lineId < 1 || lineId > e.iLineDevicesControlled) {
        e.TraceLog(3, 0, "tcpct line " + N(lineId) + " is not a line of the engine, message skipped");
        return;
    }
    if (!CallerIdAcceptable(m.caller) || !CallerIdAcceptable(m.called)) {
        e.TraceLog(3, lineId, "tcpct caller id refused (longer than 99 characters or control characters)");
        return;
    }
    LineState& line = e.lineState[lineId];
    if (!line.strCallerIdNbr_LastCidMessage.empty()) {
        e.TraceLog(3, lineId,
                   "tcpct cid already set on this line. .strCallerIdNbr_LastCidMessage=[" +
                       line.strCallerIdNbr_LastCidMessage + "]");
        return;
    }
    e.TraceLog(3, lineId, "tcpct call to LevCallerId(" + N(lineId) + "," + m.caller + "," + m.called + ")");
    e.events().LevCallerId(lineId, lineId, m.caller, "", m.called);
}

// The arrival's trace line: its first bytes, and how many more there were.
void TraceArrival(HvEngine& e, const std::string& text) {
    if (text.size() <= kArrivalTraced) {
        e.TraceLog(3, 0, "tcpct rx [" + text + "]");
        return;
    }
    e.TraceLog(3, 0,
               "tcpct rx [" + text.substr(0, kArrivalTraced) + "] and " +
                   N(static_cast<long>(text.size() - kArrivalTraced)) + " more bytes, not traced");
}

} // namespace

bool CallerIdAcceptable(const std::string& text) {
    if (text.size() > kMaxCallerItem) return false;
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

std::string CtiLinkRegistration(HvEngine& e) {
    return "<init><listener><appName>Halvern</appName><version>" + e.strVersionText +
        "</version><events>all</events><lines><maps></maps></lines></listener></init>";
}

std::string CtiLinkStatusReply(HvEngine& e) {
    const std::int16_t count = e.iLineDevicesControlled;
    std::string out = "<halvern><linestatus><linecount>" + N(count) + "</linecount>";
    for (std::int16_t n = 1; n <= count; ++n) {
        const IvrDevState* dev = e.ivrDevState.Find(n - 1);
        out += "<line><id>" + N(n) + "</id><status>" + (dev ? dev->sStateDisplayed : "") + "</status></line>";
    }
    return out + "</linestatus></halvern>";
}

std::string sockCtiLink_DataArrival(HvEngine& e, const std::string& text, std::size_t* taken) {
    std::string reply;
    // What the scan has taken, as an index into the text: the end of the
    // last message handled, or of the request answered.
    std::size_t done = 0;
    ProcGuard g("sockCtiLink_DataArrival");
    g.Run(
        [&] {
            if (const std::int32_t open = hvcommon::InStrNoCase(1, text, "<request>"); open > 0) {
                const std::string request = hvcommon::GetTextBetween(text, "<request>", "</request>");
                if (vbrt::LCase(hvcommon::GetTextBetween(request, "<type>", "</type>")) == "linestatus")
                    reply = CtiLinkStatusReply(e);
                if (const std::int32_t close = hvcommon::InStrNoCase(open, text, "</request>"); close > 0)
                    done = static_cast<std::size_t>(close - 1) + 10;
            }
            ArrivalScan scan(text);
            std::int32_t tags = 0;
            for (std::int32_t p = scan.callerOpen.From(1); p >= 1;) {
                const std::int32_t next = scan.callerOpen.From(p + 10);
                const ArrivalScan::Message m = scan.At(p);
                // The last message may be cut where the read ended: it is
                // taken with its rest from the next arrival.
                if (taken && next == 0 && m.end == 0) break;
                // The first tags of an arrival are each traced; a flood of
                // them is counted, so that the trace stays readable.
                if (++tags <= kTagsTraced) e.TraceLog(3, 0, "tcpct <callerId> found at pos=" + N(p));
                TakeMessage(e, m);
                done = std::max(done, m.end);
                p = next;
            }
            if (tags > kTagsTraced)
                e.TraceLog(3, 0,
                           "tcpct <callerId> found " + N(tags - kTagsTraced) +
                               " more times in this arrival, not traced");
        },
        [&](const std::exception& ex) {
            e.TraceLog(3, 0, g.Name() + "_Error: " + ex.what());
            done = text.size();
        });
    if (taken) *taken = done;
    return reply;
}

CtiTcpLink::CtiTcpLink(HvEngine& e) : e_(e), socket_(std::make_unique<QTcpSocket>()) {
    QObject::connect(socket_.get(), &QTcpSocket::connected, [this] {
        e_.TraceLog(3, 0, "sock  Connect on socket 0");
        const std::string reg = CtiLinkRegistration(e_);
        socket_->write(reg.data(), static_cast<qint64>(reg.size()));
    });
    // The socket holds at most one arrival's worth of what the server sent:
    // a server that sends faster than the engine reads waits, and the
    // engine's other events come between two arrivals.
    socket_->setReadBufferSize(kMaxArrival);
    QObject::connect(socket_.get(), &QTcpSocket::readyRead, [this] { Arrival(); });
    QObject::connect(socket_.get(), &QTcpSocket::errorOccurred, [this](QAbstractSocket::SocketError error) {
        e_.TraceLog(
            3, 0, "TcpError on socket 0, " + N(static_cast<long>(error)) + ", " + socket_->errorString().toStdString());
    });
}

void CtiTcpLink::Arrival() {
    const QByteArray got = socket_->read(kMaxArrival);
    if (got.isEmpty()) return;
    const std::string fresh(got.constData(), static_cast<std::size_t>(got.size()));
    TraceArrival(e_, fresh);
    // A message cut where the last read ended is read on with its rest.
    const std::string text = rest_ + fresh;
    std::size_t taken = 0;
    const std::string reply = sockCtiLink_DataArrival(e_, text, &taken);
    // What the scan left: the start of a message still to come, and
    // whatever else stood after the last message. Only its end is kept,
    // so that a server's text without messages never piles up here.
    rest_ = text.substr(std::min(taken, text.size()));
    if (rest_.size() > kMaxRest) rest_.erase(0, rest_.size() - kMaxRest);
    if (!reply.empty()) socket_->write(reply.data(), static_cast<qint64>(reply.size()));
    // More than one arrival's worth waiting: the rest comes on a later turn
    // of the event loop.
    if (socket_->bytesAvailable() > 0)
        QTimer::singleShot(0, socket_.get(), [this] {
            if (socket_->bytesAvailable() > 0) Arrival();
        });
}

CtiTcpLink::~CtiTcpLink() {
    socket_->disconnect();
    socket_->abort();
}

void CtiTcpLink::ConnectTo(const std::string& host, std::uint16_t port) {
    socket_->connectToHost(QString::fromStdString(host), port);
}

bool CtiTcpLink::Connected() const { return socket_->state() == QAbstractSocket::ConnectedState; }

void CtiLinkConfigRead(HvEngine& e) {
    hvxml::Document doc;
    hvxml::Node node;
    if (doc.load(hvcommon::ToFsPath(hvcommon::ProgramFolder() + "\\data\\Config.xml")))
        node = doc.selectSingleNode("//devicesCTI/ctiLink");
    if (!node) {
        e.TraceLog(4, 0, "cti   //devicesCTI/ctiLink config.xml section not used in this version");
        return;
    }
    const hvxml::Node address = node.firstChildElement("serveraddress");
    const std::string host = address && !address.text().empty() ? address.text() : "127.0.0.1";
    const hvxml::Node portNode = node.firstChildElement("serverport");
    double port = 0;
    try {
        if (portNode) port = std::nearbyint(vbrt::CDbl(portNode.text()));
    } catch (const std::exception&) {
        port = 0;
    }
    if (port < 1 || port > 65535) {
        e.TraceLog(2, 0, "cti   //devicesCTI/ctiLink serverport missing or invalid, TCP CTI link not opened");
        return;
    }
    e.TraceLog(2, 0, "cti   //devicesCTI/ctiLink connecting to " + host + " port " + N(static_cast<long>(port)));
    e.ctiLink = std::make_unique<CtiTcpLink>(e);
    e.ctiLink->ConnectTo(host, static_cast<std::uint16_t>(port));
}

} // namespace engine
