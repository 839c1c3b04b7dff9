#include <engine/ReduVoda.h>

#include <hvtts/ReduVoda.h>

ReduVodaControl::ReduVodaControl() : control_(std::make_unique<hvtts::ReduVoda>()) {
    control_->SetGenerateEndListener(
        [this](std::int32_t, std::int32_t lineId, const std::string& file, std::int32_t, const std::string&) {
            if (TtsGenerateEnd) TtsGenerateEnd(file, lineId);
        });
}

ReduVodaControl::~ReduVodaControl() = default;

std::string ReduVodaControl::LogSettings(std::int32_t level, const std::string& folder, const std::string& suffix,
                                         std::int32_t n, const std::string& s) {
    const std::int16_t lvl = static_cast<std::int16_t>(level < -32768 ? -32768 : (level > 32767 ? 32767 : level));
    return control_->LogLevels(lvl, folder, suffix, n, s);
}

std::string ReduVodaControl::Start(std::int32_t n, const std::string& s) {
    return std::to_string(control_->Start(n, s));
}

std::string ReduVodaControl::Generate(std::int32_t lineId, const std::string& text, const std::string& file) {
    return std::to_string(control_->TtsGenerate(lineId, text, file, 1, 0, 100, 0, ""));
}

std::string ReduVodaControl::ShutDown(std::int32_t n, const std::string& s) {
    return std::to_string(control_->Shutdown(n, s));
}
