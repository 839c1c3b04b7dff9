#include "dispatch/modScriptStart.h"

#include "dispatch/modRunModule.h"
#include "line/modResultVars.h"
#include <engine/HvEngine.h>
#include <zktel/DzkTel.h>

#include "line/CallFlowSupport.h"
#include "line/LineContext.h"
#include "line/ModuleRegistry.h"
#include "line/ProcGuard.h"

namespace engine {

std::int16_t StartLoadedHvs(HvEngine& e, std::int32_t lineId) {
    const std::string startTime = callflow::NowText();
    e.TraceLog(3, lineId,
               "      StartLoadedHvs at " + startTime + " (" + hvcommon::ExecutableName() + " v" + e.strVersionText +
                   ")");
    LineState& line = *e.Line(lineId);
    if (line.iIvrDev < 1 || line.iIvrDev > kMaxIvrDevices) {
        e.TraceLogError(lineId, "StartLoadedHvs: No Device for this line");
        return -1;
    }
    LineContext c(e, line, lineId);
    if (std::string taken; e.modules().TakeEntry(EntryPoint::ScriptStart, c, line.strDialoutScript, "", taken)) {
        // An entry hook takes the call; the device's script does not start.
        return taken.empty() ? 0 : -4;
    }
    const IvrDevState& dev = e.ivrDevState[line.iIvrDev - 1];
    const std::int16_t hvs = dev.iDevHvsIdx;
    if (hvs < 0) {
        e.TraceLogError(lineId, "StartLoadedHvs: No script loaded for this line");
        e.zkTel1->LineDrop(lineId, 0, 0, "", "");
        return -2;
    }
    if (hvs == 0) {
        e.TraceLogError(lineId, "no script selected for this line");
        return -3;
    }
    const hvcommon::HvsRecord& script = e.scripts.Hvs(hvs);
    std::int16_t start = script.iFirstHvm;
    try {
        std::int16_t m = script.iFirstHvm;
        while (m > 0 && !callflow::Same(e.scripts.Hvm(m).Title, script.StartModule) && e.scripts.Hvm(m).iNextHvm > 0)
            m = e.scripts.Hvm(m).iNextHvm;
        if (m > 0 && callflow::Same(e.scripts.Hvm(m).Title, script.StartModule)) start = m;
    } catch (const std::exception&) {
        // The walk ends at its first error; the first module is taken.
    }
    e.TraceLog(5, lineId, "      set LineState().iHvsIdx=" + std::to_string(hvs));
    line.iHvsIdx = hvs;
    e.TraceLog(5, lineId, "      set sScriptToRunOnHangup=[" + script.RunAtHangup + "] in StartLoadedHvs");
    line.sScriptToRunOnHangup = script.RunAtHangup;
    StartLoadedHvs_InitLineState(c, startTime);
    return RunModule(e, lineId, start, "", "");
}

void StartLoadedHvs_InitLineState(LineContext& c, const std::string& startTime) {
    // Each step logs its own failure and the next one runs.
    ProcGuard g("StartLoadedHvs_InitLineState");
    auto step = [&](auto&& body) {
        g.Run(body, [&](const std::string&) { c.e.TraceLogError(c.lineId, g.Name() + "_Error"); });
    };
    c.e.TraceLog(6, c.lineId, "init  StartLoadedHvs_InitLineState start");
    LineState& line = c.line;
    step([&] { line.strCallStartTime = callflow::NowText(); });
    step([&] { AppendRV(c.e, c.lineId, "$RV_STARTTIME", startTime); });
    step([&] { AppendRV(c.e, c.lineId, "$RV_DEVICEID", vbrt::Trim(std::to_string(c.lineId))); });
    const IvrDevState* dev =
        line.iIvrDev >= 1 && line.iIvrDev <= kMaxIvrDevices ? &c.e.ivrDevState[line.iIvrDev - 1] : nullptr;
    step([&] {
        if (!dev) throw vbrt::VbError(vbrt::errSubscript);
        AppendRV(c.e, c.lineId, "DlgcNetworkResource", vbrt::Trim(dev->strDlgcDevName_NetworkResource));
    });
    step([&] {
        if (!dev) throw vbrt::VbError(vbrt::errSubscript);
        AppendRV(c.e, c.lineId, "DlgcVoiceResource", vbrt::Trim(dev->strDlgcDevName_VoiceResource));
    });
    step([&] { AppendRV(c.e, c.lineId, "$RV_CIDNAME", line.strCallerIdName); });
    step([&] {
        if (line.strCallerIdDnis.empty()) return;
        AppendRV(c.e, c.lineId, "$RV_DNIS", line.strCallerIdDnis);
        AppendRV(c.e, c.lineId, "DNIS", line.strCallerIdDnis);
    });
    step([&] { AppendRV_NotSavedOnly(c.e, c.lineId, "PathApp", hvcommon::ProgramFolder() + "\\"); });
    step([&] {
        if (line.iHvsIdx > 0) {
            const std::string folder = c.e.scripts.Hvs(line.iHvsIdx).sFolder;
            AppendRV_NotSavedOnly(c.e, c.lineId, "ScriptsPath", folder);
            AppendRV_NotSavedOnly(c.e, c.lineId, "ScriptPath", folder);
        } else {
            c.e.TraceLog(5, c.lineId,
                         "WARN  rv ScriptsPath could not be set as LineState(iLineId).iHvsIdx = 0 in "
                         "StartLoadedHvs_InitLineState");
        }
    });
    step([&] {
        if (!line.strDialoutPhoneNumber.empty())
            AppendRV(c.e, c.lineId, "$RV_CALLEDNUMBER", line.strDialoutPhoneNumber);
        else
            AppendRV(c.e, c.lineId, "$RV_CIDNUMBER", line.strCallerIdNbr);
    });
    step([&] { AppendRV_RvList(c, line.strDistinctRingRv, true); });
    step([&] {
        line.sRvList_AtCallStart = line.sRvList;
        line.sRvCsv_AtCallStart = line.sRvCsv;
        line.sRvXml_AtCallStart = line.sRvXml;
    });
}

} // namespace engine
