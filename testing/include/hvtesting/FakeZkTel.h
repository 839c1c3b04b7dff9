#pragma once
// A recording telephony control for engine tests. Every method call is kept
// in order with its arguments; each method answers with the next answer a
// test queued for it, then with its standing answer ("" for a text, 0 for a
// number, unless the test set another). Events are raised into whatever
// listener the host connected, when the test asks: Events().LevRing(...).
//
// Queuing an answer for a name that is no method of the control, raising an
// event with no listener connected, and queued answers left unused when the
// fake goes fail the running test.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <zktel/DzkTel.h>

namespace hvtesting {

struct ZkTelCall {
    std::string method;
    std::vector<std::string> args; // each as given; numbers in decimal
    // The call as one text: the method, then its arguments in brackets,
    // texts quoted and numbers bare: LineOpenDialogic("dxxxB1C1", "", "ISDN", "", 0).
    std::string text;
};

class FakeZkTel final : public zktel::DzkTel {
public:
    FakeZkTel() = default;
    ~FakeZkTel() override;
    FakeZkTel(const FakeZkTel&) = delete;
    FakeZkTel& operator=(const FakeZkTel&) = delete;

    // Queues one answer of a method (a number method reads it as a number).
    void Answer(const std::string& method, const std::string& answer);
    void Answer(const std::string& method, std::int32_t answer) { Answer(method, std::to_string(answer)); }
    // The answer a method gives when nothing is queued for it.
    void AnswerAlways(const std::string& method, const std::string& answer);
    void AnswerAlways(const std::string& method, std::int32_t answer) { AnswerAlways(method, std::to_string(answer)); }

    // Runs `then` at each later call of the method, once the call is
    // recorded and before it answers: what a control's own threads do while
    // one of its methods runs (a board event posted to the host's loop).
    void OnCall(const std::string& method, std::function<void()> then);

    // The calls so far, in order, and the same as texts.
    const std::vector<ZkTelCall>& Calls() const { return calls_; }
    std::vector<std::string> CallTexts() const;
    // The texts of one method's calls.
    std::vector<std::string> CallTexts(const std::string& method) const;
    void ClearCalls() { calls_.clear(); }

    // The connected listener (nullptr when none) and the way to raise an event.
    zktel::DzkTelEvents* Listener() const { return listener_; }
    zktel::DzkTelEvents& Events();

    // The 37 methods, in the order of the contract.
    void SetListener(zktel::DzkTelEvents* listener) override { listener_ = listener; }
    std::int32_t GetLineCount() override;
    std::int32_t Shutdown() override;
    std::int32_t LineOpen(std::int16_t sLineId) override;
    std::string GetLineName(std::int16_t sLineId) override;
    std::int32_t VolOutSet(std::int16_t sLineId, std::int32_t lVol) override;
    std::int32_t VolOutGet(std::int16_t sLineId) override;
    std::int32_t LineClose(std::int16_t sLineId) override;
    std::int32_t GetLineHandle(std::int16_t sLineId) override;
    std::int32_t VolInGet(std::int16_t sLineId) override;
    std::int32_t VolInSet(std::int16_t sLineId, std::int32_t lVol) override;
    std::int32_t LineDrop(std::int32_t sLineId, std::int32_t lParam1, std::int32_t lParam2,
                          const std::string& strParam1, const std::string& strParam2) override;
    std::int32_t InitialiseStructOnly(std::int32_t lNbrLines) override;
    std::int32_t ShutdownStructOnly() override;
    std::int32_t RecStopTruncate(std::int16_t sLineId, const std::string& strSaveFname, std::int32_t lTruncTime,
                                 std::int32_t lTruncBytes) override;
    std::string GetProviderInfo(std::int16_t sLineId) override;
    std::int32_t SilenceDetectSet(std::int16_t sLineId, std::int16_t sTimeLen, std::int16_t sVolumeLevel) override;
    std::string TsRoute(const std::string& sDev1Name, const std::string& sDev1Type, const std::string& sDev2Name,
                        const std::string& sDev2Type, const std::string& sConnectionType) override;
    std::string TsReset(const std::string& sDev1Name, const std::string& sDev1Type, const std::string& sDev2Name,
                        const std::string& sDev2Type, const std::string& sDisconnectionType) override;
    std::string LineOpenDialogic(const std::string& strDxxx, const std::string& strDti, const std::string& strProtocol,
                                 const std::string& strOptions, std::int32_t lOptions) override;
    std::string RingsBeforeAnswer(std::int32_t lLineId, std::int32_t lRings, std::int32_t lParam1,
                                  const std::string& strParam2) override;
    std::string ApiMode(std::int32_t lParam1, const std::string& strParam1) override;
    std::string LineAnswer(std::int32_t lLineId, std::int32_t lParam2, const std::string& strParam1) override;
    std::string PlayStop(std::int32_t hLine, std::int32_t lPlayId, std::int32_t lParam1, std::int32_t lParam2,
                         const std::string& strParam1, const std::string& strParam2) override;
    std::string ConvertWav2Vox(std::int32_t hLine, std::int32_t lTaskID, const std::string& strWavFilesIn,
                               const std::string& strConvertOptions, std::int32_t lParam1, std::int32_t lParam2,
                               const std::string& strParam1, const std::string& strParam2) override;
    std::string PlayStart(std::int32_t hLine, const std::string& strSoundFile, std::int32_t lPlayId,
                          std::int32_t lParam1, std::int32_t lParam2, const std::string& strParam1,
                          const std::string& strParam2, std::int32_t lEnabled, const std::string& chVolUp,
                          const std::string& chVolDown, const std::string& chSpeedUp, const std::string& chSpeedDown,
                          const std::string& chSkipForward, const std::string& chSkipBack,
                          const std::string& chSkipStart, const std::string& chSkipEnd, const std::string& chPlayPause,
                          const std::string& chPlayResume) override;
    std::string RecStart(std::int32_t hLine, const std::string& strSoundFile, std::int32_t lRecId, std::int32_t lParam1,
                         std::int32_t lParam2, const std::string& strParam1, const std::string& strParam2) override;
    std::string RecStop(std::int32_t hLine, std::int32_t lRecId, std::int32_t lParam1, std::int32_t lParam2,
                        const std::string& strParam1, const std::string& strParam2) override;
    std::string LineMakeCall(std::int32_t hLineDev, std::int32_t hCall, const std::string& strNumberToCall,
                             const std::string& strCallProgressOptions, std::int32_t lTimeout, std::int32_t lParam1,
                             std::int32_t lParam2, const std::string& strParam1, const std::string& strParam2) override;
    std::string Dial(std::int32_t hLineDev, std::int32_t hTask, const std::string& strDigitsToDial,
                     const std::string& strCallProgressOptions, std::int32_t lParam1, std::int32_t lParam2,
                     const std::string& strParam1, const std::string& strParam2) override;
    std::string LogLevels(std::int32_t lLogLevel, const std::string& sLogPath, const std::string& sLogFnameSuffix,
                          std::int32_t lParam1, const std::string& sParam1) override;
    std::string LineCloseDialogic(std::int32_t lDevh, const std::string& strDxxx, const std::string& strDti,
                                  const std::string& strOptions, std::int32_t lOptions) override;
    std::string SetParam(std::int32_t hLine, const std::string& sParamName, const std::string& sParamValue,
                         std::int32_t lParamValue) override;
    std::string InitHardware(std::int32_t lParam1, std::int32_t lParam2, std::int32_t lParam3,
                             const std::string& sParam1, const std::string& sParam2,
                             const std::string& sParam3) override;
    std::string PlaySetControlKeys(std::int32_t hLine, std::int32_t lEnabled, const std::string& chVolUp,
                                   const std::string& chVolDown, const std::string& chSpeedUp,
                                   const std::string& chSpeedDown, const std::string& chSkipForward,
                                   const std::string& chSkipBack, const std::string& chSkipStart,
                                   const std::string& chSkipEnd, const std::string& chPlayPause,
                                   const std::string& chPlayResume) override;
    std::string PbxHandsetDisplayGet(std::int32_t hLine, std::int32_t lParam1, std::int32_t lParam2,
                                     const std::string& sParam1, const std::string& sParam2) override;
    std::string RecTwoLinesStart(std::int32_t hLineRec, std::int32_t hLineSrc1, std::int32_t hLineSrc2,
                                 const std::string& strDeviceRec, const std::string& strDeviceSrc1,
                                 const std::string& strDeviceSrc2, const std::string& strSoundFile, std::int32_t lRecId,
                                 std::int32_t lParam1, std::int32_t lParam2, std::int32_t lParam3,
                                 const std::string& strParam1, const std::string& strParam2,
                                 const std::string& strParam3) override;
    std::string DlgcApiGcBlindTransfer(std::int32_t hLineDev, std::int32_t lCrn, const std::string& sDestNumber,
                                       const std::string& sOptionsXml, std::int32_t lTimeout) override;

private:
    // One argument of a recorded call.
    struct Arg {
        std::string value;
        bool isText;
        Arg(const std::string& s) : value(s), isText(true) {}
        Arg(const char* s) : value(s), isText(true) {}
        Arg(std::int32_t n) : value(std::to_string(n)), isText(false) {}
        Arg(std::int16_t n) : value(std::to_string(n)), isText(false) {}
    };
    // Records the call and gives its answer.
    std::string Record(const char* method, std::vector<Arg> args);
    std::int32_t RecordNumber(const char* method, std::vector<Arg> args);
    static bool IsMethod(const std::string& name);

    zktel::DzkTelEvents* listener_ = nullptr;
    std::vector<ZkTelCall> calls_;
    std::map<std::string, std::deque<std::string>> queued_;
    std::map<std::string, std::string> standing_;
    std::map<std::string, std::function<void()>> onCall_;
};

} // namespace hvtesting
