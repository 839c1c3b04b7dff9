// The automation link's request handler (hvipc::Server): the JSON lines a
// client sends, as the serving program's event loop handles them.
//
// Until the server offers its line handler without a socket, the input goes
// over a real connection: the server listens on a socket in the temporary
// folder, each input is written by a client of its own, and the event loop
// runs until the closing request is answered. SendRequests is the one place
// to change when the handler can be called directly.
//
// The object "CommandLink" answers by member: "Echo" returns its arguments,
// "Swap" changes the first one (a by-reference answer), "Fail" raises a call
// error, "Throw" another exception, "Event" pushes an event to the
// subscribers, "Pump" runs the event loop inside the call; anything else is
// error 438.
//
// Input: the request lines. Checked: every line that comes back is a JSON
// object, and the closing request is answered.
#include <hvipc/Server.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>

#include "FuzzUtil.h"

namespace {

using hvipc::Json;

constexpr const char* kEndId = "hvfuzz-end";

hvipc::Server* gServer = nullptr;
std::string gPath;

void Serve() {
    gServer = new hvipc::Server;
    gServer->AddObject("CommandLink", [](const std::string& member, const std::string&, Json& args) -> Json {
        if (member == "Echo") return args;
        if (member == "Swap") {
            if (!args.empty()) args[0] = "swapped";
            return nullptr;
        }
        if (member == "Fail") throw hvipc::CallError(5, "Invalid procedure call or argument");
        if (member == "Throw") throw std::runtime_error("not this time");
        if (member == "Event") {
            gServer->PushEvent("CommandLink", "LineEvent", args);
            return true;
        }
        if (member == "Pump") {
            QCoreApplication::processEvents();
            return true;
        }
        throw hvipc::CallError(hvipc::kErrNoMember, "Object doesn't support this property or method");
    });
    gServer->AddObject("Fuzz", [](const std::string&, const std::string&, Json&) -> Json { return true; });
    gPath = hvfuzz::TempFolder() + "/temp/CommandLink.sock";
    std::string err;
    if (!gServer->Listen(gPath, &err)) hvfuzz::Fail("the link does not listen");
}

int Connect() {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, gPath.c_str(), gPath.size() + 1);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        hvfuzz::Fail("cannot connect to the link");
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    return fd;
}

// Sends the requests over a fresh connection and returns what came back,
// once the closing request is answered or the server drops the connection.
std::string SendRequests(const std::string& requests, bool& answered) {
    const int fd = Connect();
    std::string out = requests + "\n{\"id\":\"" + kEndId + "\",\"object\":\"Fuzz\"}\n";
    std::string in;
    size_t sent = 0;
    answered = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!answered && std::chrono::steady_clock::now() < deadline) {
        if (sent < out.size()) {
            const ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n > 0) sent += static_cast<size_t>(n);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        char buf[65536];
        ssize_t n;
        while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) in.append(buf, static_cast<size_t>(n));
        if (n == 0) break; // the server closed the connection
        answered = in.find(kEndId) != std::string::npos && in.back() == '\n';
    }
    ::close(fd);
    // Let the server see the close before the next input.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    return in;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    ::setenv("HV_HOME", hvfuzz::TempFolder().c_str(), 1);
    static QCoreApplication app(*argc, *argv);
    Serve();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string requests(reinterpret_cast<const char*>(data), size);
    bool answered = false;
    const std::string replies = SendRequests(requests, answered);
    if (hvfuzz::Verbose()) std::cerr << replies;
    for (const std::string& line : hvfuzz::Lines(replies)) {
        const Json j = Json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object()) hvfuzz::Fail("a reply line is not a JSON object");
    }
    // A line longer than the limit ends the connection; anything else is answered.
    if (!answered && requests.size() < hvipc::kMaxLine) hvfuzz::Fail("the link stopped answering");
    return 0;
}
