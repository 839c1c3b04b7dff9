#pragma once
// What the outside links' tests talk to: a pseudo-terminal pair from socat
// (the engine opens one end as its serial port, the test reads and writes
// the other), a blocking TCP client for a thread of its own, and a free
// loopback port for the status link.
#include <QCoreApplication>
#include <QTcpServer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <hvtesting/EventLoop.h>
#include <hvtesting/Processes.h>
#include <hvtesting/TempProgramFolder.h>

namespace enginetest {

// socat as the PATH finds it.
inline std::string SocatPath() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/socat";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "/usr/bin/socat";
}

// Two pseudo-terminals joined by socat: what is written to one end comes
// out of the other.
class PtyPair {
public:
    explicit PtyPair(const std::string& folder)
        : engineSide(folder + "/ttyEngine"),
          farSide(folder + "/ttyFar"), socat_{hvtesting::StartProgram({SocatPath(), "pty,raw,echo=0,link=" + engineSide,
                                                                       "pty,raw,echo=0,link=" + farSide})} {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline &&
               !(std::filesystem::exists(engineSide) && std::filesystem::exists(farSide)))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        far_ = ::open(farSide.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (far_ >= 0) {
            termios t{};
            ::tcgetattr(far_, &t);
            ::cfmakeraw(&t);
            ::tcsetattr(far_, TCSANOW, &t);
        }
    }
    ~PtyPair() {
        if (far_ >= 0) ::close(far_);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool Ready() const { return socat_.pid > 0 && far_ >= 0; }
    // Writes the bytes to the far end.
    void Send(const std::string& bytes) const {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(far_, bytes.data() + done, bytes.size() - done);
            if (n > 0)
                done += static_cast<std::size_t>(n);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Reads at the far end until `count` bytes came (the event loop runs
    // meanwhile) or five seconds passed.
    std::string Receive(std::size_t count) const {
        std::string got;
        hvtesting::RunLoopUntil(
            [&] {
                char buf[512];
                ssize_t n;
                while ((n = ::read(far_, buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(n));
                return got.size() >= count;
            },
            std::chrono::seconds(5));
        return got;
    }
    // Waits until the far end holds bytes (five seconds at most) and reads
    // at most `max` of them, in one read ("" when none came).
    std::string ReadSome(std::size_t max) const {
        pollfd p{far_, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) return "";
        std::string got(max, '\0');
        const ssize_t n = ::read(far_, got.data(), max);
        got.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return got;
    }
    // What the far end holds now, without waiting.
    std::string Pending() const {
        std::string got;
        char buf[512];
        ssize_t n;
        while ((n = ::read(far_, buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(n));
        return got;
    }

    const std::string engineSide, farSide;

private:
    hvtesting::KillAtEnd socat_;
    int far_ = -1;
};

// A blocking TCP client on the loopback address (for a thread of its own
// while the test's event loop serves the engine).
class TcpClient {
public:
    explicit TcpClient(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        timeval tv{5, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~TcpClient() { Close(); }
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    bool Connected() const { return connected_; }
    void Send(const std::string& text) const {
        if (fd_ >= 0) (void)::send(fd_, text.data(), text.size(), MSG_NOSIGNAL);
    }
    // Reads until `count` bytes came, the peer closed or five seconds passed.
    std::string Receive(std::size_t count) {
        std::string got;
        char buf[4096];
        while (got.size() < count) {
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) {
                closedByPeer_ = n == 0;
                break;
            }
            got.append(buf, static_cast<std::size_t>(n));
        }
        return got;
    }
    // Whether the peer closes the connection within five seconds (what it
    // sends before is dropped).
    bool PeerCloses() {
        char buf[4096];
        ssize_t n;
        while ((n = ::recv(fd_, buf, sizeof buf, 0)) > 0) {}
        return n == 0 || (n < 0 && errno == ECONNRESET);
    }
    // Ends the writing side only (what comes back can still be read).
    void ShutdownWrite() const {
        if (fd_ >= 0) ::shutdown(fd_, SHUT_WR);
    }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
    bool connected_ = false;
    bool closedByPeer_ = false;
};

// A loopback port from 20000 to 31999 that nothing listens on now.
inline std::uint16_t FreeStatusPort() { return hvtesting::FreeLoopbackPort(); }

// The number of descriptors this process holds.
inline int OpenDescriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

} // namespace enginetest
