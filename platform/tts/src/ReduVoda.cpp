/*
 * Turns texts into WAV files one at a time on a worker thread. TtsGenerate queues a job,
 * WorkerLoop takes it out, RunJob synthesises, resamples and writes it, and PostEnd sends the
 * outcome through the Qt event loop to DeliverEnd, which raises the signal and calls the listener
 * on the object's own thread. mutex_ covers queue_ and stopping_, while abort_ is atomic so that a
 * synthesis in progress can watch it without the lock. started_ and lastJobId_ have no lock, so
 * Start, TtsGenerate and Shutdown belong on one thread.
 */
#include <hvtts/ReduVoda.h>

#include "TtsLog.h"
#include <hvtts/WavFile.h>

#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <exception>

namespace hvtts {
namespace {

// Paths reach the control in the system's own form, with "\" between names.
std::string ToFsPath(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// An empty text counts as blank too, since all_of is true for an empty range.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// Speaking rates in words per minute: the normal rate and the synthesiser's limits.
constexpr int kNormalRate = 175;
constexpr int kMinRate = 80;
constexpr int kMaxRate = 450;

std::string JobTag(int32_t jobId) { return "job " + std::to_string(jobId); }

} // namespace

// A null synth selects espeak-ng. No thread runs until Start.
ReduVoda::ReduVoda(QObject* parent, std::unique_ptr<SpeechSynth> synth)
    : QObject(parent), synth_(synth ? std::move(synth) : MakeEspeakSynth()), log_(std::make_unique<TtsLog>()) {}

// The worker uses the members, and destroying a thread that is still joinable ends the process, so
// it is joined here. End events still posted at that point go away with the object and reach
// nobody.
ReduVoda::~ReduVoda() {
    if (started_) {
        Shutdown(0, "");
    }
}

std::string ReduVoda::LogLevels(int16_t level, const std::string& folder, const std::string& suffix,
                                int32_t /*reserved*/, const std::string& /*options*/) {
    // Configured before the line below is written, so that line already follows the new level and
    // goes to the new file.
    log_->Configure(level, ToFsPath(folder), suffix);
    log_->Write(1, -1, "tts   log level " + std::to_string(level));
    return "";
}

int32_t ReduVoda::Start(int32_t /*reserved*/, const std::string& /*options*/) {
    // A second worker must not be assigned over a running one; std::thread would end the process.
    if (started_) {
        log_->Write(1, -1, "tts   start: already started");
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Both flags are still set after an earlier Shutdown; the new worker would leave at once
        // if they were not reset before it starts.
        stopping_ = false;
        abort_.store(false);
    }
    worker_ = std::thread([this] { WorkerLoop(); });
    started_ = true;
    log_->Write(1, -1, "tts   start");
    return 0;
}

int ReduVoda::RateForSpeed(int speed) {
    // The rate is 175 * 3^(speed/10), held between 80 and 450. Speed 5 gives 303; speed -10 gives
    // 58, raised to 80; speed 10 gives 525, cut to 450.
    speed = std::clamp(speed, -10, 10);
    const double wpm = kNormalRate * std::pow(3.0, speed / 10.0);
    return std::clamp(static_cast<int>(std::lround(wpm)), kMinRate, kMaxRate);
}

int32_t ReduVoda::NextJobId() {
    // Starts again at 1 after INT32_MAX, since a signed overflow would be undefined.
    lastJobId_ = lastJobId_ >= INT32_MAX ? 1 : lastJobId_ + 1;
    return lastJobId_;
}

int32_t ReduVoda::TtsGenerate(int32_t lineId, const std::string& text, const std::string& fileName, int16_t formatCode,
                              int16_t speed, int16_t volume, int32_t /*reserved*/, const std::string& /*options*/) {
    Job job;
    job.jobId = NextJobId();
    job.lineId = lineId;
    job.text = text;
    job.fileName = fileName;
    job.formatCode = formatCode;
    job.rateWpm = RateForSpeed(speed);
    job.volume = std::clamp<int>(volume, 0, 100);

    // The text itself is not logged: it may carry what a caller keyed in.
    log_->Write(1, lineId,
                "tts   generate " + JobTag(job.jobId) + " file=" + fileName + " text length " +
                    std::to_string(text.size()) + " format " + std::to_string(formatCode) + " speed " +
                    std::to_string(speed) + " volume " + std::to_string(volume));

    // A refused job still gets an id and an end event. The event is queued, so the caller has the
    // id in hand before the event arrives.
    if (!started_) {
        log_->Write(0, lineId, "ERROR tts   " + JobTag(job.jobId) + " refused: not started");
        PostEnd(job, TtsNotStarted, "the speech control is not started");
        return job.jobId;
    }
    // Taken now because job is moved into the queue below.
    const int32_t jobId = job.jobId;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(job));
    }
    // Notified after the lock is released, so the woken worker does not have to wait for it.
    wake_.notify_one();
    return jobId;
}

int32_t ReduVoda::Shutdown(int32_t /*reserved*/, const std::string& /*options*/) {
    if (!started_) {
        log_->Write(1, -1, "tts   shutdown: not started");
        return 0;
    }
    {
        // stopping_ changes under the mutex. Otherwise the worker could find it false, miss the
        // notification and then sleep for good, and join would never return.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        abort_.store(true);
    }
    // Wakes a synthesiser that blocks in abort.wait; one that polls the flag does not need it.
    abort_.notify_all();
    wake_.notify_all();
    // Returns once the running job has posted its end, so that event comes before those of the
    // queued jobs below.
    worker_.join();
    started_ = false;

    std::deque<Job> left;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The worker leaves without emptying the queue, so the remaining jobs are taken out here
        // and each gets its end event in the order asked.
        left.swap(queue_);
    }
    for (const Job& job : left) {
        log_->Write(1, job.lineId, "tts   " + JobTag(job.jobId) + " abandoned at shutdown");
        PostEnd(job, TtsAbandoned, "abandoned at shutdown");
    }
    log_->Write(1, -1, "tts   shutdown, " + std::to_string(left.size()) + " queued jobs abandoned");
    return 0;
}

// DeliverEnd reads the listener without a lock, so set it on the object's own thread.
void ReduVoda::SetGenerateEndListener(GenerateEndListener listener) { listener_ = std::move(listener); }

void ReduVoda::SetClock(Clock clock) { log_->SetClock(std::move(clock)); }

void ReduVoda::WorkerLoop() {
    // Loads the engine before the first job needs it. A failure is only logged and the loop goes
    // on, so each later job still ends with its own event and reason.
    if (const auto prepared = synth_->Prepare(); !prepared) {
        log_->Write(0, -1, "ERROR tts   speech engine unavailable: " + prepared.error());
    } else {
        log_->Write(2, -1, "tts   speech engine ready");
    }
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Tested before the queue is looked at: at shutdown, waiting jobs are left for
            // Shutdown to report, not spoken.
            if (stopping_) {
                return;
            }
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs without the lock, so TtsGenerate and Shutdown are not held up by a long text.
        RunJob(job);
    }
}

// Every way out posts one end event, either through fail or at the bottom. Text and file name are
// checked first, before any time goes into synthesis.
void ReduVoda::RunJob(const Job& job) {
    const std::string tag = JobTag(job.jobId);
    // A job stopped by shutdown is logged at level 1 as a normal event, while real failures are
    // errors at level 0.
    auto fail = [&](int32_t result, const std::string& why) {
        if (result == TtsAbandoned) {
            log_->Write(1, job.lineId, "tts   " + tag + " abandoned at shutdown");
        } else {
            log_->Write(0, job.lineId, "ERROR tts   " + tag + " failed: " + why);
        }
        PostEnd(job, result, why);
    };

    if (IsBlank(job.text)) {
        fail(TtsEmptyText, "no text to speak");
        return;
    }
    if (job.fileName.empty()) {
        fail(TtsWriteFailed, "no speech file name");
        return;
    }
    if (job.formatCode != 1 && job.formatCode != 2) {
        log_->Write(3, job.lineId,
                    "tts   " + tag + " format " + std::to_string(job.formatCode) + " unknown, 8 kHz PCM used");
    }

    SynthOutput speech;
    std::string error;
    const SynthStatus status = synth_->Synthesize(job.text, job.rateWpm, job.volume, abort_, speech, error);
    switch (status) {
    case SynthStatus::Ok: break;
    case SynthStatus::Unavailable: fail(TtsEngineUnavailable, "speech engine unavailable: " + error); return;
    case SynthStatus::Aborted: fail(TtsAbandoned, "abandoned at shutdown"); return;
    case SynthStatus::Failed: fail(TtsSynthFailed, error); return;
    }
    // Ok with no samples is treated as a failure, so no WAV file without sound is written.
    if (speech.samples.empty()) {
        fail(TtsSynthFailed, "the text gave no speech");
        return;
    }

    // For example, 3200 samples at 16000 Hz become 1600 at 8000 Hz.
    auto resampled = Resample(speech.samples, speech.sampleRate, kTtsSampleRate);
    if (!resampled) {
        fail(TtsSynthFailed, resampled.error());
        return;
    }
    const std::vector<int16_t> samples = std::move(resampled).value();
    log_->Write(3, job.lineId,
                "tts   " + tag + " " + std::to_string(speech.samples.size()) + " samples at " +
                    std::to_string(speech.sampleRate) + " Hz, " + std::to_string(samples.size()) + " at " +
                    std::to_string(kTtsSampleRate) + " Hz");
    // Shutdown may have begun after the synthesis ended. Past this point the file is written and
    // the job ends as done.
    if (abort_.load()) {
        fail(TtsAbandoned, "abandoned at shutdown");
        return;
    }
    // Only the write uses the converted path; the log and the end event carry the name as the
    // caller gave it.
    if (const auto written = WriteWavFile(ToFsPath(job.fileName), kTtsSampleRate, samples); !written) {
        fail(TtsWriteFailed, written.error());
        return;
    }
    log_->Write(1, job.lineId, "tts   " + tag + " done, file=" + job.fileName);
    PostEnd(job, TtsOk, "");
}

// Queued even when called on the object's own thread, so the listener never runs inside
// TtsGenerate or Shutdown. The lambda copies its values because the job is gone by then, and
// nothing is delivered unless that thread runs an event loop.
void ReduVoda::PostEnd(const Job& job, int32_t result, const std::string& resultText) {
    QMetaObject::invokeMethod(
        this,
        [this, jobId = job.jobId, lineId = job.lineId, fileName = job.fileName, result, resultText] {
            DeliverEnd(jobId, lineId, fileName, result, resultText);
        },
        Qt::QueuedConnection);
}

void ReduVoda::DeliverEnd(int32_t jobId, int32_t lineId, const std::string& fileName, int32_t result,
                          const std::string& resultText) {
    // An exception must not travel into the Qt event loop, which does not support it. Signal and
    // listener share the try, so a throwing slot also keeps the listener from being called.
    try {
        emit TtsGenerateEnd(jobId, lineId, fileName, result, resultText);
        if (listener_) {
            listener_(jobId, lineId, fileName, result, resultText);
        }
    } catch (const std::exception& e) {
        log_->Write(0, lineId, std::string("ERROR tts   TtsGenerateEnd handler: ") + e.what());
    } catch (...) {
        log_->Write(0, lineId, "ERROR tts   TtsGenerateEnd handler: unknown error");
    }
}

} // namespace hvtts
