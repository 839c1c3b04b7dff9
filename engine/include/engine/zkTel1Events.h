#pragma once
// The engine's listener of the telephony control zkTel1 and of the speech
// control ReduVoda1: one handler per event, on the engine's thread.
//
// The event intake that takes the nine events the control raises into the
// call flow (call state, rings, caller id, digits, play and record ends,
// silence, board events, conversion ends) is not built yet: each of those
// handlers, and the speech control's end of a speech file, writes a level-1
// trace line saying that the event was not handled, so that an event that
// needs the engine to act never passes as handled. The sixteen events the
// control never raises get their log lines; the ones that would act are
// reduced to a level-1 line that says the event was not expected.
#include <cstdint>
#include <string>

#include <zktel/DzkTel.h>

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
    void NotHandled(std::int32_t lineId, const std::string& call);
    void NotExpected(std::int32_t lineId, const std::string& call);
    HvEngine& e_;
};
