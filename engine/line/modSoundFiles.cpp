#include "line/modSoundFiles.h"
#include "line/ProcGuard.h"

#include <exception>
#include <vector>

#include <engine/HvEngine.h>
#include <hvcommon/HvPaths.h>
#include <hvcommon/modCommon.h>

#include "line/CallFlowSupport.h"

namespace engine {

using callflow::ErrText;

namespace {

// The first candidate that names an ordinary file, by its index, -1 for
// none; a search that fails counts as not found. The candidates are looked up
// together, so that those in one folder share its listing.
int FirstFoundFile(const std::vector<std::string>& candidates) {
    try {
        return hvcommon::FirstFile(candidates);
    } catch (const std::exception&) {
        return -1;
    }
}

std::string FilePart(const std::string& path) {
    std::string file;
    hvcommon::SplitPath(path, file);
    return file;
}

// The folder of the line's script, or of the script loaded for its device
// when the line has none; raises an error when there is neither.
std::string ScriptFolder(HvEngine& e, const LineState& line) {
    std::int16_t hvs = line.iHvsIdx;
    if (hvs <= 0) {
        if (line.iIvrDev < 1 || line.iIvrDev > kMaxIvrDevices) throw vbrt::VbError(vbrt::errSubscript);
        hvs = e.ivrDevState[line.iIvrDev - 1].iDevHvsIdx;
    }
    return e.scripts.Hvs(hvs).sFolder; // a script index of 0 or below raises error 9
}

} // namespace

std::string FindSoundFile_InDirs(HvEngine& e, std::int32_t lineId, std::string name) {
    LineState* line = e.Line(lineId);
    const std::string quoted = name; // the traces quote the name as given
    ProcGuard g("FindSoundFile_InDirs");
    return g.Run(
        [&]() -> std::string {
            if (!line) throw vbrt::VbError(vbrt::errSubscript);
            if (name.empty()) {
                e.TraceLog(1, lineId, "      File not found (empty string)");
                return "";
            }
            g.At();
            const std::string dnis = vbrt::Trim(line->strCallerIdDnis);
            const bool withVariant = !line->strCallerIdDnis.empty();
            std::string variant;
            if (withVariant) {
                // The name less its last four characters (its extension), "_",
                // the dialled number, the four characters again. A name too short
                // for that cannot have a variant.
                if (name.size() < 4) throw vbrt::VbError(vbrt::errInvalidCall);
                variant = name.substr(0, name.size() - 4) + "_" + dnis + name.substr(name.size() - 4);
            }
            g.At();
            const int given = FirstFoundFile({name, variant});
            if (given >= 0) return given == 0 ? name : variant;
            g.At();
            const std::string folder = ScriptFolder(e, *line);
            g.At();
            const std::string namePart = FilePart(name);
            const std::string variantPart = withVariant ? FilePart(variant) : std::string();
            const std::vector<std::string> candidates = {
                folder + name,
                withVariant ? folder + variant : std::string(),
                folder + namePart,
                withVariant ? folder + variantPart : std::string(),
                folder + "voice\\" + namePart,
                withVariant ? folder + "voice\\" + variantPart : std::string(),
                line->strDirSysVoice + namePart,
                withVariant ? line->strDirSysVoice + variantPart : std::string(),
            };
            g.At();
            const int found = FirstFoundFile(candidates);
            return found >= 0 ? candidates[static_cast<std::size_t>(found)] : std::string();
        },
        [&](const std::string& err) -> std::string {
            e.TraceLog(1, lineId,
                       "      File not found (line=" + g.LineText() + ", err=" + err + ") [" + quoted +
                           "], DirSysVoice=[" + (line ? line->strDirSysVoice : std::string()) + "]");
            return "";
        });
}

std::string FindSoundFile(HvEngine& e, std::int32_t lineId, std::string name) {
    std::string result;
    ProcGuard g("FindSoundFile");
    // Each part ends on its own at an error; the next part still runs.
    const auto guarded = [&](auto&& body) {
        g.Run(body, [&](const std::string& err) {
            e.TraceLogError(lineId > kMaxLineId || lineId < 0 ? 0 : lineId,
                            "in FindSoundFile Module ScriptRunsLib on line " + g.LineText() + ", " + err);
            result.clear();
        });
    };
    guarded([&] {
        if (!e.Line(lineId)) throw vbrt::VbError(vbrt::errSubscript);
        result = FindSoundFile_InDirs(e, lineId, name);
    });
    if (!result.empty()) return result;
    g.At();
    // The .vox name replaces the last three characters blindly.
    const std::string vox = name.size() > 3 ? name.substr(0, name.size() - 3) + "vox" : name + ".vox";
    guarded([&] {
        if (!e.Line(lineId)) throw vbrt::VbError(vbrt::errSubscript);
        result = FindSoundFile_InDirs(e, lineId, vox);
        if (!result.empty()) e.TraceLog(1, lineId, "      vox format exists [" + result + "]");
    });
    if (!result.empty()) return result;
    g.At();
    guarded([&] {
        LineState* line = e.Line(lineId);
        if (!line) throw vbrt::VbError(vbrt::errSubscript);
        e.TraceLog(1, lineId,
                   "      File not found [" + name + "], DirSysVoice=[" + line->strDirSysVoice +
                       "] (vox tried as well)");
        result = line->strDirSysVoice + "SoundFileNotFound.wav";
    });
    return result;
}

} // namespace engine
