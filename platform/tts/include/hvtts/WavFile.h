#pragma once
// Sound helpers of the text-to-speech control: rate conversion with libsoxr
// and writing 16-bit mono PCM WAV files so that they appear complete at once.
#include <cstdint>
#include <string>
#include <vector>

#include <hvbase/Result.h>

namespace hvtts {

// Converts mono 16-bit samples from inRate to outRate (Hz): the converted
// samples, or the reason they cannot be made.
hvbase::Result<std::vector<int16_t>> Resample(const std::vector<int16_t>& in, int inRate, int outRate);

// Writes a RIFF/WAVE file (PCM, one channel, 16 bits) at path with the safe
// save (hvwin::WriteFileAtomically): a reader never sees a partly written
// file. On failure nothing is left behind, an existing file at path is
// untouched, and the result says why.
hvbase::Result<void> WriteWavFile(const std::string& path, int sampleRate, const std::vector<int16_t>& samples);

} // namespace hvtts
