// espeak-ng as the control's synthesiser. espeak-ng is not thread-safe and
// keeps its state in globals, so every use is under one process-wide mutex;
// it is initialised once, on first use, and never terminated (its terminate
// call hangs when made a second time and a new initialisation after it does
// not start from a clean state).
#include <hvtts/SpeechSynth.h>

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <mutex>

namespace hvtts {
namespace {

// Ties the data callback to the Synthesize call now running: where its samples go and which flag
// it polls. Both pointers are borrowed, and Synthesize fills them in before g_capture points here,
// so the callback uses them without a null check.
struct Capture {
    std::vector<int16_t>* out = nullptr;
    const std::atomic<bool>* abort = nullptr;
};

std::mutex g_espeakMutex;
// Set at the first attempt whatever its outcome, so a failed initialisation is not tried again and
// later calls get g_initError.
bool g_initTried = false;
bool g_initOk = false;
std::string g_initError;
int g_sampleRate = 0;
Capture* g_capture = nullptr; // set only while g_espeakMutex is held

int OnSynthData(short* wav, int numSamples, espeak_EVENT* /*events*/) {
    Capture* cap = g_capture;
    // Sound that comes while no Synthesize call is waiting for it has no destination and is
    // dropped; 0 lets the engine go on.
    if (cap == nullptr) {
        return 0;
    }
    if (cap->abort->load()) {
        return 1; // stop synthesis
    }
    // The engine also calls with a null wav to mark the end of the speech, so the pointer is
    // tested before use. A text arrives in several blocks, which is why each one is appended.
    if (wav != nullptr && numSamples > 0) {
        cap->out->insert(cap->out->end(), wav, wav + numSamples);
    }
    return 0;
}

std::string StatusText(espeak_ng_STATUS status) {
    char buffer[512] = {};
    espeak_ng_GetStatusCodeMessage(status, buffer, sizeof buffer);
    // Falls back to the number when the library has no words for the status.
    return buffer[0] != 0 ? std::string(buffer) : "status " + std::to_string(status);
}

// Called with g_espeakMutex held.
bool EnsureInitialised(std::string& error) {
    if (!g_initTried) {
        g_initTried = true;
        espeak_ng_InitializePath(nullptr);
        espeak_ng_ERROR_CONTEXT context = nullptr;
        espeak_ng_STATUS status = espeak_ng_Initialize(&context);
        espeak_ng_ClearErrorContext(&context);
        // Each step runs only when the one before gave ENS_OK; the conditions below store their
        // own result in status, so the message belongs to the step that failed.
        if (status != ENS_OK) {
            g_initError = "espeak-ng initialisation failed: " + StatusText(status);
        } else if ((status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr)) != ENS_OK) {
            g_initError = "espeak-ng output set-up failed: " + StatusText(status);
        } else if ((status = espeak_ng_SetVoiceByName("en")) != ENS_OK) {
            g_initError = "espeak-ng voice \"en\" not available: " + StatusText(status);
        } else {
            espeak_SetSynthCallback(OnSynthData);
            g_sampleRate = espeak_ng_GetSampleRate();
            if (g_sampleRate <= 0) {
                g_initError = "espeak-ng reports no sample rate";
            } else {
                g_initOk = true;
            }
        }
    }
    // error is left untouched on success.
    if (!g_initOk) {
        error = g_initError;
    }
    return g_initOk;
}

class EspeakSynth final : public SpeechSynth {
public:
    hvbase::Result<void> Prepare() override {
        std::lock_guard<std::mutex> lock(g_espeakMutex);
        std::string error;
        if (!EnsureInitialised(error)) return hvbase::Fail(error);
        return {};
    }

    SynthStatus Synthesize(const std::string& text, int rateWpm, int volume, const std::atomic<bool>& abort,
                           SynthOutput& out, std::string& error) override {
        std::lock_guard<std::mutex> lock(g_espeakMutex);
        // Emptied before anything can fail, so a caller that reuses out never sees the sound of an
        // earlier text.
        out.samples.clear();
        out.sampleRate = 0;
        if (!EnsureInitialised(error)) {
            return SynthStatus::Unavailable;
        }
        // Rate and volume are global state of the engine, so they are set for each text; the last
        // argument 0 makes them absolute values, not offsets.
        espeak_ng_SetParameter(espeakRATE, rateWpm, 0);
        espeak_ng_SetParameter(espeakVOLUME, volume, 0);

        Capture cap;
        cap.out = &out.samples;
        cap.abort = &abort;
        // cap lives on this stack frame. That works because output is synchronous: the callbacks
        // come before espeak_ng_Synthesize returns, and g_capture is reset right after it.
        g_capture = &cap;
        // The size counts the terminating zero as well.
        const espeak_ng_STATUS status = espeak_ng_Synthesize(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                                             espeakCHARS_AUTO, nullptr, nullptr);
        g_capture = nullptr;

        // Tested before status, so a stop is reported as Aborted whatever the engine returned. A
        // flag raised just after the last block also discards the finished sound.
        if (abort.load()) {
            out.samples.clear();
            error = "speech abandoned";
            return SynthStatus::Aborted;
        }
        if (status != ENS_OK) {
            out.samples.clear();
            error = "espeak-ng synthesis failed: " + StatusText(status);
            return SynthStatus::Failed;
        }
        out.sampleRate = g_sampleRate;
        return SynthStatus::Ok;
    }
};

} // namespace

std::unique_ptr<SpeechSynth> MakeEspeakSynth() { return std::make_unique<EspeakSynth>(); }

} // namespace hvtts
