// The play engine on the simulated switch: what the far end hears of every
// kind of sound file and of a list, the ends reported to the host, the
// failures, the kept requests, and the caller's keys during a play; and the
// position arithmetic of the keys as a table.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include <hvbase/Clock.h>
#include <voiceboard/Switch.h>

#include "ControlLog.h"
#include "ControlOnSwitch.h"
#include "PlayEngine.h"

namespace {

using voiceboard::sim::Switch;
using zkteltest::RecordingHost;
using Bytes = std::vector<std::uint8_t>;

// Tests that do not name a line of their own work on this one. The far-end helpers Far and
// PlayedBytes look at it alone, so a test with a second line has to query the switch itself.
const std::string kLine = "dxxxB1C1";

// Sound files as the boards take them.
Bytes Pattern(std::size_t n, unsigned seed) {
    // Without the i / 251 term the bytes would repeat every 256, and a restart that lands 256
    // bytes off would still compare equal. With seed 1, byte 0 is 1 and byte 251 is (1757 + 1 + 1)
    // & 0xFF = 223. A different seed gives each file of a list its own content, so a wrong order
    // shows.
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * 7 + seed + i / 251) & 0xFF);
    return b;
}
// Writes the low byte first, as RIFF counts are stored: 18 becomes 12 00 00 00 in hex.
void Put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// A RIFF/WAVE file; `extraFmt` bytes lengthen the format chunk and a LIST
// chunk stands before the data when `list`; `declared` overrides the data size.
Bytes Wav(const Bytes& data, std::uint16_t bits, std::uint16_t tag = 1, bool list = false, std::uint32_t rate = 8000,
          std::int64_t declared = -1) {
    // Without the LIST chunk the parts are 12 bytes of RIFF header, 8 of chunk head and 18 of
    // format, so the data tag stands at byte 38 and the data at 46. The broken-file test
    // overwrites the tag at that fixed offset, so a change to this layout must be made there too.
    Bytes b;
    const std::uint16_t align = bits / 8;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts everything after its own field: 4 for WAVE, 8 + 18 for the format chunk
    // and 8 for the data head make 38, then the data and the 12 bytes of the optional LIST chunk.
    Put32(b, static_cast<std::uint32_t>(36 + data.size() + (list ? 12 : 0) + 2));
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(b, 18);
    Put16(b, tag);
    Put16(b, 1);
    Put32(b, rate);
    Put32(b, rate * align);
    Put16(b, align);
    Put16(b, bits);
    Put16(b, 0);
    if (list) {
        b.insert(b.end(), {'L', 'I', 'S', 'T'});
        Put32(b, 4);
        b.insert(b.end(), {'I', 'N', 'F', 'O'});
    }
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    // Any negative value means the true size. The parameter is 64 bits wide so that 0xFFFFFFFF can
    // be declared and still differ from -1.
    Put32(b, declared >= 0 ? static_cast<std::uint32_t>(declared) : static_cast<std::uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}
// What the board plays of a raw (VOX) file: 24 lead-in bytes, the file without its last 2.
Bytes VoxPlayed(const Bytes& file) {
    // The file must hold at least 2 bytes, or end() - 2 falls before its start. A file of n bytes
    // gives n + 22: 40000 become 40022, the buffer length that the restart positions below are
    // worked out from.
    Bytes b(24, 0x80);
    b.insert(b.end(), file.begin(), file.end() - 2);
    return b;
}
Bytes Pcm16To8(const Bytes& data) {
    // Keeps the high byte of each little-endian sample and adds 0x80, which turns signed into
    // unsigned with silence at 0x80: 0x0000 gives 0x80, 0x7FFF gives 0xFF and 0x8000 gives 0x00.
    // An odd byte at the end is dropped.
    Bytes b;
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) b.push_back(static_cast<std::uint8_t>(data[i + 1] + 0x80));
    return b;
}
Bytes WithoutLast2(const Bytes& b) { return b.size() < 2 ? Bytes() : Bytes(b.begin(), b.end() - 2); }
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each test starts with one analog line open and its call connected. The switch runs on simulated
// time that moves only when a test advances it, while the control handles board events on its own
// thread. Hence two ways to wait: RunUntil and RunUntilHost move the switch's time, WaitFor and
// Settle let the threads act while it stands still. Non-atomic fields of the record are read and
// written under its mutex, which must be free again before a wait, since the control's threads
// take it too.
class PlayOnSwitch : public zkteltest::ControlOnSwitch {
protected:
    void SetUp() override {
        // The control's play-position marker reads the program's clock: it
        // stands still unless a test moves it.
        hvbase::Clock::SetFixed(hvbase::Clock::Now(), 100000);
        // The program's clock is fixed before the control starts, so no position is ever measured
        // from the running system clock.
        StartOnSwitch(0, 11, true); // the tests compare what the line heard
        id = OpenAnalog(kLine);
        ASSERT_TRUE(Connect(kLine, id));
        record = control->Chain().FindLineStruct(id, "test", nullptr);
        ASSERT_NE(record, nullptr);
    }
    void TearDown() override {
        // The control is taken down first, while the clock is still fixed; only then does the
        // program go back to system time.
        ControlOnSwitch::TearDown();
        hvbase::Clock::UseSystem();
    }

    // Opens an analog line; the switch's clock runs until its on-hook has completed.
    int OpenAnalog(const std::string& dxxx) {
        // Looked up before the open, as this is the record the open is expected to take. Its
        // iOnHookArrived tells the clock thread when to stop.
        zktel::LineInfo* free = control->Chain().FindFreeLineStruct();
        std::atomic<bool> done{false};
        // LineOpenDialogic runs on this thread and waits for the on-hook, which completes only as
        // the switch's time moves. So a second thread has to move it. The done flag ends that
        // thread as well when the open returns without an on-hook.
        std::thread clock([&] {
            while (!done.load() && free->iOnHookArrived.load() == 0) {
                sw->Advance(0.01);
                std::this_thread::yield();
            }
        });
        const std::string text = control->LineOpenDialogic(dxxx, dxxx, "", "", 0);
        done = true;
        clock.join();
        // A successful open returns the line's id as text. An error text makes stoi throw, which
        // fails the test.
        return std::stoi(text);
    }
    bool Connect(const std::string& line, int lineId) {
        voiceboard::sim::Offer offer;
        offer.ani = "5551234";
        // The switch and the control both answer "" for success. The order matters: the call is
        // answered only after the host has heard the ring, and the line counts as connected only
        // once the host has heard the new call state.
        if (sw->OfferCall(line, offer) != "") return false;
        if (!RunUntilHost(zktel::Fmt("LevRing %d %d 1", lineId, lineId))) return false;
        if (control->LineAnswer(lineId, 0, "") != "") return false;
        return RunUntilHost(zktel::Fmt("LineEvCallState %d %d 0x100 0 0", lineId, lineId));
    }

    bool RunUntil(const std::function<bool()>& done, double simSeconds = 60, double step = 0.01) {
        return RunSwitchUntil(done, simSeconds, step, 60);
    }
    // Waits (in real time, a bounded while) for the board event thread to
    // act, without moving the switch's time.
    bool WaitFor(const std::function<bool()>& done) {
        // The limit of 20 seconds is real time and is reached only on failure; on success the loop
        // returns as soon as the condition holds. What was posted for the host is run before each
        // check, so a condition on host.events sees the latest events.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            RecordingHost::RunPosted();
            if (done()) return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            std::this_thread::yield();
        }
        RecordingHost::RunPosted();
        return done();
    }
    // Compares the whole event text, so ids and every parameter must match.
    bool HostHas(const std::string& event) const {
        return std::find(host.events.begin(), host.events.end(), event) != host.events.end();
    }
    // An event already in the list satisfies this at once, without moving time. A test that reuses
    // an id or waits for a second event of the same text must call Fresh first.
    bool RunUntilHost(const std::string& event, double simSeconds = 60, double step = 0.01) {
        return RunUntil([&] { return HostHas(event); }, simSeconds, step);
    }
    // Lets the event thread and the host's loop catch up without moving time.
    void Settle() {
        for (int i = 0; i < 50; ++i) {
            RecordingHost::RunPosted();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        }
    }
    std::string File(const std::string& name, const Bytes& bytes) {
        const std::string path = folder.Root() + "/" + name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the control opens the file. A second file of the same name replaces the first.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }
    // Takes the speed keys last, while PlayStart wants them before the skip keys, so the arguments
    // are reordered here. An empty key string leaves that function without a key. The result is ""
    // when the play was started or kept for later, otherwise the error text.
    std::string Play(const std::string& files, int playId, int keysOn = 0, const std::string& skipForward = "",
                     const std::string& skipBack = "", const std::string& skipStart = "",
                     const std::string& skipEnd = "", const std::string& pause = "", const std::string& resume = "",
                     const std::string& speedUp = "", const std::string& speedDown = "") {
        return control->PlayStart(id, files, playId, 0, 0, "", "", keysOn, "", "", speedUp, speedDown, skipForward,
                                  skipBack, skipStart, skipEnd, pause, resume);
    }
    std::string PlayEndOf(int playId) const { return zktel::Fmt("PlayEnd %d %d", id, playId); }
    // The board's event comes after PlayEnd, so a test that has waited for this text can expect
    // PlayEnd to be in the list already.
    std::string TdxPlayOf(int playId) const {
        return zktel::Fmt("DialogicEvent %d 129 TDX_PLAY %d 0 0 [] [] []", id, playId);
    }
    std::size_t Count(const std::string& event) const {
        return static_cast<std::size_t>(std::count(host.events.begin(), host.events.end(), event));
    }
    // Counts only events after farFrom, which Fresh sets; the far end's earlier events stay in the
    // switch and are passed over.
    std::size_t Far(const std::string& event) const {
        std::size_t n = 0;
        for (const auto& e : sw->FarEvents(farFrom, kLine)) n += e.event == event;
        return n;
    }
    // The bytes each play since farFrom sent, in order.
    std::vector<std::size_t> PlayedBytes() const {
        std::vector<std::size_t> out;
        for (const auto& e : sw->FarEvents(farFrom, kLine))
            if (e.event == "play-end") out.push_back(std::stoul(e.details.at("bytes")));
        return out;
    }
    void Fresh() {
        // Settling comes first: an event of the previous case that arrived after the clearing
        // would be taken for one of the next case.
        Settle();
        sw->ClearHeard(kLine);
        host.events.clear();
        farFrom = sw->LastFarSeq();
    }
    // Moves the switch and the program's clock on together.
    void Elapse(double seconds) {
        // The switch's time decides how many bytes are sent, and the program's clock decides how
        // far the control believes the play has come. If only one moved, a skip or pause would
        // compute a position that does not match what was heard.
        ASSERT_EQ(sw->Advance(seconds), "");
        // The added 0.5 rounds to the nearest millisecond; the cast alone would cut 299.999 to
        // 299.
        hvbase::Clock::Advance(static_cast<std::int64_t>(seconds * 1000 + 0.5));
    }
    // An ASSERT in a helper returns from the helper only, so the test goes on after a failure
    // here. Several keys in one string are sent with one call.
    void Press(const std::string& key) { ASSERT_EQ(sw->SendDigits(kLine, key), ""); }
    std::string LogText() { return zkteltest::TodaysControlLog(*control); }
    // The play ends the host heard, in order.
    std::vector<std::string> Ends() const {
        std::vector<std::string> seen;
        for (const std::string& e : host.events)
            if (e.rfind("PlayEnd", 0) == 0 || e.find("TDX_PLAY") != std::string::npos) seen.push_back(e);
        return seen;
    }

    int id = 0;
    zktel::LineInfo* record = nullptr;
    std::uint64_t farFrom = 0;
};

// ---------------------------------------------------------------- what is heard

TEST_F(PlayOnSwitch, EveryKindOfSoundFileAndListReachesTheFarEndByteForByte) {
    const Bytes vox1 = Pattern(4000, 1), vox2 = Pattern(3000, 2);
    const Bytes pcm8 = Pattern(6000, 3), pcm16 = Pattern(8000, 4), pcm8b = Pattern(2000, 5);
    const std::string a = File("a.vox", vox1), b = File("B.VOX", vox2);
    const std::string w8 = File("eight.wav", Wav(pcm8, 8, 1, true));
    const std::string w16 = File("sixteen.WAV", Wav(pcm16, 16));
    const std::string w11k = File("fast.wav", Wav(pcm8b, 8, 1, false, 11025));
    // 64 bytes are too few to give the list anything to play, so the piece is passed over without
    // an error.
    const std::string tiny = File("tiny.vox", Pattern(64, 6));
    struct Case {
        const char* what;
        std::string list;
        Bytes heard;
        int dataFormat;
    } const cases[] = {
        {"a raw VOX file", a, VoxPlayed(vox1), DATA_FORMAT_DIALOGIC_ADPCM},
        {"an 8-bit WAV with a longer format chunk and a LIST chunk", w8, WithoutLast2(pcm8), DATA_FORMAT_PCM},
        {"a 16-bit WAV, reduced to 8 bits", w16, WithoutLast2(Pcm16To8(pcm16)), DATA_FORMAT_PCM},
        {"an 11025 Hz WAV, played at 8 kHz as it is", w11k, WithoutLast2(pcm8b), DATA_FORMAT_PCM},
        {"a list with a blank piece and blanks around the commas", " " + a + " ,   , " + b + "\t",
         Cat(VoxPlayed(vox1), VoxPlayed(vox2)), DATA_FORMAT_DIALOGIC_ADPCM},
        {"a list of WAV files, 8 and 16 bits", w8 + "," + w16, Cat(WithoutLast2(pcm8), WithoutLast2(Pcm16To8(pcm16))),
         DATA_FORMAT_PCM},
        {"a list in which a small and a missing raw file give nothing",
         tiny + "," + a + "," + folder.Root() + "/no.vox", VoxPlayed(vox1), DATA_FORMAT_DIALOGIC_ADPCM},
    };
    int playId = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        ++playId;
        ASSERT_EQ(Play(c.list, playId), "");
        ASSERT_TRUE(RunUntilHost(TdxPlayOf(playId)));
        // The sample rate is 8000 in each case, also for the file whose header says 11025: its
        // bytes are sent unchanged.
        const voiceboard::sim::Heard heard = sw->HeardAudio(kLine);
        EXPECT_EQ(heard.dataFormat, c.dataFormat);
        EXPECT_EQ(heard.sampleRate, 8000);
        // The lengths are compared on their own so that a failure shows both numbers; the
        // comparison of the bytes reports only true or false.
        EXPECT_EQ(heard.bytes.size(), c.heard.size());
        EXPECT_TRUE(heard.bytes == c.heard);
        // PlayEnd first, then the board's event with the same id; the line is free again.
        EXPECT_EQ(Ends(), (std::vector<std::string>{PlayEndOf(playId), TdxPlayOf(playId)}));
        EXPECT_EQ(record->dwPlayId.load(), 0);
        EXPECT_EQ(record->lPlayState.load(), 0);
        EXPECT_EQ(record->hPlayRec_IottChainStart, nullptr);
    }
}

TEST_F(PlayOnSwitch, TwoLinesPlayingOneListShareItsBufferAndEachHearsItWhole) {
    // 16000 bytes of 16-bit sound become 8000 bytes of 8-bit sound, which is one second at 8 kHz.
    // The times below depend on it: at 1.1 s the first play is over, while the second, started at
    // 0.3 s, has played for 0.8 s.
    const Bytes pcm16 = Pattern(16000, 7);
    const std::string wav = File("shared.wav", Wav(pcm16, 16));
    const std::string second = "dxxxB1C2";
    const int id2 = OpenAnalog(second);
    ASSERT_TRUE(Connect(second, id2));
    zktel::LineInfo* record2 = control->Chain().FindLineStruct(id2, "test", nullptr);
    ASSERT_NE(record2, nullptr);
    // A file is shared once it has stood unchanged for a moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    Fresh();
    // Fresh clears what was heard on kLine only, so the second line needs its own call. farFrom
    // serves for both lines.
    sw->ClearHeard(second);
    ASSERT_EQ(Play(wav, 21), "");
    Elapse(0.3);
    ASSERT_EQ(control->PlayStart(id2, wav, 22, 0, 0, "", "", 0, "", "", "", "", "", "", "", "", "", ""), "");
    {
        // Locking both mutexes in one scoped_lock avoids a deadlock with a thread that takes them
        // in the other order.
        std::scoped_lock lock(record->mutex, record2->mutex);
        ASSERT_NE(record->playBuffer, nullptr);
        EXPECT_EQ(record->playBuffer, record2->playBuffer);
    }
    // The first play (1 s) has ended, the second (0.3 s later) plays on.
    Elapse(0.8);
    auto ends = [&](const std::string& line) {
        std::size_t n = 0;
        for (const auto& e : sw->FarEvents(farFrom, line)) n += e.event == "play-end";
        return n;
    };
    EXPECT_EQ(ends(kLine), 1u);
    EXPECT_EQ(ends(second), 0u);
    // Waits without moving time, so the second play is still under way when the first line gives
    // up its share. The full comparison at the end then shows that the shared buffer outlived the
    // first user.
    ASSERT_TRUE(WaitFor([&] { return HostHas(TdxPlayOf(21)); })) << "the first line let the buffer go";
    ASSERT_TRUE(RunUntilHost(zktel::Fmt("DialogicEvent %d 129 TDX_PLAY %d 0 0 [] [] []", id2, 22)));
    const Bytes heard = WithoutLast2(Pcm16To8(pcm16));
    EXPECT_TRUE(sw->HeardAudio(kLine).bytes == heard);
    EXPECT_TRUE(sw->HeardAudio(second).bytes == heard);
}

// A play runs from a buffer: the far end is still told the files it plays.
TEST_F(PlayOnSwitch, TheFarEndsPlayStartNamesThePlayListsFiles) {
    const std::string one = File("one.vox", Pattern(4000, 1));
    const std::string two = File("two.vox", Pattern(4000, 2));
    Fresh();
    ASSERT_EQ(Play(one + "," + two, 41), "");
    Elapse(0.1);
    std::vector<std::string> named;
    // A list is one play on the board, so there is a single play-start, and it names both files
    // joined by the comma. The "(none)" makes a missing detail show up as a plain mismatch, where
    // at() would throw.
    for (const auto& e : sw->FarEvents(farFrom, kLine))
        if (e.event == "play-start") named.push_back(e.details.count("file") ? e.details.at("file") : "(none)");
    EXPECT_EQ(named, std::vector<std::string>{one + "," + two});
}

TEST_F(PlayOnSwitch, RecordsFreedWhileAPlayRunsStopItFirst) {
    // 40022 bytes at 4000 a second last about 10 s, so half a second in the play is certainly
    // still running.
    const std::string vox = File("long.vox", Pattern(40000, 3));
    Fresh();
    ASSERT_EQ(Play(vox, 31), "");
    Elapse(0.5);
    ASSERT_EQ(Far("play-start"), 1u);
    // Frees the line records, so record must not be used after this line; the rest of the test
    // asks only the switch.
    control->ShutdownStructOnly();
    std::vector<std::string> reasons;
    for (const auto& e : sw->FarEvents(farFrom, kLine))
        if (e.event == "play-end") reasons.push_back(e.details.at("reason"));
    EXPECT_EQ(reasons, std::vector<std::string>{"stopped"});
    // Had the play gone on, the 2 seconds below would add about 8000 bytes to this count.
    const std::size_t heard = sw->HeardAudio(kLine).bytes.size();
    // The switch's frames go on; none reads the freed buffer.
    Elapse(2.0);
    EXPECT_EQ(sw->HeardAudio(kLine).bytes.size(), heard);
    EXPECT_LT(heard, 40000u);
}

TEST_F(PlayOnSwitch, PlayIdZeroIsOneAndAListWithNothingToPlayEndsAtOnce) {
    const std::string a = File("a.vox", Pattern(800, 1));
    Fresh();
    // An id of 0 in dwPlayId means that no play runs, so a play cannot carry it; a request with 0
    // is reported under id 1.
    ASSERT_EQ(Play(a, 0), "");
    ASSERT_TRUE(RunUntilHost(TdxPlayOf(1)));
    EXPECT_TRUE(HostHas(PlayEndOf(1)));

    const std::string tiny = File("tiny.vox", Pattern(60, 1));
    Fresh();
    // Both pieces give nothing, yet this is no error: the result is "" and the host learns of the
    // end through PlayEnd, though the board was never asked to play.
    EXPECT_EQ(Play(tiny + "," + folder.Root() + "/missing.vox", 7), "");
    Settle();
    EXPECT_TRUE(HostHas(PlayEndOf(7))) << "nothing to play: PlayEnd at once";
    EXPECT_EQ(Far("play-start"), 0u);
    EXPECT_EQ(record->dwPlayId.load(), 0);
}

TEST_F(PlayOnSwitch, AWavWithAnImpossibleDataSizeIsRefusedAndATooLargeOneIsHeldToTheFile) {
    const Bytes data = Pattern(3000, 9);
    struct Case {
        const char* what;
        Bytes file;
        // An empty text marks the case that plays. The others give only the start of the expected
        // text, as the rest of the message is not compared.
        std::string resultStart; // "" = plays
    } const cases[] = {
        {"no 32-bit count can hold the size", Wav(data, 8, 1, false, 8000, 0xFFFFFFFFu),
         "play  pcm   impossible data size 4294967295"},
        {"a size just above the largest play", Wav(data, 16, 1, false, 8000, 0x80000000u),
         "play  pcm   impossible data size 2147483648"},
        {"more than the file holds", Wav(data, 8, 1, false, 8000, 50000), ""},
    };
    int playId = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        const std::string path = File("size.wav", c.file);
        const std::string result = Play(path, ++playId);
        if (!c.resultStart.empty()) {
            // A refused play is reported through the returned text alone: no PlayEnd follows,
            // nothing reaches the far end and the line stays free.
            EXPECT_EQ(result.rfind(c.resultStart, 0), 0u) << result;
            Settle();
            EXPECT_FALSE(HostHas(PlayEndOf(playId)));
            EXPECT_EQ(Far("play-start"), 0u);
            EXPECT_EQ(record->dwPlayId.load(), 0);
            continue;
        }
        EXPECT_EQ(result, "");
        ASSERT_TRUE(RunUntilHost(TdxPlayOf(playId)));
        // The header declares 50000 bytes and the file holds 3000, so 2998 are heard once the
        // usual last 2 are dropped.
        EXPECT_TRUE(sw->HeardAudio(kLine).bytes == WithoutLast2(data)) << "exactly the bytes the file holds";
    }
}

TEST_F(PlayOnSwitch, BrokenWavFilesFailThePlayWithTheirCodeText) {
    const Bytes data = Pattern(2000, 3);
    const std::string good = File("good.wav", Wav(data, 8));
    const std::string vox = File("b.vox", Pattern(2000, 4));
    Bytes noData = Wav(data, 8);
    // Byte 38 is where Wav puts the data tag when there is no LIST chunk. With the tag spoiled,
    // the search for the data runs to the end of the file.
    std::memcpy(noData.data() + 38, "dat!", 4);
    struct Case {
        const char* what;
        // The first file settles how the whole list is read, hence the RIFF error for a VOX that
        // follows a WAV. A missing WAV fails the play, whereas a missing raw file is only passed
        // over.
        std::string list;
        std::string result; // the result holds this
    } const cases[] = {
        {"a VOX after a WAV is read as WAV", good + "," + vox,
         zktel::Fmt("play  pcm   %s is not a RIFF file.", vox.c_str())},
        {"format tag 3", File("float.wav", Wav(data, 8, 3)),
         "Input WAV file must be PCM. [" + folder.Root() + "/float.wav] format_tag=0x3 (expected 1)"},
        {"a missing WAV", folder.Root() + "/gone.wav",
         zktel::Fmt("play  pcm   Can't open input file: %s/gone.wav\n", folder.Root().c_str())},
        {"no data tag before the end", File("nodata.wav", noData),
         zktel::Fmt("conv  data segment not found for 10000 chars in %s/nodata.wav. not converting",
                    folder.Root().c_str())},
    };
    int playId = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        const std::string result = Play(c.list, ++playId);
        EXPECT_NE(result.find(c.result), std::string::npos) << result;
        Settle();
        EXPECT_FALSE(HostHas(PlayEndOf(playId)));
        EXPECT_EQ(Far("play-start"), 0u);
        EXPECT_EQ(record->dwPlayId.load(), 0);
    }
}

TEST_F(PlayOnSwitch, PlayStopEndsThePlayAsItsEndDoes) {
    const Bytes vox = Pattern(40000, 1);
    const std::string a = File("long.vox", vox);
    Fresh();
    ASSERT_EQ(Play(a, 5), "");
    Elapse(1.0);
    // The stop is only asked for here. The end arrives later on the board's thread, and it is the
    // same pair of events as after a play that ran out.
    EXPECT_EQ(control->PlayStop(id, 5, 0, 0, "", ""), "");
    ASSERT_TRUE(WaitFor([&] { return HostHas(TdxPlayOf(5)); }));
    EXPECT_TRUE(HostHas(PlayEndOf(5)));
    const std::vector<std::size_t> played = PlayedBytes();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_LT(played[0], 40000u);
    const Bytes all = VoxPlayed(vox);
    // Whatever was heard must be the exact beginning of the full play, cut at the number of bytes
    // the switch reports; where the cut falls is left open.
    EXPECT_TRUE(sw->HeardAudio(kLine).bytes == Bytes(all.begin(), all.begin() + static_cast<long>(played[0])));
    EXPECT_EQ(control->PlayStop(999, 1, 0, 0, "", ""), "unable to find hli for hLine=999");
}

// ---------------------------------------------------------------- kept requests

TEST_F(PlayOnSwitch, APlayAskedForDuringAPlayStopsItAndStartsWhenItsEndIsReported) {
    const Bytes first = Pattern(40000, 1), second = Pattern(3000, 2);
    const std::string f1 = File("one.vox", first), f2 = File("two.vox", second);
    Fresh();
    ASSERT_EQ(Play(f1, 1), "");
    Elapse(0.5);
    // The "" means that the request was kept. The first play is stopped, and the second starts
    // only once the first one's end has been handled, so the ends of the two never mix.
    EXPECT_EQ(Play(f2, 2, 1, "6"), "");
    // The first play alone would need about 10 s, so the limit of 5 s is met only if it was really
    // cut short.
    ASSERT_TRUE(RunUntilHost(TdxPlayOf(2), 5));
    EXPECT_EQ(Ends(), (std::vector<std::string>{PlayEndOf(1), TdxPlayOf(1), PlayEndOf(2), TdxPlayOf(2)}));
    const std::vector<std::size_t> played = PlayedBytes();
    ASSERT_EQ(played.size(), 2u);
    const Bytes one = VoxPlayed(first);
    EXPECT_TRUE(sw->HeardAudio(kLine).bytes ==
                Cat(Bytes(one.begin(), one.begin() + static_cast<long>(played[0])), VoxPlayed(second)));
    EXPECT_EQ(record->iPlayControlsUsed.load(), 0) << "keys are off after every play";
}

TEST_F(PlayOnSwitch, OfTwoPlaysAskedForDuringARecordingOnlyTheSecondPlaysWithItsIdAndKeys) {
    const std::string f2 = File("two.vox", Pattern(3000, 2)), f3 = File("three.vox", Pattern(2000, 3));
    Fresh();
    // A set dwRecId is enough for the control to take the line as recording. No recording runs on
    // the board, so the test itself plays the part of its end further down.
    record->dwRecId.store(5); // a recording runs
    EXPECT_EQ(Play(f2, 2, 1, "6"), "");
    // There is one slot for a kept play, so this request replaces the one before it as a whole.
    // Its keys are skip back "4" and speed up "3"; the skip forward "6" of the replaced request
    // must not survive.
    EXPECT_EQ(Play(f3, 3, 1, "", "4", "", "", "", "", "3"), "");
    EXPECT_EQ(Far("play-start"), 0u) << "kept while the recording runs";
    {
        std::lock_guard lock(record->mutex);
        ASSERT_TRUE(record->QueuedPlay.filled);
        EXPECT_EQ(record->QueuedPlay.lPlayId, 3);
        EXPECT_EQ(record->QueuedPlay.strSoundFile, f3);
    }
    // The recording's end is handled: what waits starts.
    record->dwRecId.store(0);
    control->PlayerPart().StartAnyQueuedPlayOrRecOrDial(record);
    EXPECT_EQ(record->dwPlayId.load(), 3);
    EXPECT_EQ(record->iPlayControlsUsed.load(), 1);
    {
        std::lock_guard lock(record->mutex);
        // Ten key places, one character each and zero when unset: speed up at 0, skip forward at
        // 4, skip back at 5. In the literal, the fourth zero is written as \000 because a shorter
        // escape would swallow the 4 that follows. The explicit length 10 keeps the string from
        // ending at the first zero.
        EXPECT_EQ(std::string(record->chSpeedVolKeyControls, 10), std::string("3\0\0\0\0004\0\0\0\0", 10));
        EXPECT_FALSE(record->QueuedPlay.filled);
    }
    ASSERT_TRUE(RunUntilHost(TdxPlayOf(3), 5));
    EXPECT_EQ(Ends(), (std::vector<std::string>{PlayEndOf(3), TdxPlayOf(3)}));
    EXPECT_TRUE(sw->HeardAudio(kLine).bytes == VoxPlayed(Pattern(2000, 3)));
    // A second call finds the slot empty and must start nothing; the kept request is used up by
    // its first start.
    control->PlayerPart().StartAnyQueuedPlayOrRecOrDial(record);
    Settle();
    EXPECT_EQ(Far("play-start"), 1u) << "nothing is left to start";
}

TEST_F(PlayOnSwitch, AKeptPlayStartsBeforeAKeptRecordingAndThatBeforeAKeptDial) {
    const std::string f1 = File("one.vox", Pattern(8000, 1)), f2 = File("two.vox", Pattern(2000, 2));
    Fresh();
    ASSERT_EQ(Play(f1, 1), "");
    {
        // A recording and a dial were asked for meanwhile, as RecStart and Dial keep them.
        std::lock_guard lock(record->mutex);
        // Filled by hand, so that a recording is waiting before the play request that follows. The
        // order of start therefore cannot come from the order of asking.
        record->QueuedRec.filled = true;
        record->QueuedRec.strSoundFile = folder.Root() + "/rec.wav";
        record->QueuedRec.lRecId = 77;
    }
    EXPECT_EQ(Play(f2, 2), "");
    // Time stands still here: the stop of the first play and the start of the kept one both come
    // from the board event thread.
    ASSERT_TRUE(WaitFor([&] { return Far("play-start") == 2; }));
    {
        std::lock_guard lock(record->mutex);
        EXPECT_TRUE(record->QueuedRec.filled) << "the recording waits for the kept play";
    }
    ASSERT_TRUE(RunUntilHost(TdxPlayOf(2)));
    EXPECT_TRUE(WaitFor([&] {
        std::lock_guard lock(record->mutex);
        return !record->QueuedRec.filled;
    })) << "taken when the kept play ended";
    // Still two, the first play and the kept one: a recording taken from its slot is not a play.
    EXPECT_EQ(Far("play-start"), 2u);
}

TEST_F(PlayOnSwitch, AKeptDialGoesWithOrWithoutCallProgressByItsOptionsAndLetters) {
    const std::string f = File("one.vox", Pattern(8000, 1));
    struct Case {
        std::string digits;
        unsigned short intflg;
        // With DX_OPTDIS call progress is off unless the digits hold a capital L or an X; a small
        // l does not count. With DX_OPTEN it is on even for plain digits.
        bool analysis;
    } const cases[] = {
        {"123", DX_OPTDIS, false}, {"L123", DX_OPTDIS, true}, {"l123", DX_OPTDIS, false},
        {"X9", DX_OPTDIS, true},   {"123", DX_OPTEN, true},
    };
    int playId = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        Fresh();
        // The log grows through the whole test, so only the text after this length belongs to the
        // case. Without the cut, the lines of an earlier case would be found again.
        const std::size_t logFrom = LogText().size();
        ASSERT_EQ(Play(f, ++playId), "");
        {
            std::lock_guard lock(record->mutex);
            record->strDialString = c.digits;
            record->zDial_DxCap.ca_intflg = c.intflg;
        }
        // Set last, after the digits and the options are in place, so a thread that sees the dial
        // pending also finds what to dial.
        record->iDialPending.store(1);
        EXPECT_EQ(control->PlayStop(id, playId, 0, 0, "", ""), "");
        ASSERT_TRUE(RunUntil([&] { return Far("dial") == 1; }, 5));
        // The digits reach the far end with their letters; L and X are not stripped by the
        // control.
        EXPECT_EQ(sw->FarEvents(farFrom, kLine).back().details.at("digits"), c.digits);
        EXPECT_EQ(record->iDialPending.load(), 0);
        const std::string log = LogText().substr(logFrom);
        const int chdev = record->chdev.load();
        const std::string off = zktel::Fmt("dx_dial(%d,[%s],off) as ca_intflg=2", chdev, c.digits.c_str());
        const std::string on = zktel::Fmt("dx_dial(%d,[%s],on)", chdev, c.digits.c_str());
        EXPECT_NE(log.find(c.analysis ? on : off), std::string::npos);
        EXPECT_EQ(log.find(c.analysis ? off : on), std::string::npos);
        // Ends the dial (or its call progress) before the next case.
        control->PlayStop(id, 0, 0, 0, "", "");
        // The condition never holds, so this merely runs the switch for 0.2 s to let the dial
        // finish. The result is of no interest.
        RunUntil([] { return false; }, 0.2);
        std::lock_guard lock(record->mutex);
        record->strDialString.clear();
    }
}

// ---------------------------------------------------------------- keys

TEST_F(PlayOnSwitch, SkipForwardAndBackRestartTheBufferWhereTheTimePlayedSays) {
    const Bytes vox = Pattern(80000, 1); // 20 s
    const std::string f = File("long.vox", vox);
    const Bytes all = VoxPlayed(vox);
    struct Case {
        const char* what;
        double at;
        std::string key;
        // At 4 s the play stands at 4 * 4000 = 16000. Skipping adds 40000, and 56000 is already a
        // multiple of 64, so with the lead-in the restart is at 56024. At 19 s, 76000 + 40000 is
        // held to 80020 and rounded down to 80000; with 24 added it would be 80024, past the
        // buffer's 80022 bytes, so it goes one block back to 79960.
        std::size_t restart; // where in the buffer the second play starts
    } const cases[] = {
        {"forward 4 s in: 16000 + 40000, rounded to 64, after the 24 lead-in bytes", 4.0, "6", 56024},
        {"back 3 s in: below 0, from the start", 3.0, "4", 0},
        {"to the start 2 s in", 2.0, "1", 0},
        {"forward near the end: held to the play's total, 64 back to stay in the buffer", 19.0, "6", 79960},
    };
    int playId = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        ASSERT_EQ(Play(f, ++playId, 1, "6", "4", "1", "9", "5", "5"), "");
        Elapse(c.at);
        Press(c.key);
        // The restart happens while time stands still, so nothing further is sent between the stop
        // and the second start.
        ASSERT_TRUE(WaitFor([&] { return Far("play-start") == 2; }));
        ASSERT_TRUE(RunUntilHost(TdxPlayOf(playId), 40, 0.05));
        EXPECT_EQ(Count(PlayEndOf(playId)), 1u) << "a skip is no play end";
        const std::vector<std::size_t> played = PlayedBytes();
        ASSERT_EQ(played.size(), 2u);
        // The second play runs from the restart to the end of the buffer. In the last case that is
        // 80022 - 79960 = 62 bytes.
        EXPECT_EQ(played[1], all.size() - c.restart);
        // The bytes heard before the skip, cut where the first play stopped, and then the buffer
        // from the restart. A restart at 0 sends the lead-in bytes again.
        const Bytes expected = Cat(Bytes(all.begin(), all.begin() + static_cast<long>(played[0])),
                                   Bytes(all.begin() + static_cast<long>(c.restart), all.end()));
        EXPECT_TRUE(sw->HeardAudio(kLine).bytes == expected);
    }
}

TEST_F(PlayOnSwitch, PauseKeepsThePlayAndResumeOrASkipGoesOnFromWhereItStood) {
    const Bytes vox = Pattern(40000, 2); // 10 s
    const std::string f = File("long.vox", vox);
    const Bytes all = VoxPlayed(vox);
    struct Case {
        const char* what;
        std::string pause, resume, then;
        // Paused at 4 * 4000 = 16000, a multiple of 64, so resuming starts at 16024. The skip back
        // gives 16000 - 40000, which is below 0 and so means the start.
        std::size_t restart;
    } const cases[] = {
        {"one key pauses and resumes: on at 16000", "5", "5", "5", 16024},
        {"separate keys", "5", "2", "2", 16024},
        {"skip back while paused: restarts at once from the start", "5", "2", "4", 0},
    };
    int playId = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        ASSERT_EQ(Play(f, ++playId, 1, "6", "4", "1", "9", c.pause, c.resume), "");
        Elapse(4.0);
        Press(c.pause);
        // Both parts are needed: the state turns to 2 when the key is handled, but the channel is
        // quiet only when the board has completed the stop.
        ASSERT_TRUE(WaitFor([&] { return record->lPlayState.load() == 2 && Far("play-end") == 1; }));
        Settle();
        EXPECT_EQ(record->lPlayState.load(), 2);
        EXPECT_FALSE(HostHas(PlayEndOf(playId))) << "a pause is no play end";
        // Paused for 3 seconds: nothing is heard, nothing moves.
        const std::size_t heardAtPause = sw->HeardAudio(kLine).bytes.size();
        // The program's clock moves on too. If paused time were counted, the resume would start
        // 12000 bytes too far on.
        Elapse(3.0);
        Settle();
        EXPECT_EQ(sw->HeardAudio(kLine).bytes.size(), heardAtPause);
        Press(c.then);
        ASSERT_TRUE(WaitFor([&] { return Far("play-start") == 2; }));
        ASSERT_TRUE(RunUntilHost(TdxPlayOf(playId), 20, 0.05));
        EXPECT_EQ(Count(PlayEndOf(playId)), 1u);
        const std::vector<std::size_t> played = PlayedBytes();
        ASSERT_EQ(played.size(), 2u);
        const Bytes expected = Cat(Bytes(all.begin(), all.begin() + static_cast<long>(played[0])),
                                   Bytes(all.begin() + static_cast<long>(c.restart), all.end()));
        EXPECT_TRUE(sw->HeardAudio(kLine).bytes == expected);
    }
    EXPECT_NE(LogText().find("play  is in paused state"), std::string::npos);
}

TEST_F(PlayOnSwitch, SkipEndEndsAPlayingOrAPausedPlayAndANewPlayEndsAPausedOne) {
    const std::string f = File("long.vox", Pattern(40000, 3));
    const std::string g = File("short.vox", Pattern(1000, 4));
    Fresh();
    ASSERT_EQ(Play(f, 71, 1, "", "", "", "9", "5", "5"), "");
    Elapse(1.0);
    Press("9");
    ASSERT_TRUE(WaitFor([&] { return HostHas(TdxPlayOf(71)); }));
    // The key ended the play outright; a second play-start would mean it had been treated as a
    // skip with a restart.
    EXPECT_EQ(Far("play-start"), 1u);

    Fresh();
    ASSERT_EQ(Play(f, 72, 1, "", "", "", "9", "5", "5"), "");
    Elapse(1.0);
    Press("5");
    ASSERT_TRUE(WaitFor([&] { return record->lPlayState.load() == 2 && Far("play-end") == 1; }));
    Press("9");
    ASSERT_TRUE(WaitFor([&] { return HostHas(TdxPlayOf(72)); }));
    EXPECT_EQ(record->dwPlayId.load(), 0);
    EXPECT_EQ(record->hPlayRec_IottChainStart, nullptr);

    // Pause and skip end pressed together: the skip end comes before the
    // pause's stop has completed, and that completion ends the play.
    Fresh();
    ASSERT_EQ(Play(f, 76, 1, "", "", "", "9", "5", "5"), "");
    Elapse(1.0);
    // Both keys go out in one call so that the second can be handled before the first one's stop
    // completes. The play must not stay paused, and its end must be reported exactly once.
    Press("59");
    ASSERT_TRUE(WaitFor([&] { return HostHas(TdxPlayOf(76)); }));
    Settle();
    EXPECT_EQ(Ends(), (std::vector<std::string>{PlayEndOf(76), TdxPlayOf(76)}));
    EXPECT_EQ(record->lPlayState.load(), 0);
    EXPECT_EQ(record->hPlayRec_IottChainStart, nullptr);

    // A paused play has nothing on the channel to stop: a new play ends it and starts.
    Fresh();
    ASSERT_EQ(Play(f, 73, 1, "", "", "", "", "5", "5"), "");
    Elapse(1.0);
    Press("5");
    ASSERT_TRUE(WaitFor([&] { return record->lPlayState.load() == 2 && Far("play-end") == 1; }));
    // This request cannot wait for a stop to complete, as a paused play has none coming. The
    // control must therefore report the end of play 73 itself before it starts 74.
    EXPECT_EQ(Play(g, 74), "");
    ASSERT_TRUE(RunUntilHost(TdxPlayOf(74), 2));
    EXPECT_EQ(Ends(), (std::vector<std::string>{PlayEndOf(73), TdxPlayOf(73), PlayEndOf(74), TdxPlayOf(74)}));

    // And PlayStop ends a paused play.
    Fresh();
    ASSERT_EQ(Play(f, 75, 1, "", "", "", "", "5", "5"), "");
    Elapse(1.0);
    Press("5");
    ASSERT_TRUE(WaitFor([&] { return record->lPlayState.load() == 2 && Far("play-end") == 1; }));
    EXPECT_EQ(control->PlayStop(id, 75, 0, 0, "", ""), "");
    // The end may wait for the pause's own stop to complete on the board's thread.
    EXPECT_TRUE(WaitFor([&] { return HostHas(PlayEndOf(75)); }));
}

TEST_F(PlayOnSwitch, SpeedKeysStepTheTrackedRateWithinItsBoundsAndDisarmedKeysDoNothing) {
    const std::string f = File("long.vox", Pattern(80000, 5));
    Fresh();
    ASSERT_EQ(Play(f, 81, 1, "6", "", "", "", "", "", "3", "7"), "");
    auto speedIs = [&](std::int32_t rate) {
        // Key presses are handled on another thread, so the rate is polled, and the mutex is held
        // only for each look.
        return WaitFor([&] {
            std::lock_guard lock(record->mutex);
            return record->CurrPlaybackSpeed == rate;
        });
    };
    // Three presses reach 6400. The next twelve would pass 12000 and the twelve after them would
    // fall below 4000 if each counted in full, so these two values show the bounds at work.
    Press("333");
    EXPECT_TRUE(speedIs(6400));
    Press(std::string(12, '3'));
    EXPECT_TRUE(speedIs(12000));
    Press(std::string(12, '7'));
    EXPECT_TRUE(speedIs(4000));
    // 55 is the character code of '7'. Waiting until all twelve are reported makes sure that no
    // speed key is still on its way when the keys are disarmed below.
    ASSERT_TRUE(WaitFor([&] { return Count(zktel::Fmt("LineEvMonitorDigits %d %d 55 55", id, id)) == 12; }));

    // Disarmed: the keys stay as they were, the skip key does nothing.
    EXPECT_EQ(control->PlaySetControlKeys(id, 0, "", "", "", "", "", "", "", "", "", ""), "");
    EXPECT_EQ(record->iPlayControlsUsed.load(), 0);
    {
        std::lock_guard lock(record->mutex);
        EXPECT_EQ(record->chSpeedVolKeyControls[4], '6');
    }
    Press("6");
    // A disarmed key is still reported to the host as a digit (54 is '6'). Its arrival shows that
    // the press was handled, so the single play-start below is no accident of timing.
    ASSERT_TRUE(WaitFor([&] { return HostHas(zktel::Fmt("LineEvMonitorDigits %d %d 54 54", id, id)); }));
    Settle();
    EXPECT_EQ(Far("play-start"), 1u);
    EXPECT_EQ(control->PlaySetControlKeys(999, 1, "", "", "", "", "", "", "", "", "", ""),
              "ERROR hli not found in PlaySetControlKeys");
}

TEST_F(PlayOnSwitch, TheRecordPauseKeyStopsTheRecordingAndItsResumeKeyIsKeptWhileAPlayRuns) {
    // The fields are set by hand to look like a running recording with its keys armed; nothing is
    // recorded on the board.
    record->iRecControlsUsed.store(1);
    record->chRecKeyPause.store('*');
    record->chRecKeyResume.store('#');
    record->dwRecTaskId.store(12);
    {
        std::lock_guard lock(record->mutex);
        record->strRecFileRaw = folder.Root() + "/msg.pcm";
        record->strRecFileRequested.clear();
    }
    // 1 stands for recording and 2 for paused; the pause key must move it from one to the other.
    record->lRecordingOrPausedStatus.store(1);
    Fresh();
    Press("*");
    // Until the pause's stop has been made (it would stop the play below).
    const std::string stopped = "dx_stopch call in RecPause";
    ASSERT_TRUE(WaitFor([&] {
        const std::string log = LogText();
        const std::size_t at = log.find(stopped);
        // The success line is searched for from the position of the RecPause line onwards, so the
        // stop of something earlier does not count.
        return at != std::string::npos &&
            log.find(zktel::Fmt("      dx_stopch %d ok", record->chdev.load()), at) != std::string::npos;
    }));
    EXPECT_EQ(record->lRecordingOrPausedStatus.load(), 2);
    EXPECT_EQ(record->iRecCutPending.load(), 1);
    EXPECT_EQ(record->lRecCutMs.load(), 100);

    const std::string f = File("one.vox", Pattern(8000, 1));
    ASSERT_EQ(Play(f, 91), "");
    // The play holds the channel, so the resume cannot start now. It goes into the recording slot
    // with the raw file name, the id 12 and both keys, ready for the end of play 91.
    Press("#");
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lock(record->mutex);
        return record->QueuedRec.filled;
    }));
    {
        std::lock_guard lock(record->mutex);
        // A recording made under its raw name resumes into that name.
        EXPECT_EQ(record->QueuedRec.strSoundFile, folder.Root() + "/msg.pcm");
        EXPECT_EQ(record->QueuedRec.lRecId, 12);
        EXPECT_EQ(record->QueuedRec.strParam1, "*");
        EXPECT_EQ(record->QueuedRec.strParam2, "#");
    }
    EXPECT_NE(LogText().find("rec   queue for later rec (a). dwPlayId=91, dwRecId=0"), std::string::npos);
    ASSERT_TRUE(RunUntilHost(TdxPlayOf(91)));
    EXPECT_TRUE(WaitFor([&] {
        std::lock_guard lock(record->mutex);
        return !record->QueuedRec.filled;
    })) << "the resume starts when the play has ended";
}

TEST_F(PlayOnSwitch, ARestartTheBoardRefusesEndsThePlaySoThatTheHostHearsOfIt) {
    const std::string f = File("long.vox", Pattern(40000, 6));
    struct Case {
        const char* what;
        bool pauseFirst;
        std::string key;
    } const cases[] = {{"skip forward while playing", false, "6"}, {"resume after a pause", true, "5"}};
    int playId = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        ASSERT_EQ(Play(f, ++playId, 1, "6", "", "", "", "5", "5"), "");
        Elapse(1.0);
        if (c.pauseFirst) {
            Press("5");
            ASSERT_TRUE(WaitFor([&] { return record->lPlayState.load() == 2 && Far("play-end") == 1; }));
        }
        // Makes the next play call on this line fail. It has to come after the first start, and
        // after the pause where there is one, so that it hits the restart and not the play itself.
        sw->FailNext(kLine, "dx_playiottdata", EDX_SYSTEM);
        Press(c.key);
        ASSERT_TRUE(WaitFor([&] { return HostHas(TdxPlayOf(playId)); }));
        // The first play was stopped for the restart and will bring no further event, so the
        // control has to report the end itself, once. Otherwise the host would wait for ever and
        // the line would stay busy.
        EXPECT_EQ(Ends(), (std::vector<std::string>{PlayEndOf(playId), TdxPlayOf(playId)}));
        EXPECT_EQ(Far("play-start"), 1u);
        EXPECT_EQ(record->dwPlayId.load(), 0);
        EXPECT_EQ(record->lPlayState.load(), 0);
        EXPECT_EQ(record->hPlayRec_IottChainStart, nullptr);
    }
}

TEST_F(PlayOnSwitch, APlayTheBoardRefusesLeavesNothingRunningAndAFailedKeptPlayNoId) {
    const std::string f = File("one.vox", Pattern(4000, 7));
    Fresh();
    sw->FailNext(kLine, "dx_playiottdata", EDX_SYSTEM);
    // A play refused at its start is answered to the caller in the returned text, with the board's
    // error number in it, and so brings no PlayEnd.
    const std::string result = Play(f, 111, 1, "6");
    EXPECT_EQ(result.rfind("dlgc  play(", 0), 0u) << result;
    EXPECT_NE(result.find(zktel::Fmt("err=%d:", int(EDX_SYSTEM))), std::string::npos) << result;
    Settle();
    EXPECT_FALSE(HostHas(PlayEndOf(111)));
    EXPECT_EQ(record->dwPlayId.load(), 0);
    EXPECT_EQ(record->lPlayState.load(), 0);
    EXPECT_EQ(record->hPlayRec_IottChainStart, nullptr);

    // A kept play that cannot start: the slot is emptied and the line is free.
    Fresh();
    ASSERT_EQ(Play(f, 112), "");
    // The result is "" although the file cannot be played: the request is merely kept, and the
    // file is read when the kept play starts.
    EXPECT_EQ(Play(File("float.wav", Wav(Pattern(2000, 1), 8, 3)), 113), "");
    ASSERT_TRUE(WaitFor([&] { return HostHas(TdxPlayOf(112)); }));
    // The kept play is taken (the line busy with its id) and fails.
    EXPECT_TRUE(WaitFor([&] {
        std::lock_guard lock(record->mutex);
        // Both must hold, as an empty slot alone is also seen in the short time when the line is
        // busy with the kept play's id.
        return !record->QueuedPlay.filled && record->dwPlayId.load() == 0;
    }));
    Settle();
    EXPECT_FALSE(HostHas(PlayEndOf(113)));
    EXPECT_EQ(Far("play-start"), 1u);
}

TEST_F(PlayOnSwitch, AnUnknownLineIsRefusedByEveryPlayMethod) {
    EXPECT_EQ(control->PlayStart(999, "a.vox", 1, 0, 0, "", "", 0, "", "", "", "", "", "", "", "", "", ""),
              "unable to find hli for hLine=999");
    EXPECT_EQ(control->PlayStop(999, 1, 0, 0, "", ""), "unable to find hli for hLine=999");
    EXPECT_EQ(control->PlaySetControlKeys(999, 1, "", "", "", "", "", "", "", "", "", ""),
              "ERROR hli not found in PlaySetControlKeys");
}

class PlayOnDigitalLine : public zkteltest::ControlOnSwitch {
protected:
    void SetUp() override { StartOnSwitch(1, 10); }
};

TEST_F(PlayOnDigitalLine, ADigitalLineWithoutAConnectedCallDoesNotPlay) {
    const std::string text = control->LineOpenDialogic("dxxxB2C1", "dtiB1T1", "ISDN", "", 0);
    ASSERT_FALSE(text.empty());
    // A result of digits only is a line id; anything else is an error text, which this shows
    // before stoi sees it.
    ASSERT_EQ(text.find_first_not_of("0123456789"), std::string::npos) << text;
    const int line = std::stoi(text);
    zktel::LineInfo* record = control->Chain().FindLineStruct(line, "test", nullptr);
    ASSERT_NE(record, nullptr);
    struct Case {
        std::int32_t state;
        const char* result;
    } const cases[] = {{GCST_NULL, "play  not connected, gc_call_state=GCST_NULL (0)"},
                       {GCST_OFFERED, "play  not connected, gc_call_state=GCST_OFFERED (8)"}};
    for (const Case& c : cases) {
        // The call state is set directly, without a call. The file a.vox is never written, so the
        // expected text can come only from the check of the state.
        record->gc_call_state.store(c.state);
        EXPECT_EQ(control->PlayStart(line, "a.vox", 1, 0, 0, "", "", 0, "", "", "", "", "", "", "", "", "", ""),
                  c.result);
        EXPECT_EQ(record->dwPlayId.load(), 0);
    }
}

// ---------------------------------------------------------------- arithmetic

TEST(PlayPosition, TheKeysMoveTheCountByTimeRateAndSkipWithinTheirBounds) {
    // Elapsed time is counted in units of 100 nanoseconds, ten million to the second.
    constexpr std::uint64_t kSecond = 10000000;
    struct Case {
        const char* what;
        // The position before the update. While playing, elapsed seconds times rate are added,
        // then the skip: 1000 + 2 * 6400 = 13800. While paused only the skip counts.
        std::int32_t count;
        std::uint64_t elapsed;
        std::int32_t speed;
        bool playing;
        std::int32_t skip;
        bool toStart;
        // The upper bound is 4 below this total: 76000 + 40000 is held to 80024 - 4 = 80020. The
        // lower bound is 0.
        std::int32_t total;
        std::int32_t expected;
    } const cases[] = {
        {"forward 4 s in", 0, 4 * kSecond, 4000, true, 40000, false, 200024, 56000},
        {"back 3 s in", 0, 3 * kSecond, 4000, true, -40000, false, 200024, 0},
        {"forward near the end", 0, 19 * kSecond, 4000, true, 40000, false, 80024, 80020},
        {"paused: time does not count", 16000, 5 * kSecond, 4000, false, -40000, false, 80024, 0},
        {"paused forward", 16000, 5 * kSecond, 4000, false, 40000, false, 80024, 56000},
        {"to the start", 30000, 2 * kSecond, 4000, true, 0, true, 80024, 0},
        {"at a faster rate", 1000, 2 * kSecond, 6400, true, 0, false, 80024, 13800},
        {"a part of a second, whole bytes", 0, kSecond / 3, 4000, true, 0, false, 80024, 1333},
        {"longer than 429 s counts in full", 0, 500 * kSecond, 4000, true, 0, false, 4000000, 2000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zktel::PlayPosAfterUpdate(c.count, c.elapsed, c.speed, c.playing, c.skip, c.toStart, c.total),
                  c.expected)
            << c.what;
}

TEST(PlayPosition, ARestartMovesIntoTheBufferByWholeBlocksAndNeverPastItsEnd) {
    struct Case {
        // The offset is rounded down to a multiple of 64, then the 24 lead-in bytes are added. A
        // result past the length goes back by blocks of 64: 1126 gives 1088 + 24 = 1112, and with
        // a length of 1000 that becomes 1048 and then 984. An offset below 64, or a buffer with no
        // room for such a place, gives 0.
        std::int32_t offset, length, move;
    } const cases[] = {
        {56000, 80022, 56024}, // 4 s in, skipped forward
        {16000, 40022, 16024}, // paused 4 s in
        {63, 80022, 0}, // below one block: from the start
        {0, 80022, 0},         {100, 120, 88}, // 64 + 24 fits exactly... within 120
        {80020, 80022, 79960}, // the play's total - 4: one block back
        {1126, 1000, 984}, // a total far above the buffer (many pieces): held inside it
        {100, 20, 0}, // a buffer shorter than the lead-in
    };
    for (const Case& c : cases) {
        const std::int32_t move = zktel::PlaySkipMove(c.offset, c.length);
        EXPECT_EQ(move, c.move) << c.offset << "/" << c.length;
        // Holds for each case apart from its exact value: a move past the length would make the
        // restarted play read beyond the buffer.
        EXPECT_LE(move, c.length);
    }
}

} // namespace
