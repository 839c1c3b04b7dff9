// The simulated switch's far-end commands: the JSON lines that hvphone and
// the end-to-end tests send over the switch's socket, handed to the switch
// one line at a time without a socket (voiceboard::sim::HandleFarEndLine).
//
// Input: lines. A line beginning with '@' is an action of the board side
// (the telephony control), so that commands meet lines in every state:
//   @open NAME   dx_open of a channel (dxxxB1C1 ...)
//   @hook 0|1    dx_sethook of the last channel opened, on or off hook, then
//                2 ms (two simulated seconds) for the change to complete
//   @dial TEXT   dx_dial of the last channel opened (any bytes)
//   @events      takes every board event waiting
//   @sleep N     lets N ms (at most 50) of real time pass
// Every other line is one request.
//
// The switch is made anew for each input (a simulated second lasts 1 ms). A
// "wait" blocks at most 20 ms of real time (the handler's wait cap), and the
// file of "send" and "save", when it is a text, is taken in the temporary
// folder under its last path component, so that one input stays short and
// touches no file outside that folder.
//
// Checked: every request is answered by one JSON object, except a watch,
// which is answered by nothing (the socket then streams events).
#include <hvtesting/SwitchLayout.h>
#include <voiceboard/FarEnd.h>
#include <voiceboard/Switch.h>
#include <voiceboard/board.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <thread>

#include "FuzzUtil.h"

namespace {

using nlohmann::json;
namespace sim = voiceboard::sim;

// The request with its file taken into the temporary folder (see the top).
std::string Bounded(const std::string& line) {
    json req = json::parse(line, nullptr, false);
    if (req.is_discarded() || !req.is_object()) return line;
    const auto cmd = req.find("cmd");
    if (cmd == req.end() || !cmd->is_string() || (*cmd != "send" && *cmd != "save")) return line;
    auto file = req.find("file");
    if (file == req.end() || !file->is_string()) return line;
    std::string name = file->get<std::string>();
    name = name.substr(name.find_last_of('/') + 1);
    if (name.empty() || name == "." || name == "..") name = "heard.wav";
    *file = hvfuzz::TempFolder() + "/" + name;
    return req.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool IsWatch(const std::string& line) {
    const json req = json::parse(line, nullptr, false);
    return req.is_object() && req.contains("cmd") && req["cmd"] == "watch";
}

sim::Config SwitchConfig() {
    sim::Config c =
        hvtesting::PacedSwitch({.voiceBoards = 1, .channelsPerBoard = 2, .digitalBoards = 1, .timeSlots = 2}, 0.001);
    c.programFolder = hvfuzz::TempFolder();
    return c;
}

// A 20 ms WAV file of silence for "send".
void WriteHello() {
    std::string wav = "RIFF";
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) wav += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&](uint16_t v) {
        wav += static_cast<char>(v & 0xFF);
        wav += static_cast<char>(v >> 8);
    };
    const uint32_t samples = 160;
    u32(36 + samples * 2);
    wav += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    wav += "data";
    u32(samples * 2);
    wav.append(samples * 2, '\0');
    hvfuzz::WriteFile(hvfuzz::TempFolder() + "/hello.wav", wav);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("HV_HOME", hvfuzz::TempFolder().c_str(), 1);
    WriteHello();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sim::Switch& sw = sim::Switch::Restart(SwitchConfig());
    sim::FarEndOptions options;
    options.waitCap = std::chrono::milliseconds(20);
    options.files = true;
    int dev = -1;
    for (const std::string& raw : hvfuzz::Lines(std::string_view(reinterpret_cast<const char*>(data), size))) {
        if (!raw.empty() && raw[0] == '@') {
            const std::string_view act(raw);
            if (act.substr(0, 6) == "@open ") {
                dev = dx_open(std::string(act.substr(6)).c_str(), 0);
            } else if (act.substr(0, 6) == "@hook ") {
                dx_sethook(dev, act.substr(6) == "1" ? DX_OFFHOOK : DX_ONHOOK, EV_SYNC);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            } else if (act.substr(0, 6) == "@dial ") {
                dx_dial(dev, std::string(act.substr(6)).c_str(), nullptr, EV_ASYNC);
            } else if (act == "@events") {
                while (sr_waitevt(0) == 0) {}
            } else if (act.substr(0, 7) == "@sleep ") {
                const int ms = std::atoi(std::string(act.substr(7)).c_str());
                std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp(ms, 0, 50)));
            }
            if (hvfuzz::Verbose()) std::cerr << raw << " (dev " << dev << ")\n";
            continue;
        }
        const std::string request = Bounded(raw);
        const std::string reply = sim::HandleFarEndLine(sw, request, options);
        if (hvfuzz::Verbose()) std::cerr << "> " << request << "\n< " << reply << "\n";
        if (reply.empty()) {
            if (!IsWatch(request)) hvfuzz::Fail("a request that is no watch was not answered");
            continue;
        }
        const json j = json::parse(reply, nullptr, false);
        if (reply.find('\n') != std::string::npos || j.is_discarded() || !j.is_object())
            hvfuzz::Fail("a request was not answered by one JSON object");
    }
    return 0;
}
