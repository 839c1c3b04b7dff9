#pragma once
// Play, record and stop on a line: the media steps every module and
// subsystem takes on a line.
#include <cstdint>
#include <string>

namespace engine {

struct LineContext;

// Plays a list of sound names (separated by "," or ";"; empty items and
// "none" are skipped), each resolved by FindSoundFile, with the line's in-play
// keys. The list is substituted once; one whose value brings in a folder is
// refused (SubstituteSoundName) with a warning. An empty or refused list, or a
// play the control refuses, raises 8001 at once. Starting a play clears the
// line's timer. Returns 0; an unexpected error hangs the call up and is
// raised again to the caller.
std::int32_t PlaySoundStart(LineContext& c, const std::string& list);
// The same for a list substituted already: its text is not read for tokens.
std::int32_t PlaySubstitutedList(LineContext& c, const std::string& list);

// Stops whatever the line plays; a failure is only traced. Returns 0.
std::int32_t PlaySoundStop(LineContext& c);

// A new play id: the tick count modulo 1000000, never 0 (0 means "no play",
// whose end would never be matched).
std::int32_t NewPlayId();

// Stops the line's recording (or whatever its voice channel does). 0.
std::int32_t RecSoundStop(LineContext& c);

} // namespace engine
