#include "line/modBusBridge.h"

#include "line/CallFlowSupport.h"
#include "line/LineCall.h"
#include "line/LineContext.h"
#include "line/LineMedia.h"
#include "line/ProcGuard.h"
#include "line/modResultVars.h"
#include <engine/HvEngine.h>
#include <zktel/DzkTel.h>

namespace engine {

using callflow::N;

namespace {

// The device a line is routed on: its network device (a digital time slot),
// or for an analog line, whose configuration names none, its channel.
std::string BusDevice(HvEngine& e, const LineState& line) {
    if (line.iIvrDev < 1 || line.iIvrDev > kMaxIvrDevices) return "";
    const IvrDevState& dev = e.ivrDevState[line.iIvrDev - 1];
    return dev.strDlgcDevName_NetworkResource.empty() ? dev.strDlgcDevName_VoiceResource
                                                      : dev.strDlgcDevName_NetworkResource;
}

std::int32_t DeviceNumber(const LineState& line) { return line.iIvrDev; }

bool HasModule(const LineState& line) { return line.iHvmIdx >= 1 && line.iHvmIdx <= hvcommon::ScriptStore::kMaxHvm; }

} // namespace

std::int32_t BridgedWith(HvEngine& e, std::int32_t lineId) {
    const LineState* line = e.Line(lineId);
    if (!line || line->iTsRouted == 0) return -1;
    return line->iBridgedTo;
}

bool TwoCalls_Unbridge(HvEngine& e, std::int32_t lineId, const std::string& why, std::string* answer) {
    ProcGuard g("TwoCalls_Unbridge");
    return g.Run(
        [&] {
            LineState* line = e.Line(lineId);
            if (!line || line->iTsRouted == 0) return false;
            g.At();
            // The line it was bridged with (or, when that was not noted, the
            // line it is linked with); only a partner whose bridge is this
            // one is taken down with it.
            const std::int32_t otherId = line->iBridgedTo > 0 ? line->iBridgedTo : line->iConferenceOtherLegLid;
            LineState* other = otherId > 0 && otherId != lineId ? e.Line(otherId) : nullptr;
            const bool pair = other && other->iTsRouted != 0 &&
                (other->iBridgedTo == lineId || (other->iBridgedTo <= 0 && other->iConferenceOtherLegLid == lineId));
            const std::string dev1 = BusDevice(e, *line);
            const std::string dev2 = pair ? BusDevice(e, *other) : std::string();
            line->iTsRouted = 0;
            line->iBridgedTo = -1;
            LineContext c(e, *line, lineId);
            AppendRV_NotSavedOnly(c, "TsRoutedTo", "");
            if (pair) {
                other->iTsRouted = 0;
                other->iBridgedTo = -1;
                LineContext otherLine(e, *other, otherId);
                AppendRV_NotSavedOnly(otherLine, "TsRoutedTo", "");
            }
            g.At();
            e.TraceLog(5, lineId, "conf  bridge taken down (" + why + ")");
            e.TraceLog(4, lineId, "      TsReset " + dev1 + "</>" + dev2 + " MATCH_ call");
            const std::string result = e.zkTel1->TsReset(dev1, "SC_LSI", dev2, "SC_LSI", "MATCH_");
            e.TraceLog(4, lineId, "      TsReset " + dev1 + "</>" + dev2 + " MATCH_ => [" + result + "]");
            if (answer) *answer = result;
            return true;
        },
        [&](const std::string& err) {
            e.TraceLogError(lineId, "in " + g.Name() + " Module ScriptRuns on line " + g.LineText() + ", " + err);
            return false;
        });
}

std::string TwoCalls_Bridge(HvEngine& e, std::int32_t first, std::int32_t second, bool* failed) {
    ProcGuard g("TwoCalls_Bridge");
    return g.Run(
        [&]() -> std::string {
            LineState& a = e.lineState[first];
            LineState& b = e.lineState[second];
            // A line bridged with a third line leaves that bridge first.
            for (const std::int32_t id : {first, second}) {
                const std::int32_t with = BridgedWith(e, id);
                if (with > 0 && with != first && with != second) TwoCalls_Unbridge(e, id, "bridged anew");
            }
            g.At();
            const std::string dev1 = BusDevice(e, a);
            const std::string dev2 = BusDevice(e, b);
            e.TraceLog(3, first,
                       "conf  TwoCalls_Bridge " + N(first) + "<=>" + N(second) + "  (" + dev1 + "<=>" + dev2 + ")");
            LineContext firstLine(e, a, first), secondLine(e, b, second);
            PlaySoundStop(firstLine);
            PlaySoundStop(secondLine);
            a.iTsRouted = 1;
            b.iTsRouted = 1;
            a.iBridgedTo = static_cast<std::int16_t>(second);
            b.iBridgedTo = static_cast<std::int16_t>(first);
            g.At();
            AppendRV_NotSavedOnly(firstLine, "TsRoutedTo", N(second));
            if (const std::int32_t linked = a.iConferenceOtherLegLid; linked > 0) {
                LineContext linkedLine(e, e.lineState[linked], linked);
                AppendRV_NotSavedOnly(linkedLine, "TsRoutedTo", N(first));
            }
            b.iConferenceOtherLegLid = static_cast<std::int16_t>(first);
            g.At();
            for (LineContext* leg : {&secondLine, &firstLine}) {
                AppendRV_NotSavedOnly(*leg, "Conf_DevName_1", dev1);
                AppendRV_NotSavedOnly(*leg, "Conf_LineId_1", N(first));
                AppendRV_NotSavedOnly(*leg, "Conf_LineNbr_1", N(DeviceNumber(a)));
                AppendRV(*leg, "Conf_DevName_2", dev2);
                AppendRV(*leg, "Conf_LineId_2", N(second));
                AppendRV(*leg, "Conf_LineNbr_2", N(DeviceNumber(b)));
            }
            g.At();
            e.TraceLog(4, first, "TsRoute " + dev1 + "<=>" + dev2 + " call");
            const std::string result = e.zkTel1->TsRoute(dev1, "", dev2, "", "SC_FULLDUP");
            e.TraceLog(4, first, "TsRoute " + dev1 + "<=>" + dev2 + " SC_FULLDUP:" + result);
            g.At();
            const LineState* titled = HasModule(a) ? &a : (HasModule(b) ? &b : nullptr);
            if (titled) {
                const std::string title = e.scripts.Hvm(titled->iHvmIdx).Title;
                const bool firstTitled = titled == &a;
                SetLineStateDisplay(firstTitled ? firstLine : secondLine,
                                    "[" + title + "] bridged with " + (firstTitled ? dev2 : dev1) + " (incoming leg)");
                SetLineStateDisplay(firstTitled ? secondLine : firstLine,
                                    "[" + title + "] bridged with " + (firstTitled ? dev1 : dev2) + " (outgoing leg)");
            }
            return result;
        },
        [&](const std::string& err) {
            e.TraceLogError(first, "in " + g.Name() + " Module ScriptRuns on line " + g.LineText() + ", " + err);
            if (failed) *failed = true;
            return std::string("ERROR ") + err;
        });
}

} // namespace engine
