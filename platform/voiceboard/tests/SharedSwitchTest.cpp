// One switch a process: a control built as a shared library and opened with
// dlopen reaches the same simulated switch as the test's far end in process.
#include <dlfcn.h>

#include "SimTestUtil.h"

using namespace vbtest;

namespace {

struct Probe {
    void* lib = nullptr;
    const void* (*sw)() = nullptr;
    int (*open)(const char*) = nullptr;
    int (*take)(long, long*, long*, unsigned short*) = nullptr;
    ~Probe() {
        if (lib) dlclose(lib);
    }
};

} // namespace

TEST_F(SwitchTest, AControlOpenedWithDlopenDrivesTheSameSwitchAsTheFarEnd) {
    Probe p;
    p.lib = dlopen(VBPROBE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(p.lib, nullptr) << dlerror();
    p.sw = reinterpret_cast<const void* (*)()>(dlsym(p.lib, "vbprobe_switch"));
    p.open = reinterpret_cast<int (*)(const char*)>(dlsym(p.lib, "vbprobe_open"));
    p.take = reinterpret_cast<int (*)(long, long*, long*, unsigned short*)>(dlsym(p.lib, "vbprobe_take"));
    ASSERT_TRUE(p.sw && p.open && p.take);
    EXPECT_EQ(p.sw(), static_cast<const void*>(sw));

    // The library opens a channel: the far end sees it open.
    int ch = p.open("dxxxB1C3");
    ASSERT_GT(ch, 0);
    bool open = false;
    for (const voiceboard::sim::LineInfo& l : sw->Lines())
        if (l.channel == "dxxxB1C3") open = l.open;
    EXPECT_TRUE(open);
    // The far end rings the line: the library's wait takes the ring.
    ASSERT_EQ(sw->OfferCall("dxxxB1C3", {}), "");
    ASSERT_EQ(sw->Advance(0.1), "");
    long dev = 0, type = 0;
    unsigned short cst = 0;
    ASSERT_EQ(p.take(0, &dev, &type, &cst), 0);
    EXPECT_EQ(dev, ch);
    EXPECT_EQ(type, TDX_CST);
    EXPECT_EQ(cst, DE_RINGS);
    // And a handle the test opens is one of the same switch's.
    EXPECT_EQ(dx_open("dxxxB1C3", 0), ch + 1);
}
