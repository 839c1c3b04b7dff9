#include "dispatch/modLineEv.h"

#include <exception>

#include "dispatch/modScriptEventCode.h"
#include "dispatch/modTimers.h"
#include "modules/modPlay.h"
#include <engine/HvEngine.h>
#include <engine/zkTel1Events.h>
#include <zktel/DzkTel.h>

#include "dispatch/CallFlowSupport.h"

namespace engine {

namespace {}

std::int32_t zkTel_GenerateDigits(HvEngine& e, std::int32_t lineId, const std::string& digits) {
    int step = 1;
    // Each step logs its own failure and the next one runs.
    const auto run = [&](int n, auto&& body) {
        step = n;
        try {
            body();
        } catch (const std::exception& ex) {
            e.TraceLogError(0,
                            "in zkTel_GenerateDigits of Module modLineEv. Error on line=" + std::to_string(step) +
                                ", " + callflow::ErrText(ex));
        }
    };
    if (digits.empty()) {
        run(1, [&] {
            e.TraceLog(6, lineId, "      GenerateDigits empty string supplied");
            ScriptEventCode(e, lineId, ev::TAPI_GENERATE, "EV_TAPI_GENERATE");
        });
        return 0;
    }
    run(2, [&] {
        const LineState& line = e.lineState[lineId];
        if (line.iHvmIdx > 0)
            SetLineStateDisplay(e, lineId, "[" + e.scripts.Hvm(line.iHvmIdx).Title + "] Playing (" + digits + ")");
        else
            SetLineStateDisplay(e, lineId, "Playing (" + digits + ")");
    });
    run(3, [&] {
        e.lineState[lineId].lPlayId = NewPlayId();
        TimerClear(e, lineId, false);
    });
    std::string result;
    run(4, [&] {
        result = e.zkTel1->PlayStart(lineId, digits, e.lineState[lineId].lPlayId, 0, 0, "", "", 0, "", "", "", "", "",
                                     "", "", "", "", "");
    });
    run(5, [&] {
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
