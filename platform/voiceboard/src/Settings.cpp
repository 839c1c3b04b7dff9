// The switch's own settings: section [SimulatedBoard] of HV.INI in the
// program folder.
#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <voiceboard/FarEnd.h>
#include <voiceboard/Switch.h>

#include <hvbase/LocalSocket.h>
#include <hvbase/TraceSink.h>
#include <hvwin/Module.h>
#include <hvwin/Profile.h>

namespace voiceboard::sim {

namespace {

// The entry of folder whose name equals name without regard to case
// (the exact name first).
std::string FindNoCase(const std::string& folder, const std::string& name) {
    std::string exact = folder + "/" + name;
    if (access(exact.c_str(), F_OK) == 0) return exact;
    DIR* d = opendir(folder.c_str());
    if (!d) return exact;
    std::string found = exact;
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            found = folder + "/" + e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

} // namespace

std::string ProgramFolder() {
    if (const char* home = std::getenv("HV_HOME"); home && *home) return home;
    std::string folder = hvwin::GetModuleFolder();
    return folder.empty() ? "." : folder;
}

Config LoadConfig() { return LoadConfig(ProgramFolder()); }

Config LoadConfig(const std::string& programFolder) {
    Config c;
    c.programFolder = programFolder;
    std::string ini = FindNoCase(programFolder, "HV.INI");
    std::string v;
    // The value of a key of [SimulatedBoard]; false when the key is missing.
    auto ReadKey = [](const std::string& file, const char* section, const char* key, std::string& value) {
        static const std::string kMissing = "\x01missing";
        value = hvwin::GetPrivateProfileString(section, key, kMissing, file);
        return value != kMissing;
    };
    auto intKey = [&](const char* key, int& field, int lo, int hi) {
        if (ReadKey(ini, "SimulatedBoard", key, v) && !v.empty()) {
            char* end = nullptr;
            long x = std::strtol(v.c_str(), &end, 10);
            if (end != v.c_str() && x >= lo && x <= hi) field = static_cast<int>(x);
        }
    };
    if (ReadKey(ini, "SimulatedBoard", "TimeScale", v) && !v.empty()) {
        char* end = nullptr;
        double x = std::strtod(v.c_str(), &end);
        if (end != v.c_str() && x > 0 && x <= 1000) c.timeScale = x;
    }
    intKey("VoiceBoards", c.voiceBoards, 0, 500);
    intKey("ChannelsPerBoard", c.channelsPerBoard, 1, 32);
    intKey("AnalogBoards", c.analogBoards, 0, 500);
    intKey("DigitalBoards", c.digitalBoards, 0, 64);
    intKey("TimeSlots", c.timeSlots, 1, 31);
    int pbx = c.pbxDisplay ? 1 : 0;
    intKey("PbxDisplay", pbx, 0, 1);
    c.pbxDisplay = pbx != 0;
    int dm3 = c.dm3DigitalBoards ? 1 : 0;
    intKey("DM3DigitalBoards", dm3, 0, 1);
    c.dm3DigitalBoards = dm3 != 0;
    int realTime = c.realTimePriority ? 1 : 0;
    intKey("RealTimePriority", realTime, 0, 1);
    c.realTimePriority = realTime != 0;
    int manual = c.manualTime ? 1 : 0;
    intKey("ManualTime", manual, 0, 1);
    c.manualTime = manual != 0;
    if (ReadKey(ini, "SimulatedBoard", "Socket", v)) {
        // A name in the socket folder, nothing else: a path here would have
        // the switch bind (and first clear) a file anywhere.
        c.socketName = (v == "0") ? "" : v;
        if (!c.socketName.empty() && !hvbase::IsPlainFileName(c.socketName)) {
            hvbase::TraceToSink("simulated board: [SimulatedBoard] Socket=" + v +
                                " is not a plain file name; the far end has no socket");
            c.socketName.clear();
        }
    }
    return c;
}

std::string FarEndSocketPath(const std::string& programFolder, const std::string& socketName, std::string* why) {
    if (!hvbase::IsPlainFileName(socketName)) {
        if (why) *why = "the socket name \"" + socketName + "\" is not a plain file name";
        return "";
    }
    return hvbase::SocketPath(programFolder, socketName);
}

// The far end's socket (the server makes its folder; nothing is made here).
std::string TempPath(const std::string& programFolder, const std::string& name) {
    return FarEndSocketPath(programFolder, name);
}

} // namespace voiceboard::sim
