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
// a sound list, played by PlaySoundStart (the line floor's, line/LineMedia.h).
#include <cstdint>
#include <string>

namespace engine {

class HvEngine;
struct LineContext;

// True when the item is sent as DTMF tones.
bool IsToneString(const std::string& item);
// The characters of a tone string that are dialled: the DTMF digits (0-9,
// A-D in either case, *, #), the pause "," and the flash "!" or "&". The
// letters that would ask the board for call analysis (L, I, X) or a dial
// mode (T, P, M) are left out, so that a word such as a caller's name is
// played as the tones it holds and ends with its play end.
std::string DialCharacters(const std::string& item);

// Plays slot (1 to 10) of the module, or item when it is not empty (then the
// module is not read unless the item is a text file to speak). newTts starts a
// new speech job; false plays the line's last speech file again. -1 when
// refused (no module without an item: the call is hung up; a hang-up under
// way; a sound name whose folder a substituted value picked: the module's
// Fail path is taken, or the call hung up), else 0.
std::int32_t PrepareAndPlayWavAndTts(LineContext& c, std::int16_t& moduleIdx, std::int16_t slot, bool newTts,
                                     const std::string& item);

} // namespace engine
