#pragma once
// The aiosmtpd test server on a free loopback port, recording what it
// accepts (testing/smtp/smtp_recorder.py), for the life of the object.
#include <hvtesting/Processes.h>

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace mailtest {

// A loopback port that nothing listens on at the moment of the call, below
// 32768: the queue keeps ports in 16-bit columns.
inline int FreePort() {
    static std::mt19937 gen{std::random_device{}()};
    std::uniform_int_distribution<int> pick(20000, 32000);
    for (int tries = 0; tries < 200; ++tries) {
        const int port = pick(gen);
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        const bool free = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(s);
        if (free) return port;
    }
    return 0;
}

inline bool Accepts(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

class SmtpServer {
public:
    // mode "accept" or "refuse"; `folder` receives one JSON file a message.
    // `serverOptions` go to aiosmtpd before the handler's own (--tlscert and
    // --tlskey: STARTTLS, then required).
    SmtpServer(const std::string& folder, const std::string& mode = "accept",
               const std::vector<std::string>& serverOptions = {})
        : folder_(folder) {
        std::filesystem::create_directories(folder_);
        port_ = FreePort();
        ::setenv("PYTHONPATH", HV_SMTP_RECORDER_DIR, 1);
        const int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        std::vector<std::string> argv{
            "/usr/bin/python3", "-m", "aiosmtpd", "-n", "-l", "127.0.0.1:" + std::to_string(port_)};
        argv.insert(argv.end(), serverOptions.begin(), serverOptions.end());
        argv.insert(argv.end(), {"-c", "smtp_recorder.Recorder", folder_, mode});
        const pid_t pid = hvtesting::StartProgram(argv, devnull);
        ::close(devnull);
        guard_.reset(new hvtesting::KillAtEnd{pid}); // made in place: a copy would kill it
        // The server is ready when it takes a connection (Python's start-up).
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (pid > 0 && !Accepts(port_) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ready_ = pid > 0 && Accepts(port_);
    }

    bool Ready() const { return ready_; }
    int Port() const { return port_; }

    // What has arrived, oldest first; each taken message is removed.
    std::vector<nlohmann::json> Take() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder_))
            if (e.path().extension() == ".json") names.push_back(e.path().string());
        std::sort(names.begin(), names.end());
        std::vector<nlohmann::json> out;
        for (const auto& n : names) {
            std::ifstream f(n);
            out.push_back(nlohmann::json::parse(f));
            std::filesystem::remove(n);
        }
        return out;
    }

private:
    std::string folder_;
    int port_ = 0;
    bool ready_ = false;
    std::unique_ptr<hvtesting::KillAtEnd> guard_;
};

// A self-signed certificate for 127.0.0.1 with its key, made by openssl in
// `folder` (<name>-cert.pem, <name>-key.pem); it is its own CA. False when openssl fails.
inline bool MakeSelfSignedCertificate(const std::string& folder, const std::string& name = "server") {
    std::filesystem::create_directories(folder);
    int code = -1;
    hvtesting::RunToEnd({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                         "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                         folder + "/" + name + "-key.pem", "-out", folder + "/" + name + "-cert.pem"},
                        code);
    return code == 0;
}

} // namespace mailtest
