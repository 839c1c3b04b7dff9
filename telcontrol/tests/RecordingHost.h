// A test host of the control: records every event it receives, in order, as
// one line of text each, and lets the test run the host's event loop.
#pragma once

#include <QCoreApplication>

#include <string>
#include <vector>

#include <zktel/DzkTel.h>

#include "TraceLog.h"

namespace zkteltest {

class RecordingHost : public zktel::DzkTelEvents {
public:
    std::vector<std::string> events;

    // Delivers what the control's threads posted to the hidden window.
    static void RunPosted() {
        // A handler may post in turn (the ring-goes-away message posts the idle line event).
        for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
    }

    void LineCallback(std::int16_t l, std::int32_t h, std::int32_t m, std::int32_t p1, std::int32_t p2,
                      std::int32_t p3) override {
        Add(zktel::Fmt("LineCallback %d %d %d %d %d %d", l, h, m, p1, p2, p3));
    }
    void LineEvAddressState(std::int16_t l, std::int32_t h, std::int32_t p1, std::int32_t p2) override {
        Add(zktel::Fmt("LineEvAddressState %d %d %d %d", l, h, p1, p2));
    }
    void LineEvCallInfo(std::int16_t l, std::int32_t h, std::int32_t p1) override {
        Add(zktel::Fmt("LineEvCallInfo %d %d %d", l, h, p1));
    }
    void LineEvCallState(std::int16_t l, std::int32_t h, std::int32_t p1, std::int32_t p2, std::int32_t p3) override {
        Add(zktel::Fmt("LineEvCallState %d %d 0x%x %d %d", l, h, p1, p2, p3));
    }
    void LineEvClose(std::int16_t l, std::int32_t h) override { Add(zktel::Fmt("LineEvClose %d %d", l, h)); }
    void LineEvCreate(std::int16_t l, std::int32_t h, std::int32_t p1) override {
        Add(zktel::Fmt("LineEvCreate %d %d %d", l, h, p1));
    }
    void LineEvDevSpecific(std::int16_t l, std::int32_t h, std::int32_t p1, std::int32_t p2, std::int32_t p3) override {
        Add(zktel::Fmt("LineEvDevSpecific %d %d %d %d %d", l, h, p1, p2, p3));
    }
    void LineEvDevSpecificFeature(std::int16_t l, std::int32_t h, std::int32_t p1, std::int32_t p2,
                                  std::int32_t p3) override {
        Add(zktel::Fmt("LineEvDevSpecificFeature %d %d %d %d %d", l, h, p1, p2, p3));
    }
    void LineEvGatherDigits(std::int16_t l, std::int32_t h, std::int32_t p1) override {
        Add(zktel::Fmt("LineEvGatherDigits %d %d %d", l, h, p1));
    }
    void LineEvGenerate(std::int16_t l, std::int32_t h, std::int32_t p1) override {
        Add(zktel::Fmt("LineEvGenerate %d %d %d", l, h, p1));
    }
    void LineEvLineDevState(std::int16_t l, std::int32_t h, std::int32_t p1, std::int32_t p2,
                            std::int32_t p3) override {
        Add(zktel::Fmt("LineEvLineDevState %d %d 0x%x %d %d", l, h, p1, p2, p3));
    }
    void LineEvMonitorDigits(std::int16_t l, std::int32_t h, std::int32_t p1, std::int32_t p2) override {
        Add(zktel::Fmt("LineEvMonitorDigits %d %d %d %d", l, h, p1, p2));
    }
    void LineEvMonitorMedia(std::int16_t l, std::int32_t h, std::int32_t p1) override {
        Add(zktel::Fmt("LineEvMonitorMedia %d %d %d", l, h, p1));
    }
    void LineEvMonitorTone(std::int16_t l, std::int32_t h, std::int32_t p1) override {
        Add(zktel::Fmt("LineEvMonitorTone %d %d %d", l, h, p1));
    }
    void LineEvReply(std::int16_t l, std::int32_t h, std::int32_t p1, std::int32_t p2) override {
        Add(zktel::Fmt("LineEvReply %d %d %d %d", l, h, p1, p2));
    }
    void LineEvRequest(std::int16_t l, std::int32_t h, std::int32_t p1, std::int32_t p2, std::int32_t p3) override {
        Add(zktel::Fmt("LineEvRequest %d %d %d %d %d", l, h, p1, p2, p3));
    }
    void LevCallerId(std::int16_t l, std::int32_t h, const std::string& n, const std::string& nm,
                     const std::string& d) override {
        Add(zktel::Fmt("LevCallerId %d %d [%s] [%s] [%s]", l, h, n.c_str(), nm.c_str(), d.c_str()));
    }
    void LevRing(std::int16_t l, std::int32_t h, std::int16_t c) override {
        Add(zktel::Fmt("LevRing %d %d %d", l, h, c));
    }
    void PlayEnd(std::int16_t l, std::int32_t id) override { Add(zktel::Fmt("PlayEnd %d %d", l, id)); }
    void PlayWdogSet(std::int16_t l, std::int32_t id, std::int32_t t) override {
        Add(zktel::Fmt("PlayWdogSet %d %d %d", l, id, t));
    }
    void PlayWdogClear(std::int16_t l, std::int32_t id) override { Add(zktel::Fmt("PlayWdogClear %d %d", l, id)); }
    void SilenceDetected(std::int16_t l, std::int32_t h, std::int32_t p1) override {
        Add(zktel::Fmt("SilenceDetected %d %d %d", l, h, p1));
    }
    void DialogicEvent(std::int32_t h, std::int32_t e, const std::string& name, std::int32_t p1, std::int32_t p2,
                       std::int32_t p3, const std::string& s1, const std::string& s2, const std::string& s3) override {
        Add(zktel::Fmt("DialogicEvent %d %d %s %d %d %d [%s] [%s] [%s]", h, e, name.c_str(), p1, p2, p3, s1.c_str(),
                       s2.c_str(), s3.c_str()));
    }
    void ConvertWavVoxFinished(std::int32_t h, std::int32_t id, const std::string& out, std::int32_t p1,
                               std::int32_t p2, const std::string& s1, const std::string& s2) override {
        Add(zktel::Fmt("ConvertWavVoxFinished %d %d %s %d %d %s %s", h, id, out.c_str(), p1, p2, s1.c_str(),
                       s2.c_str()));
    }
    void RecEnd(std::int32_t h, const std::string& f, std::int32_t id, std::int32_t p1, std::int32_t p2,
                const std::string& s1, const std::string& s2) override {
        Add(zktel::Fmt("RecEnd %d %s %d %d %d %s %s", h, f.c_str(), id, p1, p2, s1.c_str(), s2.c_str()));
    }

private:
    void Add(std::string text) { events.push_back(std::move(text)); }
};

} // namespace zkteltest
