#include "voicemail/modVmModules.h"

#include "dispatch/modGosub.h"
#include "dispatch/modHangup.h"
#include "dispatch/modTimers.h"
#include "line/CallFlowSupport.h"
#include <hvcommon/HvPaths.h>

namespace engine {

using callflow::Same;

std::string RunVmModule(HvEngine& e, std::int32_t lineId, const std::string& destKind, const std::string& destParam,
                        const std::string& extra) {
    e.TraceLog(0, lineId, "      RunVmModule [" + destKind + "," + destParam + "," + extra + "]");
    std::string kind = destKind;
    if ((Same(kind, "Voicemail Box") && destParam.empty()) || Same(destParam, "Menu")) kind = "Voicemail Box Menu";
    TimerClear(e, lineId, false);
    e.lineState[lineId].iReplayCount = 0;
    const IniSettings& ini = e.ini;
    if (Same(kind, "Voicemail Box"))
        (void)VmSystemSelect(e, lineId, ini.strIni_Voicemail_VmScript_LeaveMsg_Script,
                             ini.strIni_Voicemail_VmScript_LeaveMsg_Module, "[VmbId]{" + destParam + "}");
    else if (Same(kind, "Voicemail Box Menu"))
        (void)VmSystemSelect(e, lineId, ini.strIni_Voicemail_VmScript_SelectVmb_Script,
                             ini.strIni_Voicemail_VmScript_SelectVmb_Module, "");
    else if (Same(kind, "Voicemail Retrieve"))
        (void)VmSystemSelect(e, lineId, ini.strIni_Voicemail_VmScript_LoginVmb_Script,
                             ini.strIni_Voicemail_VmScript_LoginVmb_Module, "");
    return "";
}

std::string VmSystemSelect(HvEngine& e, std::int32_t lineId, const std::string& script, const std::string& module,
                           const std::string& rvList) {
    const std::string path = hvcommon::ProgramFolder() + "\\system\\vm\\" + script;
    const std::string used = e.settings.GetIniStringEx("Voicemail", "VmSystemUsed", "Scripted");
    if (vbrt::LCase(used) == "protected") {
        e.TraceLog(2, lineId, "voicemail used: Builtin (hvp)");
        if (!VmScriptLoad(e, lineId, path)) {
            HangupCall(e, lineId, "voicemail script is not a built-in voicemail script: " + path);
            return "";
        }
    } else {
        e.TraceLog(2, lineId, "      voicemail used: Scripted");
    }
    return NewHvsHvm_Goto(e, lineId, path, module, rvList, "", "", 0);
}

std::string VmEntryModuleForLine(HvEngine& e, std::int32_t lineId) {
    return VmSystemSelect(e, lineId, e.ini.strIni_Voicemail_VmScript_VmDeliver_Script,
                          e.ini.strIni_Voicemail_VmScript_VmDeliver_Module, "");
}

bool VmScriptLoad(HvEngine& e, std::int32_t lineId, const std::string& path) {
    std::int16_t idx = LoadedHvs_Find(e, path);
    if (idx <= 0) {
        idx = e.scripts.HvsScriptLoad(nullptr, path, hvcommon::kCallerEngine);
        e.TraceLog(1, lineId, "Loaded " + path + " into:" + callflow::N(idx));
    }
    if (idx <= 0) return false;
    for (std::int16_t m = e.scripts.Hvs(idx).iFirstHvm; m > 0; m = e.scripts.Hvm(m).iNextHvm) {
        const auto& mod = e.scripts.Hvm(m);
        if (mod.Title == kVmMarkerTitle) return callflow::Find(mod.Txt, kVmMarkerText) > 0;
    }
    return false;
}

} // namespace engine
