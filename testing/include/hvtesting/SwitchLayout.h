#pragma once
// The simulated switch as tests set it up: the boards of one layout, on
// manual time (the clock moves only when the test advances it) or on the
// paced media thread, as a configuration for Switch::Restart or as the
// [SimulatedBoard] section of a program folder's HV.INI.
//
//   sw = &voiceboard::sim::Switch::Restart(hvtesting::ManualSwitch({.voiceBoards = 3}));
#include <string>

#include <voiceboard/Switch.h>

namespace hvtesting {

// Voice boards of `channelsPerBoard` channels (dxxxB<b>C<n>), the first
// `analogBoards` of them with loop-start lines, and digital boards of
// `timeSlots` time slots (dtiB<b>T<n>). The default: two voice boards of four
// channels, one analog board, one digital board of four time slots.
struct SwitchLayout {
    int voiceBoards = 2;
    int channelsPerBoard = 4;
    int analogBoards = 1;
    int digitalBoards = 1;
    int timeSlots = 4;
    bool pbxDisplay = false;
    bool dm3DigitalBoards = true;
    // Every line keeps the whole of what it hears in a call, as a far end
    // that asked for it (for tests that read it); else the last two seconds.
    bool heardWhole = false;
};

namespace detail {
inline voiceboard::sim::Config SwitchOf(const SwitchLayout& l) {
    voiceboard::sim::Config c;
    c.voiceBoards = l.voiceBoards;
    c.channelsPerBoard = l.channelsPerBoard;
    c.analogBoards = l.analogBoards;
    c.digitalBoards = l.digitalBoards;
    c.timeSlots = l.timeSlots;
    c.pbxDisplay = l.pbxDisplay;
    c.dm3DigitalBoards = l.dm3DigitalBoards;
    c.heardWhole = l.heardWhole;
    c.socketName = ""; // the test is the far end, in process
    return c;
}
} // namespace detail

// The switch on manual time, without a far-end socket.
inline voiceboard::sim::Config ManualSwitch(const SwitchLayout& layout = {}) {
    voiceboard::sim::Config c = detail::SwitchOf(layout);
    c.manualTime = true;
    return c;
}

// The switch on the paced media thread, without a far-end socket: a
// simulated second takes `timeScale` seconds of real time (0.02: fast, yet
// wide enough for a loaded machine).
inline voiceboard::sim::Config PacedSwitch(const SwitchLayout& layout = {}, double timeScale = 0.02) {
    voiceboard::sim::Config c = detail::SwitchOf(layout);
    c.timeScale = timeScale;
    return c;
}

// The [SimulatedBoard] section (LF line ends) that gives a program started on
// the folder the switch of this layout on manual time; the far end's socket
// keeps its default, so that hvphone can reach it.
inline std::string SimulatedBoardSection(const SwitchLayout& l = {}) {
    auto n = [](int v) { return std::to_string(v); };
    return "[SimulatedBoard]\nManualTime=1\nVoiceBoards=" + n(l.voiceBoards) +
        "\nChannelsPerBoard=" + n(l.channelsPerBoard) + "\nAnalogBoards=" + n(l.analogBoards) +
        "\nDigitalBoards=" + n(l.digitalBoards) + "\nTimeSlots=" + n(l.timeSlots) +
        "\nPbxDisplay=" + n(l.pbxDisplay ? 1 : 0) + "\nDM3DigitalBoards=" + n(l.dm3DigitalBoards ? 1 : 0) + "\n";
}

} // namespace hvtesting
