/*
 * Starts the script loaded for a line's device. StartLoadedHvs checks the device, lets an entry
 * hook take the call, finds the script's start module by title, fills in the line's script fields
 * and hands over to RunModule. Just before that, StartLoadedHvs_InitLineState writes the call's
 * first result variables and keeps a copy of them. It reads the script folder through iHvsIdx, so
 * that field must be set first.
 */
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

// Gives -1 without a valid device, -2 when no script is loaded, -3 when none is selected and -4
// when a hook took the call but returned a text. Otherwise the result is 0 from a hook or whatever
// RunModule returns.
std::int16_t StartLoadedHvs(LineContext& c) {
    // Taken once at the top, so the log line and $RV_STARTTIME show the same time.
    // strCallStartTime is read anew later and may differ slightly.
    const std::string startTime = callflow::NowText();
    c.e.TraceLog(3, c.lineId,
                 "      StartLoadedHvs at " + startTime + " (" + hvcommon::ExecutableName() + " v" +
                     c.e.strVersionText + ")");
    if (c.line.iIvrDev < 1 || c.line.iIvrDev > kMaxIvrDevices) {
        c.e.TraceLogError(c.lineId, "StartLoadedHvs: No Device for this line");
        return -1;
    }
    if (std::string taken; c.e.modules().TakeEntry(EntryPoint::ScriptStart, c, c.line.strDialoutScript, "", taken)) {
        // An entry hook takes the call; the device's script does not start.
        return taken.empty() ? 0 : -4;
    }
    const IvrDevState& dev = c.e.ivrDevState[c.line.iIvrDev - 1];
    const std::int16_t hvs = dev.iDevHvsIdx;
    // A negative index also drops the line, while 0 only logs and leaves the line as it is.
    if (hvs < 0) {
        c.e.TraceLogError(c.lineId, "StartLoadedHvs: No script loaded for this line");
        c.e.zkTel1->LineDrop(c.lineId, 0, 0, "", "");
        return -2;
    }
    if (hvs == 0) {
        c.e.TraceLogError(c.lineId, "no script selected for this line");
        return -3;
    }
    const hvcommon::HvsRecord& script = c.e.scripts.Hvs(hvs);
    // The first module is the fallback if no title matches or the walk fails.
    std::int16_t start = script.iFirstHvm;
    try {
        std::int16_t m = script.iFirstHvm;
        // The walk stops on the last module instead of running off the chain, so the title is
        // tested once more afterwards. With modules 4, 7 and 9 linked and the title on 7, it stops
        // at 7 and start becomes 7. With no match it stops at 9, the test fails and start stays 4.
        while (m > 0 && !callflow::Same(c.e.scripts.Hvm(m).Title, script.StartModule) &&
               c.e.scripts.Hvm(m).iNextHvm > 0)
            m = c.e.scripts.Hvm(m).iNextHvm;
        if (m > 0 && callflow::Same(c.e.scripts.Hvm(m).Title, script.StartModule)) start = m;
    } catch (const std::exception&) {
        // The walk ends at its first error; the first module is taken.
    }
    c.e.TraceLog(5, c.lineId, "      set LineState().iHvsIdx=" + std::to_string(hvs));
    // Set before the variables are initialised, since the script folder is looked up through it.
    c.line.iHvsIdx = hvs;
    c.e.TraceLog(5, c.lineId, "      set sScriptToRunOnHangup=[" + script.RunAtHangup + "] in StartLoadedHvs");
    c.line.sScriptToRunOnHangup = script.RunAtHangup;
    StartLoadedHvs_InitLineState(c, startTime);
    return RunModule(c, start, "", "");
}

void StartLoadedHvs_InitLineState(LineContext& c, const std::string& startTime) {
    // Each step logs its own failure and the next one runs.
    ProcGuard g("StartLoadedHvs_InitLineState");
    // Each body gets its own guarded run, so one variable that cannot be written does not cost the
    // call the others.
    auto step = [&](auto&& body) {
        g.Run(body, [&](const std::string&) { c.e.TraceLogError(c.lineId, g.Name() + "_Error"); });
    };
    c.e.TraceLog(6, c.lineId, "init  StartLoadedHvs_InitLineState start");
    step([&] { c.line.strCallStartTime = callflow::NowText(); });
    step([&] { AppendRV(c, "$RV_STARTTIME", startTime); });
    step([&] { AppendRV(c, "$RV_DEVICEID", vbrt::Trim(std::to_string(c.lineId))); });
    // An index out of range gives a null pointer instead of a bad array access. Only the two
    // resource steps below then fail, each with its own log entry.
    const IvrDevState* dev =
        c.line.iIvrDev >= 1 && c.line.iIvrDev <= kMaxIvrDevices ? &c.e.ivrDevState[c.line.iIvrDev - 1] : nullptr;
    step([&] {
        if (!dev) throw vbrt::VbError(vbrt::errSubscript);
        AppendRV(c, "DlgcNetworkResource", vbrt::Trim(dev->strDlgcDevName_NetworkResource));
    });
    step([&] {
        if (!dev) throw vbrt::VbError(vbrt::errSubscript);
        AppendRV(c, "DlgcVoiceResource", vbrt::Trim(dev->strDlgcDevName_VoiceResource));
    });
    step([&] { AppendRV(c, "$RV_CIDNAME", c.line.strCallerIdName); });
    step([&] {
        // Both names are left unset when no DNIS came with the call, instead of being written
        // empty.
        if (c.line.strCallerIdDnis.empty()) return;
        AppendRV(c, "$RV_DNIS", c.line.strCallerIdDnis);
        AppendRV(c, "DNIS", c.line.strCallerIdDnis);
    });
    step([&] { AppendRV_NotSavedOnly(c, "PathApp", hvcommon::ProgramFolder() + "\\"); });
    step([&] {
        if (c.line.iHvsIdx > 0) {
            const std::string folder = c.e.scripts.Hvs(c.line.iHvsIdx).sFolder;
            AppendRV_NotSavedOnly(c, "ScriptsPath", folder);
            AppendRV_NotSavedOnly(c, "ScriptPath", folder);
        } else {
            c.e.TraceLog(5, c.lineId,
                         "WARN  rv ScriptsPath could not be set as LineState(iLineId).iHvsIdx = 0 in "
                         "StartLoadedHvs_InitLineState");
        }
    });
    step([&] {
        // A number that was dialled marks an outgoing call, so exactly one of the two variables is
        // written: the called number or the caller's.
        if (!c.line.strDialoutPhoneNumber.empty())
            AppendRV(c, "$RV_CALLEDNUMBER", c.line.strDialoutPhoneNumber);
        else
            AppendRV(c, "$RV_CIDNUMBER", c.line.strCallerIdNbr);
    });
    step([&] { AppendRV_RvList(c, c.line.strDistinctRingRv, true); });
    step([&] {
        // This step must stay last: the copies then hold all the variables written above and
        // nothing that the script adds later.
        c.line.sRvList_AtCallStart = c.line.sRvList;
        c.line.sRvCsv_AtCallStart = c.line.sRvCsv;
        c.line.sRvXml_AtCallStart = c.line.sRvXml;
    });
}

} // namespace engine
