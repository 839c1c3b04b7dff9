// Sample codecs of the voice boards: 8-bit (offset) and 16-bit (little-endian)
// linear PCM, G.711 mu-law and A-law, and the boards' 4-bit ADPCM, to and from
// 16-bit linear samples; and a linear rate conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hvaudio {

enum class Coding { Adpcm, Pcm8, Pcm16, Mulaw, Alaw };

struct Format {
    Coding coding = Coding::Pcm8;
    int rate = 8000; // samples per second
    // Bytes per second of audio in this format.
    double BytesPerSecond() const;
    // Bits per sample: 4, 8 or 16.
    int Bits() const;
};

// The 4-bit ADPCM coder keeps its predictor from one call to the next, so
// that a stream can be coded piece by piece.
struct AdpcmState {
    int predicted = 0;
    int index = 0;
};

// Appends the samples of n bytes in format f to out. ADPCM gives two samples a
// byte, high nibble first; 16-bit PCM ignores a last odd byte.
void Decode(const Format& f, const uint8_t* data, size_t n, std::vector<int16_t>& out, AdpcmState& st);
// Appends n samples coded in format f to out. ADPCM codes pairs of samples and
// ignores a last odd one.
void Encode(const Format& f, const int16_t* samples, size_t n, std::vector<uint8_t>& out, AdpcmState& st);

int16_t MulawToLinear(uint8_t u);
uint8_t LinearToMulaw(int16_t s);
int16_t AlawToLinear(uint8_t a);
uint8_t LinearToAlaw(int16_t s);

// Linear interpolation of 16-bit samples from one rate to another (enough for
// telephone audio; the speech control has its own high-quality converter).
std::vector<int16_t> Resample(const std::vector<int16_t>& in, int fromRate, int toRate);

} // namespace hvaudio
