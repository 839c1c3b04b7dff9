#pragma once
// The speech synthesiser behind the text-to-speech control: turns a text into
// 16-bit mono samples at the synthesiser's own rate. The control calls it from
// its one worker thread; the default synthesiser is espeak-ng.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <hvbase/Result.h>

namespace hvtts {

enum class SynthStatus {
    Ok, // samples delivered
    Unavailable, // the synthesiser could not be initialised
    Failed, // the synthesiser refused or failed this text
    Aborted, // the abort flag was raised while speaking
};

struct SynthOutput {
    std::vector<int16_t> samples;
    int sampleRate = 0;
};

class SpeechSynth {
public:
    virtual ~SpeechSynth() = default;

    // Makes the synthesiser ready (the worker calls it when it starts, so that
    // the first job is not slowed and a missing synthesiser is logged at once).
    // A failure with the reason when it cannot be used.
    virtual hvbase::Result<void> Prepare() { return {}; }

    // Speaks text (8-bit bytes, UTF-8 or ISO-8859) at rateWpm words per minute
    // and volume 0 to 100 into out. error receives the reason of any status
    // other than Ok. The synthesiser checks abort often and stops when it is set.
    virtual SynthStatus Synthesize(const std::string& text, int rateWpm, int volume, const std::atomic<bool>& abort,
                                   SynthOutput& out, std::string& error) = 0;
};

// espeak-ng, in its synchronous mode. espeak-ng keeps process-wide state and
// cannot be initialised again once terminated, so all instances share one
// initialisation, made on first use and kept for the life of the process, and
// speak one at a time.
std::unique_ptr<SpeechSynth> MakeEspeakSynth();

} // namespace hvtts
