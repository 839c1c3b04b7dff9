/*
 * Picks and reserves a line for the second call, places the call through the control, and undoes
 * the reservation if it is refused. The iDialoutReadyToDialout field carries the reservation
 * between these steps.
 */
#include "transfer/modSecondLeg.h"

#include "dispatch/CallFlowSupport.h"
#include "dispatch/LineCodes.h"
#include <engine/HvEngine.h>
#include <zktel/DzkTel.h>

namespace engine {

using callflow::N;

std::int32_t FindFreeLineForSecondLeg(HvEngine& e, std::int32_t callerLine, const std::string& lineList) {
    const bool listed = callflow::Find(lineList, "<LineId>") > 0;
    for (std::int32_t id = std::max<std::int32_t>(1, e.iLineIdLowest); id <= e.iLineIdHighest; ++id) {
        if (id == callerLine) continue;
        LineState* line = e.Line(id);
        if (!line || line->iIvrDev < 1) continue;
        if (line->iDialoutOkOnThisLine != 1 || line->iDialoutReadyToDialout != 1) continue;
        if (line->iState != st::AWAITING_CALLS) continue;
        if (listed && callflow::Find(lineList, "<LineId>" + N(id) + "</LineId>") == 0) continue;
        // The value 2 fails the test for 1 above, so a later search passes this line over.
        line->iDialoutReadyToDialout = 2;
        return id;
    }
    return -1;
}

std::string PlaceSecondLegCall(HvEngine& e, std::int32_t leg, const std::string& number, const std::string& option,
                               const std::string& callerId, const std::string& options) {
    return e.zkTel1->LineMakeCall(leg, 0, number, option, 60, 0, 0, callerId, options);
}

void ReleaseSecondLeg(HvEngine& e, std::int32_t leg) {
    LineState* line = e.Line(leg);
    if (!line) return;
    // The three fields together make the line eligible for the search again.
    line->iDialoutReadyToDialout = 1;
    line->lCallState = 1;
    line->iState = st::AWAITING_CALLS;
    e.TraceLog(3, leg, "      2nd leg released: the call was not placed");
}

} // namespace engine
