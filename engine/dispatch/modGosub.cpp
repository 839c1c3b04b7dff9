/*
 * Moves a line from one script module to another and keeps its result lists in step with the
 * script they belong to. A goto or gosub first closes or saves the lists of the script being left,
 * then selects the new script and module, and only then runs the module. A return pops a frame,
 * restores the lists and goes through the same selection and run. The steps share the line's
 * current script and module indexes, its three result lists and its gosub stack. The leaving steps
 * must come before the selection, because they read the old script from those indexes.
 */
#include "dispatch/modGosub.h"
#include "line/ProcGuard.h"

#include <optional>
#include <utility>

#include "dispatch/modResultLogs.h"
#include "dispatch/modRunModule.h"
#include "line/modResultVars.h"
#include <engine/HvEngine.h>
#include <hvcommon/modCommon.h>
#include <vbrt/Strings.h>

#include "dispatch/modHangup.h"
#include "line/CallFlowSupport.h"
#include "line/LineContext.h"
#include "line/ModuleRegistry.h"

namespace engine {

using callflow::ErrText;
using callflow::Same;

namespace {

std::string FileNamePart(const std::string& path) {
    std::string name;
    hvcommon::SplitPath(path, name);
    return name;
}

// Script indexes start at 1, so a line without a current script gives an empty path here.
std::string CurrentPath(HvEngine& e, const LineState& line) {
    return line.iHvsIdx > 0 ? e.scripts.Hvs(line.iHvsIdx).sPath : std::string();
}

std::string CurrentTitle(HvEngine& e, const LineState& line) {
    return line.iHvmIdx > 0 && line.iHvmIdx <= hvcommon::ScriptStore::kMaxHvm ? e.scripts.Hvm(line.iHvmIdx).Title
                                                                              : std::string();
}

// The first module of the script's chain with that title; 0 when none.
std::int16_t FindInChain(HvEngine& e, std::int16_t hvsIdx, const std::string& title) {
    // The chain is linked by module index and ends at the first index that is not above 0. With
    // duplicate titles the earliest in the chain wins.
    for (std::int16_t m = e.scripts.Hvs(hvsIdx).iFirstHvm; m > 0; m = e.scripts.Hvm(m).iNextHvm)
        if (Same(e.scripts.Hvm(m).Title, title)) return m;
    return 0;
}

// The list, CSV and XML forms hold results side by side, so they are reset together. Whatever the
// line gathered since the call started is dropped, so a caller that still needs it must log or
// save it first.
void RestoreCallStartLists(LineState& line) {
    line.sRvList = line.sRvList_AtCallStart;
    line.sRvCsv = line.sRvCsv_AtCallStart;
    line.sRvXml = line.sRvXml_AtCallStart;
}

} // namespace

std::int16_t LoadedHvs_Find(HvEngine& e, const std::string& path) {
    for (std::int16_t i = 1; i <= e.scripts.iMaxHvsIdx && i <= hvcommon::ScriptStore::kMaxHvs; ++i) {
        const hvcommon::HvsRecord& s = e.scripts.Hvs(i);
        // Free, superseded and pathless slots are passed over, so a changed file that was loaded
        // again is found under its newer copy.
        if (s.iFree != 0 || s.iSuperseded != 0 || s.sPath.empty()) continue;
        if (Same(s.sPath, path)) {
            e.TraceLog(3, 0, "      LoadedHvs_Find " + path + " at idx=" + std::to_string(i));
            return i;
        }
    }
    return -1;
}

std::string FindFullPathToScript_HvsOrHvp(LineContext& c, const std::string& name) {
    c.e.TraceLog(4, c.lineId, "      FindFullPathToScript_HvsOrHvp start [" + name + "]");
    // These are declared outside the guarded body so that the trace at the end can list the paths
    // tried, even after an error.
    std::string folder, other, alternative, base, baseAlternative;
    ProcGuard g("FindFullPathToScript_HvsOrHvp");
    const std::optional<std::string> found = g.Run(
        [&]() -> std::optional<std::string> {
            // Each At() records how far the procedure got, which the error trace reports as its
            // line.
            g.At();
            if (c.line.iHvsIdx > 0) folder = c.e.scripts.Hvs(c.line.iHvsIdx).sFolder;
            g.At();
            const std::string tail = vbrt::Right(name, 4);
            if (Same(tail, ".hvs"))
                other = ".hvp";
            else if (Same(tail, ".hvp"))
                other = ".hvs";
            alternative = (name.size() >= 4 ? name.substr(0, name.size() - 4) : std::string()) + other;
            g.At();
            // A name with a drive, such as "D:\x\menu.hvs", is cut to "menu.hvs" before the folder
            // is put in front; a name without a colon keeps any subfolder it has.
            base = name.find(':') != std::string::npos ? FileNamePart(name) : name;
            baseAlternative = (base.size() >= 4 ? base.substr(0, base.size() - 4) : std::string()) + other;
            // The order decides which file wins. For "menu.hvs" with the folder "C:\s\" it is
            // menu.hvs, menu.hvp, C:\s\menu.hvs, C:\s\menu.hvp.
            for (const std::string& candidate : {name, alternative, folder + base, folder + baseAlternative})
                if (callflow::IsFile(candidate)) return candidate;
            return std::nullopt;
        },
        [&](const std::string& err) -> std::optional<std::string> {
            c.e.TraceLog(1, c.lineId,
                         "ERROR FindFullPathToScript_HvsOrHvp_Error line=" + g.LineText() + ", err=" + err);
            return std::nullopt;
        });
    if (found) return *found;
    c.e.TraceLog(1, c.lineId,
                 "cannot find full path to script [" + name + "] or [" + alternative + "] or [" + folder + base +
                     "] or [" + folder + baseAlternative + "]");
    return "";
}

// Selects but does not run: the caller must run the module whose index is returned. The return
// names and the gosub flag matter only when neither the wanted module nor the start module can be
// found.
std::int16_t NewHvsHvm_SetHvsHvm(LineContext& c, std::string script, std::string module, std::string& returnScript,
                                 std::string& returnModule, std::string& rvList, std::int16_t& gosubFlag) {
    std::string path;
    // With no script named, the line stays in its current script and only the module changes.
    std::int16_t index = c.line.iHvsIdx;
    if (!script.empty()) {
        path = FindFullPathToScript_HvsOrHvp(c, script);
        if (path.empty()) {
            c.e.TraceLog(1, c.lineId, "      NewHvsHvm_SetHvsHvm could not find [" + script + "]");
            return -1;
        }
        // The call's own copy of its current script stays in use, even when a
        // newer copy of the file has been loaded meanwhile.
        if (c.line.iHvsIdx > 0 && Same(c.e.scripts.Hvs(c.line.iHvsIdx).sPath, path))
            index = c.line.iHvsIdx;
        else
            index = LoadedHvs_Find(c.e, path);
        // The file is loaded only when no usable copy is in memory, so lines that run the same
        // script can share one record.
        if (index < 1) {
            index = c.e.scripts.HvsScriptLoad(nullptr, path, hvcommon::kCallerEngine);
            c.e.TraceLog(1, c.lineId, "      loaded     [" + path + "] into:" + std::to_string(index));
        }
        c.line.iHvsIdx = index;
        if (index > 0) {
            const hvcommon::HvsRecord& s = c.e.scripts.Hvs(index);
            c.line.sScriptToRunOnHangup = s.RunAtHangup;
            AppendRV_NotSavedOnly(c, "ScriptsPath", s.sFolder);
            AppendRV_NotSavedOnly(c, "ScriptPath", s.sFolder);
        }
    }
    if (index <= 0) {
        c.e.TraceLogError(c.lineId, "Could not load script " + path);
        return -1;
    }
    const hvcommon::HvsRecord& s = c.e.scripts.Hvs(index);
    // This check also backs the last resort further down, which takes the first module of the
    // chain and needs it to exist.
    if (s.iFirstHvm < 1) {
        c.e.TraceLog(1, c.lineId, "Error: no modules in script " + script);
        return -1;
    }
    if (module.empty()) {
        c.e.TraceLog(5, c.lineId, "      StartModuleDefault=[" + s.StartModule + "]");
        module = s.StartModule;
    }
    std::int16_t chosen = FindInChain(c.e, index, module);
    if (chosen == 0) {
        c.e.TraceLog(1, c.lineId, "cl    NewHvsHvm_RunModule module not found: " + module);
        // The start module is tried before the return point, so a mistyped module title restarts
        // the script and does not send the call back.
        chosen = FindInChain(c.e, index, s.StartModule);
    }
    if (chosen == 0) {
        c.e.TraceLog(1, c.lineId, "cl    NewHvsHvm_RunModule module not found: [" + module + "]");
        if (!returnModule.empty()) {
            if (gosubFlag == 1) {
                // An empty status means that the return has done its own selection and run. The -1
                // keeps the caller from running a further module on top of it.
                if (ReturnFromCallStack(c, rvList).empty()) return -1;
            } else {
                std::string noScript, noModule;
                std::int16_t flag = 0;
                // For a goto, the return names become the new target. The names passed as the next
                // return point are empty, so this cannot nest a second time.
                const std::int16_t r =
                    NewHvsHvm_Goto_Setup(c, returnScript, returnModule, rvList, noScript, noModule, flag);
                // The inner call has already made this module current and recorded the previous
                // one, so its index goes straight to the caller to be run.
                if (r > 0) return r;
            }
        }
        chosen = FindInChain(c.e, index, s.StartModule);
        if (chosen == 0) {
            c.e.TraceLog(1, c.lineId,
                         "cl    NewHvsHvm_RunModule module not found: " + s.StartModule +
                             ", starting at lowest index module.");
            chosen = s.iFirstHvm;
        }
    }
    // The module that ran before is recorded now, as the module runner
    // would: the caller runs the chosen module, which is current from here.
    if (c.line.iHvmIdx > 0 && c.line.iHvmIdx <= hvcommon::ScriptStore::kMaxHvm && c.line.iHvmIdx != chosen) {
        const auto& old = c.e.scripts.Hvm(c.line.iHvmIdx);
        const auto& next = c.e.scripts.Hvm(chosen);
        // The script path is added only when the owner changes: leaving "Menu" in C:\s\a.hvs for a
        // module of another script records "C:\s\a.hvs|Menu", while a move inside a.hvs records
        // "Menu".
        c.line.strPreviousModule = old.iOwnerHvsIdx == next.iOwnerHvsIdx || old.iOwnerHvsIdx < 1
            ? old.Title
            : c.e.scripts.Hvs(old.iOwnerHvsIdx).sPath + "|" + old.Title;
        c.line.strPreviousModuleType = old.Type;
    }
    // Set again although a named script was stored above, because a failed attempt to reach the
    // return point may have moved the line to another script. Script and module must belong
    // together from here on.
    c.line.iHvsIdx = index;
    c.line.iHvmIdx = chosen;
    c.line.sScriptToRunOnHangup = s.RunAtHangup;
    // The caller's values are added last, when the new script and module are already current.
    AppendRV_RvList(c, rvList, true);
    return c.line.iHvmIdx;
}

std::int16_t NewHvsHvm_Goto_Setup(LineContext& c, std::string& script, std::string& module, std::string& rvList,
                                  std::string& returnScript, std::string& returnModule, std::int16_t& gosubFlag) {
    if (c.lineId < 0 || c.lineId > kMaxLineId) {
        c.e.TraceLogError(0, "invalid iLineId");
        return -1;
    }
    ProcGuard g("NewHvsHvm_Goto_Setup");
    // An error in the leaving steps is only traced; the selection below still takes place.
    g.Run(
        [&] {
            const std::string currentPath = CurrentPath(c.e, c.line);
            const std::string currentFile = FileNamePart(currentPath).substr(0, 1000);
            if (gosubFlag == 1) {
                PutStuffOnReturnCallStack(c, script, module, returnScript, returnModule);
            } else if (!script.empty() && !Same(script, currentPath) && !Same(script, currentFile)) {
                AppendRV(c, "ScriptEnd_Time", callflow::NowText());
                AppendRV(c, "ScriptEnd_Goto_Script", script);
                AppendRV(c, "ScriptEnd_Goto_Module", module);
                // The log must be written before the lists are reset, or the results of the script
                // being left would be lost. The ScriptStart entries follow the reset so that they
                // land in the new script's lists.
                WriteToLogFiles_CurrentScript(c);
                RestoreCallStartLists(c.line);
                AppendRV(c, "ScriptStart_Time", callflow::NowText());
                AppendRV(c, "ScriptStart_CalledFrom_Script", currentPath);
                AppendRV(c, "ScriptStart_CalledFrom_Module", CurrentTitle(c.e, c.line));
            }
        },
        [&](const std::string& err) {
            c.e.TraceLogError(c.lineId,
                              "in NewHvsHvm_Goto_Setup Module ScriptRunsLib on line " + g.LineText() + ", " + err);
        });
    return NewHvsHvm_SetHvsHvm(c, script, module, returnScript, returnModule, rvList, gosubFlag);
}

std::string NewHvsHvm_GotoTarget(LineContext& c, const std::string& target) {
    std::string script = target, module;
    if (const auto bar = target.find('|'); bar != std::string::npos) {
        // Trimming happens here because the split in NewHvsHvm_Goto does not trim: "sales.hvs |
        // Main" becomes "sales.hvs" and "Main". The script part then holds no bar, so that later
        // split leaves both alone.
        script = vbrt::Trim(target.substr(0, bar));
        module = vbrt::Trim(target.substr(bar + 1));
    }
    return NewHvsHvm_Goto(c, script, module, "", "", "", 0);
}

std::string NewHvsHvm_Goto(LineContext& c, std::string script, std::string module, std::string rvList,
                           std::string returnScript, std::string returnModule, std::int16_t gosubFlag) {
    std::string status;
    ProcGuard g("NewHvsHvm_Goto");
    return g.Run(
        [&]() -> std::string {
            c.e.TraceLog(3, c.lineId,
                         "tr    NewHvsHvm_Goto (" + script + "," + module + "," + rvList + "," + returnScript + "," +
                             returnModule + "," + std::to_string(gosubFlag) + ")");
            g.At();
            // A registered entry may take the goto over. This is asked before anything on the line
            // has changed, and the status is then the whole answer.
            if (c.e.modules().TakeEntry(EntryPoint::GotoTarget, c, script, "", status)) return status;
            g.At();
            // A bar in the script text overrides the separate module argument: "a.hvs|Main" runs
            // Main whatever module was passed. The return script is split in the same way.
            if (const auto bar = script.find('|'); bar != std::string::npos) {
                module = script.substr(bar + 1);
                script = script.substr(0, bar);
            }
            if (const auto bar = returnScript.find('|'); bar != std::string::npos) {
                returnModule = returnScript.substr(bar + 1);
                returnScript = returnScript.substr(0, bar);
            }
            g.At();
            const std::int16_t r =
                NewHvsHvm_Goto_Setup(c, script, module, rvList, returnScript, returnModule, gosubFlag);
            if (r == -1) return "Error: NewHvsHvm_Goto_Setup failed";
            g.At();
            // The module is run only if the selected index is also the line's current one; a
            // mismatch is reported and nothing runs.
            if (r == c.line.iHvmIdx) {
                if (RunModule(c, c.line.iHvmIdx, "", "") != 0)
                    return "error running Hvm(" + std::to_string(c.line.iHvmIdx) + ")";
                c.e.TraceLog(2, c.lineId, "tr    NewHvsHvm_Goto end");
                return "";
            }
            status = "iHvmIdxToRun% <> LineState(iLineId).iHvmIdx";
            c.e.TraceLogError(c.lineId, status);
            return status;
        },
        [&](const std::string& err) -> std::string {
            c.e.TraceLogError(c.lineId, "in NewHvsHvm_Goto Module ScriptRunsLib on line " + g.LineText() + ", " + err);
            return status;
        });
}

// Works on the script that is still current, so it must run before the new one is selected. The
// return script is rewritten in place to the path stored in the frame, and the caller carries that
// path on into the selection.
std::string PutStuffOnReturnCallStack(LineContext& c, const std::string& gosubScript, const std::string& gosubModule,
                                      std::string& returnScript, std::string& returnModule) {
    ProcGuard g("PutStuffOnReturnCallStack");
    return g.Run(
        [&]() -> std::string {
            c.e.TraceLog(3, c.lineId,
                         "      PutStuffOnReturnCallStack(" + gosubScript + "," + gosubModule + "," + returnScript +
                             "," + returnModule + ")");
            g.At();
            // The depth is raised before the slot is used, so frames lie in slots 1 to 100. At
            // depth 99 a push still fits into slot 100; at depth 100 it is refused and the call is
            // hung up.
            if (c.line.iGosubDepth >= kGosubMaxDepth) {
                const std::string text = "Gosub stack exceeded " + std::to_string(kGosubMaxDepth);
                c.e.TraceLogError(c.lineId, text);
                HangupCall(c, text);
                return text;
            }
            g.At();
            const std::string currentPath = CurrentPath(c.e, c.line);
            const std::string currentFile = FileNamePart(currentPath);
            g.At();
            ++c.line.iGosubDepth;
            c.e.TraceLog(5, c.lineId, "stack idx=" + std::to_string(c.line.iGosubDepth));
            GosubFrame& f = c.line.GosubStack[c.line.iGosubDepth];
            // Each push starts from an empty frame: nothing of an earlier use of
            // the slot (this call's or an earlier call's) can come back.
            f = GosubFrame{};
            g.At();
            f.iCallingHvsIdx = c.line.iHvsIdx;
            f.strCallingHvsPath = currentPath;
            f.iCallingHvmIdx = c.line.iHvmIdx;
            f.strCallingHvmTitle = CurrentTitle(c.e, c.line);
            g.At();
            if (!returnScript.empty()) {
                // A return script without a drive is taken relative to the current script's
                // folder: "b.hvs" with the folder "C:\s" becomes "C:\s\b.hvs".
                if (returnScript.find(':') == std::string::npos) {
                    std::string folder =
                        c.line.iHvsIdx > 0 ? vbrt::Trim(c.e.scripts.Hvs(c.line.iHvsIdx).sFolder) : std::string();
                    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += "\\";
                    returnScript = folder + returnScript;
                }
                f.strReturnHvsPath = returnScript;
                // The index is filled in only for a return to the current script. For another
                // script it stays as in the empty frame, and the return finds that script by its
                // path.
                if (Same(returnScript, currentPath)) f.iReturnHvsIdx = c.line.iHvsIdx;
            } else {
                // Without a return script the call comes back to the script that made the gosub.
                f.strReturnHvsPath = currentPath;
                f.iReturnHvsIdx = c.line.iHvsIdx;
                returnScript = currentPath;
            }
            g.At();
            f.strReturnHvmTitle = returnModule;
            g.At();
            // A gosub inside the same script skips this block: the lists simply go on growing, and
            // the return sees the same script index and leaves them alone.
            if (!gosubScript.empty() && !Same(gosubScript, currentPath) && !Same(gosubScript, currentFile)) {
                // A return to a third script means the current one is finished, so its results are
                // logged now. Otherwise it will be resumed, and its lists are kept in the frame
                // until then.
                if (!returnScript.empty() && !Same(returnScript, currentPath)) {
                    AppendRV(c, "ScriptEnd_Time", callflow::NowText());
                    AppendRV(c, "ScriptEnd_Gosub_Script", gosubScript);
                    AppendRV(c, "ScriptEnd_Gosub_Module", gosubModule);
                    WriteToLogFiles_CurrentScript(c);
                } else {
                    f.sRvList = c.line.sRvList;
                    f.sRvCsv = c.line.sRvCsv;
                    f.sRvXml = c.line.sRvXml;
                }
                RestoreCallStartLists(c.line);
                AppendRV(c, "ScriptStart_Time", callflow::NowText());
                AppendRV(c, "ScriptStart_CalledFrom_Script", currentPath);
                AppendRV(c, "ScriptStart_CalledFrom_Module", CurrentTitle(c.e, c.line));
            }
            return "";
        },
        [&](const std::string& err) -> std::string {
            c.e.TraceLogError(c.lineId,
                              "in PutStuffOnReturnCallStack Module ScriptRunsLib on line " + g.LineText() + ", " + err);
            return "";
        });
}

std::string ReturnFromCallStack(LineContext& c, std::string& rvList) {
    if (c.line.iGosubDepth <= 0) {
        const std::string status = "Error: Cannot return, stack empty";
        HangupCall(c, "scr   return from [" + CurrentTitle(c.e, c.line) + "] failed - stack empty.");
        return status;
    }
    // The depth is lowered and the frame taken out before anything runs, because the module run
    // below may itself push a gosub into this very slot.
    const int top = c.line.iGosubDepth;
    --c.line.iGosubDepth;
    c.e.TraceLog(5, c.lineId, "stack idx=" + std::to_string(c.line.iGosubDepth));
    // Take the frame and empty its slot.
    const GosubFrame f = std::exchange(c.line.GosubStack[top], GosubFrame{});
    // Logging and list changes are needed only when the return leaves the current script; this
    // must be tested before the selection changes the index.
    if (f.iReturnHvsIdx != c.line.iHvsIdx) {
        AppendRV(c, "ScriptEnd_Time", callflow::NowText());
        AppendRV(c, "ScriptEnd_ReturnDest_Script", f.strReturnHvsPath);
        AppendRV(c, "ScriptEnd_ReturnDest_Module", f.strReturnHvmTitle);
        WriteToLogFiles_CurrentScript(c);
        // An index above 0 marks a return to the script that made the gosub, whose lists were
        // saved if the gosub went to another script.
        if (f.iReturnHvsIdx > 0) {
            c.line.sRvList = f.sRvList;
            c.line.sRvCsv = f.sRvCsv;
            c.line.sRvXml = f.sRvXml;
        } else {
            // A return point in a third script: its lists were not saved by
            // the push; that script starts again from the call's start.
            RestoreCallStartLists(c.line);
        }
        // Added after the lists are put back, since restoring them would overwrite it.
        AppendRV_RvList(c, rvList, true);
    }
    std::string noScript, noModule, noList;
    std::int16_t flag = 0;
    std::string status;
    // The return names are empty, so a return module that is missing falls back to the start
    // module and does not set off another return. The list is empty because the values were added
    // above.
    if (NewHvsHvm_SetHvsHvm(c, f.strReturnHvsPath, f.strReturnHvmTitle, noScript, noModule, noList, flag) >= 0) {
        if (RunModule(c, c.line.iHvmIdx, "", "") != 0)
            status = "error running Hvm(" + std::to_string(c.line.iHvmIdx) + ")";
    }
    return status;
}

} // namespace engine
