#pragma once
// Test helpers for the servers that speak one line of text each way over a
// local socket (the simulated switch's far end, the automation link): a raw
// client that says what the real clients never would, a server that answers
// with canned lines, and a count of a folder's entries (open descriptors in
// /proc/self/fd, threads in /proc/self/task). Header-only and Qt-free: the test
// links the platform base through the library it tests.
#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <hvbase/LocalSocket.h>

namespace hvtesting {

// One connection to a line server, one line each way.
class LineLink {
public:
    explicit LineLink(const std::string& path) {
        const auto fd = hvbase::ConnectLocal(path);
        EXPECT_TRUE(fd.ok()) << fd.error();
        fd_ = fd.value_or(-1);
    }
    ~LineLink() { Close(); }
    LineLink(const LineLink&) = delete;
    LineLink& operator=(const LineLink&) = delete;

    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    bool Send(const std::string& line) {
        const std::string out = line + "\n";
        std::size_t done = 0;
        while (fd_ >= 0 && done < out.size()) {
            const ssize_t n = ::send(fd_, out.data() + done, out.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return fd_ >= 0;
    }
    // The next line, or "" when none comes within ten seconds.
    std::string Line() {
        for (;;) {
            const std::size_t nl = buf_.find('\n');
            if (nl != std::string::npos) {
                std::string line = buf_.substr(0, nl);
                buf_.erase(0, nl + 1);
                return line;
            }
            pollfd p{fd_, POLLIN, 0};
            char chunk[4096];
            if (fd_ < 0 || ::poll(&p, 1, 10000) <= 0) return "";
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) return "";
            buf_.append(chunk, static_cast<std::size_t>(n));
        }
    }
    std::string Ask(const std::string& line) { return Send(line) ? Line() : ""; }

private:
    int fd_ = -1;
    std::string buf_;
};

// A line server of our own for one client: answers each request line with the
// next canned text (which may hold several lines), then holds the connection
// until the client goes.
class CannedLineServer {
public:
    CannedLineServer(const std::string& path, std::vector<std::string> lines) : lines_(std::move(lines)) {
        const auto listened = listener_.Listen(path);
        EXPECT_TRUE(listened.ok()) << listened.error();
        thread_ = std::thread([this] {
            const int fd = listener_.Accept();
            if (fd < 0) return;
            std::string buf;
            char chunk[4096];
            for (const std::string& l : lines_) {
                while (buf.find('\n') == std::string::npos) {
                    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
                    if (n <= 0) break;
                    buf.append(chunk, static_cast<std::size_t>(n));
                }
                buf.erase(0, buf.find('\n') + 1);
                const std::string out = l + "\n";
                (void)!::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
            }
            while (::recv(fd, chunk, sizeof chunk, 0) > 0) {}
            ::close(fd);
        });
    }
    ~CannedLineServer() {
        thread_.join();
        listener_.Close();
    }

private:
    hvbase::LocalListener listener_;
    std::vector<std::string> lines_;
    std::thread thread_;
};

// The entries of a folder, "." and ".." and hidden names left out.
inline std::size_t CountEntries(const char* folder) {
    std::size_t n = 0;
    if (DIR* d = ::opendir(folder)) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') ++n;
        ::closedir(d);
    }
    return n;
}

} // namespace hvtesting
