// The coding steps of the file converters: the ADPCM decoder and encoder
// worked by hand from a resting state, the G.711 encoders of 16-bit samples
// at their end points, and round trips within each coding's quantisation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include <hvaudio/Codec.h>

using namespace hvaudio;

TEST(ConverterAdpcm, TheFirstCodeFromRestMovesThePredictorAndTheIndex) {
    struct Case {
        uint8_t code;
        int predictor, sample, index;
    } cases[] = {
        // diff = ((2m + 1) * 16) >> 3; the index moves by the code's magnitude.
        {0x7, 30, 129, 8}, {0xF, -30, 127, 8}, {0x0, 2, 128, 0},
        {0x4, 18, 129, 2}, {0x3, 14, 128, 0},  {0x8, -2, 128, 0},
    };
    for (const Case& c : cases) {
        AdpcmState st;
        st.predicted = 99; // Init must clear it
        ASSERT_EQ(AdpcmState_Init(st), 1);
        EXPECT_EQ(AdpcmDecodeToPcm8(st, c.code), c.sample) << int(c.code);
        EXPECT_EQ(st.predicted, c.predictor) << int(c.code);
        EXPECT_EQ(st.index, c.index) << int(c.code);
    }
}

TEST(ConverterAdpcm, TheDecoderStopsAtTheTableAndCountsItsClamps) {
    AdpcmState st;
    AdpcmState_Init(st);
    for (int i = 0; i < 100; ++i) AdpcmDecodeToPcm8(st, 0x7);
    EXPECT_EQ(st.predicted, 2047);
    EXPECT_EQ(st.index, 48);
    EXPECT_GT(st.predictorClamped, 0);
    EXPECT_GT(st.indexClampedHigh, 0);
    EXPECT_EQ(AdpcmDecodeToPcm8(st, 0x7), 2047 / 16 + 128);
    AdpcmState low;
    AdpcmState_Init(low);
    AdpcmDecodeToPcm8(low, 0x0);
    EXPECT_EQ(low.indexClampedLow, 1);
    EXPECT_EQ(AdpcmStepSize(0), 16);
    EXPECT_EQ(AdpcmStepSize(48), 1552);
}

TEST(ConverterAdpcm, EncoderAndDecoderGiveTheWorkedVector) {
    const int samples[] = {0, 100, 200, 300, 400, 500, -500, 0};
    const uint8_t codes[] = {0, 7, 7, 7, 4, 1, 15, 9};
    const uint8_t decoded[] = {128, 130, 133, 142, 153, 157, 137, 128};
    int predictor = 0, step = 16, index = 0;
    AdpcmState st;
    AdpcmState_Init(st);
    for (int i = 0; i < 8; ++i) {
        const uint8_t code = AdpcmEncodeSample(samples[i], predictor, step, index);
        EXPECT_EQ(code, codes[i]) << "sample " << i;
        EXPECT_EQ(AdpcmDecodeToPcm8(st, codes[i]), decoded[i]) << "sample " << i;
    }
    // The encoder's own reconstruction is the shift-add form: 0 + 2 from code 0.
    int p = 0, s = 16, x = 0;
    EXPECT_EQ(AdpcmDecodeStep(0, p, s, x), 2);
    EXPECT_EQ(AdpcmDecodeStep(7, 0, s = 16, x = 0), 2 + 16 + 8 + 4);
    EXPECT_EQ(s, 34);
    EXPECT_EQ(x, 8);
}

TEST(ConverterAdpcm, ASineSurvivesEncodingAndDecodingTo8Bits) {
    // A 12-bit 500 Hz tone at 8 kHz, coded and decoded as the converters do:
    // after the coder has caught up, the 8-bit samples follow the tone.
    int predictor = 0, step = 16, index = 0;
    AdpcmState st;
    AdpcmState_Init(st);
    double err = 0, sig = 0;
    for (int i = 0; i < 16000; ++i) {
        const int x = static_cast<int>(std::lround(1500 * std::sin(2 * M_PI * 500 * i / 8000.0)));
        const uint8_t code = AdpcmEncodeSample(x, predictor, step, index);
        const int y = AdpcmDecodeToPcm8(st, code) - 128;
        if (i < 400) continue;
        err += std::pow(y - x / 16.0, 2);
        sig += std::pow(x / 16.0, 2);
    }
    EXPECT_GT(10 * std::log10(sig / err), 15.0);
}

TEST(ConverterG711, EncodersGiveTheEndPointsOf16BitSamples) {
    const std::pair<int16_t, uint8_t> kUlaw[] = {{0, 0xFF}, {-1, 0x7F}, {32767, 0x80}, {-32768, 0x00}};
    const std::pair<int16_t, uint8_t> kAlaw[] = {{0, 0xD5},  {-8, 0x55}, {32767, 0xAA}, {-32768, 0x2A},
                                                 {-1, 0x5A}, {-7, 0x5A}, {15, 0xD5},    {16, 0xD4}};
    for (auto [x, code] : kUlaw) EXPECT_EQ(Linear2Ulaw(x), code) << x;
    for (auto [x, code] : kAlaw) EXPECT_EQ(Linear2Alaw(x), code) << x;
    const int16_t ends[8] = {0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF, 0x3FFF, 0x7FFF};
    EXPECT_EQ(SegmentSearch(-5, ends, 8), 0);
    EXPECT_EQ(SegmentSearch(0xFF, ends, 8), 0);
    EXPECT_EQ(SegmentSearch(0x100, ends, 8), 1);
    EXPECT_EQ(SegmentSearch(0x7FFF, ends, 8), 7);
    EXPECT_EQ(SegmentSearch(0x8000, ends, 8), 8);
}

TEST(ConverterG711, EverySampleComesBackWithinItsSegmentsStep) {
    // A code stands for an interval that is 1/16 of the magnitude it starts at
    // (16 in the smallest segments); the expansion gives a value inside it.
    // The A-law encoder takes -1 to -7 below zero into the code 0x5A (tested
    // above), the one place it leaves its interval.
    for (int x = -32768; x <= 32767; ++x) {
        const auto s = static_cast<int16_t>(x);
        const int mag = std::abs(x);
        const int uStep = std::max(8, (mag + 132) / 16);
        const int aStep = std::max(16, mag / 16);
        if (mag <= 32124) {
            ASSERT_LE(std::abs(MulawToLinear(Linear2Ulaw(s)) - x), uStep) << x;
        }
        if (mag <= 32256 && (x < -7 || x > -1)) {
            ASSERT_LE(std::abs(AlawToLinear(Linear2Alaw(s)) - x), aStep) << x;
        }
    }
}
