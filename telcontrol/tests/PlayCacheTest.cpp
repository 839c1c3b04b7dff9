// Loaded plays kept between plays: used again only while no file of the list
// changed (by change notices where the paths can be watched, else by each
// file's status), never kept while a file may still be being written, and the
// ones no line holds dropped oldest first beyond the bounds.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <hvtesting/TempProgramFolder.h>

#include "PlayCache.h"
#include "TraceLog.h"

namespace {

using FileBytes = std::vector<char>;

class PlayCacheTest : public ::testing::Test {
protected:
    // A raw file whose times lie `agoSeconds` back.
    std::string Vox(const std::string& name, char fill, std::size_t size = 1000, int agoSeconds = 3600) {
        return Write(folder.Root() + "/" + name, fill, size, agoSeconds);
    }
    static std::string Write(const std::string& path, char fill, std::size_t size = 1000, int agoSeconds = 3600) {
        const FileBytes bytes(size, fill);
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
        if (agoSeconds > 0) Age(path, agoSeconds);
        return path;
    }
    // Overwrites the file's bytes where it is, keeping its size.
    static void Rewrite(const std::string& path, char fill, std::size_t size = 1000) {
        const FileBytes bytes(size, fill);
        std::fstream(path, std::ios::binary | std::ios::in | std::ios::out).write(bytes.data(), bytes.size());
    }
    static void Age(const std::string& path, int agoSeconds) {
        struct timespec times[2];
        ::clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec -= agoSeconds;
        times[1] = times[0];
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    // The files' status change time cannot be set back: these caches keep
    // what was just written (the set-back modification time tells the files apart).
    static constexpr std::int64_t kNoSettling = 0;

    std::shared_ptr<const zktel::LoadedPlay> Load(zktel::PlayCache& cache, const std::string& list) {
        std::shared_ptr<const zktel::LoadedPlay> play;
        std::string error;
        EXPECT_EQ(cache.Load(list, 1, log, play, error), 0) << error;
        return play;
    }
    // The byte the played buffer holds after the lead-in of its first piece.
    static char FirstByte(const zktel::LoadedPlay& play) { return play.buffer.at(24); }

    hvtesting::TempProgramFolder folder;
    zktel::TraceLog log;
};

TEST_F(PlayCacheTest, AnUnchangedListIsSharedAndAChangedFileIsReadAgain) {
    const std::string a = Vox("a.vox", 'a'), b = Vox("b.vox", 'b');
    const std::string missing = folder.Root() + "/later.vox";
    zktel::PlayCache cache(1u << 20, 100, kNoSettling);
    const std::string list = a + "," + b + "," + missing;
    auto first = Load(cache, list);
    auto again = Load(cache, list);
    EXPECT_EQ(first, again) << "the same files: one buffer for both plays";
    EXPECT_EQ(first->totalBytes, 2 * (1000 + 24));
    EXPECT_EQ(cache.Entries(), 1u);

    struct Case {
        const char* what;
        std::function<void()> change;
        std::int32_t totalBytes;
        char firstByte;
    } const cases[] = {
        {"same size, other bytes, other time", [&] { Vox("a.vox", 'z'); }, 2 * 1024, 'z'},
        {"grown", [&] { Vox("b.vox", 'b', 2000); }, 1024 + 2024, 'z'},
        {"a missing piece appeared", [&] { Vox("later.vox", 'l'); }, 1024 + 2024 + 1024, 'z'},
        {"replaced by another file under its name",
         [&] {
             const std::string other = Vox("other.vox", 'o');
             ASSERT_EQ(std::rename(other.c_str(), a.c_str()), 0);
         },
         1024 + 2024 + 1024, 'o'},
    };
    std::shared_ptr<const zktel::LoadedPlay> before = first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        auto now = Load(cache, list);
        EXPECT_NE(now, before);
        EXPECT_EQ(now->totalBytes, c.totalBytes);
        EXPECT_EQ(FirstByte(*now), c.firstByte);
        EXPECT_EQ(Load(cache, list), now) << "and kept again";
        before = now;
    }
    EXPECT_EQ(FirstByte(*first), 'a') << "a play that holds the old buffer keeps it";
}

// Each case keeps a play of <case>/top/sounds/a.vox (or of the name given),
// changes what the name leads to, and plays the list again: the new bytes
// play, or nothing where the file went. Paths through a link or to a file of
// two names are not watched, and checked by status instead.
TEST_F(PlayCacheTest, AChangeToAKeptFileOrToTheFoldersOnItsWayIsNoticedBeforeTheNextPlay) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        const char* listed; // the list, its names below the case's folder
        std::function<void(const std::string&)> prepare, change; // given the case's folder
        char firstByte; // 0: nothing to play any more
        bool watched;
    };
    auto nothing = [](const std::string&) {};
    const Case cases[] = {
        {"rewritten in place", "top/sounds/a.vox", nothing,
         [](const std::string& at) { Rewrite(at + "/top/sounds/a.vox", 'n'); }, 'n', true},
        {"rewritten in place in a folder first watched on the way to another file", "top/sounds/missing.vox,top/b.vox",
         [](const std::string& at) { Write(at + "/top/b.vox", 'a'); },
         [](const std::string& at) { Rewrite(at + "/top/b.vox", 'n'); }, 'n', true},
        {"replaced by a file renamed over it", "top/sounds/a.vox", nothing,
         [](const std::string& at) {
             Write(at + "/top/sounds/new.vox", 'n');
             fs::rename(at + "/top/sounds/new.vox", at + "/top/sounds/a.vox");
         },
         'n', true},
        {"deleted", "top/sounds/a.vox", nothing, [](const std::string& at) { fs::remove(at + "/top/sounds/a.vox"); }, 0,
         true},
        {"its folder renamed", "top/sounds/a.vox", nothing,
         [](const std::string& at) { fs::rename(at + "/top/sounds", at + "/top/old"); }, 0, true},
        {"its folder renamed and another put in its place", "top/sounds/a.vox", nothing,
         [](const std::string& at) {
             fs::rename(at + "/top/sounds", at + "/top/old");
             fs::create_directory(at + "/top/sounds");
             Write(at + "/top/sounds/a.vox", 'n');
         },
         'n', true},
        {"the folder above renamed and another tree put in its place", "top/sounds/a.vox", nothing,
         [](const std::string& at) {
             fs::rename(at + "/top", at + "/old");
             fs::create_directories(at + "/top/sounds");
             Write(at + "/top/sounds/a.vox", 'n');
         },
         'n', true},
        {"a folder and file spelt as the list spells them made", "top/Sounds/A.vox", nothing,
         [](const std::string& at) {
             fs::create_directory(at + "/top/Sounds");
             Write(at + "/top/Sounds/A.vox", 'n');
         },
         'n', true},
        {"a link's target rewritten", "top/link.vox",
         [](const std::string& at) { fs::create_symlink("sounds/a.vox", at + "/top/link.vox"); },
         [](const std::string& at) { Rewrite(at + "/top/sounds/a.vox", 'n'); }, 'n', false},
        {"a folder link pointed elsewhere", "top/dir/a.vox",
         [](const std::string& at) {
             fs::create_symlink("sounds", at + "/top/dir");
             fs::create_directory(at + "/top/other");
             Write(at + "/top/other/a.vox", 'n');
         },
         [](const std::string& at) {
             fs::remove(at + "/top/dir");
             fs::create_symlink("other", at + "/top/dir");
         },
         'n', false},
        {"rewritten through a second name in another folder", "top/sounds/a.vox",
         [](const std::string& at) { fs::create_hard_link(at + "/top/sounds/a.vox", at + "/second.vox"); },
         [](const std::string& at) { Rewrite(at + "/second.vox", 'n'); }, 'n', false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string at = folder.Root() + "/case" + std::to_string(index++);
        fs::create_directories(at + "/top/sounds");
        Write(at + "/top/sounds/a.vox", 'a');
        c.prepare(at);
        std::string list = at + "/" + c.listed;
        for (std::size_t comma = list.find(','); comma != std::string::npos; comma = list.find(',', comma + 1))
            list.insert(comma + 1, at + "/");
        zktel::PlayCache cache(1u << 20, 100, kNoSettling);
        auto first = Load(cache, list);
        ASSERT_EQ(first->piecesKept, 1);
        EXPECT_EQ(FirstByte(*first), 'a');
        EXPECT_EQ(Load(cache, list), first) << "kept";
        EXPECT_EQ(cache.Watched(list), c.watched);
        c.change(at);
        auto now = Load(cache, list);
        if (c.firstByte == 0) {
            EXPECT_EQ(now->piecesKept, 0);
            continue;
        }
        ASSERT_EQ(now->piecesKept, 1);
        EXPECT_EQ(FirstByte(*now), c.firstByte);
        EXPECT_EQ(Load(cache, list), now) << "the new play kept";
        EXPECT_EQ(cache.Watched(list), c.watched);
    }
}

// A name relative to the program folder: watched where it resolves, and
// looked up again when the program folder is another.
TEST_F(PlayCacheTest, ARelativeNameIsWatchedInTheProgramFolderItResolvesIn) {
    namespace fs = std::filesystem;
    fs::create_directories(folder.Root() + "/sounds");
    Vox("sounds/a.vox", 'a');
    const std::string other = folder.Root() + "/other";
    fs::create_directories(other + "/sounds");
    Write(other + "/sounds/a.vox", 'o');
    const std::string list = "sounds\\a.vox";
    zktel::PlayCache cache(1u << 20, 100, kNoSettling);
    auto first = Load(cache, list);
    EXPECT_EQ(FirstByte(*first), 'a');
    EXPECT_EQ(Load(cache, list), first);
    EXPECT_TRUE(cache.Watched(list));
    Rewrite(folder.Root() + "/sounds/a.vox", 'n');
    auto rewritten = Load(cache, list);
    EXPECT_EQ(FirstByte(*rewritten), 'n');
    EXPECT_EQ(Load(cache, list), rewritten);

    ASSERT_EQ(::setenv("HV_HOME", other.c_str(), 1), 0);
    auto elsewhere = Load(cache, list);
    auto again = Load(cache, list);
    const bool watched = cache.Watched(list);
    ASSERT_EQ(::setenv("HV_HOME", folder.Root().c_str(), 1), 0);
    EXPECT_EQ(FirstByte(*elsewhere), 'o');
    EXPECT_EQ(again, elsewhere);
    EXPECT_TRUE(watched);
    EXPECT_EQ(FirstByte(*Load(cache, list)), 'n') << "and back";
}

// Notices lost to a full queue: every kept play is checked by status, and
// watched again.
TEST_F(PlayCacheTest, AChangeWhoseNoticeWasLostToAFullQueueIsStillNoticed) {
    std::ifstream limitFile("/proc/sys/fs/inotify/max_queued_events");
    long limit = 0;
    if (!(limitFile >> limit) || limit <= 0 || limit > 1'000'000) GTEST_SKIP() << "no notice queue limit to reach";
    const std::string a = Vox("a.vox", 'a');
    const std::string others[] = {Vox("b.vox", 'b'), Vox("c.vox", 'c')};
    zktel::PlayCache cache(1u << 20, 100, kNoSettling);
    auto first = Load(cache, a);
    ASSERT_TRUE(cache.Watched(a));
    // Notices of other names in the folder alternate, so that none is merged with the one before.
    for (long i = 0; i <= limit; ++i) ASSERT_EQ(::utimensat(AT_FDCWD, others[i % 2].c_str(), nullptr, 0), 0);
    Rewrite(a, 'n');
    auto now = Load(cache, a);
    EXPECT_EQ(FirstByte(*now), 'n');
    EXPECT_EQ(Load(cache, a), now);
    EXPECT_TRUE(cache.Watched(a)) << "watched again";
}

TEST_F(PlayCacheTest, AFileChangedAMomentAgoOrAFailedLoadIsNotKept) {
    zktel::PlayCache cache;
    const std::string fresh = Vox("fresh.vox", 'f', 1000, 0);
    auto one = Load(cache, fresh);
    auto two = Load(cache, fresh);
    EXPECT_NE(one, two) << "a file written just now may still change within the time step";
    EXPECT_EQ(cache.Entries(), 0u);

    const std::string broken = folder.Root() + "/broken.wav";
    std::ofstream(broken, std::ios::binary) << "RIFX....WAVEfmt ";
    Age(broken, 3600);
    zktel::PlayCache keeping(1u << 20, 100, kNoSettling);
    std::shared_ptr<const zktel::LoadedPlay> play;
    std::string error;
    EXPECT_EQ(keeping.Load(broken, 1, log, play, error), -203);
    EXPECT_NE(error.find("is not a RIFF file"), std::string::npos) << error;
    EXPECT_EQ(play, nullptr);
    EXPECT_EQ(Load(keeping, fresh + "x")->piecesKept, 0) << "nothing to play";
    EXPECT_EQ(keeping.Entries(), 0u);
}

TEST_F(PlayCacheTest, PlaysNoLineHoldsGoOldestFirstBeyondTheBoundsAsPlaysAreLoaded) {
    const std::string a = Vox("a.vox", 'a'), b = Vox("b.vox", 'b'), c = Vox("c.vox", 'c'), d = Vox("d.vox", 'd');
    {
        // Room for two idle plays of 1000-byte files (buffers of 1022 bytes).
        zktel::PlayCache cache(2100, 100, kNoSettling);
        auto held = Load(cache, a);
        Load(cache, b);
        Load(cache, c);
        Load(cache, b); // b is now the more recent of the idle two
        Load(cache, d);
        EXPECT_EQ(cache.Entries(), 4u) << "d was held as it was loaded: b and c fitted";
        EXPECT_EQ(cache.IdleBytes(), 3 * 1022u);
        EXPECT_EQ(Load(cache, a), held) << "a held play stays";
        EXPECT_EQ(cache.Entries(), 3u) << "c went, the oldest idle one";
        EXPECT_EQ(cache.IdleBytes(), 2 * 1022u);
        auto bAgain = Load(cache, b);
        EXPECT_EQ(bAgain.use_count(), 2) << "b was kept";
        auto cAgain = Load(cache, c);
        EXPECT_EQ(cAgain.use_count(), 2) << "c loaded again and kept";
        EXPECT_EQ(cache.Entries(), 4u);
        EXPECT_EQ(cache.IdleBytes(), 1022u) << "only d idle";
    }
    {
        zktel::PlayCache cache(1u << 20, 2, kNoSettling);
        Load(cache, a);
        Load(cache, b);
        Load(cache, c);
        EXPECT_EQ(cache.Entries(), 3u);
        Load(cache, d);
        EXPECT_EQ(cache.Entries(), 3u) << "at most two idle plays besides the one loaded";
    }
}

} // namespace
