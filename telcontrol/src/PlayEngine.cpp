#include "Control.h"
#include "VoiceMedia.h"

namespace zktel {

std::string NotAvailableText(const char* method) { return Fmt("ERROR %s is not available in this control", method); }

std::int32_t PlayStart_Iott(Control&, LineInfo&, const std::string&, std::int32_t, std::int32_t, std::int32_t,
                            const std::string&, const std::string&, std::string*) {
    return -1;
}

void OnTdxPlayEnd(Control&, LineInfo&, long) {}

std::string Control::PlayStop(std::int32_t, std::int32_t, std::int32_t, std::int32_t, const std::string&,
                              const std::string&) {
    return NotAvailableText("PlayStop");
}
std::string Control::PlayStart(std::int32_t, const std::string&, std::int32_t, std::int32_t, std::int32_t,
                               const std::string&, const std::string&, std::int32_t, const std::string&,
                               const std::string&, const std::string&, const std::string&, const std::string&,
                               const std::string&, const std::string&, const std::string&, const std::string&,
                               const std::string&) {
    return NotAvailableText("PlayStart");
}
std::string Control::PlaySetControlKeys(std::int32_t, std::int32_t, const std::string&, const std::string&,
                                        const std::string&, const std::string&, const std::string&, const std::string&,
                                        const std::string&, const std::string&, const std::string&,
                                        const std::string&) {
    return "ERROR hli not found in PlaySetControlKeys";
}

} // namespace zktel
