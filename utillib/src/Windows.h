// The library's own windows and the screen, from libSidekit_dialogs.so
// (beside this library, else beside the running program), loaded at the
// first use and only when the host has a display: DISPLAY or
// WAYLAND_DISPLAY set and Qt not told to run offscreen. Without one the
// methods keep their headless answers (nullopt below).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sidekit {

bool HostHasDisplay();

// The answer of the message dialog; nullopt when no dialog can be shown.
std::optional<std::string> ShowBoxMsg(const std::string& message, const std::string& yesText, const std::string& noText,
                                      bool input, int32_t colour, int fontSize);

// The chosen file's path ("" when cancelled); nullopt when no dialog can be
// shown.
std::optional<std::string> ShowOpenFile(const std::string& folder, const std::string& title);

// The primary screen: its size in pixels and its twips per pixel.
struct ScreenSize {
    int width = 0;
    int height = 0;
    int twipsX = 15;
    int twipsY = 15;
};
std::optional<ScreenSize> Screen();

// The whole primary screen as a BMP file's bytes, and its size in pixels.
struct ScreenShot {
    std::string bmp;
    int width = 0;
    int height = 0;
};
std::optional<ScreenShot> CaptureScreenShot();

// Lowers or raises the pointer's display count (hidden below 0) and gives
// the new count.
std::optional<int> MovePointerCount(bool show);

// Asks the shown top-level window with the title to close; whether no such
// window is left within `graceMs` (the host's events run meanwhile). nullopt
// when the display is not an X display.
std::optional<bool> CloseTopLevelWindow(const std::string& title, int graceMs);

// One pass of the host's pending events when the host runs Qt (a display is
// not needed); nothing for any other host.
void RunHostEvents();

} // namespace sidekit
