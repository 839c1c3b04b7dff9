#include "Control.h"
#include "VoiceMedia.h"

namespace zktel {

void StartAnyQueuedPlayOrRecOrDial(Control&, LineInfo*) {}

void DialStringBangToAmpersand(std::string& text) {
    for (char& c : text)
        if (c == '!') c = '&';
}

} // namespace zktel
