#include "VmServices.h"

#include <hvcommon/Help.h>
#include <hvcommon/HvTraceSink.h>
#include <hvwin/Disk.h>
#include <hvwin/Process.h>
#include <hvwin/Shell.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <sstream>

namespace vmmgr {

namespace {

// The first of the names that is an executable file on PATH.
std::string FindOnPath(const std::vector<std::string>& names) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    for (const std::string& name : names) {
        std::stringstream folders(path);
        std::string folder;
        while (std::getline(folders, folder, ':')) {
            if (folder.empty()) continue;
            const std::string candidate = folder + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
    }
    return {};
}

// One sound at a time: a new play ends the player still running.
struct SoundPlayer {
    int pid = 0;
    bool Play(const std::string& command, const std::string& file, std::string* error) {
        if (pid > 0 && hvwin::IsProcessRunning(pid)) (void)hvwin::TerminateProcess(pid);
        pid = 0;
        std::vector<std::string> argv = hvwin::SplitCommandLine(command);
        if (argv.empty()) {
            const std::string player = FindOnPath({"paplay", "aplay", "play"});
            if (player.empty()) {
                const std::string what = "No sound player was found (paplay, aplay or play).";
                hvcommon::TraceToSink("sound " + what + " " + file);
                if (error) *error = what;
                return false;
            }
            argv.push_back(player);
            const std::string name = player.substr(player.rfind('/') + 1);
            if (name == "aplay" || name == "play") argv.push_back("-q");
        }
        argv.push_back(file);
        const hvbase::Result<int> started = hvwin::StartProcess(argv, hvwin::kHide, {});
        if (!started) {
            const std::string what = "The sound player " + argv.front() + " could not be started: " + started.error();
            hvcommon::TraceToSink("sound " + what);
            if (error) *error = what;
            return false;
        }
        pid = started.value();
        return true;
    }
};

} // namespace

VmServices VmServices::Platform() {
    VmServices s;
    auto player = std::make_shared<SoundPlayer>();
    s.playSound = [player](const std::string& command, const std::string& file, std::string* error) {
        return player->Play(command, file, error);
    };
    s.startEditor = [](const std::vector<std::string>& argv, std::string* error) {
        const hvbase::Result<int> started = hvwin::StartProcess(argv, hvwin::kNormalFocus, {});
        if (!started && error) *error = started.error();
        return started.value_or(0);
    };
    s.openHelp = [](const std::string&, int context) {
        hvcommon::TraceToSink("help  " + hvcommon::HelpUrl(hvcommon::HelpBook::VoicemailManager, context));
        hvcommon::ShowHelp(hvcommon::HelpBook::VoicemailManager, context);
    };
    s.freeBytes = [](const std::string& path) -> std::optional<std::uint64_t> {
        const hvbase::Result<hvwin::DiskSpace> space = hvwin::GetDiskFreeSpaceEx(path);
        if (!space) return std::nullopt;
        return space.value().freeBytesAvailable;
    };
    return s;
}

} // namespace vmmgr
