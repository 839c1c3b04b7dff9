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

void SendPagerNumericMessage(LineContext& c) {
    c.ShowStatus("Sending Numeric Pager Message");
    c.line.iState = static_cast<std::int16_t>(st::OUTBOUND_NUMERIC_PAGER);
    int pauses = 0;
    std::string digits;
    for (char ch : c.line.strDialoutAnnounceMessage) {
        if (ch == ',')
            ++pauses;
        else
            digits += ch;
    }
    c.line.strDialoutAnnounceMessage = digits;
    c.SetTimer(static_cast<float>(pauses + 5), ev::TIMEOUT_WAITBEFORESENDINGPAGERMESSAGE);
    MoveToFile_LineStateDialout(c, "Contacted_Pager");
}

void LsOutboundCall_NumericPager(LineContext& c, const LineEvent& ev) {
    c.e.TraceLog(3, c.lineId, "      LsOutboundCall_NumericPager " + EventCodeName(static_cast<std::int16_t>(ev.code)));
    if (ev.code == ev::TIMEOUT_WAITBEFORESENDINGPAGERMESSAGE) {
        c.ShowStatus("Playing numeric pager message:" + c.line.strDialoutAnnounceMessage);
        // The digits' start clears the line's timer, so the hang-up 30 s on
        // is armed after it (an empty string has armed its 5 s by then).
        zkTel_GenerateDigits(c, c.line.strDialoutAnnounceMessage);
        if (c.e.timerLib.LineTimer[static_cast<std::size_t>(c.lineId)].eventCode != ev::TIMEOUT_HANGUP)
            c.SetTimer(30.0f, ev::TIMEOUT_HANGUP);
        return;
    }
    if (ev.code == ev::TAPI_GENERATE) {
        c.SetTimer(5.0f, ev::TIMEOUT_HANGUP);
        return;
    }
    if (ev.code == ev::TIMEOUT_HANGUP) c.Hangup("pager");
    LsDefaultHandlers(c, ev);
}

void SendPagerPetMessage(LineContext& c) {
    c.ShowStatus("Transmitting Alphanumeric (PET) Pager Message.");
    TapiCbTrigClear(c);
    c.e.timerLib.LineTimer[static_cast<std::size_t>(c.lineId)].ticks = 0;
    // No line of this system is opened through the telephony interface, so
    // the line has no modem to ask for and no command is written.
    c.e.TraceLogError(c.lineId, "lineGetID LINEERR_INVALCALLHANDLE");
    std::string command = c.e.settings.GetIniString("PBX", "ModemTransferInit1");
    if (command.empty()) command = "AT#VBT=1";
    c.e.TraceLog(1, c.lineId, "      SendPagerPetMessage : [" + command + "] lWriteResult=0");
    c.SetTimer(2.0f, ev::PLAY_FINISHED);
}

} // namespace engine
