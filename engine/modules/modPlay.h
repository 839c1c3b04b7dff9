#pragma once
// Play lists, text-to-speech and play control: how a module's sound slot (or
// a text handed in) becomes an action on the line.
//
// An item is, after substitution, one of three kinds, tested in this order:
// a tone string (it begins with a dial character - 0-9, A-D, *, #, !, &, ",",
// T, P, M, L, I, X in either case - and holds no "\", "/" or "."), sent to the
// line as DTMF; a text-to-speech item (it ends in ".txt", or the module has a
// text-to-speech text), whose speech is generated into temp\tts_<line>_<n>.wav
// and played once the speech control reports the file ready; anything else is
// a sound list, played by PlaySoundStart.
#include <cstdint>
#include <string>

namespace engine {

class HvEngine;

// True when the item is sent as DTMF tones.
bool IsToneString(const std::string& item);

// Plays slot (1 to 10) of the module, or item when it is not empty (then the
// module is not read unless the item is a text file to speak). newTts starts a
// new speech job; false plays the line's last speech file again. -1 when
// refused (no module without an item: the call is hung up; a hang-up under
// way), else 0.
std::int32_t PrepareAndPlayWavAndTts(HvEngine& e, std::int32_t lineId, std::int16_t& moduleIdx, std::int16_t slot,
                                     bool newTts, const std::string& item);

// Plays a list of sound names (separated by "," or ";"; empty items and
// "none" are skipped), each resolved by FindSoundFile, with the line's in-play
// keys. An empty list, or a play the control refuses, raises 8001 at once.
// Starting a play clears the line's timer. Returns 0; an unexpected error
// hangs the call up and is raised again to the caller.
std::int32_t PlaySoundStart(HvEngine& e, std::int32_t lineId, const std::string& list);

// Stops whatever the line plays; a failure is only traced. Returns 0.
std::int32_t PlaySoundStop(HvEngine& e, std::int32_t lineId);

// A new play id: the tick count modulo 1000000, never 0 (0 means "no play",
// whose end would never be matched).
std::int32_t NewPlayId();

} // namespace engine
