// WAV headers: what the writer puts in each format, that the reader reads it
// back, how it skips other chunks, and what it refuses.
#include <gtest/gtest.h>

#include <cstring>

#include <hvaudio/Wav.h>

using namespace hvaudio;

namespace {

// Little-endian writers separate from those in Wav.cpp, so the expected bytes do not depend on the
// code under test.
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
void Put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
// Copies exactly four characters without the terminator, so a shorter name needs its trailing
// space, as in "fmt ".
void Tag(std::vector<uint8_t>& v, const char* t) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(t[i]));
}

// A WAV file built field by field: fmt chunk with these values, then the
// extra chunks, then data.
std::vector<uint8_t> Build(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                           const std::vector<uint8_t>& data, const std::vector<uint8_t>& between = {}) {
    // The result is 44 bytes plus between and data. The caller supplies any pad inside between,
    // and odd data gets none, which the reader accepts because it stops at the data chunk.
    std::vector<uint8_t> f;
    Tag(f, "RIFF");
    Put32(f, 0); // not checked by the reader
    Tag(f, "WAVE");
    Tag(f, "fmt ");
    Put32(f, 16);
    Put16(f, tag);
    Put16(f, channels);
    Put32(f, rate);
    Put32(f, rate * channels * bits / 8);
    Put16(f, static_cast<uint16_t>(channels * bits / 8));
    Put16(f, bits);
    f.insert(f.end(), between.begin(), between.end());
    Tag(f, "data");
    Put32(f, static_cast<uint32_t>(data.size()));
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

} // namespace

TEST(WavHeader, PcmHeaderIsTheCanonical44Bytes) {
    std::vector<uint8_t> h = WavHeader(Format{Coding::Pcm16, 8000}, 1000);
    std::vector<uint8_t> want;
    Tag(want, "RIFF");
    // 36 is what follows the size field before the samples: 4 for WAVE, 24 for the fmt chunk and 8
    // for the data header.
    Put32(want, 36 + 1000);
    Tag(want, "WAVE");
    Tag(want, "fmt ");
    Put32(want, 16);
    Put16(want, 1);
    Put16(want, 1);
    Put32(want, 8000);
    // Bytes per second: 8000 samples of 2 bytes each.
    Put32(want, 16000);
    Put16(want, 2);
    Put16(want, 16);
    Tag(want, "data");
    Put32(want, 1000);
    EXPECT_EQ(h, want);
}

// 46 bytes are 12 for RIFF/WAVE, 8 + 18 for fmt and 8 for the data header. Offset 4 holds the RIFF
// size, 16 the fmt length and 20 the low byte of the format tag. The memcpy reads take the host's
// byte order, so these expectations hold on a little-endian machine.
TEST(WavHeader, G711HasTheExtendedFmtChunkAndOddDataCountsItsPad) {
    std::vector<uint8_t> h = WavHeader(Format{Coding::Alaw, 8000}, 101);
    ASSERT_EQ(h.size(), 46u);
    uint32_t riff, fmtLen;
    std::memcpy(&riff, h.data() + 4, 4);
    std::memcpy(&fmtLen, h.data() + 16, 4);
    EXPECT_EQ(fmtLen, 18u);
    EXPECT_EQ(riff, 4u + 26u + 8u + 101u + 1u);
    EXPECT_EQ(h[20], 6); // A-law
    EXPECT_EQ(WavHeader(Format{Coding::Mulaw, 8000}, 2)[20], 7);
}

TEST(WavHeader, AdpcmHasNoWavForm) {
    EXPECT_FALSE(WavCanHold(Format{Coding::Adpcm, 8000}));
    EXPECT_TRUE(WavHeader(Format{Coding::Adpcm, 8000}, 10).empty());
}

// One writer-to-reader case; name becomes the suffix of the generated test's name, so it must be
// unique and keep to letters, digits and underscores.
struct RoundCase {
    const char* name;
    Coding coding;
    int rate;
};

class WavRoundTrip : public ::testing::TestWithParam<RoundCase> {};

TEST_P(WavRoundTrip, ReaderGivesBackWhatTheWriterWrote) {
    Format f{GetParam().coding, GetParam().rate};
    // An odd count, so that the file needs a pad byte: 334 bytes then follow the data header, yet
    // the reader must report the 333 of the length field.
    std::vector<uint8_t> data(333, 0x5A);
    std::vector<uint8_t> file = WavHeader(f, static_cast<uint32_t>(data.size()));
    size_t headerSize = file.size();
    file.insert(file.end(), data.begin(), data.end());
    file.push_back(0); // pad
    const auto parsed = ParseWav(file);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const WavInfo& info = parsed.value();
    EXPECT_EQ(info.format.coding, f.coding);
    EXPECT_EQ(info.format.rate, f.rate);
    // 44 for the PCM cases and 46 for the G.711 ones, so this also proves that the reader steps
    // over the longer fmt chunk.
    EXPECT_EQ(info.dataOffset, headerSize);
    EXPECT_EQ(info.dataLength, data.size());
}

INSTANTIATE_TEST_SUITE_P(Formats, WavRoundTrip,
                         ::testing::Values(RoundCase{"pcm16_8k", Coding::Pcm16, 8000},
                                           RoundCase{"pcm8_11k", Coding::Pcm8, 11025},
                                           RoundCase{"mulaw_8k", Coding::Mulaw, 8000},
                                           RoundCase{"alaw_6k", Coding::Alaw, 6000},
                                           RoundCase{"pcm16_22k", Coding::Pcm16, 22050}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WavReader, SkipsOtherChunksWithTheirPadAndCutsShortData) {
    // An odd-sized LIST chunk and its pad byte before the data.
    std::vector<uint8_t> list;
    Tag(list, "LIST");
    // The length leaves out the pad: 3 is stored although four bytes follow. A reader that ignored
    // the pad would look for the next chunk one byte early and miss data.
    Put32(list, 3);
    list.insert(list.end(), {'a', 'b', 'c', 0});
    std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6};
    std::vector<uint8_t> file = Build(1, 1, 8000, 16, data, list);
    auto parsed = ParseWav(file);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    // 12 + 24 + 12 + 8 = 56, the LIST chunk taking 12 with its header and pad.
    EXPECT_EQ(parsed.value().dataOffset, 12u + 24u + list.size() + 8u);
    EXPECT_EQ(parsed.value().dataLength, 6u);
    EXPECT_EQ(file[parsed.value().dataOffset], 1);
    // A file cut off inside its data holds only what is there.
    file.resize(file.size() - 2);
    // The length field still says 6, but only 4 bytes remain, and the smaller number wins.
    parsed = ParseWav(file);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed.value().dataLength, 4u);
}

TEST(WavReader, RefusesWhatItCannotRead) {
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        const char* why;
    };
    std::vector<uint8_t> data(10, 0);
    // A 20-byte file whose first chunk is an empty data chunk, just long enough for the reader to
    // see its header.
    std::vector<uint8_t> dataFirst;
    Tag(dataFirst, "RIFF");
    Put32(dataFirst, 0);
    Tag(dataFirst, "WAVE");
    Tag(dataFirst, "data");
    Put32(dataFirst, 0);
    std::vector<uint8_t> noData = Build(1, 1, 8000, 16, {});
    // Drops the 8-byte data header, leaving 36 bytes that end exactly after fmt, so the chunk walk
    // runs out without an error of its own.
    noData.resize(noData.size() - 8);
    std::vector<uint8_t> shortFmt = Build(1, 1, 8000, 16, data);
    // Cuts inside the fmt body, which starts at 20: the length field says 16 but only 10 bytes are
    // there.
    shortFmt.resize(30);
    // Each file must fail on the check it is named for, and the reader reports the first failure:
    // channels, then tag and sample size, then rate. The text case is exactly 12 bytes, so it
    // passes the length check and fails on the RIFF mark.
    const Case kCases[] = {
        {"text", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'},
         "not a RIFF/WAVE file"},
        {"data before fmt", dataFirst, "data before fmt"},
        {"stereo", Build(1, 2, 8000, 16, data), "not mono"},
        {"ms adpcm", Build(2, 1, 8000, 4, data), "unsupported WAV format tag 2"},
        {"24-bit", Build(1, 1, 8000, 24, data), "unsupported WAV sample size 24"},
        {"16-bit mu-law", Build(7, 1, 8000, 16, data), "unsupported WAV sample size 16"},
        {"no rate", Build(1, 1, 0, 16, data), "unsupported WAV rate 0"},
        {"no data", noData, "no data chunk"},
        {"short fmt", shortFmt, "short fmt chunk"},
    };
    for (const Case& c : kCases) {
        const auto parsed = ParseWav(c.file);
        EXPECT_FALSE(parsed.ok()) << c.name;
        EXPECT_EQ(parsed.error(), c.why) << c.name;
    }
}
