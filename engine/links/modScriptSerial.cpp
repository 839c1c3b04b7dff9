#include "links/modScriptSerial.h"

#include <source_location>

#include "links/modSerialSetup.h"
#include <engine/HvEngine.h>
#include <hvcommon/HvEvents.h>
#include <hvserial/MSComm.h>

namespace engine {

ScriptSerialPort::ScriptSerialPort() : mscommCOM(std::make_unique<hvserial::MSComm>()) {}
ScriptSerialPort::~ScriptSerialPort() = default;

ScriptSerialPort& ScriptSerial(HvEngine& e) {
    if (!e.scriptSerial) {
        e.scriptSerial = std::make_unique<ScriptSerialPort>();
        e.scriptSerial->mscommCOM->OnComm = [&e] { mscommCOM_OnComm(e); };
    }
    return *e.scriptSerial;
}

void Serial_Tx(HvEngine& e, const std::string& sSerialPort, const std::string& sTxData) {
    ScriptSerialPort& serial = ScriptSerial(e);
    hvserial::MSComm& port = *serial.mscommCOM;
    std::int16_t& flag = serial.gSemaphore_Serial_Tx_Execution;
    e.TraceLog(5, 0, "cl    Serial_Tx " + sSerialPort + " [" + sTxData + "]");
    for (int loop = 0; flag == 1 && loop < 5; ++loop) {
        e.TraceLog(5, 0,
                   "cl    Serial_Tx  gSemaphore_Serial_Tx_Execution set. waiting... (loop=" + std::to_string(loop) +
                       ")");
        hvcommon::DoEvents();
        if (e.sleepMs) e.sleepMs(100);
    }
    if (flag == 1)
        e.TraceLog(5, 0,
                   "cl    Serial_Tx ERROR gSemaphore_Serial_Tx_Execution still set. Sending data to serial port "
                   "regardless.");
    flag = 1;
    // Each failing step writes its line; the next step runs regardless.
    auto failed = [&](int line, const std::string& err) {
        e.TraceLogError(0, "in Serial_Tx COM function on line " + std::to_string(line) + ", " + err);
        return true;
    };
    auto step = [&](const std::function<void()>& body, std::source_location where = std::source_location::current()) {
        const std::string err = SerialStep(body);
        if (!err.empty()) failed(static_cast<int>(where.line()), err);
    };
    SerialKeyValues keys = ReadSerialKeys(e, "Serial", "");
    if (!sSerialPort.empty() && sSerialPort != "0") keys.commPort = sSerialPort;
    e.TraceLog(4, 0, "seril config:");
    // Window events run before the port is touched: from here to its close
    // nothing else runs.
    hvcommon::DoEvents();
    step([&] { SerialOk(port.SetPortOpen(false)); });
    ApplySerialKeys(e, port, keys, failed);
    step([&] {
        SerialOk(port.SetPortOpen(true));
        e.TraceLog(6, 0, "      .PortOpen=True");
    });
    step([&] {
        e.TraceLog(6, 0, "      Clear input buffer call (InBufferCount=0)");
        SerialOk(port.ClearInBuffer());
    });
    step([&] { SerialOk(port.Output(sTxData)); });
    step([&] { SerialOk(port.SetPortOpen(false)); });
    flag = 0;
}

void mscommCOM_OnComm(HvEngine& e) {
    if (!e.scriptSerial) return;
    hvserial::MSComm& port = *e.scriptSerial->mscommCOM;
    const int code = port.CommEvent();
    const char* text = CommEventText(code);
    if (text) {
        e.TraceLog(4, 0, std::string("seril serial event ") + text);
        return;
    }
    if (code != hvserial::comEvReceive) return;
    // The bytes are taken and not kept: nothing reads an answer of the device.
    const std::string count = std::to_string(port.InBufferCount());
    (void)port.Input();
    e.TraceLog(4, 0, "seril serial event comEvReceive. byteRxJustNow=[byteRxJustNow], InBufferCount=" + count);
    (void)port.Input();
    e.TraceLog(4, 0, "seril serial event comEvReceive. InBufferCount=" + count);
}

} // namespace engine
