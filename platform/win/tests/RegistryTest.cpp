/*
 * Exercises a registry-like store that keeps keys and named text values in JSON files, by default
 * a separate one for each root. The tests create or open keys through handles, change them, and
 * check the returned statuses, the data read back and in places the files themselves. Further
 * store objects on the same folders show that changes pass between stores and threads through
 * those files. The choice of default folders outlasts a single store, so the fixture resets it
 * around each test.
 */
#include <hvwin/Registry.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "TempFolder.h"

namespace {

using namespace hvwin;
using ::testing::ElementsAre;

class RegistryTest : public wintest::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        // Empty strings select the default folders, which the tests expect below dir_. Without the
        // reset here and in TearDown, folders chosen by one test would carry over to the next.
        SetRegistryStoreFolders("", "");
    }
    void TearDown() override {
        SetRegistryStoreFolders("", "");
        TempFolderTest::TearDown();
    }

    std::string Query(const RegKey& key, const std::string& name, RegStatus expected = kErrorSuccess) {
        // The buffer of 1024 holds at most 1023 characters and the terminating zero. A wrong
        // status is reported without ending the test, and callers that expect a failure can ignore
        // the returned text.
        std::string data;
        EXPECT_EQ(store_.QueryValue(key, name, data, 1024), expected) << name;
        return data;
    }

    // Built before SetUp runs, yet it follows later calls of SetRegistryStoreFolders, so tests may
    // switch folders while it exists.
    RegistryStore store_;
};

TEST_F(RegistryTest, CreateOpenAndMissingKeys) {
    RegKey key;
    // Opening never creates a key, and a failed open leaves the handle closed.
    EXPECT_EQ(store_.OpenKey(RegRoot::CurrentUser, "Software\\Osterby", key), kErrorFileNotFound);
    EXPECT_FALSE(key.IsOpen());

    bool created = false;
    ASSERT_EQ(store_.CreateKey(RegRoot::CurrentUser, "Software\\Osterby\\Halvern\\ScreenPos", key, &created),
              kErrorSuccess);
    EXPECT_TRUE(created);
    EXPECT_TRUE(key.IsOpen());
    EXPECT_EQ(key.Path(), "Software\\Osterby\\Halvern\\ScreenPos");
    EXPECT_EQ(store_.CloseKey(key), kErrorSuccess);
    EXPECT_FALSE(key.IsOpen());
    // The first close has already emptied the handle, so the second finds nothing to close and
    // says so.
    EXPECT_EQ(store_.CloseKey(key), kErrorInvalidHandle);

    // The keys above were created too; names match without regard to case
    // and keep their first spelling.
    ASSERT_EQ(store_.OpenKey(RegRoot::CurrentUser, "SOFTWARE\\osterby", key), kErrorSuccess);
    EXPECT_EQ(key.Path(), "Software\\Osterby");
    ASSERT_EQ(store_.CreateKey(RegRoot::CurrentUser, "software\\OSTERBY\\halvern\\screenpos", key, &created),
              kErrorSuccess);
    EXPECT_FALSE(created);
    EXPECT_EQ(key.Path(), "Software\\Osterby\\Halvern\\ScreenPos");

    // The roots are separate.
    EXPECT_EQ(store_.OpenKey(RegRoot::LocalMachine, "Software", key), kErrorFileNotFound);
    // Creating a missing key leaves the other root's file alone.
    struct stat st {};
    EXPECT_NE(::stat((dir_ + "/home/data/registry.json").c_str(), &st), 0);
    EXPECT_EQ(::stat((dir_ + "/config/Osterby/Halvern/registry.json").c_str(), &st), 0);
}

TEST_F(RegistryTest, DeleteKeyIsRefusedWhileItHasSubkeys) {
    RegKey key;
    ASSERT_EQ(store_.CreateKey(RegRoot::LocalMachine, "A\\B", key), kErrorSuccess);
    EXPECT_EQ(store_.DeleteKey(RegRoot::LocalMachine, "A"), kErrorAccessDenied);
    // The empty path names the root itself, which cannot be deleted.
    EXPECT_EQ(store_.DeleteKey(RegRoot::LocalMachine, ""), kErrorAccessDenied);
    EXPECT_EQ(store_.DeleteKey(RegRoot::LocalMachine, "A\\Nope"), kErrorFileNotFound);
    EXPECT_EQ(store_.DeleteKey(RegRoot::LocalMachine, "a\\b"), kErrorSuccess);
    // The handle of a deleted key no longer reaches it.
    EXPECT_EQ(store_.SetStringValue(key, "v", "x"), kErrorKeyDeleted);
    RegKey parent;
    ASSERT_EQ(store_.OpenKey(RegRoot::LocalMachine, "A", parent), kErrorSuccess);
    // The handle still refers to the deleted key and is simply reused; it need not be closed
    // first.
    ASSERT_EQ(store_.CreateKey(RegRoot::LocalMachine, "A\\C", key), kErrorSuccess);
    // This form takes a path relative to an open key, here the one for A, and also ignores case.
    EXPECT_EQ(store_.DeleteKey(parent, "c"), kErrorSuccess);
    EXPECT_EQ(store_.DeleteKey(RegRoot::LocalMachine, "A"), kErrorSuccess);
    EXPECT_EQ(store_.OpenKey(RegRoot::LocalMachine, "A", key), kErrorFileNotFound);
}

TEST_F(RegistryTest, StringValues) {
    RegKey key;
    ASSERT_EQ(store_.CreateKey(RegRoot::CurrentUser, "Software\\Osterby\\Halvern\\ScreenPos", key), kErrorSuccess);
    EXPECT_EQ(store_.SetStringValue(key, "HvLeft", "1200"), kErrorSuccess);
    // An empty text is a stored value: reading it succeeds, whereas a missing name gives
    // kErrorFileNotFound.
    EXPECT_EQ(store_.SetStringValue(key, "HvTop", ""), kErrorSuccess);
    EXPECT_EQ(Query(key, "hvleft"), "1200");
    EXPECT_EQ(Query(key, "HvTop"), "");
    Query(key, "Missing", kErrorFileNotFound);

    // Overwriting in another case keeps the first spelling.
    EXPECT_EQ(store_.SetStringValue(key, "HVLEFT", "7"), kErrorSuccess);
    std::string name, data;
    // HvLeft was the first value set, and overwriting it keeps its place at index 0 as well as its
    // name.
    ASSERT_EQ(store_.EnumValue(key, 0, name, &data), kErrorSuccess);
    EXPECT_EQ(name, "HvLeft");
    EXPECT_EQ(data, "7");

    // The text and its terminating zero must fit the buffer.
    EXPECT_EQ(store_.SetStringValue(key, "Fits", std::string(1023, 'a')), kErrorSuccess);
    EXPECT_EQ(store_.SetStringValue(key, "TooLong", std::string(1024, 'b')), kErrorSuccess);
    EXPECT_EQ(Query(key, "Fits"), std::string(1023, 'a'));
    std::uint32_t needed = 0;
    // When the buffer is too small the text is emptied, not cut, and the needed size includes the
    // terminating zero: 1024 characters need 1025. A second call with that size succeeds.
    EXPECT_EQ(store_.QueryValue(key, "TooLong", data, 1024, &needed), kErrorMoreData);
    EXPECT_EQ(data, "");
    EXPECT_EQ(needed, 1025u);
    EXPECT_EQ(store_.QueryValue(key, "TooLong", data, 1025, &needed), kErrorSuccess);
    EXPECT_EQ(data.size(), 1024u);

    EXPECT_EQ(store_.DeleteValue(key, "HVTOP"), kErrorSuccess);
    Query(key, "HvTop", kErrorFileNotFound);
    EXPECT_EQ(store_.DeleteValue(key, "HvTop"), kErrorFileNotFound);

    // Eight-bit texts that are not UTF-8 come back unchanged.
    const std::string latin = "caf\xe9 \xff\x01";
    // JSON strings are Unicode text, so such bytes need some encoding on their way to the file.
    // They are used as name and as data because both must survive it.
    EXPECT_EQ(store_.SetStringValue(key, latin, latin), kErrorSuccess);
    EXPECT_EQ(Query(key, latin), latin);

    RegKey closed;
    EXPECT_EQ(store_.SetStringValue(closed, "x", "y"), kErrorInvalidHandle);
    EXPECT_EQ(store_.QueryValue(closed, "x", data, 10), kErrorInvalidHandle);
}

TEST_F(RegistryTest, EnumeratesSubkeysByNameAndValuesInOrder) {
    RegKey key, sub;
    ASSERT_EQ(store_.CreateKey(RegRoot::CurrentUser, "Top", key), kErrorSuccess);
    // Neither the subkeys nor the values are added in sorted order, so the results can tell
    // sorting by name from order of insertion.
    for (const char* name : {"beta", "Alpha", "gamma"})
        ASSERT_EQ(store_.CreateKey(RegRoot::CurrentUser, std::string("Top\\") + name, sub), kErrorSuccess);
    for (const char* name : {"z", "a", "m"}) ASSERT_EQ(store_.SetStringValue(key, name, name), kErrorSuccess);

    std::vector<std::string> keys, values;
    std::string name;
    std::uint32_t i = 0;
    RegStatus s;
    while ((s = store_.EnumKey(key, i++, name)) == kErrorSuccess) keys.push_back(name);
    // The loop stops at any status but success, so this check makes sure that it reached the end
    // of the list and did not stop at another failure.
    EXPECT_EQ(s, kErrorNoMoreItems);
    i = 0;
    while ((s = store_.EnumValue(key, i++, name)) == kErrorSuccess) values.push_back(name);
    EXPECT_EQ(s, kErrorNoMoreItems);
    EXPECT_THAT(keys, ElementsAre("Alpha", "beta", "gamma"));
    EXPECT_THAT(values, ElementsAre("z", "a", "m"));
}

TEST_F(RegistryTest, KeyInformation) {
    RegKey key, sub;
    // Taken before the key is created, so that this time and one taken after the query enclose the
    // last write time.
    std::uint64_t before = CurrentFileTime();
    ASSERT_EQ(store_.CreateKey(RegRoot::CurrentUser, "K", key, nullptr, "KeyClass"), kErrorSuccess);
    ASSERT_EQ(store_.CreateKey(RegRoot::CurrentUser, "K\\Short", sub), kErrorSuccess);
    ASSERT_EQ(store_.CreateKey(RegRoot::CurrentUser, "K\\MuchLonger", sub, nullptr, "SubClass12"), kErrorSuccess);
    ASSERT_EQ(store_.SetStringValue(key, "v", "123456"), kErrorSuccess);
    ASSERT_EQ(store_.SetStringValue(key, "LongerName", "1"), kErrorSuccess);

    RegKeyInfo info;
    ASSERT_EQ(store_.QueryInfoKey(key, info), kErrorSuccess);
    EXPECT_EQ(info.className, "KeyClass");
    EXPECT_EQ(info.subKeys, 2u);
    EXPECT_EQ(info.maxSubKeyNameLength, 10u);
    // This counts the classes of the subkeys, not the key's own: SubClass12 has 10 characters,
    // KeyClass only 8.
    EXPECT_EQ(info.maxClassNameLength, 10u);
    EXPECT_EQ(info.values, 2u);
    EXPECT_EQ(info.maxValueNameLength, 10u);
    // Data lengths include the terminating zero, so 123456 counts as 7, while the name lengths
    // above do not include it: LongerName counts as 10.
    EXPECT_EQ(info.maxValueDataLength, 7u);
    EXPECT_GT(info.securityDescriptorSize, 0u);
    EXPECT_GE(info.lastWriteTime, before);
    EXPECT_LE(info.lastWriteTime, CurrentFileTime());
    std::tm local{};
    EXPECT_TRUE(FileTimeToLocalTime(info.lastWriteTime, local));
    // tm_year counts from 1900, so 120 stands for 2020; a conversion from the wrong starting year
    // would show here.
    EXPECT_GE(local.tm_year, 120);

    ASSERT_EQ(store_.QueryInfoKey(sub, info), kErrorSuccess);
    EXPECT_EQ(info.className, "SubClass12");
    EXPECT_EQ(info.subKeys, 0u);
    EXPECT_EQ(info.values, 0u);
    // Without values the length is 0, not 1 for a terminating zero.
    EXPECT_EQ(info.maxValueDataLength, 0u);
}

TEST_F(RegistryTest, PersistsAndIsSeenByAnotherStore) {
    RegKey key;
    ASSERT_EQ(store_.CreateKey(RegRoot::CurrentUser, "Software\\Osterby", key), kErrorSuccess);
    ASSERT_EQ(store_.SetStringValue(key, "Name", "first"), kErrorSuccess);
    ASSERT_EQ(store_.CreateKey(RegRoot::LocalMachine, "SOFTWARE\\Shared", key), kErrorSuccess);
    ASSERT_EQ(store_.SetStringValue(key, "PATH", "machine"), kErrorSuccess);

    // A store given the same folders explicitly sees both parts.
    RegistryStore other(dir_ + "/config/Osterby/Halvern", dir_ + "/home/data");
    RegKey k2;
    ASSERT_EQ(other.OpenKey(RegRoot::CurrentUser, "software\\osterby", k2), kErrorSuccess);
    // The handle was opened by the other store but is read through store_, so it must work in any
    // store on the same folders.
    EXPECT_EQ(Query(k2, "name"), "first");
    ASSERT_EQ(other.OpenKey(RegRoot::LocalMachine, "Software\\Shared", k2), kErrorSuccess);
    EXPECT_EQ(Query(k2, "Path"), "machine");

    // A change through the other store is seen by an open key of the first.
    ASSERT_EQ(other.SetStringValue(k2, "Path", "changed"), kErrorSuccess);
    // The handle was opened before the change, so the store has to notice the new contents of the
    // file instead of answering from an earlier read.
    EXPECT_EQ(Query(key, "PATH"), "changed");

    // Folders chosen explicitly for the default store.
    std::filesystem::create_directories(dir_ + "/alt");
    SetRegistryStoreFolders(dir_ + "/alt", dir_ + "/alt");
    EXPECT_EQ(RegistryStoreFolder(RegRoot::CurrentUser), dir_ + "/alt");
    // The new folder holds no store file yet, and switching folders moves no data, so the key is
    // missing there.
    EXPECT_EQ(store_.OpenKey(RegRoot::CurrentUser, "Software\\Osterby", k2), kErrorFileNotFound);
    SetRegistryStoreFolders("", "");
    EXPECT_EQ(RegistryStoreFolder(RegRoot::CurrentUser), dir_ + "/config/Osterby/Halvern");
    EXPECT_EQ(RegistryStoreFolder(RegRoot::LocalMachine), dir_ + "/home/data");
}

TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
    RegKey key;
    ASSERT_EQ(store_.CreateKey(RegRoot::CurrentUser, "Shared", key), kErrorSuccess);
    constexpr int kThreads = 4;
    constexpr int kValues = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            // Each thread uses a store of its own, so a lock inside one store object would not be
            // enough. Reading the file, changing it and writing it back must act as one step
            // across stores, or one writer would undo another's value.
            RegistryStore own(dir_ + "/config/Osterby/Halvern", dir_ + "/home/data");
            RegKey k;
            // A failed open is not reported here but shows up as too small a count after the join.
            if (own.OpenKey(RegRoot::CurrentUser, "Shared", k) != kErrorSuccess) return;
            for (int i = 0; i < kValues; ++i)
                own.SetStringValue(k, "t" + std::to_string(t) + "v" + std::to_string(i), std::to_string(i));
        });
    }
    for (auto& th : threads) th.join();
    RegKeyInfo info;
    ASSERT_EQ(store_.QueryInfoKey(key, info), kErrorSuccess);
    // The names t0v0 to t3v24 are all different, so four threads with 25 values each must leave
    // exactly 100.
    EXPECT_EQ(info.values, static_cast<std::uint32_t>(kThreads * kValues));
    EXPECT_EQ(Query(key, "t3v24"), "24");
}

TEST_F(RegistryTest, DamagedFileIsReportedAndNotOverwritten) {
    std::string file = dir_ + "/home/data/registry.json";
    WriteFile(file, "{ not json");
    RegKey key;
    EXPECT_EQ(store_.OpenKey(RegRoot::LocalMachine, "A", key), kErrorRegistryCorrupt);
    // Treating the damaged text as an empty store would let this call replace it and lose what
    // might still be recovered by hand.
    EXPECT_EQ(store_.CreateKey(RegRoot::LocalMachine, "A", key), kErrorRegistryCorrupt);
    EXPECT_EQ(ReadFile(file), "{ not json");
}

// A store whose file cannot be written fails the change and leaves what is
// there. Root too gets these failures: the store's folder is a regular file,
// or the store's file is a folder.
TEST_F(RegistryTest, UnwritableStoreFailsTheChangeAndKeepsTheStore) {
    const std::string data = dir_ + "/home/data";
    {
        // The folder has to go first so that a regular file can take its name.
        std::filesystem::remove_all(data);
        WriteFile(data, "not a folder");
        RegKey key;
        EXPECT_EQ(store_.CreateKey(RegRoot::LocalMachine, "A", key), kErrorRegistryIoFailed);
        // Reading finds no store file below a regular file and treats that as an empty store, so
        // only the change reports an I/O failure.
        EXPECT_EQ(store_.OpenKey(RegRoot::LocalMachine, "A", key), kErrorFileNotFound);
        EXPECT_EQ(ReadFile(data), "not a folder");
    }
    {
        // Removes the regular file left by the block above, so that a real folder can stand here
        // again.
        std::filesystem::remove(data);
        std::filesystem::create_directories(data + "/registry.json");
        RegKey key;
        EXPECT_EQ(store_.CreateKey(RegRoot::LocalMachine, "A", key), kErrorRegistryIoFailed);
        EXPECT_TRUE(std::filesystem::is_directory(data + "/registry.json"));
    }
    // Without the right to write the folder (binds every user but root).
    if (::geteuid() != 0) {
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        // This mode allows listing and entering the folder, but not creating a file in it.
        ASSERT_EQ(::chmod(data.c_str(), 0555), 0);
        RegKey key;
        EXPECT_EQ(store_.CreateKey(RegRoot::LocalMachine, "A", key), kErrorAccessDenied);
        ::chmod(data.c_str(), 0755);
    }
}

} // namespace
