#include "modules/NumbersMedia.h"

#include <filesystem>
#include <vector>

#include "dispatch/modHangup.h"
#include "dispatch/modScriptEventCode.h"
#include "line/CallFlowSupport.h"
#include "line/LineCodes.h"
#include "line/modModuleText.h"
#include "line/modRvReplace.h"
#include <engine/HvEngine.h>
#include <hvcommon/HvClock.h>
#include <hvcommon/HvPaths.h>
#include <hvwin/Process.h>
#include <vbrt/Strings.h>
#include <zktel/DzkTel.h>

namespace engine {

using callflow::N;

namespace numbers {

namespace {

bool Exists(const std::string& designPath) {
    std::error_code ec;
    return std::filesystem::is_regular_file(hvcommon::ToFsPath(designPath), ec);
}

// A fresh id for a play or a recording; never 0 (0 stands for none).
std::int32_t NewMediaId() {
    std::int32_t id = hvcommon::Clock::TickCount() % 1000000;
    return id == 0 ? 1 : id;
}

std::vector<std::string> SplitList(const std::string& list) {
    std::vector<std::string> out;
    std::string item;
    for (char c : list) {
        if (c == ',' || c == ';') {
            out.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    out.push_back(item);
    return out;
}

} // namespace

std::string ResolveSound(HvEngine& e, std::int32_t lineId, const std::string& name) {
    if (name.empty() || name.find(':') != std::string::npos || name[0] == '/' || name[0] == '\\') return name;
    // A path relative to the program folder that names a file.
    if (name.find_first_of("\\/") != std::string::npos && Exists(name)) return name;
    LineState& line = e.lineState[lineId];
    if (line.iHvsIdx > 0) {
        const std::string inScript = e.scripts.Hvs(line.iHvsIdx).sFolder + name;
        if (Exists(inScript)) return inScript;
    }
    return line.strDirSysVoice + name;
}

std::int16_t PlayList(HvEngine& e, std::int32_t lineId, const std::string& list) {
    const std::string text = vbrt::Trim(list);
    std::string files;
    if (!text.empty() && vbrt::LCase(text) != "none") {
        for (const std::string& raw : SplitList(text)) {
            const std::string item = vbrt::Trim(raw);
            if (item.empty() || vbrt::LCase(item) == "none") continue;
            if (!files.empty()) files += ",";
            files += ResolveSound(e, lineId, item);
        }
    }
    e.TraceLog(3, lineId, "play  list [" + files + "]");
    if (files.empty()) {
        ScriptEventCode(e, lineId, ev::PLAY_FINISHED, "EV_PLAY_FINISHED");
        return 0;
    }
    LineState& line = e.lineState[lineId];
    const std::int32_t playId = NewMediaId();
    line.lPlayId = playId;
    const auto& k = line.strPlayActionKeys;
    const std::string result = e.zkTel1->PlayStart(lineId, files, playId, 0, 0, "", "", line.iPlayActionKeysEnabled,
                                                   k[1], k[2], k[3], k[4], k[5], k[6], k[7], k[8], k[9], k[10]);
    if (!result.empty()) {
        e.TraceLog(3, lineId, "play  start error=[" + result + "]");
        line.lPlayId = 0;
        ScriptEventCode(e, lineId, ev::PLAY_FINISHED, "EV_PLAY_FINISHED");
    } else {
        e.TraceLog(3, lineId, "play  start ok, lPlayId=" + N(playId));
    }
    return 0;
}

std::int16_t PlayModuleSlot(HvEngine& e, std::int32_t lineId, std::int16_t hvmIdx, int slot) {
    const auto& m = e.scripts.Hvm(hvmIdx);
    std::string list, why;
    if (!SubstituteSoundName(e, lineId, m.strPlayFile[static_cast<std::size_t>(slot)], list, why)) {
        e.TraceLog(1, lineId, "WARN  [" + m.Title + "] sound list refused: " + why);
        ScriptEventCode(e, lineId, ev::PLAY_FINISHED, "EV_PLAY_FINISHED");
        return 0;
    }
    return PlayList(e, lineId, list);
}

std::int16_t PlayStop(HvEngine& e, std::int32_t lineId) {
    LineState& line = e.lineState[lineId];
    if (line.lPlayId != 0) {
        const std::string result = e.zkTel1->PlayStop(lineId, line.lPlayId, 0, 0, "", "");
        e.TraceLog(7, lineId, "play  stop id=" + N(line.lPlayId) + (result.empty() ? "" : " [" + result + "]"));
    }
    return 0;
}

std::int16_t RecordStart(HvEngine& e, std::int32_t lineId, const std::string& file, std::int32_t beep) {
    std::string name = file;
    RvReplace(e, lineId, name);
    LineState& line = e.lineState[lineId];
    e.zkTel1->SilenceDetectSet(static_cast<std::int16_t>(lineId), line.iSilenceDetectLen, line.iSilenceDetectLvl);
    const std::int32_t recId = NewMediaId();
    line.lRecIdRunning = recId;
    line.lRecStartTime = static_cast<std::int32_t>(hvcommon::Clock::SecondsSinceMidnight());
    const std::string result = e.zkTel1->RecStart(lineId, name, recId, beep, 0, "", "");
    if (!result.empty()) {
        e.TraceLog(1, lineId, "rec   start error=[" + result + "] [" + name + "]");
        line.lRecIdRunning = 0;
        HangupCall(e, lineId, "RecSoundStart failed");
        return -1;
    }
    return 0;
}

std::int16_t RecordStop(HvEngine& e, std::int32_t lineId) {
    LineState& line = e.lineState[lineId];
    e.zkTel1->RecStop(lineId, line.lRecIdRunning, 0, 0, "", "");
    line.lRecIdRunning = 0;
    return 0;
}

std::string ScriptHostProgram(const std::string& shellHandler) {
    const std::string lower = vbrt::LCase(vbrt::Trim(shellHandler));
    if (lower.empty() || lower == "wscript" || lower == "cscript" || lower == "wscript.exe" || lower == "cscript.exe") {
        const std::filesystem::path beside =
            std::filesystem::path(hvcommon::ExecutablePath()).parent_path() / "hvscript";
        std::error_code ec;
        if (std::filesystem::is_regular_file(beside, ec)) return beside.string();
        return "hvscript";
    }
    return vbrt::Trim(shellHandler);
}

std::string ScriptCommandText(HvEngine& e, const std::string& file, const std::string& options) {
    return e.ini.strIni_VBScript_ShellHandler + " \"" + file + "\" " + options;
}

int StartScriptHost(HvEngine& e, const std::string& file, int timeoutSeconds, std::string& why) {
    const std::vector<std::string> argv = {ScriptHostProgram(e.ini.strIni_VBScript_ShellHandler),
                                           hvcommon::ToFsPath(file), "//I", "//T:" + N(timeoutSeconds)};
    const auto pid = hvwin::StartProcess(argv, hvwin::kHide, {});
    why = pid.error();
    return pid.value_or(0);
}

std::string WithoutControlCharacters(const std::string& text) {
    std::string out;
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 32 && c != 127) out += c;
    return out;
}

std::string VbsStringEscaped(const std::string& text) {
    std::string out;
    for (char c : WithoutControlCharacters(text)) {
        out += c;
        if (c == '"') out += '"';
    }
    return out;
}

} // namespace numbers

} // namespace engine
