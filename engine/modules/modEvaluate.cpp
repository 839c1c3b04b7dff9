// The Evaluate module: an expression evaluated by the engine's script
// control, always in its safe subset (no objects, so no files or processes),
// whatever the settings say; its result stored as result variables and the
// path whose trigger is the result, else True or False by its truth.
#include <algorithm>

#include "dispatch/modPaths.h"
#include "dispatch/modRunModule.h"
#include "line/ProcGuard.h"
#include "line/modModuleText.h"
#include "line/modResultVars.h"
#include "line/modRvReplace.h"
#include <engine/HvEngine.h>
#include <vbrt/Convert.h>
#include <vbscript/ScriptControl.h>

#include "line/CallFlowSupport.h"

#include "line/LineCodes.h"
#include "line/LineContext.h"
#include "modules/BuiltInModules.h"

namespace engine {

using callflow::N;

namespace {

// True or false by the result's text: the word True, or a number other
// than 0; anything else (empty, "0", an error text, other words) is false.
bool ReadsAsTrue(const std::string& r) {
    if (callflow::Same(r, "True")) return true;
    if (r.empty() || callflow::Same(r, "False") || callflow::StartsWith(r, "error")) return false;
    if (!vbrt::IsNumeric(r)) return false;
    return vbrt::CDbl(r) != 0.0;
}

// Replaces an entry of the same name (any case) in the global list, or adds it.
void SetGlobalRv(std::string& list, const std::string& name, const std::string& value) {
    const std::string head = "[" + name + "]{";
    for (std::int32_t p = callflow::Find(list, head); p > 0; p = callflow::Find(list, head)) {
        const std::size_t close = list.find('}', static_cast<std::size_t>(p - 1) + head.size());
        list.erase(static_cast<std::size_t>(p - 1),
                   close == std::string::npos ? std::string::npos : close - (p - 1) + 1);
    }
    list += head + EscapeLookupValue(value) + "}";
}

// The engine's one script control, made when it is first needed.
vbscript::ScriptControl& ScriptControlOf(HvEngine& e) {
    if (!e.ScriptControl1) e.ScriptControl1 = std::make_unique<vbscript::ScriptControl>();
    return *e.ScriptControl1;
}

} // namespace

void StartModule_Evaluate(LineContext& c, std::int16_t hvmIdx) {
    const hvcommon::HvmRecord& m = c.e.scripts.Hvm(hvmIdx);
    const std::string title = m.Title;
    c.ShowStatus("[" + title + "] Evaluate [" + m.strPlayFile[1] + "]");
    // x: the expression as substituted, for the results; v: what is
    // evaluated, where every value is a string or a number, never code.
    std::string x;
    std::string v = SubstituteIntoVbScript(c, m.strPlayFile[1], &x);
    std::string r;
    ProcGuard g("StartModule_Evaluate");
    g.Run(
        [&] {
            v = vbrt::Trim(v);
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = "Cstr(" + v + ")";
            for (const char* token : {"$RV_CIDNAME", "$RV_CALLEDNUMBER", "$RV_DNIS"})
                ReplaceAllInString(v, token, std::string("Cstr(") + token + ")");
            v.erase(std::remove(v.begin(), v.end(), '$'), v.end());
            vbscript::ScriptControl& sc = ScriptControlOf(c.e);
            sc.SetLanguage("VBScript");
            if (!c.e.ini.bIni_VBScript_UseSafeSubset)
                c.e.TraceLog(8, c.lineId, "      eval in the safe subset (UseSafeSubset=False is not honoured)");
            sc.SetUseSafeSubset(true);
            c.e.TraceLog(2, c.lineId, "      eval[" + v + "]");
            const vbscript::Variant value = sc.Eval(v);
            if (sc.Error().Number != 0) {
                c.e.TraceLog(1, c.lineId, "Error: " + N(sc.Error().Number));
                sc.Error().Clear();
            } else {
                try {
                    r = vbscript::ToString(value);
                } catch (const std::exception&) {
                    r.clear(); // Null or an object has no text
                }
            }
            sc.Reset();
        },
        [&](const std::string& err) {
            c.e.TraceLogError(c.lineId, "Could not create ScriptControl object " + err);
            r = "Could not create ScriptControl object";
        });
    if (r.empty()) r = x;
    auto store = [&](const std::string& name, const std::string& value) {
        if (m.ExprStoreRV == 0)
            AppendRV_NotSavedOnly(c, name, value);
        else
            c.StoreResult(name, value);
    };
    store(title + "_Input", x);
    store(title, r);
    if (!m.ExprNewRV.empty()) {
        std::string n = m.ExprNewRV;
        RvReplace(c, n);
        if (m.ExprStoreInGlobalRV != 0) SetGlobalRv(c.e.ini.sGlobalRvList, n, r);
        store(n, r);
        c.e.TraceLog(3, c.lineId, "      Eval Expr result:[" + r + "] stored in $RV[" + n + "]");
    } else {
        c.e.TraceLog(3, c.lineId, "      Eval Expr result:[" + r + "]");
    }
    std::string p = r, word, dest;
    std::int16_t next = FindNextHvm_TriggerString(c, r, word, dest);
    if (next == -1) {
        c.e.TraceLog(8, c.lineId, "      matching path not found");
        const bool truth = ReadsAsTrue(r);
        p = truth ? "True" : "False";
        next = FindNextHvm_SuccessFail(c, truth ? 1 : 0, word, dest);
    }
    if (next < 1) {
        c.Hangup("No path (" + p + ") to next module defined.");
        return;
    }
    c.e.TraceLog(8, c.lineId, "      matching path was found");
    RunModule(c, next, word, dest);
}

ModuleType EvaluateModuleType() {
    return {.name = hvcommon::ModuleTypeName(hvcommon::ModuleKind::Evaluate),
            .frame = ModuleFrame::Immediate,
            .start = StartModule_Evaluate};
}

} // namespace engine
