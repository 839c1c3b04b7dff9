#pragma once
// A WAV file of a tone, for the tests and benchmarks whose scripts play one
// (link hvaudio).
#include <cmath>
#include <cstdint>
#include <string>

#include <hvaudio/Wav.h>

namespace hvtesting {

// A 16-bit 8 kHz mono WAV of a 440 Hz tone of `seconds` at `amplitude`.
inline std::string ToneWav(double seconds, int amplitude) {
    const auto samples = static_cast<std::uint32_t>(seconds * 8000);
    std::string data;
    for (std::uint32_t i = 0; i < samples; ++i) {
        const auto s = static_cast<std::int16_t>(amplitude * std::sin(2 * 3.14159265 * 440 * i / 8000.0));
        data.push_back(static_cast<char>(s & 0xff));
        data.push_back(static_cast<char>((s >> 8) & 0xff));
    }
    const std::vector<std::uint8_t> header = hvaudio::WavHeader(
        hvaudio::Format{.coding = hvaudio::Coding::Pcm16, .rate = 8000}, static_cast<std::uint32_t>(data.size()));
    return std::string(header.begin(), header.end()) + data;
}

} // namespace hvtesting
