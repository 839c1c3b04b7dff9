// Change notices (inotify) for the folders that kept sound files sit in, so
// that a kept play is known unchanged without reading each file's status.
//
// A path is watched from the root down: each folder on the way is watched for
// changes of the one name the path goes on with (compared without regard to
// ASCII case, as the path look-up resolves names), and the last folder for
// changes of the file's name. Any such change, a watched folder deleted,
// moved or unmounted, and notices lost to a full queue all count as a change.
// A name relative to the program folder is watched where it resolves now; its
// user sees to a change of the program folder. Paths the notices cannot vouch
// for are not watched: those relative to the current folder, through a
// symbolic link or "..", a file with more than one name, a folder
// on a file system whose changes may come from elsewhere (network file
// systems), and any folder the kernel refuses a watch for.
//
// Not thread-safe: its owner serialises the calls.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace zktel {

class FolderWatch {
public:
    // One name watched in one folder, held by a user of the watch.
    struct Hold {
        int wd = -1;
        std::uint64_t serial = 0; // of the watch it was taken of
        std::string name; // ASCII lower case
    };
    using Holds = std::vector<Hold>;

    FolderWatch(); // without change notices when the kernel gives none
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Reads the notices queued (never waits) and returns the count of
    // changes seen so far: a user whose path was watched before the count
    // was read knows the path unchanged while the count stays the same.
    std::uint64_t Changes();

    // Watches what `designPath` (a sound file's name as a play list gives
    // it, as hvbase::ToFsPath takes it) resolves through, adding to `holds`; false when the path cannot be
    // watched, with nothing added. A missing file is watched for its
    // appearance.
    bool Watch(const std::string& designPath, Holds& holds);

    // Whether every hold still has its watch (none was deleted or moved).
    bool Alive(const Holds& holds) const;

    // Gives the holds back; a watch no hold needs any more is removed.
    void Release(Holds& holds);

private:
    struct Folder {
        std::string path;
        std::uint64_t serial = 0;
        std::size_t holds = 0;
        bool files = false; // watched for writes of its files, not only for its names
        std::unordered_map<std::string, std::size_t> names; // lower-case name -> holds
    };
    // The watch of a folder (for its files' writes too when `files`),
    // added or widened when needed; -1 when refused.
    int WatchFolder(const std::string& path, bool files);
    void Drop(std::unordered_map<int, Folder>::iterator folder, bool removedByKernel);

    int fd_ = -1;
    std::uint64_t changes_ = 0;
    std::uint64_t serial_ = 0;
    std::unordered_map<int, Folder> folders_; // by watch descriptor
    std::unordered_map<std::string, int> byPath_; // folder path -> watch descriptor
};

} // namespace zktel
