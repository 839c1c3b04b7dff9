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

std::int32_t zkTel_GenerateDigits(HvEngine& e, std::int32_t lineId, const std::string& digits) {
    ProcGuard g("zkTel_GenerateDigits");
    // Each step logs its own failure, on the line that ran it, and the next one runs.
    const auto run = [&](auto&& body, int where = __builtin_LINE()) {
        g.At(where);
        g.Run(body, [&](const std::string& err) {
            e.TraceLogError(0, "in " + g.Name() + " of Module modLineEv. Error on line=" + g.LineText() + ", " + err);
        });
    };
    if (digits.empty()) {
        run([&] {
            e.TraceLog(6, lineId, "      GenerateDigits empty string supplied");
            ScriptEventCode(e, lineId, ev::TAPI_GENERATE, "EV_TAPI_GENERATE");
        });
        return 0;
    }
    run([&] {
        const LineState& line = e.lineState[lineId];
        if (line.iHvmIdx > 0)
            SetLineStateDisplay(e, lineId, "[" + e.scripts.Hvm(line.iHvmIdx).Title + "] Playing (" + digits + ")");
        else
            SetLineStateDisplay(e, lineId, "Playing (" + digits + ")");
    });
    run([&] {
        e.lineState[lineId].lPlayId = NewPlayId();
        TimerClear(e, lineId, false);
    });
    std::string result;
    run([&] {
        result = e.zkTel1->PlayStart(lineId, digits, e.lineState[lineId].lPlayId, 0, 0, "", "", 0, "", "", "", "", "",
                                     "", "", "", "", "");
    });
    run([&] {
        if (result.empty()) {
            e.TraceLog(3, lineId, "play  start ok, lPlayId=" + std::to_string(e.lineState[lineId].lPlayId));
        } else {
            e.TraceLog(3, lineId, "play  start error=[" + result + "]");
            ScriptEventCode(e, lineId, ev::PLAY_FINISHED, "EV_PLAY_FINISHED");
        }
    });
    return 0;
}

} // namespace engine
