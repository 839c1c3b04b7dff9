/*
 * Answers a request for a sound list with a play already in memory while its files are unchanged,
 * and loads it otherwise. Load first compares the watch's change count, then the files' stamps,
 * and last calls LoadSoundFiles and hands the result to Keep. The map, the age list and the watch
 * are guarded by one mutex, which is free while files are being loaded. Whether a play is idle is
 * read from its shared_ptr count, so a caller keeps a play from being dropped by holding the
 * pointer.
 */
#include "PlayCache.h"

#include <sys/stat.h>

#include <ctime>

#include <hvbase/Paths.h>

#include "TraceLog.h"

namespace zktel {

namespace {

std::int64_t Ns(const struct timespec& t) { return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

// With a settle time of one second and the clock at 100 s the limit is 99 s, so a file changed at
// 99.5 s makes the list unsettled. The real-time clock is read because file times are on it.
// Missing files are passed over.
bool Settled(const std::vector<PlayFileStamp>& stamps, std::int64_t settleNs) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t limit = Ns(now) - settleNs;
    for (const PlayFileStamp& s : stamps)
        if (s.present && (s.modifiedNs > limit || s.changedNs > limit)) return false;
    return true;
}

// The program folder when a name of the list is relative to it, else "".
std::string HomeOf(const std::vector<std::string>& names) {
    for (const std::string& name : names)
        if (name.front() != '/' && name.front() != '\\') return hvbase::ProgramFolder();
    return {};
}

} // namespace

PlayFileStamp StampOf(const std::string& name) {
    PlayFileStamp s;
    struct stat st {};
    // A missing file keeps the default stamp, and two such stamps compare equal: a list with a
    // missing file can be shared until that file appears.
    if (!hvbase::StatFsPath(name, st)) return s;
    s.present = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.modifiedNs = Ns(st.st_mtim);
    s.changedNs = Ns(st.st_ctim);
    return s;
}

PlayCache::PlayCache(std::size_t idleBytes, std::size_t idleEntries, std::int64_t settleNs)
    : idleBytes_(idleBytes), idleEntries_(idleEntries), settleNs_(settleNs) {}

std::int32_t PlayCache::Load(const std::string& soundFiles, int line, TraceLog& log,
                             std::shared_ptr<const LoadedPlay>& play, std::string& error) {
    std::vector<std::string> names;
    std::vector<PlayFileStamp> stamps;
    FolderWatch::Holds holds;
    bool watched = false;
    std::uint64_t seen = 0;
    std::string home;
    {
        std::lock_guard lock(mutex_);
        // Read before any file is looked at: a change noticed later moves the count away from this
        // one, and the next Load checks the files again.
        seen = watch_.Changes();
        auto found = entries_.find(soundFiles);
        auto share = [&] {
            ages_.splice(ages_.begin(), ages_, found->second.age);
            // The caller's pointer is set before Trim, so that the count is above one and this
            // play is not dropped as idle.
            play = found->second.play;
            Trim();
            if (log.Enabled(6))
                log.MsgLevel(
                    6, line,
                    Fmt("play  sound files unchanged since loaded: %i bytes shared", int(play->buffer.size())));
            return 0;
        };
        if (found != entries_.end() && found->second.watched && found->second.seen == seen &&
            (found->second.home.empty() || found->second.home == hvbase::ProgramFolder()))
            return share();
        names = SplitSoundList(soundFiles);
        home = HomeOf(names);
        if (found != entries_.end()) {
            // A change was noticed somewhere, or the list is not watched:
            // watched again where a watch went (before the files are looked
            // at), then checked by the files' status.
            Entry& entry = found->second;
            if (entry.watchable && !(entry.watched && watch_.Alive(entry.holds) && entry.home == home)) {
                FolderWatch::Holds renewed;
                entry.watched = WatchAll(names, renewed);
                // A refused watch is not tried again for this entry; from then on its stamps
                // decide.
                entry.watchable = entry.watched;
                watch_.Release(entry.holds);
                entry.holds = std::move(renewed);
                entry.home = home;
            }
            for (const std::string& name : names) stamps.push_back(StampOf(name));
            if (entry.stamps == stamps) {
                entry.seen = seen;
                return share();
            }
        }
        // A play that will be kept is watched before the status of its
        // files is read (again) and they are loaded; one of files changed a
        // moment ago is not kept, so not watched either.
        stamps.clear();
        for (const std::string& name : names) stamps.push_back(StampOf(name));
        if (Settled(stamps, settleNs_)) {
            watched = WatchAll(names, holds);
            if (watched) {
                stamps.clear();
                for (const std::string& name : names) stamps.push_back(StampOf(name));
            }
        }
    }
    // The mutex is free here, so two lines may load the same list at once; the later Keep replaces
    // the earlier entry.
    auto loaded = std::make_shared<LoadedPlay>();
    const std::int32_t rc = LoadSoundFiles(soundFiles, line, log, *loaded, error);
    // The stamps date from before the loading, so a file rewritten meanwhile differs from them at
    // the next Load.
    const bool keep = rc >= 0 && loaded->piecesKept > 0 && Settled(stamps, settleNs_);
    if (!keep) {
        std::lock_guard lock(mutex_);
        watch_.Release(holds);
    }
    if (rc < 0) return rc;
    play = loaded;
    if (keep) Keep(soundFiles, std::move(loaded), std::move(stamps), std::move(holds), watched, seen, std::move(home));
    return 0;
}

bool PlayCache::WatchAll(const std::vector<std::string>& names, FolderWatch::Holds& holds) {
    for (const std::string& name : names) {
        if (!watch_.Watch(name, holds)) {
            watch_.Release(holds);
            return false;
        }
    }
    return true;
}

void PlayCache::Keep(const std::string& soundFiles, std::shared_ptr<const LoadedPlay> play,
                     std::vector<PlayFileStamp> stamps, FolderWatch::Holds holds, bool watched, std::uint64_t seen,
                     std::string home) {
    std::lock_guard lock(mutex_);
    auto [it, added] = entries_.try_emplace(soundFiles);
    Entry& entry = it->second;
    if (added) {
        ages_.push_front(soundFiles);
        entry.age = ages_.begin();
    } else {
        ages_.splice(ages_.begin(), ages_, entry.age);
    }
    entry.play = std::move(play);
    entry.stamps = std::move(stamps);
    // A replaced entry gives its old watches back; lines still playing the old play hold it by
    // their own pointer.
    watch_.Release(entry.holds);
    entry.holds = std::move(holds);
    entry.watched = watched;
    entry.watchable = watched;
    entry.seen = seen;
    entry.home = std::move(home);
    Trim();
}

// The least recently played of the plays no line holds go until the idle
// ones fit the bounds; run at every play loaded, which its caller holds.
// Called with the mutex held.
void PlayCache::Trim() {
    std::size_t bytes = 0, count = 0;
    for (const auto& [key, entry] : entries_) {
        // A count above one means that someone besides the cache holds the play, so it does not
        // weigh on the bounds.
        if (entry.play.use_count() > 1) continue;
        bytes += entry.play->buffer.size();
        ++count;
    }
    // From the oldest end: with 16 MiB allowed and idle plays of 10, 5 and 4 MiB, dropping an
    // oldest one of 4 leaves 15 and the walk stops.
    for (auto age = ages_.end(); age != ages_.begin() && (bytes > idleBytes_ || count > idleEntries_);) {
        --age;
        auto entry = entries_.find(*age);
        if (entry->second.play.use_count() > 1) continue;
        bytes -= entry->second.play->buffer.size();
        --count;
        watch_.Release(entry->second.holds);
        entries_.erase(entry);
        // erase gives the element after the removed one, so the next step back reaches the one
        // before it.
        age = ages_.erase(age);
    }
}

std::size_t PlayCache::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

bool PlayCache::Watched(const std::string& soundFiles) const {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(soundFiles);
    return found != entries_.end() && found->second.watched;
}

std::size_t PlayCache::IdleBytes() const {
    std::lock_guard lock(mutex_);
    std::size_t bytes = 0;
    for (const auto& [key, entry] : entries_)
        if (entry.play.use_count() == 1) bytes += entry.play->buffer.size();
    return bytes;
}

} // namespace zktel
