/*
 * Reads and writes the headers of mono WAV files. ParseWav walks the RIFF chunks, takes coding and
 * rate from fmt, and stops at the first data chunk, reporting where its bytes lie in the buffer
 * instead of copying them. WavHeader goes the other way and builds everything up to the first
 * sample byte; the caller appends the samples. Both use the same format tags and assemble numbers
 * byte by byte, so the host's byte order does not matter.
 */
#include <hvaudio/Wav.h>

#include <algorithm>
#include <cstring>

namespace hvaudio {

namespace {

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift: left as int, a top byte of 0x80 or more shifted by 24
// would reach the sign bit.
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

const uint16_t kTagPcm = 1, kTagAlaw = 6, kTagMulaw = 7;

} // namespace

hvbase::Result<WavInfo> ParseWav(const std::vector<uint8_t>& b) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        return hvbase::Fail("not a RIFF/WAVE file");
    }
    size_t pos = 12;
    bool haveFmt = false;
    int tag = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    // A whole 8-byte chunk header must fit at pos, which also keeps the subtraction for avail from
    // wrapping.
    while (pos + 8 <= b.size()) {
        uint32_t len = Le32(b.data() + pos + 4);
        const uint8_t* body = b.data() + pos + 8;
        size_t avail = b.size() - pos - 8;
        if (std::memcmp(b.data() + pos, "fmt ", 4) == 0) {
            if (len < 16 || avail < 16) {
                return hvbase::Fail("short fmt chunk");
            }
            tag = Le16(body);
            channels = Le16(body + 2);
            rate = Le32(body + 4);
            bits = Le16(body + 14);
            haveFmt = true;
        } else if (std::memcmp(b.data() + pos, "data", 4) == 0) {
            if (!haveFmt) {
                return hvbase::Fail("data before fmt");
            }
            if (channels != 1) {
                return hvbase::Fail("not mono");
            }
            Format f;
            switch (tag) {
            case kTagPcm:
                if (bits != 8 && bits != 16) {
                    return hvbase::Fail("unsupported WAV sample size " + std::to_string(bits));
                }
                f.coding = bits == 8 ? Coding::Pcm8 : Coding::Pcm16;
                break;
            case kTagAlaw:
            case kTagMulaw:
                if (bits != 8) {
                    return hvbase::Fail("unsupported WAV sample size " + std::to_string(bits));
                }
                f.coding = tag == kTagAlaw ? Coding::Alaw : Coding::Mulaw;
                break;
            default: return hvbase::Fail("unsupported WAV format tag " + std::to_string(tag));
            }
            // The upper bound also keeps the rate within int for the cast below.
            if (rate == 0 || rate > 192000) {
                return hvbase::Fail("unsupported WAV rate " + std::to_string(rate));
            }
            f.rate = static_cast<int>(rate);
            WavInfo info;
            info.format = f;
            info.dataOffset = pos + 8;
            // A length field larger than what follows is cut to the bytes present, so a truncated
            // file still parses.
            info.dataLength = std::min<size_t>(len, avail);
            return info;
        }
        // An odd-sized chunk is followed by a pad byte that len does not count: len 3 moves pos by
        // 8 + 3 + 1 = 12.
        pos += 8 + static_cast<size_t>(len) + (len & 1);
    }
    return hvbase::Fail("no data chunk");
}

bool WavCanHold(const Format& f) { return f.coding != Coding::Adpcm; }

std::vector<uint8_t> WavHeader(const Format& f, uint32_t dataLength) {
    if (!WavCanHold(f)) return {};
    bool g711 = f.coding == Coding::Mulaw || f.coding == Coding::Alaw;
    uint16_t tag = f.coding == Coding::Mulaw ? kTagMulaw : f.coding == Coding::Alaw ? kTagAlaw : kTagPcm;
    uint16_t bits = static_cast<uint16_t>(f.Bits());
    uint16_t align = static_cast<uint16_t>(bits / 8);
    uint32_t fmtLen = g711 ? 18 : 16;
    std::vector<uint8_t> h;
    h.reserve(46);
    h.insert(h.end(), {'R', 'I', 'F', 'F'});
    // Counts all that follows this field, including the pad after odd data, which the caller has
    // to append: A-law with 101 bytes gives 4 + 26 + 8 + 101 + 1 = 140.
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

} // namespace hvaudio
