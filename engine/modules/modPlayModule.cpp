#include "modules/modPlayModule.h"
#include "line/ProcGuard.h"

#include <exception>

#include "dispatch/modPaths.h"
#include "dispatch/modRunModule.h"
#include "dispatch/modScriptEventCode.h"
#include "dispatch/modTimeoutPaths.h"
#include "dispatch/modTimers.h"
#include "modules/modPlay.h"
#include "modules/modTypeAhead.h"
#include <engine/HvEngine.h>

#include "line/CallFlowSupport.h"

#include "dispatch/modDefaultHandlers.h"
#include "line/LineCodes.h"
#include "line/LineContext.h"
#include "modules/BuiltInModules.h"

namespace engine {

using callflow::ErrText;

namespace {

bool HasModule(const LineState& line) { return line.iHvmIdx > 0 && line.iHvmIdx <= hvcommon::ScriptStore::kMaxHvm; }

// An event name (longer than one character) that names a path of the module:
// the path is run and true returned.
bool TookNamedPath(LineContext& c, const LineEvent& ev, bool stopPlay) {
    if (ev.name.size() <= 1) return false;
    std::string scriptWord, moduleWord;
    const std::int16_t r = FindNextHvm_TriggerString(c, ev.name, scriptWord, moduleWord);
    if (r <= 0) return false;
    if (stopPlay) c.StopPlay();
    if (HasModule(c.line)) c.StoreResult(c.e.scripts.Hvm(c.line.iHvmIdx).Title, ev.name);
    RunModule(c, r, scriptWord, moduleWord);
    return true;
}

void Replay(LineContext& c) {
    ++c.line.iReplayCount;
    std::int16_t module = c.line.iHvmIdx;
    PrepareAndPlayWavAndTts(c, module, 1, false, "");
}

} // namespace

void StartModule_Play(LineContext& c, std::int16_t hvmIdx) {
    c.e.TraceLog(5, c.lineId, "      Play Module start");
    c.ShowStatus("[" + c.e.scripts.Hvm(hvmIdx).Title + "] Playing");
    c.line.iImmediateModulesInRow = 0;
    if (ActOnDtmfReceivedInTransition(c) != 0) return; // a typed key took the module's path
    c.line.iState = st::PLAY_MSG;
    c.line.iReplayCount = 0;
    CheckForAnyPlayActionsAndSetkeysIfNecessary(c);
    std::int16_t module = hvmIdx;
    PrepareAndPlayWavAndTts(c, module, 1, true, "");
}

void LsPlayMsg(LineContext& c, const LineEvent& ev) {
    c.e.TraceLog(3, c.lineId, "      LsPlayMsg " + EventCodeName(static_cast<std::int16_t>(ev.code)) + "," + ev.name);
    if (TookNamedPath(c, ev, true)) return;
    if (ev::IsKey(ev.code) && ActOnKeyPath(c, ev.code) > 0) return; // the play was stopped there
    if (ev.code == ev::TIMEOUT_REPLAYMSG) {
        Replay(c);
    } else if (ev.code == ev::PLAY_FINISHED || ev.code == ev::TAPI_GENERATE) {
        c.line.iState = st::PLAY_MSG_FINISHED;
        if (ReplaySettings_Get(c) == -1) {
            const auto& m = c.e.scripts.Hvm(c.line.iHvmIdx);
            if (!m.PathBlock.empty())
                ArmTimeoutPathTimer_Hangup(c);
            else
                c.Hangup("no paths leaving play module [" + m.Title + "]");
        }
        return;
    }
    LsDefaultHandlers(c, ev);
}

void LsPlayMsgFinished(LineContext& c, const LineEvent& ev) {
    ProcGuard g("LsPlayMsgFinished");
    g.Run(
        [&] {
            c.e.TraceLog(3, c.lineId,
                         "      LsPlayMsgFinished " + EventCodeName(static_cast<std::int16_t>(ev.code)) + "," +
                             ev.name);
            g.At();
            if (TookNamedPath(c, ev, false)) return;
            g.At();
            if (ev::IsKey(ev.code)) {
                // A key without a path is ignored once the sound has ended.
                GoDownCodePath(c, ev.code);
                return;
            }
            g.At();
            if (ev.code == ev::TIMEOUT_REPLAYMSG) {
                c.line.iState = st::PLAY_MSG;
                Replay(c);
            }
            g.At();
            if (ev.code == ev::TIMEOUT_GOTOMODULE) {
                std::string scriptWord, moduleWord;
                const std::int16_t r = FindNextHvm_Timeout(c, scriptWord, moduleWord);
                if (r > 0) {
                    RunModule(c, r, scriptWord, moduleWord);
                    return;
                }
            }
            g.At();
            LsDefaultHandlers(c, ev);
        },
        [&](const std::string& err) {
            c.e.TraceLogError(c.lineId, "in LsPlayMsgFinished Module ScriptRuns on line " + g.LineText() + ", " + err);
        });
}

std::int32_t CheckForAnyPlayActionsAndSetkeysIfNecessary(LineContext& c) {
    std::int32_t count = 0;
    LineState* line = c.e.Line(c.lineId);
    ProcGuard g("CheckForAnyPlayActionsAndSetkeysIfNecessary");
    return g.Run(
        [&]() -> std::int32_t {
            if (!line) throw vbrt::VbError(vbrt::errSubscript);
            for (auto& key : line->strPlayActionKeys) key.clear();
            line->iPlayActionKeysEnabled = 0;
            g.At();
            if (line->iHvmIdx <= 0) {
                c.e.TraceLog(7, c.lineId,
                             "      no hvm assigned to line at this stage. Exit CheckForAnyPlayActions function");
                return 0;
            }
            g.At();
            const std::string& block = c.e.scripts.Hvm(line->iHvmIdx).PathBlock;
            if (callflow::Find(block, "[PLAY ACTION - ") <= 0 && callflow::Find(block, "[RECORD ACTION - ") <= 0)
                return 0;
            g.At();
            const auto& names = c.e.scripts.KeyActionNames;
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
            g.At();
            line->iPlayActionKeysEnabled = static_cast<std::int16_t>(count);
            return count;
        },
        [&](const std::string& err) -> std::int32_t {
            c.e.TraceLogError(c.lineId >= 0 && c.lineId <= kMaxLineId ? c.lineId : 0,
                              "in CheckForAnyPlayActionsAndSetkeysIfNecessary Module ScriptRunsLib on line=" +
                                  g.LineText() + ", err=" + err);
            return count;
        });
}

ModuleType PlayModuleType() {
    return {.name = hvcommon::ModuleTypeName(hvcommon::ModuleKind::Play),
            .frame = ModuleFrame::Media,
            .afterHangupReason = "Play module start but strWorkingModeScript=AfterHangupRun",
            .answerFailedReason = "Answer call failed when starting Play module while BeforeAnswerRun",
            .start = StartModule_Play,
            .states = {{st::PLAY_MSG, LsPlayMsg}, {st::PLAY_MSG_FINISHED, LsPlayMsgFinished}}};
}

} // namespace engine
