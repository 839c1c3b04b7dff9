// A stand-in for a telephony control built as a shared library and opened
// with dlopen: it reaches the board only through the board library's calls.
#include <voiceboard/Switch.h>
#include <voiceboard/board.h>

extern "C" {

// The switch its board calls reach.
const void* vbprobe_switch() { return &voiceboard::sim::Switch::Instance(); }

int vbprobe_open(const char* channel) { return dx_open(channel, 0); }

// Takes the next event (waiting up to timeoutMs): 0 and its device, type and
// channel-status kind, or -1.
int vbprobe_take(long timeoutMs, long* dev, long* type, unsigned short* cst) {
    if (sr_waitevt(timeoutMs) != 0) return -1;
    *dev = sr_getevtdev(0);
    *type = sr_getevttype(0);
    auto* d = static_cast<DX_CST*>(sr_getevtdatap(0));
    *cst = d && sr_getevtlen(0) >= static_cast<long>(sizeof(DX_CST)) ? d->cst_event : 0xFFFF;
    return 0;
}

} // extern "C"
