#pragma once
// Small helpers shared by the profile and registry code.

#include <cstddef>
#include <string>
#include <string_view>

#include <sys/stat.h>

#include <hvwin/SafeSave.h>

namespace hvwin::detail {

// A space or a tab.
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool EqualsNoCase(std::string_view a, std::string_view b);
// Negative, zero or positive as a is before, equal to or after b, comparing
// ASCII letters without regard to case.
int CompareNoCase(std::string_view a, std::string_view b);

// Reads the whole file. Returns 0 on success, else the errno value
// (ENOENT for a missing file).
int ReadWholeFile(const std::string& path, std::string& out);

// Reads a regular file of at most maxBytes without waiting on it: 0 on
// success, EINVAL for anything but a regular file (a FIFO, a device, a
// folder), EFBIG for a larger file, else the errno value (ENOENT for a
// missing file). `st` gets the file's status as it was opened.
int ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& out, struct stat& st);

using hvwin::WriteFileAtomically;

// Creates the folder and its missing parents. Returns 0 or the errno value.
int MakeFolders(const std::string& path);

// The folder part of a path ("." when it has none).
std::string FolderOf(const std::string& path);

} // namespace hvwin::detail
