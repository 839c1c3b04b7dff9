#include "line/LineMedia.h"

#include <algorithm>

#include <engine/HvEngine.h>
#include <hvcommon/HvClock.h>
#include <vbrt/Strings.h>
#include <zktel/DzkTel.h>

#include "line/CallFlowSupport.h"
#include "line/LineCodes.h"
#include "line/ModuleRegistry.h"
#include "line/ProcGuard.h"
#include "line/modModuleText.h"
#include "line/modSoundFiles.h"

namespace engine {

using callflow::N;
using callflow::Same;

namespace {

bool OnlyBlanksAndCommas(const std::string& list) {
    return std::all_of(list.begin(), list.end(), [](char c) { return c == ' ' || c == ','; });
}

} // namespace

std::int32_t NewPlayId() {
    std::int32_t id = hvcommon::Clock::TickCount() % 1000000;
    if (id == 0) id = 1;
    return id;
}

std::int32_t PlaySoundStart(HvEngine& e, std::int32_t lineId, const std::string& listTemplate) {
    std::string list, why;
    if (e.Line(lineId) && !SubstituteSoundName(e, lineId, listTemplate, list, why)) {
        // Refused as a play the control refuses: its end comes at once.
        e.TraceLog(1, lineId, "WARN  sound list [" + listTemplate + "] refused: " + why);
        e.modules().Flow().raise(e, lineId, ev::PLAY_FINISHED, "EV_PLAY_FINISHED");
        return 0;
    }
    return PlaySubstitutedList(e, lineId, e.Line(lineId) ? list : listTemplate);
}

std::int32_t PlaySubstitutedList(HvEngine& e, std::int32_t lineId, const std::string& listIn) {
    ProcGuard g("PlaySoundStart");
    return g.Run(
        [&]() -> std::int32_t {
            LineState& line = e.lineState[lineId];
            std::string list = listIn;
            g.At();
            if (Same(list, "none") || OnlyBlanksAndCommas(list)) {
                e.modules().Flow().raise(e, lineId, ev::PLAY_FINISHED, "EV_PLAY_FINISHED");
                return 0;
            }
            g.At();
            std::replace(list.begin(), list.end(), ';', ',');
            std::string files;
            std::size_t start = 0;
            while (start <= list.size()) {
                std::size_t comma = list.find(',', start);
                if (comma == std::string::npos) comma = list.size();
                const std::string item = vbrt::Trim(list.substr(start, comma - start));
                start = comma + 1;
                if (item.empty() || Same(item, "none")) continue;
                if (!files.empty()) files += ",";
                files += FindSoundFile(e, lineId, item);
            }
            g.At();
            if (files.empty()) {
                e.modules().Flow().raise(e, lineId, ev::PLAY_FINISHED, "EV_PLAY_FINISHED");
                return 0;
            }
            g.At();
            const std::int32_t playId = NewPlayId();
            line.iWavPlayStarted = 1;
            line.lPlayId = playId;
            g.At();
            if (e.ini.iIni_Scripts_ConvertWav2VoxBeforePlay == 1) {
                e.TraceLog(5, lineId, "tw    ConvertWav2Vox " + files);
                if (e.timerLib.LineTimer.at(static_cast<std::size_t>(lineId)).eventCode == ev::TIMEOUT_REPLAYMSG) {
                    e.TraceLog(5, lineId, "      clearing timer as it was set to fire EV_TIMEOUT_REPLAYMSG");
                    e.modules().Flow().clearTimer(e, lineId);
                }
                e.zkTel1->ConvertWav2Vox(lineId, playId, files, "", 1, 0, "", "");
                return 0;
            }
            g.At();
            e.modules().Flow().clearTimer(e, lineId);
            const auto& k = line.strPlayActionKeys;
            const std::string result =
                e.zkTel1->PlayStart(lineId, files, playId, 0, 0, "", "", line.iPlayActionKeysEnabled, k[1], k[2], k[3],
                                    k[4], k[5], k[6], k[7], k[8], k[9], k[10]);
            if (!result.empty()) {
                e.TraceLog(3, lineId, "play  start error=[" + result + "]");
                e.modules().Flow().raise(e, lineId, ev::PLAY_FINISHED, "EV_PLAY_FINISHED");
            } else {
                e.TraceLog(3, lineId, "play  start ok, lPlayId=" + N(playId));
            }
            return 0;
        },
        [&](const std::string& err) -> std::int32_t {
            const std::string text = "PlaySoundStart line=" + g.LineText() + ", " + err + ":PlaySoundStart";
            const std::int32_t logLine = lineId >= 0 && lineId <= kMaxLineId ? lineId : 0;
            e.TraceLogError(logLine, text);
            if (logLine == lineId) e.modules().Flow().hangup(e, lineId, text);
            throw;
        });
}

std::int32_t PlaySoundStop(HvEngine& e, std::int32_t lineId) {
    const std::string result = e.zkTel1->PlayStop(lineId, 0, 0, 0, "", "");
    if (!result.empty())
        e.TraceLog(1, lineId, "play  PlayStop err=" + result);
    else
        e.TraceLog(7, lineId, "play  PlayStop ok");
    return 0;
}

std::int32_t RecSoundStop(HvEngine& e, std::int32_t lineId) {
    LineState& line = *e.Line(lineId);
    const std::string result = e.zkTel1->RecStop(lineId, line.lRecIdRunning, 0, 0, "", "");
    line.lRecIdRunning = 0;
    if (result.empty() || result == "0")
        e.TraceLog(6, lineId, "rec   RecSoundStop ok");
    else
        e.TraceLog(1, lineId, "rec   RecSoundStop err[" + result + "]");
    return 0;
}

} // namespace engine
