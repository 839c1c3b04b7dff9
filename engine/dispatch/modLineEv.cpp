/*
 * Starts the play of a digit string in separately guarded steps, and reports an empty string or a
 * refused start as an event through ScriptEventCode, since the return value is 0 in every case.
 */
#include "dispatch/modLineEv.h"

#include <exception>

#include "dispatch/modScriptEventCode.h"
#include "dispatch/modTimers.h"
#include <engine/HvEngine.h>
#include <zktel/DzkTel.h>

#include "line/CallFlowSupport.h"
#include "line/LineCall.h"
#include "line/LineCodes.h"
#include "line/LineMedia.h"
#include "line/ProcGuard.h"

namespace engine {

namespace {}

std::int32_t zkTel_GenerateDigits(LineContext& c, const std::string& digits) {
    ProcGuard g("zkTel_GenerateDigits");
    // Each step logs its own failure, on the line that ran it, and the next one runs.
    const auto run = [&](auto&& body, int where = __builtin_LINE()) {
        // As a default argument, __builtin_LINE() gives the line of the run call, so the log names
        // the failing step and not this lambda.
        g.At(where);
        g.Run(body, [&](const std::string& err) {
            c.e.TraceLogError(0, "in " + g.Name() + " of Module modLineEv. Error on line=" + g.LineText() + ", " + err);
        });
    };
    if (digits.empty()) {
        run([&] {
            c.e.TraceLog(6, c.lineId, "      GenerateDigits empty string supplied");
            // The handler runs inside this call, before the return, so a caller must have its line
            // state set beforehand.
            ScriptEventCode(c, LineEvent{c.lineId, ev::TAPI_GENERATE, "EV_TAPI_GENERATE"});
        });
        return 0;
    }
    run([&] {
        if (c.line.iHvmIdx > 0)
            SetLineStateDisplay(c, "[" + c.e.scripts.Hvm(c.line.iHvmIdx).Title + "] Playing (" + digits + ")");
        else
            SetLineStateDisplay(c, "Playing (" + digits + ")");
    });
    // The new id must be stored before PlayStart, which is given lPlayId.
    run([&] {
        c.line.lPlayId = NewPlayId();
        TimerClear(c.e, c.lineId, false);
    });
    // Declared outside the steps because one lambda fills it and the next reads it.
    std::string result;
    run([&] {
        result = c.e.zkTel1->PlayStart(c.lineId, digits, c.line.lPlayId, 0, 0, "", "", 0, "", "", "", "", "", "", "",
                                       "", "", "");
    });
    run([&] {
        if (result.empty()) {
            c.e.TraceLog(3, c.lineId, "play  start ok, lPlayId=" + std::to_string(c.line.lPlayId));
        } else {
            c.e.TraceLog(3, c.lineId, "play  start error=[" + result + "]");
            // A play that was refused brings no end of its own, so the flow is moved on here.
            ScriptEventCode(c, LineEvent{c.lineId, ev::PLAY_FINISHED, "EV_PLAY_FINISHED"});
        }
    });
    return 0;
}

} // namespace engine
