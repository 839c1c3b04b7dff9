#include <gtest/gtest.h>

#include <vector>

#include <hvcommon/CRegistry.h>
#include <hvcommon/HvTraceSink.h>
#include <hvcommon/modSettings.h>
#include <hvtesting/TempHome.h>

namespace {

using hvtesting::TempHome;

const char* kIni = "[Log]\r\n"
                   "Halvern=10\r\n"
                   "\r\n"
                   "[Sample]\r\n"
                   "Plain=value one\r\n"
                   "MixedCase = padded  \r\n"
                   "plain=second wins not\r\n"
                   "Quoted=\"a b\"\r\n"
                   "Single=' x '\r\n"
                   "Empty=\r\n"
                   "Number=45\n"
                   "Negative=-3\n"
                   "Word=abc\n"
                   "Trailing=15 abc\n"
                   "Big=40000\n"
                   "[sample]\r\n"
                   "Later=not seen\r\n";

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        home.Write("HV.INI", kIni);
        settings.SetIniPath();
    }
    TempHome home;
    hvcommon::modSettings settings;
};

TEST_F(SettingsTest, TextReadsFollowTheProfileRules) {
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Sample", "Plain", "value one"},  {"SAMPLE", "plain", "value one"}, // names ignore case; the first key wins
        {"Sample", "MIXEDCASE", "padded"}, // blanks around the value go
        {"Sample", "Quoted", "a b"}, // one pair of quotes goes
        {"Sample", "Single", " x "},       {"Sample", "Empty", ""},
        {"Sample", "Later", ""}, // only the first section of a name counts
        {"Missing", "Plain", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(settings.GetIniString(c.section, c.key), c.expected) << c.section << "/" << c.key;
        EXPECT_EQ(settings.GetIniStr(c.section, c.key), c.expected) << c.section << "/" << c.key;
    }
}

TEST_F(SettingsTest, StringWithDefaultTellsEmptyFromMissing) {
    EXPECT_EQ(settings.GetIniStringEx("Sample", "Empty", "dflt"), "");
    EXPECT_EQ(settings.GetIniStringEx("Sample", "Absent", "dflt"), "dflt");
    EXPECT_EQ(settings.GetIniStringEx("Sample", "Plain", "dflt"), "value one");
}

TEST_F(SettingsTest, LongValuesAreCutTo511Characters) {
    home.Write("HV.INI", "[S]\r\nLong=" + std::string(600, 'x') + "\r\n");
    EXPECT_EQ(settings.GetIniString("S", "Long"), std::string(511, 'x'));
}

TEST_F(SettingsTest, IntegerReads) {
    struct Case {
        const char* key;
        std::int32_t withDefault60;
        std::int32_t plain;
    } cases[] = {
        {"Empty", 60, 0},     {"Absent", 60, 0},    {"Word", 0, 0},        {"Number", 45, 45},
        {"Negative", -3, -3}, {"Trailing", 15, 15}, {"Big", 40000, 40000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(settings.GetIniInt_WithDefault("Sample", c.key, 60), c.withDefault60) << c.key;
        EXPECT_EQ(settings.GetIniInt("Sample", c.key), c.plain) << c.key;
    }
    EXPECT_EQ(settings.GetIniIntVal("Sample", "Negative"), -3);
    EXPECT_THROW(settings.GetIniIntVal("Sample", "Big"), hvcommon::IniOverflowError);
}

TEST_F(SettingsTest, PathIsTheLowerCasedFolderButTheRealFolderIsRead) {
    std::string folder = home.Home();
    for (auto& c : folder) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(settings.HvIniPath(), folder + "\\HV.INI");
    EXPECT_NE(home.Home(), folder); // the folder has capitals, and is still found
    EXPECT_EQ(settings.GetIniString("Log", "Halvern"), "10");
}

TEST_F(SettingsTest, WriteCreatesAndReplaces) {
    settings.SetIniString("New", "Key", "one");
    EXPECT_TRUE(settings.LastWriteSucceeded());
    settings.SetIniString("New", "key", "two");
    EXPECT_EQ(settings.GetIniString("new", "KEY"), "two");
    EXPECT_EQ(settings.GetIniString("Sample", "Plain"), "value one");
}

TEST(SettingsNoPath, EveryReadBeforeTheSetUpShowsItsNameAndGivesTheDefault) {
    TempHome home;
    home.Write("HV.INI", kIni);
    std::vector<std::string> seen;
    hvcommon::SetTraceSink([&](const std::string& t) { seen.push_back(t); });
    hvcommon::modSettings s;
    EXPECT_EQ(s.GetIniString("Sample", "Plain"), "");
    EXPECT_EQ(s.GetIniStringEx("Sample", "Plain", "d"), "d");
    EXPECT_EQ(s.GetIniInt("Sample", "Number"), 0);
    EXPECT_EQ(s.GetIniInt_WithDefault("Sample", "Number", 7), 7);
    s.SetIniString("Sample", "Plain", "x");
    EXPECT_FALSE(s.LastWriteSucceeded());
    hvcommon::SetTraceSink({});
    const char* names[] = {"GetIniString", "GetIniStringEx", "GetIniInt", "GetIniInt_WithDefault", "SetIniString"};
    ASSERT_EQ(seen.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NE(seen[i].find(std::string("HV.INI path not set (") + names[i] + ")"), std::string::npos) << seen[i];
    EXPECT_EQ(home.Read("HV.INI"), kIni);
}

TEST(SettingsRegistry, ValueWithDefault) {
    TempHome home;
    hvcommon::CRegistry reg;
    std::string path = "Software\\Osterby\\Halvern\\ScreenPos";
    bool create = true;
    reg.OpenKey(hvwin::RegRoot::CurrentUser, path, create);
    reg.WriteValue("HvLeft", "1200");
    reg.WriteValue("Bad", "abc");
    EXPECT_EQ(hvcommon::modSettings::GetRegValueWithDefault(reg, "HvLeft", 1000), 1200);
    EXPECT_EQ(hvcommon::modSettings::GetRegValueWithDefault(reg, "HvTop", 1000), 1000);
    EXPECT_EQ(hvcommon::modSettings::GetRegValueWithDefault(reg, "Bad", 1000), 0);
    reg.CloseKey();
    EXPECT_EQ(hvcommon::modSettings::GetRegValueWithDefault(reg, "HvLeft", 1000), 1000); // no key open
}

} // namespace
