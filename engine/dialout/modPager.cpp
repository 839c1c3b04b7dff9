#include "dialout/modPager.h"

#include "dialout/modDialoutResults.h"
#include "dispatch/modDefaultHandlers.h"
#include "dispatch/modIdleStates.h"
#include "dispatch/modLineEv.h"
#include "dispatch/modScriptEventCode.h"
#include "dispatch/modTimers.h"
#include <engine/HvEngine.h>

#include "line/LineCall.h"
#include "line/LineCodes.h"
#include "line/LineContext.h"

namespace engine {

void SendPagerNumericMessage(HvEngine& e, std::int32_t lineId) {
    LineState& line = e.lineState[lineId];
    SetLineStateDisplay(e, lineId, "Sending Numeric Pager Message");
    line.iState = static_cast<std::int16_t>(st::OUTBOUND_NUMERIC_PAGER);
    int pauses = 0;
    std::string digits;
    for (char c : line.strDialoutAnnounceMessage) {
        if (c == ',')
            ++pauses;
        else
            digits += c;
    }
    line.strDialoutAnnounceMessage = digits;
    TimerSet(e, lineId, static_cast<float>(pauses + 5), ev::TIMEOUT_WAITBEFORESENDINGPAGERMESSAGE);
    MoveToFile_LineStateDialout(e, lineId, "Contacted_Pager");
}

void LsOutboundCall_NumericPager(LineContext& c, const LineEvent& ev) {
    c.e.TraceLog(3, c.lineId, "      LsOutboundCall_NumericPager " + EventCodeName(static_cast<std::int16_t>(ev.code)));
    if (ev.code == ev::TIMEOUT_WAITBEFORESENDINGPAGERMESSAGE) {
        c.ShowStatus("Playing numeric pager message:" + c.line.strDialoutAnnounceMessage);
        // The digits' start clears the line's timer, so the hang-up 30 s on
        // is armed after it (an empty string has armed its 5 s by then).
        zkTel_GenerateDigits(c.e, c.lineId, c.line.strDialoutAnnounceMessage);
        if (c.e.timerLib.LineTimer[static_cast<std::size_t>(c.lineId)].eventCode != ev::TIMEOUT_HANGUP)
            TimerSet(c.e, c.lineId, 30.0f, ev::TIMEOUT_HANGUP);
        return;
    }
    if (ev.code == ev::TAPI_GENERATE) {
        TimerSet(c.e, c.lineId, 5.0f, ev::TIMEOUT_HANGUP);
        return;
    }
    if (ev.code == ev::TIMEOUT_HANGUP) c.Hangup("pager");
    LsDefaultHandlers(c, ev);
}

void SendPagerPetMessage(HvEngine& e, std::int32_t lineId) {
    SetLineStateDisplay(e, lineId, "Transmitting Alphanumeric (PET) Pager Message.");
    TapiCbTrigClear(e, lineId);
    e.timerLib.LineTimer[static_cast<std::size_t>(lineId)].ticks = 0;
    // No line of this system is opened through the telephony interface, so
    // the line has no modem to ask for and no command is written.
    e.TraceLogError(lineId, "lineGetID LINEERR_INVALCALLHANDLE");
    std::string command = e.settings.GetIniString("PBX", "ModemTransferInit1");
    if (command.empty()) command = "AT#VBT=1";
    e.TraceLog(1, lineId, "      SendPagerPetMessage : [" + command + "] lWriteResult=0");
    TimerSet(e, lineId, 2.0f, ev::PLAY_FINISHED);
}

} // namespace engine
