// The engine takes its telephony control from the control library; when the
// library gives none it says why.
#include <gtest/gtest.h>

#include "startup/zkTelLibrary.h"
#include <zktel/DzkTel.h>

using namespace engine;

namespace {

TEST(zkTelLibrary, TheLibraryOfThisBuildGivesTheControl) {
    engine::zkTelLibrary library(ZKTEL_LIBRARY_PATH);
    std::unique_ptr<zktel::DzkTel> control = library.Create();
    ASSERT_NE(control, nullptr) << library.Status();
    EXPECT_EQ(library.Status(), "");
    EXPECT_EQ(control->ApiMode(0, ""), "DialogicGC");
    control.reset(); // before the library goes
}

// Each case fails at another step: the first path cannot be loaded at all, while libm.so.6 is a
// real library that loads but does not export zkTelCreate.
TEST(zkTelLibrary, SaysWhyThereIsNoControl) {
    struct Case {
        const char* what;
        std::string path;
        std::string statusStart;
    } cases[] = {
        {"no library", "/nonexistent/libzkTel.so", "the control library could not be loaded: /nonexistent/libzkTel.so"},
        {"a library without the factory", "libm.so.6", "the control library has no zkTelCreate: "},
    };
    for (const auto& c : cases) {
        engine::zkTelLibrary library(c.path);
        EXPECT_EQ(library.Create(), nullptr) << c.what;
        // rfind with position 0 can match nowhere but at the start, so this is a prefix test;
        // whatever follows the fixed words may differ between systems.
        EXPECT_EQ(library.Status().rfind(c.statusStart, 0), 0u) << c.what << ": " << library.Status();
    }
}

TEST(zkTelLibrary, IsLookedForBesideTheProgram) {
    const std::string path = engine::zkTelLibrary::BesideProgram();
    ASSERT_GT(path.size(), std::string("/libzkTel.so").size());
    // "/libzkTel.so" is 12 characters long. The length check above keeps size() - 12 from wrapping
    // below zero and also demands a folder in front of the name.
    EXPECT_EQ(path.substr(path.size() - 12), "/libzkTel.so");
    EXPECT_EQ(path[0], '/');
}

} // namespace
