#include "links/modPbxCti.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "line/CallFlowSupport.h"
#include "line/ProcGuard.h"
#include "links/modCtiLink.h"
#include "links/modSerialSetup.h"
#include <engine/HvEngine.h>
#include <engine/frmMainStatus.h>
#include <hvcommon/HvClock.h>
#include <hvserial/MSComm.h>
#include <vbrt/Convert.h>

namespace engine {

namespace {

constexpr std::uint8_t STX = 2, CR = 13, LF = 10;
const char* const kLinkType = "EricssonVoicemailSerial";

std::int16_t Advance(std::int16_t pos) { return pos >= PbxCtiLink::kRingSize ? 1 : static_cast<std::int16_t>(pos + 1); }

using callflow::N;

// A field length: a whole number from 0 up; any other text counts as 0.
std::size_t Length(const std::string& text) {
    try {
        const std::int16_t n = vbrt::CInt(text);
        return n < 0 ? 0 : static_cast<std::size_t>(n);
    } catch (const std::exception&) {
        return 0;
    }
}

std::string Left(const std::string& s, std::size_t n) { return s.substr(0, std::min(n, s.size())); }
std::string Right(const std::string& s, std::size_t n) { return n >= s.size() ? s : s.substr(s.size() - n); }
// From the 1-based position, n characters.
std::string Mid(const std::string& s, std::size_t start, std::size_t n) {
    return start < 1 || start > s.size() ? "" : s.substr(start - 1, n);
}

struct MsgType {
    const char* code;
    const char* description;
};
constexpr MsgType kTypes[] = {
    {"80", "diverted"},
    {"81", "direct internal"},
    {"82", "direct internal ext"},
    {"83", "diverted internal"},
    {"84", "direct external"},
    {"85", "diverted external"},
    {"86", "diverted through operator"},
    {"87", "direct external with calling number"},
    {"88", "diverted external with calling number"},
    {"89", "clear voice channel"},
    {"91", "diverted internal (no answer)"},
    {"92", "diverted internal (busy)"},
    {"93", "ack"},
    {"94", "diverted external (no answer)"},
    {"95", "diverted external (busy)"},
    {"96", "diverted external (no answer) with calling number"},
    {"97", "diverted external (busy) with calling number"},
    {"98", "heartbeat check"},
    {"99", "heartbeat response"},
};

const char* Description(const std::string& type) {
    for (const MsgType& t : kTypes)
        if (type == t.code) return t.description;
    return "unknown";
}

// The PBX's five-byte messages.
void SendFive(HvEngine& e, const char* closedText, const char* sendingText, const char* type) {
    PbxCtiLink* link = e.pbxCti.get();
    if (!link || !link->MSComm1->PortOpen()) {
        e.TraceLog(6, 0, closedText);
        return;
    }
    if (link->linkType != kLinkType) return;
    e.TraceLog(6, 0, sendingText);
    const std::string bytes = std::string(1, static_cast<char>(STX)) + type + "\r\n";
    const std::string err = SerialStep([&] { SerialOk(link->MSComm1->Output(bytes)); });
    if (!err.empty()) e.TraceLogError(0, std::string("cti   serial1 ") + sendingText + " failed: " + err);
}

// "number:text" as the set-up's error line gives it: "text:number".
std::string TextThenNumber(const std::string& err) {
    const std::size_t colon = err.find(':');
    return colon == std::string::npos ? err : err.substr(colon + 1) + ":" + err.substr(0, colon);
}

void Store(HvEngine& e, std::map<std::string, std::string>& store, const char* letter, const char* what,
           const std::string& key, const char* otherField, const std::string& otherValue, const std::string& type,
           const std::string& description, const std::string& dir, const std::string& cli, const std::string& stamp) {
    if (key.empty()) {
        e.TraceLog(9, 0, std::string("cti   ") + letter + " (" + what + ") store not adding as empty");
        return;
    }
    if (store.count(key))
        e.TraceLog(9, 0, std::string("cti   ") + letter + " store update");
    else
        e.TraceLog(9, 0, std::string("cti   ") + letter + " (" + what + ") store add new");
    store[key] = "Exists";
    store[key + "_MSG"] = type;
    store[key + "_INF"] = description;
    store[key + otherField] = otherValue;
    store[key + "_DIR"] = dir;
    store[key + "_CLI"] = cli;
    store[key + "_TimeStamp"] = stamp;
}

} // namespace

PbxCtiLink::PbxCtiLink() : MSComm1(std::make_unique<hvserial::MSComm>()) {}
PbxCtiLink::~PbxCtiLink() = default;

std::int16_t PbxCtiLink::Unread() const {
    const int d = iRxBuf_LastWriteIndex - iRxBuf_LastReadIndex;
    return static_cast<std::int16_t>(d >= 0 ? d : d + kRingSize);
}

std::string PbxCti_Init(HvEngine& e) {
    ProcGuard g("PbxCti_Init");
    return g.Run(
        [&]() -> std::string {
            // The ring's positions and both stores, whether or not the link opens.
            e.pbxCti = std::make_unique<PbxCtiLink>();
            PbxCtiLink& link = *e.pbxCti;
            g.At();
            link.linkType = e.settings.GetIniStringEx("PBXCTI", "Link1_Type", "");
            if (link.linkType == kLinkType) {
                e.TraceLog(1, 0, "cti   PbxCti_Link1_Type=EricssonVoicemailSerial");
                link.vmPortLen = e.settings.GetIniStringEx("PBXCTI", "Link1_Message_VmPortNbrLen", "4");
                link.dirLen = e.settings.GetIniStringEx("PBXCTI", "Link1_Message_DirectoryNbrLen", "4");
                link.pubLen = e.settings.GetIniStringEx("PBXCTI", "Link1_Message_PublicNetworkNbrLen", "20");
                // Read and not applied: input is always raw bytes.
                (void)e.settings.GetIniStringEx("PBXCTI", "Link1_Serial_InputMode", "1");
                const SerialKeyValues keys = ReadSerialKeys(e, "PBXCTI", "Link1_Serial_");
                e.TraceLog(4, 0,
                           "cti   msg field lengths: VmPortNbrLen=" + link.vmPortLen +
                               ", DirectoryNbrLen=" + link.dirLen + ", PublicNetworkNbrLen=" + link.pubLen);
                std::string failure;
                g.At();
                if (!ApplySerialKeys(e, *link.MSComm1, keys, [&](int line, const std::string& err) {
                        failure = "eh_PbxCti_Init line=" + N(line) + ", err=" + TextThenNumber(err);
                        return false;
                    })) {
                    e.TraceLogError(0, failure);
                    return failure;
                }
                link.MSComm1->OnComm = [&e] { MSComm1_OnComm(e); };
                g.At();
                SerialOk(link.MSComm1->SetPortOpen(true));
                e.TraceLog(6, 0, "      .PortOpen=True");
                e.TraceLog(6, 0, "      Clear input buffer call (InBufferCount=0)");
                g.At();
                SerialOk(link.MSComm1->ClearInBuffer());
                g.At();
                if (e.frmMain) {
                    e.frmMain->timerCheckCtiMsgQue.SetInterval(100);
                    e.frmMain->timerCheckCtiMsgQue.SetEnabled(true);
                }
                e.TraceLog(6, 0, "cti   Link1 serial init complete");
                g.At();
                CtiSerial_SendHeartbeatCheck(e);
            }
            g.At();
            CtiLinkConfigRead(e);
            return "";
        },
        [&](const std::string& err) {
            const std::string line = "eh_PbxCti_Init line=" + g.LineText() + ", err=" + TextThenNumber(err);
            e.TraceLogError(0, line);
            return line;
        });
}

void CtiSerial_SendHeartbeatCheck(HvEngine& e) {
    SendFive(e, "cti   serial1 closed not sending HeartbeatCheck", "cti   serial1 sending heartbeat check", "98");
}

void CtiSerial_SendHeartbeatResponse(HvEngine& e) {
    SendFive(e, "cti   serial1 closed not sending HeartbeatResponse", "cti   serial1 sending heartbeat response", "99");
}

void MSComm1_OnComm(HvEngine& e) {
    PbxCtiLink* link = e.pbxCti.get();
    if (!link) return;
    hvserial::MSComm& port = *link->MSComm1;
    const int code = port.CommEvent();
    const char* text = CommEventText(code);
    if (text) {
        e.TraceLog(4, 0, std::string("cti   serial event ") + text);
        return;
    }
    if (code != hvserial::comEvReceive) return;
    e.TraceLog(4, 0, "cti   serial event comEvReceive. InBufferCount=" + N(port.InBufferCount()));
    const hvbase::Result<std::string> input = port.Input();
    if (!input.ok()) {
        e.TraceLogError(0, "cti   serial event comEvReceive. Input failed: " + input.error());
        return;
    }
    bool lf = false;
    long dropped = 0;
    const std::string& bytes = input.value();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::int16_t next = Advance(link->iRxBuf_LastWriteIndex);
        // A full ring keeps what it holds: the byte is dropped.
        if (next == link->iRxBuf_LastReadIndex) {
            ++dropped;
            continue;
        }
        link->iRxBuf_LastWriteIndex = next;
        link->byteRxBuf[static_cast<std::size_t>(next)] = static_cast<std::uint8_t>(bytes[i]);
        if (static_cast<std::uint8_t>(bytes[i]) == LF) {
            e.TraceLog(4, 0, "cti   serial event comEvReceive. LF in index=" + N(static_cast<long>(i)));
            lf = true;
        }
    }
    if (dropped > 0)
        e.TraceLog(1, 0,
                   "cti    WARN  receive ring full (" + N(PbxCtiLink::kRingSize - 1) + " bytes unread), " + N(dropped) +
                       " bytes dropped");
    // A full ring is drained too, so that it makes room.
    if ((lf || dropped > 0) && e.frmMain) e.frmMain->iCtiSerialRxFlag = 1;
}

namespace {

// The fields of one message, cut out of its body by the message type.
struct MsgFields {
    std::string ext, vmb, dir, cli;
};

// The receipt time of a message: the time of day as hhnnss.hh (hundredths).
std::string ReceiptTime() {
    const auto hundredths = static_cast<long>(std::floor(hvcommon::Clock::SecondsSinceMidnight() * 100.0 + 1e-6));
    char text[16];
    std::snprintf(text, sizeof text, "%02ld%02ld%02ld.%02ld", hundredths / 360000 % 100, hundredths / 6000 % 60,
                  hundredths / 100 % 60, hundredths % 100);
    return text;
}

// Reading one message out of the receive ring, from the last read position.
class RingReader {
public:
    RingReader(HvEngine& e, PbxCtiLink& link)
        : e_(e), link_(link), read_(link.iRxBuf_LastReadIndex), write_(link.iRxBuf_LastWriteIndex), start_(read_),
          full_(link.Unread() == PbxCtiLink::kRingSize - 1) {}

    bool Empty() const { return read_ == write_; }

    // Moves onto the next message start; false (the noise consumed) when
    // the ring holds none.
    bool FindStart() {
        read_ = Advance(read_);
        while (At(read_) != STX && read_ != write_) read_ = Advance(read_);
        if (At(read_) == STX) return true;
        e_.TraceLog(5, 0,
                    "cti    WARN  CtiSerial_Parse_byteRxBufAppStore could not find STX and have reached "
                    "iRxBuf_LastReadIndex = iRxBuf_LastWriteIndex");
        // Noise without a message start is consumed: it never becomes one.
        read_ = write_;
        return false;
    }

    // The two characters of the message type; false when the ring ends first.
    bool ReadType(std::string& type) {
        for (int i = 0; i < 2; ++i) {
            if (read_ == write_) return false;
            read_ = Advance(read_);
            type += static_cast<char>(At(read_));
        }
        return true;
    }

    // The rest of the message up to its LF, CR and LF left out; false when
    // the ring ends before the LF.
    bool ReadBody(std::string& body) {
        std::string byteList, raw;
        while (At(read_) != LF && read_ != write_) {
            read_ = Advance(read_);
            byteList += N(At(read_)) + ",";
            raw += static_cast<char>(At(read_));
        }
        e_.TraceLog(9, 0, "cti   buff byte [" + byteList + "]");
        if (At(read_) != LF) return false;
        for (char c : raw)
            if (c != static_cast<char>(CR) && c != static_cast<char>(LF)) body += c;
        e_.TraceLog(9, 0, "cti   buff char [" + body + "] (crlf removed)");
        return true;
    }

    // A message whose end has not come: it is read again once more bytes
    // came, unless the ring is full (then what it holds is no message).
    std::string NoEnd() {
        e_.TraceLog(5, 0,
                    "cti    WARN  CtiSerial_Parse_byteRxBufAppStore could not find LF and have reached "
                    "iRxBuf_LastReadIndex = iRxBuf_LastWriteIndex (" +
                        N(read_) + ")");
        if (full_) {
            // A full ring without a message end holds no message and
            // takes no more bytes: what it holds is discarded.
            e_.TraceLog(1, 0,
                        "cti    WARN  receive ring full without a message end, " + N(PbxCtiLink::kRingSize - 1) +
                            " bytes discarded");
            read_ = write_;
        } else {
            read_ = start_;
        }
        return "NoCrLf";
    }

private:
    std::uint8_t At(std::int16_t pos) const { return link_.byteRxBuf[static_cast<std::size_t>(pos)]; }
    HvEngine& e_;
    PbxCtiLink& link_;
    std::int16_t& read_;
    const std::int16_t write_, start_;
    const bool full_;
};

// Cuts the fields out of a message's body as its type lays them out; false
// for a type that stores nothing.
bool SplitFields(HvEngine& e, const PbxCtiLink& link, const std::string& type, const std::string& body, MsgFields& f) {
    const std::size_t vmLen = Length(link.vmPortLen), dirLen = Length(link.dirLen), pubLen = Length(link.pubLen);
    const int t = type.size() == 2 && std::isdigit(static_cast<unsigned char>(type[0])) &&
            std::isdigit(static_cast<unsigned char>(type[1]))
        ? std::stoi(type)
        : -1;
    switch (t) {
    case 80:
    case 85:
    case 86:
        f.ext = Left(body, dirLen);
        f.vmb = Right(body, vmLen);
        return true;
    case 81:
    case 82:
        f.dir = Left(body, dirLen);
        f.vmb = Right(body, vmLen);
        return true;
    case 83:
    case 91:
    case 92:
        f.dir = Left(body, dirLen);
        f.ext = Mid(body, dirLen + 1, dirLen);
        f.vmb = Right(body, vmLen);
        return true;
    case 84:
    case 89: f.vmb = Right(body, vmLen); return true;
    case 87:
        f.cli = Left(body, pubLen);
        f.vmb = Right(body, vmLen);
        return true;
    case 88:
    case 96:
    case 97:
        f.cli = Left(body, pubLen);
        f.ext = Mid(body, pubLen + 1, dirLen);
        f.vmb = Right(body, vmLen);
        return true;
    case 94:
    case 95:
        f.ext = Left(body, dirLen);
        f.vmb = Mid(body, dirLen + 1, vmLen);
        return true;
    case 93:
    case 99: return true;
    case 98: CtiSerial_SendHeartbeatResponse(e); return true;
    default: return false;
    }
}

// Both stores take the message's fields with its receipt time.
void StoreMessage(HvEngine& e, PbxCtiLink& link, const std::string& type, const MsgFields& f) {
    const std::string stamp = ReceiptTime();
    e.TraceLog(7, 0,
               "cti   msg values _MSG=" + type + ", _EXT=" + f.ext + ", _VMB=" + f.vmb + ", _DIR=" + f.dir +
                   ", _CLI=" + f.cli + ", _TimeLastMsg=" + stamp);
    const std::string description = Description(type);
    Store(e, link.V, "V", "vmb", f.vmb, "_EXT", f.ext, type, description, f.dir, f.cli, stamp);
    Store(e, link.T, "T", "ext", f.ext, "_VMB", f.vmb, type, description, f.dir, f.cli, stamp);
}

} // namespace

std::string CtiSerial_Parse_byteRxBufAppStore(HvEngine& e) {
    PbxCtiLink* link = e.pbxCti.get();
    if (!link) return "NoData";
    e.TraceLog(9, 0,
               "cti   CtiSerial_Parse_byteRxBufAppStore start iRxBuf_LastReadIndex=" + N(link->iRxBuf_LastReadIndex) +
                   ", iRxBuf_LastWriteIndex=" + N(link->iRxBuf_LastWriteIndex));
    RingReader ring(e, *link);
    if (ring.Empty()) return "NoData";
    if (!ring.FindStart()) return "NoStx";
    std::string type;
    if (!ring.ReadType(type)) return ring.NoEnd();
    e.TraceLog(5, 0, "cti   msg [" + type + "] " + Description(type));
    std::string body;
    if (!ring.ReadBody(body)) return ring.NoEnd();
    MsgFields fields;
    if (!SplitFields(e, *link, type, body, fields)) return ""; // consumed, nothing stored
    StoreMessage(e, *link, type, fields);
    return "";
}

std::string CtiGetRv(HvEngine& e, const std::string& store, const std::string& key, const std::string& field) {
    e.TraceLog(5, 0, "cti   CtiGetRv call (" + store + "," + key + "," + field + ")");
    if (store != "T" && store != "V") return "";
    if (!e.pbxCti) return "DoesNotExist";
    const std::map<std::string, std::string>& values = store == "T" ? e.pbxCti->T : e.pbxCti->V;
    if (!values.count(key)) return "DoesNotExist";
    const auto it = values.find(key + "_" + field);
    return it == values.end() ? "" : it->second;
}

} // namespace engine
