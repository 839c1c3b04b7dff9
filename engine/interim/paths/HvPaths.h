#pragma once
// Interim: the path layer (see engine/interim/README.txt).
#include <string>

namespace hv {
std::string ToFsPath(const std::string& designPath);
std::string JoinPath(const std::string& base, const std::string& name);
std::string ProgramFolder();
std::string TempFolder();
std::string LogFolder();
bool EnsureFolder(const std::string& fsPath);
std::string ExecutablePath();
std::string ExecutableName();
} // namespace hv
