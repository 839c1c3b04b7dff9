/*
 * Stands in for the telephony control when there is none to carry out the calls. Methods hand
 * their own name to a shared helper: Number where a number is the answer, Text where a text is,
 * and Say where the method then gives a fixed answer itself. The arguments are not used, which is
 * why the parameters have no names. InitHardware also traces the reason kept in why_.
 */
#include <engine/zkTelUnavailable.h>

using S = const std::string&;
using I2 = std::int16_t;
using I4 = std::int32_t;

// A count, not a failure: no line is open.
I4 zkTelUnavailable::GetLineCount() {
    Say("GetLineCount");
    return 0;
}
// The name passed on is a plain text that the compiler cannot compare with the method's, so the
// two must be changed together.
I4 zkTelUnavailable::Shutdown() { return Number("Shutdown"); }
I4 zkTelUnavailable::LineOpen(I2) { return Number("LineOpen"); }
std::string zkTelUnavailable::GetLineName(I2) {
    // The empty name is returned directly and so does not depend on what Text answers.
    Say("GetLineName");
    return "";
}
// I2 and I4 differ in width, and a definition must match its declaration exactly; a mixed-up width
// here fails to compile and is not quietly converted.
I4 zkTelUnavailable::VolOutSet(I2, I4) { return Number("VolOutSet"); }
I4 zkTelUnavailable::VolOutGet(I2) { return Number("VolOutGet"); }
I4 zkTelUnavailable::LineClose(I2) { return Number("LineClose"); }
I4 zkTelUnavailable::GetLineHandle(I2) { return Number("GetLineHandle"); }
I4 zkTelUnavailable::VolInGet(I2) { return Number("VolInGet"); }
I4 zkTelUnavailable::VolInSet(I2, I4) { return Number("VolInSet"); }
I4 zkTelUnavailable::LineDrop(I4, I4, I4, S, S) { return Number("LineDrop"); }
I4 zkTelUnavailable::InitialiseStructOnly(I4) { return Number("InitialiseStructOnly"); }
I4 zkTelUnavailable::ShutdownStructOnly() { return Number("ShutdownStructOnly"); }
I4 zkTelUnavailable::RecStopTruncate(I2, S, I4, I4) { return Number("RecStopTruncate"); }
std::string zkTelUnavailable::GetProviderInfo(I2) { return Text("GetProviderInfo"); }
I4 zkTelUnavailable::SilenceDetectSet(I2, I2, I2) { return Number("SilenceDetectSet"); }
std::string zkTelUnavailable::TsRoute(S, S, S, S, S) { return Text("TsRoute"); }
std::string zkTelUnavailable::TsReset(S, S, S, S, S) { return Text("TsReset"); }
std::string zkTelUnavailable::LineOpenDialogic(S, S, S, S, I4) { return Text("LineOpenDialogic"); }
std::string zkTelUnavailable::RingsBeforeAnswer(I4, I4, I4, S) { return Text("RingsBeforeAnswer"); }

// The control's kind is not an action: the engine's device records and its
// shutdown test it, so it answers as the control will.
std::string zkTelUnavailable::ApiMode(I4, S) { return "DialogicGC"; }

std::string zkTelUnavailable::LineAnswer(I4, I4, S) { return Text("LineAnswer"); }
std::string zkTelUnavailable::PlayStop(I4, I4, I4, I4, S, S) { return Text("PlayStop"); }
std::string zkTelUnavailable::ConvertWav2Vox(I4, I4, S, S, I4, I4, S, S) { return Text("ConvertWav2Vox"); }
std::string zkTelUnavailable::PlayStart(I4, S, I4, I4, I4, S, S, I4, S, S, S, S, S, S, S, S, S, S) {
    return Text("PlayStart");
}
std::string zkTelUnavailable::RecStart(I4, S, I4, I4, I4, S, S) { return Text("RecStart"); }
std::string zkTelUnavailable::RecStop(I4, I4, I4, I4, S, S) { return Text("RecStop"); }
std::string zkTelUnavailable::LineMakeCall(I4, I4, S, S, I4, I4, I4, S, S) { return Text("LineMakeCall"); }
std::string zkTelUnavailable::Dial(I4, I4, S, S, I4, I4, S, S) { return Text("Dial"); }
std::string zkTelUnavailable::LogLevels(I4, S, S, I4, S) { return Text("LogLevels"); }
std::string zkTelUnavailable::LineCloseDialogic(I4, S, S, S, I4) { return Text("LineCloseDialogic"); }

// A setting that no control takes.
std::string zkTelUnavailable::SetParam(I4, S, S, I4) {
    // The call is reported first; the answer is then the same whatever setting and value were
    // given.
    Say("SetParam");
    return "ParamNotFound";
}

std::string zkTelUnavailable::InitHardware(I4, I4, I4, S, S, S) {
    // The reason is written before Text deals with the call, and only when there is both a reason
    // and somewhere to trace it. Each further InitHardware call writes it again.
    if (!why_.empty() && trace_) trace_("tw    zkTel not available: " + why_);
    return Text("InitHardware");
}

std::string zkTelUnavailable::PlaySetControlKeys(I4, I4, S, S, S, S, S, S, S, S, S, S) {
    return Text("PlaySetControlKeys");
}
std::string zkTelUnavailable::PbxHandsetDisplayGet(I4, I4, I4, S, S) { return Text("PbxHandsetDisplayGet"); }
// Neighbouring parameters of one type look alike without names, so what each one means must be
// taken from the declaration.
std::string zkTelUnavailable::RecTwoLinesStart(I4, I4, I4, S, S, S, S, I4, I4, I4, I4, S, S, S) {
    return Text("RecTwoLinesStart");
}
std::string zkTelUnavailable::DlgcApiGcBlindTransfer(I4, I4, S, S, I4) { return Text("DlgcApiGcBlindTransfer"); }
