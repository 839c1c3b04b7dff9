// Analog loop-start lines: inbound call, caller id, play heard by the far
// end, digits, recording ended by silence, far-end hang-up, outbound call
// progress and bridging on the bus. On manual time the tests check when
// things happen to the frame; a few run on the paced media thread as well.
#include <fcntl.h>

#include <fstream>
#include <thread>

#include <hvbase/RealTime.h>

#include <hvaudio/Codec.h>
#include <hvaudio/Wav.h>

#include <nlohmann/json.hpp>
#include <voiceboard/FarEnd.h>

#include "../src/Audio.h"
#include "../src/SimImpl.h"
#include "SimTestUtil.h"

using namespace vbtest;
using voiceboard::sim::Answer;

namespace {

// A play starts with the 20 ms media frame that holds its start and ends when
// its last frame has gone out: on real time its measured length may fall short
// by up to a frame (and the clock's reading).
constexpr double kFrameSlack = 0.021;
constexpr double kExact = 1e-6;

DX_IOTT MemEntry(std::vector<uint8_t>& buf) {
    DX_IOTT e{};
    e.io_type = IO_MEM | IO_EOT;
    e.io_bufp = reinterpret_cast<char*>(buf.data());
    e.io_length = static_cast<long>(buf.size());
    return e;
}

std::string CallId(int ch, int item) {
    unsigned char buf[1000] = {0};
    if (dx_gtextcallid(ch, item, buf) != 0) return "<fail " + std::to_string(ATDV_LASTERR(ch)) + ">";
    return reinterpret_cast<char*>(buf);
}

} // namespace

TEST_P(BothClocks, InboundCallRingsGivesCallerIdPlaysDigitsAndHangsUp) {
    int ch = dx_open("dxxxB1C1", 0);
    ASSERT_GT(ch, 0);
    EXPECT_EQ(ATDX_HOOKST(ch), DX_ONHOOK);
    voiceboard::sim::Offer offer;
    offer.ani = "5551234";
    offer.name = "JONES";
    offer.dnis = "8001";
    offer.rings = 4;
    ASSERT_EQ(sw->OfferCall("dxxxB1C1", offer), "");
    Evt e;
    ASSERT_TRUE(UntilCst(ch, DE_RINGS, e));
    if (Manual()) {
        EXPECT_NEAR(sw->Now(), 0.1, kExact); // the first ring a tenth of a second after the offer
    }
    // The caller id is sent after the first ring. On paced time a loaded
    // machine may read it only after it came, so only manual time checks this.
    if (Manual()) {
        EXPECT_EQ(CallId(ch, CLIDINFO_CALLID), "<fail " + std::to_string(EDX_CLIDINFO) + ">");
    }
    ASSERT_TRUE(UntilCst(ch, DE_RINGS, e));
    if (Manual()) {
        EXPECT_NEAR(sw->Now(), 6.1, kExact); // rings six seconds apart
    }
    unsigned char frame[16] = {0};
    ASSERT_EQ(dx_gtextcallid(ch, CLIDINFO_FRAMETYPE, frame), 0);
    EXPECT_EQ(frame[0], CLASSFRAME_MDM);
    EXPECT_EQ(CallId(ch, CLIDINFO_CALLID), "5551234");
    EXPECT_EQ(CallId(ch, MCLASS_DN), "5551234");
    EXPECT_EQ(CallId(ch, MCLASS_NAME), "JONES");
    EXPECT_EQ(CallId(ch, MCLASS_DDN), "8001");

    uint64_t mark = sw->LastFarSeq();
    ASSERT_EQ(dx_sethook(ch, DX_OFFHOOK, EV_ASYNC), 0);
    ASSERT_TRUE(Until(ch, TDX_SETHOOK, e));
    if (Manual()) {
        EXPECT_NEAR(sw->Now(), 6.15, kExact);
    }
    EXPECT_EQ(e.Cst(), DX_OFFHOOK);
    EXPECT_EQ(ATDX_HOOKST(ch), DX_OFFHOOK);
    EXPECT_EQ(ATDX_LINEST(ch) & (RLS_HOOK | RLS_LCSENSE), 0);
    EXPECT_TRUE(UntilFar(mark, "dxxxB1C1", "connected", 1));

    // Half a second of 8-bit linear audio: heard byte for byte, lasting as long.
    std::vector<uint8_t> audio = Pattern(4000);
    DX_IOTT iott = MemEntry(audio);
    DX_XPB xpb{FILE_FORMAT_VOX, DATA_FORMAT_PCM, DRT_8KHZ, 8};
    double t0 = sw->Now();
    ASSERT_EQ(dx_playiottdata(ch, &iott, nullptr, &xpb, EV_ASYNC), 0);
    // On paced time the half second may be over before a loaded machine
    // looks; on manual time the channel plays until the clock moves.
    if (Manual()) {
        EXPECT_EQ(ATDX_STATE(ch), CS_PLAY);
    }
    ASSERT_TRUE(Until(ch, TDX_PLAY, e));
    if (Manual()) {
        EXPECT_NEAR(sw->Now(), FrameStartOf(t0) + 0.5, kExact);
    } else {
        EXPECT_GE(sw->Now() - t0, 0.5 - kFrameSlack);
    }
    EXPECT_EQ(ATDX_TERMMSK(ch), TM_EOD);
    EXPECT_EQ(ATDX_STATE(ch), CS_IDLE);
    EXPECT_EQ(ATDX_TRCOUNT(ch), 4000);
    EXPECT_EQ(sw->HeardAudio("dxxxB1C1").bytes, audio);

    ASSERT_EQ(sw->SendDigits("dxxxB1C1", "1#"), "");
    ASSERT_TRUE(UntilCst(ch, DE_DIGITS, e));
    EXPECT_EQ(e.CstData(), '1');
    ASSERT_TRUE(UntilCst(ch, DE_DIGITS, e));
    EXPECT_EQ(e.CstData(), '#');
    EXPECT_EQ(ATDX_BUFDIGS(ch), 2);
    EXPECT_EQ(dx_clrdigbuf(ch), 0);
    EXPECT_EQ(ATDX_BUFDIGS(ch), 0);

    ASSERT_EQ(sw->HangUp("dxxxB1C1"), "");
    ASSERT_TRUE(UntilCst(ch, DE_LCOF, e));
    EXPECT_NE(ATDX_LINEST(ch) & RLS_LCSENSE, 0);
    mark = sw->LastFarSeq();
    ASSERT_EQ(dx_sethook(ch, DX_ONHOOK, EV_ASYNC), 0);
    ASSERT_TRUE(Until(ch, TDX_SETHOOK, e));
    EXPECT_EQ(e.Cst(), DX_ONHOOK);
    EXPECT_TRUE(UntilFar(mark, "dxxxB1C1", "onhook", 1));
    EXPECT_EQ(dx_close(ch), 0);
}

INSTANTIATE_TEST_SUITE_P(Clocks, BothClocks, ::testing::Bool(), ClockName);

TEST_F(SwitchTest, ManualTimeStandsStillUntilAdvancedAndRunsTimersInOrder) {
    int ch = dx_open("dxxxB1C2", 0);
    voiceboard::sim::Offer offer;
    offer.rings = 1;
    ASSERT_EQ(sw->OfferCall("dxxxB1C2", offer), "");
    EXPECT_EQ(sw->Now(), 0.0);
    EXPECT_TRUE(NothingQueued());
    // Nothing happens before its time, and it is queued when Advance returns.
    ASSERT_EQ(sw->Advance(0.09), "");
    EXPECT_TRUE(NothingQueued());
    ASSERT_EQ(sw->Advance(0.01), "");
    Evt e;
    ASSERT_TRUE(TakeEvent(0, e));
    EXPECT_TRUE(Matches(e, ch, TDX_CST, DE_RINGS));
    // One long step runs what falls due in between, in time order, with the
    // times it was due: the unanswered caller gives up at the second ring.
    uint64_t mark = sw->LastFarSeq();
    ASSERT_EQ(sw->Advance(100), "");
    EXPECT_NEAR(sw->Now(), 100.1, kExact);
    std::vector<voiceboard::sim::FarEvent> far = sw->FarEvents(mark, "dxxxB1C2");
    ASSERT_EQ(far.size(), 1u);
    EXPECT_EQ(far[0].event, "disconnected");
    EXPECT_NEAR(far[0].time, 6.1, kExact);
    EXPECT_EQ(sw->Advance(-1), "bad time");

    voiceboard::sim::Switch& paced = voiceboard::sim::Switch::Restart(hvtesting::PacedSwitch());
    EXPECT_FALSE(paced.ManualTime());
    EXPECT_EQ(paced.Advance(1), "the switch runs on real time");
}

// A caller's tick on manual time comes every period of the switch's time as
// Advance moves it, after the switch's own work of the same time (a hook
// change due then has completed) and without the switch's lock (the tick
// makes a board call); a new period replaces the old, a tick ended from
// within itself or from outside runs no more, and on real time none is taken.
TEST_F(SwitchTest, ACallersTickComesAsManualTimeMovesAfterTheSwitchsOwnWork) {
    struct Seen {
        int ch = 0;
        std::size_t endAt = 0; // the tick ends itself at this many ticks
        std::vector<double> times;
        std::vector<long> hooks;
    } seen;
    SIM_TICKFN tick = [](void* context) {
        auto* s = static_cast<Seen*>(context);
        s->times.push_back(voiceboard::sim::Switch::Instance().Now());
        s->hooks.push_back(ATDX_HOOKST(s->ch));
        if (s->times.size() == s->endAt) {
            EXPECT_EQ(sim_settick(s, 0, nullptr), 0);
        }
    };
    auto timesFrom = [&seen](std::size_t from) {
        return std::vector<double>(seen.times.begin() + static_cast<std::ptrdiff_t>(from), seen.times.end());
    };
    auto near = [](const std::vector<double>& got, const std::vector<double>& want) {
        if (got.size() != want.size()) return false;
        for (std::size_t i = 0; i < got.size(); ++i)
            if (std::abs(got[i] - want[i]) > kExact) return false;
        return true;
    };
    seen.ch = dx_open("dxxxB1C1", 0);
    ASSERT_GT(seen.ch, 0);
    ASSERT_EQ(sim_settick(&seen, 10, tick), 0);
    ASSERT_EQ(dx_sethook(seen.ch, DX_OFFHOOK, EV_ASYNC), 0); // completes 50 ms on
    EXPECT_TRUE(seen.times.empty()) << "no tick before the time moves";
    ASSERT_EQ(sw->Advance(0.05), "");
    EXPECT_TRUE(near(timesFrom(0), {0.01, 0.02, 0.03, 0.04, 0.05})) << ::testing::PrintToString(seen.times);
    EXPECT_EQ(seen.hooks, (std::vector<long>{DX_ONHOOK, DX_ONHOOK, DX_ONHOOK, DX_ONHOOK, DX_OFFHOOK}));

    ASSERT_EQ(sim_settick(&seen, 20, tick), 0);
    ASSERT_EQ(sw->Advance(0.05), "");
    EXPECT_TRUE(near(timesFrom(5), {0.07, 0.09})) << ::testing::PrintToString(seen.times);

    seen.endAt = 8;
    ASSERT_EQ(sw->Advance(0.1), "");
    EXPECT_TRUE(near(timesFrom(7), {0.11})) << ::testing::PrintToString(seen.times);

    ASSERT_EQ(sim_settick(&seen, 10, tick), 0);
    ASSERT_EQ(sw->Advance(0.01), "");
    ASSERT_EQ(sim_settick(&seen, 0, nullptr), 0);
    ASSERT_EQ(sw->Advance(0.1), "");
    EXPECT_TRUE(near(timesFrom(8), {0.21})) << ::testing::PrintToString(seen.times);

    sw = &voiceboard::sim::Switch::Restart(hvtesting::PacedSwitch());
    EXPECT_EQ(sim_settick(&seen, 10, tick), -1) << "on real time the caller keeps its own clock";
}

TEST_F(SwitchTest, WithheldNumberFailsWithTheReasonAndUnansweredCallGivesUp) {
    int ch = dx_open("dxxxB1C2", 0);
    voiceboard::sim::Offer offer;
    offer.name = "X";
    offer.rings = 2;
    offer.withheldReason = EDX_CLIDPRIVATE;
    uint64_t mark = sw->LastFarSeq();
    ASSERT_EQ(sw->OfferCall("dxxxB1C2", offer), "");
    Evt e;
    ASSERT_TRUE(UntilCst(ch, DE_RINGS, e));
    ASSERT_TRUE(UntilCst(ch, DE_RINGS, e));
    EXPECT_EQ(CallId(ch, CLIDINFO_CALLID), "<fail " + std::to_string(EDX_CLIDPRIVATE) + ">");
    auto gone = UntilFar(mark, "dxxxB1C2", "disconnected");
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->details["reason"], "noanswer");
    EXPECT_NEAR(gone->time, 12.1, kExact); // when the third ring would have come
    EXPECT_EQ(sw->OfferCall("dxxxB1C2", offer), ""); // the line is free again
}

// A switch that runs for days keeps its memory flat: the far end's event
// log holds the last 10,000 events, the newest always among them.
TEST_F(SwitchTest, TheFarEndsEventLogKeepsItsLastTenThousandEvents) {
    voiceboard::sim::Offer offer;
    offer.ani = "5551234";
    for (int i = 0; i < 12000; ++i) {
        ASSERT_EQ(sw->OfferCall("dxxxB1C2", offer), "");
        ASSERT_EQ(sw->HangUp("dxxxB1C2"), ""); // one "disconnected" each
    }
    const std::vector<voiceboard::sim::FarEvent> all = sw->FarEvents(0);
    ASSERT_EQ(all.size(), 10000u);
    EXPECT_EQ(all.back().seq, sw->LastFarSeq());
    EXPECT_EQ(all.front().seq, sw->LastFarSeq() - 9999);
    EXPECT_EQ(sw->FarEvents(sw->LastFarSeq() - 3, "dxxxB1C2").size(), 3u);
    for (size_t i = 1; i < all.size(); ++i) ASSERT_EQ(all[i].seq, all[i - 1].seq + 1) << i;
    // The entries made once the log is full take the memory of those that
    // fell out of it: each carries its own details, none of the old ones.
    const std::map<std::string, std::string> hungUp{{"by", "far"}, {"reason", "hangup"}};
    EXPECT_EQ(all.back().details, hungUp);
    int ch = AnswerAnalog("dxxxB1C1");
    std::vector<uint8_t> prompt(800, 0x11);
    DX_IOTT iott = MemEntry(prompt);
    DX_XPB xpb{FILE_FORMAT_VOX, DATA_FORMAT_DIALOGIC_ADPCM, DRT_8KHZ, 4};
    const uint64_t mark = sw->LastFarSeq();
    ASSERT_EQ(dx_playiottdata(ch, &iott, nullptr, &xpb, EV_ASYNC), 0) << ATDV_ERRMSGP(ch);
    auto start = UntilFar(mark, "dxxxB1C1", "play-start", 0);
    ASSERT_TRUE(start);
    const std::map<std::string, std::string> played{{"bytes", "800"}, {"seconds", "0.200000"}};
    EXPECT_EQ(start->details, played);
    Evt e;
    ASSERT_TRUE(Until(ch, TDX_PLAY, e));
    auto end = UntilFar(mark, "dxxxB1C1", "play-end", 0);
    ASSERT_TRUE(end);
    const std::map<std::string, std::string> ended{{"bytes", "800"}, {"reason", "end"}};
    EXPECT_EQ(end->details, ended);
    EXPECT_EQ(sw->FarEvents(0).size(), 10000u);
}

// The far end's play-start entry: the prompt's bytes, its length in seconds
// to the microsecond, and the name the host gave a play from memory.
TEST_F(SwitchTest, TheFarEndsPlayStartGivesThePromptsBytesSecondsAndName) {
    struct Case {
        size_t bytes;
        DX_XPB xpb;
        const char* names; // sim_playnames before the play, or null
        const char* seconds;
    };
    const Case cases[] = {
        {4001, {FILE_FORMAT_VOX, DATA_FORMAT_DIALOGIC_ADPCM, DRT_8KHZ, 4}, nullptr, "1.000250"},
        {1000, {FILE_FORMAT_VOX, DATA_FORMAT_DIALOGIC_ADPCM, DRT_6KHZ, 4}, "menu.vox", "0.333333"},
        {2, {FILE_FORMAT_VOX, DATA_FORMAT_PCM, DRT_11KHZ, 16}, nullptr, "0.000091"},
        {80000, {FILE_FORMAT_VOX, DATA_FORMAT_MULAW, DRT_8KHZ, 8}, "long.vox", "10.000000"},
        {0, {FILE_FORMAT_VOX, DATA_FORMAT_PCM, DRT_8KHZ, 8}, nullptr, "0.000000"},
        // Again the length just played: the same text, not the last one written.
        {4001, {FILE_FORMAT_VOX, DATA_FORMAT_DIALOGIC_ADPCM, DRT_8KHZ, 4}, nullptr, "1.000250"},
        {4000, {FILE_FORMAT_VOX, DATA_FORMAT_DIALOGIC_ADPCM, DRT_8KHZ, 4}, nullptr, "1.000000"},
    };
    int ch = AnswerAnalog("dxxxB1C1");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bytes) + " bytes, " + c.seconds);
        std::vector<uint8_t> prompt(c.bytes + 1, 0x22);
        DX_IOTT iott = MemEntry(prompt);
        iott.io_length = static_cast<long>(c.bytes);
        DX_XPB xpb = c.xpb;
        if (c.names) {
            ASSERT_EQ(sim_playnames(ch, c.names), 0);
        }
        const uint64_t mark = sw->LastFarSeq();
        ASSERT_EQ(dx_playiottdata(ch, &iott, nullptr, &xpb, EV_ASYNC), 0) << ATDV_ERRMSGP(ch);
        auto start = UntilFar(mark, "dxxxB1C1", "play-start", 0);
        ASSERT_TRUE(start);
        std::map<std::string, std::string> want{{"bytes", std::to_string(c.bytes)}, {"seconds", c.seconds}};
        if (c.names) want["file"] = c.names;
        EXPECT_EQ(start->details, want);
        if (c.bytes > 0) {
            ASSERT_EQ(dx_stopch(ch, EV_ASYNC), 0);
        }
        Evt e;
        ASSERT_TRUE(Until(ch, TDX_PLAY, e));
    }
}

// The caller-id message as the far end's call command (hvphone's) gives it:
// each frame offers its own items and refuses the others.
TEST_F(SwitchTest, TheFarEndsCallCarriesTheCallerIdMessageOfEachFrame) {
    int ch = dx_open("dxxxB1C3", 0);
    ASSERT_GT(ch, 0);
    const std::string notThere = "<fail " + std::to_string(EDX_CLIDINFO) + ">";
    struct Case {
        std::string request; // fields of the call command besides cmd and channel
        std::vector<std::pair<int, std::string>> items; // item id, its text or its failure
    } cases[] = {
        {R"("ani":"5551234","name":"JONES","dnis":"8001","datetime":"12150930","redirect":"1","qualifier":"L",)"
         R"("calltype":"2","netmsg":"MSG","general":"GEN")",
         {{CLIDINFO_FRAMETYPE, "frame 0x80"},
          {MCLASS_DATETIME, "12150930"},
          {MCLASS_REDIRECT, "1"},
          {MCLASS_QUALIFIER, "L"},
          {CLIP_CALLTYPE, "2"},
          {CLIP_NETMSG, "MSG"},
          {CLIDINFO_GENERAL, "GEN"},
          {MCLASS_ABSENCE1, notThere},
          {MCLASS_ABSENCE2, notThere},
          {JCLIP_DDN, notThere}}},
        {R"("withheld":"outofarea","dnis":"8001")",
         {{CLIDINFO_CALLID, "<fail " + std::to_string(EDX_CLIDOUTOFAREA) + ">"},
          {MCLASS_DN, "<fail " + std::to_string(EDX_CLIDOUTOFAREA) + ">"},
          {MCLASS_ABSENCE1, "O"},
          {MCLASS_ABSENCE2, "P"},
          {MCLASS_REDIRECT, notThere}}},
        {R"("frame":"sdm","ani":"5551234","datetime":"12150930")",
         {{CLIDINFO_FRAMETYPE, "frame 0x04"},
          {CLIDINFO_GENERAL, "121509305551234"},
          {CLIDINFO_CALLID, "5551234"},
          {MCLASS_DN, notThere},
          {MCLASS_DATETIME, notThere}}},
        {R"("frame":"jclip","ani":"0312","name":"TANAKA","dnis":"99")",
         {{CLIDINFO_FRAMETYPE, "frame 0x40"},
          {JCLIP_DN, "0312"},
          {JCLIP_DDN, "99"},
          {MCLASS_NAME, notThere},
          {MCLASS_DDN, notThere}}},
        {R"("frame":"none","ani":"5551234")", {{CLIDINFO_FRAMETYPE, notThere}, {CLIDINFO_CALLID, "5551234"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        const std::string reply = voiceboard::sim::HandleFarEndLine(
            *sw, R"({"cmd":"call","channel":"dxxxB1C3","rings":3,)" + c.request + "}");
        ASSERT_EQ(reply, R"({"ok":true})");
        Evt e;
        ASSERT_TRUE(UntilCst(ch, DE_RINGS, e));
        ASSERT_TRUE(UntilCst(ch, DE_RINGS, e));
        for (const auto& [id, text] : c.items) {
            std::string got = CallId(ch, id);
            if (id == CLIDINFO_FRAMETYPE && got.size() == 1) {
                char b[16];
                std::snprintf(b, sizeof b, "frame 0x%02x", static_cast<unsigned char>(got[0]));
                got = b;
            }
            EXPECT_EQ(got, text) << "item " << id;
        }
        ASSERT_EQ(sw->HangUp("dxxxB1C3"), "");
    }
    for (const char* bad : {R"("frame":"mdmx")", R"("withheld":"nobody")", R"("netmsg":7)"}) {
        const std::string reply =
            voiceboard::sim::HandleFarEndLine(*sw, R"({"cmd":"call","channel":"dxxxB1C3",)" + std::string(bad) + "}");
        EXPECT_NE(reply.find(R"("ok":false)"), std::string::npos) << bad << " => " << reply;
    }
}

struct WavCase {
    const char* name;
    unsigned short dataFormat;
    int rate;
    int bits;
};

class PlayFormats : public SwitchTest, public ::testing::WithParamInterface<WavCase> {};

TEST_P(PlayFormats, WavFileIsHeardAsItsBytesAndLastsItsLength) {
    const WavCase& c = GetParam();
    hvaudio::Format f;
    ASSERT_TRUE(voiceboard::audio::FormatFromXpb(c.dataFormat, static_cast<unsigned long>(c.rate),
                                                 static_cast<unsigned long>(c.bits), f));
    size_t n = static_cast<size_t>(f.BytesPerSecond() * 0.4);
    std::vector<uint8_t> data = Pattern(n);
    std::vector<uint8_t> file = hvaudio::WavHeader(f, static_cast<uint32_t>(n));
    file.insert(file.end(), data.begin(), data.end());
    std::string path = dir + "/prompt.wav";
    WriteFile(path, file);

    int ch = AnswerAnalog("dxxxB1C3");
    int fh = dx_fileopen(path.c_str(), DX_O_RDONLY | DX_O_BINARY, 0);
    ASSERT_GE(fh, 0);
    DX_IOTT iott{};
    iott.io_type = IO_DEV | IO_EOT;
    iott.io_fhandle = fh;
    iott.io_length = -1;
    DX_XPB xpb{FILE_FORMAT_WAVE, 0, 0, 0};
    uint64_t mark = sw->LastFarSeq();
    double t0 = sw->Now();
    ASSERT_EQ(dx_playiottdata(ch, &iott, nullptr, &xpb, EV_ASYNC), 0) << ATDV_ERRMSGP(ch);
    Evt e;
    ASSERT_TRUE(Until(ch, TDX_PLAY, e));
    EXPECT_NEAR(sw->Now(), FrameStartOf(t0) + 0.4, kExact);
    voiceboard::sim::Heard h = sw->HeardAudio("dxxxB1C3");
    EXPECT_EQ(h.bytes, data);
    EXPECT_EQ(h.dataFormat, c.dataFormat);
    EXPECT_EQ(h.sampleRate, f.rate);
    auto start = UntilFar(mark, "dxxxB1C3", "play-start", 0);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->details["file"], path);
    // Saved as WAV, the far end's copy holds the same bytes.
    std::string saved = dir + "/heard.wav";
    ASSERT_EQ(sw->SaveHeard("dxxxB1C3", saved), "");
    std::vector<uint8_t> back = ReadAll(saved);
    const auto parsed = hvaudio::ParseWav(back);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const hvaudio::WavInfo& info = parsed.value();
    EXPECT_EQ(info.format.rate, f.rate);
    EXPECT_EQ(std::vector<uint8_t>(back.begin() + static_cast<long>(info.dataOffset),
                                   back.begin() + static_cast<long>(info.dataOffset + info.dataLength)),
              data);
    dx_fileclose(fh);
}

INSTANTIATE_TEST_SUITE_P(Formats, PlayFormats,
                         ::testing::Values(WavCase{"pcm16_8k", DATA_FORMAT_PCM, 8000, 16},
                                           WavCase{"pcm8_11k", DATA_FORMAT_PCM, 11025, 8},
                                           WavCase{"mulaw_8k", DATA_FORMAT_MULAW, 8000, 8},
                                           WavCase{"alaw_6k", DATA_FORMAT_ALAW, 6000, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SwitchTest, PlayOfAWavAtARateTheBoardsLackIsRefused) {
    hvaudio::Format f{hvaudio::Coding::Pcm16, 22050};
    std::vector<uint8_t> file = hvaudio::WavHeader(f, 100);
    file.resize(file.size() + 100);
    std::string path = dir + "/hifi.wav";
    WriteFile(path, file);
    int ch = AnswerAnalog("dxxxB1C3");
    int fh = dx_fileopen(path.c_str(), DX_O_RDONLY, 0);
    DX_IOTT iott{};
    iott.io_type = IO_DEV | IO_EOT;
    iott.io_fhandle = fh;
    iott.io_length = -1;
    DX_XPB xpb{FILE_FORMAT_WAVE, 0, 0, 0};
    EXPECT_EQ(dx_playiottdata(ch, &iott, nullptr, &xpb, EV_ASYNC), -1);
    EXPECT_EQ(ATDV_LASTERR(ch), EDX_BADPARM);
    EXPECT_STREQ(ATDV_ERRMSGP(ch), "Invalid WAV data: unsupported WAV rate 22050");
    EXPECT_EQ(ATDX_STATE(ch), CS_IDLE);
    dx_fileclose(fh);
}

TEST_F(SwitchTest, StopEndsPlayEarlyAndTheFarEndHeardOnlyThePlayedPart) {
    int ch = AnswerAnalog("dxxxB1C1");
    std::vector<uint8_t> audio = Pattern(4000 * 100); // 100 s of ADPCM at 8 kHz
    DX_IOTT iott = MemEntry(audio);
    DX_XPB xpb{FILE_FORMAT_VOX, DATA_FORMAT_DIALOGIC_ADPCM, DRT_8KHZ, 4};
    ASSERT_EQ(sw->Advance(FrameStartOf(sw->Now()) + 0.02 - sw->Now()), ""); // start on a frame
    ASSERT_EQ(dx_playiottdata(ch, &iott, nullptr, &xpb, EV_ASYNC), 0);
    // A second activity while playing is refused.
    EXPECT_EQ(dx_playiottdata(ch, &iott, nullptr, &xpb, EV_ASYNC), -1);
    EXPECT_EQ(ATDV_LASTERR(ch), EDX_BUSY);
    uint64_t mark = sw->LastFarSeq();
    ASSERT_EQ(sw->Advance(1.0), "");
    EXPECT_EQ(ATDX_STATE(ch), CS_PLAY);
    ASSERT_EQ(dx_stopch(ch, EV_ASYNC), 0);
    Evt e;
    ASSERT_TRUE(TakeEvent(0, e)); // the stop ends the play at once
    EXPECT_TRUE(Matches(e, ch, TDX_PLAY, -1));
    EXPECT_EQ(ATDX_TERMMSK(ch), TM_USRSTOP);
    // A second of ADPCM is 4000 bytes, and the frame that begins as the second
    // ends has gone out too.
    std::vector<uint8_t> heard = sw->HeardAudio("dxxxB1C1").bytes;
    ASSERT_EQ(heard.size(), 4080u);
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), audio.begin()));
    EXPECT_EQ(ATDX_TRCOUNT(ch), 4080);
    auto end = UntilFar(mark, "dxxxB1C1", "play-end", 0);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->details["reason"], "stopped");
    EXPECT_EQ(end->details["bytes"], "4080");
}

// Plays and a recording that run out in one frame end together at its end,
// each once, in channel order, the events to the handle open at that moment;
// a play stopped after its last frame went out and before that end ends
// once, by the stop.
TEST_F(SwitchTest, ActivitiesEndingInOneFrameEndOnceEachAtItsEnd) {
    const std::vector<std::string> names = {"dxxxB1C1", "dxxxB1C2", "dxxxB1C3", "dxxxB1C4"};
    std::vector<int> ch;
    for (const std::string& n : names) ch.push_back(AnswerAnalog(n));
    const int second = dx_open("dxxxB1C3", 0); // takes C3's events once its first handle closes
    ASSERT_GT(second, 0);
    std::vector<uint8_t> audio = Pattern(2000); // half a second of ADPCM
    DX_IOTT iott = MemEntry(audio);
    DX_XPB adpcm{FILE_FORMAT_VOX, DATA_FORMAT_DIALOGIC_ADPCM, DRT_8KHZ, 4};
    std::string rec = dir + "/rec.wav";
    int fh = dx_fileopen(rec.c_str(), DX_O_RDWR | DX_O_CREAT | DX_O_TRUNC, DX_S_IREAD | DX_S_IWRITE);
    DX_IOTT recIott{};
    recIott.io_type = IO_DEV | IO_EOT;
    recIott.io_fhandle = fh;
    recIott.io_length = -1;
    DV_TPT tpt[1] = {};
    tpt[0].tp_type = IO_EOT;
    tpt[0].tp_termno = DX_MAXTIME;
    tpt[0].tp_length = 5; // tenths of a second
    DX_XPB mulaw{FILE_FORMAT_WAVE, DATA_FORMAT_MULAW, DRT_8KHZ, 8};

    ASSERT_EQ(sw->Advance(FrameStartOf(sw->Now()) + 0.02 - sw->Now()), ""); // start on a frame
    const double t0 = sw->Now();
    for (int i = 0; i < 3; ++i) ASSERT_EQ(dx_playiottdata(ch[i], &iott, nullptr, &adpcm, EV_ASYNC), 0);
    ASSERT_EQ(dx_reciottdata(ch[3], &recIott, tpt, &mulaw, EV_ASYNC), 0);
    const uint64_t mark = sw->LastFarSeq();
    auto ends = [&] { // the far end's entries since the starts
        std::vector<voiceboard::sim::FarEvent> v;
        for (const voiceboard::sim::FarEvent& f : sw->FarEvents(mark, ""))
            if (f.event != "play-start" && f.event != "record-start") v.push_back(f);
        return v;
    };

    // Within the last frame: it has gone out, and nothing has ended yet.
    ASSERT_EQ(sw->Advance(t0 + 0.49 - sw->Now()), "");
    EXPECT_TRUE(NothingQueued());
    EXPECT_TRUE(ends().empty());
    EXPECT_EQ(ATDX_TRCOUNT(ch[1]), 2000);
    ASSERT_EQ(dx_stopch(ch[1], EV_ASYNC), 0);
    Evt e;
    ASSERT_TRUE(TakeEvent(0, e));
    EXPECT_TRUE(Matches(e, ch[1], TDX_PLAY, -1));
    EXPECT_EQ(ATDX_TERMMSK(ch[1]), TM_USRSTOP);
    ASSERT_EQ(dx_close(ch[2]), 0);

    ASSERT_EQ(sw->Advance(t0 + 0.5 - sw->Now()), "");
    std::vector<std::pair<long, long>> got;
    while (TakeEvent(0, e)) got.emplace_back(e.dev, e.type);
    EXPECT_EQ(got, (std::vector<std::pair<long, long>>{{ch[0], TDX_PLAY}, {second, TDX_PLAY}, {ch[3], TDX_RECORD}}));
    EXPECT_EQ(ATDX_TERMMSK(ch[0]), TM_EOD);
    EXPECT_EQ(ATDX_TERMMSK(second), TM_EOD);
    EXPECT_EQ(ATDX_TERMMSK(ch[3]), TM_MAXTIME);
    struct Want {
        std::string channel, event, reason, bytes;
        double time;
        std::string file;
    };
    const std::vector<Want> want = {{"dxxxB1C2", "play-end", "stopped", "2000", t0 + 0.49, ""},
                                    {"dxxxB1C1", "play-end", "end", "2000", t0 + 0.5, ""},
                                    {"dxxxB1C3", "play-end", "end", "2000", t0 + 0.5, ""},
                                    {"dxxxB1C4", "record-end", "maxtime", "4000", t0 + 0.5, rec}};
    const std::vector<voiceboard::sim::FarEvent> far = ends();
    ASSERT_EQ(far.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].channel);
        EXPECT_EQ(far[i].channel, want[i].channel);
        EXPECT_EQ(far[i].event, want[i].event);
        EXPECT_EQ(far[i].details.at("reason"), want[i].reason);
        EXPECT_EQ(far[i].details.at("bytes"), want[i].bytes);
        EXPECT_NEAR(far[i].time, want[i].time, kExact);
        const auto file = far[i].details.find("file");
        EXPECT_EQ(file == far[i].details.end() ? "" : file->second, want[i].file);
    }
    dx_fileclose(fh);
}

TEST_P(BothClocks, RecordingEndsOnSilenceAndHoldsWhatTheFarEndSent) {
    int ch = AnswerAnalog("dxxxB1C2");
    std::string wav = dir + "/caller.wav";
    {
        hvaudio::Format f;
        f.coding = hvaudio::Coding::Pcm16;
        std::vector<int16_t> tone;
        voiceboard::audio::Tone(440, 0, 12000, 0, 4000, tone); // half a second
        std::vector<uint8_t> data;
        hvaudio::AdpcmState st;
        hvaudio::Encode(f, tone.data(), tone.size(), data, st);
        std::vector<uint8_t> file = hvaudio::WavHeader(f, static_cast<uint32_t>(data.size()));
        file.insert(file.end(), data.begin(), data.end());
        WriteFile(wav, file);
    }
    std::string rec = dir + "/message.pcm";
    int fh = dx_fileopen(rec.c_str(), DX_O_RDWR | DX_O_CREAT | DX_O_TRUNC | DX_O_BINARY, DX_S_IREAD | DX_S_IWRITE);
    ASSERT_GE(fh, 0);
    DX_IOTT iott{};
    iott.io_type = IO_DEV | IO_EOT;
    iott.io_fhandle = fh;
    iott.io_length = -1;
    DV_TPT tpt[2] = {};
    tpt[0].tp_type = IO_EOT;
    tpt[0].tp_termno = DX_MAXSIL;
    tpt[0].tp_length = 10; // one second
    tpt[0].tp_flags = TF_USE | TF_SETINIT;
    tpt[0].tp_data = 0; // no limit before the caller speaks
    DX_XPB xpb{FILE_FORMAT_VOX, DATA_FORMAT_PCM, DRT_8KHZ, 8};
    double t0 = sw->Now();
    ASSERT_EQ(dx_reciottdata(ch, &iott, tpt, &xpb, EV_ASYNC), 0) << ATDV_ERRMSGP(ch);
    ASSERT_EQ(sw->SendAudioFile("dxxxB1C2", wav), "");
    ASSERT_EQ(sw->SendSilence("dxxxB1C2", 5), "");
    Evt e;
    std::vector<Evt> before;
    ASSERT_TRUE(Until(ch, TDX_RECORD, e, 60, &before));
    EXPECT_EQ(ATDX_TERMMSK(ch), TM_MAXSIL);
    // The recorder told when the caller began to speak.
    bool soundStarted = false;
    for (const Evt& b : before) soundStarted |= Matches(b, ch, TDX_CST, DE_SILOF);
    EXPECT_TRUE(soundStarted);
    ASSERT_EQ(dx_fileclose(fh), 0);
    std::vector<uint8_t> bytes = ReadAll(rec);
    // The tone is in the file, and the recording ended one second (frames are
    // 20 ms) after the caller fell silent.
    int loud = 0;
    size_t last = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (std::abs(static_cast<int>(bytes[i]) - 128) > 20) {
            ++loud;
            last = i;
        }
    }
    EXPECT_GT(loud, 2000);
    EXPECT_NEAR(static_cast<double>(bytes.size() - last - 1), 8000.0, 480.0);
    if (Manual()) {
        // Half a second of tone from the first frame, then a second of silence.
        EXPECT_NEAR(sw->Now(), FrameStartOf(t0) + 1.5, kExact);
        EXPECT_EQ(bytes.size(), 12000u);
        EXPECT_EQ(ATDX_TRCOUNT(ch), 12000);
    }
}

TEST_F(SwitchTest, RecordingToWaveWithMaximumTimeWritesAValidFile) {
    int ch = AnswerAnalog("dxxxB1C4");
    std::string rec = dir + "/rec.wav";
    int fh = dx_fileopen(rec.c_str(), DX_O_RDWR | DX_O_CREAT | DX_O_TRUNC, DX_S_IREAD | DX_S_IWRITE);
    DX_IOTT iott{};
    iott.io_type = IO_DEV | IO_EOT;
    iott.io_fhandle = fh;
    iott.io_length = -1;
    DV_TPT tpt[1] = {};
    tpt[0].tp_type = IO_EOT;
    tpt[0].tp_termno = DX_MAXTIME;
    tpt[0].tp_length = 5;
    DX_XPB xpb{FILE_FORMAT_WAVE, DATA_FORMAT_MULAW, DRT_8KHZ, 8};
    ASSERT_EQ(sw->SendTone("dxxxB1C4", 1000, 2), "");
    double t0 = sw->Now();
    ASSERT_EQ(dx_reciottdata(ch, &iott, tpt, &xpb, EV_ASYNC), 0);
    Evt e;
    ASSERT_TRUE(Until(ch, TDX_RECORD, e));
    EXPECT_EQ(ATDX_TERMMSK(ch), TM_MAXTIME);
    EXPECT_NEAR(sw->Now(), FrameStartOf(t0) + 0.5, kExact);
    dx_fileclose(fh);
    std::vector<uint8_t> file = ReadAll(rec);
    const auto parsed = hvaudio::ParseWav(file);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const hvaudio::WavInfo& info = parsed.value();
    EXPECT_EQ(info.format.coding, hvaudio::Coding::Mulaw);
    EXPECT_EQ(info.dataLength, 4000u);
    EXPECT_EQ(file.size(), info.dataOffset + 4000u);
}

TEST_F(SwitchTest, DigitMaskEndsARecording) {
    int ch = AnswerAnalog("dxxxB1C1");
    std::vector<uint8_t> buf(80000);
    DX_IOTT iott = MemEntry(buf);
    DV_TPT tpt[1] = {};
    tpt[0].tp_type = IO_EOT;
    tpt[0].tp_termno = DX_DIGMASK;
    tpt[0].tp_length = DM_P;
    ASSERT_EQ(dx_reciottdata(ch, &iott, tpt, nullptr, EV_ASYNC), 0);
    ASSERT_EQ(sw->SendDigits("dxxxB1C1", "5"), "");
    Evt e;
    ASSERT_TRUE(UntilCst(ch, DE_DIGITS, e, 0));
    EXPECT_EQ(ATDX_STATE(ch), CS_RECD); // a key outside the mask goes on
    ASSERT_EQ(sw->SendDigits("dxxxB1C1", "#"), "");
    ASSERT_TRUE(Until(ch, TDX_RECORD, e, 0));
    EXPECT_EQ(ATDX_TERMMSK(ch), TM_DIGIT);
}

TEST_F(SwitchTest, HeardAudioGoesWithTheCallUnlessAFarEndKeepsIt) {
    struct Case {
        const char* name;
        bool farHangsUp; // else the board hangs up
        bool keep;
    };
    const Case kCases[] = {{"far end hangs up", true, false},
                           {"board hangs up", false, false},
                           {"kept past the far end's hang-up", true, true},
                           {"kept past the board's hang-up", false, true}};
    std::vector<uint8_t> audio = Pattern(800);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(sw->KeepHeard("dxxxB1C2", c.keep), "");
        sw->ClearHeard("dxxxB1C2");
        int ch = AnswerAnalog("dxxxB1C2");
        DX_IOTT iott = MemEntry(audio);
        DX_XPB xpb{FILE_FORMAT_VOX, DATA_FORMAT_PCM, DRT_8KHZ, 8};
        ASSERT_EQ(dx_playiottdata(ch, &iott, nullptr, &xpb, EV_ASYNC), 0);
        Evt e;
        ASSERT_TRUE(Until(ch, TDX_PLAY, e));
        ASSERT_EQ(sw->HeardAudio("dxxxB1C2").bytes, audio);
        if (c.farHangsUp) {
            ASSERT_EQ(sw->HangUp("dxxxB1C2"), "");
            EXPECT_EQ(sw->HeardAudio("dxxxB1C2").bytes.size(), c.keep ? audio.size() : 0u);
        }
        ASSERT_EQ(dx_sethook(ch, DX_ONHOOK, EV_ASYNC), 0);
        ASSERT_TRUE(Until(ch, TDX_SETHOOK, e));
        EXPECT_EQ(sw->HeardAudio("dxxxB1C2").bytes.size(), c.keep ? audio.size() : 0u);
        std::string saved = dir + "/kept.wav";
        ASSERT_EQ(sw->SaveHeard("dxxxB1C2", saved), "");
        const auto parsed = hvaudio::ParseWav(ReadAll(saved));
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        const hvaudio::WavInfo& info = parsed.value();
        EXPECT_EQ(info.dataLength, c.keep ? audio.size() : 0u);
        dx_close(ch);
    }
    EXPECT_EQ(sw->KeepHeard("dxxxB9C9", true), "no such line dxxxB9C9");
}

class HeardRing : public SwitchTest {
protected:
    bool HeardWhole() const override { return false; }
};

// Unasked, a line keeps the last of what it hears (32,000 bytes: two seconds
// of 16-bit audio); a far end's ask (a watch that will save) keeps the whole
// of the call from what the line held then, and lasts to the end of the call.
TEST_F(HeardRing, ALineKeepsItsLastSecondsUnlessAFarEndAsksForTheWholeCall) {
    std::vector<uint8_t> audio(8000 * 8); // 8 s of 8-bit audio, no two stretches alike
    uint32_t x = 12345;
    for (uint8_t& b : audio) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    constexpr size_t kRing = 32000;
    const std::string line = "dxxxB1C2";
    const std::string watch = R"({"cmd":"watch","channel":")" + line + R"(","keep":1})";
    DX_XPB xpb{FILE_FORMAT_VOX, DATA_FORMAT_PCM, DRT_8KHZ, 8};
    for (bool ask : {false, true, false}) {
        SCOPED_TRACE(ask ? "a far end asks in the middle of the call" : "nothing asked");
        int ch = AnswerAnalog(line);
        DX_IOTT iott = MemEntry(audio);
        ASSERT_EQ(dx_playiottdata(ch, &iott, nullptr, &xpb, EV_ASYNC), 0);
        ASSERT_EQ(sw->Advance(5), "");
        const std::vector<uint8_t> atAsk = sw->HeardAudio(line).bytes;
        ASSERT_EQ(atAsk.size(), kRing);
        if (ask) {
            ASSERT_EQ(voiceboard::sim::HandleFarEndLine(*sw, watch), "");
        }
        Evt e;
        ASSERT_TRUE(Until(ch, TDX_PLAY, e));
        const std::vector<uint8_t> heard = sw->HeardAudio(line).bytes;
        if (!ask) {
            EXPECT_TRUE(heard == std::vector<uint8_t>(audio.end() - kRing, audio.end()));
        } else {
            ASSERT_GT(heard.size(), kRing + 8000 * 2); // the three seconds after the ask too
            EXPECT_TRUE(std::equal(heard.rbegin(), heard.rend(), audio.rbegin())) << "the end of the play";
            EXPECT_TRUE(std::equal(atAsk.begin(), atAsk.end(), heard.begin())) << "from what the ring held";
        }
        ASSERT_EQ(sw->HangUp(line), "");
        EXPECT_TRUE(sw->HeardAudio(line).bytes.empty());
        ASSERT_EQ(dx_sethook(ch, DX_ONHOOK, EV_ASYNC), 0);
        ASSERT_TRUE(Until(ch, TDX_SETHOOK, e));
        dx_close(ch);
    }
    EXPECT_NE(voiceboard::sim::HandleFarEndLine(*sw, R"({"cmd":"watch","channel":"dxxxB9C9","keep":1})"), "");
}

// Heard audio's blocks: a ring that runs for long takes no blocks beyond its
// first ones, a cleared store's blocks are taken again before a slab is
// made, and the engine's top-up stops once as many as the frames want are
// free.
TEST(HeardBlocks, RingsAndClearedStoresReuseTheirBlocks) {
    using voiceboard::sim::BlockPool;
    using voiceboard::sim::BlockStore;
    BlockPool pool;
    BlockStore ring;
    constexpr size_t kBound = 32000; // bytes: two seconds of 16-bit audio
    constexpr int kFrames = 50 * 600; // ten minutes of 20 ms frames
    int16_t frame[160];
    for (int i = 0; i < kFrames; ++i) {
        for (int k = 0; k < 160; ++k) frame[k] = static_cast<int16_t>(i * 160 + k);
        ring.Append(frame, sizeof frame, pool, kBound);
    }
    EXPECT_EQ(pool.Made(), BlockPool::kSlabBlocks) << "ten minutes in the blocks of two seconds";
    const std::vector<int16_t> kept = ring.Copy<int16_t>();
    ASSERT_EQ(kept.size(), kBound / 2);
    for (size_t k = 0; k < kept.size(); ++k)
        ASSERT_EQ(kept[k], static_cast<int16_t>(kFrames * 160 - static_cast<int>(kept.size() - k))) << k;

    BlockStore whole;
    std::vector<uint8_t> block(BlockPool::kBlock, 0x33);
    for (int i = 0; i < 100; ++i) whole.Append(block.data(), block.size(), pool);
    const size_t made = pool.Made();
    EXPECT_GE(made, 101u);
    whole.Clear(pool);
    EXPECT_TRUE(whole.empty());
    for (int i = 0; i < 100; ++i) whole.Append(block.data(), block.size(), pool);
    EXPECT_EQ(pool.Made(), made);
    EXPECT_EQ(whole.Copy<uint8_t>(), std::vector<uint8_t>(100 * BlockPool::kBlock, 0x33));

    // Fewer than a slab's worth are free now (the store and the ring hold
    // the rest): one slab more makes enough.
    pool.Want(BlockPool::kSlabBlocks);
    int fills = 0;
    while (pool.Fill()) ++fills;
    EXPECT_EQ(fills, 1);
    EXPECT_EQ(pool.Made(), made + BlockPool::kSlabBlocks);
    whole.Clear(pool);
    ring.Clear(pool);
}

// What the far end sends goes out in order, frame by frame, whatever it adds
// while the frames take it (a sound after a key half sent). The buffer it
// goes through stays with the line: keys sent one after another take no new
// memory, and only a long sound's buffer goes at the end of the call.
TEST(UplinkBuffer, SamplesGoOutInOrderAndTheBufferStaysForTheNextKeys) {
    voiceboard::sim::Uplink up;
    std::vector<int16_t> sent, got;
    auto append = [&](size_t n) {
        std::vector<int16_t> more(n);
        for (size_t i = 0; i < n; ++i) more[i] = static_cast<int16_t>(sent.size() + i);
        sent.insert(sent.end(), more.begin(), more.end());
        up.Append(more.data(), more.size());
    };
    auto take = [&] {
        int16_t frame[160];
        const size_t k = up.Take(frame, 160);
        got.insert(got.end(), frame, frame + k);
        return k;
    };
    append(1200); // a key
    EXPECT_EQ(take(), 160u);
    append(500); // a sound while the key is half sent
    EXPECT_EQ(up.size(), 1200u + 500 - 160);
    while (take() == 160) {}
    EXPECT_TRUE(up.empty());
    EXPECT_EQ(got, sent);
    EXPECT_EQ(take(), 0u) << "nothing more to take";

    const size_t capacity = up.Capacity();
    for (int key = 0; key < 100; ++key) {
        append(1200);
        while (take() > 0) {}
    }
    EXPECT_EQ(got, sent);
    EXPECT_EQ(up.Capacity(), capacity) << "the keys went through the same buffer";
    up.Clear();
    EXPECT_EQ(up.Capacity(), capacity) << "a few keys' buffer stays for the next call";
    append(8000 * 10); // ten seconds of sound
    up.Clear();
    EXPECT_TRUE(up.empty());
    EXPECT_EQ(up.Capacity(), 0u) << "a long sound's buffer goes at the end of the call";
}

class RealTime : public SwitchTest {
protected:
    bool Manual() const override { return false; }
};

// On real time the media thread sleeps until what is due next: what a call
// makes due sooner (a hook change, a play's frames, a ring) wakes it,
// however far off its next timer is (here: a digital caller who gives up in
// ten minutes). Work held until that timer would come minutes late, so the
// bound leaves a loaded machine seconds.
TEST_F(RealTime, WorkDueBeforeTheNextTimerIsNotHeldUntilThatTimer) {
    sw = &voiceboard::sim::Switch::Restart(hvtesting::PacedSwitch({}, 1.0));
    constexpr double kLate = 2.5; // seconds: each is due within a tenth of one
    voiceboard::sim::Offer far;
    far.rings = 100;
    ASSERT_EQ(sw->OfferCall("dtiB1T1", far), ""); // the switch's one timer: 600 seconds on
    int ch = dx_open("dxxxB1C1", 0);
    ASSERT_GT(ch, 0);
    double t0 = sw->Now();
    ASSERT_EQ(dx_sethook(ch, DX_OFFHOOK, EV_ASYNC), 0);
    Evt e;
    ASSERT_TRUE(Until(ch, TDX_SETHOOK, e));
    EXPECT_LT(sw->Now() - t0, kLate) << "the hook change";
    std::vector<uint8_t> audio = Pattern(800); // a tenth of a second of 8-bit audio
    DX_IOTT iott = MemEntry(audio);
    DX_XPB xpb{FILE_FORMAT_VOX, DATA_FORMAT_PCM, DRT_8KHZ, 8};
    t0 = sw->Now();
    ASSERT_EQ(dx_playiottdata(ch, &iott, nullptr, &xpb, EV_ASYNC), 0);
    ASSERT_TRUE(Until(ch, TDX_PLAY, e));
    EXPECT_LT(sw->Now() - t0, kLate) << "the play";
    int other = dx_open("dxxxB1C2", 0);
    ASSERT_GT(other, 0);
    voiceboard::sim::Offer offer;
    offer.rings = 4;
    t0 = sw->Now();
    ASSERT_EQ(sw->OfferCall("dxxxB1C2", offer), "");
    ASSERT_TRUE(UntilCst(other, DE_RINGS, e));
    EXPECT_LT(sw->Now() - t0, kLate) << "the first ring";
    dx_close(other);
    dx_close(ch);
}

// The media thread takes the real-time class where the process may have it,
// unless the settings say no; a switch on manual time has no media thread.
TEST_F(RealTime, TheMediaThreadRunsInTheRealTimeClassWhereAllowedUnlessSetOff) {
    bool allowed = false;
    std::thread probe([&] { allowed = hvbase::RaiseThreadToRealTime(1); });
    probe.join();
    voiceboard::sim::Config config = hvtesting::PacedSwitch({}, 1.0);
    EXPECT_TRUE(config.realTimePriority) << "on unless set off";
    sw = &voiceboard::sim::Switch::Restart(config);
    EXPECT_EQ(sw->MediaThreadRealTime(), allowed);
    config.realTimePriority = false;
    sw = &voiceboard::sim::Switch::Restart(config);
    EXPECT_FALSE(sw->MediaThreadRealTime());
    sw = &voiceboard::sim::Switch::Restart(hvtesting::ManualSwitch({}));
    EXPECT_FALSE(sw->MediaThreadRealTime());

    const std::string folder = dir;
    std::ofstream(folder + "/hv.ini") << "[SimulatedBoard]\r\nRealTimePriority=0\r\n";
    EXPECT_FALSE(voiceboard::sim::LoadConfig(folder).realTimePriority);
    std::ofstream(folder + "/hv.ini") << "[SimulatedBoard]\r\nRealTimePriority=1\r\n";
    EXPECT_TRUE(voiceboard::sim::LoadConfig(folder).realTimePriority);
}

// ------------------------------------------------------------ outbound

struct CpCase {
    const char* name;
    Answer how;
    unsigned short intflg;
    long cpterm;
    long conntype;
    double seconds; // from the dial to the result: 0.7 s for the digits, then ring, answer and analysis
};

class OutboundAnalog : public SwitchTest, public ::testing::WithParamInterface<CpCase> {};

TEST_P(OutboundAnalog, CallProgressReportsTheWayTheCallWasAnswered) {
    const CpCase& c = GetParam();
    int ch = dx_open("dxxxB1C1", 0);
    ASSERT_EQ(sw->SetNextAnswer("dxxxB1C1", {c.how, 2.0}), "");
    ASSERT_EQ(dx_sethook(ch, DX_OFFHOOK, EV_ASYNC), 0);
    Evt e;
    ASSERT_TRUE(Until(ch, TDX_SETHOOK, e));
    DX_CAP cap;
    dx_clrcap(&cap);
    cap.ca_intflg = c.intflg;
    uint64_t mark = sw->LastFarSeq();
    double t0 = sw->Now();
    ASSERT_EQ(dx_dial(ch, "5551000", &cap, DX_CALLP | EV_ASYNC), 0);
    ASSERT_TRUE(Until(ch, TDX_CALLP, e));
    EXPECT_NEAR(sw->Now() - t0, c.seconds, kExact);
    EXPECT_EQ(ATDX_CPTERM(ch), c.cpterm);
    if (c.cpterm == CR_CNCT) {
        EXPECT_EQ(ATDX_CONNTYPE(ch), c.conntype);
    }
    auto dial = UntilFar(mark, "dxxxB1C1", "dial", 0);
    ASSERT_TRUE(dial);
    EXPECT_EQ(dial->details["digits"], "5551000");
    auto log = sw->CallLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].number, "5551000");
    EXPECT_TRUE(log[0].callProgress);
    EXPECT_EQ(log[0].outcome, voiceboard::sim::AnswerName(c.how));
    ASSERT_EQ(dx_sethook(ch, DX_ONHOOK, EV_ASYNC), 0);
    ASSERT_TRUE(Until(ch, TDX_SETHOOK, e));
}

INSTANTIATE_TEST_SUITE_P(
    Results, OutboundAnalog,
    ::testing::Values(CpCase{"person", Answer::Person, DX_PVDENABLE, CR_CNCT, CON_PVD, 0.7 + 2.0 + 0.5},
                      CpCase{"machine", Answer::Machine, DX_PAMDENABLE, CR_CNCT, CON_PAMD, 0.7 + 2.0 + 1.5},
                      CpCase{"machineWithoutPamd", Answer::Machine, DX_PVDENABLE, CR_CNCT, CON_PVD, 0.7 + 2.0 + 1.5},
                      CpCase{"personNoAnalysis", Answer::Person, DX_OPTDIS, CR_CNCT, CON_CAD, 0.7 + 2.0 + 0.1},
                      CpCase{"busy", Answer::Busy, DX_PVDENABLE, CR_BUSY, 0, 0.7 + 1.0},
                      CpCase{"noanswer", Answer::NoAnswer, DX_PVDENABLE, CR_NOANS, 0, 0.7 + 30.0}, // ca_noanswer
                      CpCase{"noringback", Answer::NoRingback, DX_PVDENABLE, CR_NORB, 0, 0.7 + 40.0}, // ca_cnosig
                      CpCase{"fax", Answer::Fax, DX_PVDENABLE, CR_FAXTONE, 0, 0.7 + 2.0 + 1.0},
                      CpCase{"sit", Answer::Sit, DX_PVDENABLE, CR_CEPT, 0, 0.7 + 0.5},
                      CpCase{"nodialtone", Answer::NoDialTone, DX_PVDENABLE, CR_NODIALTONE, 0, 0.7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SwitchTest, DialWithoutCallProgressCompletesAsDialAndStopEndsAnalysis) {
    int ch = dx_open("dxxxB1C2", 0);
    ASSERT_EQ(dx_sethook(ch, DX_OFFHOOK, EV_ASYNC), 0);
    Evt e;
    ASSERT_TRUE(Until(ch, TDX_SETHOOK, e));
    double t0 = sw->Now();
    ASSERT_EQ(dx_dial(ch, "1,23", nullptr, EV_ASYNC), 0);
    ASSERT_TRUE(Until(ch, TDX_DIAL, e));
    EXPECT_NEAR(sw->Now() - t0, 0.3 + 1.0, kExact); // a comma pauses a second
    EXPECT_EQ(sw->CallLog().at(0).number, "1,23");
    EXPECT_FALSE(sw->CallLog().at(0).callProgress);

    ASSERT_EQ(dx_sethook(ch, DX_ONHOOK, EV_ASYNC), 0);
    ASSERT_TRUE(Until(ch, TDX_SETHOOK, e));
    ASSERT_EQ(sw->SetNextAnswer("dxxxB1C2", {Answer::NoAnswer, 0}), "");
    ASSERT_EQ(dx_sethook(ch, DX_OFFHOOK, EV_ASYNC), 0);
    ASSERT_TRUE(Until(ch, TDX_SETHOOK, e));
    ASSERT_EQ(dx_dial(ch, "9", nullptr, DX_CALLP | EV_ASYNC), 0);
    ASSERT_TRUE(UntilFar(0, "dxxxB1C2", "ringing"));
    ASSERT_EQ(dx_stopch(ch, EV_ASYNC), 0);
    ASSERT_TRUE(Until(ch, TDX_CALLP, e, 0));
    EXPECT_EQ(ATDX_CPTERM(ch), CR_STOPD);
}

// ------------------------------------------------------------ bus

TEST_F(SwitchTest, TwoLinesBridgedOnTheBusHearEachOther) {
    int a = AnswerAnalog("dxxxB1C1");
    int b = AnswerAnalog("dxxxB1C2");
    long slotA = 0, slotB = 0;
    SC_TSINFO ta{1, &slotA}, tb{1, &slotB};
    ASSERT_EQ(ag_getxmitslot(a, &ta), 0);
    ASSERT_EQ(ag_getxmitslot(b, &tb), 0);
    ASSERT_NE(slotA, slotB);
    auto line = [this](const std::string& name) {
        for (const voiceboard::sim::LineInfo& l : sw->Lines())
            if (l.channel == name) return l;
        return voiceboard::sim::LineInfo{};
    };
    EXPECT_EQ(line("dxxxB1C1").hears, "voice dxxxB1C1") << "a line starts on its own voice channel";
    EXPECT_EQ(line("dxxxB1C1").voiceHears, "line dxxxB1C1");
    ASSERT_EQ(ag_listen(b, &ta), 0);
    ASSERT_EQ(ag_listen(a, &tb), 0);
    EXPECT_EQ(line("dxxxB1C2").hears, "line dxxxB1C1");
    EXPECT_EQ(line("dxxxB1C1").hears, "line dxxxB1C2");
    EXPECT_EQ(line("dxxxB1C1").voiceHears, "line dxxxB1C1") << "the voice channel still hears its own line";
    // The far end's "lines" tells who hears whom, as hvphone prints it.
    const auto reply = nlohmann::json::parse(voiceboard::sim::HandleFarEndLine(*sw, R"({"cmd":"lines"})"));
    std::map<std::string, std::pair<std::string, std::string>> heard;
    for (const auto& l : reply.at("lines"))
        heard[l.at("channel")] = {l.at("hears").get<std::string>(), l.at("voiceHears").get<std::string>()};
    EXPECT_EQ(heard["dxxxB1C1"], std::make_pair(std::string("line dxxxB1C2"), std::string("line dxxxB1C1")));
    EXPECT_EQ(heard["dxxxB1C2"], std::make_pair(std::string("line dxxxB1C1"), std::string("line dxxxB1C2")));
    EXPECT_EQ(heard["dxxxB1C3"].first, "voice dxxxB1C3");
    sw->ClearHeard("dxxxB1C2");
    uint64_t mark = sw->LastFarSeq();
    ASSERT_EQ(sw->SendTone("dxxxB1C1", 1000, 0.5), "");
    ASSERT_EQ(sw->SendSilence("dxxxB1C2", 0.6), "");
    // B's silence outlasts A's tone: when it is sent, A's tone has passed the bus.
    ASSERT_TRUE(UntilFar(mark, "dxxxB1C2", "sent"));
    std::string saved = dir + "/b.wav";
    ASSERT_EQ(sw->SaveHeard("dxxxB1C2", saved), "");
    std::vector<uint8_t> bytes = ReadAll(saved);
    auto parsed = hvaudio::ParseWav(bytes);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    hvaudio::WavInfo info = parsed.value();
    // B heard A's tone, as 16-bit linear audio (no voice played to it).
    ASSERT_EQ(info.format.coding, hvaudio::Coding::Pcm16);
    EXPECT_EQ(info.dataLength, 2u * 4000);
    std::vector<int16_t> lin;
    hvaudio::AdpcmState st;
    hvaudio::Decode(info.format, bytes.data() + info.dataOffset, info.dataLength, lin, st);
    EXPECT_GT(voiceboard::audio::Level(lin.data(), 3000), 2000);
    // Unlistened, B hears nothing of A any more.
    ASSERT_EQ(ag_unlisten(b), 0);
    EXPECT_EQ(line("dxxxB1C2").hears, "");
    sw->ClearHeard("dxxxB1C2");
    ASSERT_EQ(sw->SendTone("dxxxB1C1", 1000, 0.2), "");
    mark = sw->LastFarSeq();
    ASSERT_EQ(sw->SendSilence("dxxxB1C2", 0.3), "");
    ASSERT_TRUE(UntilFar(mark, "dxxxB1C2", "sent"));
    sw->SaveHeard("dxxxB1C2", saved);
    bytes = ReadAll(saved);
    parsed = hvaudio::ParseWav(bytes);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    info = parsed.value();
    EXPECT_EQ(info.dataLength, 0u);
}
