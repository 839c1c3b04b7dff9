#pragma once
// How the engine calls the telephony control: one method per method of the
// control's dispatch interface, and the listener through which the control
// raises its events on the engine's thread. Line handles are the line ids
// that LineOpenDialogic hands out; -1 addresses the control as a whole.
#include <cstdint>
#include <string>

class DzkTelEvents {
public:
    virtual ~DzkTelEvents() = default;
    virtual void LineEvCallState(std::int32_t line, std::int32_t hDevice, std::int32_t callState, std::int32_t l2,
                                 std::int32_t l3) = 0;
    virtual void LevRing(std::int32_t line, std::int32_t hDevice, std::int32_t ringCount) = 0;
    virtual void LevCallerId(std::int32_t line, std::int32_t hCall, const std::string& number, const std::string& name,
                             const std::string& dnis) = 0;
    virtual void LineEvMonitorDigits(std::int32_t line, std::int32_t hDevice, std::int32_t charCode,
                                     std::int32_t l2) = 0;
    virtual void PlayEnd(std::int32_t line, std::int32_t playId) = 0;
    virtual void RecEnd(std::int32_t line, const std::string& soundFile, std::int32_t recId, std::int32_t l1,
                        std::int32_t l2, const std::string& s1, const std::string& s2) = 0;
    virtual void SilenceDetected(std::int32_t line, std::int32_t hCall, std::int32_t l1) = 0;
    virtual void DialogicEvent(std::int32_t line, std::int32_t event, const std::string& name, std::int32_t l1,
                               std::int32_t l2, std::int32_t l3, const std::string& s1, const std::string& s2,
                               const std::string& s3) = 0;
    virtual void ConvertWavVoxFinished(std::int32_t line, std::int32_t taskId, const std::string& filesOut,
                                       std::int32_t l1, std::int32_t l2, const std::string& s1,
                                       const std::string& s2) = 0;
};

class DzkTel {
public:
    virtual ~DzkTel() = default;
    virtual void SetListener(DzkTelEvents* listener) = 0;

    virtual std::string InitHardware(std::int32_t a, std::int32_t b, std::int32_t c, const std::string& configXml,
                                     const std::string& hwTestOptions, const std::string& s) = 0;
    virtual std::string SetParam(std::int32_t line, const std::string& name, const std::string& text,
                                 std::int32_t number) = 0;
    virtual std::string ApiMode(std::int32_t a, const std::string& s) = 0;
    virtual std::string LogLevels(std::int32_t level, const std::string& folder, const std::string& suffix,
                                  std::int32_t n, const std::string& s) = 0;
    virtual std::string LineOpenDialogic(const std::string& voice, const std::string& network,
                                         const std::string& protocol, const std::string& options,
                                         std::int32_t optionNumber) = 0;
    virtual std::string LineCloseDialogic(std::int32_t line, const std::string& voice, const std::string& network,
                                          const std::string& options, std::int32_t optionNumber) = 0;
    virtual std::int32_t GetLineCount() = 0;
    virtual std::string GetLineName(std::int16_t line) = 0;
    virtual std::string LineAnswer(std::int32_t line, std::int32_t n, const std::string& s) = 0;
    virtual std::int32_t LineDrop(std::int32_t line, std::int32_t a, std::int32_t b, const std::string& cause,
                                  const std::string& s) = 0;
    virtual std::string TsReset(const std::string& dev1, const std::string& type1, const std::string& dev2,
                                const std::string& type2, const std::string& connection) = 0;
    virtual std::string PlayStart(std::int32_t line, const std::string& playList, std::int32_t playId, std::int32_t n1,
                                  std::int32_t n2, const std::string& s1, const std::string& s2,
                                  std::int32_t keysEnabled, const std::string (&keys)[10]) = 0;
    virtual std::int32_t Shutdown() = 0;
    virtual std::int32_t VolOutSet(std::int32_t line, std::int32_t volume) = 0;
};
