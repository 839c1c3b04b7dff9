#pragma once
// The script serial port: CommandLink's Serial_Tx sends a text out of the
// [Serial] port, configured from the settings file at every call (so a
// change takes effect at the next one) and open only while it sends.
//
// One guard serves the whole engine: a Serial_Tx of any client that arrives
// while another one works waits for it (five rounds of 100 ms) and then
// sends anyway. The port is configured, opened, written and closed in one
// go, with no window events in between, so two clients' texts and settings
// never mix.
#include <cstdint>
#include <memory>
#include <string>

namespace hvserial {
class MSComm;
}

namespace engine {

class HvEngine;

class ScriptSerialPort {
public:
    ScriptSerialPort();
    ~ScriptSerialPort();
    // 1 while a Serial_Tx works with the port.
    std::int16_t gSemaphore_Serial_Tx_Execution = 0;
    std::unique_ptr<hvserial::MSComm> mscommCOM;
};

// The engine's script serial port, made when first used.
ScriptSerialPort& ScriptSerial(HvEngine& e);
// Sends the text; every failing step writes its error line and the next
// one runs. The port is [Serial] CommPort when sSerialPort is "" or "0";
// [Serial] Device, when set, names the device instead.
void Serial_Tx(HvEngine& e, const std::string& sSerialPort, const std::string& sTxData);
// The port's event: logs it; a receive takes the waiting bytes.
void mscommCOM_OnComm(HvEngine& e);

} // namespace engine
