// hvphone: plays the far end of the simulated telephone switch from outside,
// over the switch's socket in the program folder's socket folder.
//
//   hvphone [--home DIR] lines
//   hvphone [--home DIR] call CHANNEL [--ani N] [--name T] [--dnis N] [--rings N] [--keep-heard]
//           [--withheld notavailable|private|outofarea|publicphone|unknownplan]
//           [--cid-frame mdm|sdm|jclip|none] [--cid-datetime T] [--cid-general T] [--cid-redirect T]
//           [--cid-qualifier T] [--cid-calltype T] [--cid-netmsg T]
//   hvphone [--home DIR] digits CHANNEL KEYS
//   hvphone [--home DIR] hangup CHANNEL
//   hvphone [--home DIR] answer-next CHANNEL person|machine|busy|noanswer|sit [--after S]
//   hvphone [--home DIR] send CHANNEL FILE
//   hvphone [--home DIR] watch CHANNEL [--seconds S] [--save FILE.wav]
//   hvphone [--home DIR] run FILE
//
// call rings an analog line with a caller-id message after the first ring:
// the number (none: withheld, for the reason given), name and dialled number,
// in the frame given (mdm by default), with the other items given.
// lines prints each channel with its state and who it hears on the bus:
// "hears" the transmitter its line side listens to ("voice dxxxB1C1" its own
// voice channel, "line dxxxB1C2" another line: a bridge), "voiceHears" the
// same for its voice channel.
// Every command prints what it sees as JSON lines. run takes one command a
// line, plus "wait S" and "expect EVENT [TEXT] [--within S]"; it ends with
// exit code 1 when an expectation fails. DIR must be a program folder (one
// with HV.INI). A line keeps only the last two seconds of what it hears
// unless a far end asks for more: call --keep-heard keeps the whole call past
// its end, so that a later watch --save still has it; watch --save keeps the
// whole of the call from the watch's start to the save. A relative FILE is
// taken from hvphone's current folder.
// Texts travel as the link carries them (voiceboard/FarEnd.h): the bytes of
// the arguments as they are.
#include <dirent.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <hvbase/LocalSocket.h>
#include <voiceboard/FarEnd.h>
#include <voiceboard/Switch.h>

using nlohmann::json;
using voiceboard::sim::BytesToLinkText;

namespace {

std::string gSocket;

// Bytes as link text, for a request or a line printed here.
json Text(const std::string& bytes) { return BytesToLinkText(bytes); }

int Connect(std::string& why) {
    const auto fd = hvbase::ConnectLocal(gSocket);
    if (!fd) why = fd.error();
    return fd.value_or(-1);
}

bool ReadLine(int fd, std::string& buf, std::string& line, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        size_t nl = buf.find('\n');
        if (nl != std::string::npos) {
            line = buf.substr(0, nl);
            buf.erase(0, nl + 1);
            return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (timeoutMs >= 0 && left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs < 0 ? -1 : static_cast<int>(left.count())) <= 0) return false;
        char chunk[4096];
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buf.append(chunk, static_cast<size_t>(n));
    }
}

json Failure(const std::string& why) { return json{{"ok", false}, {"error", Text(why)}}; }

bool SendLine(int fd, const json& req) {
    std::string out = req.dump() + "\n";
    size_t off = 0;
    while (off < out.size()) {
        ssize_t n = ::send(fd, out.data() + off, out.size() - off, MSG_NOSIGNAL);
        if (n <= 0) return false;
        off += static_cast<size_t>(n);
    }
    return true;
}

// One request, one reply (always an object).
json Ask(const json& req, int timeoutMs = 600000) {
    std::string why;
    int fd = Connect(why);
    if (fd < 0) return Failure(why);
    if (!SendLine(fd, req)) {
        ::close(fd);
        return Failure("cannot send");
    }
    std::string buf, line;
    json r = ReadLine(fd, buf, line, timeoutMs) ? json::parse(line, nullptr, false) : Failure("no reply");
    ::close(fd);
    if (r.is_discarded() || !r.is_object()) r = Failure("bad reply");
    return r;
}

bool IsOk(const json& r) {
    auto it = r.find("ok");
    return it != r.end() && it->is_boolean() && it->get<bool>();
}

void Print(json j, const std::string& channel, const std::string& event) {
    if (!j.is_object()) return;
    if (!j.contains("channel")) j["channel"] = Text(channel);
    if (!j.contains("event")) j["event"] = Text(event);
    std::cout << j.dump() << std::endl;
}

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if ((c == ' ' || c == '\t' || c == '\r') && !quoted) {
            if (any) out.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    if (any) out.push_back(cur);
    return out;
}

// The value after an option, or def.
std::string Opt(const std::vector<std::string>& a, const std::string& name, const std::string& def = "") {
    for (size_t i = 0; i + 1 < a.size(); ++i)
        if (a[i] == name) return a[i + 1];
    return def;
}

// A number given on the command line: all of the text, finite.
std::optional<double> Number(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    double x = std::strtod(text.c_str(), &end);
    if (*end != '\0' || !std::isfinite(x)) return std::nullopt;
    return x;
}

// A file named on the command line, as an absolute path from this folder: the
// switch runs elsewhere.
std::string Absolute(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? path : p.string();
}

int Usage() {
    std::cerr << "usage: hvphone [--home DIR] lines | call CHANNEL [--ani N] [--name T] [--dnis N] [--rings N] "
                 "[--keep-heard]\n"
                 "       [--withheld REASON] [--cid-frame mdm|sdm|jclip|none] [--cid-datetime T] [--cid-general T]\n"
                 "       [--cid-redirect T] [--cid-qualifier T] [--cid-calltype T] [--cid-netmsg T] |\n"
                 "       digits CHANNEL KEYS | hangup CHANNEL | answer-next CHANNEL person|machine|busy|noanswer|sit"
                 " [--after S] |\n       send CHANNEL FILE | watch CHANNEL [--seconds S] [--save FILE.wav] |"
                 " run FILE\n";
    return 2;
}

int BadNumber(const std::string& option, const std::string& text) {
    std::cerr << "hvphone: " << option << " wants a number, not \"" << text << "\"\n";
    return 2;
}

uint64_t gMark = 0; // far-end events before this were seen by `expect`

int Command(const std::vector<std::string>& a);

int Run(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << "hvphone: cannot read " << file << "\n";
        return 2;
    }
    json m = Ask({{"cmd", "mark"}});
    if (!IsOk(m) || !m.contains("seq") || !m["seq"].is_number_unsigned()) {
        Print(IsOk(m) ? Failure("bad reply") : m, "", "error");
        return 1;
    }
    gMark = m["seq"].get<uint64_t>();
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::vector<std::string> a = Split(line);
        if (a.empty() || a[0][0] == '#') continue;
        if (a[0] == "wait") {
            auto s = Number(a.size() > 1 ? a[1] : "0");
            if (!s || *s < 0 || *s > 3600) return BadNumber("wait", a.size() > 1 ? a[1] : "");
            std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long>(*s * 1000)));
            continue;
        }
        if (a[0] == "expect") {
            if (a.size() < 2) return Usage();
            std::string text;
            if (a.size() > 2 && a[2] != "--within") text = a[2];
            auto within = Number(Opt(a, "--within", "5"));
            if (!within || *within < 0 || *within > 3600) return BadNumber("--within", Opt(a, "--within"));
            json r = Ask(
                {{"cmd", "wait"}, {"after", gMark}, {"event", Text(a[1])}, {"text", Text(text)}, {"within", *within}},
                static_cast<int>(*within * 1000) + 5000);
            if (!IsOk(r)) {
                Print({{"ok", false},
                       {"error", "expectation failed"},
                       {"line", lineNo},
                       {"expected", Text(a[1])},
                       {"text", Text(text)}},
                      "", "expect-failed");
                return 1;
            }
            if (r.contains("seq") && r["seq"].is_number_unsigned()) gMark = r["seq"].get<uint64_t>();
            r.erase("ok");
            Print(r, "", a[1]);
            continue;
        }
        int rc = Command(a);
        if (rc != 0) return rc;
    }
    return 0;
}

int Simple(const json& req, const std::string& channel, const std::string& event) {
    json r = Ask(req);
    Print(r, channel, event);
    return IsOk(r) ? 0 : 1;
}

int Watch(const std::string& ch, double seconds, const std::string& save) {
    std::string why;
    int fd = Connect(why);
    if (fd < 0) {
        Print(Failure(why), ch, "error");
        return 1;
    }
    json req{{"cmd", "watch"}, {"channel", Text(ch)}};
    if (!save.empty()) req["keep"] = 1; // the whole of the call's audio, not only its last seconds
    bool ok = SendLine(fd, req);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    std::string buf, line;
    while (ok) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !ReadLine(fd, buf, line, static_cast<int>(left.count()))) break;
        json e = json::parse(line, nullptr, false);
        if (e.is_discarded() || !e.is_object()) continue;
        Print(e, ch, "");
        if (e.contains("ok") && !IsOk(e)) ok = false; // the switch refused the watch
    }
    ::close(fd);
    if (!ok) return 1;
    if (!save.empty()) return Simple({{"cmd", "save"}, {"channel", Text(ch)}, {"file", Text(save)}}, ch, "saved");
    return 0;
}

int Command(const std::vector<std::string>& a) {
    const std::string& cmd = a[0];
    std::string ch = a.size() > 1 ? a[1] : "";
    if (cmd == "lines") {
        json r = Ask({{"cmd", "lines"}});
        if (!IsOk(r) || !r.contains("lines") || !r["lines"].is_array()) {
            Print(IsOk(r) ? Failure("bad reply") : r, "", "error");
            return 1;
        }
        for (const json& l : r["lines"]) {
            if (!l.is_object()) continue;
            json out = {{"event", "line"}};
            for (const char* key : {"channel", "analog", "open", "hook", "state", "hears", "voiceHears"})
                if (l.contains(key)) out[key] = l[key];
            Print(out, "", "line");
        }
        return 0;
    }
    if (a.size() < 2) return Usage();
    if (cmd == "call") {
        auto rings = Number(Opt(a, "--rings", "10"));
        if (!rings || *rings != std::floor(*rings) || *rings < 1 || *rings > 1000)
            return BadNumber("--rings", Opt(a, "--rings"));
        json req{{"cmd", "call"},
                 {"channel", Text(ch)},
                 {"ani", Text(Opt(a, "--ani"))},
                 {"name", Text(Opt(a, "--name"))},
                 {"dnis", Text(Opt(a, "--dnis"))},
                 {"rings", static_cast<int>(*rings)}};
        // The caller-id items: only those given travel.
        for (const auto& [option, field] : {std::pair{"--withheld", "withheld"},
                                            {"--cid-frame", "frame"},
                                            {"--cid-datetime", "datetime"},
                                            {"--cid-general", "general"},
                                            {"--cid-redirect", "redirect"},
                                            {"--cid-qualifier", "qualifier"},
                                            {"--cid-calltype", "calltype"},
                                            {"--cid-netmsg", "netmsg"}})
            if (std::find(a.begin(), a.end(), option) != a.end()) req[field] = Text(Opt(a, option));
        if (std::find(a.begin(), a.end(), "--keep-heard") != a.end()) req["keep"] = 1;
        return Simple(req, ch, "call");
    }
    if (cmd == "digits") {
        if (a.size() < 3) return Usage();
        return Simple({{"cmd", "digits"}, {"channel", Text(ch)}, {"keys", Text(a[2])}}, ch, "digits");
    }
    if (cmd == "hangup") return Simple({{"cmd", "hangup"}, {"channel", Text(ch)}}, ch, "hangup");
    if (cmd == "answer-next") {
        if (a.size() < 3) return Usage();
        auto after = Number(Opt(a, "--after", "1"));
        if (!after || *after < 0 || *after > 3600) return BadNumber("--after", Opt(a, "--after"));
        return Simple({{"cmd", "answer-next"}, {"channel", Text(ch)}, {"how", Text(a[2])}, {"after", *after}}, ch,
                      "answer-next");
    }
    if (cmd == "send") {
        if (a.size() < 3) return Usage();
        return Simple({{"cmd", "send"}, {"channel", Text(ch)}, {"file", Text(Absolute(a[2]))}}, ch, "send");
    }
    if (cmd == "watch") {
        auto seconds = Number(Opt(a, "--seconds", "10"));
        if (!seconds || *seconds < 0 || *seconds > 86400) return BadNumber("--seconds", Opt(a, "--seconds"));
        std::string save = Opt(a, "--save");
        return Watch(ch, *seconds, save.empty() ? save : Absolute(save));
    }
    return Usage();
}

// Whether folder holds HV.INI (in any case).
bool IsProgramFolder(const std::string& folder) {
    DIR* d = ::opendir(folder.c_str());
    if (!d) return false;
    bool found = false;
    while (dirent* e = ::readdir(d))
        if (::strcasecmp(e->d_name, "HV.INI") == 0) found = true;
    ::closedir(d);
    return found;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> a;
    std::string home;
    for (int i = 1; i < argc; ++i) {
        std::string s = argv[i];
        if (s == "--home" && i + 1 < argc)
            home = argv[++i];
        else
            a.push_back(s);
    }
    if (home.empty()) home = voiceboard::sim::ProgramFolder();
    if (!IsProgramFolder(home)) {
        std::cerr << "hvphone: " << home << " is not a program folder (it has no HV.INI)\n";
        return 2;
    }
    voiceboard::sim::Config c = voiceboard::sim::LoadConfig(home);
    if (c.socketName.empty()) {
        std::cerr << "hvphone: the simulated board of " << home << " has no socket\n";
        return 2;
    }
    std::string why;
    gSocket = voiceboard::sim::FarEndSocketPath(home, c.socketName, &why);
    if (gSocket.empty()) {
        std::cerr << "hvphone: " << why << "\n";
        return 2;
    }
    if (a.empty()) return Usage();
    if (a[0] == "run") {
        if (a.size() < 2) return Usage();
        return Run(a[1]);
    }
    return Command(a);
}
