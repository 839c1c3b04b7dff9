#pragma once
// The programs reach the platform base's path layer through common, like every
// other shared helper.
#include <hvbase/Paths.h>

namespace hvcommon {
using hvbase::DataFolder;
using hvbase::EnsureFolder;
using hvbase::ExecutableName;
using hvbase::ExecutablePath;
using hvbase::FirstFile;
using hvbase::JoinPath;
using hvbase::LogFolder;
using hvbase::ProgramFolder;
using hvbase::ResolveCase;
using hvbase::ScriptsFolder;
using hvbase::StatFsPath;
using hvbase::SystemFolder;
using hvbase::TempFolder;
using hvbase::ToFsPath;
} // namespace hvcommon
