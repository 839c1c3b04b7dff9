#pragma once
// The engine's listener of the telephony control zkTel1 and of the speech
// control ReduVoda1: one handler per event, on the engine's thread.
//
// The nine events the control raises are taken into the call flow: play
// and record ends, silence, keys and board events become line events for
// ScriptEventCode (a board event may become several, with words for tones
// and call progress); call states go to the call-state handler; rings and
// caller ID update the line and ask the answer decision. Of the sixteen
// events the control never raises, the loop-current notice, the line close,
// the end of digit generation and the tone notice act on the line; the
// others write their log lines, or a level-1 line that says the event was
// not expected.
//
// A handler that fails writes its own error line (TW_<event>_Error) or,
// without one, drops the event with a level-1 line "tw    <handler> dropped:
// <reason>". Once the control is shut down (HvEngine::bControlShutDown),
// every handler that would act on a line drops its event that way, the
// speech control's end of a speech file too: the shutdown serves the event
// loop after the control's Shutdown, and what was still queued then must not
// call the control again.
#include <cstdint>
#include <string>

#include <zktel/DzkTel.h>

namespace engine {

class HvEngine;

class zkTel1Events final : public zktel::DzkTelEvents {
public:
    explicit zkTel1Events(HvEngine& engine) : e_(engine) {}

    void LineCallback(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lMsg, std::int32_t lParam1,
                      std::int32_t lParam2, std::int32_t lParam3) override;
    void LineEvAddressState(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1,
                            std::int32_t lParam2) override;
    void LineEvCallInfo(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1) override;
    void LineEvCallState(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1, std::int32_t lParam2,
                         std::int32_t lParam3) override;
    void LineEvClose(std::int16_t sLineId, std::int32_t hDevice) override;
    void LineEvCreate(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1) override;
    void LineEvDevSpecific(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1, std::int32_t lParam2,
                           std::int32_t lParam3) override;
    void LineEvDevSpecificFeature(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1,
                                  std::int32_t lParam2, std::int32_t lParam3) override;
    void LineEvGatherDigits(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1) override;
    void LineEvGenerate(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1) override;
    void LineEvLineDevState(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1, std::int32_t lParam2,
                            std::int32_t lParam3) override;
    void LineEvMonitorDigits(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1,
                             std::int32_t lParam2) override;
    void LineEvMonitorMedia(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1) override;
    void LineEvMonitorTone(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1) override;
    void LineEvReply(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1, std::int32_t lParam2) override;
    void LineEvRequest(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1, std::int32_t lParam2,
                       std::int32_t lParam3) override;
    void LevCallerId(std::int16_t sLineId, std::int32_t hCall, const std::string& strCidNumber,
                     const std::string& strCidName, const std::string& strDnis) override;
    void LevRing(std::int16_t sLineId, std::int32_t hCall, std::int16_t sRingCount) override;
    void PlayEnd(std::int16_t sLineId, std::int32_t lPlayId) override;
    void PlayWdogSet(std::int16_t sLineId, std::int32_t lPlayId, std::int32_t lTimeMs) override;
    void PlayWdogClear(std::int16_t sLineId, std::int32_t lPlayId) override;
    void SilenceDetected(std::int16_t sLineId, std::int32_t hCall, std::int32_t lParam1) override;
    void DialogicEvent(std::int32_t hLine, std::int32_t lEvent, const std::string& strEvent, std::int32_t lParam1,
                       std::int32_t lParam2, std::int32_t lParam3, const std::string& strParam1,
                       const std::string& strParam2, const std::string& strParam3) override;
    void ConvertWavVoxFinished(std::int32_t hLine, std::int32_t lTaskID, const std::string& strFilesOut,
                               std::int32_t lParam1, std::int32_t lParam2, const std::string& strParam1,
                               const std::string& strParam2) override;
    void RecEnd(std::int32_t hLine, const std::string& strSoundFile, std::int32_t lRecId, std::int32_t lParam1,
                std::int32_t lParam2, const std::string& strParam1, const std::string& strParam2) override;

    // The speech control's end of a speech file (its line id).
    void TtsGenerateEnd(std::int32_t lineId);

private:
    void NotExpected(std::int32_t lineId, const std::string& call);
    HvEngine& e_;
};

} // namespace engine
