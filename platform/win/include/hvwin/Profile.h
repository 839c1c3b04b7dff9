#pragma once
// Private-profile files: sections in square brackets, "key=value" lines,
// comment lines beginning with ';'. A file is parsed once and kept until its
// identity, size or modification time changes (our own writes drop it), so
// changes made by other programs are seen at the next call; the cache is
// shared by all threads. Only regular files of at most kMaxProfileFileBytes
// are read: anything else (a FIFO, a device, a folder, a larger file) reads
// as a missing file, cannot be written, and is reported through the trace
// sink once until it changes.
//
// Reading rules:
// - section and key names match without regard to (ASCII) case; blanks around
//   them are ignored;
// - only the first section of a name is searched, and in it the first line
//   with the key counts;
// - a value is the text after the first '=', with leading and trailing blanks
//   (spaces, tabs) removed and then one pair of enclosing matching ' or "
//   removed;
// - lines end with CR LF or a bare LF.
//
// The file name is a file-system path used as given.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hvwin {

inline constexpr std::size_t kMaxProfileFileBytes = 8u << 20; // 8 MiB

// The value of `key` in `section`, or `def` (with trailing blanks removed)
// when the file, the section or the key is missing. A key present with an
// empty value gives "". At most size-1 characters come back.
std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def,
                                    const std::string& file, std::size_t size = 512);

// The value read as a signed decimal number: leading blanks skipped, an
// optional sign, digits up to the first non-digit ("15 abc" gives 15, "abc"
// gives 0). A missing key or an empty value gives `def`. Digits beyond the
// 32-bit range wrap around.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int def, const std::string& file);

// Writes `key`=`value` into `section`: replaces the first line with the key,
// or appends the key after the last non-blank line of the section, or appends
// the section at the end of the file, creating the file when it is missing.
// No value deletes the key (every line of it in the section); no key deletes
// the section (every section of that name, with its lines). All other lines
// are kept as they were. New lines end with CR LF. The file is replaced
// atomically (a temporary file in the same folder, then a rename).
// Returns false when the file cannot be read or written, and for names or
// values that would break the file's lines (CR or LF anywhere, '=' in a key,
// ']' in a section name, an empty section or key name).
bool WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value, const std::string& file);

// The section names of the file, in file order, each once (first spelling).
std::vector<std::string> GetPrivateProfileSectionNames(const std::string& file);

// The key names of the first section called `section`, in file order, each
// once (first spelling).
std::vector<std::string> GetPrivateProfileKeyNames(std::string_view section, const std::string& file);

// The keys of the first section called `section` with their values (read as
// GetPrivateProfileString reads them, without the length limit), in file
// order, each key once.
std::vector<std::pair<std::string, std::string>> GetPrivateProfileSection(std::string_view section,
                                                                          const std::string& file);

} // namespace hvwin
