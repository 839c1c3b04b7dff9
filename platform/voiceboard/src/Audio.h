// The board's side of audio: the format codes of its transfer tables, the far
// end's audio files, signalling tones and levels. The codecs and WAV headers
// are hvaudio's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <hvaudio/Codec.h>
#include <hvaudio/Wav.h>

namespace voiceboard::audio {

// The format named by a transfer-table parameter block; false when it names
// none that the boards know (6, 8 or 11 kHz; ADPCM only at 6 and 8 kHz).
bool FormatFromXpb(unsigned short dataFormat, unsigned long samplesPerSec, unsigned long bits, hvaudio::Format& out);
// DATA_FORMAT_* of a format, as the board's parameter block names it.
int DataFormatOf(const hvaudio::Format& f);
// Reads the WAV header held in bytes and checks that the boards play its
// format (their rates only).
bool ParseBoardWav(const std::vector<uint8_t>& bytes, hvaudio::WavInfo& info, std::string& why);

// Reads a whole regular file of at most maxBytes; false (with why) for one
// that cannot be read, is not a regular file, or is larger.
bool ReadFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes, std::string* why = nullptr);

// Loads a WAV file or raw VOX data (ADPCM 8 kHz) as 8 kHz linear samples;
// the file is read as ReadFile reads it, up to kMaxSendFileBytes.
bool LoadAudioFile(const std::string& path, std::vector<int16_t>& samples8k, std::string& why);

// A tone (one or two frequencies) of n samples at 8 kHz, starting at phase
// sample `offset`.
void Tone(int f1, int f2, int amplitude, size_t offset, size_t n, std::vector<int16_t>& out);
// DTMF frequencies of a key; false for a key that has none.
bool DtmfFrequencies(char key, int& low, int& high);

// Mean absolute level of samples.
int Level(const int16_t* s, size_t n);

} // namespace voiceboard::audio
