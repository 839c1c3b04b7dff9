/*
 * The blocking client side of the link. A call or subscription sends one line, then reads lines
 * until the one with its id arrives; events that come in between wait in events_ for NextEvent.
 * Bytes received beyond a line stay in buffer_ for the next read. A time-out during a call, a lost
 * connection or an unreadable line closes the socket, and Connect must be called again, while an
 * error reply to a call leaves it open.
 */
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "Wire.h"
#include <hvbase/LocalSocket.h>
#include <hvbase/Paths.h>
#include <hvipc/Link.h>

namespace hvipc {

std::string SocketPathFor(const std::string& service) { return SocketPathFor(service, hvbase::ProgramFolder()); }

std::string SocketPathFor(const std::string& service, const std::string& programFolder) {
    return hvbase::SocketPath(programFolder, service + ".sock");
}

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll would take that as waiting without end: a deadline passed 3 ms ago
// gives 0, a mere look at the socket.
int Remaining(Clock::time_point end) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return ms < 0 ? 0 : static_cast<int>(ms);
}

} // namespace

struct Client::Answer {
    Value result;
    wire::ByRef byref;
};

Client::~Client() { Close(); }

// May be called repeatedly. Half a line from the old connection must not precede the first line of
// the next one, so the buffer is emptied; events already queued stay available.
void Client::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buffer_.clear();
}

void Client::Connect(const std::string& socketPath, int timeoutMs) {
    Close();
    const auto fd = hvbase::ConnectLocal(socketPath, hasExpected_ ? expectedUid_ : ::geteuid());
    if (!fd) throw CallError(kErrNoServer, fd.error());
    fd_ = fd.value();
    (void)timeoutMs;
}

void Client::BadLine(const std::string& why) {
    Close();
    throw CallError(kErrLinkLost, "The serving program sent a line the link does not understand: " + why);
}

// Loops because send may take only part of the data. MSG_NOSIGNAL turns a closed peer into an
// error return instead of a SIGPIPE that would end the program.
void Client::Send(const std::string& line) {
    if (fd_ < 0) throw CallError(kErrLinkLost, "The link is not connected");
    std::string data = line + "\n";
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            // A server that refused us has said why before closing.
            std::string why;
            try {
                wire::Incoming in;
                std::string bad;
                // A time-out of 0 takes only what has already arrived.
                if (ReadLine(why, 0) && wire::ParseIncoming(why, in, bad) && in.type == wire::Incoming::Type::Refusal) {
                    Close();
                    throw CallError(in.number, in.description);
                }
            } catch (const CallError& e) {
                // The refusal thrown above lands here as well and goes on to the caller; a failed
                // ReadLine carries kErrLinkLost and ends in the general error below.
                if (e.number != kErrLinkLost) throw;
            }
            Close();
            throw CallError(kErrLinkLost, "The link was lost");
        }
        done += static_cast<size_t>(n);
    }
}

bool Client::ReadLine(std::string& line, int timeoutMs) {
    // One deadline for the whole line, so a peer that sends it in small pieces cannot extend the
    // wait.
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Buffered lines go first, so they are delivered even with a time-out of 0 or after the
        // peer has closed.
        size_t nl = buffer_.find('\n');
        if (nl != std::string::npos) {
            line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return true;
        }
        // Reached only without a line end: 16 full reads of 65536 bytes make exactly kMaxLine and
        // still pass, one byte more ends the link.
        if (buffer_.size() > kMaxLine) {
            Close();
            throw CallError(kErrLinkLost, "The link sent a line that is too long");
        }
        if (fd_ < 0) throw CallError(kErrLinkLost, "The link is not connected");
        pollfd p{fd_, POLLIN, 0};
        int r = ::poll(&p, 1, Remaining(end));
        if (r < 0) {
            if (errno == EINTR) continue;
            Close();
            throw CallError(kErrLinkLost, "The link was lost");
        }
        // A partial line stays in buffer_, and a later call continues it.
        if (r == 0) return false;
        char buf[65536];
        ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Close();
            throw CallError(kErrLinkLost, "The serving program closed the link");
        }
        buffer_.append(buf, static_cast<size_t>(n));
    }
}

void Client::Request(const std::string& line, int64_t id, int timeoutMs, Answer& out) {
    Send(line);
    // Starts after sending and covers all lines read until the answer, however many events come
    // first.
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::string reply;
        if (!ReadLine(reply, Remaining(end))) {
            // The answer may still come; the connection cannot be trusted to pair
            // it with the right call, so it ends here.
            Close();
            throw CallError(kErrLinkLost, "The serving program did not answer in time");
        }
        wire::Incoming in;
        std::string why;
        if (!wire::ParseIncoming(reply, in, why)) BadLine(why);
        switch (in.type) {
        case wire::Incoming::Type::Event: events_.push_back(std::move(in.event)); continue;
        // A refusal concerns the whole connection, so its id is not compared.
        case wire::Incoming::Type::Refusal:
            Close();
            throw CallError(in.number, in.description.empty() ? "Permission denied" : in.description);
        case wire::Incoming::Type::Error:
            if (in.id != Value(static_cast<long long>(id))) continue; // the answer to another call
            throw CallError(in.number, in.description.empty() ? "Automation error" : in.description);
        case wire::Incoming::Type::Result:
            if (in.id != Value(static_cast<long long>(id))) continue;
            out.result = std::move(in.result);
            out.byref = std::move(in.byref);
            return;
        }
    }
}

Value Client::Call(const std::string& object, const std::string& member, const std::string& kind, Values& args,
                   int timeoutMs) {
    int64_t id = nextId_++;
    Answer a;
    Request(wire::RequestLine(id, object, member, kind, args), id, timeoutMs, a);
    // An index beyond args is ignored: with args [3], byref {"0":5} gives [5] and {"1":5} changes
    // nothing. When Request throws, args stay as they were.
    for (auto& [i, v] : a.byref)
        if (i < args.size()) args[i] = std::move(v);
    // A member of a local is not moved on return by itself; without std::move the value would be
    // copied.
    return std::move(a.result);
}

void Client::Subscribe(const std::string& object, int timeoutMs) {
    int64_t id = nextId_++;
    Answer a;
    // Only success matters, so the result is dropped. Events that overtake the answer are queued
    // by Request.
    Request(wire::SubscribeLine(id, object), id, timeoutMs, a);
}

bool Client::NextEvent(Event& out, int timeoutMs) {
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (!events_.empty()) {
            out = std::move(events_.front());
            events_.pop_front();
            return true;
        }
        std::string line;
        // False means only that time ran out; a lost link throws.
        if (!ReadLine(line, Remaining(end))) return false;
        wire::Incoming in;
        std::string why;
        if (!wire::ParseIncoming(line, in, why)) BadLine(why);
        // Other lines are dropped and the wait goes on towards the same deadline. The event passes
        // through the queue, so the top of the loop hands it out.
        if (in.type == wire::Incoming::Type::Event) events_.push_back(std::move(in.event));
    }
}

} // namespace hvipc
