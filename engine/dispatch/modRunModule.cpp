/*
 * Starts one module of a script on a line. RunModule first turns away calls on a closed control or
 * a line being hung up, then deals with destinations that are not modules, and only then records
 * the module as current and looks its type up in the registry. The type's frame decides whether
 * the start needs a connected call, counts towards the chain limit or simply runs. Modules that
 * finish at once call RunModule again from inside their start work, so the chain counter lives on
 * the line and not in a local. An exception is logged and hangs the call up.
 */
#include "dispatch/modRunModule.h"
#include "line/ProcGuard.h"

#include <hvcommon/HvEvents.h>

#include "dispatch/modGosub.h"
#include "dispatch/modTimers.h"
#include <engine/HvEngine.h>

#include "dispatch/modAnswer.h"
#include "dispatch/modHangup.h"
#include "line/CallFlowSupport.h"
#include "line/LineCodes.h"
#include "line/LineContext.h"
#include "line/ModuleRegistry.h"

namespace engine {

using callflow::Same;

namespace {

// ReinitTelephonyAtIDLE writes this mode as a literal text of its own, so the two must agree.
constexpr const char* kAfterHangupRun = "AfterHangupRun";
constexpr const char* kBeforeAnswerRun = "BeforeAnswerRun";

// A counted module: false when it is one too many in a row and has been
// deferred to the 0.1 s timer.
bool CountInRow(LineContext& c) {
    // The tenth module in a row brings the counter to 10 and still starts; the next brings it to
    // 11 and is put off. Returning false lets the nested RunModule calls unwind, which bounds the
    // stack depth of a script that loops through such modules. The timer's event later resets the
    // counter and runs the line's current module.
    ++c.line.iImmediateModulesInRow;
    if (c.line.iImmediateModulesInRow > kImmediateModulesInRowMax) {
        c.SetTimer(0.1f, ev::CMD_RUN_SAME_MODULE_AGAIN);
        return false;
    }
    return true;
}

// The working-mode rule of a type that uses the call's audio: true when the
// start work may run now.
bool MediaMayStart(LineContext& c, const ModuleType& type) {
    // The call is already over in this mode, so a type that needs its audio ends the run with its
    // own hang-up reason.
    if (Same(c.line.strWorkingModeScript, kAfterHangupRun)) {
        HangupCall(c, type.afterHangupReason);
        return false;
    }
    // AnswerCall reports failure as a non-empty text. The result is false either way, so RunModule
    // returns 0 with this module already recorded as the current one.
    if (Same(c.line.strWorkingModeScript, kBeforeAnswerRun)) {
        // The start work runs when the call is connected.
        if (!AnswerCall(c).empty()) HangupCall(c, type.answerFailedReason);
        return false;
    }
    return true;
}

} // namespace

// sDestKind and sDestParam take effect only when the registry knows the kind as an entry
// destination; for an ordinary module they are merely logged.
std::int16_t RunModule(LineContext& c, std::int16_t iModuleIdx, const std::string& sDestKind,
                       const std::string& sDestParam) {
    ProcGuard g("RunModule");
    return g.Run(
        [&]() -> std::int16_t {
            // The old waiting state is left before DoEvents runs below, so an event served there
            // is dispatched on the transition state and not on that of the module being left.
            c.line.iState = st::MODULE_TRANSITION;
            c.line.lPlayId = 0;
            g.At();
            // Only numbers from 1 to kMaxHvm have a record to describe. Others are logged by
            // number alone, so the trace cannot fail on the lookup.
            const bool ordinary = iModuleIdx >= 1 && iModuleIdx <= hvcommon::ScriptStore::kMaxHvm;
            if (!ordinary) {
                c.e.TraceLog(7, c.lineId,
                             "      RunModule start [voicemail," + std::to_string(iModuleIdx) + "," + sDestKind + "," +
                                 sDestParam + "]");
            } else {
                const auto& m = c.e.scripts.Hvm(iModuleIdx);
                c.e.TraceLog(7, c.lineId,
                             "      RunModule start [" + m.Type + ",[" + m.Title + "]," + std::to_string(iModuleIdx) +
                                 "," + sDestKind + "," + sDestParam + "]");
            }
            g.At();
            hvcommon::DoEvents();
            g.At();
            // The engine may have been closed while the loop was served: no
            // module starts on a control that is shut down.
            if (c.e.bControlShutDown) {
                c.e.TraceLog(2, c.lineId, "      RunModule refused: the control is shut down");
                return -1;
            }
            g.At();
            // An after-hang-up script is the one exception, because it runs while
            // iHangupCalledForThisLine is still set.
            if (!Same(c.line.strWorkingModeScript, kAfterHangupRun) && c.line.iHangupCalledForThisLine != 0) {
                c.e.TraceLog(2, c.lineId,
                             "ERROR RunModule called while iHangupCalledForThisLine>0 (strWorkingModeScript=" +
                                 c.line.strWorkingModeScript + ")");
                return -1;
            }
            g.At();
            // This number is a command and not a module index, so it must be caught before the
            // record lookup further down.
            if (iModuleIdx == kReturnFromSubscript) {
                std::string noList;
                ReturnFromCallStack(c, noList);
                return 0;
            }
            g.At();
            // Timers are cleared before CountInRow and the start work, so that a timer armed there
            // survives.
            TimerClear(c.e, c.lineId, false);
            g.At();
            if (c.e.modules().IsEntryDestination(sDestKind)) {
                g.At();
                // Before the answer the destination is not entered yet: its kind and parameter are
                // kept on the line and the call is answered. If that fails, the text returned
                // becomes the hang-up reason.
                if (!Same(c.line.strWorkingModeScript, kBeforeAnswerRun)) {
                    std::string taken;
                    c.e.modules().TakeEntry(EntryPoint::Destination, c, sDestKind, sDestParam, taken);
                    return 0;
                }
                c.line.strBeforeAnswerScript = sDestKind;
                c.line.strBeforeAnswerModule = sDestParam;
                const std::string answered = AnswerCall(c);
                if (!answered.empty()) HangupCall(c, answered);
                return 0;
            }
            g.At();
            // The check follows the destination test, so an entry destination may come with a
            // number of 0 or less.
            if (iModuleIdx <= 0) {
                c.e.TraceLogError(c.lineId,
                                  "iModuleIdx<=0 in RunModule (iModuleIdx=" + std::to_string(iModuleIdx) + ")");
                HangupCall(c, "iModuleIdx<=0 in RunModule");
                return 0;
            }
            g.At();
            // A module number above the pool cannot be read: the error path.
            const auto& m = c.e.scripts.Hvm(iModuleIdx);
            // (A module made current by a change of script has recorded the
            // module before it already.)
            if (c.line.iHvmIdx > 0 && c.line.iHvmIdx <= hvcommon::ScriptStore::kMaxHvm &&
                c.line.iHvmIdx != iModuleIdx) {
                const auto& old = c.e.scripts.Hvm(c.line.iHvmIdx);
                // Within one script the title is enough, such as "Menu". Coming from another
                // script, the path goes in front, as in "main.hvs|Menu". An owner below 1 has no
                // script record to read, so the title stands alone. Running the same module again
                // leaves both fields as they were.
                if (old.iOwnerHvsIdx == m.iOwnerHvsIdx || old.iOwnerHvsIdx < 1)
                    c.line.strPreviousModule = old.Title;
                else
                    c.line.strPreviousModule = c.e.scripts.Hvs(old.iOwnerHvsIdx).sPath + "|" + old.Title;
                c.line.strPreviousModuleType = old.Type;
            }
            g.At();
            // Recorded before the gate and the chain count, because a deferred start is resumed
            // through iHvmIdx.
            c.line.iHvmIdx = iModuleIdx;
            g.At();
            const ModuleType* type = c.e.modules().FindType(m.Type);
            if (type) {
                // A type with enterState 0 stays in the transition state set at the top. A gate
                // that returns false ends the start here, and the caller still gets 0.
                if (type->enterState != 0) c.line.iState = type->enterState;
                if (type->gate && !type->gate(c, m)) return 0;
                switch (type->frame) {
                case ModuleFrame::Media:
                    if (!MediaMayStart(c, *type)) return 0;
                    // A module that uses the call's audio breaks the chain, so counting starts
                    // afresh. A Plain type neither counts nor resets.
                    c.line.iImmediateModulesInRow = 0;
                    break;
                case ModuleFrame::Immediate:
                    if (!CountInRow(c)) return 0;
                    break;
                case ModuleFrame::Plain: break;
                }
                type->start(c, iModuleIdx);
                return 0;
            }
            c.e.TraceLog(1, c.lineId,
                         "Bad Module Type [" + m.Type + "] (HvmIdx=" + std::to_string(iModuleIdx) +
                             ") Stopping Script");
            HangupCall(c, "UnknownModuleType");
            return -1;
        },
        [&](const std::string& err) -> std::int16_t {
            c.e.TraceLogError(c.lineId, "RunModule line=" + g.LineText() + ", " + err + ":RunModule");
            HangupCall(c, "RunModule Error line=" + g.LineText());
            return -1;
        });
}

} // namespace engine
