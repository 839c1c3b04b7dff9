#pragma once
// The telephony control until the real one is built: every method writes a
// trace line saying that the control is not available and answers with the
// failure its caller expects. It never raises an event.
#include <functional>

#include <zktel/DzkTel.h>

class zkTelUnavailable : public DzkTel {
public:
    static constexpr const char* kAnswer = "telephony control not available";
    using TraceFn = std::function<void(const std::string& text)>;
    explicit zkTelUnavailable(TraceFn trace) : trace_(std::move(trace)) {}

    void SetListener(DzkTelEvents*) override {}
    std::string InitHardware(std::int32_t, std::int32_t, std::int32_t, const std::string&, const std::string&,
                             const std::string&) override;
    std::string SetParam(std::int32_t, const std::string&, const std::string&, std::int32_t) override;
    std::string ApiMode(std::int32_t, const std::string&) override;
    std::string LogLevels(std::int32_t, const std::string&, const std::string&, std::int32_t,
                          const std::string&) override;
    std::string LineOpenDialogic(const std::string&, const std::string&, const std::string&, const std::string&,
                                 std::int32_t) override;
    std::string LineCloseDialogic(std::int32_t, const std::string&, const std::string&, const std::string&,
                                  std::int32_t) override;
    std::int32_t GetLineCount() override;
    std::string GetLineName(std::int16_t) override;
    std::string LineAnswer(std::int32_t, std::int32_t, const std::string&) override;
    std::int32_t LineDrop(std::int32_t, std::int32_t, std::int32_t, const std::string&, const std::string&) override;
    std::string TsReset(const std::string&, const std::string&, const std::string&, const std::string&,
                        const std::string&) override;
    std::string PlayStart(std::int32_t, const std::string&, std::int32_t, std::int32_t, std::int32_t,
                          const std::string&, const std::string&, std::int32_t, const std::string (&)[10]) override;
    std::int32_t Shutdown() override;
    std::int32_t VolOutSet(std::int32_t, std::int32_t) override;

private:
    void Say(const char* method) {
        if (trace_) trace_(std::string("tw    zkTel not available: ") + method);
    }
    TraceFn trace_;
};
