#pragma once
// The programs reach the platform base's path layer through common, like every
// other shared helper.
#include <hvbase/Paths.h>

namespace hvcommon {
using hvbase::ToFsPath;
using hvbase::ResolveCase;
using hvbase::JoinPath;
using hvbase::ProgramFolder;
using hvbase::DataFolder;
using hvbase::ScriptsFolder;
using hvbase::SystemFolder;
using hvbase::TempFolder;
using hvbase::LogFolder;
using hvbase::EnsureFolder;
using hvbase::ExecutablePath;
using hvbase::ExecutableName;
} // namespace hvcommon
