// Interim message-box seam (see engine/interim/README.txt): every box is
// logged through the trace sink and answered with OK.
#include "HvDialogs.h"

#include "HvTraceSink.h"

namespace hv {
int MsgBox(const std::string& prompt, int, const std::string& title)
{
    std::string flat = prompt;
    for (auto& c : flat)
        if (c == '\r' || c == '\n') c = ' ';
    TraceToSink("msgbox [" + title + "] " + flat);
    return vbOK;
}
} // namespace hv
