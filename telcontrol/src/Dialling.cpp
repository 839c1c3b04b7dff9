#include "Control.h"
#include "VoiceMedia.h"

namespace zktel {

void DelTones_SetTones_InitCallProgress(Control&, LineInfo&) {}

void OnVoiceCompletion(Control&, LineInfo&, long, long, const void*, long) {}

std::string Control::LineMakeCall(std::int32_t, std::int32_t, const std::string&, const std::string&, std::int32_t,
                                  std::int32_t, std::int32_t, const std::string&, const std::string&) {
    return NotAvailableText("LineMakeCall");
}
std::string Control::Dial(std::int32_t, std::int32_t, const std::string&, const std::string&, std::int32_t,
                          std::int32_t, const std::string&, const std::string&) {
    return NotAvailableText("Dial");
}
std::string Control::PbxHandsetDisplayGet(std::int32_t, std::int32_t, std::int32_t, const std::string&,
                                          const std::string&) {
    return "NotSupported";
}
std::string Control::DlgcApiGcBlindTransfer(std::int32_t, std::int32_t, const std::string&, const std::string&,
                                            std::int32_t) {
    return NotAvailableText("DlgcApiGcBlindTransfer");
}

} // namespace zktel
