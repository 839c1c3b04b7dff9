/*
 * Translates between the board's transfer-block format codes and the hvaudio Format, and turns
 * audio files into linear samples. Board codes and WAV headers both pass through FormatFromXpb,
 * which settles the rate and refuses unsupported combinations. LoadAudioFile takes its bytes from
 * ReadFile, then decodes and resamples them to 8 kHz. The remaining functions make tones, look up
 * key frequencies and measure level. Nothing is shared between calls, so order matters only within
 * a function.
 */
#include "Audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <voiceboard/FarEnd.h>
#include <voiceboard/board.h>

namespace voiceboard::audio {

using hvaudio::Coding;
using hvaudio::Format;

// The rate is written to out before the coding is checked, so out may be half changed when this
// returns false.
bool FormatFromXpb(unsigned short dataFormat, unsigned long samplesPerSec, unsigned long bits, Format& out) {
    switch (samplesPerSec) {
    case DRT_6KHZ:
    case 6000: out.rate = 6000; break;
    case DRT_8KHZ:
    case 8000: out.rate = 8000; break;
    case DRT_11KHZ:
    case 11000:
    case 11025: out.rate = 11025; break;
    default: return false;
    }
    switch (dataFormat) {
    case DATA_FORMAT_DIALOGIC_ADPCM:
        // The rate is already normalised here, so one comparison refuses 11000, 11025 and
        // DRT_11KHZ alike.
        if (bits != 4 || out.rate == 11025) return false;
        out.coding = Coding::Adpcm;
        return true;
    case DATA_FORMAT_PCM:
        if (bits == 8)
            out.coding = Coding::Pcm8;
        else if (bits == 16)
            out.coding = Coding::Pcm16;
        else
            return false;
        return true;
    case DATA_FORMAT_MULAW:
        if (bits != 8) return false;
        out.coding = Coding::Mulaw;
        return true;
    case DATA_FORMAT_ALAW:
        if (bits != 8) return false;
        out.coding = Coding::Alaw;
        return true;
    default: return false;
    }
}

int DataFormatOf(const Format& f) {
    switch (f.coding) {
    case Coding::Adpcm: return DATA_FORMAT_DIALOGIC_ADPCM;
    case Coding::Mulaw: return DATA_FORMAT_MULAW;
    case Coding::Alaw: return DATA_FORMAT_ALAW;
    // Both PCM widths share one code, so the caller must pass Bits() along to tell them apart.
    default: return DATA_FORMAT_PCM;
    }
}

bool ParseBoardWav(const std::vector<uint8_t>& bytes, hvaudio::WavInfo& info, std::string& why) {
    auto parsed = hvaudio::ParseWav(bytes);
    if (!parsed) {
        why = parsed.error();
        return false;
    }
    info = parsed.value();
    // The scalar arguments are copied before the call, so info.format can be both source and
    // result. A header rate of 11000 comes back as 11025.
    if (!FormatFromXpb(static_cast<unsigned short>(DataFormatOf(info.format)),
                       static_cast<unsigned long>(info.format.rate), static_cast<unsigned long>(info.format.Bits()),
                       info.format)) {
        why = "unsupported WAV rate " + std::to_string(info.format.rate);
        return false;
    }
    return true;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes, std::string* why) {
    auto fail = [&](const std::string& text) {
        if (why) *why = text;
        return false;
    };
    // Not blocking: a FIFO or a device must not hold the caller up.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return fail("cannot read " + path + ": " + std::strerror(errno));
    struct stat st {};
    // Checking the open descriptor rather than the path means the file tested is the one read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("cannot read " + path + ": not a regular file");
    }
    // Tested before the buffer is allocated, so maxBytes also bounds the memory used.
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return fail("cannot read " + path + ": larger than " + std::to_string(maxBytes / (1024 * 1024)) + " MB");
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
    size_t got = 0;
    // A file that grows while it is read is taken as it was when opened.
    while (got < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // close may overwrite errno, so it is saved for the message first.
            int e = errno;
            ::close(fd);
            return fail("cannot read " + path + ": " + std::strerror(e));
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    // A file that shrank while being read ends early; this drops the unread zero-filled tail.
    bytes.resize(got);
    // Assigned only on success, so a failed read leaves the caller's buffer as it was.
    out = std::move(bytes);
    return true;
}

bool LoadAudioFile(const std::string& path, std::vector<int16_t>& samples8k, std::string& why) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, bytes, sim::kMaxSendFileBytes, &why)) return false;
    std::vector<int16_t> lin;
    hvaudio::AdpcmState st;
    Format f;
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0) {
        const auto parsed = hvaudio::ParseWav(bytes);
        if (!parsed) {
            why = parsed.error();
            return false;
        }
        const hvaudio::WavInfo& info = parsed.value();
        f = info.format;
        hvaudio::Decode(f, bytes.data() + info.dataOffset, info.dataLength, lin, st);
    } else {
        // Raw data has no header to check, so whatever does not start with RIFF is decoded as
        // ADPCM.
        f.coding = Coding::Adpcm;
        f.rate = 8000;
        hvaudio::Decode(f, bytes.data(), bytes.size(), lin, st);
    }
    samples8k = hvaudio::Resample(lin, f.rate, 8000);
    return true;
}

void Tone(int f1, int f2, int amplitude, size_t offset, size_t n, std::vector<int16_t>& out) {
    const double kTwoPi = 6.283185307179586;
    for (size_t i = 0; i < n; ++i) {
        // Passing the count of samples already made as offset continues the wave across blocks
        // without a jump in phase.
        double t = static_cast<double>(offset + i) / 8000.0;
        double v = std::sin(kTwoPi * f1 * t);
        // Halving the sum keeps two tones within amplitude, which must itself fit in 16 bits.
        if (f2 > 0) v = (v + std::sin(kTwoPi * f2 * t)) / 2;
        out.push_back(static_cast<int16_t>(v * amplitude));
    }
}

bool DtmfFrequencies(char key, int& low, int& high) {
    static const char* kKeys = "123A456B789C*0#D";
    static const int kLow[4] = {697, 770, 852, 941};
    static const int kHigh[4] = {1209, 1336, 1477, 1633};
    const char* p = std::strchr(kKeys, key >= 'a' && key <= 'd' ? key - 32 : key);
    // strchr also matches the terminating NUL, so a zero key has to be refused separately.
    if (!p || !*p) return false;
    long i = p - kKeys;
    // The key string is a 4 by 4 grid read row by row: '6' is at index 6, giving row 1 (770) and
    // column 2 (1477).
    low = kLow[i / 4];
    high = kHigh[i % 4];
    return true;
}

int Level(const int16_t* s, size_t n) {
    if (n == 0) return 0;
    long long sum = 0;
    // Widening to int first lets -32768 have a positive absolute value.
    for (size_t i = 0; i < n; ++i) sum += std::abs(static_cast<int>(s[i]));
    return static_cast<int>(sum / static_cast<long long>(n));
}

} // namespace voiceboard::audio
