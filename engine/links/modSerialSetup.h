#pragma once
// The set-up that the engine's two serial ports share: the port's settings
// keys read from the settings file and applied to a serial control in the
// control's order, each followed by its trace line.
#include <functional>
#include <string>

#include <hvbase/Result.h>

namespace hvserial {
class MSComm;
}

namespace engine {

class HvEngine;

// The texts of a port's keys as the settings file gives them (defaults in
// place of missing keys); the port number is used when no device is named.
struct SerialKeyValues {
    std::string commPort = "1", device, dtrEnable = "True", eofEnable = "False", handshaking = "0",
                inBufferSize = "1024", nullDiscard = "False", parityReplace = "?", rThreshold = "1",
                rtsEnable = "False", settings = "9600,N,8,1", sThreshold = "0";
};

// Reads the keys of a section; `prefix` goes before each key name
// ("Link1_Serial_" for the PBX link, "" for the script port).
SerialKeyValues ReadSerialKeys(HvEngine& e, const std::string& section, const std::string& prefix);

// Applies the values to the control. A step that fails (a value that does
// not convert or that the control refuses) is handed to `failed` with the
// source line it was set on and its error ("number:description"); the set-up
// goes on with the next step while `failed` answers true, else it stops
// there and answers false.
bool ApplySerialKeys(HvEngine& e, hvserial::MSComm& port, const SerialKeyValues& v,
                     const std::function<bool(int line, const std::string& err)>& failed);

// Runs one step of a serial procedure: "" when it went through, else its
// error as "number:description" (a platform failure, or a conversion that
// raised).
std::string SerialStep(const std::function<void()>& body);
// The text of a serial event code ("comEvCTS - Change in the CTS line.");
// nullptr for a receive or a code without one.
const char* CommEventText(int code);
// Raises the control's failure for SerialStep (nothing on success).
void SerialOk(const hvbase::Result<void>& r);

} // namespace engine
