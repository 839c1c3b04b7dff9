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

namespace {

const int kStep[49] = {16,  17,  19,  21,  23,  25,  28,  31,  34,  37,  41,   45,   50,   55,   60,  66,  73,
                       80,  88,  97,  107, 118, 130, 143, 157, 173, 190, 209,  230,  253,  279,  307, 337, 371,
                       408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};
const int kIndexShift[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

int AdpcmDecodeNibble(uint8_t code, AdpcmState& st) {
    int step = kStep[st.index];
    int diff = step >> 3;
    if (code & 1) diff += step >> 2;
    if (code & 2) diff += step >> 1;
    if (code & 4) diff += step;
    if (code & 8) diff = -diff;
    st.predicted = std::clamp(st.predicted + diff, -2048, 2047);
    st.index = std::clamp(st.index + kIndexShift[code & 7], 0, 48);
    return st.predicted;
}

uint8_t AdpcmEncodeSample(int16_t sample, AdpcmState& st) {
    int target = sample >> 4; // 12 bits
    int diff = target - st.predicted;
    int step = kStep[st.index];
    uint8_t code = 0;
    if (diff < 0) {
        code = 8;
        diff = -diff;
    }
    if (diff >= step) {
        code |= 4;
        diff -= step;
    }
    if (diff >= step >> 1) {
        code |= 2;
        diff -= step >> 1;
    }
    if (diff >= step >> 2) code |= 1;
    AdpcmDecodeNibble(code, st);
    return code;
}

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
        (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x & 0xFF));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>((x >> (8 * i)) & 0xFF));
}

} // namespace

double Format::BytesPerSecond() const {
    switch (coding) {
    case Coding::Adpcm: return rate / 2.0;
    case Coding::Pcm16: return rate * 2.0;
    default: return rate;
    }
}

int Format::FileDataFormat() const {
    switch (coding) {
    case Coding::Adpcm: return DATA_FORMAT_DIALOGIC_ADPCM;
    case Coding::Mulaw: return DATA_FORMAT_MULAW;
    case Coding::Alaw: return DATA_FORMAT_ALAW;
    default: return DATA_FORMAT_PCM;
    }
}

int Format::Bits() const {
    switch (coding) {
    case Coding::Adpcm: return 4;
    case Coding::Pcm16: return 16;
    default: return 8;
    }
}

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

int16_t MulawToLinear(uint8_t u) {
    u = static_cast<uint8_t>(~u);
    int t = ((u & 0x0F) << 3) + 0x84;
    t <<= (u & 0x70) >> 4;
    return static_cast<int16_t>((u & 0x80) ? (0x84 - t) : (t - 0x84));
}

uint8_t LinearToMulaw(int16_t s) {
    const int kBias = 0x84, kClip = 32635;
    int sample = s;
    int sign = (sample >> 8) & 0x80;
    if (sign) sample = -sample;
    if (sample > kClip) sample = kClip;
    sample += kBias;
    int exponent = 7;
    for (int mask = 0x4000; (sample & mask) == 0 && exponent > 0; mask >>= 1) --exponent;
    int mantissa = (sample >> (exponent + 3)) & 0x0F;
    return static_cast<uint8_t>(~(sign | (exponent << 4) | mantissa));
}

int16_t AlawToLinear(uint8_t a) {
    a ^= 0x55;
    int t = (a & 0x0F) << 4;
    int seg = (a & 0x70) >> 4;
    switch (seg) {
    case 0: t += 8; break;
    case 1: t += 0x108; break;
    default: t += 0x108; t <<= seg - 1;
    }
    return static_cast<int16_t>((a & 0x80) ? t : -t);
}

uint8_t LinearToAlaw(int16_t s) {
    int pcm = s >> 3; // 13 bits
    int mask;
    if (pcm >= 0) {
        mask = 0xD5;
    } else {
        mask = 0x55;
        pcm = -pcm - 1;
    }
    static const int kSegEnd[8] = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
    int seg = 0;
    while (seg < 8 && pcm > kSegEnd[seg]) ++seg;
    if (seg >= 8) return static_cast<uint8_t>(0x7F ^ mask);
    int aval = seg << 4;
    aval |= (seg < 2) ? ((pcm >> 1) & 0x0F) : ((pcm >> seg) & 0x0F);
    return static_cast<uint8_t>(aval ^ mask);
}

void Decode(const Format& f, const uint8_t* data, size_t n, std::vector<int16_t>& out, AdpcmState& st) {
    switch (f.coding) {
    case Coding::Adpcm:
        for (size_t i = 0; i < n; ++i) {
            out.push_back(static_cast<int16_t>(AdpcmDecodeNibble(data[i] >> 4, st) << 4));
            out.push_back(static_cast<int16_t>(AdpcmDecodeNibble(data[i] & 0x0F, st) << 4));
        }
        break;
    case Coding::Pcm8:
        for (size_t i = 0; i < n; ++i) out.push_back(static_cast<int16_t>((data[i] - 128) << 8));
        break;
    case Coding::Pcm16:
        for (size_t i = 0; i + 1 < n; i += 2) out.push_back(static_cast<int16_t>(Le16(data + i)));
        break;
    case Coding::Mulaw:
        for (size_t i = 0; i < n; ++i) out.push_back(MulawToLinear(data[i]));
        break;
    case Coding::Alaw:
        for (size_t i = 0; i < n; ++i) out.push_back(AlawToLinear(data[i]));
        break;
    }
}

void Encode(const Format& f, const int16_t* s, size_t n, std::vector<uint8_t>& out, AdpcmState& st) {
    switch (f.coding) {
    case Coding::Adpcm:
        for (size_t i = 0; i + 1 < n; i += 2) {
            uint8_t hi = AdpcmEncodeSample(s[i], st);
            uint8_t lo = AdpcmEncodeSample(s[i + 1], st);
            out.push_back(static_cast<uint8_t>((hi << 4) | lo));
        }
        break;
    case Coding::Pcm8:
        for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>((s[i] >> 8) + 128));
        break;
    case Coding::Pcm16:
        for (size_t i = 0; i < n; ++i) Put16(out, static_cast<uint16_t>(s[i]));
        break;
    case Coding::Mulaw:
        for (size_t i = 0; i < n; ++i) out.push_back(LinearToMulaw(s[i]));
        break;
    case Coding::Alaw:
        for (size_t i = 0; i < n; ++i) out.push_back(LinearToAlaw(s[i]));
        break;
    }
}

std::vector<int16_t> Resample(const std::vector<int16_t>& in, int fromRate, int toRate) {
    if (fromRate == toRate || in.empty()) return in;
    size_t outN = static_cast<size_t>(static_cast<double>(in.size()) * toRate / fromRate);
    std::vector<int16_t> out(outN);
    for (size_t i = 0; i < outN; ++i) {
        double pos = static_cast<double>(i) * fromRate / toRate;
        size_t a = static_cast<size_t>(pos);
        size_t b = std::min(a + 1, in.size() - 1);
        double frac = pos - static_cast<double>(a);
        out[i] = static_cast<int16_t>(in[a] + (in[b] - in[a]) * frac);
    }
    return out;
}

bool ParseWav(const std::vector<uint8_t>& b, WavInfo& info, std::string& why) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        why = "not a RIFF/WAVE file";
        return false;
    }
    size_t pos = 12;
    bool haveFmt = false;
    int tag = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    while (pos + 8 <= b.size()) {
        uint32_t len = Le32(b.data() + pos + 4);
        const uint8_t* body = b.data() + pos + 8;
        size_t avail = b.size() - pos - 8;
        if (std::memcmp(b.data() + pos, "fmt ", 4) == 0) {
            if (len < 16 || avail < 16) {
                why = "short fmt chunk";
                return false;
            }
            tag = Le16(body);
            channels = Le16(body + 2);
            rate = Le32(body + 4);
            bits = Le16(body + 14);
            haveFmt = true;
        } else if (std::memcmp(b.data() + pos, "data", 4) == 0) {
            if (!haveFmt) {
                why = "data before fmt";
                return false;
            }
            info.dataOffset = pos + 8;
            info.dataLength = std::min<size_t>(len, avail);
            if (channels != 1) {
                why = "not mono";
                return false;
            }
            unsigned short df;
            switch (tag) {
            case 1: df = DATA_FORMAT_PCM; break;
            case 6: df = DATA_FORMAT_ALAW; break;
            case 7: df = DATA_FORMAT_MULAW; break;
            default: why = "unsupported WAV format tag " + std::to_string(tag); return false;
            }
            if (!FormatFromXpb(df, rate, static_cast<unsigned long>(bits), info.format)) {
                why = "unsupported WAV rate or sample size";
                return false;
            }
            return true;
        }
        pos += 8 + len + (len & 1);
    }
    why = "no data chunk";
    return false;
}

bool WavCanHold(const Format& f) { return f.coding != Coding::Adpcm; }

std::vector<uint8_t> WavHeader(const Format& f, uint32_t dataLength) {
    bool g711 = f.coding == Coding::Mulaw || f.coding == Coding::Alaw;
    uint16_t tag = f.coding == Coding::Mulaw ? 7 : f.coding == Coding::Alaw ? 6 : 1;
    uint16_t bits = static_cast<uint16_t>(f.Bits());
    uint16_t align = static_cast<uint16_t>(bits / 8);
    uint32_t fmtLen = g711 ? 18 : 16;
    std::vector<uint8_t> h;
    h.insert(h.end(), {'R', 'I', 'F', 'F'});
    Put32(h, 4 + (8 + fmtLen) + 8 + dataLength + (dataLength & 1));
    h.insert(h.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(h, fmtLen);
    Put16(h, tag);
    Put16(h, 1);
    Put32(h, static_cast<uint32_t>(f.rate));
    Put32(h, static_cast<uint32_t>(f.rate) * align);
    Put16(h, align);
    Put16(h, bits);
    if (g711) Put16(h, 0);
    h.insert(h.end(), {'d', 'a', 't', 'a'});
    Put32(h, dataLength);
    return h;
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
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("cannot read " + path + ": not a regular file");
    }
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
            int e = errno;
            ::close(fd);
            return fail("cannot read " + path + ": " + std::strerror(e));
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    out = std::move(bytes);
    return true;
}

bool LoadAudioFile(const std::string& path, std::vector<int16_t>& samples8k, std::string& why) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, bytes, sim::kMaxSendFileBytes, &why)) return false;
    std::vector<int16_t> lin;
    AdpcmState st;
    Format f;
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0) {
        WavInfo info;
        if (!ParseWav(bytes, info, why)) return false;
        f = info.format;
        Decode(f, bytes.data() + info.dataOffset, info.dataLength, lin, st);
    } else {
        f.coding = Coding::Adpcm;
        f.rate = 8000;
        Decode(f, bytes.data(), bytes.size(), lin, st);
    }
    samples8k = Resample(lin, f.rate, 8000);
    return true;
}

void Tone(int f1, int f2, int amplitude, size_t offset, size_t n, std::vector<int16_t>& out) {
    const double kTwoPi = 6.283185307179586;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(offset + i) / 8000.0;
        double v = std::sin(kTwoPi * f1 * t);
        if (f2 > 0) v = (v + std::sin(kTwoPi * f2 * t)) / 2;
        out.push_back(static_cast<int16_t>(v * amplitude));
    }
}

bool DtmfFrequencies(char key, int& low, int& high) {
    static const char* kKeys = "123A456B789C*0#D";
    static const int kLow[4] = {697, 770, 852, 941};
    static const int kHigh[4] = {1209, 1336, 1477, 1633};
    const char* p = std::strchr(kKeys, key >= 'a' && key <= 'd' ? key - 32 : key);
    if (!p || !*p) return false;
    long i = p - kKeys;
    low = kLow[i / 4];
    high = kHigh[i % 4];
    return true;
}

int Level(const int16_t* s, size_t n) {
    if (n == 0) return 0;
    long long sum = 0;
    for (size_t i = 0; i < n; ++i) sum += std::abs(static_cast<int>(s[i]));
    return static_cast<int>(sum / static_cast<long long>(n));
}

} // namespace voiceboard::audio
