#pragma once
// The path layer: where the texts of the system name a file in their own form
// (`data\Config.xml`, relative to the program folder, any case), this turns it
// into a path of this file system. Nothing else in the programs should build
// a file-system path out of such a text by hand.
//
// Case: a name that does not exist with its exact case is looked up in its
// folder without regard to ASCII case, one component at a time from the root.
// An exact match always wins; among several case-insensitive matches the first
// in byte order wins; when nothing matches, that component and everything
// after it are kept as given, so that a new file gets the name the caller
// chose. Folders are never lower-cased.
//
// Cost: a path spelt as on the disk costs one stat. The names of the last 64
// folders read are kept (shared by all threads) and used while the folder
// keeps its device, inode, change and modification times, so that looking up
// one sound name after another does not read the folder every time.
#include <string>
#include <vector>

struct stat;

namespace hvbase {

// A path text as the system writes it becomes a file-system path: `\` becomes
// `/`; a relative path is taken relative to the program folder; repeated
// separators collapse, "." components drop, ".." stays as it is; then the case
// of each component is resolved as above. A trailing separator is kept (one).
// An empty text names the program folder itself.
std::string ToFsPath(const std::string& designPath);

// The case resolution of ToFsPath for a path that already uses `/` (absolute,
// or relative to the current folder). Separators and "." are cleaned the same
// way; nothing is prefixed.
std::string ResolveCase(const std::string& fsPath);

// ToFsPath and the status of what the path names (stat(2), links followed) in
// one: true when something is there. A path spelt as on the disk costs one
// stat and nothing else.
bool StatFsPath(const std::string& designPath, struct stat& st);

// The first of the candidates (texts as ToFsPath takes them; empty ones are
// passed over) that names an ordinary file (links followed), by its index;
// -1 when none does. The same as trying each with ToFsPath and a stat, but
// candidates in one folder share that folder's status and the names kept of
// it: a candidate missing from a folder already seen costs no system call.
int FirstFile(const std::vector<std::string>& designPaths);

// Joins two pieces with exactly one `/` between them; an empty piece gives
// the other one unchanged.
std::string JoinPath(const std::string& base, const std::string& name);

// The program folder: $HV_HOME when it is set and not empty, else the folder
// of the running executable. No trailing `/` (except for the root itself).
// $HV_HOME is read on every call; the executable's path once a process.
std::string ProgramFolder();

// The standard folders under the program folder ("data", "Scripts", "system",
// "temp", "log"), each resolved without regard to case.
std::string DataFolder();
std::string ScriptsFolder();
std::string SystemFolder();
std::string TempFolder();
std::string LogFolder();

// Creates a folder and any missing parents (an existing folder spelt in
// another case is used, not doubled). True when the folder exists afterwards.
bool EnsureFolder(const std::string& fsPath);

// The full path of the running executable and its file name.
std::string ExecutablePath();
std::string ExecutableName();

} // namespace hvbase
