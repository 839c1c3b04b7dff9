// Helpers the fuzz targets share: a private temporary folder for the files a
// reader needs, and the cutting of one input into its parts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace hvfuzz {

// A folder of its own under $TMPDIR (else /tmp), made once per process and
// removed at exit. A crashed run leaves it behind; scripts/fuzz.sh points
// TMPDIR into its build folder and empties it before each run.
inline const std::string& TempFolder() {
    // Never destroyed, so that the handler at exit can still read it.
    static const std::string* const folder = [] {
        const char* base = std::getenv("TMPDIR");
        auto* path = new std::string(std::string(base && *base ? base : "/tmp") + "/hvfuzz-XXXXXX");
        if (!::mkdtemp(path->data())) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(TempFolder(), ec);
        });
        return path;
    }();
    return *folder;
}

// Writes bytes to a file (made with its folders), replacing what was there.
inline void WriteFile(const std::string& path, std::string_view bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
}

// Cuts the input at every byte 0x00 into at most `parts` pieces (the last
// piece keeps any further 0x00 bytes); missing pieces are empty. A dictionary
// of the target holds "\x00" so that the fuzzer finds the cut.
inline std::vector<std::string_view> SplitInput(const uint8_t* data, size_t size, size_t parts) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> out;
    while (out.size() + 1 < parts) {
        const size_t cut = rest.find('\0');
        if (cut == std::string_view::npos) break;
        out.push_back(rest.substr(0, cut));
        rest.remove_prefix(cut + 1);
    }
    out.push_back(rest);
    out.resize(parts);
    return out;
}

// The lines of a text, cut at LF (a CR before it is kept).
inline std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const size_t lf = text.find('\n');
        lines.emplace_back(text.substr(0, lf));
        if (lf == std::string_view::npos) break;
        text.remove_prefix(lf + 1);
    }
    return lines;
}

// Whether HVFUZZ_VERBOSE is set: targets then write what they send and get
// to standard error, for looking at one reproducer.
inline bool Verbose() {
    static const bool verbose = std::getenv("HVFUZZ_VERBOSE") != nullptr;
    return verbose;
}

// A failed check of a target's own (a reader broke a rule it promises):
// reported like a crash, with this text.
[[noreturn]] inline void Fail(const char* what) {
    ::write(2, "hvfuzz check failed: ", 21);
    ::write(2, what, std::char_traits<char>::length(what));
    ::write(2, "\n", 1);
    std::abort();
}

} // namespace hvfuzz
