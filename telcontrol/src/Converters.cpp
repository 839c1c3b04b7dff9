/*
 * Turns WAV files into headerless VOX and raw recordings into WAV files, one pair of files a call.
 * wav2vox parses the WAV header first, opens the output when that succeeded, then codes the
 * samples frame by frame. The two ways to WAV share OpenPair and PcmHeader: they measure the
 * input, write a header with the final size and then stream the samples, so the bytes read must
 * match the measured length. Coder state lives inside one call and nothing is kept for the next.
 * On failure a partial output stays on disk, so callers have to go by the result.
 */
#include "Converters.h"

#include "TraceLog.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <hvaudio/Codec.h>
#include <hvbase/Paths.h>

namespace zktel {

namespace {

// The coding of the VOX side. Adpcm packs two 4-bit samples into a byte while the other two use a
// byte for each sample, so sizes and loops branch on it.
enum class VoxCoding { Adpcm, Mulaw, Alaw };

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A text it does not know is no error but means ADPCM: "mulaw" gives Mulaw, "u-law" gives Adpcm.
VoxCoding CodingOf(const std::string& format) {
    const std::string f = Upper(format);
    if (f == "MULAW") return VoxCoding::Mulaw;
    if (f == "ALAW") return VoxCoding::Alaw;
    return VoxCoding::Adpcm;
}

// A C file closed when it goes out of scope unless Close() took it first.
class File {
public:
    File() = default;
    File(const std::string& name, const char* mode) { Open(name, mode); }
    // An empty name opens nothing.
    bool Open(const std::string& name, const char* mode) {
        if (f_) std::fclose(f_);
        f_ = name.empty() ? nullptr : std::fopen(hvbase::ToFsPath(name).c_str(), mode);
        return f_ != nullptr;
    }
    ~File() {
        if (f_) std::fclose(f_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    explicit operator bool() const { return f_ != nullptr; }
    std::FILE* get() const { return f_; }
    bool Read(void* into, std::size_t n) { return std::fread(into, 1, n, f_) == n; }
    bool Write(const void* from, std::size_t n) { return n == 0 || std::fwrite(from, 1, n, f_) == n; }
    // Flush and close; false when either failed.
    bool Close() {
        // Needs an open file. Both steps run even when the flush fails, so the handle is released
        // in either case, and f_ is cleared to keep the destructor from closing it a second time.
        const bool flushed = std::fflush(f_) == 0;
        const bool closed = std::fclose(f_) == 0;
        f_ = nullptr;
        return flushed && closed;
    }
    // The length of a file opened for reading, or -1.
    long Length() {
        // Leaves the position at the start of the file, so it has to be called before the first
        // read. A failed seek or ftell gives -1.
        if (std::fseek(f_, 0, SEEK_END) != 0) return -1;
        const long n = std::ftell(f_);
        if (std::fseek(f_, 0, SEEK_SET) != 0) return -1;
        return n;
    }

private:
    std::FILE* f_ = nullptr;
};

std::uint32_t U32(const unsigned char* p) {
    // Puts the bytes together low byte first, whatever the machine's own order: 40 1F 00 00 (hex)
    // gives 0x1F40 = 8000.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

void Put32(std::vector<unsigned char>& v, std::uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<unsigned char>(x >> (8 * i)));
}
void Put16(std::vector<unsigned char>& v, std::uint16_t x) {
    v.push_back(static_cast<unsigned char>(x));
    v.push_back(static_cast<unsigned char>(x >> 8));
}

// The 44-byte header of a mono PCM WAV file.
std::vector<unsigned char> PcmHeader(std::uint32_t rate, std::uint16_t bytesPerSample, std::uint32_t dataBytes) {
    std::vector<unsigned char> h;
    h.reserve(44);
    for (char c : std::string("RIFF")) h.push_back(static_cast<unsigned char>(c));
    // The RIFF size counts what follows its own field, that is the 44 header bytes less 8, plus
    // the samples: 8000 data bytes give 8036. Callers keep dataBytes at or below 0xFFFFFFFF - 36,
    // or the sum would wrap.
    Put32(h, dataBytes + 36);
    for (char c : std::string("WAVEfmt ")) h.push_back(static_cast<unsigned char>(c));
    Put32(h, 16);
    Put16(h, 1);
    Put16(h, 1);
    Put32(h, rate);
    Put32(h, rate * bytesPerSample);
    Put16(h, bytesPerSample);
    Put16(h, static_cast<std::uint16_t>(8 * bytesPerSample));
    for (char c : std::string("data")) h.push_back(static_cast<unsigned char>(c));
    Put32(h, dataBytes);
    return h;
}

const char* CodingName(VoxCoding c) {
    switch (c) {
    case VoxCoding::Mulaw: return "Mu-Law";
    case VoxCoding::Alaw: return "A-Law";
    default: return "ADPCM";
    }
}

// Opens the two files of a VOX-to-WAV converter, with the texts both share.
int OpenPair(TraceLog& log, const std::string& in, const std::string& out, File& input, File& output) {
    // The input is opened before the output because "wb" empties an existing file: a missing input
    // leaves the old output as it was. Success is 1, not 0, so callers compare with 1. Whatever
    // was opened before a failure is closed by the caller's File objects.
    if (in.empty()) {
        log.Msg("conv  You must specify an input file.");
        return kV2wNoInputName;
    }
    if (!input.Open(in, "rb")) {
        log.MsgLevel(5, -1, Fmt("conv  Can't open input file: %s", in.c_str()));
        return kV2wInputOpen;
    }
    if (!output.Open(out, "wb")) {
        log.MsgLevel(5, -1, Fmt("conv  Can't open output file: %s", out.c_str()));
        return kV2wOutputOpen;
    }
    log.Msg(Fmt("conv  %s -> %s", in.c_str(), out.c_str()));
    return 1;
}

// The PCM format and the data size of a WAV file, read up to the first byte
// of its samples: 0, or the failure's wav2vox result (logged).
struct WavHeader {
    std::uint32_t rate = 0;
    std::uint16_t blockAlign = 0;
    std::uint32_t dataSize = 0;
};

int ReadWavHeader(TraceLog& log, File& in, const std::string& wavIn, WavHeader& h) {
    const std::string invalid = Fmt("conv  w2v   Invalid input file format for %s.", wavIn.c_str());
    unsigned char b[16];
    if (!in.Read(b, 4)) {
        log.Msg(invalid);
        return kW2vNoRiff;
    }
    if (std::memcmp(b, "RIFF", 4) != 0) {
        log.Msg(Fmt("conv  w2v   %s is not a RIFF file.", wavIn.c_str()));
        return kW2vNotRiff;
    }
    if (!in.Read(b, 4)) {
        log.Msg(invalid);
        return kW2vNoRiffSize;
    }
    if (!in.Read(b, 8)) {
        log.Msg(invalid);
        return kW2vNoWaveFmt;
    }
    if (std::memcmp(b, "WAVEfmt ", 8) != 0) {
        log.Msg(Fmt("conv  w2v   Not a RIFF file. [%.8s]<>[WAVEfmt ]", reinterpret_cast<const char*>(b)));
        return kW2vNotWaveFmt;
    }
    // Format block size (not used), then the 16 bytes of the format block.
    if (!in.Read(b, 4) || !in.Read(b, 16)) {
        log.Msg(invalid);
        return kW2vNoFormatBlock;
    }
    if (U16(b) != 1) {
        log.Msg(Fmt("conv  w2v   Invalid input file format. Input WAV file must be PCM. [%s]", wavIn.c_str()));
        return kW2vNotPcm;
    }
    // Offsets within the 16 format bytes: 0 is the tag, 4 the rate, 12 the block alignment. The
    // channel count and the bits of a sample are not looked at; the frame width alone decides how
    // EncodeWavData reads a sample.
    h.rate = U32(b + 4);
    h.blockAlign = U16(b + 12);
    // A frame of 0 bytes would never advance bytesRead, and the coding loop would not end.
    if (h.blockAlign == 0) {
        log.Msg(Fmt("conv  w2v   block alignment 0 in %s. not converting", wavIn.c_str()));
        return kW2vBadBlockAlign;
    }
    // The scan for "data": a mismatching byte ends the attempt and is not
    // taken as the start of the next one.
    bool found = false;
    // The scan also carries the position past the rest of a format block longer than 16 bytes and
    // past chunks that lie before the samples. The limit counts attempts, not bytes: an attempt
    // that matches "da" and then fails has used three.
    for (int attempt = 0; attempt < 10000 && !found; ++attempt) {
        found = true;
        for (char want : std::string("data")) {
            int c = std::fgetc(in.get());
            if (c == EOF) return kW2vDataScanRead;
            if (c != static_cast<unsigned char>(want)) {
                found = false;
                break;
            }
        }
    }
    if (!found) {
        log.Msg(Fmt("conv  data segment not found for 10000 chars in %s. not converting", wavIn.c_str()));
        return kW2vNoData;
    }
    if (!in.Read(b, 4)) {
        log.Msg(Fmt("conv  fread fail when reading data_size [%s]", wavIn.c_str()));
        return kW2vNoDataSize;
    }
    h.dataSize = U32(b);
    return 0;
}

// The samples of the WAV file coded into the VOX file: 0, or the failure's
// wav2vox result (logged). The bytes read and written are counted.
int EncodeWavData(TraceLog& log, File& in, File& out, const std::string& wavIn, const std::string& voxOut,
                  VoxCoding coding, const WavHeader& h, std::int64_t& bytesRead, std::int64_t& bytesWritten) {
    std::vector<unsigned char> frame(h.blockAlign);
    std::vector<unsigned char> coded;
    coded.reserve(4096);
    int predictor = 0, step = hvaudio::AdpcmStepSize(0), index = 0;
    bool haveHigh = false;
    std::uint8_t high = 0;
    auto flushCoded = [&]() {
        if (!out.Write(coded.data(), coded.size())) return false;
        bytesWritten += static_cast<std::int64_t>(coded.size());
        coded.clear();
        return true;
    };
    // Takes whole frames within the stated data size: with blockAlign 2 and dataSize 5, two frames
    // are coded and the fifth byte is left. The sum is 64-bit, so a data size near 4 GB cannot
    // overflow it.
    while (bytesRead + h.blockAlign <= static_cast<std::int64_t>(h.dataSize)) {
        if (!in.Read(frame.data(), h.blockAlign)) {
            if (std::ferror(in.get())) {
                log.Msg(Fmt("conv  w2v   read error in %s after %lld bytes", wavIn.c_str(),
                            static_cast<long long>(bytesRead)));
                return kW2vReadFailed;
            }
            break; // the file ends before its data size
        }
        bytesRead += h.blockAlign;
        // 8-bit WAV samples are unsigned around 128, wider ones signed: the byte 200 becomes (200
        // - 128) * 256 = 18432. Of a 4-byte frame the first two bytes are used.
        const int s16 = h.blockAlign == 1 ? (frame[0] - 128) * 256 : static_cast<std::int16_t>(U16(frame.data()));
        if (coding == VoxCoding::Adpcm) {
            // The ADPCM coder is given 12-bit values: the byte 200 becomes 1152, the 16-bit sample
            // -32768 becomes -2048.
            const int s12 = h.blockAlign == 1 ? (frame[0] - 128) * 16 : s16 / 16;
            const std::uint8_t code = hvaudio::AdpcmEncodeSample(s12, predictor, step, index);
            // The first sample of a pair waits in `high` and goes into the upper four bits: codes
            // 3 and 10 make 0x3A. voxAdpcm2wav unpacks in the same order.
            if (!haveHigh) {
                high = code;
                haveHigh = true;
            } else {
                coded.push_back(static_cast<unsigned char>(high << 4 | code));
                haveHigh = false;
            }
        } else {
            const auto x = static_cast<std::int16_t>(s16);
            coded.push_back(coding == VoxCoding::Mulaw ? hvaudio::Linear2Ulaw(x) : hvaudio::Linear2Alaw(x));
        }
        if (coded.size() >= 4096 && !flushCoded()) {
            log.Msg(Fmt("conv  w2v   write to output file failed: %s", voxOut.c_str()));
            return kW2vWriteFailed;
        }
    }
    if (!flushCoded()) {
        log.Msg(Fmt("conv  w2v   write to output file failed: %s", voxOut.c_str()));
        return kW2vWriteFailed;
    }
    return 0;
}

} // namespace

int wav2vox(TraceLog& log, const std::string& wavIn, const std::string& voxOut, const std::string& format) {
    log.Msg(Fmt("conv  wav2vox(%s, %s, %s)", wavIn.c_str(), voxOut.c_str(), format.c_str()));
    const VoxCoding coding = CodingOf(format);
    log.Msg(Fmt("conv  WAV -> %s", CodingName(coding)));

    File in(wavIn, "rb");
    if (!in) {
        log.MsgLevel(5, -1, Fmt("conv  w2v   can't open input file: %s", wavIn.c_str()));
        return kW2vInputOpen;
    }
    WavHeader h;
    if (const int failed = ReadWavHeader(log, in, wavIn, h); failed != 0) return failed;
    File out(voxOut, "wb");
    if (!out) {
        log.Msg(Fmt("conv  Can't open output file: %s", voxOut.c_str()));
        return kW2vOutputOpen;
    }
    log.Msg(Fmt("conv  %s (%dHz, %dbit, len=%d) -> %s (mono assumed)", wavIn.c_str(), int(h.rate), 8 * h.blockAlign,
                int(h.dataSize), voxOut.c_str()));

    std::int64_t bytesRead = 0;
    std::int64_t bytesWritten = 0;
    if (const int failed = EncodeWavData(log, in, out, wavIn, voxOut, coding, h, bytesRead, bytesWritten); failed != 0)
        return failed;
    // Closed explicitly because buffered bytes may fail to reach the disk only now. The destructor
    // drops the result of fclose, and 1 would then be returned for an incomplete file.
    if (!out.Close()) {
        log.Msg(Fmt("conv  w2v   flush or close of output file failed: %s", voxOut.c_str()));
        return kW2vCloseFailed;
    }
    log.Msg(Fmt("conv  end iBytesRead=%i, iBytesWritten=%i", int(bytesRead), int(bytesWritten)));
    return 1;
}

int voxAdpcm2wav(TraceLog& log, const std::string& voxIn, const std::string& wavOut, const std::string& format,
                 const std::string& rate, const std::string& bits) {
    log.Msg(Fmt("conv  voxAdpcm2wav call strVoxIn=[%s], strWavOut=[%s]", voxIn.c_str(), wavOut.c_str()));
    const VoxCoding coding = CodingOf(format);
    const std::uint32_t sampleRate = Upper(rate) == "6K" ? 6000 : 8000;
    // ADPCM decodes to 8-bit samples: its header says 1 byte whatever was asked.
    const std::uint16_t bytesPerSample = (bits == "16" && coding != VoxCoding::Adpcm) ? 2 : 1;

    File in;
    File out;
    if (int opened = OpenPair(log, voxIn, wavOut, in, out); opened != 1) return opened;

    const long length = in.Length();
    // An ADPCM byte holds two samples, a G.711 byte one: 1000 bytes of ADPCM give 2000 data bytes,
    // and 1000 bytes of mu-law written with 16 bits also give 2000. A length of -1 wraps in this
    // unsigned arithmetic, so the test for a negative length must stay ahead of any use of the
    // result.
    const std::uint64_t samples = coding == VoxCoding::Adpcm ? 2ull * std::uint64_t(length) : std::uint64_t(length);
    const std::uint64_t dataBytes = samples * bytesPerSample;
    if (length < 0 || dataBytes > 0xFFFFFFFFull - 36) {
        log.Msg(Fmt("conv  voxAdpcm2wav input cannot be read or is too long for a WAV file: %s", voxIn.c_str()));
        return kV2wReadFailed;
    }
    const std::vector<unsigned char> header = PcmHeader(sampleRate, bytesPerSample, std::uint32_t(dataBytes));
    if (!out.Write(header.data(), header.size())) {
        log.Msg(Fmt("conv  voxAdpcm2wav write to output file failed: %s", wavOut.c_str()));
        return kV2wWriteFailed;
    }

    constexpr std::size_t kBlock = 131072;
    std::vector<unsigned char> block(kBlock);
    std::vector<unsigned char> samplesOut;
    samplesOut.reserve(kBlock * 2 * bytesPerSample);
    // Kept outside the block loop: the decoder carries on from sample to sample, and a reset after
    // each 131072 bytes would break the signal there.
    hvaudio::AdpcmState st;
    hvaudio::AdpcmState_Init(st);
    std::int64_t total = 0;
    for (;;) {
        const std::size_t n = std::fread(block.data(), 1, kBlock, in.get());
        if (n == 0) break;
        total += static_cast<std::int64_t>(n);
        samplesOut.clear();
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t byte = block[i];
            if (coding == VoxCoding::Adpcm) {
                samplesOut.push_back(hvaudio::AdpcmDecodeToPcm8(st, byte >> 4));
                samplesOut.push_back(hvaudio::AdpcmDecodeToPcm8(st, byte & 0x0F));
                continue;
            }
            const int value = coding == VoxCoding::Mulaw ? hvaudio::MulawToLinear(byte) : hvaudio::AlawToLinear(byte);
            if (bytesPerSample == 1) {
                // Keeps the upper byte of the 16-bit value and moves it to unsigned: 0 gives 128,
                // -32124 gives -126 + 128 = 2.
                samplesOut.push_back(static_cast<unsigned char>((value >> 8) + 128));
            } else {
                samplesOut.push_back(static_cast<unsigned char>(value & 0xFF));
                samplesOut.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
            }
        }
        if (!out.Write(samplesOut.data(), samplesOut.size())) {
            log.Msg(Fmt("conv  voxAdpcm2wav write to output file failed: %s", wavOut.c_str()));
            return kV2wWriteFailed;
        }
    }
    // fread returns 0 both at the end and on an error, so the two are told apart after the loop. A
    // file that shrank or grew since it was measured fails too, as the header already states the
    // old size.
    if (std::ferror(in.get()) || total != length) {
        log.Msg(Fmt("conv  voxAdpcm2wav read %lld of %ld bytes of %s", static_cast<long long>(total), length,
                    voxIn.c_str()));
        return kV2wReadFailed;
    }
    if (!out.Close()) {
        log.Msg("conv  voxAdpcm2wav fflush or fclose returned error");
        return kV2wCloseFailed;
    }
    return 1;
}

int voxPcm2wav(TraceLog& log, const std::string& pcmIn, const std::string& wavOut, const std::string&,
               const std::string&, const std::string&) {
    log.Msg(Fmt("conv  voxPcm2wav call strVoxIn=[%s], strWavOut=[%s]", pcmIn.c_str(), wavOut.c_str()));
    File in;
    File out;
    if (int opened = OpenPair(log, pcmIn, wavOut, in, out); opened != 1) return opened;

    const long length = in.Length();
    if (length < 0 || std::uint64_t(length) > 0xFFFFFFFFull - 36) {
        log.Msg(Fmt("conv  voxPcm2wav input cannot be read or is too long for a WAV file: %s", pcmIn.c_str()));
        return kV2wReadFailed;
    }
    // The samples already have the form of an 8-bit WAV file, so a header is all that is added and
    // the bytes are copied as they are.
    const std::vector<unsigned char> header = PcmHeader(8000, 1, std::uint32_t(length));
    if (!out.Write(header.data(), header.size())) {
        log.Msg(Fmt("conv  voxPcm2wav write to output file failed: %s", wavOut.c_str()));
        return kV2wWriteFailed;
    }
    std::vector<unsigned char> block(131072);
    std::int64_t total = 0;
    for (;;) {
        const std::size_t n = std::fread(block.data(), 1, block.size(), in.get());
        if (n == 0) break;
        total += static_cast<std::int64_t>(n);
        if (!out.Write(block.data(), n)) {
            log.Msg(Fmt("conv  voxPcm2wav write to output file failed: %s", wavOut.c_str()));
            return kV2wWriteFailed;
        }
    }
    log.Msg(Fmt("conv  voxPcm2wav completing lBytesReadIn=[%i], lFileSizePcmInputFile=[%i] (with fflush)", int(total),
                int(length)));
    if (std::ferror(in.get()) || total != length) {
        log.Msg(
            Fmt("conv  voxPcm2wav read %lld of %ld bytes of %s", static_cast<long long>(total), length, pcmIn.c_str()));
        return kV2wReadFailed;
    }
    // Flushed apart from Close() so that the log tells the two failures apart. Close() still runs
    // after a failed flush, to release the file.
    if (std::fflush(out.get()) != 0) {
        log.Msg("conv  voxPcm2wav fflush returned error");
        out.Close();
        return kV2wCloseFailed;
    }
    if (!out.Close()) {
        log.Msg("conv  voxPcm2wav fclose returned error");
        return kV2wCloseFailed;
    }
    return 1;
}

} // namespace zktel
