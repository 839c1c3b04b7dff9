// The module-type table's own rules: what the engine and the designer rely
// on when they look a type up by its name, its palette button or its states.
#include <gtest/gtest.h>

#include <hvcommon/ModuleTypes.h>

#include <set>
#include <string>

#include <hvbase/Text.h>

namespace {

using hvcommon::ModuleTypeInfo;
using hvcommon::ModuleTypes;

TEST(ModuleTypeTable, NamesLabelsAndPaletteButtonsAreEachUsedOnce) {
    std::set<std::string> names, labels;
    std::set<int> buttons;
    for (const ModuleTypeInfo& t : ModuleTypes()) {
        // insert reports false for a name already in the set. Names are compared in lower case
        // because the search that ignores case could not tell two such types apart.
        EXPECT_TRUE(names.insert(hvbase::Lower(t.name)).second)
            << "a name given twice, even in another case: " << t.name;
        ASSERT_NE(t.label, nullptr);
        EXPECT_FALSE(std::string(t.label).empty()) << t.name;
        EXPECT_TRUE(labels.insert(t.label).second) << "two pictures labelled " << t.label;
        // 0 means no palette button, and more than one type may have it.
        if (t.paletteButton != 0) {
            EXPECT_TRUE(buttons.insert(t.paletteButton).second) << t.name;
        }
        // Compares addresses: the lookup must return the table's own entry, and two entries
        // sharing a kind would fail for one of them.
        EXPECT_EQ(&hvcommon::ModuleTypeOf(t.kind), &t) << t.name;
    }
    // Buttons 2 to 16 each carry a type; 1 is the arrow.
    EXPECT_EQ(buttons, (std::set<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    // The same link from the other side, button to type. 1 and 17, just outside the range, must
    // give null.
    for (int b = 2; b <= 16; ++b) {
        const ModuleTypeInfo* t = hvcommon::ModuleTypeOnPalette(b);
        ASSERT_NE(t, nullptr) << b;
        EXPECT_EQ(t->paletteButton, b);
    }
    EXPECT_EQ(hvcommon::ModuleTypeOnPalette(1), nullptr);
    EXPECT_EQ(hvcommon::ModuleTypeOnPalette(17), nullptr);
}

TEST(ModuleTypeTable, StateRangesAreOrderedAndDisjoint) {
    const auto& all = ModuleTypes();
    for (const ModuleTypeInfo& t : all) {
        // 0 stands for no states, so either both ends are 0 or neither is.
        EXPECT_EQ(t.firstState == 0, t.lastState == 0) << t.name;
        EXPECT_LE(t.firstState, t.lastState) << t.name;
        if (t.firstState != 0) {
            EXPECT_TRUE(t.engineRuns) << t.name << " owns states but is not run";
        }
        for (const ModuleTypeInfo& o : all) {
            // Types without states are skipped, since their ranges of 0 to 0 would all seem to
            // overlap.
            if (&o == &t || t.firstState == 0 || o.firstState == 0) continue;
            // Both ends belong to the range, so two types may not even share a single border
            // state.
            EXPECT_TRUE(t.lastState < o.firstState || o.lastState < t.firstState) << t.name << " / " << o.name;
        }
    }
}

// Neither search trims: "Get Numbers " with a blank at the end is found by none of them. The
// difference is case alone, as "get NUMBERS" shows.
TEST(ModuleTypeTable, TheDesignerFindsTheExactNameTheEngineAnyCase) {
    struct Case {
        const char* name;
        const char* exact; // nullptr: none
        const char* anyCase;
    } cases[] = {
        {"Get Numbers", "Get Numbers", "Get Numbers"},
        {"get NUMBERS", nullptr, "Get Numbers"},
        {"Dial and Conference", "Dial and Conference", "Dial and Conference"},
        {"Get Numbers ", nullptr, nullptr},
        {"", nullptr, nullptr},
        {"Arrow", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const ModuleTypeInfo* exact = hvcommon::FindModuleType(c.name);
        const ModuleTypeInfo* any = hvcommon::FindModuleTypeNoCase(c.name);
        // "-" stands for no result on both sides, because a string may not be built from a null
        // pointer.
        EXPECT_EQ(exact ? std::string(exact->name) : "-", c.exact ? c.exact : "-") << c.name;
        EXPECT_EQ(any ? std::string(any->name) : "-", c.anyCase ? c.anyCase : "-") << c.name;
    }
}

} // namespace
