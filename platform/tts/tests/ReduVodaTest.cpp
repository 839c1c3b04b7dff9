/*
 * Runs the speech control end to end, partly with espeak-ng and partly with a fake synthesiser
 * whose behaviour is chosen per test. The tests ask for jobs, run the Qt event loop until the end
 * events arrive, then check the events, the WAV files and the log. End events are delivered on the
 * test thread, while the fake is called on the control's worker, so what the fake records is kept
 * under its own mutex.
 */
#include "TtsTestSupport.h"
#include <hvtesting/EventLoop.h>
#include <hvtts/ReduVoda.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

namespace hvtts {
namespace {

using hvtesting::RunLoopUntil;
using test::FilesIn;
using test::ReadAll;
using test::ReadWav;

// A synthesiser with a chosen behaviour; what it was asked is kept in a
// shared record, since the control owns the synthesiser.
struct FakeRecord {
    // Covers the fields below, which the worker writes and the test reads.
    std::mutex mutex;
    std::condition_variable changed;
    // Set once a Synthesize call has begun, and never reset.
    bool speaking = false;
    std::vector<int> rates;
    std::vector<int> volumes;
};

// Stands in for the engine. Tone gives a sound of known length, Unavailable fails both in Prepare
// and for each job, and BlockUntilAbort holds the worker until shutdown.
class FakeSynth : public SpeechSynth {
public:
    enum class Mode { Tone, Unavailable, BlockUntilAbort };
    FakeSynth(Mode mode, std::shared_ptr<FakeRecord> record) : mode_(mode), record_(std::move(record)) {}

    hvbase::Result<void> Prepare() override {
        if (mode_ == Mode::Unavailable) return hvbase::Fail("no voice data");
        return {};
    }

    SynthStatus Synthesize(const std::string& text, int rateWpm, int volume, const std::atomic<bool>& abort,
                           SynthOutput& out, std::string& error) override {
        {
            // The lock ends before the mode is acted on; a blocked synthesis that kept it would
            // lock out the waiting test.
            std::lock_guard<std::mutex> lock(record_->mutex);
            record_->rates.push_back(rateWpm);
            record_->volumes.push_back(volume);
            record_->speaking = true;
        }
        record_->changed.notify_all();
        switch (mode_) {
        case Mode::Unavailable: error = "no voice data"; return SynthStatus::Unavailable;
        case Mode::BlockUntilAbort:
            // Sleeps while the flag is false and returns at once if it is already true. It relies
            // on Shutdown both storing true and notifying.
            abort.wait(false);
            error = "aborted";
            return SynthStatus::Aborted;
        case Mode::Tone: break;
        }
        // 0.1 s of 500 Hz at 16 kHz per character of text.
        out.sampleRate = 16000;
        // The length depends only on the text, so the counts can be predicted: "ab" gives 3200
        // samples.
        out.samples.resize(1600 * text.size());
        for (size_t i = 0; i < out.samples.size(); ++i) {
            out.samples[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 500 * i / 16000.0));
        }
        return SynthStatus::Ok;
    }

private:
    Mode mode_;
    std::shared_ptr<FakeRecord> record_;
};

// One call of the listener, with a note of whether it came on the thread that made the control.
struct EndEvent {
    int32_t jobId;
    int32_t lineId;
    std::string fileName;
    int32_t result;
    std::string resultText;
    bool onTestThread;
};

// Holds one control and what it reported. events_ and signals_ have no lock because they are
// filled from the event loop of the test thread.
class TtsControl : public ::testing::Test {
protected:
    // Without an argument the control picks espeak-ng itself, so those tests need its voice data
    // installed.
    void Make(std::unique_ptr<SpeechSynth> synth = nullptr) {
        control_ = std::make_unique<ReduVoda>(nullptr, std::move(synth));
        const auto testThread = std::this_thread::get_id();
        control_->SetGenerateEndListener([this, testThread](int32_t job, int32_t line, const std::string& file,
                                                            int32_t result, const std::string& text) {
            events_.push_back({job, line, file, result, text, std::this_thread::get_id() == testThread});
        });
        // Counts the signal apart from the listener, since the control reports each end by both.
        QObject::connect(control_.get(), &ReduVoda::TtsGenerateEnd, control_.get(),
                         [this](qint32, qint32, const std::string&, qint32, const std::string&) { ++signals_; });
    }

    void MakeFake(FakeSynth::Mode mode) { Make(std::make_unique<FakeSynth>(mode, record_)); }

    bool WaitForEvents(size_t n) {
        // End events are queued to this thread, so they arrive only while the loop runs; a plain
        // sleep would never see them.
        return RunLoopUntil([&] { return events_.size() >= n; });
    }

    std::string Dir() const { return dir_.path().toStdString(); }
    // Ends in "\" on purpose, so that the path conversion of LogLevels is used too.
    std::string LogFolder() const { return Dir() + "\\"; }

    QTemporaryDir dir_;
    std::shared_ptr<FakeRecord> record_ = std::make_shared<FakeRecord>();
    std::unique_ptr<ReduVoda> control_;
    std::vector<EndEvent> events_;
    int signals_ = 0;
};

TEST_F(TtsControl, SpeaksATextIntoAn8kHzMonoWavAndReportsItOnTheHostThread) {
    Make();
    control_->Start(0, "");
    // The engine names the file in its own form, with "\" before the name.
    const std::string file = Dir() + "\\tts_7_1.wav";
    const int32_t job = control_->TtsGenerate(7, "Hello world", file, 1, 0, 100, 0, "");
    ASSERT_TRUE(WaitForEvents(1));

    const EndEvent& e = events_[0];
    EXPECT_EQ(e.jobId, job);
    EXPECT_EQ(e.lineId, 7);
    // The event must repeat the name with its "\", although the file itself is found under "/"
    // below.
    EXPECT_EQ(e.fileName, file);
    EXPECT_EQ(e.result, TtsOk) << e.resultText;
    EXPECT_EQ(e.resultText, "");
    EXPECT_TRUE(e.onTestThread);
    EXPECT_EQ(signals_, 1);

    const auto w = ReadWav(Dir() + "/tts_7_1.wav");
    ASSERT_TRUE(w.ok) << w.problem;
    EXPECT_EQ(w.format, 1);
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.sampleRate, 8000u);
    EXPECT_EQ(w.bits, 16);
    // One channel of 2 bytes at 8000 Hz gives 16000 bytes per second and a block of 2.
    EXPECT_EQ(w.byteRate, 16000u);
    EXPECT_EQ(w.blockAlign, 2);
    EXPECT_GT(w.dataBytes, 0u);
    EXPECT_EQ(w.dataBytes, 2 * w.samples.size());
    // Two words take about a second to say.
    EXPECT_GT(w.Seconds(), 0.4);
    EXPECT_LT(w.Seconds(), 4.0);
    EXPECT_GT(w.Peak(), 1000) << "the file holds silence";
    // Nothing else may be in the folder: no temporary file left over from the write, and no log,
    // since LogLevels was not called.
    EXPECT_EQ(FilesIn(Dir()), std::vector<std::string>{"tts_7_1.wav"});
}

TEST_F(TtsControl, SeveralJobsEndInTheOrderAsked) {
    Make();
    control_->Start(0, "");
    const std::vector<std::string> texts = {
        "One.",
        "This sentence is a good deal longer than the first one was.",
        "Two words.",
    };
    std::vector<int32_t> jobs;
    for (size_t i = 0; i < texts.size(); ++i) {
        // Each job has its own line id and file, so a mix-up between jobs shows in the checks
        // below.
        jobs.push_back(control_->TtsGenerate(static_cast<int32_t>(i + 1), texts[i],
                                             Dir() + "/job" + std::to_string(i + 1) + ".wav", 1, 0, 100, 0, ""));
    }
    ASSERT_TRUE(WaitForEvents(texts.size()));

    std::vector<double> seconds;
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        EXPECT_EQ(events_[i].jobId, jobs[i]);
        EXPECT_EQ(events_[i].lineId, static_cast<int32_t>(i + 1));
        EXPECT_EQ(events_[i].result, TtsOk) << events_[i].resultText;
        const auto w = ReadWav(Dir() + "/job" + std::to_string(i + 1) + ".wav");
        ASSERT_TRUE(w.ok) << w.problem;
        seconds.push_back(w.Seconds());
    }
    // Each file holds its own text: the long sentence is the longest sound.
    EXPECT_GT(seconds[1], 2 * seconds[0]);
    // The factor of 2 leaves room for pauses and for differences between voices.
    EXPECT_GT(seconds[1], 2 * seconds[2]);
}

// Covers both refusals made before synthesis and failures of the write after it. In each case one
// event must arrive with a reason and no file may remain.
TEST_F(TtsControl, AJobThatCannotBeDoneStillEndsWithItsReason) {
    struct Case {
        const char* name;
        bool start;
        std::string text;
        std::string file; // below the test folder
        int32_t result;
    };
    const std::vector<Case> cases = {
        {"empty text", true, "", "a.wav", TtsEmptyText},
        {"blank text", true, "  \t ", "b.wav", TtsEmptyText},
        {"missing folder", true, "Hello", "no/such/folder/c.wav", TtsWriteFailed},
        {"folder is a file", true, "Hello", "plain.txt/d.wav", TtsWriteFailed},
        {"no file name", true, "Hello", "", TtsWriteFailed},
        {"not started", false, "Hello", "e.wav", TtsNotStarted},
    };
    // An ordinary file that one case uses as if it were a folder.
    std::ofstream(Dir() + "/plain.txt") << "x";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events_.clear();
        MakeFake(FakeSynth::Mode::Tone);
        // Level 0 lets only error lines through. The cases share one folder, so their lines add up
        // in the same log.
        control_->LogLevels(0, LogFolder(), "sw.txt", 0, "");
        if (c.start) {
            control_->Start(0, "");
        }
        // An empty name is passed on as it is; with the folder in front it would no longer be
        // empty.
        const std::string file = c.file.empty() ? "" : Dir() + "/" + c.file;
        const int32_t job = control_->TtsGenerate(4, c.text, file, 1, 0, 100, 0, "");
        ASSERT_TRUE(WaitForEvents(1));
        EXPECT_EQ(events_[0].jobId, job);
        EXPECT_EQ(events_[0].lineId, 4);
        EXPECT_EQ(events_[0].result, c.result);
        EXPECT_FALSE(events_[0].resultText.empty());
        EXPECT_TRUE(events_[0].onTestThread);
        if (!file.empty()) {
            EXPECT_FALSE(std::filesystem::exists(file));
        }
        // Ends the worker before the next case starts and before the log is read.
        control_.reset();
    }
    // Each failure left an error line in the control's log.
    std::string logText;
    for (const auto& name : FilesIn(Dir())) {
        // Four digits of the date and "sw.txt" make 10 characters. The clock is the real one here,
        // so the day is not known, and a run across midnight may leave two files, both of which
        // are read.
        if (name.size() == 10 && name.substr(4) == "sw.txt") {
            logText += ReadAll(Dir() + "/" + name);
        }
    }
    size_t errors = 0;
    for (size_t at = logText.find("ERROR tts"); at != std::string::npos; at = logText.find("ERROR tts", at + 1)) {
        ++errors;
    }
    // One error line for each case; the worker's start adds none because the fake's Prepare
    // succeeds.
    EXPECT_EQ(errors, cases.size()) << logText;
}

// The failed Prepare must not end the worker: the job still runs and gets its own event with the
// engine's reason.
TEST_F(TtsControl, AMissingSpeechEngineIsLoggedAndReportedByTheEvent) {
    MakeFake(FakeSynth::Mode::Unavailable);
    control_->LogLevels(0, LogFolder(), "sw.txt", 0, "");
    control_->Start(0, "");
    control_->TtsGenerate(9, "Hello", Dir() + "/x.wav", 1, 0, 100, 0, "");
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_EQ(events_[0].result, TtsEngineUnavailable);
    EXPECT_NE(events_[0].resultText.find("no voice data"), std::string::npos);
    control_->Shutdown(0, "");

    std::string logText;
    for (const auto& name : FilesIn(Dir())) {
        if (name.substr(4) == "sw.txt") {
            logText += ReadAll(Dir() + "/" + name);
        }
    }
    // Once when the worker starts, once for the job.
    EXPECT_NE(logText.find("ERROR tts   speech engine unavailable: no voice data"), std::string::npos) << logText;
    EXPECT_NE(logText.find("  9 ERROR tts   job 1 failed: speech engine unavailable"), std::string::npos) << logText;
}

TEST_F(TtsControl, SpeedAndVolumeReachTheSynthesiserWithinTheirLimits) {
    struct Case {
        // What the caller asks for; the two fields below are what the synthesiser must receive.
        int16_t speed, volume;
        int rate, synthVolume;
    };
    const std::vector<Case> cases = {
        {0, 100, 175, 100}, // normal
        {-10, 50, 80, 50}, // a third of normal is below the slowest rate
        {15, -5, 450, 0}, // beyond the limits
        {5, 150, 303, 100}, // half way up: normal times the root of 3
    };
    MakeFake(FakeSynth::Mode::Tone);
    control_->Start(0, "");
    for (size_t i = 0; i < cases.size(); ++i) {
        control_->TtsGenerate(1, "a", Dir() + "/s" + std::to_string(i) + ".wav", 1, cases[i].speed, cases[i].volume, 0,
                              "");
    }
    // Once all the ends have arrived the fake has recorded every call, and with a single worker
    // the records are in the order asked.
    ASSERT_TRUE(WaitForEvents(cases.size()));
    std::lock_guard<std::mutex> lock(record_->mutex);
    ASSERT_EQ(record_->rates.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(record_->rates[i], cases[i].rate);
        EXPECT_EQ(record_->volumes[i], cases[i].synthVolume);
    }
}

// 14 March, 09:05:03.47 local time.
std::chrono::system_clock::time_point FixedTime() {
    // Built from local time because the log prints local time, so the expected text holds in any
    // time zone.
    std::tm tm{};
    tm.tm_year = 2024 - 1900;
    // Months count from 0, so 2 is March.
    tm.tm_mon = 2;
    tm.tm_mday = 14;
    tm.tm_hour = 9;
    tm.tm_min = 5;
    tm.tm_sec = 3;
    // Lets mktime work out whether summer time applies; a wrong fixed value could shift the hour.
    tm.tm_isdst = -1;
    // mktime gives whole seconds, so the 470 ms are added here and appear as .47 in the log.
    return std::chrono::system_clock::from_time_t(std::mktime(&tm)) + std::chrono::milliseconds(470);
}

TEST_F(TtsControl, LogLinesAreWrittenUpToTheLevelIntoTheDailyFile) {
    // One line of each level the control writes for a good and a failed job.
    const std::string level0 = "  3 ERROR tts   job 2 failed: no text to speak";
    // Level 1 lines are those for the normal course of a job.
    const std::string level1 = "  3 tts   job 1 done, file=";
    // The text "ab" gives 2 * 1600 samples at 16000 Hz, and half as many at 8000 Hz.
    const std::string level3 = "  3 tts   job 1 3200 samples at 16000 Hz, 1600 at 8000 Hz";
    struct Case {
        int16_t level;
        bool has0, has1, has3;
    };
    const std::vector<Case> cases = {
        {-1, false, false, false},
        {0, true, false, false},
        {1, true, true, false},
        {3, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // One folder per level, as the fixed date gives the same file name each time. The + 1
        // turns level -1 into "log0".
        const std::string folder = Dir() + "/log" + std::to_string(c.level + 1);
        std::filesystem::create_directory(folder);
        events_.clear();
        MakeFake(FakeSynth::Mode::Tone);
        // Set before LogLevels, which writes a line itself; in the other order that line would go
        // into the file of the real date.
        control_->SetClock(FixedTime);
        control_->LogLevels(c.level, folder + "\\", "sw.txt", 0, "");
        control_->Start(0, "");
        control_->TtsGenerate(3, "ab", folder + "/ok.wav", 1, 0, 100, 0, "");
        control_->TtsGenerate(3, "", folder + "/empty.wav", 1, 0, 100, 0, "");
        ASSERT_TRUE(WaitForEvents(2));
        // Adds the shutdown lines and stops the worker, so the file no longer changes when it is
        // read.
        control_->Shutdown(0, "");
        control_.reset();

        const std::string path = folder + "/0314sw.txt";
        const std::string text = ReadAll(path);
        EXPECT_EQ(text.find(level0) != std::string::npos, c.has0) << text;
        EXPECT_EQ(text.find(level1) != std::string::npos, c.has1) << text;
        EXPECT_EQ(text.find(level3) != std::string::npos, c.has3) << text;
        // At level -1 no line passes the filter, so the file is never even created.
        if (c.level < 0) {
            EXPECT_FALSE(std::filesystem::exists(path));
            continue;
        }
        // Every line: the time to the hundredth, the line-id column, CR LF.
        ASSERT_GE(text.size(), 2u);
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
        size_t start = 0;
        // Steps from one CR LF to the next; the 2 skips the line end itself.
        for (size_t end = text.find("\r\n"); end != std::string::npos;
             start = end + 2, end = text.find("\r\n", start)) {
            const std::string line = text.substr(start, end - start);
            // A line feed inside a line would mean one was written without its carriage return.
            EXPECT_EQ(line.find('\n'), std::string::npos) << line;
            EXPECT_EQ(line.substr(0, 10), "090503.47 ") << line;
            // The three-place column and the space after it: blank for lines about the control
            // itself, "  3 " for the jobs.
            EXPECT_TRUE(line.substr(10, 4) == "    " || line.substr(10, 4) == "  3 ") << line;
        }
    }
}

// The first job is stuck in the synthesiser and four more wait behind it, so one shutdown has to
// deal with both kinds.
TEST_F(TtsControl, ShutdownStopsTheSpeakingJobAndAbandonsTheQueuePromptly) {
    MakeFake(FakeSynth::Mode::BlockUntilAbort);
    control_->Start(0, "");
    std::vector<int32_t> jobs;
    for (int i = 0; i < 5; ++i) {
        const std::string file = Dir() + "/q" + std::to_string(i) + ".wav";
        jobs.push_back(control_->TtsGenerate(i, "long text", file, 1, 0, 100, 0, ""));
    }
    {
        std::unique_lock<std::mutex> lock(record_->mutex);
        // Without this wait Shutdown could come before the worker took a job, and stopping a
        // speaking one would go untested. The 10 seconds only keep a broken run from hanging.
        ASSERT_TRUE(record_->changed.wait_for(lock, std::chrono::seconds(10), [&] { return record_->speaking; }));
    }
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(control_->Shutdown(0, ""), 0);
    // The fake never finishes by itself, so a prompt return shows that the abort reached it.
    EXPECT_LT(took.elapsed(), 2000);

    ASSERT_TRUE(WaitForEvents(jobs.size()));
    for (size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(i);
        // The speaking job posts its end before Shutdown reports the queue, so the events keep the
        // order in which the jobs were asked.
        EXPECT_EQ(events_[i].jobId, jobs[i]);
        EXPECT_EQ(events_[i].result, TtsAbandoned);
    }
    EXPECT_TRUE(FilesIn(Dir()).empty());

    // A job asked after the shutdown is refused, not lost.
    control_->TtsGenerate(8, "late", Dir() + "/late.wav", 1, 0, 100, 0, "");
    // The refusal is posted like any other end and needs the loop to run again.
    ASSERT_TRUE(WaitForEvents(jobs.size() + 1));
    EXPECT_EQ(events_.back().result, TtsNotStarted);
    EXPECT_EQ(events_.back().lineId, 8);
}

// No explicit Shutdown here: the destructor has to stop the blocked job by itself, or the test
// hangs.
TEST_F(TtsControl, DestroyingTheControlWhileItSpeaksJoinsItsWorker) {
    MakeFake(FakeSynth::Mode::BlockUntilAbort);
    control_->Start(0, "");
    control_->TtsGenerate(1, "text", Dir() + "/d.wav", 1, 0, 100, 0, "");
    {
        std::unique_lock<std::mutex> lock(record_->mutex);
        // Makes sure the job is inside the synthesiser before the control goes.
        ASSERT_TRUE(record_->changed.wait_for(lock, std::chrono::seconds(10), [&] { return record_->speaking; }));
    }
    control_.reset();
    // The end it posted while stopping goes with it.
    QCoreApplication::processEvents();
    EXPECT_TRUE(events_.empty());
}

// Uses the espeak-ng synthesiser directly, without the control or an event loop.
TEST(TtsEspeak, StopsAtOnceWhenAborted) {
    auto synth = MakeEspeakSynth();
    const auto prepared = synth->Prepare();
    ASSERT_TRUE(prepared.ok()) << prepared.error();
    std::string error;
    // Raised from the start, so the data callback asks the engine to stop at its first call.
    std::atomic<bool> abort{true};
    SynthOutput out;
    std::string text;
    for (int i = 0; i < 50; ++i) {
        text += "This is one of many sentences that would take a long time to say. ";
    }
    EXPECT_EQ(synth->Synthesize(text, 175, 100, abort, out, error), SynthStatus::Aborted);
    // Sound made before the stop must not be handed out.
    EXPECT_TRUE(out.samples.empty());
}

} // namespace
} // namespace hvtts
