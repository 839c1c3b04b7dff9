// The simulated switch's far-end commands: the JSON lines that hvphone and
// the end-to-end tests send over the switch's socket, handed to the switch
// one line at a time without a socket.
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
// The switch is made anew for each input (a simulated second lasts 1 ms).
// Two things of a request are bounded so that one input stays short and
// stays inside the temporary folder: a "wait" waits at most 20 ms of real
// time (a missing "within", or one of up to 1e9 seconds, becomes 0.02;
// larger values, texts and other types reach the switch as they are), and the file of
// "send" and "save", when it is a text, is taken in the temporary folder
// under its last path component.
//
// Checked: a request is answered by one JSON object, or starts a watch.
#include <voiceboard/Switch.h>
#include <voiceboard/board.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <thread>

#include "FuzzUtil.h"
#include "SimImpl.h"

namespace {

using nlohmann::json;
namespace sim = voiceboard::sim;

// The one place that hands a request line to the switch, as the socket
// server does with each line it reads. It returns what the server writes
// back: the reply, or for a watch the far-end events it streams (here: those
// already there).
std::string HandleLine(sim::SwitchImpl& sw, const std::string& line) {
    uint64_t watchAfter = UINT64_MAX;
    std::string reply = sw.HandleCommand(line, watchAfter);
    if (watchAfter == UINT64_MAX) return reply;
    json req = json::parse(line, nullptr, false);
    std::string ch = req.is_object() ? req.value("channel", "") : "";
    std::string out;
    for (const sim::FarEvent& e : sw.FarEvents(watchAfter, ch)) {
        json j;
        j["seq"] = e.seq;
        j["event"] = e.event;
        for (const auto& [k, v] : e.details) j[k] = v;
        out += j.dump() + "\n";
    }
    return out.empty() ? "{\"watch\":true}" : out;
}

// The request with its wait and its file bounded (see the top).
std::string Bounded(const std::string& line) {
    json req = json::parse(line, nullptr, false);
    if (req.is_discarded() || !req.is_object()) return line;
    const auto cmd = req.find("cmd");
    if (cmd == req.end() || !cmd->is_string()) return line;
    bool changed = false;
    if (*cmd == "wait") {
        auto within = req.find("within");
        if (within == req.end()) {
            req["within"] = 0.02; // instead of the 5 s a wait takes by default
            changed = true;
        } else if (within->is_number()) {
            const double w = within->get<double>();
            if (w > 0.02 && w <= 1e9) {
                *within = 0.02;
                changed = true;
            }
        }
    }
    if (*cmd == "send" || *cmd == "save") {
        auto file = req.find("file");
        if (file != req.end() && file->is_string()) {
            std::string name = file->get<std::string>();
            name = name.substr(name.find_last_of('/') + 1);
            if (name.empty() || name == "." || name == "..") name = "heard.wav";
            *file = hvfuzz::TempFolder() + "/" + name;
            changed = true;
        }
    }
    return changed ? req.dump() : line;
}

sim::Config SwitchConfig() {
    sim::Config c;
    c.timeScale = 0.001;
    c.voiceBoards = 1;
    c.channelsPerBoard = 2;
    c.analogBoards = 1;
    c.digitalBoards = 1;
    c.timeSlots = 2;
    c.socketName.clear();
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
    auto& sw = static_cast<sim::SwitchImpl&>(sim::Switch::Restart(SwitchConfig()));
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
        const std::string reply = HandleLine(sw, Bounded(raw));
        if (hvfuzz::Verbose()) std::cerr << "> " << raw << "\n< " << reply << "\n";
        // One JSON object answers each request (several lines for a watch).
        for (const std::string& l : hvfuzz::Lines(reply)) {
            const json j = json::parse(l, nullptr, false);
            if (j.is_discarded() || !j.is_object()) hvfuzz::Fail("a request was not answered by a JSON object");
        }
        if (reply.empty()) hvfuzz::Fail("a request was not answered");
    }
    return 0;
}
