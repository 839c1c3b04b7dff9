// The switch's own settings: section [SimulatedBoard] of HV.INI in the
// program folder.
#include <dirent.h>
#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "voiceboard/Switch.h"

namespace vb::sim {

namespace {

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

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

// Reads one section of a private-profile file: keys without regard to case.
bool ReadKey(const std::string& file, const std::string& section, const std::string& key, std::string& value) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';') continue;
    if (t.front() == '[') {
      size_t close = t.find(']');
      inSection = close != std::string::npos && strcasecmp(Trim(t.substr(1, close - 1)).c_str(), section.c_str()) == 0;
      continue;
    }
    if (!inSection) continue;
    size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    if (strcasecmp(Trim(t.substr(0, eq)).c_str(), key.c_str()) == 0) {
      value = Trim(t.substr(eq + 1));
      return true;
    }
  }
  return false;
}

}  // namespace

std::string ProgramFolder() {
  if (const char* home = std::getenv("HV_HOME"); home && *home) return home;
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string exe(buf, static_cast<size_t>(n));
  size_t slash = exe.rfind('/');
  return slash == std::string::npos ? "." : exe.substr(0, slash);
}

Config LoadConfig() { return LoadConfig(ProgramFolder()); }

Config LoadConfig(const std::string& programFolder) {
  Config c;
  c.programFolder = programFolder;
  std::string ini = FindNoCase(programFolder, "HV.INI");
  std::string v;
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
  if (ReadKey(ini, "SimulatedBoard", "Socket", v)) c.socketName = (v == "0") ? "" : v;
  return c;
}

// Path of a file in the program folder's temp folder (found without regard
// to case; created when missing).
std::string TempPath(const std::string& programFolder, const std::string& name) {
  std::string temp = FindNoCase(programFolder, "temp");
  if (access(temp.c_str(), F_OK) != 0) mkdir(temp.c_str(), 0700);
  return temp + "/" + name;
}

}  // namespace vb::sim
