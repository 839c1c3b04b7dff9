// Network, dial-up, telephony and multimedia methods: the computer's own
// addresses and the sound devices are real; dial-up, assisted telephony and
// video playback have no counterpart here.
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "Dispatch.h"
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

Variant PlayAVI(Call& c) {
    const std::string p = c.S(0);
    struct stat st {};
    if (p.size() < 3 || vbrt::UCase(p.substr(p.size() - 3)) != "AVI" || stat(FsPath(p).c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode))
        return Variant::Bool(false);
    return Unavailable("PlayAVI", "there is no video playback", Variant::Bool(false));
}

Variant PlayAviOnForm(Call& c) {
    GetProp(c.O(1), "hwnd");
    return Unavailable("PlayAviOnForm", "there is no video playback");
}

Variant CloseAVI(Call&) { return Unavailable("CloseAVI", "there is no video playback"); }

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
