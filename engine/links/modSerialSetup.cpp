/*
 * Carries a serial port's settings from text keys to the control. ReadSerialKeys fills a
 * SerialKeyValues with texts and leaves them unconverted; ApplySerialKeys converts each one inside
 * the step that sets it, so a bad text and a refusal by the control are reported the same way.
 * That works because SerialOk turns a failed Result into an exception and SerialStep turns an
 * exception back into an error text, where empty means success. CommEventText stands apart: it is
 * a plain lookup for event codes.
 */
#include "links/modSerialSetup.h"

#include <stdexcept>

#include <vbrt/Error.h>

#include "line/CallFlowSupport.h"
#include "line/ProcGuard.h"
#include <engine/HvEngine.h>
#include <hvserial/MSComm.h>
#include <vbrt/Convert.h>
#include <vbrt/Strings.h>

namespace engine {

namespace {

void Ok(const hvbase::Result<void>& r) { SerialOk(r); }

} // namespace

void SerialOk(const hvbase::Result<void>& r) {
    if (r.ok()) return;
    // The control answers "number:description".
    const std::string& err = r.error();
    // Only the first colon splits the text: "12:port: busy" gives number 12 and description "port:
    // busy". Without a colon the number is 0 and the whole text becomes the description.
    const std::size_t colon = err.find(':');
    int number = 0;
    try {
        number = colon == std::string::npos ? 0 : std::stoi(err.substr(0, colon));
    } catch (const std::exception&) {
        // std::stoi throws when the part before the colon does not start with a number or does not
        // fit an int. The catch keeps that exception from replacing the control's own failure,
        // which is still raised, with number 0.
        number = 0;
    }
    throw vbrt::VbError(number, colon == std::string::npos ? err : err.substr(colon + 1));
}

// The empty string returned after the body is the success mark that ApplySerialKeys tests, so the
// body reports trouble by throwing, not by a return value.
std::string SerialStep(const std::function<void()>& body) {
    ProcGuard g("SerialStep");
    return g.Run(
        [&] {
            body();
            return std::string();
        },
        [](const std::string& err) { return err; });
}

// The texts are literals that live as long as the program, so the caller frees nothing. It must
// test for nullptr before making a std::string of the answer.
const char* CommEventText(int code) {
    switch (code) {
    case hvserial::comEvSend: return "comEvSend - SThreshold chars in the xmit buffer.";
    case hvserial::comEvCTS: return "comEvCTS - Change in the CTS line.";
    case hvserial::comEvDSR: return "comEvDSR - Change in the DSR line.";
    case hvserial::comEvCD: return "comEvCD - Change in the CD line.";
    case hvserial::comEvRing: return "comEvRing - Change in the Ring Indicator.";
    case hvserial::comBreak: return "comBreak - A Break was received.";
    case hvserial::comCTSTO: return "comCTSTO - CTS Timeout.";
    case hvserial::comDSRTO: return "comDSRTO - DSR Timeout.";
    case hvserial::comFrame: return "comFrame - Framing Error.";
    case hvserial::comOverrun: return "comOverrun - Data Lost.";
    case hvserial::comCDTO: return "comCDTO - CD (RLSD) Timeout.";
    case hvserial::comRxOver: return "comRxOver - Receive buffer overflow.";
    case hvserial::comRxParity: return "comRxParity - Parity Error.";
    case hvserial::comTxFull: return "comTxFull - Transmit buffer full.";
    default: return nullptr;
    }
}

SerialKeyValues ReadSerialKeys(HvEngine& e, const std::string& section, const std::string& prefix) {
    SerialKeyValues v;
    auto key = [&](const char* name, std::string& value) {
        // The field's present content goes in as the default, so the initial values in
        // SerialKeyValues serve as the fallbacks. With prefix "Link1_Serial_" the first call asks
        // for "Link1_Serial_CommPort" and passes "1" as its default.
        value = e.settings.GetIniStringEx(section, prefix + name, value);
    };
    key("CommPort", v.commPort);
    key("Device", v.device);
    key("DTREnable", v.dtrEnable);
    key("EOFEnable", v.eofEnable);
    key("Handshaking", v.handshaking);
    key("InBufferSize", v.inBufferSize);
    key("NullDiscard", v.nullDiscard);
    key("ParityReplace", v.parityReplace);
    key("RThreshold", v.rThreshold);
    key("RTSEnable", v.rtsEnable);
    key("Settings", v.settings);
    key("SThreshold", v.sThreshold);
    return v;
}

bool ApplySerialKeys(HvEngine& e, hvserial::MSComm& port, const SerialKeyValues& v,
                     const std::function<bool(int line, const std::string& err)>& failed) {
    auto trace = [&](const std::string& text) { e.TraceLog(6, 0, text); };
    // One step: the body, then its trace line; a failure is told with the
    // step's source line.
    auto step = [&](const std::function<void()>& body, int line = __builtin_LINE()) {
        const std::string err = SerialStep(body);
        // The callback is asked only after a failure, and its answer decides whether the next step
        // runs. Since the default for the line argument is evaluated at the call, the callback
        // gets the calling step's line and not this one.
        return err.empty() || failed(line, err);
    };
    if (!step([&] {
            // The device goes in before the port number, and also when it is blank. Both share one
            // step, so a refused device leaves the port number unset.
            Ok(port.SetDevice(vbrt::Trim(v.device)));
            const std::int16_t n = vbrt::CInt(v.commPort);
            Ok(port.SetCommPort(n));
            trace("      .CommPort=" + std::to_string(n));
            if (!vbrt::Trim(v.device).empty()) trace("      .Device=" + vbrt::Trim(v.device));
        }))
        return false;
    if (!step([&] {
            // The conversion runs first: a text that CBool rejects leaves the control's value as
            // it was and writes no trace line.
            port.SetDTREnable(vbrt::CBool(v.dtrEnable));
            trace("      .DTREnable=" + v.dtrEnable);
        }))
        return false;
    if (!step([&] {
            port.SetEOFEnable(vbrt::CBool(v.eofEnable));
            trace("      .EOFEnable=" + v.eofEnable);
        }))
        return false;
    if (!step([&] {
            Ok(port.SetHandshaking(vbrt::CLng(v.handshaking)));
            trace("      .Handshaking=" + v.handshaking);
        }))
        return false;
    if (!step([&] {
            // The size is held in 16 bits, so 32767 is the largest that can be passed on.
            const std::int16_t n = vbrt::CInt(v.inBufferSize);
            Ok(port.SetInBufferSize(n));
            trace("      .InBufferSize=" + std::to_string(n));
        }))
        return false;
    if (!step([&] {
            // Traced before the call as well as after it, so the log shows the attempt even when
            // the call fails. Input mode and input length are fixed here; no settings key feeds
            // them.
            trace("      .InputMode=[1] call");
            Ok(port.SetInputMode(1));
            trace("      .InputMode=1");
        }))
        return false;
    if (!step([&] {
            port.SetInputLen(0);
            trace("      .InputLen=0 (hard set)");
        }))
        return false;
    if (!step([&] {
            port.SetNullDiscard(vbrt::CBool(v.nullDiscard));
            trace("      .NullDiscard=" + v.nullDiscard);
        }))
        return false;
    if (!step([&] {
            port.SetParityReplace(v.parityReplace);
            trace("      .ParityReplace=" + v.parityReplace);
        }))
        return false;
    if (!step([&] {
            std::string threshold = v.rThreshold;
            // In the MSComm control a receive threshold of 0 switches receive events off, so a
            // configured "0" is raised to "1" before the conversion, and the log says so.
            if (threshold == "0") {
                trace("      .RThreshold must be greater then 0, setting it to 1.");
                threshold = "1";
            }
            Ok(port.SetRThreshold(vbrt::CInt(threshold)));
            trace("      .RThreshold=" + threshold);
        }))
        return false;
    if (!step([&] {
            port.SetRTSEnable(vbrt::CBool(v.rtsEnable));
            trace("      .RTSEnable=" + v.rtsEnable);
        }))
        return false;
    if (!step([&] {
            // Normalises the text before it is used, so " 9600,n,8,1 " reaches the control as
            // "9600,N,8,1".
            const std::string settings = vbrt::UCase(vbrt::Trim(v.settings));
            trace("      .Settings=[" + settings + "] call");
            Ok(port.SetSettings(settings));
            trace("      .Settings=" + settings);
        }))
        return false;
    // The last step's answer is the answer of the whole set-up. True therefore means that it ran
    // to the end, not that each step succeeded: the callback may have waved failures through.
    return step([&] {
        Ok(port.SetSThreshold(vbrt::CInt(v.sThreshold)));
        trace("      .SThreshold=" + v.sThreshold);
    });
}

} // namespace engine
