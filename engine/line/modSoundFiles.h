#pragma once
// Sound-file look-up: a prompt named by a script (an absolute path, a path
// relative to the program folder or a bare name) becomes a file that exists
// for one line. The name comes substituted (by the play list, which refuses a
// value that picks a folder) and is looked up as it stands. Each place is
// tried with the name as given first and then with its dialled-number variant
// (welcome.wav and welcome_555.wav for a call that came in on 555): the name
// itself, the script folder, the script folder's voice folder, the line's
// system voice folder. When nothing is found the same is tried with the
// extension .vox, and last the system voice folder's SoundFileNotFound.wav is
// played, so that a caller always hears something. Nothing is cached.
#include <cstdint>
#include <string>

namespace engine {

class HvEngine;

// The first existing candidate, or "" when there is none (an empty name, a
// name the variant cannot be built from, a line without any loaded script
// once the name itself was not found).
std::string FindSoundFile_InDirs(HvEngine& e, std::int32_t lineId, std::string name);

// The path to play; never empty for a line id of 0 to 2000 (the not-found
// prompt, which is not tested for existence); "" above 2000.
std::string FindSoundFile(HvEngine& e, std::int32_t lineId, std::string name);

} // namespace engine
