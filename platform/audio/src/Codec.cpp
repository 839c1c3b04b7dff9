#include <hvaudio/Codec.h>

#include <algorithm>

namespace hvaudio {

namespace {

const int kStep[49] = {16,  17,  19,  21,  23,  25,  28,  31,  34,  37,  41,   45,   50,   55,   60,  66,  73,
                       80,  88,  97,  107, 118, 130, 143, 157, 173, 190, 209,  230,  253,  279,  307, 337, 371,
                       408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};
const int kIndexShift[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

int BoardDecodeNibble(uint8_t code, AdpcmState& st) {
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

uint8_t BoardEncodeSample(int16_t sample, AdpcmState& st) {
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
    BoardDecodeNibble(code, st);
    return code;
}

} // namespace

double Format::BytesPerSecond() const {
    switch (coding) {
    case Coding::Adpcm: return rate / 2.0;
    case Coding::Pcm16: return rate * 2.0;
    default: return rate;
    }
}

int Format::Bits() const {
    switch (coding) {
    case Coding::Adpcm: return 4;
    case Coding::Pcm16: return 16;
    default: return 8;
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
            out.push_back(static_cast<int16_t>(BoardDecodeNibble(data[i] >> 4, st) << 4));
            out.push_back(static_cast<int16_t>(BoardDecodeNibble(data[i] & 0x0F, st) << 4));
        }
        break;
    case Coding::Pcm8:
        for (size_t i = 0; i < n; ++i) out.push_back(static_cast<int16_t>((data[i] - 128) << 8));
        break;
    case Coding::Pcm16:
        for (size_t i = 0; i + 1 < n; i += 2) out.push_back(static_cast<int16_t>(data[i] | (data[i + 1] << 8)));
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
            uint8_t hi = BoardEncodeSample(s[i], st);
            uint8_t lo = BoardEncodeSample(s[i + 1], st);
            out.push_back(static_cast<uint8_t>((hi << 4) | lo));
        }
        break;
    case Coding::Pcm8:
        for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>((s[i] >> 8) + 128));
        break;
    case Coding::Pcm16:
        for (size_t i = 0; i < n; ++i) {
            uint16_t x = static_cast<uint16_t>(s[i]);
            out.push_back(static_cast<uint8_t>(x & 0xFF));
            out.push_back(static_cast<uint8_t>(x >> 8));
        }
        break;
    case Coding::Mulaw:
        for (size_t i = 0; i < n; ++i) out.push_back(LinearToMulaw(s[i]));
        break;
    case Coding::Alaw:
        for (size_t i = 0; i < n; ++i) out.push_back(LinearToAlaw(s[i]));
        break;
    }
}

int AdpcmStepSize(int index) { return kStep[std::clamp(index, 0, 48)]; }

int AdpcmIndexShift(int code) { return kIndexShift[code & 7]; }

int AdpcmState_Init(AdpcmState& st) {
    st = AdpcmState{};
    return 1;
}

int AdpcmDecodeNibble(AdpcmState& st, uint8_t code, int step) {
    const int m = code & 7;
    const int diff = ((2 * m + 1) * step) >> 3;
    int predictor = (code & 8) ? st.predicted - diff : st.predicted + diff;
    if (predictor > 2047) {
        predictor = 2047;
        ++st.predictorClamped;
    } else if (predictor < -2048) {
        predictor = -2048;
        ++st.predictorClamped;
    }
    st.predicted = predictor;
    int index = st.index + kIndexShift[m];
    if (index < 0) {
        index = 0;
        ++st.indexClampedLow;
    } else if (index > 48) {
        index = 48;
        ++st.indexClampedHigh;
    }
    st.index = index;
    return predictor;
}

uint8_t AdpcmDecodeToPcm8(AdpcmState& st, uint8_t code) {
    const int predictor = AdpcmDecodeNibble(st, code, kStep[std::clamp(st.index, 0, 48)]);
    return static_cast<uint8_t>(predictor / 16 + 128); // division rounds toward zero
}

int AdpcmDecodeStep(uint8_t code, int predictor, int& step, int& index) {
    int diff = step >> 3;
    if (code & 4) diff += step;
    if (code & 2) diff += step >> 1;
    if (code & 1) diff += step >> 2;
    predictor = std::clamp((code & 8) ? predictor - diff : predictor + diff, -2048, 2047);
    index = std::clamp(index + kIndexShift[code & 7], 0, 48);
    step = kStep[index];
    return predictor;
}

uint8_t AdpcmEncodeSample(int sample12, int& predictor, int& step, int& index) {
    uint8_t code = 0;
    int d = sample12 - predictor;
    if (d < 0) {
        code = 8;
        d = -d;
    }
    if (d >= step) {
        code += 4;
        d -= step;
    }
    if (d >= step >> 1) {
        code += 2;
        d -= step >> 1;
    }
    if (d >= step >> 2) code += 1;
    predictor = AdpcmDecodeStep(code, predictor, step, index);
    return code;
}

int SegmentSearch(int value, const int16_t* table, int count) {
    for (int i = 0; i < count; ++i)
        if (value <= table[i]) return i;
    return count;
}

namespace {
const int16_t kSegEnd16[8] = {0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF, 0x3FFF, 0x7FFF};
} // namespace

uint8_t Linear2Ulaw(int16_t sample) {
    int x = sample;
    int mask;
    if (x < 0) {
        mask = 0x7F;
        x = 132 - x;
    } else {
        mask = 0xFF;
        x = x + 132;
    }
    const int seg = SegmentSearch(x, kSegEnd16, 8);
    if (seg >= 8) return static_cast<uint8_t>(0x7F ^ mask);
    return static_cast<uint8_t>(((seg << 4) | ((x >> (seg + 3)) & 0xF)) ^ mask);
}

uint8_t Linear2Alaw(int16_t sample) {
    int x = sample;
    int mask;
    if (x >= 0) {
        mask = 0xD5;
    } else {
        mask = 0x55;
        x = -x - 8;
    }
    const int seg = SegmentSearch(x, kSegEnd16, 8);
    if (seg >= 8) return static_cast<uint8_t>(0x7F ^ mask);
    const int shift = seg < 2 ? 4 : seg + 3;
    return static_cast<uint8_t>(((seg << 4) | ((x >> shift) & 0xF)) ^ mask);
}

std::vector<int16_t> Resample(const std::vector<int16_t>& in, int fromRate, int toRate) {
    if (fromRate == toRate || in.empty() || fromRate <= 0 || toRate <= 0) return in;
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

} // namespace hvaudio
