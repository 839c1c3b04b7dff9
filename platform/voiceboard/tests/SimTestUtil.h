// Helpers of the switch tests: a fresh switch per test, on manual time
// (exact: time moves only when the test advances it) or on a fast real-time
// scale (the paced media thread), and waiting for board events either way.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <hvtesting/SwitchLayout.h>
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

// Takes one event, waiting up to timeoutMs of real time for it.
inline bool TakeEvent(long timeoutMs, Evt& e) {
    if (sr_waitevt(timeoutMs) != 0) return false;
    e = Evt{};
    e.dev = sr_getevtdev(0);
    e.type = sr_getevttype(0);
    auto* p = static_cast<uint8_t*>(sr_getevtdatap(0));
    e.data.assign(p, p + sr_getevtlen(0));
    gc_GetMetaEventEx(&e.meta, sr_getevthandle());
    return true;
}

inline bool Matches(const Evt& e, long dev, long type, int cst) {
    return (dev == 0 || e.dev == dev) && e.type == type && (cst < 0 || e.Cst() == cst);
}

// On a switch on real time (the far end over its socket): takes events until
// one of dev (0 = any) and type arrives, or `within` of real time passes.
inline bool WaitFor(long dev, long type, Evt& out, std::vector<Evt>* skipped = nullptr,
                    std::chrono::milliseconds within = std::chrono::milliseconds(5000)) {
    auto deadline = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < deadline) {
        Evt e;
        if (!TakeEvent(50, e)) continue;
        if (Matches(e, dev, type, -1)) {
            out = e;
            return true;
        }
        if (skipped) skipped->push_back(e);
    }
    return false;
}

// The start of the media frame that holds simulated time t.
inline double FrameStartOf(double t) { return std::floor(t / 0.02 + 1e-6) * 0.02; }

// A switch of its own for each test, on manual time unless the fixture says
// otherwise. On manual time the waits below advance the switch's clock in
// 10 ms steps (every delay of the switch is a multiple of it), so an event
// is found at the simulated time it happened; on real time they wait.
class SwitchTest : public ::testing::Test {
protected:
    virtual bool Manual() const { return true; }
    // The tests read what lines heard from their calls' start: every line
    // keeps the whole of it, as a far end that asked. Off where the last
    // seconds kept without an ask are tested.
    virtual bool HeardWhole() const { return true; }
    void SetUp() override {
        const hvtesting::SwitchLayout layout{.heardWhole = HeardWhole()};
        sw = &voiceboard::sim::Switch::Restart(Manual() ? hvtesting::ManualSwitch(layout)
                                                        : hvtesting::PacedSwitch(layout));
        char tmpl[] = "/tmp/vbtestXXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override {
        voiceboard::sim::Switch::Shutdown();
        std::filesystem::remove_all(dir);
    }

    static constexpr double kStep = 0.01;

    // Takes events until one of dev (0 = any) and type (and channel-status
    // kind, unless negative) arrives, within `within` simulated seconds; the
    // events passed over are kept in `skipped`.
    bool Until(long dev, long type, Evt& out, double within = 60, std::vector<Evt>* skipped = nullptr, int cst = -1) {
        if (!Manual()) {
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5) +
                std::chrono::milliseconds(static_cast<long>(within * sw->config().timeScale * 1000));
            while (std::chrono::steady_clock::now() < deadline) {
                Evt e;
                if (!TakeEvent(50, e)) continue;
                if (Matches(e, dev, type, cst)) {
                    out = e;
                    return true;
                }
                if (skipped) skipped->push_back(e);
            }
            return false;
        }
        double end = sw->Now() + within;
        while (true) {
            Evt e;
            while (TakeEvent(0, e)) {
                if (Matches(e, dev, type, cst)) {
                    out = e;
                    return true;
                }
                if (skipped) skipped->push_back(e);
            }
            if (sw->Now() >= end - 1e-9) return false;
            EXPECT_EQ(sw->Advance(kStep), "");
        }
    }
    bool UntilCst(long dev, unsigned short kind, Evt& out, double within = 60) {
        return Until(dev, TDX_CST, out, within, nullptr, kind);
    }
    // The first far-end event after `after` of channel and kind, within `within` simulated seconds.
    std::optional<voiceboard::sim::FarEvent> UntilFar(uint64_t after, const std::string& channel,
                                                      const std::string& event, double within = 60) {
        if (!Manual())
            return sw->WaitFarEvent(
                after, channel, event,
                std::chrono::seconds(5) +
                    std::chrono::milliseconds(static_cast<long>(within * sw->config().timeScale * 1000)));
        double end = sw->Now() + within;
        while (true) {
            for (const voiceboard::sim::FarEvent& f : sw->FarEvents(after, channel))
                if (f.event == event) return f;
            if (sw->Now() >= end - 1e-9) return std::nullopt;
            EXPECT_EQ(sw->Advance(kStep), "");
        }
    }
    // Nothing queued for the control now (manual time: nothing happened yet).
    bool NothingQueued() {
        Evt e;
        return !TakeEvent(0, e);
    }

    // Rings the analog line and answers on the first ring.
    int AnswerAnalog(const std::string& name, const voiceboard::sim::Offer& offer = {}) {
        int ch = dx_open(name.c_str(), 0);
        EXPECT_GT(ch, 0);
        EXPECT_EQ(sw->OfferCall(name, offer), "");
        Evt e;
        EXPECT_TRUE(UntilCst(ch, DE_RINGS, e));
        EXPECT_EQ(dx_sethook(ch, DX_OFFHOOK, EV_ASYNC), 0);
        EXPECT_TRUE(Until(ch, TDX_SETHOOK, e));
        return ch;
    }
    voiceboard::sim::Switch* sw = nullptr;
    std::string dir;
};

// The same tests on manual time and on the paced media thread.
class BothClocks : public SwitchTest, public ::testing::WithParamInterface<bool> {
protected:
    bool Manual() const override { return GetParam(); }
};

inline std::string ClockName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "manual" : "paced"; }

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
