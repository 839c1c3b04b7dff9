#pragma once
// An engine for tests: on the recording fake control, with a speech control
// whose synthesiser never speaks.
#include <memory>

#include <engine/HvEngine.h>
#include <hvtesting/FakeZkTel.h>
#include <hvtesting/SilentSpeech.h>
#include <hvtts/ReduVoda.h>

// The event codes and line states, and the timers, by name.
#include "dispatch/modTimers.h"

using namespace engine;

namespace enginetest {

// The speech control whose synthesiser answers every text with silence.
using hvtesting::QuietSpeech;
using hvtesting::SilentSynth;

// The engine and the fake control it was given (the engine owns it).
class EngineOnFake {
public:
    EngineOnFake() : EngineOnFake(std::make_unique<hvtesting::FakeZkTel>()) {}
    hvtesting::FakeZkTel& zkTel;
    HvEngine engine;

private:
    explicit EngineOnFake(std::unique_ptr<hvtesting::FakeZkTel> fake)
        : zkTel(*fake), engine(std::move(fake), QuietSpeech()) {}
};

} // namespace enginetest
