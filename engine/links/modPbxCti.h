#pragma once
// The serial CTI link to a PBX with voicemail integration: the PBX tells,
// for each call it hands to a voicemail port, why the call arrives and from
// whom. The bytes of the serial port go into a receive ring from the port's
// receive event; the main window's message timer drains whole messages
// (STX, two type characters, the body, CR LF) into two value stores, V by
// voicemail port and T by extension, which call-flow scripts read through
// the $RV_CTI_ tokens (CtiGetRv). The PBX's heartbeat check is answered.
//
// The ring never overflows: bytes that find it full are dropped and logged,
// and noise without an STX, or a full ring without a message end, is
// discarded so that the next message has room.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace hvserial {
class MSComm;
}

namespace engine {

class HvEngine;

class PbxCtiLink {
public:
    PbxCtiLink();
    ~PbxCtiLink();
    static constexpr std::int16_t kRingSize = 512;
    // The ring, positions 1 to 512; empty when the two positions are equal.
    std::array<std::uint8_t, kRingSize + 1> byteRxBuf{};
    std::int16_t iRxBuf_LastWriteIndex = 1;
    std::int16_t iRxBuf_LastReadIndex = 1;
    // Bytes not yet parsed.
    std::int16_t Unread() const;
    std::map<std::string, std::string> V, T;
    std::string linkType; // [PBXCTI] Link1_Type as read
    // The field lengths as read (converted at each parse; not a number: 0).
    std::string vmPortLen = "4", dirLen = "4", pubLen = "20";
    std::unique_ptr<hvserial::MSComm> MSComm1;
};

// Start-up: makes the ring and the stores and, when [PBXCTI] Link1_Type is
// "EricssonVoicemailSerial", opens the port, starts the main window's
// message timer and sends a heartbeat check. "" or the failure it logged.
std::string PbxCti_Init(HvEngine& e);
void CtiSerial_SendHeartbeatCheck(HvEngine& e);
void CtiSerial_SendHeartbeatResponse(HvEngine& e);
// The port's event (its CommEvent): logs it; a receive stores the bytes.
void MSComm1_OnComm(HvEngine& e);
// Consumes one message: "" when one was consumed (call again), "NoData",
// "NoStx" or "NoCrLf".
std::string CtiSerial_Parse_byteRxBufAppStore(HvEngine& e);
// A stored value: store "T" or "V" (exact case), the key and the field;
// "DoesNotExist" when the key was never received, "" for another store.
std::string CtiGetRv(HvEngine& e, const std::string& store, const std::string& key, const std::string& field);

} // namespace engine
