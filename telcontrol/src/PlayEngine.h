// The play engine's inside: the sound-file loader, the position marker, the
// restart after a skip, pause and resume, and the in-play and in-record
// control keys that the channel-status handler hands on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zktel {

class Control;
class TraceLog;
struct LineInfo;

inline constexpr unsigned int kPlayEventMask = 0xB9;
inline constexpr std::int32_t kPlayStartSpeed = 4000; // bytes per second at every play start
inline constexpr std::int32_t kSkipBytes = 40000;
inline constexpr std::size_t kQueuedSoundFileChars = 4900;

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

// Restarts the play at the restart point when it is in state `fromState`
// (1 stopped for a skip, 2 paused): 0, 1 when it is not (nothing is done),
// or -1 when there is no play or the board refused (the play then stays stopped).
std::int32_t PlaySkip(Control& control, LineInfo& record, std::int32_t fromState);
std::int32_t PlayPositionUpdateMarker_AndResumePlay(Control& control, LineInfo& record, std::int32_t skipBytes,
                                                    bool skipToStart, bool playImmediately);
void Play_Pause(Control& control, LineInfo& record);
void Play_Resume(Control& control, LineInfo& record);

// A digit for the play's control keys: true when it ended a paused play
// (its skip-end key), after which the digit is not handled further.
bool PlayControlKey(Control& control, LineInfo& record, char digit);
// A digit for the recording's pause and resume keys.
void RecordControlKey(Control& control, LineInfo& record, char digit);

// Ends a play that is paused: the play completion runs at once, or, while
// the pause's stop has not completed, when it does. False when the line's
// play is not paused.
bool EndPausedPlay(Control& control, LineInfo& record);

} // namespace zktel
