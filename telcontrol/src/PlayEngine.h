// The play engine's inside that needs no line's channel: the sound-file
// loader and the position marker's arithmetic.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zktel {

class TraceLog;
struct LineInfo;

inline constexpr unsigned int kPlayEventMask = 0xB9;
inline constexpr std::int32_t kPlayStartSpeed = 4000; // bytes per second at every play start
inline constexpr std::int32_t kSkipBytes = 40000;
inline constexpr std::size_t kQueuedSoundFileChars = 4900;

// An address as the trace lines show it (its low 32 bits in hex).
inline unsigned Hex(const void* p) { return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p)); }

// The audio of one play: the pieces kept from the list, merged (each
// without its last 2 bytes), and the sum the skip bounds are taken from
// (data bytes + 24 for every piece kept). `wav` tells how the list was read.
struct LoadedPlay {
    std::vector<char> buffer;
    std::int32_t totalBytes = 0;
    int piecesKept = 0;
    bool wav = false;
};

// The names of a list: split at commas, each trimmed and cut to 299
// characters, empty ones left out, at most 999.
std::vector<std::string> SplitSoundList(const std::string& list);

// Splits the list, reads every piece and merges what is kept. 0, or the
// negative code of the first failure, with its text in `error`.
std::int32_t LoadSoundFiles(const std::string& soundFiles, int line, TraceLog& log, LoadedPlay& play,
                            std::string& error);

// The position bookkeeping of a key, without the line: the count of bytes
// played after `elapsed100ns` at `speed` (only counted while playing), the
// skip added, kept within 0 and the play's total (total - 4 above it); 0
// when reset to start.
std::int32_t PlayPosAfterUpdate(std::int32_t count, std::uint64_t elapsed100ns, std::int32_t speed, bool playing,
                                std::int32_t skipBytes, bool resetToStart, std::int32_t total);
// How far a restart at `offset` moves into an entry of `length` bytes: the
// offset rounded down to 64 plus the 24 lead-in bytes, 64 less when that
// would pass the entry's end, never beyond it; 0 restarts at the start.
std::int32_t PlaySkipMove(std::int32_t offset, std::int32_t length);

// The marker's clock: 100 ns units, from the program's clock.
std::int64_t PlayPosNow();
// The time since a marker taken at `then`, in 100 ns units.
std::uint64_t PlayPosElapsed(std::int64_t then);
// The marker of a record (its caller holds the record's mutex).
void PlayPos_SetMarker(LineInfo& record, std::int32_t byteCount, std::int32_t speed);
std::uint64_t PlayPos_ElapsedSinceMarker(LineInfo& record);
void PlayPos_AddElapsedAndSetSpeed(LineInfo& record, std::int32_t newSpeed);

} // namespace zktel
