// Loaded plays kept between plays: used again only while no file of the list
// changed, never kept while a file may still be being written, and the ones
// no line holds dropped oldest first beyond the bounds.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>

#include <hvtesting/TempProgramFolder.h>

#include "PlayCache.h"
#include "TraceLog.h"

namespace {

using Bytes = std::vector<char>;

class PlayCacheTest : public ::testing::Test {
protected:
    // A raw file whose times lie `agoSeconds` back.
    std::string Vox(const std::string& name, char fill, std::size_t size = 1000, int agoSeconds = 3600) {
        const std::string path = folder.Root() + "/" + name;
        const Bytes bytes(size, fill);
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
        if (agoSeconds > 0) Age(path, agoSeconds);
        return path;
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
