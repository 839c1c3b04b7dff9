#pragma once
// A speech control that never speaks: its synthesiser answers every text
// with a tenth of a second of silence, so that espeak-ng stays out of the
// process. For the engine's tests and the fuzz targets that need a speech
// control but do not test speech.
#include <atomic>
#include <memory>
#include <string>

#include <hvtts/ReduVoda.h>
#include <hvtts/SpeechSynth.h>

namespace hvtesting {

class SilentSynth : public hvtts::SpeechSynth {
public:
    hvtts::SynthStatus Synthesize(const std::string&, int, int, const std::atomic<bool>&, hvtts::SynthOutput& out,
                                  std::string&) override {
        out.sampleRate = hvtts::kTtsSampleRate;
        out.samples.assign(hvtts::kTtsSampleRate / 10, 0);
        return hvtts::SynthStatus::Ok;
    }
};

// The speech control over the silent synthesiser, with no log.
inline std::unique_ptr<hvtts::ReduVoda> QuietSpeech() {
    return std::make_unique<hvtts::ReduVoda>(nullptr, std::make_unique<SilentSynth>());
}

} // namespace hvtesting
