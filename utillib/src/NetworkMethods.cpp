// Network, dial-up, telephony and multimedia methods: the computer's own
// addresses and the sound devices are real; videos play through a player
// program; dial-up and assisted telephony have no counterpart here.
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <utility>
#include <vector>

#include "Dispatch.h"
#include "Windows.h"
#include <hvwin/Process.h>
#include <vbrt/Strings.h>

namespace sidekit {

namespace {

// The IPv4 addresses of the computer's own host name, after an empty first
// element; Empty when the name or its addresses cannot be had.
Variant GetOwnIpAddress(Call&) {
    char buf[256] = {};
    if (gethostname(buf, sizeof buf - 1) != 0) return {};
    const std::string name = vbrt::Trim(buf);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (name.empty() || getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0 || !list) return {};
    vbscript::Ref<vbscript::Array> a = vbscript::MakeRef<vbscript::Array>();
    a->data.push_back(Variant::String(""));
    for (addrinfo* p = list; p; p = p->ai_next) {
        char text[INET_ADDRSTRLEN] = {};
        auto* in = reinterpret_cast<sockaddr_in*>(p->ai_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) a->data.push_back(Variant::String(text));
    }
    freeaddrinfo(list);
    a->lbound = {0};
    a->count = {static_cast<int32_t>(a->data.size())};
    a->Shaped();
    return Variant::MakeArray(a);
}

Variant RASConnected(Call&) {
    return Unavailable("RASConnected", "there are no dial-up connections", Variant::Bool(false));
}
Variant RASDisconnect(Call&) { return Unavailable("RASDisconnect", "there are no dial-up connections"); }

Variant Dial(Call&) {
    return Unavailable("Dial", "there is no assisted-telephony dialer",
                       Variant::String("NO WINDOWS TELEPHONY APPLICATION FOUND"));
}

// A sound card's playback device, as the kernel's sound layer lists it.
Variant WaveSoundcardInstalled(Call&) {
    std::ifstream f("/proc/asound/pcm");
    std::string line;
    while (std::getline(f, line))
        if (line.find("playback") != std::string::npos) return Variant::Bool(true);
    return Variant::Bool(false);
}

// The players looked for on PATH, in this order, with their switches for
// full screen and for playing inside a given X window.
struct KnownPlayer {
    const char* name;
    const char* fullScreen;
    const char* inWindow;
};
constexpr KnownPlayer kPlayers[] = {
    {"mpv", "--fs", "--wid="}, {"ffplay", "-fs", nullptr}, {"vlc", "--fullscreen", "--drawable-xid="}};

const KnownPlayer* Known(const std::string& program) {
    const std::string name = program.substr(program.rfind('/') + 1);
    for (const KnownPlayer& p : kPlayers)
        if (name == p.name) return &p;
    return nullptr;
}

std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && ::access((folder + "/" + name).c_str(), X_OK) == 0) return folder + "/" + name;
    return {};
}

// The player's command line ([Sidekit] VideoPlayer of HV.INI, else the
// first known player on PATH); empty when there is none.
std::vector<std::string> PlayerCommand() {
    const std::string setting = Setting("VideoPlayer", "");
    if (!setting.empty()) return hvwin::SplitCommandLine(setting);
    for (const KnownPlayer& p : kPlayers)
        if (std::string found = FindOnPath(p.name); !found.empty()) return {found};
    return {};
}

// The players started here: every one for CloseAVI, and the one playing in
// a form, which the next PlayAviOnForm replaces.
struct Players {
    std::mutex m;
    std::vector<int> started;
    int inForm = 0;
};

Players& Playing() {
    static Players p;
    return p;
}

void End(int pid) {
    if (hvwin::IsProcessRunning(pid)) (void)hvwin::TerminateProcess(pid);
    hvwin::ForgetProcess(pid);
}

// Starts the player on the file, full screen or in the X window given (0:
// none) where the player is one that takes such a switch; its pid, or 0
// when there is no player or it could not start (logged).
int StartPlayer(const char* method, const std::string& file, bool fullScreen, int32_t window) {
    std::vector<std::string> argv = PlayerCommand();
    if (argv.empty()) {
        Unavailable(method,
                    "there is no video player: name one in [Sidekit] VideoPlayer of HV.INI, or install mpv, "
                    "ffplay or vlc");
        return 0;
    }
    if (const KnownPlayer* k = Known(argv.front())) {
        if (fullScreen) argv.push_back(k->fullScreen);
        if (window != 0 && k->inWindow && HostHasDisplay()) argv.push_back(k->inWindow + std::to_string(window));
    }
    // A relative name is given from its folder, so that no player reads it
    // as a switch.
    argv.push_back(file.empty() || file[0] == '/' ? file : "./" + file);
    const hvbase::Result<int> started = hvwin::StartProcess(argv, hvwin::kNormalFocus);
    if (!started) {
        Log(std::string("utlib ") + method + ": " + argv.front() + ": " + started.error());
        return 0;
    }
    Players& p = Playing();
    std::lock_guard<std::mutex> lock(p.m);
    std::erase_if(p.started, [](int pid) {
        if (hvwin::IsProcessRunning(pid)) return false;
        hvwin::ForgetProcess(pid);
        return true;
    });
    p.started.push_back(started.value());
    return started.value();
}

bool IsFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Plays full screen; true for an existing file whose name ends in "AVI" (in
// any case), whatever the player then does.
Variant PlayAVI(Call& c) {
    const std::string p = c.S(0);
    const std::string file = FsPath(p);
    if (p.size() < 3 || vbrt::UCase(p.substr(p.size() - 3)) != "AVI" || !IsFile(file)) return Variant::Bool(false);
    StartPlayer("PlayAVI", file, true, 0);
    return Variant::Bool(true);
}

// Ends the video playing in a form, then plays this one in the form's
// window (where the player can be given one; else in its own window).
Variant PlayAviOnForm(Call& c) {
    const int32_t window = vbscript::ToLong(GetProp(c.O(1), "hwnd"));
    Players& p = Playing();
    int previous;
    {
        std::lock_guard<std::mutex> lock(p.m);
        previous = std::exchange(p.inForm, 0);
    }
    if (previous) End(previous);
    const std::string file = FsPath(c.S(0));
    if (!IsFile(file)) return {};
    const int pid = StartPlayer("PlayAviOnForm", file, false, window);
    std::lock_guard<std::mutex> lock(p.m);
    p.inForm = pid;
    return {};
}

// Ends every player started here.
Variant CloseAVI(Call&) {
    Players& p = Playing();
    std::vector<int> all;
    {
        std::lock_guard<std::mutex> lock(p.m);
        all.swap(p.started);
        p.inForm = 0;
    }
    for (int pid : all) End(pid);
    return {};
}

} // namespace

void AddNetworkMethods(Table& t) {
    t.push_back({"GetOwnIpAddress", {}, GetOwnIpAddress});
    t.push_back({"RASConnected", {}, RASConnected});
    t.push_back({"RASDisconnect", {}, RASDisconnect});
    t.push_back({"Dial", {Req(T::Str)}, Dial});
    t.push_back({"WaveSoundcardInstalled", {}, WaveSoundcardInstalled});
    t.push_back({"PlayAVI", {Req(T::Str)}, PlayAVI});
    t.push_back({"PlayAviOnForm", {Req(T::Str), Req(T::Obj)}, PlayAviOnForm});
    t.push_back({"CloseAVI", {}, CloseAVI});
}

} // namespace sidekit
