#pragma once
// Interim: the message-box seam (see engine/interim/README.txt). Headless it
// writes the box to the trace sink and answers OK.
#include <string>
namespace hv {
constexpr int vbOKOnly = 0;
constexpr int vbOK = 1;
int MsgBox(const std::string& prompt, int buttons, const std::string& title);
} // namespace hv
