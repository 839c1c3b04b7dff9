/*
 * Checks reading and editing of INI settings files: lookup of sections and keys, trimming, number
 * parsing, reuse of parsed files between calls, and edits that leave the other lines alone. The
 * parameterised suites write a sample text for each case, then make a single lookup or edit and
 * compare the result. The file suite also installs a trace sink that collects the reader's
 * messages, and removes it again in teardown. Its tests depend on file size and modification time,
 * which they set by hand where the reuse of a parsed file matters.
 */
#include <hvwin/Profile.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include <hvbase/TraceSink.h>

#include "TempFolder.h"

namespace {

using wintest::TempFolderTest;

class ProfileTest : public TempFolderTest {};

// A short name made of the letters and digits of a text, for test names.
std::string Label(std::string_view text) {
    // Other characters are dropped, and a text with nothing left becomes "none", so that a test
    // name never has an empty part.
    std::string out;
    for (char c : text)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) out += c;
    return out.empty() ? "none" : out;
}

// Longer than the 511 characters the Long case expects back, so that the cut shows. It must stay
// above kSample, which copies it: globals in one source file are initialised in the order of their
// definitions.
const std::string kLongValue(600, 'x');

// Input shared by the reading, number and listing tests. Names that repeat in another case, both
// for a key and for a section, show that the first one wins. A key added to the first section also
// changes the list that ListsSectionsAndKeys expects.
const std::string kSample = "; settings\r\n"
                            "top=before any section\r\n"
                            "[HVconfig]\r\n"
                            "Name = Plain \r\n"
                            "name=second wins never\r\n"
                            "  Padded  =   both sides   \r\n"
                            "Quoted=\"a b\"\r\n"
                            "Single=' c '\r\n"
                            "Unmatched=\"d'\r\n"
                            "TwoPairs=\"\"e\"\"\r\n"
                            "Empty=\r\n"
                            "EqualsInside=x=y\r\n"
                            "Long=" +
    kLongValue +
    "\r\n"
    ";Commented=1\r\n"
    "NoEquals\r\n"
    "Num1=15 abc\r\n"
    "Num2=-3\r\n"
    "Num3=abc\r\n"
    "Num4=\r\n"
    "Num5=  +42x\r\n"
    "Num6=\" 7\"\r\n"
    "[ Log ]\r\n"
    "Level=5\r\n"
    "[hvconfig]\r\n"
    "Later=only in the second section of the name\r\n";

struct ReadCase {
    const char* section;
    const char* key;
    const char* def;
    std::string expected;
};

// The default is part of the name because two cases look up the same missing key and differ only
// in that.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << Label(c.section) << "_" << Label(c.key) << "_" << Label(c.def);
}

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from the folder fixture.
class ProfileReadTest : public TempFolderTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ProfileReadTest, FollowsTheReadingRules) {
    std::string file = Path("HV.INI");
    WriteFile(file, kSample);
    const ReadCase& c = GetParam();
    EXPECT_EQ(hvwin::GetPrivateProfileString(c.section, c.key, c.def, file), c.expected)
        << "[" << c.section << "] " << c.key;
}

// Blanks are trimmed before the quotes come off, so ' c ' keeps its inner blanks. Only the outer
// pair goes, so ""e"" becomes "e". The value of 600 characters comes back as 511, which is what a
// buffer size of 512 gives when one place is kept for a terminating zero. An empty value counts as
// present, so the default is not used for it.
INSTANTIATE_TEST_SUITE_P(
    Rules, ProfileReadTest,
    ::testing::Values(ReadCase{"HVconfig", "Name", "dflt", "Plain"}, // blanks trimmed
                      ReadCase{"hvCONFIG", "NAME", "dflt", "Plain"}, // case, first key wins
                      ReadCase{"HVconfig", "padded", "dflt", "both sides"}, // blanks around key
                      ReadCase{"HVconfig", "Quoted", "dflt", "a b"}, // one pair of "
                      ReadCase{"HVconfig", "Single", "dflt", " c "}, // one pair of '
                      ReadCase{"HVconfig", "Unmatched", "dflt", "\"d'"}, // quotes must match
                      ReadCase{"HVconfig", "TwoPairs", "dflt", "\"e\""}, // only one pair removed
                      ReadCase{"HVconfig", "Empty", "dflt", ""}, // present but empty
                      ReadCase{"HVconfig", "EqualsInside", "dflt", "x=y"}, // after the first '='
                      ReadCase{"HVconfig", "Long", "", kLongValue.substr(0, 511)},
                      ReadCase{"HVconfig", "Commented", "dflt", "dflt"}, // comment line
                      ReadCase{"HVconfig", "NoEquals", "dflt", "dflt"}, // not a key line
                      ReadCase{"HVconfig", "Missing", "dflt", "dflt"}, // missing key
                      ReadCase{"HVconfig", "Missing", "trail  ", "trail"}, // default's trailing blanks
                      ReadCase{"Nowhere", "Name", "dflt", "dflt"}, // missing section
                      ReadCase{"Log", "level", "", "5"}, // blanks around section name
                      ReadCase{"HVconfig", "Later", "dflt", "dflt"}, // first section of a name only
                      ReadCase{"HVconfig", "Level", "dflt", "dflt"}, // keys of another section
                      ReadCase{"", "top", "dflt", "dflt"}), // lines before any section
    [](const ::testing::TestParamInfo<ReadCase>& info) { return ::testing::PrintToString(info.param); });

TEST_F(ProfileTest, ReadHonoursTheBufferSize) {
    std::string file = Path("HV.INI");
    WriteFile(file, "[s]\r\nk=abcdef\r\n");
    // One place of the size is kept for the terminating zero: size 4 gives three characters of
    // abcdef, and size 0 gives none. The default is cut by the same rule.
    EXPECT_EQ(hvwin::GetPrivateProfileString("s", "k", "", file, 4), "abc");
    EXPECT_EQ(hvwin::GetPrivateProfileString("s", "missing", "defaults", file, 4), "def");
    EXPECT_EQ(hvwin::GetPrivateProfileString("s", "k", "", file, 0), "");
}

struct IntCase {
    const char* key;
    int def;
    int expected;
};

// The key alone names a case, so no two rows of the table may share one.
void PrintTo(const IntCase& c, std::ostream* os) { *os << c.key; }

class ProfileIntTest : public TempFolderTest, public ::testing::WithParamInterface<IntCase> {};

TEST_P(ProfileIntTest, ReadsLeadingDecimalNumber) {
    std::string file = Path("HV.INI");
    WriteFile(file, kSample);
    EXPECT_EQ(hvwin::GetPrivateProfileInt("HVconfig", GetParam().key, GetParam().def, file), GetParam().expected)
        << GetParam().key;
}

// Reading stops at the first character that is no digit: "15 abc" gives 15 and "+42x" gives 42. A
// value without digits, such as "abc", gives 0, but an empty value gives the default of 60, just
// as a missing key does. For Num6 the quotes are removed first and the blank inside them is
// skipped, which leaves 7.
INSTANTIATE_TEST_SUITE_P(Forms, ProfileIntTest,
                         ::testing::Values(IntCase{"Num1", 60, 15}, IntCase{"Num2", 60, -3}, IntCase{"Num3", 60, 0},
                                           IntCase{"Num4", 60, 60}, IntCase{"Missing", 60, 60}, IntCase{"Num5", 60, 42},
                                           IntCase{"Num6", 60, 7}),
                         [](const ::testing::TestParamInfo<IntCase>& info) { return std::string(info.param.key); });

TEST_F(ProfileTest, ReadsLfOnlyAndMissingFiles) {
    std::string file = Path("lf.ini");
    WriteFile(file, "[A]\nk1=one\nk2 = 2\n[B]\nk1=other");
    EXPECT_EQ(hvwin::GetPrivateProfileString("a", "k1", "", file), "one");
    EXPECT_EQ(hvwin::GetPrivateProfileInt("A", "K2", 0, file), 2);
    EXPECT_EQ(hvwin::GetPrivateProfileString("B", "k1", "", file), "other"); // last line without a line end

    // A missing file behaves like an empty one: lookups give their defaults and the list of
    // sections is empty.
    EXPECT_EQ(hvwin::GetPrivateProfileString("A", "k1", "gone", Path("none.ini")), "gone");
    EXPECT_EQ(hvwin::GetPrivateProfileInt("A", "k1", 9, Path("none.ini")), 9);
    EXPECT_TRUE(hvwin::GetPrivateProfileSectionNames(Path("none.ini")).empty());
}

TEST_F(ProfileTest, ReadSeesChangesMadeBetweenCalls) {
    std::string file = Path("HV.INI");
    WriteFile(file, "[s]\r\nk=1\r\n");
    EXPECT_EQ(hvwin::GetPrivateProfileInt("s", "k", 0, file), 1);
    // Both texts have the same length and are written moments apart, so the size alone cannot tell
    // the reader that the file changed.
    WriteFile(file, "[s]\r\nk=2\r\n");
    EXPECT_EQ(hvwin::GetPrivateProfileInt("s", "k", 0, file), 2);
}

// ---- what is read, and the cache ----

// Collects the trace lines of the reader.
class ProfileFileTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        // The lambda holds a pointer to this fixture, so TearDown must replace the sink before the
        // object dies; a later message would otherwise be written to a destroyed vector.
        hvbase::SetTraceSink([this](const std::string& text) { traced.push_back(text); });
    }
    void TearDown() override {
        hvbase::SetTraceSink({});
        TempFolderTest::TearDown();
    }
    // Sets the file's modification time to `secondsAgo` seconds before now.
    static void SetModified(const std::string& path, int secondsAgo) {
        // Element 0 is the access time and element 1 the modification time; utimensat takes both.
        timespec times[2]{};
        ::clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec -= secondsAgo;
        // With whole seconds, two calls in the same second with the same secondsAgo set the
        // identical time, which the test of the kept file relies on.
        times[0].tv_nsec = 0;
        times[1] = times[0];
        // A failure here returns from this helper only; the calling test goes on.
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    std::vector<std::string> traced;
};

TEST_F(ProfileFileTest, AFifoIsNeitherWaitedOnNorReplaced) {
    const std::string fifo = Path("HV.INI");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // No writer ever opens the FIFO: a reader that opened it to read would wait here for ever.
    EXPECT_EQ(hvwin::GetPrivateProfileString("S", "k", "dflt", fifo), "dflt");
    EXPECT_EQ(hvwin::GetPrivateProfileInt("S", "k", 7, fifo), 7);
    EXPECT_TRUE(hvwin::GetPrivateProfileSectionNames(fifo).empty());
    EXPECT_FALSE(hvwin::WritePrivateProfileString("S", "k", "v", fifo));
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)); // still the FIFO, not a file put in its place
    ASSERT_FALSE(traced.empty());
    EXPECT_EQ(traced.front(), "settings file " + fifo + " is not a regular file: not read");
    // Three kinds of read and one refused write on the FIFO produce a single message in all.
    EXPECT_EQ(traced.size(), 1u); // once until the file changes
}

TEST_F(ProfileFileTest, ADeviceIsNotRead) {
    // /dev/zero never ends: a reader without a bound would read until memory runs out.
    EXPECT_EQ(hvwin::GetPrivateProfileString("S", "k", "dflt", "/dev/zero"), "dflt");
    EXPECT_EQ(hvwin::GetPrivateProfileInt("S", "k", 3, "/dev/zero"), 3);
    ASSERT_FALSE(traced.empty());
    EXPECT_EQ(traced.front(), "settings file /dev/zero is not a regular file: not read");
    EXPECT_EQ(hvwin::GetPrivateProfileString("S", "k", "dflt", Path("home")), "dflt"); // a folder
}

TEST_F(ProfileFileTest, AFileOverTheBoundIsRefusedAndOneBelowIsRead) {
    const std::string file = Path("HV.INI");
    // Comment lines make the file large without adding keys. The key stands before them, so it is
    // still there when the text is cut further down.
    const std::string filler = "; " + std::string(1000, 'x') + "\r\n";
    std::string big = "[S]\r\nk=big\r\n";
    while (big.size() <= hvwin::kMaxProfileFileBytes) big += filler;
    WriteFile(file, big);
    EXPECT_EQ(hvwin::GetPrivateProfileString("S", "k", "dflt", file), "dflt");
    EXPECT_FALSE(hvwin::WritePrivateProfileString("S", "k", "v", file));
    EXPECT_EQ(ReadFile(file).size(), big.size()); // left as it was
    ASSERT_FALSE(traced.empty());
    // The expected message spells out the size, so a change to kMaxProfileFileBytes needs a change
    // here too.
    EXPECT_EQ(traced.front(), "settings file " + file + " is larger than 8 MiB: not read");

    // The cut may fall inside a filler line, which then is just a shorter comment.
    WriteFile(file, big.substr(0, hvwin::kMaxProfileFileBytes - 2000));
    EXPECT_EQ(hvwin::GetPrivateProfileString("S", "k", "dflt", file), "big");
}

TEST_F(ProfileFileTest, AParsedFileIsKeptUntilItsSizeOrTimeChanges) {
    const std::string file = Path("HV.INI");
    WriteFile(file, "[S]\r\nk=1\r\n");
    // The time is moved well into the past because a file changed just now is read again in any
    // case, as the next test shows, and the kept copy would not be used.
    SetModified(file, 100);
    EXPECT_EQ(hvwin::GetPrivateProfileInt("S", "k", 0, file), 1);

    // Same size, same time: the parsed file is kept (this is what the cache
    // saves: no read, no parse).
    WriteFile(file, "[S]\r\nk=2\r\n");
    SetModified(file, 100);
    // The file holds 2 by now; getting 1 proves that the answer came from the kept copy.
    EXPECT_EQ(hvwin::GetPrivateProfileInt("S", "k", 0, file), 1);

    SetModified(file, 50); // the time changed
    EXPECT_EQ(hvwin::GetPrivateProfileInt("S", "k", 0, file), 2);

    WriteFile(file, "[S]\r\nk=33\r\n"); // the size changed, the time set back
    SetModified(file, 50);
    EXPECT_EQ(hvwin::GetPrivateProfileInt("S", "k", 0, file), 33);

    // Our own write is seen at once.
    ASSERT_TRUE(hvwin::WritePrivateProfileString("S", "k", "4", file));
    SetModified(file, 50);
    EXPECT_EQ(hvwin::GetPrivateProfileInt("S", "k", 0, file), 4);
    // Ordinary reads and writes, from the kept copy or not, produce no messages.
    EXPECT_TRUE(traced.empty());
}

TEST_F(ProfileFileTest, AFileChangedJustNowIsReadAgainEvenWithTheSameSizeAndTime) {
    const std::string file = Path("HV.INI");
    WriteFile(file, "[S]\r\nk=1\r\n");
    struct stat st {};
    // The time of the first version is taken now so that it can be put on the second one.
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(hvwin::GetPrivateProfileInt("S", "k", 0, file), 1);
    WriteFile(file, "[S]\r\nk=2\r\n");
    const timespec same[2] = {st.st_mtim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), same, 0), 0);
    // Size and modification time equal those of the first version, so a reader that compared just
    // these two would still answer 1.
    EXPECT_EQ(hvwin::GetPrivateProfileInt("S", "k", 0, file), 2);
}

TEST_F(ProfileFileTest, ReadersOnSeveralThreadsSeeWholeValues) {
    const std::string file = Path("HV.INI");
    // The file must exist before the readers start; until then they would get the empty default,
    // which counts as bad.
    ASSERT_TRUE(hvwin::WritePrivateProfileString("S", "k", "value-0", file));
    std::set<std::string> valid = {"value-0"};
    // A reader may see an older or a newer value, but nothing that was not written. The set is
    // complete before the threads start and is only read afterwards, so it needs no lock.
    for (int i = 1; i <= 40; ++i) valid.insert("value-" + std::to_string(i));
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            for (int i = 0; i < 300; ++i)
                if (valid.count(hvwin::GetPrivateProfileString("S", "k", "", file)) == 0) ++bad;
        });
    }
    for (int i = 1; i <= 40; ++i)
        ASSERT_TRUE(hvwin::WritePrivateProfileString("S", "k", "value-" + std::to_string(i), file));
    for (auto& r : readers) r.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(hvwin::GetPrivateProfileString("S", "k", "", file), "value-40");
}

TEST_F(ProfileTest, ListsSectionsAndKeys) {
    std::string file = Path("HV.INI");
    WriteFile(file, kSample);
    // The second section named hvconfig is not listed, and its key Later is missing from the keys
    // below, because the first section of a name stands for it. Keys come in file order with their
    // first spelling; the repeated name, the comment line and the line without an equals sign are
    // left out.
    EXPECT_THAT(hvwin::GetPrivateProfileSectionNames(file), ::testing::ElementsAre("HVconfig", "Log"));
    std::vector<std::string> keys = hvwin::GetPrivateProfileKeyNames("hvconfig", file);
    EXPECT_THAT(keys,
                ::testing::ElementsAre("Name", "Padded", "Quoted", "Single", "Unmatched", "TwoPairs", "Empty",
                                       "EqualsInside", "Long", "Num1", "Num2", "Num3", "Num4", "Num5", "Num6"));
    auto section = hvwin::GetPrivateProfileSection("LOG", file);
    ASSERT_EQ(section.size(), 1u);
    EXPECT_EQ(section[0].first, "Level");
    EXPECT_EQ(section[0].second, "5");
}

// ---- writing ----

struct WriteCase {
    const char* name;
    std::string before; // "<none>" for a missing file
    const char* section;
    // Without a key the whole section is deleted, and with a key but no value that key is deleted.
    // An empty string is a value to be stored, not a request to delete.
    std::optional<std::string> key;
    std::optional<std::string> value;
    std::string after;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class ProfileWriteTest : public TempFolderTest, public ::testing::WithParamInterface<WriteCase> {};

const std::string kNoFile = "<none>";
// Mixes both kinds of line end and repeats a section name in another case, so that an edit
// reaching too far, or one that evens out line ends, changes the result.
const std::string kBase = "; top comment\r\n"
                          "[One]\r\n"
                          "a=1\r\n"
                          "  B = old  \r\n"
                          "; inside\r\n"
                          "\r\n"
                          "[Two]\n"
                          "c=3\n"
                          "\n"
                          "[one]\r\n"
                          "a=again\r\n";

TEST_P(ProfileWriteTest, ChangesOnlyWhatItMust) {
    const WriteCase& c = GetParam();
    std::string file = Path("HV.INI");
    if (c.before != kNoFile) WriteFile(file, c.before);
    // The views point into the strings of the test parameter, which outlives the call. An absent
    // optional stays absent, which is how the writer is told to delete.
    std::optional<std::string_view> key, value;
    if (c.key) key = *c.key;
    if (c.value) value = *c.value;
    ASSERT_TRUE(hvwin::WritePrivateProfileString(c.section, key, value, file));
    EXPECT_EQ(ReadFile(file), c.after);
}

// A new key goes after the last line of its section that is not blank, so d=4 lands before the
// empty line. Added lines end in CR LF even among LF lines, while a replaced line keeps its own
// line end and its text up to the equals sign, as in "  B =new". Key edits touch only the first
// section of a name, but deleting a section removes both One and one. Deleting a missing key
// succeeds and changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileWriteTest,
    ::testing::Values(
        WriteCase{"NewFile", kNoFile, "S", "k", "v", "[S]\r\nk=v\r\n"},
        WriteCase{"NewSection", kBase, "Three", "x", "9", kBase + "[Three]\r\nx=9\r\n"},
        WriteCase{"NewSectionAfterUnendedLine", "[A]\nk=1", "B", "x", "2", "[A]\nk=1\r\n[B]\r\nx=2\r\n"},
        WriteCase{"NewKeyAtEndOfSection", kBase, "ONE", "d", "4",
                  "; top comment\r\n[One]\r\na=1\r\n  B = old  \r\n; inside\r\nd=4\r\n\r\n[Two]\nc=3\n\n[one]\r\n"
                  "a=again\r\n"},
        WriteCase{"NewKeyInLastSection", kBase, "Two", "e", "5",
                  "; top comment\r\n[One]\r\na=1\r\n  B = old  \r\n; inside\r\n\r\n[Two]\nc=3\ne=5\r\n\n[one]\r\n"
                  "a=again\r\n"},
        WriteCase{"ReplaceKeepsSpellingAndLineEnd", kBase, "one", "b", "new",
                  "; top comment\r\n[One]\r\na=1\r\n  B =new\r\n; inside\r\n\r\n[Two]\nc=3\n\n[one]\r\n"
                  "a=again\r\n"},
        WriteCase{"ReplaceInLfSection", kBase, "two", "C", "33",
                  "; top comment\r\n[One]\r\na=1\r\n  B = old  \r\n; inside\r\n\r\n[Two]\nc=33\n\n[one]\r\n"
                  "a=again\r\n"},
        WriteCase{"DeleteKey", kBase, "One", "A", std::nullopt,
                  "; top comment\r\n[One]\r\n  B = old  \r\n; inside\r\n\r\n[Two]\nc=3\n\n[one]\r\na=again\r\n"},
        WriteCase{"DeleteSection", kBase, "ONE", std::nullopt, std::nullopt, "; top comment\r\n[Two]\nc=3\n\n"},
        WriteCase{"DeleteMissingKey", kBase, "One", "zz", std::nullopt, kBase},
        WriteCase{"EmptyValue", "[S]\r\nk=v\r\n", "S", "k", "", "[S]\r\nk=\r\n"}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

TEST_F(ProfileTest, WriteThenReadRoundTrips) {
    std::string file = Path("HV.INI");
    ASSERT_TRUE(hvwin::WritePrivateProfileString("Log", "Level", "7", file));
    // The quotes are stored as given, and reading takes off one pair, so the value comes back
    // without them.
    ASSERT_TRUE(hvwin::WritePrivateProfileString("Log", "Name", "\"quoted text\"", file));
    EXPECT_EQ(hvwin::GetPrivateProfileInt("log", "level", 0, file), 7);
    EXPECT_EQ(hvwin::GetPrivateProfileString("LOG", "NAME", "", file), "quoted text");
    ASSERT_TRUE(hvwin::WritePrivateProfileString("Log", "Level", std::nullopt, file));
    EXPECT_EQ(hvwin::GetPrivateProfileInt("Log", "Level", -1, file), -1);
}

TEST_F(ProfileTest, DeleteOnMissingFileCreatesNothing) {
    std::string file = Path("none.ini");
    // With nothing to remove, a deletion counts as done and must not leave an empty file behind.
    EXPECT_TRUE(hvwin::WritePrivateProfileString("S", "k", std::nullopt, file));
    EXPECT_TRUE(hvwin::WritePrivateProfileString("S", std::nullopt, std::nullopt, file));
    struct stat st {};
    EXPECT_NE(::stat(file.c_str(), &st), 0);
}

TEST_F(ProfileTest, WriteRefusesTextThatWouldBreakLines) {
    std::string file = Path("HV.INI");
    WriteFile(file, "[S]\r\nk=v\r\n");
    // Each text here would alter the structure of the file or cannot name a section. A line end in
    // the value could begin a new section, an equals sign in the key would move the point where
    // the line is split, and a closing bracket would end the section name early. All five calls
    // must leave the file as it was.
    EXPECT_FALSE(hvwin::WritePrivateProfileString("S", "k", "v\r\n[Evil]\r\nx=1", file));
    EXPECT_FALSE(hvwin::WritePrivateProfileString("S", "k=x", "v", file));
    EXPECT_FALSE(hvwin::WritePrivateProfileString("S]x", "k", "v", file));
    EXPECT_FALSE(hvwin::WritePrivateProfileString("S", "a\nb", "v", file));
    EXPECT_FALSE(hvwin::WritePrivateProfileString("", "k", "v", file));
    EXPECT_EQ(ReadFile(file), "[S]\r\nk=v\r\n");
}

TEST_F(ProfileTest, WriteKeepsPermissionsAndLeavesNoTemporaryFile) {
    std::string file = Path("HV.INI");
    WriteFile(file, "[S]\r\nk=v\r\n");
    // This mode differs from the 0644 that a new file gets under the usual umask of 022, so a
    // writer that puts a new file in place of the old one has to carry the mode over.
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_TRUE(hvwin::WritePrivateProfileString("S", "k", "w", file));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    int entries = 0;
    // Only regular files count, so folders in dir_ do not matter; a temporary file left beside the
    // settings file would make the count 2.
    for (const auto& e : std::filesystem::directory_iterator(dir_)) entries += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 1);
}

TEST_F(ProfileTest, WriteFailsInMissingFolder) {
    // The writer reports failure here and is not expected to create missing parent folders.
    EXPECT_FALSE(hvwin::WritePrivateProfileString("S", "k", "v", Path("no/such/folder/HV.INI")));
}

} // namespace
