// Analog loop-start lines: inbound call, caller id, play heard by the far
// end, digits, recording ended by silence, far-end hang-up, outbound call
// progress and bridging on the bus.
#include <fcntl.h>

#include <thread>

#include "../src/Audio.h"
#include "SimTestUtil.h"

using namespace vbtest;
using voiceboard::sim::Answer;

namespace {

// A play starts at the next 20 ms media frame and ends with the frame that
// takes its last bytes: its measured length may fall short by up to two frames.
constexpr double kFrameSlack = 0.041;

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

TEST_F(SwitchTest, InboundCallRingsGivesCallerIdPlaysDigitsAndHangsUp) {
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
    ASSERT_TRUE(WaitCst(ch, DE_RINGS, e));
    // The caller id is sent after the first ring.
    EXPECT_EQ(CallId(ch, CLIDINFO_CALLID), "<fail " + std::to_string(EDX_CLIDINFO) + ">");
    ASSERT_TRUE(WaitCst(ch, DE_RINGS, e));
    unsigned char frame[16] = {0};
    ASSERT_EQ(dx_gtextcallid(ch, CLIDINFO_FRAMETYPE, frame), 0);
    EXPECT_EQ(frame[0], CLASSFRAME_MDM);
    EXPECT_EQ(CallId(ch, CLIDINFO_CALLID), "5551234");
    EXPECT_EQ(CallId(ch, MCLASS_DN), "5551234");
    EXPECT_EQ(CallId(ch, MCLASS_NAME), "JONES");
    EXPECT_EQ(CallId(ch, MCLASS_DDN), "8001");

    uint64_t mark = sw->LastFarSeq();
    ASSERT_EQ(dx_sethook(ch, DX_OFFHOOK, EV_ASYNC), 0);
    ASSERT_TRUE(WaitFor(ch, TDX_SETHOOK, e));
    EXPECT_EQ(e.Cst(), DX_OFFHOOK);
    EXPECT_EQ(ATDX_HOOKST(ch), DX_OFFHOOK);
    EXPECT_EQ(ATDX_LINEST(ch) & (RLS_HOOK | RLS_LCSENSE), 0);
    EXPECT_TRUE(sw->WaitFarEvent(mark, "dxxxB1C1", "connected", std::chrono::seconds(1)));

    // Half a second of 8-bit linear audio: heard byte for byte, lasting as long.
    std::vector<uint8_t> audio = Pattern(4000);
    DX_IOTT iott = MemEntry(audio);
    DX_XPB xpb{FILE_FORMAT_VOX, DATA_FORMAT_PCM, DRT_8KHZ, 8};
    double t0 = sw->Now();
    ASSERT_EQ(dx_playiottdata(ch, &iott, nullptr, &xpb, EV_ASYNC), 0);
    EXPECT_EQ(ATDX_STATE(ch), CS_PLAY);
    ASSERT_TRUE(WaitFor(ch, TDX_PLAY, e));
    EXPECT_GE(sw->Now() - t0, 0.5 - kFrameSlack);
    EXPECT_EQ(ATDX_TERMMSK(ch), TM_EOD);
    EXPECT_EQ(ATDX_STATE(ch), CS_IDLE);
    EXPECT_EQ(sw->HeardAudio("dxxxB1C1").bytes, audio);

    ASSERT_EQ(sw->SendDigits("dxxxB1C1", "1#"), "");
    ASSERT_TRUE(WaitCst(ch, DE_DIGITS, e));
    EXPECT_EQ(e.CstData(), '1');
    ASSERT_TRUE(WaitCst(ch, DE_DIGITS, e));
    EXPECT_EQ(e.CstData(), '#');
    EXPECT_EQ(ATDX_BUFDIGS(ch), 2);
    EXPECT_EQ(dx_clrdigbuf(ch), 0);
    EXPECT_EQ(ATDX_BUFDIGS(ch), 0);

    ASSERT_EQ(sw->HangUp("dxxxB1C1"), "");
    ASSERT_TRUE(WaitCst(ch, DE_LCOF, e));
    EXPECT_NE(ATDX_LINEST(ch) & RLS_LCSENSE, 0);
    mark = sw->LastFarSeq();
    ASSERT_EQ(dx_sethook(ch, DX_ONHOOK, EV_ASYNC), 0);
    ASSERT_TRUE(WaitFor(ch, TDX_SETHOOK, e));
    EXPECT_EQ(e.Cst(), DX_ONHOOK);
    EXPECT_TRUE(sw->WaitFarEvent(mark, "dxxxB1C1", "onhook", std::chrono::seconds(1)));
    EXPECT_EQ(dx_close(ch), 0);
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
    ASSERT_TRUE(WaitCst(ch, DE_RINGS, e));
    ASSERT_TRUE(WaitCst(ch, DE_RINGS, e));
    EXPECT_EQ(CallId(ch, CLIDINFO_CALLID), "<fail " + std::to_string(EDX_CLIDPRIVATE) + ">");
    auto gone = sw->WaitFarEvent(mark, "dxxxB1C2", "disconnected", std::chrono::seconds(2));
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->details["reason"], "noanswer");
    EXPECT_EQ(sw->OfferCall("dxxxB1C2", offer), ""); // the line is free again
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
    voiceboard::audio::Format f;
    ASSERT_TRUE(voiceboard::audio::FormatFromXpb(c.dataFormat, static_cast<unsigned long>(c.rate),
                                                 static_cast<unsigned long>(c.bits), f));
    size_t n = static_cast<size_t>(f.BytesPerSecond() * 0.4);
    std::vector<uint8_t> data = Pattern(n);
    std::vector<uint8_t> file = voiceboard::audio::WavHeader(f, static_cast<uint32_t>(n));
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
    ASSERT_TRUE(WaitFor(ch, TDX_PLAY, e));
    EXPECT_GE(sw->Now() - t0, 0.4 - kFrameSlack);
    voiceboard::sim::Heard h = sw->HeardAudio("dxxxB1C3");
    EXPECT_EQ(h.bytes, data);
    EXPECT_EQ(h.dataFormat, c.dataFormat);
    auto start = sw->WaitFarEvent(mark, "dxxxB1C3", "play-start", std::chrono::seconds(1));
    ASSERT_TRUE(start);
    EXPECT_EQ(start->details["file"], path);
    // Saved as WAV, the far end's copy holds the same bytes.
    std::string saved = dir + "/heard.wav";
    ASSERT_EQ(sw->SaveHeard("dxxxB1C3", saved), "");
    std::vector<uint8_t> back = ReadAll(saved);
    voiceboard::audio::WavInfo info;
    std::string why;
    ASSERT_TRUE(voiceboard::audio::ParseWav(back, info, why)) << why;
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

TEST_F(SwitchTest, StopEndsPlayEarlyAndTheFarEndHeardOnlyThePlayedPart) {
    int ch = AnswerAnalog("dxxxB1C1");
    std::vector<uint8_t> audio = Pattern(8000 * 100); // 100 s of ADPCM at 8 kHz... far longer than the test
    DX_IOTT iott = MemEntry(audio);
    DX_XPB xpb{FILE_FORMAT_VOX, DATA_FORMAT_DIALOGIC_ADPCM, DRT_8KHZ, 4};
    ASSERT_EQ(dx_playiottdata(ch, &iott, nullptr, &xpb, EV_ASYNC), 0);
    // A second activity while playing is refused.
    EXPECT_EQ(dx_playiottdata(ch, &iott, nullptr, &xpb, EV_ASYNC), -1);
    EXPECT_EQ(ATDV_LASTERR(ch), EDX_BUSY);
    uint64_t mark = sw->LastFarSeq();
    ASSERT_TRUE(sw->WaitFarEvent(0, "dxxxB1C1", "play-start", std::chrono::seconds(1)));
    ASSERT_EQ(dx_stopch(ch, EV_ASYNC), 0);
    Evt e;
    ASSERT_TRUE(WaitFor(ch, TDX_PLAY, e));
    EXPECT_EQ(ATDX_TERMMSK(ch), TM_USRSTOP);
    std::vector<uint8_t> heard = sw->HeardAudio("dxxxB1C1").bytes;
    ASSERT_LT(heard.size(), audio.size());
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), audio.begin()));
    auto end = sw->WaitFarEvent(mark, "dxxxB1C1", "play-end", std::chrono::seconds(1));
    ASSERT_TRUE(end);
    EXPECT_EQ(end->details["reason"], "stopped");
}

TEST_F(SwitchTest, RecordingEndsOnSilenceAndHoldsWhatTheFarEndSent) {
    int ch = AnswerAnalog("dxxxB1C2");
    std::string wav = dir + "/caller.wav";
    {
        voiceboard::audio::Format f;
        f.coding = voiceboard::audio::Coding::Pcm16;
        std::vector<int16_t> tone;
        voiceboard::audio::Tone(440, 0, 12000, 0, 4000, tone); // half a second
        std::vector<uint8_t> data;
        voiceboard::audio::AdpcmState st;
        voiceboard::audio::Encode(f, tone.data(), tone.size(), data, st);
        std::vector<uint8_t> file = voiceboard::audio::WavHeader(f, static_cast<uint32_t>(data.size()));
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
    ASSERT_EQ(dx_reciottdata(ch, &iott, tpt, &xpb, EV_ASYNC), 0) << ATDV_ERRMSGP(ch);
    ASSERT_EQ(sw->SendAudioFile("dxxxB1C2", wav), "");
    ASSERT_EQ(sw->SendSilence("dxxxB1C2", 5), "");
    Evt e;
    ASSERT_TRUE(WaitFor(ch, TDX_RECORD, e));
    EXPECT_EQ(ATDX_TERMMSK(ch), TM_MAXSIL);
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
    ASSERT_EQ(dx_reciottdata(ch, &iott, tpt, &xpb, EV_ASYNC), 0);
    Evt e;
    ASSERT_TRUE(WaitFor(ch, TDX_RECORD, e));
    EXPECT_EQ(ATDX_TERMMSK(ch), TM_MAXTIME);
    dx_fileclose(fh);
    voiceboard::audio::WavInfo info;
    std::string why;
    ASSERT_TRUE(voiceboard::audio::ParseWav(ReadAll(rec), info, why)) << why;
    EXPECT_EQ(info.format.coding, voiceboard::audio::Coding::Mulaw);
    EXPECT_NEAR(static_cast<double>(info.dataLength), 4000.0, 160.0);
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
    ASSERT_EQ(sw->SendDigits("dxxxB1C1", "5#"), "");
    Evt e;
    ASSERT_TRUE(WaitFor(ch, TDX_RECORD, e));
    EXPECT_EQ(ATDX_TERMMSK(ch), TM_DIGIT);
}

// ------------------------------------------------------------ outbound

struct CpCase {
    const char* name;
    Answer how;
    unsigned short intflg;
    long cpterm;
    long conntype;
};

class OutboundAnalog : public SwitchTest, public ::testing::WithParamInterface<CpCase> {};

TEST_P(OutboundAnalog, CallProgressReportsTheWayTheCallWasAnswered) {
    const CpCase& c = GetParam();
    int ch = dx_open("dxxxB1C1", 0);
    ASSERT_EQ(sw->SetNextAnswer("dxxxB1C1", {c.how, 2.0}), "");
    ASSERT_EQ(dx_sethook(ch, DX_OFFHOOK, EV_ASYNC), 0);
    Evt e;
    ASSERT_TRUE(WaitFor(ch, TDX_SETHOOK, e));
    DX_CAP cap;
    dx_clrcap(&cap);
    cap.ca_intflg = c.intflg;
    uint64_t mark = sw->LastFarSeq();
    ASSERT_EQ(dx_dial(ch, "5551000", &cap, DX_CALLP | EV_ASYNC), 0);
    ASSERT_TRUE(WaitFor(ch, TDX_CALLP, e, nullptr, std::chrono::seconds(10)));
    EXPECT_EQ(ATDX_CPTERM(ch), c.cpterm);
    if (c.cpterm == CR_CNCT) {
        EXPECT_EQ(ATDX_CONNTYPE(ch), c.conntype);
    }
    auto dial = sw->WaitFarEvent(mark, "dxxxB1C1", "dial", std::chrono::seconds(1));
    ASSERT_TRUE(dial);
    EXPECT_EQ(dial->details["digits"], "5551000");
    auto log = sw->CallLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].number, "5551000");
    EXPECT_TRUE(log[0].callProgress);
    EXPECT_EQ(log[0].outcome, voiceboard::sim::AnswerName(c.how));
    ASSERT_EQ(dx_sethook(ch, DX_ONHOOK, EV_ASYNC), 0);
    ASSERT_TRUE(WaitFor(ch, TDX_SETHOOK, e));
}

INSTANTIATE_TEST_SUITE_P(Results, OutboundAnalog,
                         ::testing::Values(CpCase{"person", Answer::Person, DX_PVDENABLE, CR_CNCT, CON_PVD},
                                           CpCase{"machine", Answer::Machine, DX_PAMDENABLE, CR_CNCT, CON_PAMD},
                                           CpCase{"machineWithoutPamd", Answer::Machine, DX_PVDENABLE, CR_CNCT,
                                                  CON_PVD},
                                           CpCase{"personNoAnalysis", Answer::Person, DX_OPTDIS, CR_CNCT, CON_CAD},
                                           CpCase{"busy", Answer::Busy, DX_PVDENABLE, CR_BUSY, 0},
                                           CpCase{"noanswer", Answer::NoAnswer, DX_PVDENABLE, CR_NOANS, 0},
                                           CpCase{"noringback", Answer::NoRingback, DX_PVDENABLE, CR_NORB, 0},
                                           CpCase{"fax", Answer::Fax, DX_PVDENABLE, CR_FAXTONE, 0},
                                           CpCase{"sit", Answer::Sit, DX_PVDENABLE, CR_CEPT, 0},
                                           CpCase{"nodialtone", Answer::NoDialTone, DX_PVDENABLE, CR_NODIALTONE, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SwitchTest, DialWithoutCallProgressCompletesAsDialAndStopEndsAnalysis) {
    int ch = dx_open("dxxxB1C2", 0);
    ASSERT_EQ(dx_sethook(ch, DX_OFFHOOK, EV_ASYNC), 0);
    Evt e;
    ASSERT_TRUE(WaitFor(ch, TDX_SETHOOK, e));
    ASSERT_EQ(dx_dial(ch, "123", nullptr, EV_ASYNC), 0);
    ASSERT_TRUE(WaitFor(ch, TDX_DIAL, e));
    EXPECT_EQ(sw->CallLog().at(0).number, "123");
    EXPECT_FALSE(sw->CallLog().at(0).callProgress);

    ASSERT_EQ(dx_sethook(ch, DX_ONHOOK, EV_ASYNC), 0);
    ASSERT_TRUE(WaitFor(ch, TDX_SETHOOK, e));
    ASSERT_EQ(sw->SetNextAnswer("dxxxB1C2", {Answer::NoAnswer, 0}), "");
    ASSERT_EQ(dx_sethook(ch, DX_OFFHOOK, EV_ASYNC), 0);
    ASSERT_TRUE(WaitFor(ch, TDX_SETHOOK, e));
    ASSERT_EQ(dx_dial(ch, "9", nullptr, DX_CALLP | EV_ASYNC), 0);
    ASSERT_TRUE(sw->WaitFarEvent(0, "dxxxB1C2", "ringing", std::chrono::seconds(2)));
    ASSERT_EQ(dx_stopch(ch, EV_ASYNC), 0);
    ASSERT_TRUE(WaitFor(ch, TDX_CALLP, e));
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
    ASSERT_EQ(ag_listen(b, &ta), 0);
    ASSERT_EQ(ag_listen(a, &tb), 0);
    sw->ClearHeard("dxxxB1C2");
    uint64_t mark = sw->LastFarSeq();
    ASSERT_EQ(sw->SendTone("dxxxB1C1", 1000, 0.5), "");
    ASSERT_EQ(sw->SendSilence("dxxxB1C2", 0.6), "");
    // B's silence outlasts A's tone: when it is sent, A's tone has passed the bus.
    ASSERT_TRUE(sw->WaitFarEvent(mark, "dxxxB1C2", "sent", std::chrono::seconds(2)));
    std::string saved = dir + "/b.wav";
    ASSERT_EQ(sw->SaveHeard("dxxxB1C2", saved), "");
    std::vector<uint8_t> bytes = ReadAll(saved);
    voiceboard::audio::WavInfo info;
    std::string why;
    ASSERT_TRUE(voiceboard::audio::ParseWav(bytes, info, why)) << why;
    ASSERT_GE(info.dataLength, 7000u);
    std::vector<int16_t> lin;
    voiceboard::audio::AdpcmState st;
    voiceboard::audio::Decode(info.format, bytes.data() + info.dataOffset, info.dataLength, lin, st);
    EXPECT_GT(voiceboard::audio::Level(lin.data(), 3000), 2000);
    // Unlistened, B hears nothing of A any more.
    ASSERT_EQ(ag_unlisten(b), 0);
    sw->ClearHeard("dxxxB1C2");
    ASSERT_EQ(sw->SendTone("dxxxB1C1", 1000, 0.2), "");
    mark = sw->LastFarSeq();
    ASSERT_EQ(sw->SendSilence("dxxxB1C2", 0.3), "");
    ASSERT_TRUE(sw->WaitFarEvent(mark, "dxxxB1C2", "sent", std::chrono::seconds(2)));
    sw->SaveHeard("dxxxB1C2", saved);
    bytes = ReadAll(saved);
    ASSERT_TRUE(voiceboard::audio::ParseWav(bytes, info, why));
    EXPECT_EQ(info.dataLength, 0u);
}
