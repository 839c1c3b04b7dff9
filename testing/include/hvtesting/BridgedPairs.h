#pragma once
// Lines of the engine on the simulated switch (EngineOnSwitch.h) bridged in
// pairs by a Transfer Call module: the script of the module, the board
// configuration's channels, and the lines' states both the transfer tests
// and the call benchmark look at. No test framework here.
#include <cstdint>
#include <string>
#include <vector>

#include <engine/HvEngine.h>
#include <voiceboard/Switch.h>

namespace hvtesting {

// The Transfer Call module [Xfer]: its type (31 is a blind dial and
// conference), destination, when the calls are bridged, the announcement
// and its path lines ("on {...} goto [...]\n").
struct TransferModule {
    int type = 31;
    std::string dest = "301";
    int bridgeWhen = 0;
    std::string announce;
    std::string paths;
};

// A script whose start module is the Transfer Call module, followed by a
// Hang-up module of each title given (the module's paths name them).
inline std::string TransferScript(const TransferModule& m, const std::vector<std::string>& hangups) {
    std::string s = "Version=5.0\nDefaultModuleDisplayHeight=\nStartModule=Xfer\nRunAtHangup=\nStartWithoutAnswer=0\n"
                    "CtmAsiName=\n\n[Xfer]\nType=Transfer Call\nDispSize=69\nTxt=\nstrXferDestExt=" +
        m.dest + "\niXferType=" + std::to_string(m.type) +
        "\nsXfer2ndLegLinesListFile=\niXferBridgeCallsWhen=" + std::to_string(m.bridgeWhen) +
        "\nsXferPlayWhileDialing=\nsXferAnnounceMsg=" + m.announce + "\nsXferOptions=\n" + m.paths + "Position=10,10\n";
    int y = 100;
    for (const std::string& title : hangups) {
        s += "\n[" + title + "]\nType=Hangup the Call\nDispSize=69\nTxt=\n\nPosition=10," + std::to_string(y) + "\n";
        y += 90;
    }
    return s;
}

// One channel of the board configuration (data\Config.xml) on the script;
// a line that may not dial out is never a pair's second line.
inline std::string ChannelXml(const std::string& channel, const std::string& script, int ringsBeforeAnswer,
                              bool mayDialOut = true) {
    return "<Channel><Name>" + channel + "</Name><Script>" + script + "</Script>" +
        (mayDialOut ? "" : "<AllowDialOut>false</AllowDialOut>") +
        (ringsBeforeAnswer > 0 ? "<RingsBeforeAnswer>" + std::to_string(ringsBeforeAnswer) + "</RingsBeforeAnswer>"
                               : std::string()) +
        "</Channel>";
}

// The line id the engine opened a channel as (0 when it opened none).
inline std::int32_t LineOfChannel(engine::HvEngine& e, const std::string& channel) {
    for (std::int16_t d = 1; d <= e.iLineDevicesControlled; ++d) {
        const engine::IvrDevState& dev = e.ivrDevState[d - 1];
        if (dev.strDlgcDevName_VoiceResource == channel) return dev.iDevLineId;
    }
    return 0;
}

// The channel of a line's device.
inline std::string ChannelOfLine(engine::HvEngine& e, std::int32_t lineId) {
    return e.ivrDevState[e.lineState[lineId].iIvrDev - 1].strDlgcDevName_VoiceResource;
}

// The line waits for a call: idle, its status shown, and (when asked) past
// its guard time, ready to dial out.
inline bool LineWaiting(engine::HvEngine& e, std::int32_t lineId, bool readyToDialOut) {
    const engine::LineState& l = e.lineState[lineId];
    return l.iState == 900 && (!readyToDialOut || l.iDialoutReadyToDialout == 1) &&
        e.ivrDevState[l.iIvrDev - 1].sStateDisplayed == "Waiting for a call...";
}

// Whether either line of a pair is still marked bridged, or still hears
// anything but its own voice channel on the switch.
inline bool PairLeftBridged(const voiceboard::sim::Switch& sw, engine::HvEngine& e, std::int32_t a, std::int32_t b) {
    if (e.lineState[a].iTsRouted != 0 || e.lineState[b].iTsRouted != 0) return true;
    for (const std::int32_t id : {a, b}) {
        const std::string channel = ChannelOfLine(e, id);
        for (const auto& l : sw.Lines())
            if (l.channel == channel && l.hears != "voice " + channel) return true;
    }
    return false;
}

} // namespace hvtesting
