/*
 * Turns the caller ID items of a frame into one choice of number, name and dialled number, with a
 * text saying which item decided. The frame type sets which items are tried and in what order, and
 * the first one that is not empty wins. Two helpers shorten text to a field and give a word for a
 * withheld number.
 */
#include "CallerId.h"

#include <voiceboard/board.h>

namespace zktel {

// The width counts a terminating zero: width 5 turns "12345" into "1234". Width 0 is handled
// apart, because 0 - 1 wraps to the largest size_t and would return the whole text.
std::string CutToField(const std::string& text, std::size_t width) {
    return width == 0 ? std::string() : text.substr(0, width - 1);
}

std::string WithheldNumberWord(long error, const std::string& boardMessage) {
    switch (error) {
    case EDX_CLIDINFO: return "NOTAVAILABLE";
    case EDX_CLIDPRIVATE: return "PRIVATE";
    case EDX_CLIDOUTOFAREA: return "OUTOFAREA";
    case EDX_CLIDPUBLICPHONE: return "PUBLICPHONE";
    case EDX_CLIDUNKNOWNPLAN: return "UNKNOWNPLAN";
    default: return boardMessage;
    }
}

std::optional<CallerIdChoice> ChooseCallerId(const CallerIdItems& in) {
    CallerIdItems items = in;
    if (items.frameType == CLASSFRAME_MDM) {
        if (!items.dn.empty())
            return CallerIdChoice{items.dn, items.name, items.ddn, "strCallerID_DN trigger (CLASSFRAME_MDM)"};
        if (!items.callid.empty())
            return CallerIdChoice{items.callid, items.name, items.ddn, "strCallerID_CALLID trigger (CLASSFRAME_MDM)"};
        if (!items.ddn.empty())
            return CallerIdChoice{"", items.name, items.ddn, "strCallerID_DDN trigger (CLASSFRAME_MDM)"};
        if (!items.name.empty())
            return CallerIdChoice{"", items.name, items.name, "strCallerID_NAME trigger (CLASSFRAME_MDM)"};
        if (!items.general.empty())
            return CallerIdChoice{items.general, items.general, items.general,
                                  "strCallerID_GENERAL trigger (CLASSFRAME_MDM)"};
    } else if (items.frameType == CLASSFRAME_SDM) {
        // The caller's number takes the place of dn, so the first test of the shared part below
        // picks it up, and the trigger text then names DN.
        items.dn = items.callid;
    } else if (items.frameType != JCLIPFRAME_MDM) {
        return std::nullopt;
    }
    if (!items.dn.empty()) return CallerIdChoice{items.dn, items.name, items.ddn, "strCallerID_DN trigger (atend)"};
    if (!items.callid.empty())
        return CallerIdChoice{items.callid, items.name, items.ddn, "strCallerID_CALLID trigger (atend)"};
    if (!items.ddn.empty()) return CallerIdChoice{"", items.name, items.ddn, "strCallerID_DDN trigger (atend)"};
    return std::nullopt;
}

} // namespace zktel
