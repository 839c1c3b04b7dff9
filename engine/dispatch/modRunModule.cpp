#include <engine/modRunModule.h>

#include <hvcommon/HvEvents.h>

#include <engine/HvEngine.h>
#include <engine/PendingServices.h>
#include <engine/modGetNumbers.h>
#include <engine/modGosub.h>
#include <engine/modModuleStarts.h>
#include <engine/modSayNumbers.h>
#include <engine/modTimers.h>

#include "dispatch/CallFlowSupport.h"
#include <engine/modAnswer.h>
#include <engine/modCallState.h>
#include <engine/modHangup.h>
#include <engine/modPaths.h>
#include <engine/modRecordModule.h>
#include <engine/modResultLogs.h>
#include <engine/modResultVars.h>
#include <engine/modRvReplace.h>
#include <engine/modScriptEventCode.h>
#include <engine/modScriptStart.h>
#include <engine/zkTel1Events.h>

using callflow::Same;

namespace {

enum class Kind {
    Play,
    Record,
    GetNumbers,
    SayNumbers,
    RunProgram,
    RunVbScript,
    DatabaseQuery,
    TimeSwitch,
    Evaluate,
    SendEmail,
    TransferCall,
    PhoneMessage,
    PagerMessage,
    Hangup,
    Dde,
    Unknown
};

Kind KindOf(const std::string& type) {
    static const std::pair<const char*, Kind> kTypes[] = {
        {"Play", Kind::Play},
        {"Record", Kind::Record},
        {"Get Numbers", Kind::GetNumbers},
        {"Say Numbers", Kind::SayNumbers},
        {"Run Program", Kind::RunProgram},
        {"Run VB Script", Kind::RunVbScript},
        {"Database Query", Kind::DatabaseQuery},
        {"Time Switch", Kind::TimeSwitch},
        {"Evaluate", Kind::Evaluate},
        {"Send Email", Kind::SendEmail},
        {"Transfer Call", Kind::TransferCall},
        {"Phone Message", Kind::PhoneMessage},
        {"Pager Message", Kind::PagerMessage},
        {"Hangup the Call", Kind::Hangup},
        {"DDE", Kind::Dde},
    };
    for (const auto& [name, kind] : kTypes)
        if (Same(type, name)) return kind;
    return Kind::Unknown;
}

constexpr const char* kAfterHangupRun = "AfterHangupRun";
constexpr const char* kBeforeAnswerRun = "BeforeAnswerRun";

// A counted module: false when it is one too many in a row and has been
// deferred to the 0.1 s timer.
bool CountInRow(HvEngine& e, std::int32_t lineId, LineState& line) {
    ++line.iImmediateModulesInRow;
    if (line.iImmediateModulesInRow > kImmediateModulesInRowMax) {
        TimerSet(e, lineId, 0.1f, ev::CMD_RUN_SAME_MODULE_AGAIN);
        return false;
    }
    return true;
}

// The working-mode rule of a type that uses the call's audio: true when the
// start work may run now.
bool MediaMayStart(HvEngine& e, std::int32_t lineId, LineState& line, const char* afterHangupReason,
                   const char* answerFailedReason) {
    if (Same(line.strWorkingModeScript, kAfterHangupRun)) {
        HangupCall(e, lineId, afterHangupReason);
        return false;
    }
    if (Same(line.strWorkingModeScript, kBeforeAnswerRun)) {
        // The start work runs when the call is connected.
        if (!AnswerCall(e, lineId).empty()) HangupCall(e, lineId, answerFailedReason);
        return false;
    }
    return true;
}

} // namespace

std::int16_t RunModule(HvEngine& e, std::int32_t lineId, std::int16_t iModuleIdx, const std::string& sDestKind,
                       const std::string& sDestParam) {
    LineState* lp = e.Line(lineId);
    if (!lp) {
        e.TraceLogError(
            0, "RunModule line=0, 9:Subscript out of range:RunModule (line id " + std::to_string(lineId) + ")");
        return -1;
    }
    LineState& line = *lp;
    int step = 1;
    try {
        line.iState = 6001;
        line.lPlayId = 0;
        step = 2;
        const bool ordinary = iModuleIdx >= 1 && iModuleIdx <= hvcommon::ScriptStore::kMaxHvm;
        if (!ordinary) {
            e.TraceLog(7, lineId,
                       "      RunModule start [voicemail," + std::to_string(iModuleIdx) + "," + sDestKind + "," +
                           sDestParam + "]");
        } else {
            const auto& m = e.scripts.Hvm(iModuleIdx);
            e.TraceLog(7, lineId,
                       "      RunModule start [" + m.Type + ",[" + m.Title + "]," + std::to_string(iModuleIdx) + "," +
                           sDestKind + "," + sDestParam + "]");
        }
        step = 3;
        hvcommon::DoEvents();
        step = 5;
        if (!Same(line.strWorkingModeScript, kAfterHangupRun) && line.iHangupCalledForThisLine != 0) {
            e.TraceLog(2, lineId,
                       "ERROR RunModule called while iHangupCalledForThisLine>0 (strWorkingModeScript=" +
                           line.strWorkingModeScript + ")");
            return -1;
        }
        step = 6;
        if (iModuleIdx == kReturnFromSubscript) {
            std::string noList;
            ReturnFromCallStack(e, lineId, noList);
            return 0;
        }
        step = 7;
        TimerClear(e, lineId, false);
        step = 8;
        if (Same(sDestKind, "Voicemail Box") || Same(sDestKind, "Voicemail Box Menu") ||
            Same(sDestKind, "Voicemail Retrieve")) {
            step = 9;
            if (!Same(line.strWorkingModeScript, kBeforeAnswerRun)) {
                pending::RunVmModule(e, lineId, sDestKind, sDestParam, "");
                return 0;
            }
            line.strBeforeAnswerScript = sDestKind;
            line.strBeforeAnswerModule = sDestParam;
            const std::string answered = AnswerCall(e, lineId);
            if (!answered.empty()) HangupCall(e, lineId, answered);
            return 0;
        }
        step = 10;
        if (iModuleIdx <= 0) {
            e.TraceLogError(lineId, "iModuleIdx<=0 in RunModule (iModuleIdx=" + std::to_string(iModuleIdx) + ")");
            HangupCall(e, lineId, "iModuleIdx<=0 in RunModule");
            return 0;
        }
        step = 11;
        // A module number above the pool cannot be read: the error path.
        const auto& m = e.scripts.Hvm(iModuleIdx);
        // (A module made current by a change of script has recorded the
        // module before it already.)
        if (line.iHvmIdx > 0 && line.iHvmIdx <= hvcommon::ScriptStore::kMaxHvm && line.iHvmIdx != iModuleIdx) {
            const auto& old = e.scripts.Hvm(line.iHvmIdx);
            if (old.iOwnerHvsIdx == m.iOwnerHvsIdx || old.iOwnerHvsIdx < 1)
                line.strPreviousModule = old.Title;
            else
                line.strPreviousModule = e.scripts.Hvs(old.iOwnerHvsIdx).sPath + "|" + old.Title;
            line.strPreviousModuleType = old.Type;
        }
        step = 12;
        line.iHvmIdx = iModuleIdx;
        step = 13;
        switch (KindOf(m.Type)) {
        case Kind::Play:
            if (!MediaMayStart(e, lineId, line, "Play module start but strWorkingModeScript=AfterHangupRun",
                               "Answer call failed when starting Play module while BeforeAnswerRun"))
                return 0;
            line.iImmediateModulesInRow = 0;
            StartModule_Play(e, lineId, iModuleIdx);
            return 0;
        case Kind::Record:
            if (!MediaMayStart(e, lineId, line, "Record module start but strWorkingModeScript=AfterHangupRun",
                               "Answer and Rec failed"))
                return 0;
            line.iImmediateModulesInRow = 0;
            StartModule_Record(e, lineId, iModuleIdx);
            return 0;
        case Kind::GetNumbers:
            if (!MediaMayStart(e, lineId, line, "Get Numbers module start but strWorkingModeScript=AfterHangupRun",
                               "Answer Call failed"))
                return 0;
            line.iImmediateModulesInRow = 0;
            StartModule_GetNumbers(e, lineId, iModuleIdx);
            return 0;
        case Kind::SayNumbers:
            if (!MediaMayStart(e, lineId, line, "Say Numbers module start but strWorkingModeScript=AfterHangupRun",
                               "Run module 2281"))
                return 0;
            line.iImmediateModulesInRow = 0;
            StartModule_SayNumbers(e, lineId, iModuleIdx);
            return 0;
        case Kind::RunProgram:
            line.iState = 1500;
            if (!CountInRow(e, lineId, line)) return 0;
            StartModule_RunProgram(e, lineId, iModuleIdx);
            return 0;
        case Kind::RunVbScript: {
            const bool holdPrompt = !m.VbsHoldPlay.empty() || !m.strPlayFile[2].empty();
            if (m.RunWait != 0 && holdPrompt && Same(line.strWorkingModeScript, kBeforeAnswerRun)) {
                if (!AnswerCall(e, lineId).empty())
                    HangupCall(e, lineId, "HVMTYPE_VBS but strWorkingModeScript=BeforeAnswerRun");
                return 0;
            }
            if (!CountInRow(e, lineId, line)) return 0;
            StartModule_RunVbScript(e, lineId, iModuleIdx);
            return 0;
        }
        case Kind::DatabaseQuery:
            line.iState = 1400;
            if (!CountInRow(e, lineId, line)) return 0;
            StartModule_DatabaseQuery(e, lineId, iModuleIdx);
            return 0;
        case Kind::TimeSwitch:
            if (!CountInRow(e, lineId, line)) return 0;
            StartModule_TimeSwitch(e, lineId, iModuleIdx);
            return 0;
        case Kind::Evaluate:
            if (!CountInRow(e, lineId, line)) return 0;
            StartModule_Evaluate(e, lineId, iModuleIdx);
            return 0;
        case Kind::SendEmail:
            if (!CountInRow(e, lineId, line)) return 0;
            StartModule_SendEmail(e, lineId, iModuleIdx);
            return 0;
        case Kind::TransferCall:
            line.iImmediateModulesInRow = 0;
            if (!MediaMayStart(e, lineId, line, "Transfer module start but strWorkingModeScript=AfterHangupRun",
                               "Run module 9080"))
                return 0;
            // A transfer that follows another Transfer Call module waits longer.
            TimerSet(e, lineId, Same(line.strPreviousModuleType, "Transfer Call") ? 2.0f : 0.4f,
                     ev::TIMEOUT_READYTOBEGINTRANSFER);
            line.iState = 1901;
            return 0;
        case Kind::PhoneMessage:
            if (!CountInRow(e, lineId, line)) return 0;
            StartModule_PhoneMessage(e, lineId, iModuleIdx);
            return 0;
        case Kind::PagerMessage:
            if (!CountInRow(e, lineId, line)) return 0;
            StartModule_PagerMessage(e, lineId, iModuleIdx);
            return 0;
        case Kind::Hangup:
            SetLineStateDisplay(e, lineId, "[" + m.Title + "] Hangup Call");
            HangupCall(e, lineId, "Hangup Module");
            return 0;
        case Kind::Dde:
            if (!CountInRow(e, lineId, line)) return 0;
            RunDdeModule(e, lineId, iModuleIdx);
            return 0;
        case Kind::Unknown: break;
        }
        e.TraceLog(1, lineId,
                   "Bad Module Type [" + m.Type + "] (HvmIdx=" + std::to_string(iModuleIdx) + ") Stopping Script");
        HangupCall(e, lineId, "UnknownModuleType");
        return -1;
    } catch (const std::exception& ex) {
        e.TraceLogError(lineId, "RunModule line=" + std::to_string(step) + ", " + callflow::ErrText(ex) + ":RunModule");
        HangupCall(e, lineId, "RunModule Error line=" + std::to_string(step));
        return -1;
    }
}
