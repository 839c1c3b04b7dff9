#include "Windows.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "Dispatch.h"
#include <hvbase/Paths.h>

namespace sidekit {

namespace {

using BoxMsgFn = char* (*)(const char*, const char*, const char*, int, long, int);
using OpenFileFn = char* (*)(const char*, const char*);
using ScreenFn = int (*)(int*, int*, int*, int*);
using CaptureFn = unsigned char* (*)(int*, int*, long*);
using PointerFn = int (*)(int, int*);
using CloseFn = int (*)(const char*, int);
using EventsFn = void (*)();

struct Entries {
    BoxMsgFn boxMsg = nullptr;
    OpenFileFn openFile = nullptr;
    ScreenFn screen = nullptr;
    CaptureFn capture = nullptr;
    PointerFn pointer = nullptr;
    CloseFn close = nullptr;
    EventsFn events = nullptr;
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
            Log(std::string("windows: ") + ::dlerror() + "; the methods answer as without a display");
            return;
        }
        entries.boxMsg = reinterpret_cast<BoxMsgFn>(::dlsym(h, "sidekit_boxmsg"));
        entries.openFile = reinterpret_cast<OpenFileFn>(::dlsym(h, "sidekit_open_file"));
        entries.screen = reinterpret_cast<ScreenFn>(::dlsym(h, "sidekit_screen"));
        entries.capture = reinterpret_cast<CaptureFn>(::dlsym(h, "sidekit_capture_screen"));
        entries.pointer = reinterpret_cast<PointerFn>(::dlsym(h, "sidekit_pointer"));
        entries.close = reinterpret_cast<CloseFn>(::dlsym(h, "sidekit_close_window"));
        entries.events = reinterpret_cast<EventsFn>(::dlsym(h, "sidekit_do_events"));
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

std::optional<ScreenSize> Screen() {
    if (!HostHasDisplay() || !Load().screen) return std::nullopt;
    ScreenSize s;
    if (!Load().screen(&s.width, &s.height, &s.twipsX, &s.twipsY)) return std::nullopt;
    return s;
}

std::optional<ScreenShot> CaptureScreenShot() {
    if (!HostHasDisplay() || !Load().capture) return std::nullopt;
    ScreenShot shot;
    long size = 0;
    unsigned char* bytes = Load().capture(&shot.width, &shot.height, &size);
    if (!bytes) return std::nullopt;
    shot.bmp.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
    std::free(bytes);
    return shot;
}

std::optional<int> MovePointerCount(bool show) {
    if (!HostHasDisplay() || !Load().pointer) return std::nullopt;
    int count = 0;
    if (!Load().pointer(show ? 1 : 0, &count)) return std::nullopt;
    return count;
}

std::optional<bool> CloseTopLevelWindow(const std::string& title, int graceMs) {
    if (!HostHasDisplay() || !Load().close) return std::nullopt;
    const int r = Load().close(title.c_str(), graceMs);
    if (r < 0) return std::nullopt;
    return r == 1;
}

void RunHostEvents() {
    // Only a host that has Qt loaded already can have events of its own:
    // any other host is not made to load it.
    static std::atomic<bool> qtHost{false};
    if (!qtHost) {
        void* core = ::dlopen("libQt6Core.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (!core) return;
        ::dlclose(core);
        qtHost = true;
    }
    if (Load().events) Load().events();
}

} // namespace sidekit
