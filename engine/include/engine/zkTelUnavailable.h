#pragma once
// The engine's fallback telephony control, used whenever no real control
// could be had from the control library (the library is missing, has no
// factory, or has no control to give). Every method writes a trace line
// saying that the control is not available and answers with the failure its
// caller expects: the text "telephony control not available", -1, or for
// the control's kind and its settings the answers the engine relies on. It
// never raises an event.
#include <cstdint>
#include <functional>
#include <string>

#include <zktel/DzkTel.h>

class zkTelUnavailable final : public zktel::DzkTel {
public:
    static constexpr const char* kAnswer = "telephony control not available";
    using TraceFn = std::function<void(const std::string& text)>;
    // why: what kept the real control away, traced once by InitHardware
    // (empty: nothing is said).
    explicit zkTelUnavailable(TraceFn trace, std::string why = "") : trace_(std::move(trace)), why_(std::move(why)) {}

    void SetListener(zktel::DzkTelEvents*) override {}

    std::int32_t GetLineCount() override;
    std::int32_t Shutdown() override;
    std::int32_t LineOpen(std::int16_t) override;
    std::string GetLineName(std::int16_t) override;
    std::int32_t VolOutSet(std::int16_t, std::int32_t) override;
    std::int32_t VolOutGet(std::int16_t) override;
    std::int32_t LineClose(std::int16_t) override;
    std::int32_t GetLineHandle(std::int16_t) override;
    std::int32_t VolInGet(std::int16_t) override;
    std::int32_t VolInSet(std::int16_t, std::int32_t) override;
    std::int32_t LineDrop(std::int32_t, std::int32_t, std::int32_t, const std::string&, const std::string&) override;
    std::int32_t InitialiseStructOnly(std::int32_t) override;
    std::int32_t ShutdownStructOnly() override;
    std::int32_t RecStopTruncate(std::int16_t, const std::string&, std::int32_t, std::int32_t) override;
    std::string GetProviderInfo(std::int16_t) override;
    std::int32_t SilenceDetectSet(std::int16_t, std::int16_t, std::int16_t) override;
    std::string TsRoute(const std::string&, const std::string&, const std::string&, const std::string&,
                        const std::string&) override;
    std::string TsReset(const std::string&, const std::string&, const std::string&, const std::string&,
                        const std::string&) override;
    std::string LineOpenDialogic(const std::string&, const std::string&, const std::string&, const std::string&,
                                 std::int32_t) override;
    std::string RingsBeforeAnswer(std::int32_t, std::int32_t, std::int32_t, const std::string&) override;
    std::string ApiMode(std::int32_t, const std::string&) override;
    std::string LineAnswer(std::int32_t, std::int32_t, const std::string&) override;
    std::string PlayStop(std::int32_t, std::int32_t, std::int32_t, std::int32_t, const std::string&,
                         const std::string&) override;
    std::string ConvertWav2Vox(std::int32_t, std::int32_t, const std::string&, const std::string&, std::int32_t,
                               std::int32_t, const std::string&, const std::string&) override;
    std::string PlayStart(std::int32_t, const std::string&, std::int32_t, std::int32_t, std::int32_t,
                          const std::string&, const std::string&, std::int32_t, const std::string&, const std::string&,
                          const std::string&, const std::string&, const std::string&, const std::string&,
                          const std::string&, const std::string&, const std::string&, const std::string&) override;
    std::string RecStart(std::int32_t, const std::string&, std::int32_t, std::int32_t, std::int32_t, const std::string&,
                         const std::string&) override;
    std::string RecStop(std::int32_t, std::int32_t, std::int32_t, std::int32_t, const std::string&,
                        const std::string&) override;
    std::string LineMakeCall(std::int32_t, std::int32_t, const std::string&, const std::string&, std::int32_t,
                             std::int32_t, std::int32_t, const std::string&, const std::string&) override;
    std::string Dial(std::int32_t, std::int32_t, const std::string&, const std::string&, std::int32_t, std::int32_t,
                     const std::string&, const std::string&) override;
    std::string LogLevels(std::int32_t, const std::string&, const std::string&, std::int32_t,
                          const std::string&) override;
    std::string LineCloseDialogic(std::int32_t, const std::string&, const std::string&, const std::string&,
                                  std::int32_t) override;
    std::string SetParam(std::int32_t, const std::string&, const std::string&, std::int32_t) override;
    std::string InitHardware(std::int32_t, std::int32_t, std::int32_t, const std::string&, const std::string&,
                             const std::string&) override;
    std::string PlaySetControlKeys(std::int32_t, std::int32_t, const std::string&, const std::string&,
                                   const std::string&, const std::string&, const std::string&, const std::string&,
                                   const std::string&, const std::string&, const std::string&,
                                   const std::string&) override;
    std::string PbxHandsetDisplayGet(std::int32_t, std::int32_t, std::int32_t, const std::string&,
                                     const std::string&) override;
    std::string RecTwoLinesStart(std::int32_t, std::int32_t, std::int32_t, const std::string&, const std::string&,
                                 const std::string&, const std::string&, std::int32_t, std::int32_t, std::int32_t,
                                 std::int32_t, const std::string&, const std::string&, const std::string&) override;
    std::string DlgcApiGcBlindTransfer(std::int32_t, std::int32_t, const std::string&, const std::string&,
                                       std::int32_t) override;

private:
    // The trace line of a call, and the failure answers.
    void Say(const char* method) {
        if (trace_) trace_(std::string("tw    zkTel not available: ") + method);
    }
    std::string Text(const char* method) {
        Say(method);
        return kAnswer;
    }
    std::int32_t Number(const char* method) {
        Say(method);
        return -1;
    }
    TraceFn trace_;
    std::string why_;
};
