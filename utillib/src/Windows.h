// The library's own windows, from libSidekit_dialogs.so (beside this
// library, else beside the running program), loaded at the first window
// and only when the host has a display: DISPLAY or WAYLAND_DISPLAY set and
// Qt not told to run offscreen. Without one the methods keep their headless
// answers.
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

} // namespace sidekit
