// hvphone: plays the far end of the simulated telephone switch from outside,
// over the switch's socket in the program folder's temp folder.
//
//   hvphone [--home DIR] lines
//   hvphone [--home DIR] call CHANNEL [--ani N] [--name T] [--dnis N] [--rings N]
//   hvphone [--home DIR] digits CHANNEL KEYS
//   hvphone [--home DIR] hangup CHANNEL
//   hvphone [--home DIR] answer-next CHANNEL person|machine|busy|noanswer|sit [--after S]
//   hvphone [--home DIR] watch CHANNEL [--seconds S] [--save FILE.wav]
//   hvphone [--home DIR] run FILE
//
// Every command prints what it sees as JSON lines. run takes one command a
// line, plus "wait S" and "expect EVENT [TEXT] [--within S]"; it ends with
// exit code 1 when an expectation fails.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <voiceboard/Switch.h>

using nlohmann::json;

namespace voiceboard::sim {
std::string TempPath(const std::string& programFolder, const std::string& name);
}

namespace {

std::string gSocket;

int Connect() {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (fd < 0 || gSocket.size() >= sizeof addr.sun_path) return -1;
    std::strcpy(addr.sun_path, gSocket.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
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

// One request, one reply.
json Ask(const json& req, int timeoutMs = 600000) {
    int fd = Connect();
    if (fd < 0) return json{{"ok", false}, {"error", "cannot connect to " + gSocket}};
    std::string out = req.dump() + "\n";
    if (::send(fd, out.data(), out.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out.size())) {
        ::close(fd);
        return json{{"ok", false}, {"error", "cannot send"}};
    }
    std::string buf, line;
    json r = ReadLine(fd, buf, line, timeoutMs) ? json::parse(line, nullptr, false)
                                                : json{{"ok", false}, {"error", "no reply"}};
    ::close(fd);
    if (r.is_discarded()) r = json{{"ok", false}, {"error", "bad reply"}};
    return r;
}

void Print(json j, const std::string& channel, const std::string& event) {
    if (!j.contains("channel")) j["channel"] = channel;
    if (!j.contains("event")) j["event"] = event;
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

int Usage() {
    std::cerr << "usage: hvphone [--home DIR] lines | call CHANNEL [--ani N] [--name T] [--dnis N] [--rings N] |\n"
                 "       digits CHANNEL KEYS | hangup CHANNEL | answer-next CHANNEL person|machine|busy|noanswer|sit"
                 " [--after S] |\n       watch CHANNEL [--seconds S] [--save FILE.wav] | run FILE\n";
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
    if (!m.value("ok", false)) {
        Print({{"ok", false}, {"error", m.value("error", "")}}, "", "error");
        return 1;
    }
    gMark = m.value("seq", static_cast<uint64_t>(0));
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::vector<std::string> a = Split(line);
        if (a.empty() || a[0][0] == '#') continue;
        if (a[0] == "wait") {
            double s = a.size() > 1 ? std::atof(a[1].c_str()) : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long>(s * 1000)));
            continue;
        }
        if (a[0] == "expect") {
            if (a.size() < 2) return Usage();
            std::string text;
            if (a.size() > 2 && a[2] != "--within") text = a[2];
            double within = std::atof(Opt(a, "--within", "5").c_str());
            json r = Ask({{"cmd", "wait"}, {"after", gMark}, {"event", a[1]}, {"text", text}, {"within", within}},
                         static_cast<int>(within * 1000) + 5000);
            if (!r.value("ok", false)) {
                Print({{"ok", false},
                       {"error", "expectation failed"},
                       {"line", lineNo},
                       {"expected", a[1]},
                       {"text", text}},
                      "", "expect-failed");
                return 1;
            }
            gMark = r.value("seq", gMark);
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
    bool ok = r.value("ok", false);
    Print(r, channel, event);
    return ok ? 0 : 1;
}

int Command(const std::vector<std::string>& a) {
    const std::string& cmd = a[0];
    std::string ch = a.size() > 1 ? a[1] : "";
    if (cmd == "lines") {
        json r = Ask({{"cmd", "lines"}});
        if (!r.value("ok", false)) return Simple({{"cmd", "lines"}}, "", "error");
        for (auto& l : r["lines"])
            Print({{"channel", l["channel"]},
                   {"event", "line"},
                   {"analog", l["analog"]},
                   {"open", l["open"]},
                   {"hook", l["hook"]},
                   {"state", l["state"]}},
                  "", "line");
        return 0;
    }
    if (a.size() < 2) return Usage();
    if (cmd == "call") {
        json req{{"cmd", "call"},
                 {"channel", ch},
                 {"ani", Opt(a, "--ani")},
                 {"name", Opt(a, "--name")},
                 {"dnis", Opt(a, "--dnis")},
                 {"rings", std::atoi(Opt(a, "--rings", "10").c_str())}};
        return Simple(req, ch, "call");
    }
    if (cmd == "digits") {
        if (a.size() < 3) return Usage();
        return Simple({{"cmd", "digits"}, {"channel", ch}, {"keys", a[2]}}, ch, "digits");
    }
    if (cmd == "hangup") return Simple({{"cmd", "hangup"}, {"channel", ch}}, ch, "hangup");
    if (cmd == "answer-next") {
        if (a.size() < 3) return Usage();
        return Simple({{"cmd", "answer-next"},
                       {"channel", ch},
                       {"how", a[2]},
                       {"after", std::atof(Opt(a, "--after", "1").c_str())}},
                      ch, "answer-next");
    }
    if (cmd == "send") {
        if (a.size() < 3) return Usage();
        return Simple({{"cmd", "send"}, {"channel", ch}, {"file", a[2]}}, ch, "send");
    }
    if (cmd == "watch") {
        double seconds = std::atof(Opt(a, "--seconds", "10").c_str());
        std::string save = Opt(a, "--save");
        int fd = Connect();
        if (fd < 0) {
            Print({{"ok", false}, {"error", "cannot connect to " + gSocket}}, ch, "error");
            return 1;
        }
        std::string out = json{{"cmd", "watch"}, {"channel", ch}}.dump() + "\n";
        (void)!::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
        std::string buf, line;
        while (true) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !ReadLine(fd, buf, line, static_cast<int>(left.count()))) break;
            json e = json::parse(line, nullptr, false);
            if (!e.is_discarded()) Print(e, ch, "");
        }
        ::close(fd);
        if (!save.empty()) return Simple({{"cmd", "save"}, {"channel", ch}, {"file", save}}, ch, "saved");
        return 0;
    }
    return Usage();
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
    voiceboard::sim::Config c = voiceboard::sim::LoadConfig(home);
    if (c.socketName.empty()) {
        std::cerr << "hvphone: the simulated board of " << home << " has no socket\n";
        return 2;
    }
    gSocket = voiceboard::sim::TempPath(home, c.socketName);
    if (a.empty()) return Usage();
    if (a[0] == "run") {
        if (a.size() < 2) return Usage();
        return Run(a[1]);
    }
    return Command(a);
}
