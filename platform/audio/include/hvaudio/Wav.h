// RIFF/WAVE headers of mono telephone audio: PCM 8 or 16 bit, mu-law and
// A-law. (A WAV file does not hold the boards' ADPCM.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <hvaudio/Codec.h>
#include <hvbase/Result.h>

namespace hvaudio {

struct WavInfo {
    Format format;
    size_t dataOffset = 0; // where the samples start in the file
    size_t dataLength = 0; // bytes of samples (cut to what the file holds)
};

// Reads the header of a RIFF/WAVE file held in bytes, skipping chunks other
// than "fmt " and "data". The reason instead when it is not one we read: mono
// PCM of 8 or 16 bits, mu-law or A-law of 8 bits, at any rate.
hvbase::Result<WavInfo> ParseWav(const std::vector<uint8_t>& bytes);

// True when a WAV file can hold audio of this format as it is.
bool WavCanHold(const Format& f);

// The header of a WAV file with dataLength bytes of audio in format f: 44
// bytes for PCM, 46 for G.711 (its fmt chunk has the extension size). The
// RIFF size counts the pad byte that follows odd-length data, which the
// writer adds. Empty when a WAV file cannot hold the format.
std::vector<uint8_t> WavHeader(const Format& f, uint32_t dataLength);

} // namespace hvaudio
