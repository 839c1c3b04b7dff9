#include "links/modBridge.h"

#include "dispatch/ProcGuard.h"
#include <engine/HvEngine.h>
#include <vbrt/Convert.h>
#include <vbrt/Error.h>
#include <zktel/DzkTel.h>

namespace engine {

namespace {

// The bus name of a channel argument; raises for a text that is neither a
// device name nor a line id with a device.
std::string ChannelName(HvEngine& e, const std::string& member, const std::string& channel, int which) {
    if (channel.find("dxx") != std::string::npos || channel.find("dti") != std::string::npos) return channel;
    const std::int16_t lineId = vbrt::CInt(channel);
    if (lineId < 0 || lineId > kMaxLineId) throw vbrt::VbError(vbrt::errSubscript);
    const std::int16_t dev = e.lineState[lineId].iIvrDev;
    if (dev < 1 || dev > kMaxIvrDevices) throw vbrt::VbError(vbrt::errSubscript, "line " + channel + " has no device");
    const IvrDevState& d = e.ivrDevState[dev - 1];
    const std::string name =
        d.strDlgcDevName_NetworkResource.empty() ? d.strDlgcDevName_VoiceResource : d.strDlgcDevName_NetworkResource;
    const std::string n = std::to_string(which);
    e.TraceLog(2, 0,
               "cl    " + member + " sChDlgcName" + n + "=" + name + " since sDevName" + n + "=" + d.strDisplayName);
    return name;
}

// The bridge of two channels over the control's bus routing.
std::string BridgeChannels(HvEngine& e, const char* member, const std::string& ch1, const std::string& ch2, bool join) {
    ProcGuard g(member);
    return g.Run(
        [&]() -> std::string {
            e.TraceLog(1, 0, std::string("cl    ") + member + " " + ch1 + ", " + ch2);
            g.At();
            const std::string name1 = ChannelName(e, member, ch1, 1);
            g.At();
            // A parting may leave the second channel out as "-1".
            std::string name2 = !join && ch2 == "-1" ? ch2 : ChannelName(e, member, ch2, 2);
            g.At();
            if (join) return e.zkTel1->TsRoute(name1, "", name2, "", "SC_FULLDUP");
            if (name2 == "-1") name2.clear();
            return e.zkTel1->TsReset(name1, "", name2, "", "MATCH_");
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
