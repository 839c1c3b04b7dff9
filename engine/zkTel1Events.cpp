/*
 * Receives the telephony control's event calls and turns them into trace lines; no handler here
 * changes a line's state. Many handlers write the call out as one text, name and arguments, and
 * pass it to NotHandled or NotExpected, which add the reason and log it. The others write a short
 * entry of their own straight to the engine's TraceLog. Nothing is kept from one event to the
 * next, so the handlers rely on no order among themselves.
 */
#include <engine/zkTel1Events.h>

#include <engine/HvEngine.h>

namespace {

// The 16-bit line ids and counts widen to 32 bits on the way in, so one helper serves both widths
// and prints them as plain decimals, such as 3 or -1.
std::string N(std::int32_t v) { return std::to_string(v); }

} // namespace

// The handler passes the call already written out, so the entry shows the event's name and
// arguments as they arrived. The line id is given apart from the text because the trace files the
// entry under it.
void zkTel1Events::NotHandled(std::int32_t lineId, const std::string& call) {
    e_.TraceLog(1, lineId, "tw    " + call + " not handled: the event intake is not built yet");
}

// Differs from NotHandled only in the reason at the end. Prefix and level are the same, so a
// search for "not handled:" finds the entries of both.
void zkTel1Events::NotExpected(std::int32_t lineId, const std::string& call) {
    e_.TraceLog(1, lineId, "tw    " + call + " not handled: the control does not raise this event");
}

// --- the events the control raises -------------------------------------------

void zkTel1Events::LineEvCallState(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1,
                                   std::int32_t lParam2, std::int32_t lParam3) {
    NotHandled(sLineId,
               "LineEvCallState(" + N(sLineId) + ", " + N(hDevice) + ", " + N(lParam1) + ", " + N(lParam2) + ", " +
                   N(lParam3) + ")");
}

void zkTel1Events::LineEvMonitorDigits(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1,
                                       std::int32_t lParam2) {
    NotHandled(sLineId,
               "LineEvMonitorDigits(" + N(sLineId) + ", " + N(hDevice) + ", " + N(lParam1) + ", " + N(lParam2) + ")");
}

void zkTel1Events::LevCallerId(std::int16_t sLineId, std::int32_t hCall, const std::string& strCidNumber,
                               const std::string& strCidName, const std::string& strDnis) {
    NotHandled(sLineId,
               "LevCallerId(" + N(sLineId) + ", " + N(hCall) + ", [" + strCidNumber + "], [" + strCidName + "], [" +
                   strDnis + "])");
}

void zkTel1Events::LevRing(std::int16_t sLineId, std::int32_t hCall, std::int16_t sRingCount) {
    NotHandled(sLineId, "LevRing(" + N(sLineId) + ", " + N(hCall) + ", " + N(sRingCount) + ")");
}

void zkTel1Events::PlayEnd(std::int16_t sLineId, std::int32_t lPlayId) {
    NotHandled(sLineId, "PlayEnd(" + N(sLineId) + ", " + N(lPlayId) + ")");
}

void zkTel1Events::SilenceDetected(std::int16_t sLineId, std::int32_t hCall, std::int32_t lParam1) {
    NotHandled(sLineId, "SilenceDetected(" + N(sLineId) + ", " + N(hCall) + ", " + N(lParam1) + ")");
}

void zkTel1Events::DialogicEvent(std::int32_t hLine, std::int32_t lEvent, const std::string& strEvent,
                                 std::int32_t lParam1, std::int32_t lParam2, std::int32_t lParam3,
                                 const std::string& strParam1, const std::string& strParam2,
                                 const std::string& strParam3) {
    // This event and the ones below that carry hLine have no separate line id, so hLine itself is
    // what the entry is filed under.
    NotHandled(hLine,
               "DialogicEvent(" + N(hLine) + ", " + N(lEvent) + ", [" + strEvent + "], " + N(lParam1) + ", " +
                   N(lParam2) + ", " + N(lParam3) + ", [" + strParam1 + "], [" + strParam2 + "], [" + strParam3 + "])");
}

void zkTel1Events::ConvertWavVoxFinished(std::int32_t hLine, std::int32_t lTaskID, const std::string& strFilesOut,
                                         std::int32_t lParam1, std::int32_t lParam2, const std::string& strParam1,
                                         const std::string& strParam2) {
    // The output files are written as the one text that arrived, without splitting it into names.
    NotHandled(hLine,
               "ConvertWavVoxFinished(" + N(hLine) + ", " + N(lTaskID) + ", [" + strFilesOut + "], " + N(lParam1) +
                   ", " + N(lParam2) + ", [" + strParam1 + "], [" + strParam2 + "])");
}

void zkTel1Events::RecEnd(std::int32_t hLine, const std::string& strSoundFile, std::int32_t lRecId,
                          std::int32_t lParam1, std::int32_t lParam2, const std::string& strParam1,
                          const std::string& strParam2) {
    // The sound file is only named in the entry; it is not opened, moved or deleted here.
    NotHandled(hLine,
               "RecEnd(" + N(hLine) + ", [" + strSoundFile + "], " + N(lRecId) + ", " + N(lParam1) + ", " + N(lParam2) +
                   ", [" + strParam1 + "], [" + strParam2 + "])");
}

// The event brings nothing but the line id, so there is no argument text to build, and its entries
// go straight to the trace with the prefix "tts" in place of "tw".
void zkTel1Events::TtsGenerateEnd(std::int32_t lineId) {
    e_.TraceLog(1, lineId, "tts   generate finish");
    e_.TraceLog(1, lineId, "tts   the speech file is not played: the event intake is not built yet");
}

// --- the events the control never raises --------------------------------------
// Those whose whole work is a log line write it; those that would act on the
// line say that they were not expected.

void zkTel1Events::LineCallback(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lMsg, std::int32_t lParam1,
                                std::int32_t lParam2, std::int32_t lParam3) {
    NotExpected(sLineId,
                "LineCallback(" + N(sLineId) + ", " + N(hDevice) + ", " + N(lMsg) + ", " + N(lParam1) + ", " +
                    N(lParam2) + ", " + N(lParam3) + ")");
}

void zkTel1Events::LineEvAddressState(std::int16_t sLineId, std::int32_t, std::int32_t lParam1, std::int32_t lParam2) {
    // The device handle is left out of the entry, which is why its parameter has no name. The
    // values 2 and 0 come out as "addressstate 2 0".
    e_.TraceLog(4, sLineId, "tw    addressstate " + N(lParam1) + " " + N(lParam2));
}

void zkTel1Events::LineEvCallInfo(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1) {
    NotExpected(sLineId, "LineEvCallInfo(" + N(sLineId) + ", " + N(hDevice) + ", " + N(lParam1) + ")");
}

void zkTel1Events::LineEvClose(std::int16_t sLineId, std::int32_t hDevice) {
    // The one event that writes both an entry of its own, at level 4, and the one from
    // NotExpected, at level 1; a single close can therefore show up twice in the trace.
    e_.TraceLog(4, sLineId, "tw    close " + N(sLineId));
    NotExpected(sLineId, "LineEvClose(" + N(sLineId) + ", " + N(hDevice) + ")");
}

void zkTel1Events::LineEvCreate(std::int16_t sLineId, std::int32_t, std::int32_t lParam1) {
    e_.TraceLog(4, sLineId, "tw    create " + N(lParam1));
}

void zkTel1Events::LineEvDevSpecific(std::int16_t, std::int32_t, std::int32_t lParam1, std::int32_t, std::int32_t) {
    // Filed under 0 and not under the event's line id, so looking through one line's entries does
    // not turn it up. Of the values, only lParam1 is written.
    e_.TraceLog(4, 0, "tw    DevSpecific " + N(lParam1));
}

void zkTel1Events::LineEvDevSpecificFeature(std::int16_t, std::int32_t, std::int32_t lParam1, std::int32_t,
                                            std::int32_t) {
    // The text begins like that of LineEvDevSpecific, so a search for "DevSpecific" finds both
    // events.
    e_.TraceLog(4, 0, "tw    DevSpecificFeature " + N(lParam1));
}

void zkTel1Events::LineEvGatherDigits(std::int16_t sLineId, std::int32_t, std::int32_t lParam1) {
    e_.TraceLog(4, sLineId, "tw    GatherDigits " + N(lParam1));
}

void zkTel1Events::LineEvGenerate(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1) {
    NotExpected(sLineId, "LineEvGenerate(" + N(sLineId) + ", " + N(hDevice) + ", " + N(lParam1) + ")");
}

void zkTel1Events::LineEvLineDevState(std::int16_t sLineId, std::int32_t, std::int32_t lParam1, std::int32_t lParam2,
                                      std::int32_t lParam3) {
    // The three values carry no labels, so their order is the only key to them: 4, 0 and 1 give
    // "linedevstate 4 0 1". A reader of old traces depends on that order staying as it is.
    e_.TraceLog(4, sLineId, "tw    linedevstate " + N(lParam1) + " " + N(lParam2) + " " + N(lParam3));
}

void zkTel1Events::LineEvMonitorMedia(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1) {
    NotExpected(sLineId, "LineEvMonitorMedia(" + N(sLineId) + ", " + N(hDevice) + ", " + N(lParam1) + ")");
}

void zkTel1Events::LineEvMonitorTone(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1) {
    NotExpected(sLineId, "LineEvMonitorTone(" + N(sLineId) + ", " + N(hDevice) + ", " + N(lParam1) + ")");
}

void zkTel1Events::LineEvReply(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1, std::int32_t lParam2) {
    NotExpected(sLineId, "LineEvReply(" + N(sLineId) + ", " + N(hDevice) + ", " + N(lParam1) + ", " + N(lParam2) + ")");
}

void zkTel1Events::LineEvRequest(std::int16_t sLineId, std::int32_t, std::int32_t lParam1, std::int32_t lParam2,
                                 std::int32_t lParam3) {
    e_.TraceLog(4, sLineId, "tw    lineevrequest " + N(lParam1) + " " + N(lParam2) + " " + N(lParam3));
}

void zkTel1Events::PlayWdogSet(std::int16_t sLineId, std::int32_t lPlayId, std::int32_t lTimeMs) {
    // The time comes first and the play id second, the reverse of the parameters: play 15 with
    // 3000 ms gives "wa(3000,15)". This is also the only entry here at level 7.
    e_.TraceLog(7, sLineId, "wa(" + N(lTimeMs) + "," + N(lPlayId) + ")");
}

// Its whole work is nothing.
void zkTel1Events::PlayWdogClear(std::int16_t, std::int32_t) {}
