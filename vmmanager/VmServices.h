#pragma once
// What the voicemail manager does outside its window: playing a sound file,
// starting the sound editor, opening the help file and asking the free disk
// space. Each is a replaceable function, so that tests record what the window
// asked for and stand in for the player and the recorder.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vmmgr {

struct VmServices {
    // Plays a WAV file without waiting; a new sound replaces one still
    // playing. `player` is the player's command line ([PlayRecordConfig]
    // Player), the file one more argument; an empty one takes the first of
    // paplay, aplay or play found on PATH. False when no sound could be
    // started, `error` then saying what is missing.
    std::function<bool(const std::string& player, const std::string& fsPath, std::string* error)> playSound;
    // Starts the sound editor from an argument list (never through a shell)
    // without waiting for it; the process id, or 0 with `error` set.
    std::function<int(const std::vector<std::string>& argv, std::string* error)> startEditor;
    // Opens the help file at a context number.
    std::function<void(const std::string& fsPath, int context)> openHelp;
    // Bytes free to this user on the file system that holds the path.
    std::function<std::optional<std::uint64_t>(const std::string& fsPath)> freeBytes;

    // The platform's: the sound through the player named or found (the one
    // playing is ended first), the editor and the help opener through the
    // process layer, the disk space from the file system.
    static VmServices Platform();
};

} // namespace vmmgr
