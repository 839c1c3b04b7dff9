#include <hvtts/WavFile.h>

#include <soxr.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace hvtts {
namespace {

void PutU16(std::string& b, uint16_t v) {
    b.push_back(static_cast<char>(v & 0xff));
    b.push_back(static_cast<char>((v >> 8) & 0xff));
}

void PutU32(std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    }
}

std::string WavHeader(int sampleRate, uint32_t dataBytes) {
    std::string h;
    h.reserve(44);
    h += "RIFF";
    PutU32(h, 36 + dataBytes);
    h += "WAVE";
    h += "fmt ";
    PutU32(h, 16); // fmt chunk size
    PutU16(h, 1); // PCM
    PutU16(h, 1); // channels
    PutU32(h, static_cast<uint32_t>(sampleRate)); // samples per second
    PutU32(h, static_cast<uint32_t>(sampleRate) * 2); // bytes per second
    PutU16(h, 2); // block align
    PutU16(h, 16); // bits per sample
    h += "data";
    PutU32(h, dataBytes);
    return h;
}

std::string ErrnoText(int err) { return std::strerror(err); }

} // namespace

bool Resample(const std::vector<int16_t>& in, int inRate, int outRate, std::vector<int16_t>& out, std::string& error) {
    out.clear();
    if (inRate <= 0 || outRate <= 0) {
        error = "invalid sample rate " + std::to_string(inRate) + " -> " + std::to_string(outRate);
        return false;
    }
    if (in.empty()) {
        return true;
    }
    if (inRate == outRate) {
        out = in;
        return true;
    }
    const double ratio = static_cast<double>(outRate) / inRate;
    out.resize(static_cast<size_t>(std::ceil(in.size() * ratio)) + 16);
    size_t done = 0;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_error_t e = soxr_oneshot(inRate, outRate, 1, in.data(), in.size(), nullptr, out.data(), out.size(),
                                        &done, &io, &quality, nullptr);
    if (e != nullptr) {
        error = std::string("rate conversion failed: ") + e;
        out.clear();
        return false;
    }
    out.resize(done);
    return true;
}

bool WriteWavFile(const std::string& path, int sampleRate, const std::vector<int16_t>& samples, std::string& error) {
    namespace fs = std::filesystem;
    const uint64_t bytes = static_cast<uint64_t>(samples.size()) * 2;
    if (bytes > 0xffffffffull - 36) {
        error = "sound too long for a WAV file";
        return false;
    }
    if (sampleRate <= 0) {
        error = "invalid sample rate " + std::to_string(sampleRate);
        return false;
    }

    const fs::path target(path);
    if (target.filename().empty()) {
        error = "no file name in \"" + path + "\"";
        return false;
    }
    static std::atomic<unsigned> counter{0};
    const std::string tempName =
        "." + target.filename().string() + "." + std::to_string(::getpid()) + "." + std::to_string(++counter) + ".tmp";
    const fs::path temp = target.parent_path() / tempName;

    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr) {
        error = "cannot create \"" + temp.string() + "\": " + ErrnoText(errno);
        return false;
    }

    std::string data = WavHeader(sampleRate, static_cast<uint32_t>(bytes));
    data.reserve(data.size() + bytes);
    for (int16_t s : samples) {
        PutU16(data, static_cast<uint16_t>(s));
    }
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    int err = ok ? 0 : errno;
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        error = "cannot write \"" + temp.string() + "\": " + ErrnoText(err);
        std::remove(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        err = errno;
        error = "cannot rename to \"" + path + "\": " + ErrnoText(err);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

} // namespace hvtts
