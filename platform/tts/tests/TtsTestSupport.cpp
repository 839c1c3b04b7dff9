/*
 * Reads WAV files for the tests from their raw bytes, so a file is checked without the code that
 * wrote it. ReadWav loads the file through ReadAll and walks its chunks with the little-endian
 * readers U16 and U32. A failed check fills problem and returns with ok still false, so a test
 * looks at ok before it uses the other fields.
 */
#include "TtsTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace hvtts::test {
namespace {

// The casts to unsigned char stop bytes from 0x80 up from sign-extending over the high byte. The
// caller makes sure that at + 1 lies inside b.
uint16_t U16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

uint32_t U32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(U16(b, at)) | (static_cast<uint32_t>(U16(b, at + 2)) << 16);
}

} // namespace

int WavInfo::Peak() const {
    int peak = 0;
    for (int16_t s : samples) {
        // Widened to int before abs, so -32768 gives 32768, which an int16_t cannot hold.
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    return peak;
}

// A file that cannot be opened gives an empty string, which ReadWav then reports as not a
// RIFF/WAVE file.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

WavInfo ReadWav(const std::string& path) {
    WavInfo w;
    const std::string b = ReadAll(path);
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
        w.problem = "not a RIFF/WAVE file";
        return w;
    }
    // The RIFF size leaves out its own 8-byte header: a 44-byte file must say 36.
    if (U32(b, 4) != b.size() - 8) {
        w.problem = "RIFF size " + std::to_string(U32(b, 4)) + " for a file of " + std::to_string(b.size()) + " bytes";
        return w;
    }
    bool haveFmt = false;
    bool haveData = false;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::string id = b.substr(at, 4);
        const uint32_t size = U32(b, at + 4);
        const size_t body = at + 8;
        if (body + size > b.size()) {
            w.problem = "chunk " + id + " runs past the end of the file";
            return w;
        }
        // A shorter fmt chunk is stepped over and ends up reported as missing.
        if (id == "fmt " && size >= 16) {
            haveFmt = true;
            w.format = U16(b, body);
            w.channels = U16(b, body + 2);
            w.sampleRate = U32(b, body + 4);
            w.byteRate = U32(b, body + 8);
            w.blockAlign = U16(b, body + 12);
            w.bits = U16(b, body + 14);
        } else if (id == "data") {
            haveData = true;
            w.dataBytes = size;
            for (size_t i = 0; i + 1 < size; i += 2) {
                w.samples.push_back(static_cast<int16_t>(U16(b, body + i)));
            }
        }
        // Chunks start at even offsets: a body of 5 bytes is followed by one pad byte that its
        // size does not count.
        at = body + size + (size & 1);
    }
    if (!haveFmt || !haveData) {
        w.problem = "fmt or data chunk missing";
        return w;
    }
    w.ok = true;
    return w;
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        names.push_back(e.path().filename().string());
    }
    // The directory iterator promises no order; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace hvtts::test
