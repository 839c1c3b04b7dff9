#include <engine/modPlayModule.h>

#include <exception>

#include <engine/HvEngine.h>
#include <engine/modHangup.h>
#include <engine/modModuleStarts.h>
#include <engine/modPaths.h>
#include <engine/modPlay.h>
#include <engine/modResultVars.h>
#include <engine/modRunModule.h>
#include <engine/modScriptEventCode.h>
#include <engine/modTimeoutPaths.h>
#include <engine/modTimers.h>
#include <engine/modTypeAhead.h>
#include <engine/zkTel1Events.h>

#include "dispatch/CallFlowSupport.h"

using callflow::ErrText;

namespace {

constexpr std::int16_t kTapiGenerate = 9602; // EV_TAPI_GENERATE: the end of a tone string

bool IsKey(std::int32_t code) { return code >= 0 && code < 128; }

bool HasModule(const LineState& line) { return line.iHvmIdx > 0 && line.iHvmIdx <= hvcommon::ScriptStore::kMaxHvm; }

// An event name (longer than one character) that names a path of the module:
// the path is run and true returned.
bool TookNamedPath(HvEngine& e, const LineEvent& ev, bool stopPlay) {
    if (ev.name.size() <= 1) return false;
    std::string scriptWord, moduleWord;
    const std::int16_t r = FindNextHvm_TriggerString(e, ev.lineId, ev.name, scriptWord, moduleWord);
    if (r <= 0) return false;
    LineState& line = e.lineState[ev.lineId];
    if (stopPlay) PlaySoundStop(e, ev.lineId);
    if (HasModule(line)) AppendRV(e, ev.lineId, e.scripts.Hvm(line.iHvmIdx).Title, ev.name);
    RunModule(e, ev.lineId, r, scriptWord, moduleWord);
    return true;
}

void Replay(HvEngine& e, std::int32_t lineId) {
    LineState& line = e.lineState[lineId];
    ++line.iReplayCount;
    std::int16_t module = line.iHvmIdx;
    PrepareAndPlayWavAndTts(e, lineId, module, 1, false, "");
}

} // namespace

void StartModule_Play(HvEngine& e, std::int32_t lineId, std::int16_t hvmIdx) {
    LineState& line = e.lineState[lineId];
    e.TraceLog(5, lineId, "      Play Module start");
    SetLineStateDisplay(e, lineId, "[" + e.scripts.Hvm(hvmIdx).Title + "] Playing");
    line.iImmediateModulesInRow = 0;
    if (ActOnDtmfReceivedInTransition(e, lineId) != 0) return; // a typed key took the module's path
    line.iState = 1100;
    line.iReplayCount = 0;
    CheckForAnyPlayActionsAndSetkeysIfNecessary(e, lineId);
    std::int16_t module = hvmIdx;
    PrepareAndPlayWavAndTts(e, lineId, module, 1, true, "");
}

void LsPlayMsg(HvEngine& e, const LineEvent& ev) {
    const std::int32_t lineId = ev.lineId;
    e.TraceLog(3, lineId, "      LsPlayMsg " + EventCodeName(static_cast<std::int16_t>(ev.code)) + "," + ev.name);
    if (TookNamedPath(e, ev, true)) return;
    if (IsKey(ev.code) && ActOnKeyPath(e, lineId, ev.code) > 0) return; // the play was stopped there
    LineState& line = e.lineState[lineId];
    if (ev.code == ev::TIMEOUT_REPLAYMSG) {
        Replay(e, lineId);
    } else if (ev.code == ev::PLAY_FINISHED || ev.code == kTapiGenerate) {
        line.iState = 1101;
        if (ReplaySettings_Get(e, lineId) == -1) {
            const auto& m = e.scripts.Hvm(line.iHvmIdx);
            if (!m.PathBlock.empty())
                ArmTimeoutPathTimer_Hangup(e, lineId);
            else
                HangupCall(e, lineId, "no paths leaving play module [" + m.Title + "]");
        }
        return;
    }
    LsDefaultHandlers(e, lineId, ev.code, ev.name);
}

void LsPlayMsgFinished(HvEngine& e, const LineEvent& ev) {
    const std::int32_t lineId = ev.lineId;
    int step = 1;
    try {
        e.TraceLog(3, lineId,
                   "      LsPlayMsgFinished " + EventCodeName(static_cast<std::int16_t>(ev.code)) + "," + ev.name);
        step = 2;
        if (TookNamedPath(e, ev, false)) return;
        step = 3;
        if (IsKey(ev.code)) {
            // A key without a path is ignored once the sound has ended.
            GoDownCodePath(e, lineId, ev.code);
            return;
        }
        step = 4;
        if (ev.code == ev::TIMEOUT_REPLAYMSG) {
            e.lineState[lineId].iState = 1100;
            Replay(e, lineId);
        }
        step = 5;
        if (ev.code == ev::TIMEOUT_GOTOMODULE) {
            std::string scriptWord, moduleWord;
            const std::int16_t r = FindNextHvm_Timeout(e, lineId, scriptWord, moduleWord);
            if (r > 0) {
                RunModule(e, lineId, r, scriptWord, moduleWord);
                return;
            }
        }
        step = 6;
        LsDefaultHandlers(e, lineId, ev.code, ev.name);
    } catch (const std::exception& ex) {
        e.TraceLogError(lineId,
                        "in LsPlayMsgFinished Module ScriptRuns on line " + std::to_string(step) + ", " + ErrText(ex));
    }
}

std::int32_t CheckForAnyPlayActionsAndSetkeysIfNecessary(HvEngine& e, std::int32_t lineId) {
    std::int32_t count = 0;
    int step = 1;
    LineState* line = e.Line(lineId);
    try {
        if (!line) throw vbrt::VbError(vbrt::errSubscript);
        for (auto& key : line->strPlayActionKeys) key.clear();
        line->iPlayActionKeysEnabled = 0;
        step = 2;
        if (line->iHvmIdx <= 0) {
            e.TraceLog(7, lineId, "      no hvm assigned to line at this stage. Exit CheckForAnyPlayActions function");
            return 0;
        }
        step = 3;
        const std::string& block = e.scripts.Hvm(line->iHvmIdx).PathBlock;
        if (callflow::Find(block, "[PLAY ACTION - ") <= 0 && callflow::Find(block, "[RECORD ACTION - ") <= 0) return 0;
        step = 4;
        const auto& names = e.scripts.KeyActionNames;
        for (std::size_t i = 1; i <= 25; ++i) {
            if (names[i].empty()) continue;
            const std::int32_t p = callflow::Find(block, names[i]);
            if (p <= 0) continue;
            // The key is the trigger of that path line: between the last "{"
            // before the name and the "}" after it.
            const std::int32_t b = vbrt::InStrRev(block, "{", p);
            if (b <= 0) continue;
            const std::int32_t close = callflow::Find(b, block, "}");
            if (b < close) {
                line->strPlayActionKeys[i] =
                    block.substr(static_cast<std::size_t>(b), static_cast<std::size_t>(close - b - 1));
                ++count;
            }
        }
        step = 5;
        line->iPlayActionKeysEnabled = static_cast<std::int16_t>(count);
    } catch (const std::exception& ex) {
        e.TraceLogError(lineId >= 0 && lineId <= kMaxLineId ? lineId : 0,
                        "in CheckForAnyPlayActionsAndSetkeysIfNecessary Module ScriptRunsLib on line=" +
                            std::to_string(step) + ", err=" + ErrText(ex));
    }
    return count;
}
