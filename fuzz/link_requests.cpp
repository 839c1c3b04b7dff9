// The automation link's request handler (hvipc::Server::HandleRequestLine):
// each request line a client sends, handled as a connection's would be.
//
// The object "CommandLink" answers by member: "Echo" returns its arguments,
// "Swap" changes the first one (a by-reference answer), "Fail" raises a call
// error, "Throw" another exception, "Event" pushes an event to the
// subscribers, "Pump" runs the event loop inside the call; anything else is
// error 438.
//
// Input: request lines. Checked: every request gets one reply line, and the
// client's reader takes it as a result, an error or a refusal (a reply to a
// request without an id excepted: the client never sends one).
#include <hvipc/Server.h>

#include <QCoreApplication>
#include <cstdlib>

#include "FuzzUtil.h"
#include "Wire.h"

namespace {

using hvipc::Value;
using hvipc::Values;

hvipc::Server* MakeServer() {
    auto* server = new hvipc::Server;
    server->AddObject("CommandLink", [server](const std::string& member, const std::string&, Values& args) -> Value {
        if (member == "Echo") return Value(args);
        if (member == "Swap") {
            if (!args.empty()) args[0] = "swapped";
            return nullptr;
        }
        if (member == "Fail") throw hvipc::CallError(5, "Invalid procedure call or argument");
        if (member == "Throw") throw std::runtime_error("not this time");
        if (member == "Event") {
            server->PushEvent("CommandLink", "LineEvent", args);
            return true;
        }
        if (member == "Pump") {
            QCoreApplication::processEvents();
            return true;
        }
        throw hvipc::CallError(hvipc::kErrNoMember, "Object doesn't support this property or method");
    });
    return server;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    ::setenv("HV_HOME", hvfuzz::TempFolder().c_str(), 1);
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static hvipc::Server* server = MakeServer();
    for (const std::string& line : hvfuzz::Lines(std::string_view(reinterpret_cast<const char*>(data), size))) {
        const std::string reply = server->HandleRequestLine(line);
        if (hvfuzz::Verbose()) std::cerr << "> " << line << "\n< " << reply << "\n";
        if (reply.empty() || reply.find('\n') != std::string::npos)
            hvfuzz::Fail("a request did not get one reply line");
        // The client always sends an id; a reply to a request without one
        // ("id":null) is a result it need not read.
        hvipc::wire::Incoming in;
        std::string why;
        const bool withoutId = reply.find("\"id\":null") != std::string::npos;
        if (!hvipc::wire::ParseIncoming(reply, in, why)) {
            if (withoutId) continue;
            if (hvfuzz::Verbose()) std::cerr << "client: " << why << "\n";
            hvfuzz::Fail("the client cannot read the server's reply");
        }
        // (An error without an id, the answer to a line that is no request,
        // reads as a refusal.)
        if (in.type == hvipc::wire::Incoming::Type::Event) hvfuzz::Fail("a request was answered by an event");
    }
    return 0;
}
