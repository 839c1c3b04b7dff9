// The conversion of sound files: the three file converters on files of a
// temporary folder (their headers, samples and every failure, a full device
// among them), the list splitting, the task store, and the worker through the
// control on the simulated switch, its end events reaching the host.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <thread>

#include <hvaudio/Codec.h>
#include <hvtesting/TempProgramFolder.h>

#include "ControlOnSwitch.h"
#include "ConvertWorker.h"
#include "Converters.h"
#include "RecordingHost.h"

namespace {

using Bytes = std::vector<unsigned char>;
using zkteltest::RecordingHost;

void WriteBytes(const std::string& path, const Bytes& b) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

void Put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}
void Put32(Bytes& b, unsigned v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void PutText(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

// A PCM WAV file: `align` bytes a frame, the format block `fmtSize` bytes
// long (the bytes after the first 16 are zero).
Bytes Wav(const Bytes& data, unsigned rate, unsigned align, unsigned fmtSize = 16) {
    Bytes b;
    PutText(b, "RIFF");
    Put32(b, unsigned(data.size()) + 20 + fmtSize);
    PutText(b, "WAVEfmt ");
    Put32(b, fmtSize);
    Put16(b, 1);
    Put16(b, align == 4 ? 2 : 1);
    Put32(b, rate);
    Put32(b, rate * align);
    Put16(b, align);
    Put16(b, align == 1 ? 8 : 16);
    b.resize(b.size() + (fmtSize - 16), 0);
    PutText(b, "data");
    Put32(b, unsigned(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

Bytes Samples16(const std::vector<int>& s) {
    Bytes b;
    for (int x : s) Put16(b, unsigned(x) & 0xFFFF);
    return b;
}

// The 44-byte header the converters write.
Bytes Header(unsigned rate, unsigned bytesPerSample, unsigned dataBytes) {
    Bytes b;
    PutText(b, "RIFF");
    Put32(b, dataBytes + 36);
    PutText(b, "WAVEfmt ");
    Put32(b, 16);
    Put16(b, 1);
    Put16(b, 1);
    Put32(b, rate);
    Put32(b, rate * bytesPerSample);
    Put16(b, bytesPerSample);
    Put16(b, 8 * bytesPerSample);
    PutText(b, "data");
    Put32(b, dataBytes);
    return b;
}

class Converters : public ::testing::Test {
protected:
    void SetUp() override { log.SetLevels(11, folder.Root() + "/zk", ".log", 0, ""); }
    std::string Path(const std::string& name) const { return folder.Root() + "/" + name; }

    hvtesting::TempProgramFolder folder;
    zktel::TraceLog log;
};

TEST_F(Converters, Wav2VoxCodesTheWorkedSamplesInEachFormAndFrame) {
    const std::vector<int> worked = {0, 100, 200, 300, 400, 500, -500, 0}; // 12-bit
    std::vector<int> wide;
    for (int x : worked) wide.push_back(x * 16);
    Bytes eight; // 8-bit samples of the same 12-bit values where they are whole
    for (int x : {0, 96, 208, 304}) eight.push_back(static_cast<unsigned char>(x / 16 + 128));
    Bytes stereo;
    for (int x : wide) {
        Put16(stereo, unsigned(x) & 0xFFFF);
        Put16(stereo, 0x7FFF); // the right channel is not read
    }
    struct Case {
        const char* what;
        Bytes wav;
        std::string format;
        Bytes vox;
    } cases[] = {
        {"16-bit ADPCM", Wav(Samples16(wide), 8000, 2), "", {0x07, 0x77, 0x41, 0xF9}},
        {"odd count drops the last", Wav(Samples16({0, 1600, 3200}), 8000, 2), "adpcm", {0x07}},
        {"stereo takes the left channel", Wav(stereo, 8000, 4), "", {0x07, 0x77, 0x41, 0xF9}},
        {"18-byte format block", Wav(Samples16(wide), 8000, 2, 18), "", {0x07, 0x77, 0x41, 0xF9}},
        {"8-bit ADPCM", Wav(eight, 8000, 1), "", {0x07, 0x77}},
        {"mu-law", Wav(Samples16({0, -1, 32767, -32768}), 8000, 2), "mulaw", {0xFF, 0x7F, 0x80, 0x00}},
        {"A-law", Wav(Samples16({0, -8, 32767, -32768}), 16000, 2), "ALaw", {0xD5, 0x55, 0xAA, 0x2A}},
        {"8-bit mu-law", Wav({128, 127}, 8000, 1), "MULAW", {0xFF, hvaudio::Linear2Ulaw(-256)}},
    };
    for (const Case& c : cases) {
        WriteBytes(Path("in.wav"), c.wav);
        EXPECT_EQ(zktel::wav2vox(log, Path("in.wav"), Path("out.vox"), c.format), 1) << c.what;
        EXPECT_EQ(ReadBytes(Path("out.vox")), c.vox) << c.what;
    }
}

TEST_F(Converters, Wav2VoxRefusesWhatIsNoPcmWavWithItsCode) {
    Bytes good = Wav(Samples16({1, 2}), 8000, 2);
    auto with = [&](std::size_t at, const std::string& text) {
        Bytes b = good;
        std::copy(text.begin(), text.end(), b.begin() + long(at));
        return b;
    };
    Bytes stray; // d, d, a, t, a does not make a data chunk
    for (std::size_t i = 0; i < 36; ++i) stray.push_back(good[i]);
    PutText(stray, "ddata");
    Put32(stray, 4);
    Put32(stray, 0);
    Bytes noData(good.begin(), good.begin() + 36);
    noData.resize(noData.size() + 20000, 'x');
    Bytes alaw = good;
    alaw[20] = 6;
    Bytes zeroAlign = good;
    zeroAlign[32] = 0;
    struct Case {
        const char* what;
        Bytes file;
        int result;
    } cases[] = {
        {"three bytes", Bytes(good.begin(), good.begin() + 3), zktel::kW2vNoRiff},
        {"RIFX", with(0, "RIFX"), zktel::kW2vNotRiff},
        {"no RIFF size", Bytes(good.begin(), good.begin() + 6), zktel::kW2vNoRiffSize},
        {"short WAVEfmt", Bytes(good.begin(), good.begin() + 12), zktel::kW2vNoWaveFmt},
        {"AVI", with(8, "AVI LIST"), zktel::kW2vNotWaveFmt},
        {"short format block", Bytes(good.begin(), good.begin() + 30), zktel::kW2vNoFormatBlock},
        {"format tag 6", alaw, zktel::kW2vNotPcm},
        {"block alignment 0", zeroAlign, zktel::kW2vBadBlockAlign},
        {"stray d", stray, zktel::kW2vDataScanRead},
        {"no data in 10000 tries", noData, zktel::kW2vNoData},
        {"no data size", Bytes(good.begin(), good.begin() + 42), zktel::kW2vNoDataSize},
    };
    for (const Case& c : cases) {
        WriteBytes(Path("bad.wav"), c.file);
        std::remove(Path("bad.vox").c_str());
        EXPECT_EQ(zktel::wav2vox(log, Path("bad.wav"), Path("bad.vox"), ""), c.result) << c.what;
        EXPECT_FALSE(Exists(Path("bad.vox"))) << c.what << ": the output is opened only after the header";
    }
    EXPECT_EQ(zktel::wav2vox(log, Path("missing.wav"), Path("x.vox"), ""), zktel::kW2vInputOpen);
    WriteBytes(Path("good.wav"), good);
    EXPECT_EQ(zktel::wav2vox(log, Path("good.wav"), Path("no/such/folder/x.vox"), ""), zktel::kW2vOutputOpen);
}

TEST_F(Converters, VoxToWavWritesTheHeaderAndSamplesTheTextsAsk) {
    WriteBytes(Path("one.vox"), {0x70});
    const Bytes g711 = {0xFF, 0x80, 0x55};
    WriteBytes(Path("g711.vox"), g711);
    // G.711 codes expanded to 16 bits, then written as 8-bit offset or 16-bit little-endian samples.
    auto expand = [&](bool mu, int bytesPerSample) {
        Bytes out;
        for (unsigned char c : g711) {
            const int v = mu ? hvaudio::MulawToLinear(c) : hvaudio::AlawToLinear(c);
            if (bytesPerSample == 1)
                out.push_back(static_cast<unsigned char>((v >> 8) + 128));
            else
                Put16(out, unsigned(v) & 0xFFFF);
        }
        return out;
    };
    struct Case {
        const char* in;
        std::string format, rate, bits;
        Bytes header, samples;
    } cases[] = {
        // ADPCM: two 8-bit samples a byte, high nibble first (7: +30; then 0
        // with the step 8 places up: +4), whatever the bits text says.
        {"one.vox", "ADPCM", "8K", "8", Header(8000, 1, 2), {129, 130}},
        {"one.vox", "", "6k", "16", Header(6000, 1, 2), {129, 130}},
        {"one.vox", "weird", "9K", "", Header(8000, 1, 2), {129, 130}},
        {"g711.vox", "mulaw", "8K", "8", Header(8000, 1, 3), expand(true, 1)},
        {"g711.vox", "MULAW", "6K", "16", Header(6000, 2, 6), expand(true, 2)},
        {"g711.vox", "alaw", "", "16", Header(8000, 2, 6), expand(false, 2)},
        {"g711.vox", "Alaw", "8k", "8", Header(8000, 1, 3), expand(false, 1)},
    };
    EXPECT_EQ(expand(true, 1)[0], 128);
    EXPECT_EQ(expand(true, 1)[1], (32124 >> 8) + 128);
    for (const Case& c : cases) {
        const std::string what = std::string(c.in) + " " + c.format + " " + c.rate + " " + c.bits;
        ASSERT_EQ(zktel::voxAdpcm2wav(log, Path(c.in), Path("out.wav"), c.format, c.rate, c.bits), 1) << what;
        Bytes want = c.header;
        want.insert(want.end(), c.samples.begin(), c.samples.end());
        EXPECT_EQ(ReadBytes(Path("out.wav")), want) << what;
    }
    // Raw 8-bit PCM is copied behind an 8 kHz header, an empty one too.
    WriteBytes(Path("rec.pcm"), {1, 2, 3});
    ASSERT_EQ(zktel::voxPcm2wav(log, Path("rec.pcm"), Path("rec.wav"), "", "", ""), 1);
    Bytes want = Header(8000, 1, 3);
    want.insert(want.end(), {1, 2, 3});
    EXPECT_EQ(ReadBytes(Path("rec.wav")), want);
    WriteBytes(Path("empty.pcm"), {});
    ASSERT_EQ(zktel::voxPcm2wav(log, Path("empty.pcm"), Path("empty.wav"), "", "", ""), 1);
    EXPECT_EQ(ReadBytes(Path("empty.wav")), Header(8000, 1, 0));

    for (auto* convert : {&zktel::voxAdpcm2wav, &zktel::voxPcm2wav}) {
        EXPECT_EQ(convert(log, "", Path("x.wav"), "", "", ""), zktel::kV2wNoInputName);
        EXPECT_EQ(convert(log, Path("missing.vox"), Path("x.wav"), "", "", ""), zktel::kV2wInputOpen);
        EXPECT_EQ(convert(log, Path("one.vox"), Path("no/such/x.wav"), "", "", ""), zktel::kV2wOutputOpen);
        EXPECT_EQ(convert(log, Path("one.vox"), "", "", "", ""), zktel::kV2wOutputOpen);
    }
}

TEST_F(Converters, AToneComesBackFromVoxWithinTheCodingsError) {
    Bytes eight;
    for (int i = 0; i < 8000; ++i)
        eight.push_back(static_cast<unsigned char>(128 + std::lround(90 * std::sin(2 * M_PI * 440 * i / 8000.0))));
    WriteBytes(Path("tone.wav"), Wav(eight, 8000, 1));
    struct Case {
        std::string format;
        double minSnr;
    } cases[] = {{"", 18}, {"MULAW", 30}, {"ALAW", 30}};
    for (const Case& c : cases) {
        ASSERT_EQ(zktel::wav2vox(log, Path("tone.wav"), Path("tone.vox"), c.format), 1) << c.format;
        ASSERT_EQ(zktel::voxAdpcm2wav(log, Path("tone.vox"), Path("back.wav"), c.format, "8K", "8"), 1) << c.format;
        const Bytes back = ReadBytes(Path("back.wav"));
        ASSERT_EQ(back.size(), 44 + eight.size()) << c.format;
        double err = 0, sig = 0;
        for (std::size_t i = 200; i < eight.size(); ++i) {
            err += std::pow(double(back[44 + i]) - eight[i], 2);
            sig += std::pow(double(eight[i]) - 128, 2);
        }
        EXPECT_GT(10 * std::log10(sig / std::max(err, 1.0)), c.minSnr) << c.format;
    }
}

TEST_F(Converters, AFullDeviceIsAFailureNeverADoneConversion) {
    // Small outputs fail at the flush, large ones at a write.
    for (std::size_t n : {std::size_t(4), std::size_t(1) << 20}) {
        WriteBytes(Path("in.wav"), Wav(Bytes(n, 0x90), 8000, 1));
        WriteBytes(Path("in.vox"), Bytes(n, 0x17));
        const int w2v = zktel::wav2vox(log, Path("in.wav"), "/dev/full", "");
        const int adpcm = zktel::voxAdpcm2wav(log, Path("in.vox"), "/dev/full", "ADPCM", "8K", "8");
        const int pcm = zktel::voxPcm2wav(log, Path("in.vox"), "/dev/full", "PCM", "8K", "8");
        if (n < 100) {
            EXPECT_EQ(w2v, zktel::kW2vCloseFailed);
            EXPECT_EQ(adpcm, zktel::kV2wCloseFailed);
            EXPECT_EQ(pcm, zktel::kV2wCloseFailed);
        } else {
            EXPECT_EQ(w2v, zktel::kW2vWriteFailed);
            EXPECT_EQ(adpcm, zktel::kV2wWriteFailed);
            EXPECT_EQ(pcm, zktel::kV2wWriteFailed);
        }
    }
}

TEST(SplitTokens, PiecesBetweenRunsOfTheSeparator) {
    using V = std::vector<std::string>;
    struct Case {
        std::string text;
        char sep;
        V tokens;
    } cases[] = {
        {"a.wav;b.wav", ';', {"a.wav", "b.wav"}},
        {"a.wav,b.wav;c.wav", ',', {"a.wav", "b.wav;c.wav"}},
        {"a.wav,,b.wav", ',', {"a.wav", "b.wav"}},
        {",a.wav", ',', {"", "a.wav"}},
        {"a.wav,", ',', {"a.wav"}},
        {" a.wav , b", ',', {" a.wav ", " b"}},
        {"", ',', {}},
    };
    for (const Case& c : cases) EXPECT_EQ(zktel::SplitTokens(c.text, c.sep), c.tokens) << c.text;
}

TEST(TaskStore, HandsOutIndicesInACycleAndRefusesWhenFull) {
    zktel::TraceLog log;
    zktel::WavVoxTaskStore store;
    EXPECT_EQ(store.NextIndex(), 1);
    std::string error;
    ASSERT_EQ(store.Add(log, 5, 1, "a.wav", 1, "", 1, 0, "", "", &error), 0);
    EXPECT_EQ(store.At(1).state.load(), zktel::kTaskQueued);
    EXPECT_EQ(store.At(1).strWavFilesIn, "a.wav");
    EXPECT_EQ(store.At(0).state.load(), zktel::kTaskFree) << "index 0 is never handed out";
    for (int i = 2; i < zktel::WavVoxTaskStore::kRecords; ++i)
        ASSERT_EQ(store.Add(log, 5, i, "x.wav", 1, "", 1, 0, "", "", nullptr), 0) << i;
    EXPECT_EQ(store.NextIndex(), 1) << "319 is followed by 1";
    EXPECT_EQ(store.Add(log, 5, 999, "y.wav", 1, "", 1, 0, "", "", &error), -1);
    EXPECT_EQ(error, "ERROR zStoreWavVoxTaskInfo overflow at index 1");

    // The worker finishes record 1 and posts its end: the record stays the
    // host's until it has read it, so the full store still refuses.
    store.At(1).strFilesOut = "a.vox";
    store.At(1).state.store(zktel::kTaskFinished);
    EXPECT_EQ(store.Add(log, 5, 999, "y.wav", 1, "", 1, 0, "", "", nullptr), -1);
    EXPECT_EQ(store.At(1).strFilesOut, "a.vox");
    EXPECT_EQ(store.At(1).lTaskID, 1);
    store.Release(1);
    EXPECT_EQ(store.Add(log, 5, 999, "y.wav", 1, "", 1, 0, "", "", nullptr), 0);
    EXPECT_EQ(store.At(1).lTaskID, 999);
    EXPECT_EQ(store.NextIndex(), 2);
}

TEST(TaskStore, LongTextsAreCutAsTheRecordHoldsThem) {
    zktel::TraceLog log;
    zktel::WavVoxTaskStore store;
    ASSERT_EQ(store.Add(log, 1, 1, std::string(4989, 'a'), 1, std::string(150, 'o'), 1, 0, std::string(6000, 'p'),
                        std::string(150, 'q'), nullptr),
              0);
    EXPECT_EQ(store.At(1).strWavFilesIn.size(), 4989u);
    EXPECT_EQ(store.At(1).strConvertOptions.size(), 99u);
    EXPECT_EQ(store.At(1).strParam1.size(), 4999u);
    EXPECT_EQ(store.At(1).strParam2.size(), 99u);
    ASSERT_EQ(store.Add(log, 1, 2, std::string(4990, 'a'), 1, "", 1, 0, "", "", nullptr), 0);
    EXPECT_EQ(store.At(2).strWavFilesIn.size(), 4900u);
}

// ---------------------------------------------- the files of one task

class TaskFiles : public Converters {
protected:
    using TaskPtr = std::unique_ptr<zktel::WavVoxTaskInfo>;
    static TaskPtr Task(std::int32_t hLine, const std::string& files, std::int32_t mode, std::int16_t format = 1,
                        std::int32_t change = 0, const std::string& out = "") {
        auto t = std::make_unique<zktel::WavVoxTaskInfo>();
        t->hLine = hLine;
        t->strWavFilesIn = files;
        t->lParam1 = mode;
        t->wFormatCode = format;
        t->lParam2 = change;
        t->strParam1 = out;
        return t;
    }
    std::string Run(const TaskPtr& t) {
        zktel::ConvertTaskFiles(log, *t, 1);
        return t->strFilesOut;
    }
    static void SetTime(const std::string& path, std::time_t t) {
        struct utimbuf times {
            t, t
        };
        ::utime(path.c_str(), &times);
    }
    Bytes ToneWav() { return Wav(Bytes(2000, 0xA0), 8000, 1); }
};

TEST_F(TaskFiles, WavToVoxReusesAnUpToDateVoxAndRewritesAStaleOne) {
    WriteBytes(Path("greeting.wav"), ToneWav());
    SetTime(Path("greeting.wav"), 1000000);
    auto t = Task(5, Path("greeting.wav") + "," + Path("ready.VOX"), 1);
    EXPECT_EQ(Run(t), Path("greeting.vox") + "," + Path("ready.VOX")) << "a listed .vox passes through";
    const Bytes converted = ReadBytes(Path("greeting.vox"));
    ASSERT_EQ(converted.size(), 1000u);

    // Up to date (not older than the WAV): reused as it is.
    WriteBytes(Path("greeting.vox"), {1, 2, 3});
    SetTime(Path("greeting.vox"), 1000000);
    t = Task(5, Path("greeting.wav"), 1);
    EXPECT_EQ(Run(t), Path("greeting.vox"));
    EXPECT_EQ(ReadBytes(Path("greeting.vox")), (Bytes{1, 2, 3}));

    // Older than the WAV: converted again into the same name.
    SetTime(Path("greeting.vox"), 999999);
    t = Task(5, Path("greeting.wav"), 1);
    EXPECT_EQ(Run(t), Path("greeting.vox"));
    EXPECT_EQ(ReadBytes(Path("greeting.vox")), converted);

    // Stale plain name, up-to-date numbered one: the numbered one is reported.
    SetTime(Path("greeting.vox"), 999999);
    WriteBytes(Path("greeting_1.vox"), {9});
    SetTime(Path("greeting_1.vox"), 1000001);
    t = Task(5, Path("greeting.wav"), 1);
    EXPECT_EQ(Run(t), Path("greeting_1.vox"));

    // A 0-byte VOX of a WAV over 1000 bytes is no conversion.
    std::remove(Path("greeting_1.vox").c_str());
    WriteBytes(Path("greeting.vox"), {});
    SetTime(Path("greeting.vox"), 2000000);
    t = Task(5, Path("greeting.wav"), 1);
    EXPECT_EQ(Run(t), Path("greeting.vox"));
    EXPECT_EQ(ReadBytes(Path("greeting.vox")), converted);
}

TEST_F(TaskFiles, AFailedConversionListsNothingAndLeavesNoPartialVox) {
    WriteBytes(Path("broken.wav"), {'R', 'I', 'F', 'F', 0, 0});
    auto t = Task(5, Path("broken.wav") + ";" + Path("missing.wav"), 1);
    EXPECT_EQ(Run(t), "");
    EXPECT_FALSE(Exists(Path("broken.vox"))) << "an emptied VOX would pass as up to date next time";
    EXPECT_FALSE(Exists(Path("missing.vox")));
    // A WAV that cannot be examined keeps the VOX that is there.
    WriteBytes(Path("only.vox"), {7, 7});
    t = Task(5, Path("only.wav"), 1);
    EXPECT_EQ(Run(t), Path("only.vox"));
    EXPECT_EQ(ReadBytes(Path("only.vox")), (Bytes{7, 7}));
}

TEST_F(TaskFiles, ARecordingBecomesTheNamedWavAndItsInputGoesOnlyAfterSuccess) {
    const Bytes raw(10000, 0x11);
    struct Case {
        const char* what;
        std::int16_t format;
        std::int32_t change;
        std::string out; // strParam1 ("" = none)
        std::string reported; // strFilesOut
        std::size_t wavBytes; // size of the reported WAV
        bool rawKept;
    } cases[] = {
        {"8-bit PCM, no cut", 8, 0, Path("msg.wav"), Path("msg.wav"), 44 + 10000, false},
        {"8-bit PCM ignores the cut", 8, -1600, Path("msg.wav"), Path("msg.wav"), 44 + 10000, false},
        {"ADPCM", 1, 0, Path("msg.wav"), Path("msg.wav"), 44 + 20000, false},
        {"ADPCM cut by 1600 bytes", 1, -1600, Path("msg.wav"), Path("msg.wav"), 44 + 2 * 8400, true},
        {"ADPCM cut longer than the file", 1, -20000, Path("msg.wav"), Path("msg.wav"), 44, true},
        {"no name: the numbered one", 8, 0, "", Path("rec_1.wav"), 44 + 10000, false},
        {"the input named as output: the numbered one", 8, 0, Path("rec.pcm"), Path("rec_1.wav"), 44 + 10000, false},
        {"a full device: nothing", 8, 0, "/dev/full", "", 0, true},
        {"a full device after a cut", 1, -1600, "/dev/full", "", 0, true},
    };
    for (const Case& c : cases) {
        WriteBytes(Path("rec.pcm"), raw);
        WriteBytes(Path("msg.wav"), {'o', 'l', 'd'});
        std::remove(Path("rec_1.wav").c_str());
        auto t = Task(7, Path("rec.pcm"), 2, c.format, c.change, c.out);
        EXPECT_EQ(Run(t), c.reported) << c.what;
        if (!c.reported.empty()) {
            EXPECT_EQ(ReadBytes(c.reported).size(), c.wavBytes) << c.what;
        }
        EXPECT_EQ(Exists(Path("rec.pcm")), c.rawKept) << c.what;
        if (c.rawKept) {
            EXPECT_EQ(ReadBytes(Path("rec.pcm")), raw) << c.what;
        }
        EXPECT_FALSE(Exists(Path("rec.pcm.cut"))) << c.what;
    }
    struct stat st {};
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "a device named as the output is never deleted";

    // A task that reports no end (the alive test's kind) deletes nothing.
    WriteBytes(Path("rec.pcm"), raw);
    auto t = Task(-1, Path("rec.pcm"), 2, 8, 0, Path("msg.wav"));
    EXPECT_EQ(Run(t), Path("msg.wav"));
    EXPECT_TRUE(Exists(Path("rec.pcm")));
}

// ------------------------------------------------ the worker in the control

class ConvertWorker : public zkteltest::ControlOnSwitch {
protected:
    void SetUp() override { StartOnSwitch(0, 11); }
    std::string Path(const std::string& name) const { return folder.Root() + "/" + name; }
    // Lets the host's loop run until `count` events have arrived (the worker
    // is a thread of its own; a bound of real time stops a hung one).
    bool WaitForEvents(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (host.events.size() < count && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            RecordingHost::RunPosted();
            std::this_thread::yield();
        }
        return host.events.size() >= count;
    }
    bool WaitWhileQueued(int index) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (control->Tasks().At(index).state.load() == zktel::kTaskQueued &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return control->Tasks().At(index).state.load() != zktel::kTaskQueued;
    }
    bool WaitForState(int index, std::int32_t state) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (control->Tasks().At(index).state.load() != state && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return control->Tasks().At(index).state.load() == state;
    }
};

TEST_F(ConvertWorker, ConvertWav2VoxReportsItsOutputsToTheHost) {
    EXPECT_TRUE(control->ConvertWorkerRunning());
    WriteBytes(Path("hello.wav"), Wav(Bytes(400, 0x90), 8000, 1));
    EXPECT_EQ(control->ConvertWav2Vox(5, 42, Path("hello.wav") + "," + Path("x.vox"), "opts", 1, 7, "p1", "p2"), "");
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_EQ(host.events[0], "ConvertWavVoxFinished 5 42 " + Path("hello.vox") + "," + Path("x.vox") + " 1 7 p1 p2");
    EXPECT_EQ(ReadBytes(Path("hello.vox")).size(), 200u);
    // A task of the alive test's kind raises nothing; the next task's event is its own.
    EXPECT_EQ(control->ConvertWav2Vox(-1, 0, Path("hello.wav"), "", 1, 0, "", ""), "");
    EXPECT_EQ(control->ConvertWav2Vox(6, 43, Path("hello.wav"), "", 1, 0, "", ""), "");
    ASSERT_TRUE(WaitForEvents(2));
    RecordingHost::RunPosted();
    EXPECT_EQ(host.events,
              (std::vector<std::string>{host.events[0], "ConvertWavVoxFinished 6 43 " + Path("hello.vox") + " 1 0  "}));
}

TEST_F(ConvertWorker, AFullStoreNeverReportsAnotherTasksFile) {
    WriteBytes(Path("first.wav"), Wav(Bytes(400, 0x90), 8000, 1));
    ASSERT_EQ(control->ConvertWav2Vox(5, 1, Path("first.wav"), "", 1, 0, "", ""), "");
    // The worker is done with it and has posted its end; the host has not looked yet.
    ASSERT_TRUE(WaitWhileQueued(1));
    EXPECT_EQ(control->Tasks().At(1).state.load(), zktel::kTaskFinished);
    int accepted = 0;
    std::string refused;
    for (int i = 0; i < 400 && refused.empty(); ++i) {
        refused = control->ConvertWav2Vox(5, 100 + i, "", "", 1, 0, "", "");
        if (refused.empty()) ++accepted;
    }
    EXPECT_EQ(accepted, 318) << "the finished task's record is still reserved";
    EXPECT_EQ(refused, "ERROR zStoreWavVoxTaskInfo overflow at index 1");
    ASSERT_TRUE(WaitForEvents(1 + std::size_t(accepted)));
    EXPECT_EQ(host.events[0], "ConvertWavVoxFinished 5 1 " + Path("first.vox") + " 1 0  ");
    std::set<std::string> seen(host.events.begin(), host.events.end());
    EXPECT_EQ(seen.size(), host.events.size()) << "each task reported once, with its own id";
    EXPECT_EQ(control->ConvertWav2Vox(5, 9, "", "", 1, 0, "", ""), "") << "the host has read them all";
}

TEST_F(ConvertWorker, ARecordingTaskEndsAsRecEndOnItsLine) {
    const std::string id = control->LineOpenDialogic("dxxxB1C1", "dxxxB1C1", "", "", 0);
    ASSERT_FALSE(id.empty());
    const int line = std::stoi(id);
    WriteBytes(Path("rec.pcm"), Bytes(3000, 0x80));
    ASSERT_EQ(zktel::zStoreWavVoxTaskInfo_Add(control->Log(), control->Tasks(), line, 77, Path("rec.pcm"), 8, "", 2, 0,
                                              Path("msg.wav"), ""),
              0);
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_EQ(host.events[0],
              zktel::Fmt("RecEnd %d %s 77 0 0 %s ", line, Path("msg.wav").c_str(), Path("msg.wav").c_str()));
    EXPECT_EQ(ReadBytes(Path("msg.wav")).size(), 44u + 3000u);
    EXPECT_FALSE(Exists(Path("rec.pcm")));

    // The output cannot be written: the host hears of no file and the recording stays.
    WriteBytes(Path("rec.pcm"), Bytes(3000, 0x80));
    ASSERT_EQ(zktel::zStoreWavVoxTaskInfo_Add(control->Log(), control->Tasks(), line, 78, Path("rec.pcm"), 8, "", 2, 0,
                                              "/dev/full", ""),
              0);
    ASSERT_TRUE(WaitForEvents(2));
    EXPECT_EQ(host.events[1], zktel::Fmt("RecEnd %d  78 0 0 /dev/full ", line));
    EXPECT_EQ(ReadBytes(Path("rec.pcm")).size(), 3000u);

    // A task of no line is still worked; its end fires nothing and frees its record.
    ASSERT_EQ(zktel::zStoreWavVoxTaskInfo_Add(control->Log(), control->Tasks(), 999, 79, Path("rec.pcm"), 8, "", 2, 0,
                                              Path("m2.wav"), ""),
              0);
    ASSERT_TRUE(WaitForState(3, zktel::kTaskFinished));
    QCoreApplication::processEvents();
    RecordingHost::RunPosted();
    EXPECT_EQ(control->Tasks().At(3).state.load(), zktel::kTaskFree);
    EXPECT_EQ(host.events.size(), 2u);
}

TEST_F(ConvertWorker, ShutdownStopsAndJoinsTheWorker) {
    WriteBytes(Path("a.wav"), Wav(Bytes(40000, 0x90), 8000, 1));
    ASSERT_EQ(control->ConvertWav2Vox(5, 1, Path("a.wav"), "", 1, 0, "", ""), "");
    control->Shutdown();
    EXPECT_FALSE(control->ConvertWorkerRunning());
    EXPECT_EQ(control->Tasks().At(1).state.load() == zktel::kTaskQueued, !Exists(Path("a.vox")))
        << "a task is either finished whole or not begun";
}

} // namespace
