#pragma once
// The text-to-speech control the engine hosts on its main window as ReduVoda1.
// The engine gives it its log settings, starts it, asks it for speech files
// and shuts it down, all from its one thread. Each speech file is made on the
// control's worker thread, in the order asked, as an 8 kHz 16-bit mono PCM
// WAV; the end of every job, good or failed, is reported by TtsGenerateEnd on
// the thread that created the control.
#include <hvtts/SpeechSynth.h>

#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace hvtts {

class TtsLog;

// The result argument of TtsGenerateEnd.
enum TtsResult : int32_t {
    TtsOk = 0,
    TtsNotStarted = 1, // the control was not started, or was shut down
    TtsEngineUnavailable = 2, // the speech synthesiser could not be initialised
    TtsEmptyText = 3, // nothing to speak
    TtsSynthFailed = 4, // the synthesiser failed on this text or produced no sound
    TtsWriteFailed = 5, // the speech file could not be written
    TtsAbandoned = 6, // shut down before the job was done
};

// The sample rate of the speech files: the voice boards' rate.
constexpr int kTtsSampleRate = 8000;

class ReduVoda : public QObject {
    Q_OBJECT
public:
    // jobId, lineId, the file name as given, result (TtsResult), result text ("" when done).
    using GenerateEndListener = std::function<void(int32_t jobId, int32_t lineId, const std::string& fileName,
                                                   int32_t result, const std::string& resultText)>;
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // synth: the synthesiser to use; none gives espeak-ng.
    explicit ReduVoda(QObject* parent = nullptr, std::unique_ptr<SpeechSynth> synth = nullptr);
    ~ReduVoda() override;

    ReduVoda(const ReduVoda&) = delete;
    ReduVoda& operator=(const ReduVoda&) = delete;

    // Log settings: the level (a line is written when its level is at most
    // this), the log folder, the file suffix ("sw.txt": the file is
    // <folder>MMDD<suffix>), a reserved number and text. Returns "".
    std::string LogLevels(int16_t level, const std::string& folder, const std::string& suffix, int32_t reserved,
                          const std::string& options);

    // Starts the worker thread. Returns 0 (also when already started).
    int32_t Start(int32_t reserved, const std::string& options);

    // Asks for the speech of text in fileName (the file is replaced when it
    // exists). formatCode 1 or 2 (both give the same format), speed -10 to 10,
    // volume 0 to 100; values outside are brought to the nearest limit.
    // Returns the job id (above 0), which TtsGenerateEnd repeats; exactly one
    // TtsGenerateEnd follows each call.
    int32_t TtsGenerate(int32_t lineId, const std::string& text, const std::string& fileName, int16_t formatCode,
                        int16_t speed, int16_t volume, int32_t reserved, const std::string& options);

    // Stops the worker: the job being spoken is stopped, queued jobs are
    // abandoned (each still gets its TtsGenerateEnd with TtsAbandoned), and
    // the thread is joined. Returns 0.
    int32_t Shutdown(int32_t reserved, const std::string& options);

    // A listener called on the control's thread together with the signal.
    void SetGenerateEndListener(GenerateEndListener listener);

    // The clock that dates log lines (for tests); none gives the system clock.
    void SetClock(Clock clock);

    // Words per minute for a speed of -10 to 10: a third of normal to three times.
    static int RateForSpeed(int speed);

signals:
    void TtsGenerateEnd(qint32 jobId, qint32 lineId, const std::string& fileName, qint32 result,
                        const std::string& resultText);

private:
    struct Job {
        int32_t jobId = 0;
        int32_t lineId = 0;
        std::string text;
        std::string fileName;
        int16_t formatCode = 1;
        int rateWpm = 0;
        int volume = 100;
    };

    void WorkerLoop();
    void RunJob(const Job& job);
    void PostEnd(const Job& job, int32_t result, const std::string& resultText);
    void DeliverEnd(int32_t jobId, int32_t lineId, const std::string& fileName, int32_t result,
                    const std::string& resultText);
    int32_t NextJobId();

    std::unique_ptr<SpeechSynth> synth_;
    std::unique_ptr<TtsLog> log_;
    GenerateEndListener listener_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::atomic<bool> abort_{false};
    std::thread worker_;
    bool started_ = false;
    int32_t lastJobId_ = 0;
};

} // namespace hvtts
