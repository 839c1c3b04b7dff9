#include "links/modBridge.h"

#include "line/ProcGuard.h"
#include "line/modBusBridge.h"
#include <engine/HvEngine.h>
#include <vbrt/Convert.h>
#include <vbrt/Error.h>
#include <zktel/DzkTel.h>

namespace engine {

namespace {

// The name a device is routed under on the bus: its network interface, or
// its voice device when it has none.
std::string BusName(const IvrDevState& d) {
    return d.strDlgcDevName_NetworkResource.empty() ? d.strDlgcDevName_VoiceResource : d.strDlgcDevName_NetworkResource;
}

// A channel argument: its bus name and the line whose device it is (0 for a
// device of no line).
struct Channel {
    std::string name;
    std::int32_t lineId = 0;
};

// The line whose device goes under this bus name (0 none).
std::int32_t LineOnBus(HvEngine& e, const std::string& name) {
    for (std::int16_t d = 1; d <= e.iLineDevicesControlled && d <= kMaxIvrDevices; ++d) {
        const IvrDevState& dev = e.ivrDevState[d - 1];
        const LineState* line = dev.iDevLineId > 0 ? e.Line(dev.iDevLineId) : nullptr;
        if (line && line->iIvrDev == d && BusName(dev) == name) return dev.iDevLineId;
    }
    return 0;
}

// The channel of an argument; raises for a text that is neither a device
// name nor a line id with a device.
Channel ChannelOf(HvEngine& e, const std::string& member, const std::string& channel, int which) {
    if (channel.find("dxx") != std::string::npos || channel.find("dti") != std::string::npos)
        return {channel, LineOnBus(e, channel)};
    const std::int16_t lineId = vbrt::CInt(channel);
    if (lineId < 0 || lineId > kMaxLineId) throw vbrt::VbError(vbrt::errSubscript);
    const std::int16_t dev = e.lineState[lineId].iIvrDev;
    if (dev < 1 || dev > kMaxIvrDevices) throw vbrt::VbError(vbrt::errSubscript, "line " + channel + " has no device");
    const IvrDevState& d = e.ivrDevState[dev - 1];
    const std::string name = BusName(d);
    const std::string n = std::to_string(which);
    e.TraceLog(2, 0,
               "cl    " + member + " sChDlgcName" + n + "=" + name + " since sDevName" + n + "=" + d.strDisplayName);
    return {name, lineId};
}

// Two lines are joined and parted as every bridge of two lines is
// (TwoCalls_Bridge, TwoCalls_Unbridge), so that the hang-up of either takes
// the bridge down; a device of no line is routed by the control alone.
std::string BridgeChannels(HvEngine& e, const char* member, const std::string& ch1, const std::string& ch2, bool join) {
    ProcGuard g(member);
    return g.Run(
        [&]() -> std::string {
            e.TraceLog(1, 0, std::string("cl    ") + member + " " + ch1 + ", " + ch2);
            g.At();
            const Channel first = ChannelOf(e, member, ch1, 1);
            g.At();
            // A parting may leave the second channel out as "-1".
            const bool alone = !join && ch2 == "-1";
            const Channel second = alone ? Channel{ch2, 0} : ChannelOf(e, member, ch2, 2);
            g.At();
            if (join) {
                if (first.lineId > 0 && second.lineId > 0 && first.lineId != second.lineId) {
                    // Two calls joined, not made the legs of one: the second
                    // line keeps its own leg, so that the end of either call
                    // does not end the other.
                    LineState& joined = e.lineState[second.lineId];
                    const std::int16_t leg = joined.iConferenceOtherLegLid;
                    bool failed = false;
                    const std::string answer = TwoCalls_Bridge(e, first.lineId, second.lineId, &failed);
                    joined.iConferenceOtherLegLid = leg;
                    return failed ? std::string() : answer;
                }
                return e.zkTel1->TsRoute(first.name, "", second.name, "", "SC_FULLDUP");
            }
            // A line bridged with the second channel (or with any line, when
            // that is left out): both lines go back to their own channels.
            const std::int32_t with = first.lineId > 0 ? BridgedWith(e, first.lineId) : -1;
            if (with > 0 && (alone || second.lineId == with)) {
                std::string answer;
                TwoCalls_Unbridge(e, first.lineId, std::string(member), &answer);
                return answer;
            }
            return e.zkTel1->TsReset(first.name, "", alone ? std::string() : second.name, "", "MATCH_");
        },
        [&](const std::string& err) {
            e.TraceLogError(0, "in " + g.Name() + " Class Module CommandLink on line " + g.LineText() + ", " + err);
            return std::string();
        });
}

} // namespace

std::string Bridge_Connect(HvEngine& e, const std::string& vChannel1, const std::string& vChannel2) {
    return BridgeChannels(e, "Bridge_Connect", vChannel1, vChannel2, true);
}

std::string Bridge_Disconnect(HvEngine& e, const std::string& vChannel1, const std::string& vChannel2) {
    return BridgeChannels(e, "Bridge_Disconnect", vChannel1, vChannel2, false);
}

} // namespace engine
