// Sample formats of the simulated boards: decoding to and encoding from
// 16-bit linear samples, WAV files, and resampling.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace voiceboard::audio {

enum class Coding { Adpcm, Pcm8, Pcm16, Mulaw, Alaw };

struct Format {
    Coding coding = Coding::Pcm8;
    int rate = 8000;
    // Bytes per second of audio in this format.
    double BytesPerSecond() const;
    int FileDataFormat() const; // DATA_FORMAT_* of the board header
    int Bits() const;
};

// The format named by a transfer-table parameter block; false when it names
// none that the boards know.
bool FormatFromXpb(unsigned short dataFormat, unsigned long samplesPerSec, unsigned long bits, Format& out);

// Dialogic 4-bit ADPCM keeps its predictor between calls.
struct AdpcmState {
    int predicted = 0;
    int index = 0;
};

void Decode(const Format& f, const uint8_t* data, size_t n, std::vector<int16_t>& out, AdpcmState& st);
void Encode(const Format& f, const int16_t* samples, size_t n, std::vector<uint8_t>& out, AdpcmState& st);

int16_t MulawToLinear(uint8_t u);
uint8_t LinearToMulaw(int16_t s);
int16_t AlawToLinear(uint8_t a);
uint8_t LinearToAlaw(int16_t s);

// Linear resampling of 16-bit samples.
std::vector<int16_t> Resample(const std::vector<int16_t>& in, int fromRate, int toRate);

struct WavInfo {
    Format format;
    size_t dataOffset = 0;
    size_t dataLength = 0;
};
// Parses a RIFF/WAVE header held in bytes. False when it is not one we read
// (PCM 8/16 bit, mu-law, A-law; mono; 6, 8 or 11 kHz).
bool ParseWav(const std::vector<uint8_t>& bytes, WavInfo& info, std::string& why);
// The 44-byte (PCM) or 46-byte (G.711) header of a WAV file of dataLength bytes.
std::vector<uint8_t> WavHeader(const Format& f, uint32_t dataLength);
// True when the format can be stored in a WAV file as it is.
bool WavCanHold(const Format& f);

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
