#include <gtest/gtest.h>

#include <hvcommon/CRegistry.h>
#include <hvtesting/TempHome.h>

namespace {

using hvtesting::TempHome;

class RegistryTest : public ::testing::Test {
protected:
    void Open(std::string path, bool create = true) { reg.OpenKey(hvwin::RegRoot::CurrentUser, path, create); }
    TempHome home;
    hvcommon::CRegistry reg;
};

TEST_F(RegistryTest, OpenNormalisesThePathAndHandsItBack) {
    std::string path = "\\Software/Osterby/Halvern/ScreenPos";
    bool create = true;
    reg.OpenKey(hvwin::RegRoot::CurrentUser, path, create);
    EXPECT_EQ(path, "Software\\Osterby\\Halvern\\ScreenPos");
    EXPECT_EQ(reg.CurrentKey(), path);
}

TEST_F(RegistryTest, ValuesRoundTripAndMissingOrLongValuesReadEmpty) {
    Open("Software\\Osterby\\Halvern\\ScreenPos");
    reg.WriteValue("HvLeft", "1234");
    reg.WriteValue("Long", std::string(1024, 'v'));
    reg.WriteValue("Longest", std::string(1023, 'v'));
    EXPECT_EQ(reg.ReadValue("HvLeft"), "1234");
    EXPECT_EQ(reg.ReadValue("Missing"), "");
    EXPECT_EQ(reg.ReadValue("Long"), "");
    EXPECT_EQ(reg.ReadValue("Longest"), std::string(1023, 'v'));
    EXPECT_EQ(reg.NumOfValues(), 3);
    EXPECT_EQ(reg.KeyClass(), "");
    reg.DeleteValue("HvLeft");
    EXPECT_EQ(reg.ReadValue("HvLeft"), "");

    // The value is kept in the store, not in the object.
    hvcommon::CRegistry second;
    std::string path = "Software\\Osterby\\Halvern\\ScreenPos";
    bool create = false;
    second.OpenKey(hvwin::RegRoot::CurrentUser, path, create);
    EXPECT_EQ(second.ReadValue("Longest"), std::string(1023, 'v'));
    second.CloseKey();
}

TEST_F(RegistryTest, ErrorsCarryTheClassNumberSourceAndText) {
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* source;
        const char* text;
    } cases[] = {
        {"read", [&] { reg.ReadValue("x"); }, "CRegistry:ReadValue", "No key is currently open."},
        {"write", [&] { reg.WriteValue("x", "y"); }, "CRegistry:WriteValue", "No key is currently open."},
        {"delete value", [&] { reg.DeleteValue("x"); }, "CRegistry:DeleteValue", "No key is currently open."},
        {"info", [&] { reg.NumOfSubKeys(); }, "CRegistry:RefreshKeyInfo", "Failed to retrieve key information."},
        {"open", [&] { Open("Software\\Nowhere", false); }, "CRegistry:OpenKey",
         "Failed to open key Software\\Nowhere."},
        {"missing value",
         [&] {
             Open("Software\\Osterby");
             reg.DeleteValue("none");
         },
         "CRegistry:DeleteValue", "Failed to delete value none from Registry."},
        {"key with subkeys",
         [&] {
             Open("Software\\Osterby");
             Open("Software\\Osterby\\Sub");
             Open("Software\\Osterby");
             reg.DeleteKey();
         },
         "CRegistry:DeleteKey", "Failed to delete key Software\\Osterby."},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.name << ": nothing thrown";
        } catch (const hvcommon::CRegistryError& e) {
            EXPECT_EQ(e.Number(), -2147221502) << c.name;
            EXPECT_EQ(e.Source(), c.source) << c.name;
            EXPECT_EQ(e.Description(), c.text) << c.name;
        }
        reg.CloseKey();
    }
}

TEST_F(RegistryTest, OpeningAnotherKeyClosesTheFirstAndCloseTwiceIsHarmless) {
    Open("Software\\A");
    reg.WriteValue("v", "a");
    Open("Software\\B");
    EXPECT_EQ(reg.ReadValue("v"), "");
    EXPECT_EQ(reg.CurrentKey(), "Software\\B");
    reg.CloseKey();
    reg.CloseKey();
    EXPECT_EQ(reg.CurrentKey(), "");
    EXPECT_EQ(reg.LastWriteTime(), 0.0); // a failed query keeps the earlier (none)
}

TEST_F(RegistryTest, DeleteKeyRemovesIt) {
    Open("Software\\Gone");
    reg.DeleteKey();
    EXPECT_FALSE(reg.IsOpen());
    EXPECT_THROW(Open("Software\\Gone", false), hvcommon::CRegistryError);
}

} // namespace
