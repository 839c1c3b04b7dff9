#include "Control.h"
#include "VoiceMedia.h"

namespace zktel {

std::int32_t RecStart_Iott(Control&, LineInfo&, const std::string&, std::int32_t, std::int32_t, std::int32_t,
                           const std::string&, const std::string&, std::string*) {
    return -1;
}

void OnTdxRecord(Control&, LineInfo&, long) {}

std::int32_t Control::RecStopTruncate(std::int16_t, const std::string&, std::int32_t, std::int32_t) { return -1; }
std::int32_t Control::SilenceDetectSet(std::int16_t, std::int16_t, std::int16_t) { return -1; }
std::string Control::RecStart(std::int32_t, const std::string&, std::int32_t, std::int32_t, std::int32_t,
                              const std::string&, const std::string&) {
    return NotAvailableText("RecStart");
}
std::string Control::RecStop(std::int32_t, std::int32_t, std::int32_t, std::int32_t, const std::string&,
                             const std::string&) {
    return NotAvailableText("RecStop");
}
std::string Control::RecTwoLinesStart(std::int32_t, std::int32_t, std::int32_t, const std::string&, const std::string&,
                                      const std::string&, const std::string&, std::int32_t, std::int32_t, std::int32_t,
                                      std::int32_t, const std::string&, const std::string&, const std::string&) {
    return NotAvailableText("RecTwoLinesStart");
}

} // namespace zktel
