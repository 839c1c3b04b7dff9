#include "links/modPbxCti.h"

#include <cctype>

#include "line/CallFlowSupport.h"
#include "line/ProcGuard.h"
#include "links/modCtiLink.h"
#include "links/modSerialSetup.h"
#include <engine/HvEngine.h>
#include <engine/frmMainStatus.h>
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

std::string CtiSerial_Parse_byteRxBufAppStore(HvEngine& e) {
    PbxCtiLink* link = e.pbxCti.get();
    if (!link) return "NoData";
    std::int16_t& read = link->iRxBuf_LastReadIndex;
    const std::int16_t write = link->iRxBuf_LastWriteIndex;
    const auto& buf = link->byteRxBuf;
    auto at = [&](std::int16_t pos) { return buf[static_cast<std::size_t>(pos)]; };
    e.TraceLog(9, 0,
               "cti   CtiSerial_Parse_byteRxBufAppStore start iRxBuf_LastReadIndex=" + N(read) +
                   ", iRxBuf_LastWriteIndex=" + N(write));
    const std::int16_t r0 = read;
    const bool full = link->Unread() == PbxCtiLink::kRingSize - 1;
    const std::size_t vmLen = Length(link->vmPortLen), dirLen = Length(link->dirLen), pubLen = Length(link->pubLen);
    if (read == write) return "NoData";

    read = Advance(read);
    while (at(read) != STX && read != write) read = Advance(read);
    if (at(read) != STX) {
        e.TraceLog(5, 0,
                   "cti    WARN  CtiSerial_Parse_byteRxBufAppStore could not find STX and have reached "
                   "iRxBuf_LastReadIndex = iRxBuf_LastWriteIndex");
        // Noise without a message start is consumed: it never becomes one.
        read = write;
        return "NoStx";
    }
    auto noCrLf = [&]() -> std::string {
        e.TraceLog(5, 0,
                   "cti    WARN  CtiSerial_Parse_byteRxBufAppStore could not find LF and have reached "
                   "iRxBuf_LastReadIndex = iRxBuf_LastWriteIndex (" +
                       N(read) + ")");
        if (full) {
            // A full ring without a message end holds no message and
            // takes no more bytes: what it holds is discarded.
            e.TraceLog(1, 0,
                       "cti    WARN  receive ring full without a message end, " + N(PbxCtiLink::kRingSize - 1) +
                           " bytes discarded");
            read = write;
        } else {
            read = r0;
        }
        return "NoCrLf";
    };
    std::string type;
    for (int i = 0; i < 2; ++i) {
        if (read == write) return noCrLf();
        read = Advance(read);
        type += static_cast<char>(at(read));
    }
    e.TraceLog(5, 0, "cti   msg [" + type + "] " + Description(type));
    std::string byteList, body;
    while (at(read) != LF && read != write) {
        read = Advance(read);
        byteList += N(at(read)) + ",";
        body += static_cast<char>(at(read));
    }
    e.TraceLog(9, 0, "cti   buff byte [" + byteList + "]");
    if (at(read) != LF) return noCrLf();
    std::string clean;
    for (char c : body)
        if (c != static_cast<char>(CR) && c != static_cast<char>(LF)) clean += c;
    body = clean;
    e.TraceLog(9, 0, "cti   buff char [" + body + "] (crlf removed)");

    std::string ext, vmb, dir, cli;
    const int t = type.size() == 2 && std::isdigit(static_cast<unsigned char>(type[0])) &&
            std::isdigit(static_cast<unsigned char>(type[1]))
        ? std::stoi(type)
        : -1;
    switch (t) {
    case 80:
    case 85:
    case 86:
        ext = Left(body, dirLen);
        vmb = Right(body, vmLen);
        break;
    case 81:
    case 82:
        dir = Left(body, dirLen);
        vmb = Right(body, vmLen);
        break;
    case 83:
    case 91:
    case 92:
        dir = Left(body, dirLen);
        ext = Mid(body, dirLen + 1, dirLen);
        vmb = Right(body, vmLen);
        break;
    case 84:
    case 89: vmb = Right(body, vmLen); break;
    case 87:
        cli = Left(body, pubLen);
        vmb = Right(body, vmLen);
        break;
    case 88:
    case 96:
    case 97:
        cli = Left(body, pubLen);
        ext = Mid(body, pubLen + 1, dirLen);
        vmb = Right(body, vmLen);
        break;
    case 94:
    case 95:
        ext = Left(body, dirLen);
        vmb = Mid(body, dirLen + 1, vmLen);
        break;
    case 93:
    case 99: break;
    case 98: CtiSerial_SendHeartbeatResponse(e); break;
    default: return ""; // consumed, nothing stored
    }
    const std::string stamp = callflow::NowText();
    e.TraceLog(7, 0,
               "cti   msg values _MSG=" + type + ", _EXT=" + ext + ", _VMB=" + vmb + ", _DIR=" + dir + ", _CLI=" + cli +
                   ", _TimeLastMsg=" + stamp);
    const std::string description = Description(type);
    Store(e, link->V, "V", "vmb", vmb, "_EXT", ext, type, description, dir, cli, stamp);
    Store(e, link->T, "T", "ext", ext, "_VMB", vmb, type, description, dir, cli, stamp);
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
