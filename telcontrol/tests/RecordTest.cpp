// The record engine on the simulated switch, on manual time: recordings ended
// by silence, a key, the host's time limit, a stop and the caller's hang-up,
// with what the caller sent found in the file; the cut of the end of a
// recording; a paused recording stopped by the host; two-line recording;
// the journal of raw recordings, and a process killed while it records.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <hvtesting/Processes.h>
#include <hvtesting/SwitchLayout.h>
#include <hvtesting/TempProgramFolder.h>
#include <voiceboard/Switch.h>

#include "Control.h"
#include "ControlLog.h"
#include "ControlOnSwitch.h"
#include "RecordingHost.h"
#include "RecordingJournal.h"

namespace {

using voiceboard::sim::Switch;
using zkteltest::RecordingHost;

class Recording : public zkteltest::ControlOnSwitch {
protected:
    void SetUp() override { StartOnSwitch(0, 10); }

    bool RunUntil(const std::function<bool()>& done, double simSeconds = 30) {
        return RunSwitchUntil(done, simSeconds, 0.01, 30);
    }
    bool HostSaw(const std::string& prefix) const {
        return std::any_of(host.events.begin(), host.events.end(),
                           [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
    }
    bool RunUntilHost(const std::string& prefix, double simSeconds = 30) {
        return RunUntil([&] { return HostSaw(prefix); }, simSeconds);
    }
    // Moves time on by `seconds` (the far end's audio plays meanwhile).
    void Run(double seconds) { RunSwitchFor(seconds, 0.01); }
    // Lets what is queued drain without moving the switch's time.
    void Settle() {
        for (int i = 0; i < 50; ++i) {
            RecordingHost::RunPosted();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        }
    }

    // Opens an analog line (its on-hook completes while the clock runs).
    std::string Open(const std::string& channel) {
        zktel::LineInfo* record = control->Chain().FindFreeLineStruct();
        std::atomic<bool> done{false};
        std::thread clock([&] {
            while (!done.load() && record->iOnHookArrived.load() == 0) {
                sw->Advance(0.01);
                std::this_thread::yield();
            }
        });
        const std::string id = control->LineOpenDialogic(channel, channel, "", "", 0);
        done = true;
        clock.join();
        EXPECT_FALSE(id.empty());
        EXPECT_TRUE(std::all_of(id.begin(), id.end(), ::isdigit)) << id;
        return id;
    }
    // A caller on the line, answered.
    void Connect(const std::string& channel, const std::string& id) {
        voiceboard::sim::Offer offer;
        offer.ani = "5551234";
        offer.rings = 1;
        ASSERT_EQ(sw->OfferCall(channel, offer), "");
        ASSERT_TRUE(RunUntilHost("LevRing " + id + " "));
        ASSERT_EQ(control->LineAnswer(std::stoi(id), 0, ""), "");
        ASSERT_TRUE(RunUntilHost("LineEvCallState " + id + " " + id + " 0x100 "));
    }
    std::string ConnectedLine(const std::string& channel = "dxxxB1C1") {
        const std::string id = Open(channel);
        Connect(channel, id);
        return id;
    }
    zktel::LineInfo* Record(const std::string& id) {
        return control->Chain().FindLineStruct(std::stoi(id), "test", nullptr);
    }
    // The board has ended the recording and its file is closed.
    static bool Closed(zktel::LineInfo& record) {
        std::lock_guard lock(record.mutex);
        return record.hRec_Iott == nullptr;
    }
    std::string File(const std::string& name) { return folder.Root() + "/" + name; }
    std::vector<std::uint8_t> Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // 8-bit linear samples: the number of them further than `level` from the
    // centre (128), from `from` to `to` (bytes).
    static std::size_t Loud(const std::vector<std::uint8_t>& b, std::size_t from, std::size_t to, int level = 20) {
        std::size_t n = 0;
        for (std::size_t i = from; i < std::min(to, b.size()); ++i) n += std::abs(int(b[i]) - 128) > level;
        return n;
    }
    // The bytes the board wrote into the recording, as the far end saw its end.
    long RecordedBytes(std::uint64_t after, const std::string& channel) {
        for (const voiceboard::sim::FarEvent& e : sw->FarEvents(after, channel))
            if (e.event == "record-end") return std::stol(e.details.at("bytes"));
        return -1;
    }
    std::vector<std::string> EventsFrom(const std::string& from) {
        auto it = std::find_if(host.events.begin(), host.events.end(),
                               [&](const std::string& e) { return e.rfind(from, 0) == 0; });
        return {it, host.events.end()};
    }
    std::string LogText() { return zkteltest::TodaysControlLog(*control); }
    // The journal file of raw recordings in progress, as it stands.
    std::string JournalText() {
        std::ifstream in(control->Journal().File(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(Recording, SilenceEndsTheRecordingWithSilenceDetectedFirstAndTheSilenceCutFromTheFile) {
    const std::string id = ConnectedLine();
    ASSERT_EQ(control->SilenceDetectSet(std::int16_t(std::stoi(id)), 10, 1), 0); // one second
    const std::string file = File("msg.pcm");
    const std::uint64_t mark = sw->LastFarSeq();
    ASSERT_EQ(control->RecStart(std::stoi(id), file, 4711, 0, 0, "", ""), "");
    EXPECT_EQ(Record(id)->dwRecId.load(), 4711);
    EXPECT_TRUE(control->Journal().Listed().empty()) << "a recording under its own .pcm name is the host's file";
    ASSERT_EQ(sw->SendTone("dxxxB1C1", 1000, 2.0), "");
    ASSERT_TRUE(RunUntilHost("RecEnd "));
    const long recorded = RecordedBytes(mark, "dxxxB1C1");
    ASSERT_GT(recorded, 2 * 8000 + 8000 - 800) << "two seconds of tone and the second of silence that ended it";

    const std::vector<std::string> events = EventsFrom("SilenceDetected");
    ASSERT_EQ(events.size(), 3u) << ::testing::PrintToString(host.events);
    EXPECT_EQ(events[0], "SilenceDetected " + id + " 0 0");
    EXPECT_EQ(events[1], "DialogicEvent " + id + " 130 TDX_RECORD 0 0 0 [TM_MAXSIL] [] []");
    EXPECT_EQ(events[2], "RecEnd " + id + " " + file + " 4711 0 0  ");

    // The second of silence is cut: what is left is the tone.
    const std::vector<std::uint8_t> bytes = Bytes(file);
    EXPECT_EQ(static_cast<long>(bytes.size()), recorded - 8000);
    EXPECT_GT(Loud(bytes, 800, 15200), 4000u) << "the caller's tone is in the file";
    EXPECT_EQ(Record(id)->dwRecId.load(), 0) << "the line is no longer busy";
    EXPECT_NE(LogText().find("rec   cut   change length (time derived PCM) by:-8000"), std::string::npos);
}

// Each way the host ends a recording: a key (cut 100 ms), its own time limit
// and a plain stop (no cut), the caller's hang-up (cut 2 s). What the caller
// said before the end is in the file.
TEST_F(Recording, TheHostEndsTheRecordingOnAKeyATimeLimitAStopAndAHangUp) {
    struct Case {
        const char* cause;
        long cutMs; // -1: RecStop
    } cases[] = {{"key", 100}, {"time limit", -1}, {"stop", -1}, {"hang-up", 2000}};
    const std::string id = ConnectedLine();
    const std::int32_t line = std::stoi(id);
    ASSERT_EQ(control->SilenceDetectSet(std::int16_t(line), 30, 0), 0) << "no silence detection: the host ends it";
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        host.events.clear();
        const std::string file = File(std::string("case") + std::to_string(++n) + ".pcm");
        const std::uint64_t mark = sw->LastFarSeq();
        ASSERT_EQ(control->RecStart(line, file, 100 + n, 0, 0, "", ""), "");
        ASSERT_EQ(sw->SendTone("dxxxB1C1", 800, 1.0), "");
        Run(1.5);
        if (std::string(c.cause) == "key") {
            ASSERT_EQ(sw->SendDigits("dxxxB1C1", "5"), "");
            ASSERT_TRUE(RunUntilHost("LineEvMonitorDigits " + id + " " + id + " 53 53"));
        } else if (std::string(c.cause) == "hang-up") {
            ASSERT_EQ(sw->HangUp("dxxxB1C1"), "");
            ASSERT_TRUE(RunUntilHost("DialogicEvent " + id + " 134 TDX_CST 0 0 0 [DE_LCOF]"));
        }
        EXPECT_FALSE(HostSaw("RecEnd ")) << "nothing but the host ends this recording";
        if (c.cutMs < 0)
            EXPECT_EQ(control->RecStop(line, 100 + n, 0, 0, "", ""), "");
        else
            EXPECT_EQ(control->RecStopTruncate(std::int16_t(line), "", std::int32_t(c.cutMs), 0), 0);
        ASSERT_TRUE(RunUntilHost("RecEnd "));
        EXPECT_EQ(host.events.back(), "RecEnd " + id + " " + file + " " + std::to_string(100 + n) + " 0 0  ");
        EXPECT_TRUE(HostSaw("DialogicEvent " + id + " 130 TDX_RECORD 0 0 0 [TM_USRSTOP]"));
        const long recorded = RecordedBytes(mark, "dxxxB1C1");
        const std::vector<std::uint8_t> bytes = Bytes(file);
        const long cut = c.cutMs < 0 ? 0 : c.cutMs * 8;
        EXPECT_EQ(static_cast<long>(bytes.size()), std::max(0L, recorded - cut));
        if (std::string(c.cause) == "hang-up") {
            EXPECT_EQ(bytes.size(), 0u) << "1.5 s recorded, 2 s cut";
        } else {
            EXPECT_GT(Loud(bytes, 0, 8000), 2000u) << "the caller's tone of the first second is in the file";
            EXPECT_LT(Loud(bytes, 9600, 11200), 50u) << "and the silence after it";
        }
    }
}

TEST_F(Recording, TheCutOfTheEndByTimeForEachFormatAndByBytesAndACutLongerThanTheFile) {
    struct Case {
        std::int32_t format, ms, bytes;
        long expectedCut;
    } cases[] = {
        {DATA_FORMAT_PCM, 1500, 0, 12000},
        {DATA_FORMAT_DIALOGIC_ADPCM, 1500, 0, 6000},
        {DATA_FORMAT_PCM, 0, 5000, 5000},
        {DATA_FORMAT_PCM, 1000, 5000, 8000},
        {DATA_FORMAT_PCM, 5000, 0, 40000 /* all */},
        {DATA_FORMAT_PCM, 0, 0, 0},
    };
    const std::string id = ConnectedLine();
    const std::int32_t line = std::stoi(id);
    ASSERT_EQ(control->SilenceDetectSet(std::int16_t(line), 30, 0), 0);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        host.events.clear();
        const std::string file = File("cut" + std::to_string(++n) + ".pcm");
        const std::uint64_t mark = sw->LastFarSeq();
        ASSERT_EQ(control->RecStart(line, file, n, 0, 0, "", ""), "");
        // The format the cut is reckoned in (a recording of this engine is always linear PCM).
        Record(id)->wRecFormat.store(c.format);
        ASSERT_EQ(sw->SendTone("dxxxB1C1", 600, 2.5), "");
        Run(2.5);
        ASSERT_EQ(control->RecStopTruncate(std::int16_t(line), "save.wav", c.ms, c.bytes), 0);
        ASSERT_TRUE(RunUntilHost("RecEnd "));
        const long recorded = RecordedBytes(mark, "dxxxB1C1");
        ASSERT_GT(recorded, 19000);
        ASSERT_LT(recorded, 40000);
        EXPECT_EQ(static_cast<long>(Bytes(file).size()), std::max(0L, recorded - c.expectedCut));
    }
    EXPECT_NE(LogText().find("rec   cut   set length to 0 as rec_len="), std::string::npos);
}

// A name other than .pcm is recorded as .pcm and converted to the name asked
// for; the worker reports the end with the converted file and the recording's id.
TEST_F(Recording, ANameOtherThanPcmIsRecordedAsPcmAndReportedOnceConverted) {
    const std::string id = ConnectedLine();
    const std::int32_t line = std::stoi(id);
    ASSERT_EQ(control->SilenceDetectSet(std::int16_t(line), 30, 0), 0);
    ASSERT_EQ(control->RecStart(line, File("msg.wav"), 9, 0, 0, "", ""), "");
    {
        std::lock_guard lock(Record(id)->mutex);
        EXPECT_EQ(Record(id)->strRecFileRaw, File("msg.pcm"));
        EXPECT_EQ(Record(id)->strRecFileRequested, File("msg.wav"));
    }
    // The raw file is listed in the journal while it is written.
    EXPECT_EQ(control->Journal().Listed(), std::vector<std::string>{File("msg.pcm")});
    EXPECT_EQ(JournalText(), File("msg.pcm") + "\n");
    ASSERT_EQ(sw->SendTone("dxxxB1C1", 700, 1.0), "");
    Run(1.0);
    ASSERT_EQ(control->RecStopTruncate(std::int16_t(line), "", 100, 0), 0);
    ASSERT_TRUE(RunUntilHost("RecEnd "));
    EXPECT_EQ(host.events.back().rfind("RecEnd " + id + " " + File("msg.wav") + " 9 0 0 ", 0), 0u)
        << host.events.back();
    // Converted: the raw file is gone and so is its entry.
    EXPECT_FALSE(std::filesystem::exists(File("msg.pcm")));
    EXPECT_TRUE(control->Journal().Listed().empty());
    EXPECT_EQ(JournalText(), "");
    const std::vector<std::uint8_t> wav = Bytes(File("msg.wav"));
    ASSERT_GT(wav.size(), 44u + 6000u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_GT(Loud(wav, 44, 44 + 8000), 2000u) << "the caller's tone is in the converted file";
}

TEST_F(Recording, StartsThatFailAndARecordingAskedForWhileTheLineIsBusyIsQueued) {
    const std::string id = ConnectedLine();
    const std::int32_t line = std::stoi(id);
    EXPECT_EQ(control->RecStart(line, "a.p", 1, 0, 0, "", ""), "ERROR strlen(strSoundFile)<4 [a.p]");
    EXPECT_EQ(control->RecStart(999, File("x.pcm"), 1, 0, 0, "", ""), "hli not found");
    EXPECT_EQ(control->RecStop(999, 1, 0, 0, "", ""), "unable to find hli for hLine=999");
    EXPECT_EQ(control->RecStopTruncate(999, "", 0, 0), -1);
    EXPECT_EQ(control->SilenceDetectSet(999, 10, 1), -1);
    const std::string open = control->RecStart(line, File("nofolder/x.pcm"), 1, 0, 0, "", "");
    EXPECT_EQ(
        open.rfind("dlgc  open save file(strFname=" + File("nofolder/x.pcm") + ") => -1, [dx_fileerrno=2, ENOENT", 0),
        0u)
        << open;
    ASSERT_TRUE(RunUntilHost("RecEnd " + id + " ")) << "a file that cannot be opened ends the recording at once";
    EXPECT_EQ(Record(id)->dwRecId.load(), 0);

    // A read-only file of the same name is replaced.
    const std::string file = File("ro.pcm");
    std::ofstream(file) << "old";
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    ASSERT_EQ(control->RecStart(line, file, 2, 0, 0, "#", ""), "");
    {
        std::lock_guard lock(Record(id)->mutex);
        EXPECT_EQ(Record(id)->chRecKeyPause, '#');
        EXPECT_EQ(Record(id)->chRecKeyResume, '#');
    }
    EXPECT_EQ(Record(id)->iRecControlsUsed.load(), 1);
    // Busy: the next request waits, replacing an earlier one.
    EXPECT_EQ(control->RecStart(line, File("q1.pcm"), 3, 0, 0, "", ""), "");
    EXPECT_EQ(control->RecStart(line, File("q2.pcm"), 4, 0, 0, "", "*"), "");
    {
        std::lock_guard lock(Record(id)->mutex);
        EXPECT_TRUE(Record(id)->QueuedRec.filled);
        EXPECT_EQ(Record(id)->QueuedRec.strSoundFile, File("q2.pcm"));
        EXPECT_EQ(Record(id)->QueuedRec.lRecId, 4);
    }
    EXPECT_EQ(Record(id)->dwRecId.load(), 2);
    Run(0.3);
    ASSERT_EQ(control->RecStop(line, 2, 0, 0, "", ""), "");
    ASSERT_TRUE(RunUntilHost("RecEnd " + id + " " + file + " 2 "));
    EXPECT_NE(Bytes(file), std::vector<std::uint8_t>({'o', 'l', 'd'}));
}

// The pause key closes the file and stops the channel with a 100 ms cut (as
// the in-record keys do); a stop, or a new recording, then finishes the
// paused recording, which the host hears of with the recording's own id.
TEST_F(Recording, AStopOrANewRecordingOnAPausedRecordingEndsItWithItsOwnId) {
    const std::string id = ConnectedLine();
    const std::int32_t line = std::stoi(id);
    zktel::LineInfo* record = Record(id);
    ASSERT_EQ(control->SilenceDetectSet(std::int16_t(line), 30, 0), 0);
    const char* const ends[] = {"RecStop", "RecStopTruncate", "RecStart"};
    int n = 0;
    for (const std::string end : ends) {
        SCOPED_TRACE(end);
        host.events.clear();
        const std::string file = File("paused" + std::to_string(++n) + ".pcm");
        const std::int32_t recId = 60 + n;
        ASSERT_EQ(control->RecStart(line, file, recId, 0, 0, "#", ""), "");
        ASSERT_EQ(sw->SendTone("dxxxB1C1", 900, 1.0), "");
        Run(1.0);
        // Paused as by the pause key.
        record->lRecordingOrPausedStatus.store(zktel::REC_IS_PAUSED);
        record->lRecCutMs.store(100);
        record->iRecCutPending.store(1);
        ASSERT_EQ(dx_stopch(record->chdev.load(), 0x8000), 0);
        ASSERT_TRUE(RunUntil([&] { return Closed(*record); }));
        Settle();
        EXPECT_FALSE(HostSaw("RecEnd ")) << "a pause is no end";
        EXPECT_FALSE(HostSaw("DialogicEvent " + id + " 130 TDX_RECORD"));

        const std::string next = File("next.pcm");
        if (end == "RecStopTruncate")
            EXPECT_EQ(control->RecStopTruncate(std::int16_t(line), "", 1500, 0), 0);
        else if (end == "RecStop")
            EXPECT_EQ(control->RecStop(line, 0, 0, 0, "", ""), "");
        else
            EXPECT_EQ(control->RecStart(line, next, 99, 0, 0, "", ""), "");
        ASSERT_TRUE(RunUntilHost("RecEnd "));
        EXPECT_EQ(host.events.back(), "RecEnd " + id + " " + file + " " + std::to_string(recId) + " 0 0  ");
        EXPECT_GT(Loud(Bytes(file), 0, 8000), 2000u);
        if (end != "RecStart") {
            EXPECT_EQ(record->lRecordingOrPausedStatus.load(), 0);
            continue;
        }
        // The new recording runs in its own file, from its start.
        EXPECT_EQ(record->lRecordingOrPausedStatus.load(), zktel::REC_IS_ACTIVE);
        EXPECT_EQ(record->dwRecId.load(), 99);
        Run(0.5);
        ASSERT_EQ(control->RecStop(line, 99, 0, 0, "", ""), "");
        ASSERT_TRUE(RunUntilHost("RecEnd " + id + " " + next + " 99 "));
        EXPECT_LT(Bytes(next).size(), 4400u);
    }
}

// A recording under a .pcm name resumes after a pause into its own file,
// appended, although the resume names no file.
TEST_F(Recording, APausedPcmRecordingResumesIntoItsOwnFile) {
    const std::string id = ConnectedLine();
    const std::int32_t line = std::stoi(id);
    zktel::LineInfo* record = Record(id);
    ASSERT_EQ(control->SilenceDetectSet(std::int16_t(line), 30, 0), 0);
    const std::string file = File("resume.pcm");
    ASSERT_EQ(control->RecStart(line, file, 31, 0, 0, "#", ""), "");
    ASSERT_EQ(sw->SendTone("dxxxB1C1", 900, 1.0), "");
    Run(1.0);
    record->lRecordingOrPausedStatus.store(zktel::REC_IS_PAUSED);
    ASSERT_EQ(dx_stopch(record->chdev.load(), 0x8000), 0);
    ASSERT_TRUE(RunUntil([&] { return Closed(*record); }));
    const std::size_t paused = Bytes(file).size();
    ASSERT_GT(paused, 6000u);

    std::string requested;
    {
        std::lock_guard lock(record->mutex);
        requested = record->strRecFileRequested;
    }
    EXPECT_EQ(requested, "");
    std::string result;
    ASSERT_EQ(control->RecorderPart().RecStart_Iott(*record, requested, 31, 0, 0, "#", "", &result), 0) << result;
    EXPECT_EQ(record->lRecordingOrPausedStatus.load(), zktel::REC_IS_ACTIVE);
    Run(0.5);
    ASSERT_EQ(control->RecStop(line, 31, 0, 0, "", ""), "");
    ASSERT_TRUE(RunUntilHost("RecEnd " + id + " " + file + " 31 "));
    EXPECT_GT(Bytes(file).size(), paused + 3000) << "the resumed part is appended to the paused one";
}

TEST_F(Recording, TwoLinesAreRecordedTogetherAndAStopOnTheFirstSourceStopsTheRecorder) {
    const std::string a = ConnectedLine("dxxxB1C1");
    const std::string b = ConnectedLine("dxxxB1C2");
    const std::string r = Open("dxxxB1C3");
    ASSERT_EQ(control->SilenceDetectSet(std::int16_t(std::stoi(r)), 30, 0), 0);
    EXPECT_EQ(control->RecTwoLinesStart(std::stoi(r), std::stoi(a), std::stoi(b), "dxxxB1C3", "faxB1C1", "dxxxB1C2",
                                        File("both.pcm"), 5, 0, 0, 0, "", "", ""),
              "rec2  record source combination not supported or not specified fully");
    EXPECT_FALSE(std::filesystem::exists(File("both.pcm")));
    EXPECT_EQ(control->RecTwoLinesStart(std::stoi(r), 999, std::stoi(b), "", "dxxxB1C1", "dxxxB1C2", File("both.pcm"),
                                        5, 0, 0, 0, "", "", ""),
              "ERROR hli1 not found in RecTwoLinesStart");

    const std::string file = File("both.pcm");
    ASSERT_EQ(control->RecTwoLinesStart(std::stoi(r), std::stoi(a), std::stoi(b), "dxxxB1C3", "dxxxB1C1", "dxxxB1C2",
                                        file, 5, 0, 0, 0, "", "", ""),
              "");
    EXPECT_EQ(Record(a)->lMixRecDevice.load(), Record(r)->chdev.load());
    EXPECT_EQ(Record(r)->iTwoLineRecRouted.load(), 1);
    // The first caller speaks for a second, then the second caller.
    ASSERT_EQ(sw->SendTone("dxxxB1C1", 1000, 1.0), "");
    Run(1.2);
    ASSERT_EQ(sw->SendTone("dxxxB1C2", 500, 1.0), "");
    Run(1.2);
    EXPECT_EQ(control->RecStopTruncate(std::int16_t(std::stoi(a)), "", 200, 0), 0);
    ASSERT_TRUE(RunUntilHost("RecEnd " + r + " " + file + " 5 "));
    const std::vector<std::uint8_t> bytes = Bytes(file);
    ASSERT_GT(bytes.size(), 16000u);
    EXPECT_GT(Loud(bytes, 0, 8000), 2000u) << "the first caller is in the recording";
    EXPECT_GT(Loud(bytes, 10400, 17600), 2000u) << "and the second";
    EXPECT_LT(Loud(bytes, 8400, 9200), 50u) << "with the pause between them";
}

// ------------------------------------------- a process killed while it records

constexpr const char* kKilledHome = "ZKTEL_TEST_KILLED_HOME";
constexpr const char* kRecordingMark = "-- recording, waiting to be killed --";

// The child of the kill test below: this test binary, run with only this
// case on the parent's program folder, records under a name to be converted
// and waits to be killed. Its own fresh folder is given up at once: a killed
// process removes nothing.
class RecordingUntilKilled : public Recording {
protected:
    void SetUp() override {
        const char* home = std::getenv(kKilledHome);
        ASSERT_NE(home, nullptr) << "run only by the kill test";
        parentHome = home;
        std::filesystem::remove_all(folder.Root());
        ::setenv("HV_HOME", home, 1);
        Recording::SetUp();
    }
    std::string parentHome;
};

TEST_F(RecordingUntilKilled, DISABLED_RecordsUntilKilled) {
    const std::string id = ConnectedLine();
    const std::int32_t line = std::stoi(id);
    ASSERT_EQ(control->SilenceDetectSet(std::int16_t(line), 30, 0), 0);
    ASSERT_EQ(control->RecStart(line, parentHome + "/killed.wav", 7, 0, 0, "", ""), "");
    ASSERT_EQ(sw->SendTone("dxxxB1C1", 700, 1.0), "");
    Run(1.0);
    std::printf("\n%s\n", kRecordingMark);
    std::fflush(stdout);
    ::alarm(120); // the end, should the parent never kill it
    for (;;) ::pause();
}

// What a child wrote to `fd` until `mark` came, the child ended or the time ran out.
bool ReadUntil(int fd, const std::string& mark, std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (text.find(mark) == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char chunk[4096];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0) return false;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    return true;
}

// A process killed while it records to a name that is converted at the end
// leaves the raw file and its journal entry; the next hardware start removes
// that file and no other, and empties the journal.
TEST_F(Recording, ARawFileThatAKilledProcessLeftIsRemovedAtTheNextStartAndNothingElse) {
    const std::string mine = File("mine.pcm");
    std::ofstream(mine) << "the user's own";
    const std::string stray = folder.Root() + "/temp/stray.pcm";
    std::ofstream(stray) << "not the journal's";

    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    ::setenv(kKilledHome, folder.Root().c_str(), 1);
    const pid_t pid = hvtesting::StartProgram({std::filesystem::read_symlink("/proc/self/exe").string(),
                                               "--gtest_filter=RecordingUntilKilled.DISABLED_RecordsUntilKilled",
                                               "--gtest_also_run_disabled_tests"},
                                              out[1]);
    ::unsetenv(kKilledHome);
    ::close(out[1]);
    ASSERT_GT(pid, 0);
    hvtesting::KillAtEnd child{pid};
    std::string said;
    const bool recording = ReadUntil(out[0], kRecordingMark, said);
    ASSERT_TRUE(recording) << said;
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    EXPECT_EQ(hvtesting::WaitForExit(pid, 60), 128);
    child.reaped = true;
    ::close(out[0]);

    const std::string raw = File("killed.pcm");
    ASSERT_TRUE(std::filesystem::exists(raw)) << "the killed process left its raw recording";
    EXPECT_GT(std::filesystem::file_size(raw), 4000u) << "with what it had recorded";
    EXPECT_FALSE(std::filesystem::exists(File("killed.wav")));
    EXPECT_EQ(JournalText(), raw + "\n");

    // The control starts again on this program folder.
    control->Shutdown();
    control.reset();
    StartOnSwitch(0, 10);
    EXPECT_FALSE(std::filesystem::exists(raw));
    EXPECT_TRUE(std::filesystem::exists(mine));
    EXPECT_TRUE(std::filesystem::exists(stray));
    EXPECT_EQ(Bytes(mine).size(), std::string("the user's own").size());
    EXPECT_EQ(JournalText(), "");
    EXPECT_NE(LogText().find("init  stale raw recording removed [" + raw + "]"), std::string::npos);
}

// The sweep removes only what a journal line names in full: a regular .pcm
// file at an absolute path. Anything else a line may hold (a cut-off last
// line, a relative path, another kind of file, a link, a folder) is left.
TEST(RecordingJournalSweep, RemovesOnlyTheRegularPcmFilesItsWholeLinesName) {
    hvtesting::TempProgramFolder folder;
    const std::string root = folder.Root();
    auto make = [](const std::string& path) {
        std::ofstream(path) << "audio";
        return path;
    };
    struct Case {
        const char* what;
        std::string path; // made before the sweep
        std::string line; // the journal's line for it
        bool removed;
    };
    const std::string odd = root + "/line\nbreak 100%.pcm";
    const Case cases[] = {
        {"a listed raw file", make(root + "/a.pcm"), zktel::RecordingJournal::EncodeLine(root + "/a.pcm"), true},
        {"upper-case suffix", make(root + "/b.PCM"), zktel::RecordingJournal::EncodeLine(root + "/b.PCM"), true},
        {"a name with a line break and %", make(odd), zktel::RecordingJournal::EncodeLine(odd), true},
        {"not a .pcm file", make(root + "/c.wav"), root + "/c.wav\n", false},
        {"a relative path", make(root + "/d.pcm"), "d.pcm\n", false},
        {"a raw escape", make(root + "/e\x01.pcm"), root + "/e\x01.pcm\n", false},
        {"a broken escape", make(root + "/f%4.pcm"), root + "/f%4.pcm\n", false},
    };
    std::string journal;
    for (const Case& c : cases) journal += c.line;
    // A link and a folder under listed names, and a last line cut off.
    const std::string target = make(root + "/target.wav");
    std::filesystem::create_symlink(target, root + "/link.pcm");
    journal += root + "/link.pcm\n";
    std::filesystem::create_directory(root + "/folder.pcm");
    journal += root + "/folder.pcm\n";
    const std::string cut = make(root + "/cut.pcm");
    journal += cut;
    const std::string unlisted = make(root + "/unlisted.pcm");
    journal += root + "/gone.pcm\n";
    const std::string file = folder.WriteFile("temp\\zkTelRecordings.txt", journal, hvtesting::LineEnds::AsGiven);

    zktel::TraceLog log;
    zktel::RecordingJournal sweep;
    sweep.Sweep(log, file);
    for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(c.path), !c.removed) << c.what;
    EXPECT_TRUE(std::filesystem::is_symlink(root + "/link.pcm"));
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_TRUE(std::filesystem::is_directory(root + "/folder.pcm"));
    EXPECT_TRUE(std::filesystem::exists(cut)) << "a line cut off by the file's end is no entry";
    EXPECT_TRUE(std::filesystem::exists(unlisted));
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "");
    EXPECT_EQ(sweep.File(), file);
}

} // namespace
