#pragma once
// Saving a file so that a crash or a full disk never leaves it half written:
// every program's safe save goes through here.
#include <sys/types.h>

#include <string>
#include <string_view>

namespace hvwin {

// Replaces `path` with `data`: writes a temporary file in the same folder,
// flushes it to disk, and renames it over `path`, so that a reader sees either
// the old or the new file, never a part. An existing file's permission bits
// are kept (a new one gets 0666 less the file-creation mask); a symbolic link
// is followed. On failure the temporary file is removed and the old file is
// untouched. Returns 0 on success, else the errno value.
int WriteFileAtomically(const std::string& path, std::string_view data);

// The process's file-creation mask, read without changing it (umask() would
// change it for a moment for every thread of the process).
mode_t CurrentUmask();

} // namespace hvwin
