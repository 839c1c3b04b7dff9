#include <hvtesting/TempProgramFolder.h>

#include <hvcommon/HvPaths.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace hvtesting {
namespace {

std::optional<std::string> GetEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

void RestoreEnv(const char* name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name, value->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

std::string WithCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            out += '\r';
        }
        out += text[i];
    }
    return out;
}

// The board configuration with a status link on the port, unless it names
// one already.
std::string WithStatusPort(const std::string& xml, std::uint16_t port) {
    const std::size_t end = xml.rfind("</");
    if (port == 0 || xml.find("StatusLink") != std::string::npos || end == std::string::npos) return xml;
    return xml.substr(0, end) + "<devicesSysManagers><StatusLink><localport>" + std::to_string(port) +
        "</localport></StatusLink></devicesSysManagers>" + xml.substr(end);
}

} // namespace

std::uint16_t FreeLoopbackPort(int* hold) {
    std::mt19937 pick(static_cast<unsigned>(::getpid()) ^
                      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int i = 0; i < 200; ++i) {
        const auto port = static_cast<std::uint16_t>(20000 + pick() % 12000);
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return 0;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool free = ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
        if (free && hold != nullptr) {
            // Bound without address reuse, the port is refused to every
            // other probe; with it set now, a server that sets it too (as
            // the engine's status link does) still binds and listens there.
            const int on = 1;
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            *hold = fd;
            return port;
        }
        ::close(fd);
        if (free) return port;
    }
    return 0;
}

TempProgramFolder::TempProgramFolder()
    : oldHome_(GetEnv("HV_HOME")), oldConfigHome_(GetEnv("XDG_CONFIG_HOME")),
      statusPort_(FreeLoopbackPort(&portHold_)) {
    std::string base = "/tmp";
    if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0') {
        base = tmp;
    }
    std::string pattern = hvcommon::JoinPath(base, "hvtest-XXXXXX");
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder under " + base);
    }
    root_ = buf.data();
    for (const char* sub : {"data", "Scripts", "system", "temp", "log"}) {
        fs::create_directories(hvcommon::JoinPath(root_, sub));
    }
    configHome_ = hvcommon::JoinPath(root_, ".config");
    fs::create_directories(configHome_);
    ::setenv("HV_HOME", root_.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", configHome_.c_str(), 1);
}

TempProgramFolder::~TempProgramFolder() {
    if (portHold_ >= 0) ::close(portHold_);
    RestoreEnv("HV_HOME", oldHome_);
    RestoreEnv("XDG_CONFIG_HOME", oldConfigHome_);
    std::error_code ec;
    fs::remove_all(root_, ec);
}

std::string TempProgramFolder::Path(const std::string& designPath) const {
    std::string slashed = designPath;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    return hvcommon::ResolveCase(hvcommon::JoinPath(root_, slashed));
}

std::string TempProgramFolder::WriteFile(const std::string& designPath, const std::string& text, LineEnds ends) const {
    const std::string path = Path(designPath);
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) {
        fs::create_directories(parent);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
    out << (ends == LineEnds::CrLf ? WithCrLf(text) : text);
    return path;
}

void TempProgramFolder::CopyStarter() const {
    const fs::path dist = fs::path(SourceDir()) / "dist";
    for (auto it = fs::recursive_directory_iterator(dist); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path rel = fs::relative(it->path(), dist);
        const std::string name = it->path().filename().string();
        if (rel == "CMakeLists.txt" || name == ".keep") {
            continue;
        }
        const fs::path target = fs::path(root_) / rel;
        if (it->is_directory()) {
            fs::create_directories(target);
        } else {
            fs::create_directories(target.parent_path());
            fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing);
        }
    }
    std::ifstream in(fs::path(root_) / "data" / "Config.xml", std::ios::binary);
    const std::string config((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    if (!config.empty()) WriteFile("data\\Config.xml", WithStatusPort(config, statusPort_), LineEnds::AsGiven);
}

std::string TempProgramFolder::WriteBoardConfig(const std::string& xml) const {
    return WriteFile("data\\Config.xml", WithStatusPort(xml, statusPort_));
}

std::string TempProgramFolder::SourceDir() { return HV_SOURCE_DIR; }

} // namespace hvtesting
