// The sample codecs: G.711 against the standard's end points, every 8-bit
// code through linear and back, byte order of the linear codings, and the
// 4-bit ADPCM worked by hand and coded piece by piece.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include <hvaudio/Codec.h>

using namespace hvaudio;

namespace {

std::vector<int16_t> Sine(int hz, int rate, size_t n, int amplitude) {
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate)));
    return s;
}

std::vector<int16_t> DecodeAll(const Format& f, const std::vector<uint8_t>& bytes) {
    std::vector<int16_t> out;
    AdpcmState st;
    Decode(f, bytes.data(), bytes.size(), out, st);
    return out;
}

std::vector<uint8_t> EncodeAll(const Format& f, const std::vector<int16_t>& s) {
    std::vector<uint8_t> out;
    AdpcmState st;
    Encode(f, s.data(), s.size(), out, st);
    return out;
}

} // namespace

TEST(G711, EndPointsAreTheStandardValues) {
    // Codes and their linear values (16-bit scale) as the G.711 tables give them:
    // the two zeros and the extremes of mu-law, the smallest and largest steps of A-law.
    const std::pair<uint8_t, int16_t> kMulaw[] = {{0xFF, 0}, {0x7F, 0}, {0x80, 32124}, {0x00, -32124}};
    const std::pair<uint8_t, int16_t> kAlaw[] = {{0xD5, 8}, {0x55, -8}, {0xAA, 32256}, {0x2A, -32256}};
    for (auto [code, value] : kMulaw) EXPECT_EQ(MulawToLinear(code), value) << std::hex << int(code);
    for (auto [code, value] : kAlaw) EXPECT_EQ(AlawToLinear(code), value) << std::hex << int(code);
    EXPECT_EQ(LinearToMulaw(0), 0xFF);
    EXPECT_EQ(LinearToMulaw(32767), 0x80);
    EXPECT_EQ(LinearToMulaw(-32768), 0x00);
    EXPECT_EQ(LinearToAlaw(0), 0xD5);
    EXPECT_EQ(LinearToAlaw(32767), 0xAA);
    EXPECT_EQ(LinearToAlaw(-32768), 0x2A);
}

TEST(G711, EveryCodeComesBackFromItsLinearValue) {
    for (int c = 0; c < 256; ++c) {
        uint8_t code = static_cast<uint8_t>(c);
        // mu-law has two zeros; its negative zero (0x7F) comes back as the positive one.
        EXPECT_EQ(LinearToMulaw(MulawToLinear(code)), code == 0x7F ? 0xFF : code) << c;
        EXPECT_EQ(LinearToAlaw(AlawToLinear(code)), code) << c;
    }
}

TEST(LinearPcm, ByteOrderAndOffsetOfTheLinearCodings) {
    Format pcm16{Coding::Pcm16, 8000};
    EXPECT_EQ(EncodeAll(pcm16, {0x1234, -2}), (std::vector<uint8_t>{0x34, 0x12, 0xFE, 0xFF}));
    EXPECT_EQ(DecodeAll(pcm16, {0x34, 0x12, 0xFE, 0xFF, 0x7F}), (std::vector<int16_t>{0x1234, -2})); // odd byte left
    Format pcm8{Coding::Pcm8, 8000};
    EXPECT_EQ(EncodeAll(pcm8, {0, -32768, 32767, 256}), (std::vector<uint8_t>{128, 0, 255, 129}));
    EXPECT_EQ(DecodeAll(pcm8, {128, 0, 255}), (std::vector<int16_t>{0, -32768, 32512}));
}

TEST(Adpcm, DecodesAsTheStepTableGivesFromARestingPredictor) {
    Format f{Coding::Adpcm, 8000};
    // Code 0 adds step/8 (16/8 = 2) and keeps the smallest step; samples are
    // the 12-bit predictor shifted to 16 bits.
    EXPECT_EQ(DecodeAll(f, {0x00, 0x00}), (std::vector<int16_t>{32, 64, 96, 128}));
    // Code 7 adds 2 + 4 + 8 + 16 = 30 and moves the step 8 places up (to 34),
    // so the next 7 adds 4 + 8 + 17 + 34 = 63.
    EXPECT_EQ(DecodeAll(f, {0x77}), (std::vector<int16_t>{30 * 16, 93 * 16}));
    // Negative codes mirror them.
    EXPECT_EQ(DecodeAll(f, {0xFF}), (std::vector<int16_t>{-30 * 16, -93 * 16}));
    // The predictor stops at the 12-bit limit.
    std::vector<int16_t> loud = DecodeAll(f, std::vector<uint8_t>(200, 0x77));
    EXPECT_EQ(loud.back(), 2047 * 16);
}

TEST(Adpcm, CodingInPiecesCarriesThePredictorAndFollowsTheSignal) {
    Format f{Coding::Adpcm, 8000};
    std::vector<int16_t> tone = Sine(440, 8000, 8000, 12000);
    std::vector<uint8_t> whole = EncodeAll(f, tone);
    ASSERT_EQ(whole.size(), 4000u);
    std::vector<uint8_t> pieces;
    AdpcmState st;
    for (size_t at = 0; at < tone.size(); at += 160) Encode(f, tone.data() + at, 160, pieces, st);
    EXPECT_EQ(pieces, whole);
    std::vector<int16_t> back;
    AdpcmState dst;
    for (size_t at = 0; at < whole.size(); at += 80) Decode(f, whole.data() + at, 80, back, dst);
    EXPECT_EQ(back, DecodeAll(f, whole));
    ASSERT_EQ(back.size(), tone.size());
    // After the first few milliseconds the decoder tracks the tone closely.
    double err = 0, sig = 0;
    for (size_t i = 400; i < tone.size(); ++i) {
        err += std::pow(back[i] - tone[i], 2);
        sig += std::pow(tone[i], 2);
    }
    EXPECT_GT(10 * std::log10(sig / err), 20.0);
}

TEST(Resample, InterpolatesBetweenSamplesAndKeepsEqualRates) {
    std::vector<int16_t> in = {0, 100, 200, 300};
    EXPECT_EQ(Resample(in, 8000, 16000), (std::vector<int16_t>{0, 50, 100, 150, 200, 250, 300, 300}));
    EXPECT_EQ(Resample(in, 8000, 4000), (std::vector<int16_t>{0, 200}));
    EXPECT_EQ(Resample(in, 8000, 8000), in);
    EXPECT_EQ(Resample(Sine(300, 11025, 11025, 8000), 11025, 8000).size(), 8000u);
}
