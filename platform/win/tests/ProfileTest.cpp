#include <hvwin/Profile.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "TempFolder.h"

namespace {

using wintest::TempFolderTest;

class ProfileTest : public TempFolderTest {};

// A short name made of the letters and digits of a text, for test names.
std::string Label(std::string_view text) {
    std::string out;
    for (char c : text)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) out += c;
    return out.empty() ? "none" : out;
}

const std::string kLongValue(600, 'x');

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

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << Label(c.section) << "_" << Label(c.key) << "_" << Label(c.def);
}

class ProfileReadTest : public TempFolderTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ProfileReadTest, FollowsTheReadingRules) {
    std::string file = Path("HV.INI");
    WriteFile(file, kSample);
    const ReadCase& c = GetParam();
    EXPECT_EQ(hvwin::GetPrivateProfileString(c.section, c.key, c.def, file), c.expected)
        << "[" << c.section << "] " << c.key;
}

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
                      ReadCase{"", "top", "dflt", "dflt"})); // lines before any section

TEST_F(ProfileTest, ReadHonoursTheBufferSize) {
    std::string file = Path("HV.INI");
    WriteFile(file, "[s]\r\nk=abcdef\r\n");
    EXPECT_EQ(hvwin::GetPrivateProfileString("s", "k", "", file, 4), "abc");
    EXPECT_EQ(hvwin::GetPrivateProfileString("s", "missing", "defaults", file, 4), "def");
    EXPECT_EQ(hvwin::GetPrivateProfileString("s", "k", "", file, 0), "");
}

struct IntCase {
    const char* key;
    int def;
    int expected;
};

void PrintTo(const IntCase& c, std::ostream* os) { *os << c.key; }

class ProfileIntTest : public TempFolderTest, public ::testing::WithParamInterface<IntCase> {};

TEST_P(ProfileIntTest, ReadsLeadingDecimalNumber) {
    std::string file = Path("HV.INI");
    WriteFile(file, kSample);
    EXPECT_EQ(hvwin::GetPrivateProfileInt("HVconfig", GetParam().key, GetParam().def, file), GetParam().expected)
        << GetParam().key;
}

INSTANTIATE_TEST_SUITE_P(Forms, ProfileIntTest,
                         ::testing::Values(IntCase{"Num1", 60, 15}, IntCase{"Num2", 60, -3}, IntCase{"Num3", 60, 0},
                                           IntCase{"Num4", 60, 60}, IntCase{"Missing", 60, 60}, IntCase{"Num5", 60, 42},
                                           IntCase{"Num6", 60, 7}));

TEST_F(ProfileTest, ReadsLfOnlyAndMissingFiles) {
    std::string file = Path("lf.ini");
    WriteFile(file, "[A]\nk1=one\nk2 = 2\n[B]\nk1=other");
    EXPECT_EQ(hvwin::GetPrivateProfileString("a", "k1", "", file), "one");
    EXPECT_EQ(hvwin::GetPrivateProfileInt("A", "K2", 0, file), 2);
    EXPECT_EQ(hvwin::GetPrivateProfileString("B", "k1", "", file), "other"); // last line without a line end

    EXPECT_EQ(hvwin::GetPrivateProfileString("A", "k1", "gone", Path("none.ini")), "gone");
    EXPECT_EQ(hvwin::GetPrivateProfileInt("A", "k1", 9, Path("none.ini")), 9);
    EXPECT_TRUE(hvwin::GetPrivateProfileSectionNames(Path("none.ini")).empty());
}

TEST_F(ProfileTest, ReadSeesChangesMadeBetweenCalls) {
    std::string file = Path("HV.INI");
    WriteFile(file, "[s]\r\nk=1\r\n");
    EXPECT_EQ(hvwin::GetPrivateProfileInt("s", "k", 0, file), 1);
    WriteFile(file, "[s]\r\nk=2\r\n");
    EXPECT_EQ(hvwin::GetPrivateProfileInt("s", "k", 0, file), 2);
}

TEST_F(ProfileTest, ListsSectionsAndKeys) {
    std::string file = Path("HV.INI");
    WriteFile(file, kSample);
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
    std::optional<std::string> key;
    std::optional<std::string> value;
    std::string after;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class ProfileWriteTest : public TempFolderTest, public ::testing::WithParamInterface<WriteCase> {};

const std::string kNoFile = "<none>";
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
    std::optional<std::string_view> key, value;
    if (c.key) key = *c.key;
    if (c.value) value = *c.value;
    ASSERT_TRUE(hvwin::WritePrivateProfileString(c.section, key, value, file));
    EXPECT_EQ(ReadFile(file), c.after);
}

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
        WriteCase{"EmptyValue", "[S]\r\nk=v\r\n", "S", "k", "", "[S]\r\nk=\r\n"}));

TEST_F(ProfileTest, WriteThenReadRoundTrips) {
    std::string file = Path("HV.INI");
    ASSERT_TRUE(hvwin::WritePrivateProfileString("Log", "Level", "7", file));
    ASSERT_TRUE(hvwin::WritePrivateProfileString("Log", "Name", "\"quoted text\"", file));
    EXPECT_EQ(hvwin::GetPrivateProfileInt("log", "level", 0, file), 7);
    EXPECT_EQ(hvwin::GetPrivateProfileString("LOG", "NAME", "", file), "quoted text");
    ASSERT_TRUE(hvwin::WritePrivateProfileString("Log", "Level", std::nullopt, file));
    EXPECT_EQ(hvwin::GetPrivateProfileInt("Log", "Level", -1, file), -1);
}

TEST_F(ProfileTest, DeleteOnMissingFileCreatesNothing) {
    std::string file = Path("none.ini");
    EXPECT_TRUE(hvwin::WritePrivateProfileString("S", "k", std::nullopt, file));
    EXPECT_TRUE(hvwin::WritePrivateProfileString("S", std::nullopt, std::nullopt, file));
    struct stat st {};
    EXPECT_NE(::stat(file.c_str(), &st), 0);
}

TEST_F(ProfileTest, WriteRefusesTextThatWouldBreakLines) {
    std::string file = Path("HV.INI");
    WriteFile(file, "[S]\r\nk=v\r\n");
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
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_TRUE(hvwin::WritePrivateProfileString("S", "k", "w", file));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) entries += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 1);
}

TEST_F(ProfileTest, WriteFailsInMissingFolder) {
    EXPECT_FALSE(hvwin::WritePrivateProfileString("S", "k", "v", Path("no/such/folder/HV.INI")));
}

} // namespace
