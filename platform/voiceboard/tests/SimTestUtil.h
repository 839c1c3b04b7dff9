// Helpers of the switch tests: a fresh fast switch per test and waiting for
// board events with a deadline.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <voiceboard/Switch.h>
#include <voiceboard/board.h>

namespace vbtest {

struct Evt {
    long dev = 0;
    long type = 0;
    std::vector<uint8_t> data;
    METAEVENT meta{};
    unsigned short Cst() const {
        return data.size() >= 4 ? static_cast<unsigned short>(data[0] | (data[1] << 8)) : 0xFFFF;
    }
    unsigned short CstData() const {
        return data.size() >= 4 ? static_cast<unsigned short>(data[2] | (data[3] << 8)) : 0xFFFF;
    }
};

// Takes events until one of dev (0 = any) and type arrives, or the deadline
// passes; the events passed over are kept in `skipped`.
inline bool WaitFor(long dev, long type, Evt& out, std::vector<Evt>* skipped = nullptr,
                    std::chrono::milliseconds within = std::chrono::milliseconds(5000)) {
    auto deadline = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < deadline) {
        if (sr_waitevt(50) != 0) continue;
        Evt e;
        e.dev = sr_getevtdev(0);
        e.type = sr_getevttype(0);
        auto* p = static_cast<uint8_t*>(sr_getevtdatap(0));
        e.data.assign(p, p + sr_getevtlen(0));
        gc_GetMetaEventEx(&e.meta, sr_getevthandle());
        if ((dev == 0 || e.dev == dev) && e.type == type) {
            out = e;
            return true;
        }
        if (skipped) skipped->push_back(e);
    }
    return false;
}

// A channel-status event of one kind.
inline bool WaitCst(long dev, unsigned short kind, Evt& out) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!WaitFor(dev, TDX_CST, out, nullptr, std::chrono::milliseconds(200))) continue;
        if (out.Cst() == kind) return true;
    }
    return false;
}

inline voiceboard::sim::Config FastConfig() {
    voiceboard::sim::Config c;
    c.timeScale = 0.02; // a simulated second takes 20 ms: fast, yet wide enough for a loaded machine
    c.voiceBoards = 2;
    c.channelsPerBoard = 4;
    c.analogBoards = 1;
    c.digitalBoards = 1;
    c.timeSlots = 4;
    c.socketName = "";
    return c;
}

class SwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        sw = &voiceboard::sim::Switch::Restart(FastConfig());
        char tmpl[] = "/tmp/vbtestXXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override {
        voiceboard::sim::Switch::Shutdown();
        std::filesystem::remove_all(dir);
    }
    // Rings the analog line and answers on the first ring.
    int AnswerAnalog(const std::string& name, const voiceboard::sim::Offer& offer = {}) {
        int ch = dx_open(name.c_str(), 0);
        EXPECT_GT(ch, 0);
        EXPECT_EQ(sw->OfferCall(name, offer), "");
        Evt e;
        EXPECT_TRUE(WaitCst(ch, DE_RINGS, e));
        EXPECT_EQ(dx_sethook(ch, DX_OFFHOOK, EV_ASYNC), 0);
        EXPECT_TRUE(WaitFor(ch, TDX_SETHOOK, e));
        return ch;
    }
    voiceboard::sim::Switch* sw = nullptr;
    std::string dir;
};

inline std::vector<uint8_t> Pattern(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i * 37 + 11) & 0xFF);
    return v;
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

} // namespace vbtest
