/*
 * Turns a list of sound names into one play on the telephony control, and stops plays and
 * recordings. A list is first substituted, then split and resolved to files, and the new play id
 * is put in the line's record before the control is called. Where a list is refused or empty, or
 * the control reports a start error, PLAY_FINISHED is raised here, so that the call flow gets its
 * end of play although no sound was started. Errors from the two stops are traced and not passed
 * on to the caller.
 */
#include "line/LineMedia.h"

#include <algorithm>

#include <engine/HvEngine.h>
#include <hvcommon/HvClock.h>
#include <vbrt/Strings.h>
#include <zktel/DzkTel.h>

#include "line/CallFlowSupport.h"
#include "line/LineCodes.h"
#include "line/LineContext.h"
#include "line/ModuleRegistry.h"
#include "line/ProcGuard.h"
#include "line/modModuleText.h"
#include "line/modSoundFiles.h"

namespace engine {

using callflow::N;
using callflow::Same;

namespace {

// Also true for an empty list, as all_of is true for an empty range. Semicolons are not counted
// here: a list of ";" alone passes this test and ends up with no files after the split.
bool OnlyBlanksAndCommas(const std::string& list) {
    return std::all_of(list.begin(), list.end(), [](char c) { return c == ' ' || c == ','; });
}

} // namespace

std::int32_t NewPlayId() {
    // A tick count of 3000000 gives 0 and so becomes 1; 3000001 gives 1 as well, so an id is not
    // unique over time.
    std::int32_t id = hvcommon::Clock::TickCount() % 1000000;
    if (id == 0) id = 1;
    return id;
}

std::int32_t PlaySoundStart(LineContext& c, const std::string& listTemplate) {
    std::string list, why;
    if (!SubstituteSoundName(c, listTemplate, list, why)) {
        // Refused as a play the control refuses: its end comes at once.
        c.e.TraceLog(1, c.lineId, "WARN  sound list [" + listTemplate + "] refused: " + why);
        c.e.modules().Flow().raise(c.e, c.lineId, ev::PLAY_FINISHED, "EV_PLAY_FINISHED");
        return 0;
    }
    return PlaySubstitutedList(c, list);
}

std::int32_t PlaySubstitutedList(LineContext& c, const std::string& listIn) {
    ProcGuard g("PlaySoundStart");
    return g.Run(
        [&]() -> std::int32_t {
            std::string list = listIn;
            g.At();
            if (Same(list, "none") || OnlyBlanksAndCommas(list)) {
                c.e.modules().Flow().raise(c.e, c.lineId, ev::PLAY_FINISHED, "EV_PLAY_FINISHED");
                return 0;
            }
            g.At();
            // With one separator left, "a; none,,b" splits into "a", "none", "" and "b", and only
            // the files of a and b are joined.
            std::replace(list.begin(), list.end(), ';', ',');
            std::string files;
            std::size_t start = 0;
            // The last item has no comma after it, so the end of the list stands in for one; start
            // then becomes size + 1 and ends the loop. A trailing comma only adds an empty item,
            // which is skipped.
            while (start <= list.size()) {
                std::size_t comma = list.find(',', start);
                if (comma == std::string::npos) comma = list.size();
                const std::string item = vbrt::Trim(list.substr(start, comma - start));
                start = comma + 1;
                if (item.empty() || Same(item, "none")) continue;
                if (!files.empty()) files += ",";
                files += FindSoundFile(c.e, c.lineId, item);
            }
            g.At();
            if (files.empty()) {
                c.e.modules().Flow().raise(c.e, c.lineId, ev::PLAY_FINISHED, "EV_PLAY_FINISHED");
                return 0;
            }
            g.At();
            const std::int32_t playId = NewPlayId();
            c.line.iWavPlayStarted = 1;
            c.line.lPlayId = playId;
            g.At();
            if (c.e.ini.iIni_Scripts_ConvertWav2VoxBeforePlay == 1) {
                c.e.TraceLog(5, c.lineId, "tw    ConvertWav2Vox " + files);
                // On this path only a pending replay time-out is cleared, and another timer of the
                // line keeps running; the direct play below clears the timer whatever its event.
                // The play id goes along with the conversion, and PlayStart is not called here.
                if (c.e.timerLib.LineTimer.at(static_cast<std::size_t>(c.lineId)).eventCode == ev::TIMEOUT_REPLAYMSG) {
                    c.e.TraceLog(5, c.lineId, "      clearing timer as it was set to fire EV_TIMEOUT_REPLAYMSG");
                    c.e.modules().Flow().clearTimer(c.e, c.lineId);
                }
                c.e.zkTel1->ConvertWav2Vox(c.lineId, playId, files, "", 1, 0, "", "");
                return 0;
            }
            g.At();
            c.e.modules().Flow().clearTimer(c.e, c.lineId);
            // The keys are handed over one by one from index 1 to 10; k[0] is not passed.
            const auto& k = c.line.strPlayActionKeys;
            const std::string result =
                c.e.zkTel1->PlayStart(c.lineId, files, playId, 0, 0, "", "", c.line.iPlayActionKeysEnabled, k[1], k[2],
                                      k[3], k[4], k[5], k[6], k[7], k[8], k[9], k[10]);
            if (!result.empty()) {
                c.e.TraceLog(3, c.lineId, "play  start error=[" + result + "]");
                c.e.modules().Flow().raise(c.e, c.lineId, ev::PLAY_FINISHED, "EV_PLAY_FINISHED");
            } else {
                c.e.TraceLog(3, c.lineId, "play  start ok, lPlayId=" + N(playId));
            }
            return 0;
        },
        [&](const std::string& err) -> std::int32_t {
            // The bare throw at the end passes on the exception being handled, so this handler
            // must run inside a catch block; elsewhere it would terminate the program.
            const std::string text = "PlaySoundStart line=" + g.LineText() + ", " + err + ":PlaySoundStart";
            const std::int32_t logLine = c.lineId >= 0 && c.lineId <= kMaxLineId ? c.lineId : 0;
            c.e.TraceLogError(logLine, text);
            if (logLine == c.lineId) c.e.modules().Flow().hangup(c.e, c.lineId, text);
            throw;
        });
}

std::int32_t PlaySoundStop(LineContext& c) {
    const std::string result = c.e.zkTel1->PlayStop(c.lineId, 0, 0, 0, "", "");
    if (!result.empty())
        c.e.TraceLog(1, c.lineId, "play  PlayStop err=" + result);
    else
        c.e.TraceLog(7, c.lineId, "play  PlayStop ok");
    return 0;
}

std::int32_t RecSoundStop(LineContext& c) {
    const std::string result = c.e.zkTel1->RecStop(c.lineId, c.line.lRecIdRunning, 0, 0, "", "");
    // Cleared whether or not the stop succeeded, so a second stop passes id 0 rather than the old
    // recording's. Unlike PlayStop, a result of "0" counts as success here too.
    c.line.lRecIdRunning = 0;
    if (result.empty() || result == "0")
        c.e.TraceLog(6, c.lineId, "rec   RecSoundStop ok");
    else
        c.e.TraceLog(1, c.lineId, "rec   RecSoundStop err[" + result + "]");
    return 0;
}

} // namespace engine
