/*
 * Checks resampling and WAV writing by measuring the results. Sine makes the input, ZeroCrossings
 * stands in for a pitch meter, and ReadWav and FilesIn look at what WriteWavFile left on disk.
 * Each TtsWavWrite test has a temporary folder of its own, so listing that folder shows any stray
 * file.
 */
#include "TtsTestSupport.h"
#include <hvtts/WavFile.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace hvtts {
namespace {

using test::FilesIn;
using test::ReadWav;

// The length is cut to whole samples; the peak of 10000 stays well inside 16 bits.
std::vector<int16_t> Sine(double hz, int rate, double seconds) {
    std::vector<int16_t> s(static_cast<size_t>(rate * seconds));
    for (size_t i = 0; i < s.size(); ++i) {
        s[i] = static_cast<int16_t>(std::lround(10000 * std::sin(2 * M_PI * hz * i / rate)));
    }
    return s;
}

// Zero counts as positive, so a sample of exactly 0 between two signs adds one change, not two. A
// sine has two changes per period.
int ZeroCrossings(const std::vector<int16_t>& s) {
    int n = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        n += (s[i - 1] < 0) != (s[i] < 0);
    }
    return n;
}

TEST(TtsResample, KeepsDurationAndPitch) {
    // One second of 1 kHz at espeak-ng's rate: one second at 8 kHz with the
    // same 2000 sign changes.
    const auto in = Sine(1000, 22050, 1.0);
    const auto resampled = Resample(in, 22050, 8000);
    ASSERT_TRUE(resampled.ok()) << resampled.error();
    const std::vector<int16_t>& out = resampled.value();
    // 20 samples at 8 kHz allow 2.5 ms of difference in length.
    EXPECT_NEAR(static_cast<double>(out.size()), 8000.0, 20.0);
    EXPECT_NEAR(ZeroCrossings(out), 2000, 20);
}

TEST(TtsResample, RefusesAnInvalidRate) {
    const auto resampled = Resample(Sine(1000, 8000, 0.1), 0, 8000);
    EXPECT_FALSE(resampled.ok());
    EXPECT_FALSE(resampled.error().empty());
}

class TtsWavWrite : public ::testing::Test {
protected:
    // Removed with its contents when the fixture is destroyed after each test.
    QTemporaryDir dir_;
    std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }
};

TEST_F(TtsWavWrite, ReplacesAnExistingFileWithACompleteWav) {
    const std::string path = Path("a.wav");
    // The unnamed stream closes at the end of this statement, so the old contents are on disk
    // before the write starts.
    std::ofstream(path) << "old contents";
    const auto written = WriteWavFile(path, 8000, Sine(440, 8000, 0.5));
    ASSERT_TRUE(written.ok()) << written.error();

    const auto w = ReadWav(path);
    ASSERT_TRUE(w.ok) << w.problem;
    EXPECT_EQ(w.sampleRate, 8000u);
    // 0.5 s at 8000 samples per second.
    EXPECT_EQ(w.samples.size(), 4000u);
    // The exact list also proves that no temporary file stayed beside the target.
    EXPECT_EQ(FilesIn(dir_.path().toStdString()), std::vector<std::string>{"a.wav"});
}

TEST_F(TtsWavWrite, AFailedRenameLeavesNoTemporaryFile) {
    // The target is a folder: the data are written, the rename fails.
    const std::string path = Path("busy.wav");
    std::filesystem::create_directory(path);
    const auto written = WriteWavFile(path, 8000, Sine(440, 8000, 0.1));
    EXPECT_FALSE(written.ok());
    // The message has to name the target, so a user can tell which file failed.
    EXPECT_NE(written.error().find("busy.wav"), std::string::npos) << written.error();
    EXPECT_EQ(FilesIn(dir_.path().toStdString()), std::vector<std::string>{"busy.wav"});
    // The failed write must leave the folder in the way untouched.
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

} // namespace
} // namespace hvtts
