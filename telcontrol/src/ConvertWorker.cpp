#include "Control.h"
#include "VoiceMedia.h"

namespace zktel {

std::int32_t zStoreWavVoxTaskInfo_Add(Control&, std::int32_t, std::int32_t, const std::string&, std::int32_t,
                                      const std::string&, std::int32_t, std::int32_t, const std::string&,
                                      const std::string&) {
    return -1;
}

} // namespace zktel
