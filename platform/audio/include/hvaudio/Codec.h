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
    // Clamps counted by the file converters' decoder (AdpcmDecodeNibble);
    // informative only.
    int predictorClamped = 0;
    int indexClampedHigh = 0;
    int indexClampedLow = 0;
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

// ---- The steps of the file converters (WAV to VOX and back).
//
// They code the same 4-bit ADPCM and G.711 as above, step by step as the
// control's converters use them: the decoder computes its difference by
// multiplication, the encoder by shifts and adds, so the two round a little
// differently; mu-law and A-law are coded from 16-bit samples without the
// clip of LinearToMulaw. Samples of the ADPCM steps are 12-bit.

// Step of the ADPCM step table (0 .. 48), and the index change of a code's
// magnitude (its low three bits).
int AdpcmStepSize(int index);
int AdpcmIndexShift(int code);

// Predictor, index and the clamp counters to 0; returns 1.
int AdpcmState_Init(AdpcmState& st);
// One decoder step of `code` with `step`: the difference ((2m + 1) * step) >> 3
// added or taken away, the predictor kept to -2048..2047 and the index to
// 0..48; returns the new predictor.
int AdpcmDecodeNibble(AdpcmState& st, uint8_t code, int step);
// Decodes one code with the step of the state's index: the unsigned 8-bit
// sample predictor / 16 + 128.
uint8_t AdpcmDecodeToPcm8(AdpcmState& st, uint8_t code);
// Codes one 12-bit sample; predictor, step and step index are carried from
// one sample to the next (start: 0, 16, 0). Returns the 4-bit code.
uint8_t AdpcmEncodeSample(int sample12, int& predictor, int& step, int& index);
// The encoder's reconstruction of `code` (shift-add form): returns the new
// predictor; step and index move on to the next sample's.
int AdpcmDecodeStep(uint8_t code, int predictor, int& step, int& index);

// Index of the first of `count` segment ends not below value; count when the
// value is above them all.
int SegmentSearch(int value, const int16_t* table, int count);
// G.711 codes of a 16-bit sample.
uint8_t Linear2Ulaw(int16_t sample);
uint8_t Linear2Alaw(int16_t sample);

// Linear interpolation of 16-bit samples from one rate to another (enough for
// telephone audio; the speech control has its own high-quality converter).
std::vector<int16_t> Resample(const std::vector<int16_t>& in, int fromRate, int toRate);

} // namespace hvaudio
