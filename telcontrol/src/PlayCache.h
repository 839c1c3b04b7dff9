// Loaded plays kept for the next play of the same list: many lines play the
// same prompts, and a prompt read and reduced once is shared by every line
// that plays it while none of its files changed.
//
// A kept play whose files' paths are watched (FolderWatch) is known unchanged
// while no change was noticed since it was last checked; one that is not
// watched, or after a change was noticed, is checked by each file's status.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "FolderWatch.h"
#include "PlayEngine.h"

namespace zktel {

class TraceLog;

// What a file of a list was when its play was loaded: an entry is used
// again only while every file still looks the same.
struct PlayFileStamp {
    bool present = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    bool operator==(const PlayFileStamp& o) const {
        return present == o.present && device == o.device && inode == o.inode && size == o.size &&
            modifiedNs == o.modifiedNs && changedNs == o.changedNs;
    }
};
PlayFileStamp StampOf(const std::string& name);

class PlayCache {
public:
    // Plays no line holds any more stay kept up to these bounds, the least
    // recently played going first. A play whose files changed less than
    // `settleNs` ago is not kept: such a file may still be being written,
    // and a second change within the file system's time step would not
    // show in its stamp.
    explicit PlayCache(std::size_t idleBytes = std::size_t{16} << 20, std::size_t idleEntries = 256,
                       std::int64_t settleNs = 1'000'000'000);

    // The play of the list: the kept one while its files are unchanged,
    // else loaded by LoadSoundFiles (and kept when something was loaded).
    // 0 or LoadSoundFiles' failure code, with its text in `error`.
    std::int32_t Load(const std::string& soundFiles, int line, TraceLog& log, std::shared_ptr<const LoadedPlay>& play,
                      std::string& error);

    std::size_t Entries() const;
    // Whether the kept play of the list is checked by change notices.
    bool Watched(const std::string& soundFiles) const;
    // The bytes of kept plays that no line holds.
    std::size_t IdleBytes() const;

private:
    struct Entry {
        std::shared_ptr<const LoadedPlay> play;
        std::vector<PlayFileStamp> stamps;
        std::list<std::string>::iterator age; // in ages_, most recent first
        FolderWatch::Holds holds;
        bool watched = false; // every file's path is watched by `holds`
        bool watchable = true; // false once a watch was refused
        std::uint64_t seen = 0; // the watch's change count when last found unchanged
        // The program folder the list's relative names were watched under
        // (empty when every name is absolute).
        std::string home;
    };
    // Watches every file of the list; false (nothing held) when one cannot be.
    bool WatchAll(const std::vector<std::string>& names, FolderWatch::Holds& holds);
    void Keep(const std::string& soundFiles, std::shared_ptr<const LoadedPlay> play, std::vector<PlayFileStamp> stamps,
              FolderWatch::Holds holds, bool watched, std::uint64_t seen, std::string home);
    void Trim();

    const std::size_t idleBytes_;
    const std::size_t idleEntries_;
    const std::int64_t settleNs_;
    mutable std::mutex mutex_;
    FolderWatch watch_;
    std::unordered_map<std::string, Entry> entries_;
    std::list<std::string> ages_;
};

} // namespace zktel
