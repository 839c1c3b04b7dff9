#pragma once
// How the engine calls the speech control: its log settings, start, speech
// file generation and shut-down, and the listener of TtsGenerateEnd (the
// second argument is the line id).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class ReduVoda {
public:
    virtual ~ReduVoda() = default;
    virtual std::string LogSettings(std::int32_t level, const std::string& folder, const std::string& suffix,
                                    std::int32_t n, const std::string& s) = 0;
    virtual std::string Start(std::int32_t n, const std::string& s) = 0;
    virtual std::string Generate(std::int32_t lineId, const std::string& text, const std::string& file) = 0;
    virtual std::string ShutDown(std::int32_t n, const std::string& s) = 0;
    std::function<void(const std::string& file, std::int32_t lineId)> TtsGenerateEnd;
};

// The speech control while the speech layer is not part of the build: each
// call writes a trace line and answers with a failure text.
class ReduVodaUnavailable : public ReduVoda {
public:
    using TraceFn = std::function<void(const std::string& text)>;
    explicit ReduVodaUnavailable(TraceFn trace) : trace_(std::move(trace)) {}
    std::string LogSettings(std::int32_t, const std::string&, const std::string&, std::int32_t,
                            const std::string&) override {
        return Say("LogSettings");
    }
    std::string Start(std::int32_t, const std::string&) override { return Say("Start"); }
    std::string Generate(std::int32_t, const std::string&, const std::string&) override { return Say("Generate"); }
    std::string ShutDown(std::int32_t, const std::string&) override { return Say("ShutDown"); }

private:
    std::string Say(const char* call) {
        if (trace_) trace_(std::string("tts   speech control not available: ") + call);
        return "speech control not available";
    }
    TraceFn trace_;
};

namespace hvtts {
class ReduVoda;
}

// The speech control of the platform layer (espeak-ng, 8 kHz WAV files made
// on its worker thread; the end is raised on the engine's thread).
class ReduVodaControl : public ReduVoda {
public:
    ReduVodaControl();
    ~ReduVodaControl() override;
    std::string LogSettings(std::int32_t level, const std::string& folder, const std::string& suffix, std::int32_t n,
                            const std::string& s) override;
    std::string Start(std::int32_t n, const std::string& s) override;
    std::string Generate(std::int32_t lineId, const std::string& text, const std::string& file) override;
    std::string ShutDown(std::int32_t n, const std::string& s) override;

private:
    std::unique_ptr<hvtts::ReduVoda> control_;
};
