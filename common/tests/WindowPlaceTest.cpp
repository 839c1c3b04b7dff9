// The stored window places: what a stored value reads as, and a window's
// place written and taken back under the names of its program.
#include <gtest/gtest.h>

#include <QWidget>

#include <hvcommon/CRegistry.h>
#include <hvcommon/WindowPlace.h>
#include <hvtesting/TempHome.h>

#include <optional>

namespace {

using hvcommon::WindowPlace;
using hvcommon::WindowPlaceKeys;

const WindowPlaceKeys kSized{"TLeft", "TTop", "TWidth", "THeight", 6500, 2000};
const WindowPlaceKeys kPositionOnly{"PLeft", "PTop"};

std::optional<std::string> Stored(const char* name) {
    hvcommon::CRegistry reg;
    std::string key = hvcommon::kScreenPosKey;
    bool create = true;
    reg.OpenKey(hvwin::RegRoot::CurrentUser, key, create);
    const std::string v = reg.ReadValue(name);
    if (v.empty()) return std::nullopt;
    return v;
}

void Store(const char* name, const char* value) {
    hvcommon::CRegistry reg;
    std::string key = hvcommon::kScreenPosKey;
    bool create = true;
    reg.OpenKey(hvwin::RegRoot::CurrentUser, key, create);
    reg.WriteValue(name, value);
}

TEST(WindowPlace, StoredValuesReadWithTheirDefaultsAndLimits) {
    struct Case {
        const char* edge; // stored left and top, nullptr for none
        const char* size; // stored width and height, nullptr for none
        int expectedEdge;
        int expectedSize;
    };
    const Case cases[] = {
        {nullptr, nullptr, 1000, 6500}, // nothing stored yet
        {"2400", "9000", 2400, 9000}, // as stored
        {"0", "2000", 0, 2000}, // the limits themselves
        {"30000", "1999", 30000, 2000}, // a size below the least is raised
        {"30001", "100", 0, 2000}, // an edge far off the screen
        {"-48000", "-5", 0, 2000}, // a window stored while minimised
        {"abc", "abc", 0, 2000}, // no number: 0, then the limits
    };
    for (const Case& c : cases) {
        hvtesting::TempHome home;
        if (c.edge) {
            Store("TLeft", c.edge);
            Store("TTop", c.edge);
        }
        if (c.size) {
            Store("TWidth", c.size);
            Store("THeight", c.size);
        }
        hvcommon::CRegistry reg;
        const WindowPlace p = hvcommon::ReadWindowPlace(reg, kSized);
        const std::string name = std::string(c.edge ? c.edge : "-") + "/" + (c.size ? c.size : "-");
        EXPECT_EQ(p.left, c.expectedEdge) << name;
        EXPECT_EQ(p.top, c.expectedEdge) << name;
        EXPECT_EQ(p.width, c.expectedSize) << name;
        EXPECT_EQ(p.height, c.expectedSize) << name;
        EXPECT_FALSE(reg.IsOpen()) << name;
    }
}

TEST(WindowPlace, AWindowsPlaceIsStoredInTwipsAndTakenBack) {
    hvtesting::TempHome home;
    QWidget window;
    window.move(30, 45);
    window.resize(600, 450);
    ASSERT_TRUE(hvcommon::StoreWindowPlace(window, kSized));
    EXPECT_EQ(Stored("TLeft"), "450");
    EXPECT_EQ(Stored("TTop"), "675");
    EXPECT_EQ(Stored("TWidth"), "9000");
    EXPECT_EQ(Stored("THeight"), "6750");

    QWidget again;
    ASSERT_TRUE(hvcommon::RestoreWindowPlace(again, kSized));
    EXPECT_EQ(again.pos(), QPoint(30, 45));
    EXPECT_EQ(again.size(), QSize(600, 450));

    // A place of the position alone writes no size and leaves the size alone.
    QWidget other;
    other.move(15, 30);
    other.resize(321, 123);
    ASSERT_TRUE(hvcommon::StoreWindowPlace(other, kPositionOnly));
    EXPECT_EQ(Stored("PLeft"), "225");
    EXPECT_EQ(Stored("PTop"), "450");
    EXPECT_EQ(Stored("PWidth"), std::nullopt);
    QWidget back;
    back.resize(200, 100);
    ASSERT_TRUE(hvcommon::RestoreWindowPlace(back, kPositionOnly));
    EXPECT_EQ(back.pos(), QPoint(15, 30));
    EXPECT_EQ(back.size(), QSize(200, 100));
}

} // namespace
