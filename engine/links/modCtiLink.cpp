#include "links/modCtiLink.h"
#include "line/CallFlowSupport.h"
#include "line/ProcGuard.h"

#include <QTcpSocket>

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

std::string sockCtiLink_DataArrival(HvEngine& e, const std::string& text) {
    std::string reply;
    ProcGuard g("sockCtiLink_DataArrival");
    g.Run(
        [&] {
            e.TraceLog(3, 0, "tcpct rx [" + text + "]");
            if (hvcommon::InStrNoCase(1, text, "<request>") > 0) {
                const std::string request = hvcommon::GetTextBetween(text, "<request>", "</request>");
                if (vbrt::LCase(hvcommon::GetTextBetween(request, "<type>", "</type>")) == "linestatus")
                    reply = CtiLinkStatusReply(e);
            }
            for (std::int32_t p = hvcommon::InStrNoCase(1, text, "<callerId>"); p >= 1;
                 p = hvcommon::InStrNoCase(p + 10, text, "<callerId>")) {
                e.TraceLog(3, 0, "tcpct <callerId> found at pos=" + N(p));
                const std::string caller = hvcommon::GetTextBetweenFrom(p - 10, text, "<callerId>", "</callerId>");
                const std::string called = hvcommon::GetTextBetweenFrom(p, text, "<calledId>", "</calledId>");
                if (caller.empty() && called.empty()) continue;
                // The message's device name: the nearest one before its caller id
                // (within 200 characters), else the first one after that start,
                // so that a message never takes the device of the one before it.
                const std::int32_t from = std::max(1, p - 200);
                std::int32_t nearest = 0;
                for (std::int32_t q = hvcommon::InStrNoCase(from, text, "<deviceName>"); q > 0 && q < p;
                     q = hvcommon::InStrNoCase(q + 1, text, "<deviceName>"))
                    nearest = q;
                const std::string device =
                    hvcommon::GetTextBetweenFrom(nearest > 0 ? nearest : from, text, "<deviceName>", "</deviceName>");
                const std::string prefix = vbrt::UCase(device.substr(0, 5));
                if (prefix != "EXT20" && prefix != "VPS20") continue;
                const std::string digits = device.size() >= 7 ? device.substr(device.size() - 2) : "";
                if (digits.size() != 2 || !std::isdigit(static_cast<unsigned char>(digits[0])) ||
                    !std::isdigit(static_cast<unsigned char>(digits[1]))) {
                    e.TraceLog(3, 0, "tcpct device name [" + device + "] does not end in a line id, message skipped");
                    continue;
                }
                const std::int16_t lineId = static_cast<std::int16_t>(std::stoi(digits));
                if (lineId < 1 || lineId > e.iLineDevicesControlled) {
                    e.TraceLog(3, 0, "tcpct line " + N(lineId) + " is not a line of the engine, message skipped");
                    continue;
                }
                if (!CallerIdAcceptable(caller) || !CallerIdAcceptable(called)) {
                    e.TraceLog(3, lineId, "tcpct caller id refused (longer than 99 characters or control characters)");
                    continue;
                }
                LineState& line = e.lineState[lineId];
                if (!line.strCallerIdNbr_LastCidMessage.empty()) {
                    e.TraceLog(3, lineId,
                               "tcpct cid already set on this line. .strCallerIdNbr_LastCidMessage=[" +
                                   line.strCallerIdNbr_LastCidMessage + "]");
                    continue;
                }
                e.TraceLog(3, lineId, "tcpct call to LevCallerId(" + N(lineId) + "," + caller + "," + called + ")");
                e.events().LevCallerId(lineId, lineId, caller, "", called);
            }
        },
        [&](const std::exception& ex) { e.TraceLog(3, 0, g.Name() + "_Error: " + ex.what()); });
    return reply;
}

CtiTcpLink::CtiTcpLink(HvEngine& e) : e_(e), socket_(std::make_unique<QTcpSocket>()) {
    QObject::connect(socket_.get(), &QTcpSocket::connected, [this] {
        e_.TraceLog(3, 0, "sock  Connect on socket 0");
        const std::string reg = CtiLinkRegistration(e_);
        socket_->write(reg.data(), static_cast<qint64>(reg.size()));
    });
    QObject::connect(socket_.get(), &QTcpSocket::readyRead, [this] {
        const QByteArray got = socket_->readAll();
        const std::string reply =
            sockCtiLink_DataArrival(e_, std::string(got.constData(), static_cast<std::size_t>(got.size())));
        if (!reply.empty()) socket_->write(reply.data(), static_cast<qint64>(reply.size()));
    });
    QObject::connect(socket_.get(), &QTcpSocket::errorOccurred, [this](QAbstractSocket::SocketError error) {
        e_.TraceLog(
            3, 0, "TcpError on socket 0, " + N(static_cast<long>(error)) + ", " + socket_->errorString().toStdString());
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
