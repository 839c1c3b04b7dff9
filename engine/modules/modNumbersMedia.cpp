/*
 * Plays and records sound on a line and starts the external script host. A play goes from a module
 * slot through substitution to a list, whose names are resolved to files and handed to the
 * telephony control. When nothing can be played, the finished event is raised directly, so the
 * call flow does not wait for a play that never began. The line record holds the ids of the
 * running play and recording, with 0 for none, and the stop functions pass those ids on.
 */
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

// The error_code overload turns a failed lookup into false instead of an exception.
bool Exists(const std::string& designPath) {
    std::error_code ec;
    return std::filesystem::is_regular_file(hvcommon::ToFsPath(designPath), ec);
}

// A fresh id for a play or a recording; never 0 (0 stands for none).
std::int32_t NewMediaId() {
    // A tick count of 3000000 leaves the remainder 0, which is why 1 is returned in its place.
    std::int32_t id = hvcommon::Clock::TickCount() % 1000000;
    return id == 0 ? 1 : id;
}

// Empty items are kept, so "a,,b" gives three and "" gives one; PlayList skips them.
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

// Names with a drive or a leading separator are returned unchecked. The script's folder is tried
// before the system voice folder, so a script can replace a system sound of the same name. The
// last choice is returned even if no such file exists.
std::string ResolveSound(LineContext& c, const std::string& name) {
    if (name.empty() || name.find(':') != std::string::npos || name[0] == '/' || name[0] == '\\') return name;
    // A path relative to the program folder that names a file.
    if (name.find_first_of("\\/") != std::string::npos && Exists(name)) return name;
    if (c.line.iHvsIdx > 0) {
        // The folder and the name are joined directly, so sFolder has to end with its own
        // separator.
        const std::string inScript = c.e.scripts.Hvs(c.line.iHvsIdx).sFolder + name;
        if (Exists(inScript)) return inScript;
    }
    return c.line.strDirSysVoice + name;
}

// Returns 0 in every case; success and failure are told through the log and the finished event.
// The list "hello; none, bye" plays hello and bye, resolved and joined with a comma.
std::int16_t PlayList(LineContext& c, const std::string& list) {
    const std::string text = vbrt::Trim(list);
    std::string files;
    if (!text.empty() && vbrt::LCase(text) != "none") {
        for (const std::string& raw : SplitList(text)) {
            const std::string item = vbrt::Trim(raw);
            if (item.empty() || vbrt::LCase(item) == "none") continue;
            if (!files.empty()) files += ",";
            files += ResolveSound(c, item);
        }
    }
    c.e.TraceLog(3, c.lineId, "play  list [" + files + "]");
    if (files.empty()) {
        ScriptEventCode(c.e, c.lineId, ev::PLAY_FINISHED, "EV_PLAY_FINISHED");
        return 0;
    }
    const std::int32_t playId = NewMediaId();
    // Set before the start and cleared again if the start is refused, because PlayStop takes a
    // nonzero id as a play to stop.
    c.line.lPlayId = playId;
    const auto& k = c.line.strPlayActionKeys;
    const std::string result =
        c.e.zkTel1->PlayStart(c.lineId, files, playId, 0, 0, "", "", c.line.iPlayActionKeysEnabled, k[1], k[2], k[3],
                              k[4], k[5], k[6], k[7], k[8], k[9], k[10]);
    if (!result.empty()) {
        c.e.TraceLog(3, c.lineId, "play  start error=[" + result + "]");
        c.line.lPlayId = 0;
        ScriptEventCode(c.e, c.lineId, ev::PLAY_FINISHED, "EV_PLAY_FINISHED");
    } else {
        c.e.TraceLog(3, c.lineId, "play  start ok, lPlayId=" + N(playId));
    }
    return 0;
}

// A refused list counts as a finished play, so the module goes on without the sound.
std::int16_t PlayModuleSlot(LineContext& c, std::int16_t hvmIdx, int slot) {
    const auto& m = c.e.scripts.Hvm(hvmIdx);
    std::string list, why;
    if (!SubstituteSoundName(c, m.strPlayFile[static_cast<std::size_t>(slot)], list, why)) {
        c.e.TraceLog(1, c.lineId, "WARN  [" + m.Title + "] sound list refused: " + why);
        ScriptEventCode(c.e, c.lineId, ev::PLAY_FINISHED, "EV_PLAY_FINISHED");
        return 0;
    }
    return PlayList(c, list);
}

std::int16_t PlayStop(LineContext& c) {
    if (c.line.lPlayId != 0) {
        const std::string result = c.e.zkTel1->PlayStop(c.lineId, c.line.lPlayId, 0, 0, "", "");
        c.e.TraceLog(7, c.lineId, "play  stop id=" + N(c.line.lPlayId) + (result.empty() ? "" : " [" + result + "]"));
    }
    return 0;
}

// On failure the call has already been hung up when -1 comes back, so the caller must not carry on
// with the line.
std::int16_t RecordStart(LineContext& c, const std::string& file, std::int32_t beep) {
    std::string name = file;
    RvReplace(c, name);
    c.e.zkTel1->SilenceDetectSet(static_cast<std::int16_t>(c.lineId), c.line.iSilenceDetectLen,
                                 c.line.iSilenceDetectLvl);
    const std::int32_t recId = NewMediaId();
    c.line.lRecIdRunning = recId;
    // Counted from midnight, so the value starts over at 0 each day; a length computed from it has
    // to allow for that.
    c.line.lRecStartTime = static_cast<std::int32_t>(hvcommon::Clock::SecondsSinceMidnight());
    const std::string result = c.e.zkTel1->RecStart(c.lineId, name, recId, beep, 0, "", "");
    if (!result.empty()) {
        c.e.TraceLog(1, c.lineId, "rec   start error=[" + result + "] [" + name + "]");
        c.line.lRecIdRunning = 0;
        HangupCall(c, "RecSoundStart failed");
        return -1;
    }
    return 0;
}

std::int16_t RecordStop(LineContext& c) {
    c.e.zkTel1->RecStop(c.lineId, c.line.lRecIdRunning, 0, 0, "", "");
    c.line.lRecIdRunning = 0;
    return 0;
}

// An empty setting or one of the Windows script host names selects hvscript: the copy beside the
// executable if there is one, else the bare name. Another setting is used as given, apart from
// outer blanks.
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

// This builds text only; StartScriptHost does not use it and makes its own argument list.
std::string ScriptCommandText(HvEngine& e, const std::string& file, const std::string& options) {
    return e.ini.strIni_VBScript_ShellHandler + " \"" + file + "\" " + options;
}

// Returns the process id, or 0 if the start failed, with the reason in why. //T: is the script
// host's own time limit in seconds, so 30 gives //T:30.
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

// Unlike VbsQuoted, this drops line breaks instead of writing them as Chr calls, and it adds no
// outer quotes: Ann "A" becomes Ann ""A"".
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
