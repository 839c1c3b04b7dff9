#pragma once
// An engine for tests: on the recording fake control, with a speech control
// whose synthesiser never speaks.
#include <memory>

#include <engine/HvEngine.h>
#include <hvtesting/FakeZkTel.h>
#include <hvtts/ReduVoda.h>
#include <hvtts/SpeechSynth.h>

// The event codes and line states, and the timers, by name.
#include "dispatch/modTimers.h"

namespace enginetest {

// A synthesiser that answers every text with a tenth of a second of silence.
class SilentSynth : public hvtts::SpeechSynth {
public:
    hvtts::SynthStatus Synthesize(const std::string&, int, int, const std::atomic<bool>&, hvtts::SynthOutput& out,
                                  std::string&) override {
        out.sampleRate = hvtts::kTtsSampleRate;
        out.samples.assign(hvtts::kTtsSampleRate / 10, 0);
        return hvtts::SynthStatus::Ok;
    }
};

inline std::unique_ptr<hvtts::ReduVoda> QuietSpeech() {
    return std::make_unique<hvtts::ReduVoda>(nullptr, std::make_unique<SilentSynth>());
}

// The engine and the fake control it was given (the engine owns it).
class EngineOnFake {
public:
    EngineOnFake() : EngineOnFake(std::make_unique<hvtesting::FakeZkTel>()) {}
    hvtesting::FakeZkTel& zkTel;
    HvEngine engine;

private:
    explicit EngineOnFake(std::unique_ptr<hvtesting::FakeZkTel> fake)
        : zkTel(*fake), engine(std::move(fake), QuietSpeech()) {}
};

} // namespace enginetest
