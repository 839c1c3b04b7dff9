// zktel_bench: 300 analog lines of the simulated switch are opened by the
// control and held in answered calls; each iteration sends one DTMF digit
// from the far end of the next line and waits on the host's thread until the
// host's LineEvMonitorDigits handler runs for that line. Reported: the p50
// and p99 delay from the far end's send to the handler, in microseconds
// (counters p50_us / p99_us), over every iteration of the run.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <voiceboard/Switch.h>

#include "Control.h"

namespace {

using Clock = std::chrono::steady_clock;

// Listener that turns the control's events into fields the benchmark polls. The control raises
// events on the host's thread, the same one that runs Pump, so the fields need no lock.
class DigitHost : public zktel::DzkTelEvents {
public:
    std::int16_t waitingLine = -1;
    bool arrived = false;
    Clock::time_point at;
    int rings = 0;
    int connected = 0;

    void LineEvMonitorDigits(std::int16_t l, std::int32_t, std::int32_t, std::int32_t) override {
        if (l == waitingLine && !arrived) {
            // The time is taken inside the handler, so whatever Pump does before it returns is not
            // part of the delay.
            at = Clock::now();
            arrived = true;
        }
    }
    void LevRing(std::int16_t, std::int32_t, std::int16_t count) override {
        // Only the first ring of a call counts; a line that rings again before it is answered
        // would otherwise be counted twice.
        if (count == 1) ++rings;
    }
    void LineEvCallState(std::int16_t, std::int32_t, std::int32_t state, std::int32_t, std::int32_t) override {
        if (state == 0x100) ++connected;
    }
    // The remaining overrides are empty because the listener's events are pure virtual and the
    // benchmark does not need these.
    void LineCallback(std::int16_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    void LineEvAddressState(std::int16_t, std::int32_t, std::int32_t, std::int32_t) override {}
    void LineEvCallInfo(std::int16_t, std::int32_t, std::int32_t) override {}
    void LineEvClose(std::int16_t, std::int32_t) override {}
    void LineEvCreate(std::int16_t, std::int32_t, std::int32_t) override {}
    void LineEvDevSpecific(std::int16_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    void LineEvDevSpecificFeature(std::int16_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    void LineEvGatherDigits(std::int16_t, std::int32_t, std::int32_t) override {}
    void LineEvGenerate(std::int16_t, std::int32_t, std::int32_t) override {}
    void LineEvLineDevState(std::int16_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    void LineEvMonitorMedia(std::int16_t, std::int32_t, std::int32_t) override {}
    void LineEvMonitorTone(std::int16_t, std::int32_t, std::int32_t) override {}
    void LineEvReply(std::int16_t, std::int32_t, std::int32_t, std::int32_t) override {}
    void LineEvRequest(std::int16_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    void LevCallerId(std::int16_t, std::int32_t, const std::string&, const std::string&, const std::string&) override {}
    void PlayEnd(std::int16_t, std::int32_t) override {}
    void PlayWdogSet(std::int16_t, std::int32_t, std::int32_t) override {}
    void PlayWdogClear(std::int16_t, std::int32_t) override {}
    void SilenceDetected(std::int16_t, std::int32_t, std::int32_t) override {}
    void DialogicEvent(std::int32_t, std::int32_t, const std::string&, std::int32_t, std::int32_t, std::int32_t,
                       const std::string&, const std::string&, const std::string&) override {}
    void ConvertWavVoxFinished(std::int32_t, std::int32_t, const std::string&, std::int32_t, std::int32_t,
                               const std::string&, const std::string&) override {}
    void RecEnd(std::int32_t, const std::string&, std::int32_t, std::int32_t, std::int32_t, const std::string&,
                const std::string&) override {}
};

// Runs the host's event loop until done returns true, or returns false once the time is up. The
// condition is tested first, so one that already holds returns true without handling any event.
template <typename Done>
bool Pump(Done done, std::chrono::seconds within) {
    const auto deadline = Clock::now() + within;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        QCoreApplication::sendPostedEvents();
        // Without WaitForMoreEvents this returns when nothing is pending, so the loop polls
        // instead of sleeping and no wake-up time is added to the measured delay.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

void BM_FarEndDigitToHostHandler(benchmark::State& state) {
    // Must be a multiple of 4: 300 / 4 gives 75 boards of 4 channels. With 302, the division would
    // still open only 300 lines and the wait for 302 rings would time out.
    constexpr int kLines = 300;
    voiceboard::sim::Config config;
    config.timeScale = 0.02;
    config.voiceBoards = kLines / 4;
    config.channelsPerBoard = 4;
    config.analogBoards = kLines / 4;
    config.digitalBoards = 0;
    config.socketName = "";
    voiceboard::sim::Switch& sw = voiceboard::sim::Switch::Restart(config);
    // Declared before the control so that it is destroyed after it; the control holds a pointer to
    // this listener.
    DigitHost host;
    auto control = std::make_unique<zktel::Control>();
    control->SetListener(&host);
    // The control's own trace file goes to a folder of its own, not the current one.
    char folder[] = "/tmp/zktel_benchXXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    // Comes before InitHardware so that the trace folder is already set when the boards start.
    control->LogLevels(0, std::string(folder) + "/", "", 0, "");
    control->InitHardware(0, 0, 0, "", "", "");
    std::vector<std::string> channels;
    // Runs parallel to channels: the same index gives a line's device name for the switch and its
    // id for the control.
    std::vector<std::int32_t> ids;
    for (int b = 1; b <= kLines / 4; ++b)
        for (int c = 1; c <= 4; ++c) {
            const std::string name = zktel::Fmt("dxxxB%dC%d", b, c);
            channels.push_back(name);
            ids.push_back(std::atoi(control->LineOpenDialogic(name, name, "", "", 0).c_str()));
        }
    // Finishes the opening of all lines, so it has to follow the last device opened and precede
    // the first call.
    control->LineOpenDialogic("", "", "", "route", 0);
    for (const std::string& channel : channels) sw.OfferCall(channel, voiceboard::sim::Offer{});
    // Every line must have its call offered before the loop below can answer it.
    if (!Pump([&] { return host.rings == kLines; }, std::chrono::seconds(60))) {
        state.SkipWithError("not every line rang");
        return;
    }
    for (std::int32_t id : ids) control->LineAnswer(id, 0, "");
    if (!Pump([&] { return host.connected == kLines; }, std::chrono::seconds(60))) {
        state.SkipWithError("not every call was answered");
        return;
    }
    std::vector<double> delays;
    std::size_t next = 0;
    for (auto _ : state) {
        // Goes round the lines in turn, so 3000 iterations send 10 digits to each of the 300
        // lines.
        const std::size_t i = next++ % channels.size();
        host.waitingLine = static_cast<std::int16_t>(ids[i]);
        // Without this reset Pump would return at once and the previous digit's time would be
        // used.
        host.arrived = false;
        const auto sent = Clock::now();
        sw.SendDigits(channels[i], "5");
        if (!Pump([&] { return host.arrived; }, std::chrono::seconds(10))) {
            state.SkipWithError("a digit did not arrive");
            break;
        }
        delays.push_back(std::chrono::duration<double, std::micro>(host.at - sent).count());
    }
    // When the first digit fails to arrive there are no samples, and the indexes below would have
    // nothing to read.
    if (!delays.empty()) {
        std::sort(delays.begin(), delays.end());
        state.counters["p50_us"] = delays[delays.size() / 2];
        // With 3000 sorted samples the index is 2970, leaving 29 larger or equal values above it;
        // the median is read at index 1500.
        state.counters["p99_us"] = delays[std::min(delays.size() - 1, delays.size() * 99 / 100)];
    }
    // The control closes its lines and stops its threads first, is then destroyed, and the
    // simulated switch it works on goes last.
    control->Shutdown();
    control.reset();
    voiceboard::sim::Switch::Shutdown();
}
// The fixed count keeps the number of samples behind the percentiles the same from run to run.
BENCHMARK(BM_FarEndDigitToHostHandler)->Iterations(3000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Must exist before the benchmarks run, because Pump drives this application's event loop on
    // the main thread.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
