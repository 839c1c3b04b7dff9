#include "Windows.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

#include "Dispatch.h"
#include <hvbase/Paths.h>

namespace sidekit {

namespace {

using BoxMsgFn = char* (*)(const char*, const char*, const char*, int, long, int);
using OpenFileFn = char* (*)(const char*, const char*);

struct Entries {
    BoxMsgFn boxMsg = nullptr;
    OpenFileFn openFile = nullptr;
};

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

const Entries& Load() {
    static Entries entries;
    static std::once_flag once;
    std::call_once(once, [] {
        std::string own;
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&HostHasDisplay), &info) && info.dli_fname) own = info.dli_fname;
        void* h = nullptr;
        for (const std::string& folder : {FolderOf(own), FolderOf(hvbase::ExecutablePath())}) {
            h = ::dlopen((folder + "/libSidekit_dialogs.so").c_str(), RTLD_NOW | RTLD_LOCAL);
            if (h) break;
        }
        if (!h) {
            Log(std::string("windows: ") + ::dlerror() + "; boxes are answered without a window");
            return;
        }
        entries.boxMsg = reinterpret_cast<BoxMsgFn>(::dlsym(h, "sidekit_boxmsg"));
        entries.openFile = reinterpret_cast<OpenFileFn>(::dlsym(h, "sidekit_open_file"));
    });
    return entries;
}

std::optional<std::string> Take(char* text) {
    if (!text) return std::nullopt;
    std::string s(text);
    std::free(text);
    return s;
}

} // namespace

bool HostHasDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform &&
        (std::string(platform).rfind("offscreen", 0) == 0 || std::string(platform).rfind("minimal", 0) == 0))
        return false;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

std::optional<std::string> ShowBoxMsg(const std::string& message, const std::string& yesText, const std::string& noText,
                                      bool input, int32_t colour, int fontSize) {
    if (!HostHasDisplay() || !Load().boxMsg) return std::nullopt;
    return Take(Load().boxMsg(message.c_str(), yesText.c_str(), noText.c_str(), input ? 1 : 0, colour, fontSize));
}

std::optional<std::string> ShowOpenFile(const std::string& folder, const std::string& title) {
    if (!HostHasDisplay() || !Load().openFile) return std::nullopt;
    return Take(Load().openFile(folder.c_str(), title.c_str()));
}

} // namespace sidekit
