/*
 * Carries a call from a voicemail destination into the script and module that the settings name
 * for it. RunVmModule picks the role from the destination kind, and VmEntryModuleForLine takes the
 * delivery role. Both go through VmSystemSelect, which builds the script's path, has VmScriptLoad
 * check the script when the built-in system is chosen, and then jumps the line.
 */
#include "voicemail/modVmModules.h"

#include "dispatch/modGosub.h"
#include "dispatch/modHangup.h"
#include "line/CallFlowSupport.h"
#include <hvcommon/HvPaths.h>

namespace engine {

using callflow::Same;

std::string RunVmModule(LineContext& c, const std::string& destKind, const std::string& destParam,
                        const std::string& extra) {
    c.e.TraceLog(0, c.lineId, "      RunVmModule [" + destKind + "," + destParam + "," + extra + "]");
    std::string kind = destKind;
    // A box without an id becomes the menu, so the [VmbId] passed below is never empty. The
    // parameter "Menu" wins over the kind: "Voicemail Retrieve" with "Menu" also ends in the menu
    // role.
    if ((Same(kind, "Voicemail Box") && destParam.empty()) || Same(destParam, "Menu")) kind = "Voicemail Box Menu";
    // Timer and replay count are reset before the kind is tested, so a kind that matches no branch
    // still loses them, though the line does not jump.
    c.ClearTimer();
    c.line.iReplayCount = 0;
    const IniSettings& ini = c.e.ini;
    if (Same(kind, "Voicemail Box"))
        (void)VmSystemSelect(c, ini.strIni_Voicemail_VmScript_LeaveMsg_Script,
                             ini.strIni_Voicemail_VmScript_LeaveMsg_Module, "[VmbId]{" + destParam + "}");
    else if (Same(kind, "Voicemail Box Menu"))
        (void)VmSystemSelect(c, ini.strIni_Voicemail_VmScript_SelectVmb_Script,
                             ini.strIni_Voicemail_VmScript_SelectVmb_Module, "");
    else if (Same(kind, "Voicemail Retrieve"))
        (void)VmSystemSelect(c, ini.strIni_Voicemail_VmScript_LoginVmb_Script,
                             ini.strIni_Voicemail_VmScript_LoginVmb_Module, "");
    return "";
}

std::string VmSystemSelect(LineContext& c, const std::string& script, const std::string& module,
                           const std::string& rvList) {
    const std::string path = hvcommon::ProgramFolder() + "\\system\\vm\\" + script;
    const std::string used = c.e.settings.GetIniStringEx("Voicemail", "VmSystemUsed", "Scripted");
    // Only this value, in any case, asks for the marker check; a missing setting reads as
    // "Scripted" and jumps without it.
    if (vbrt::LCase(used) == "protected") {
        c.e.TraceLog(2, c.lineId, "voicemail used: Builtin (hvp)");
        if (!VmScriptLoad(c, path)) {
            HangupCall(c, "voicemail script is not a built-in voicemail script: " + path);
            return "";
        }
    } else {
        c.e.TraceLog(2, c.lineId, "      voicemail used: Scripted");
    }
    return NewHvsHvm_Goto(c, path, module, rvList, "", "", 0);
}

std::string VmEntryModuleForLine(LineContext& c) {
    return VmSystemSelect(c, c.e.ini.strIni_Voicemail_VmScript_VmDeliver_Script,
                          c.e.ini.strIni_Voicemail_VmScript_VmDeliver_Module, "");
}

bool VmScriptLoad(LineContext& c, const std::string& path) {
    std::int16_t idx = LoadedHvs_Find(c.e, path);
    if (idx <= 0) {
        idx = c.e.scripts.HvsScriptLoad(nullptr, path, hvcommon::kCallerEngine);
        c.e.TraceLog(1, c.lineId, "Loaded " + path + " into:" + callflow::N(idx));
    }
    if (idx <= 0) return false;
    for (std::int16_t m = c.e.scripts.Hvs(idx).iFirstHvm; m > 0; m = c.e.scripts.Hvm(m).iNextHvm) {
        const auto& mod = c.e.scripts.Hvm(m);
        // The first module with the marker title settles the answer; later modules are not looked
        // at.
        if (mod.Title == kVmMarkerTitle) return callflow::Find(mod.Txt, kVmMarkerText) > 0;
    }
    return false;
}

} // namespace engine
