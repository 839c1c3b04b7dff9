#include "startup/modScriptReload.h"
#include "voicemail/VmailLib.h"

#include <hvcommon/HvEvents.h>

#include <engine/HvEngine.h>
#include <hvcommon/HvDialogs.h>
#include <hvcommon/HvPaths.h>
#include <hvcommon/Prompts.h>
#include <hvcommon/modCommon.h>

#include <sys/stat.h>

#include "line/CallFlowSupport.h"
#include "line/ProcGuard.h"

namespace engine {

using callflow::Same;

namespace {

bool Loaded(const hvcommon::HvsRecord& s) { return s.iFree == 0 && !s.sPath.empty(); }

// True while a line's call runs the script or waits to return into it.
bool InUse(HvEngine& e, std::int16_t s) {
    if (e.iLineIdLowest < 0 || e.iLineIdHighest < 0) return false;
    for (int id = e.iLineIdLowest; id <= e.iLineIdHighest && id <= kMaxLineId; ++id) {
        LineState* line = e.lineState.Find(id) ? &e.lineState[id] : nullptr;
        if (!line) continue;
        if (line->iHvsIdx == s) return true;
        for (int f = 1; f <= line->iGosubDepth && f < GosubFrames::kSlots; ++f) {
            const GosubFrame& frame = line->GosubStack[f];
            if (frame.iCallingHvsIdx == s || frame.iReturnHvsIdx == s) return true;
        }
    }
    return false;
}

} // namespace

std::string SelectFile_Script(const std::string& startPath) {
    const std::size_t cut = startPath.find_last_of("/\\");
    const std::string folder = cut == std::string::npos ? std::string() : startPath.substr(0, cut + 1);
    struct stat st {};
    const bool known = !folder.empty() && hvcommon::StatFsPath(folder, st) && S_ISDIR(st.st_mode);
    const std::string start = known ? hvcommon::ToFsPath(folder) : hvcommon::ScriptsFolder();
    return hvcommon::FileDialog(hvcommon::ScriptOpenRequest(hvcommon::AppTitle(), start));
}

std::int16_t LoadHvsForIvrDev(HvEngine& e, const std::string& scriptFile, std::int16_t device,
                              std::int16_t askIfMissing) {
    if (callflow::StartsWith(scriptFile, "NEWEST_VOICEMAIL_MESSAGE")) return 1001;
    if (device < 1 || device > kMaxIvrDevices) return -1;
    IvrDevState& dev = e.ivrDevState[device - 1];

    std::string chosen;
    try {
        if (Same(scriptFile, "none")) {
            chosen = scriptFile;
        } else if (!scriptFile.empty() && scriptFile.find('*') == std::string::npos && callflow::IsFile(scriptFile)) {
            chosen = scriptFile;
        } else if (askIfMissing != 0) {
            chosen = SelectFile_Script(scriptFile);
            if (chosen.empty()) return 0;
            dev.strScriptFile = chosen;
        } else if (!scriptFile.empty()) {
            std::string oldName, newName;
            const std::string oldFolder = hvcommon::SplitPath(dev.strScriptLoaded, oldName);
            hvcommon::SplitPath(scriptFile, newName);
            if (oldFolder.empty() || !callflow::IsFile(oldFolder + newName)) return -1;
            chosen = oldFolder + newName;
        } else {
            return -1;
        }
    } catch (const std::exception&) {
        if (chosen.empty()) return -1;
    }

    // Compared with the file the device is to hold (the one picked, when it
    // was asked for), not with the path asked with, which is empty then.
    if (Same(dev.strScriptLoaded, chosen)) return dev.iDevHvsIdx;

    if (dev.iDevHvsIdx > 0 && dev.iDevHvsIdx <= hvcommon::ScriptStore::kMaxHvs) {
        hvcommon::HvsRecord& old = e.scripts.Hvs(dev.iDevHvsIdx);
        if (old.iLinesStartingHere > 0) --old.iLinesStartingHere;
    }
    dev.iDevHvsIdx = 0;
    dev.strScriptLoaded.clear();

    for (std::int16_t s = 1; s <= e.scripts.iMaxHvsIdx && s <= hvcommon::ScriptStore::kMaxHvs; ++s) {
        hvcommon::HvsRecord& r = e.scripts.Hvs(s);
        if (!Loaded(r) || r.iSuperseded != 0 || !Same(r.sPath, chosen)) continue;
        ++r.iLinesStartingHere;
        dev.iDevHvsIdx = s;
        dev.strScriptLoaded = r.sPath;
        return s;
    }
    if (Same(chosen, "none")) {
        dev.strScriptLoaded = "none";
        return 0;
    }
    const std::int16_t n = e.scripts.HvsScriptLoad(nullptr, chosen, hvcommon::kCallerEngine);
    if (n > 0) {
        e.scripts.Hvs(n).iLinesStartingHere = 1;
        dev.iDevHvsIdx = n;
        dev.strScriptLoaded = chosen;
        return n;
    }
    e.TraceLog(2, 0, "      Not loaded: " + scriptFile);
    return n;
}

void ReloadChangedScripts(HvEngine& e) {
    ProcGuard g("ReloadChangedScripts");
    // Each script is reloaded on its own; an error ends only its own turn.
    for (std::int16_t s = 1; s <= e.scripts.iMaxHvsIdx && s <= hvcommon::ScriptStore::kMaxHvs; ++s) {
        g.Run(
            [&] {
                hvcommon::HvsRecord& old = e.scripts.Hvs(s);
                if (!Loaded(old)) return;
                const std::string path = old.sPath;
                if (!callflow::IsFile(path)) {
                    e.TraceLog(1, 0, "load  could not find script file [" + path + "]");
                    return;
                }
                const std::string date = hvcommon::FileDateTimeText(path);
                if (Same(date, old.sFileDateTime) || old.iSuperseded != 0) return;
                const std::int16_t n = e.scripts.HvsScriptLoad(nullptr, path, hvcommon::kCallerEngine);
                if (n < 1) {
                    // The loaded copy stays in use; the file is tried again when
                    // its date changes again.
                    e.scripts.Hvs(s).sFileDateTime = date;
                    e.TraceLog(1, 0,
                               "load  reload of [" + path + "] failed (" + std::to_string(n) +
                                   "), the loaded copy stays in use");
                    return;
                }
                int count = 0;
                for (int d = 0; d < e.iLineDevicesControlled && d < kMaxIvrDevices; ++d) {
                    if (!e.ivrDevState.Find(d)) continue;
                    IvrDevState& dev = e.ivrDevState[d];
                    if (dev.iDevHvsIdx != s) continue;
                    dev.iDevHvsIdx = n;
                    ++count;
                }
                hvcommon::HvsRecord& was = e.scripts.Hvs(s);
                if (count != was.iLinesStartingHere)
                    e.TraceLogError(0,
                                    "CounterLinesStartingHere <> Hvs.iLinesStartingHere " + std::to_string(count) +
                                        "<>" + std::to_string(was.iLinesStartingHere));
                hvcommon::HvsRecord& fresh = e.scripts.Hvs(n);
                fresh.iLinesStartingHere = static_cast<std::int16_t>(count);
                e.TraceLog(1, -1, "      loaded Script Id " + std::to_string(n) + ": " + fresh.sPath);
                was.iSuperseded = 1;
                was.iLinesStartingHere = 0;
            },
            [&](const std::string& err) {
                e.TraceLog(1, 0, "ERROR ReloadChangedScripts [" + std::to_string(s) + "] " + err);
            });
    }
}

void ReloadVmBoxListIfChanged(HvEngine& e, const std::function<void(bool loading)>& caption) {
    bool loaded = false, shown = false;
    try {
        loaded = VmBoxListReloadIfChanged(e, [&] {
            if (!caption) return;
            caption(true);
            shown = true;
        });
    } catch (const std::exception&) {}
    if (shown) caption(false);
    if (loaded) e.TraceLog(1, 0, "      Loaded new voicemail configuration file (XML)");
}

void EraseReplacedScripts(HvEngine& e) {
    for (std::int16_t s = 1; s <= e.scripts.iMaxHvsIdx && s <= hvcommon::ScriptStore::kMaxHvs; ++s) {
        const hvcommon::HvsRecord& r = e.scripts.Hvs(s);
        if (r.iFree != 0 || r.iSuperseded == 0 || InUse(e, s)) continue;
        e.TraceLog(1, 0, "      Erasing Script (new loaded) Id " + std::to_string(s));
        e.scripts.HvsScriptFree(s);
    }
}

void ClockTimerScriptWork(HvEngine& e) {
    ReloadChangedScripts(e);
    hvcommon::DoEvents();
    ReloadVmBoxListIfChanged(e);
    hvcommon::DoEvents();
    EraseReplacedScripts(e);
}

} // namespace engine
