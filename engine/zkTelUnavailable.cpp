#include <engine/zkTelUnavailable.h>

std::string zkTelUnavailable::InitHardware(std::int32_t, std::int32_t, std::int32_t, const std::string&,
                                           const std::string&, const std::string&) {
    Say("InitHardware");
    return kAnswer;
}

std::string zkTelUnavailable::SetParam(std::int32_t, const std::string&, const std::string&, std::int32_t) {
    Say("SetParam");
    return "ParamNotFound";
}

// The control's kind is not an action: the engine's device records and its
// shutdown test it, so it answers as the control will.
std::string zkTelUnavailable::ApiMode(std::int32_t, const std::string&) { return "DialogicGC"; }

std::string zkTelUnavailable::LogLevels(std::int32_t, const std::string&, const std::string&, std::int32_t,
                                        const std::string&) {
    Say("LogLevels");
    return kAnswer;
}

std::string zkTelUnavailable::LineOpenDialogic(const std::string&, const std::string&, const std::string&,
                                               const std::string&, std::int32_t) {
    Say("LineOpenDialogic");
    return kAnswer;
}

std::string zkTelUnavailable::LineCloseDialogic(std::int32_t, const std::string&, const std::string&,
                                                const std::string&, std::int32_t) {
    Say("LineCloseDialogic");
    return kAnswer;
}

std::int32_t zkTelUnavailable::GetLineCount() {
    Say("GetLineCount");
    return 0;
}

std::string zkTelUnavailable::GetLineName(std::int16_t) {
    Say("GetLineName");
    return "";
}

std::string zkTelUnavailable::LineAnswer(std::int32_t, std::int32_t, const std::string&) {
    Say("LineAnswer");
    return kAnswer;
}

std::int32_t zkTelUnavailable::LineDrop(std::int32_t, std::int32_t, std::int32_t, const std::string&,
                                        const std::string&) {
    Say("LineDrop");
    return -1;
}

std::string zkTelUnavailable::TsReset(const std::string&, const std::string&, const std::string&, const std::string&,
                                      const std::string&) {
    Say("TsReset");
    return kAnswer;
}

std::string zkTelUnavailable::PlayStart(std::int32_t, const std::string&, std::int32_t, std::int32_t, std::int32_t,
                                        const std::string&, const std::string&, std::int32_t,
                                        const std::string (&)[10]) {
    Say("PlayStart");
    return kAnswer;
}

std::int32_t zkTelUnavailable::Shutdown() {
    Say("Shutdown");
    return -1;
}

std::int32_t zkTelUnavailable::VolOutSet(std::int32_t, std::int32_t) {
    Say("VolOutSet");
    return -1;
}
