#pragma once
// Helpers of the speech control's tests: an independent WAV header reader.
#include <cstdint>
#include <string>
#include <vector>

namespace hvtts::test {

struct WavInfo {
    bool ok = false;
    std::string problem;
    uint16_t format = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t byteRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
    uint32_t dataBytes = 0;
    std::vector<int16_t> samples;

    double Seconds() const { return sampleRate ? double(samples.size()) / sampleRate : 0.0; }
    int Peak() const;
};

// Reads a RIFF/WAVE file chunk by chunk; ok is false (with problem) when the
// RIFF size, a chunk size or the data size does not match the file.
WavInfo ReadWav(const std::string& path);

std::string ReadAll(const std::string& path);
std::vector<std::string> FilesIn(const std::string& folder);

} // namespace hvtts::test
