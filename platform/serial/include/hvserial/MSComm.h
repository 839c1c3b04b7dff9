#pragma once
// The serial-communications control: one serial port with the properties,
// the receive buffer and the OnComm event of the control the engine's links
// are written for, over QSerialPort.
//
// A port is a device path. SetDevice names it; without one, port number n
// is /dev/ttyS followed by n - 1 (port 1 is /dev/ttyS0). The properties are
// set while the port is closed and applied when it opens; the receive
// buffer is the control's own (InBufferSize bytes; what arrives beyond it
// is dropped and raises comRxOver). Everything runs on the thread that made
// the control (the Qt event loop delivers the port's data there).
//
// Failures are answered as "number:description" with the control's error
// numbers (8002 invalid port number, 8005 port already open, 8010 the
// hardware is not available, 8012 the device is not open, 8015 could not
// set the port's state, 380 invalid property value).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <hvbase/Result.h>

class QSerialPort;

namespace hvserial {

// The codes of CommEvent.
enum CommEventCode : int {
    comEvSend = 1,
    comEvReceive = 2,
    comEvCTS = 3,
    comEvDSR = 4,
    comEvCD = 5,
    comEvRing = 6,
    comBreak = 1001,
    comCTSTO = 1002,
    comDSRTO = 1003,
    comFrame = 1004,
    comOverrun = 1006,
    comCDTO = 1007,
    comRxOver = 1008,
    comRxParity = 1009,
    comTxFull = 1010,
};

// The device path of port number n (1 and up): /dev/ttyS followed by n - 1.
std::string DevicePathOfPort(int port);

// The parts of a Settings text ("9600,N,8,1": speed, parity N/E/O/M/S,
// data bits 5 to 8, stop bits 1, 1.5 or 2); nothing when it is not one.
struct LineSettings {
    std::int32_t baud = 9600;
    char parity = 'N';
    int dataBits = 8;
    std::string stopBits = "1";
};
hvbase::Result<LineSettings> ParseSettings(std::string_view text);

class MSComm {
public:
    MSComm();
    ~MSComm();
    MSComm(const MSComm&) = delete;
    MSComm& operator=(const MSComm&) = delete;

    // --- properties (set while the port is closed) ------------------------
    hvbase::Result<void> SetCommPort(std::int32_t port); // 1 to 255
    std::int32_t CommPort() const { return commPort_; }
    // A device path that wins over the port number ("" for none).
    hvbase::Result<void> SetDevice(const std::string& path);
    // The path the port opens: the device when set, else the port number's.
    std::string DevicePath() const;
    void SetDTREnable(bool on) { dtr_ = on; }
    void SetEOFEnable(bool on) { eof_ = on; }
    hvbase::Result<void> SetHandshaking(std::int32_t mode); // 0 none, 1 XON/XOFF, 2 RTS/CTS, 3 both
    hvbase::Result<void> SetInBufferSize(std::int32_t bytes); // 1 and up
    std::int32_t InBufferSize() const { return inBufferSize_; }
    hvbase::Result<void> SetInputMode(std::int32_t mode); // 0 text, 1 binary: both give the bytes
    void SetInputLen(std::int32_t len) { inputLen_ = len < 0 ? 0 : len; } // 0: all waiting
    void SetNullDiscard(bool on) { nullDiscard_ = on; }
    void SetParityReplace(const std::string& text) { parityReplace_ = text; }
    hvbase::Result<void> SetRThreshold(std::int32_t bytes); // 0: no receive events
    void SetRTSEnable(bool on) { rts_ = on; }
    hvbase::Result<void> SetSettings(const std::string& text);
    std::string Settings() const { return settingsText_; }
    hvbase::Result<void> SetSThreshold(std::int32_t bytes); // 0: no send events

    // --- the port --------------------------------------------------------------
    // Opens (true) or closes (false) the port. Opening applies the
    // properties; a port that is open already, a path that is no serial
    // device or one that is in use fails.
    hvbase::Result<void> SetPortOpen(bool open);
    bool PortOpen() const;
    // The bytes waiting in the receive buffer.
    std::int32_t InBufferCount() const;
    // Empties the receive buffer (InBufferCount = 0); fails while closed.
    hvbase::Result<void> ClearInBuffer();
    // Takes the waiting bytes (at most InputLen when that is set).
    hvbase::Result<std::string> Input();
    // Writes the bytes and waits until the port has taken them.
    hvbase::Result<void> Output(std::string_view bytes);
    // The code of the last event (CommEventCode); 0 before any.
    int CommEvent() const { return commEvent_; }
    // Raised for each event, CommEvent set; comEvReceive when at least
    // RThreshold bytes wait after an arrival; comEvSend once in an Output,
    // when fewer than SThreshold bytes are left to write.
    std::function<void()> OnComm;

private:
    // Moves what the port holds into the receive buffer; with raiseEvents,
    // raises the events of the arrival (Input takes without raising, so a
    // handler that reads is never re-entered).
    void TakeArrivals(bool raiseEvents);
    void Raise(int code);
    std::unique_ptr<QSerialPort> port_;
    std::int32_t commPort_ = 1;
    std::string device_;
    bool dtr_ = true, eof_ = false, nullDiscard_ = false, rts_ = false;
    std::int32_t handshaking_ = 0, inBufferSize_ = 1024, inputMode_ = 0, inputLen_ = 0, rThreshold_ = 0,
                 sThreshold_ = 0;
    std::string parityReplace_ = "?";
    std::string settingsText_ = "9600,N,8,1";
    LineSettings settings_;
    std::string in_; // the receive buffer
    int commEvent_ = 0;
};

} // namespace hvserial
