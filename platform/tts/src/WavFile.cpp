/*
 * Converts mono 16-bit sound between sample rates and writes it as a PCM WAV file. Resample runs
 * the whole sound through soxr in one call; WriteWavFile builds header and samples in memory and
 * hands them over as a single atomic write. Both report failures through hvbase::Result.
 */
#include <hvtts/WavFile.h>

#include <soxr.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include <hvaudio/Wav.h>
#include <hvwin/SafeSave.h>

namespace hvtts {

hvbase::Result<std::vector<int16_t>> Resample(const std::vector<int16_t>& in, int inRate, int outRate) {
    if (inRate <= 0 || outRate <= 0)
        return hvbase::Fail("invalid sample rate " + std::to_string(inRate) + " -> " + std::to_string(outRate));
    // No sound is not an error here; the caller gets an empty result.
    if (in.empty()) return std::vector<int16_t>{};
    if (inRate == outRate) return in;
    std::vector<int16_t> out;
    const double ratio = static_cast<double>(outRate) / inRate;
    // Room for the expected length plus a margin of 16: 3200 samples from 16000 to 8000 Hz get
    // 1616 places. soxr reports the real count in done, and the vector is cut to it below.
    out.resize(static_cast<size_t>(std::ceil(in.size() * ratio)) + 16);
    size_t done = 0;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_error_t e = soxr_oneshot(inRate, outRate, 1, in.data(), in.size(), nullptr, out.data(), out.size(),
                                        &done, &io, &quality, nullptr);
    // soxr returns null for success and otherwise a message text.
    if (e != nullptr) return hvbase::Fail(std::string("rate conversion failed: ") + e);
    out.resize(done);
    return out;
}

hvbase::Result<void> WriteWavFile(const std::string& path, int sampleRate, const std::vector<int16_t>& samples) {
    const uint64_t bytes = static_cast<uint64_t>(samples.size()) * 2;
    // The RIFF size field has 32 bits and counts 36 header bytes besides the samples. The sum is
    // kept in 64 bits so that it cannot wrap before this test.
    if (bytes > 0xffffffffull - 36) {
        return hvbase::Fail("sound too long for a WAV file");
    }
    if (sampleRate <= 0) {
        return hvbase::Fail("invalid sample rate " + std::to_string(sampleRate));
    }
    // True for an empty path and for one that ends in "/".
    if (std::filesystem::path(path).filename().empty()) {
        return hvbase::Fail("no file name in \"" + path + "\"");
    }
    const hvaudio::Format format{hvaudio::Coding::Pcm16, sampleRate};
    const std::vector<uint8_t> header = hvaudio::WavHeader(format, static_cast<uint32_t>(bytes));
    std::string data(header.begin(), header.end());
    data.reserve(data.size() + bytes);
    for (int16_t s : samples) {
        // WAV samples are stored low byte first, so the bytes are split by hand whatever the
        // machine's order. -2 becomes 0xFFFE and is written as FE FF.
        const uint16_t v = static_cast<uint16_t>(s);
        data.push_back(static_cast<char>(v & 0xff));
        data.push_back(static_cast<char>(v >> 8));
    }
    // A non-zero result is read as an errno value.
    if (const int err = hvwin::WriteFileAtomically(path, data); err != 0) {
        return hvbase::Fail("cannot write \"" + path + "\": " + std::strerror(err));
    }
    return {};
}

} // namespace hvtts
