#include <hvtesting/FakeZkTel.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace hvtesting {

namespace {

const char* const kMethods[] = {
    "GetLineCount",
    "Shutdown",
    "LineOpen",
    "GetLineName",
    "VolOutSet",
    "VolOutGet",
    "LineClose",
    "GetLineHandle",
    "VolInGet",
    "VolInSet",
    "LineDrop",
    "InitialiseStructOnly",
    "ShutdownStructOnly",
    "RecStopTruncate",
    "GetProviderInfo",
    "SilenceDetectSet",
    "TsRoute",
    "TsReset",
    "LineOpenDialogic",
    "RingsBeforeAnswer",
    "ApiMode",
    "LineAnswer",
    "PlayStop",
    "ConvertWav2Vox",
    "PlayStart",
    "RecStart",
    "RecStop",
    "LineMakeCall",
    "Dial",
    "LogLevels",
    "LineCloseDialogic",
    "SetParam",
    "InitHardware",
    "PlaySetControlKeys",
    "PbxHandsetDisplayGet",
    "RecTwoLinesStart",
    "DlgcApiGcBlindTransfer",
};

} // namespace

FakeZkTel::~FakeZkTel() {
    for (const auto& [method, answers] : queued_)
        if (!answers.empty())
            ADD_FAILURE() << "zkTel: " << answers.size() << " queued answer(s) of " << method << " left unused";
}

bool FakeZkTel::IsMethod(const std::string& name) {
    return std::find(std::begin(kMethods), std::end(kMethods), name) != std::end(kMethods);
}

void FakeZkTel::Answer(const std::string& method, const std::string& answer) {
    if (!IsMethod(method)) {
        ADD_FAILURE() << "zkTel: no method " << method << " to answer";
        return;
    }
    queued_[method].push_back(answer);
}

void FakeZkTel::OnCall(const std::string& method, std::function<void()> then) {
    if (!IsMethod(method)) {
        ADD_FAILURE() << "zkTel: no method " << method << " to follow";
        return;
    }
    onCall_[method] = std::move(then);
}

void FakeZkTel::AnswerAlways(const std::string& method, const std::string& answer) {
    if (!IsMethod(method)) {
        ADD_FAILURE() << "zkTel: no method " << method << " to answer";
        return;
    }
    standing_[method] = answer;
}

std::vector<std::string> FakeZkTel::CallTexts() const {
    std::vector<std::string> out;
    for (const auto& c : calls_) out.push_back(c.text);
    return out;
}

std::vector<std::string> FakeZkTel::CallTexts(const std::string& method) const {
    std::vector<std::string> out;
    for (const auto& c : calls_)
        if (c.method == method) out.push_back(c.text);
    return out;
}

zktel::DzkTelEvents& FakeZkTel::Events() {
    if (!listener_) {
        ADD_FAILURE() << "zkTel: an event was raised with no listener connected";
        throw std::logic_error("no listener connected to the fake control");
    }
    return *listener_;
}

std::string FakeZkTel::Record(const char* method, std::vector<Arg> args) {
    ZkTelCall call{method, {}, std::string(method) + "("};
    for (std::size_t i = 0; i < args.size(); ++i) {
        call.args.push_back(args[i].value);
        if (i > 0) call.text += ", ";
        call.text += args[i].isText ? "\"" + args[i].value + "\"" : args[i].value;
    }
    call.text += ")";
    calls_.push_back(std::move(call));
    if (const auto hook = onCall_.find(method); hook != onCall_.end() && hook->second) {
        const std::function<void()> then = hook->second; // it may set another
        then();
    }
    auto& queue = queued_[method];
    if (!queue.empty()) {
        std::string answer = queue.front();
        queue.pop_front();
        return answer;
    }
    const auto standing = standing_.find(method);
    return standing == standing_.end() ? std::string() : standing->second;
}

std::int32_t FakeZkTel::RecordNumber(const char* method, std::vector<Arg> args) {
    const std::string answer = Record(method, std::move(args));
    if (answer.empty()) return 0;
    try {
        std::size_t used = 0;
        const int n = std::stoi(answer, &used);
        if (used == answer.size()) return n;
    } catch (const std::exception&) {}
    ADD_FAILURE() << "zkTel: the answer [" << answer << "] of " << method << " is no number";
    return 0;
}

using S = const std::string&;
using I2 = std::int16_t;
using I4 = std::int32_t;

I4 FakeZkTel::GetLineCount() { return RecordNumber("GetLineCount", {}); }
I4 FakeZkTel::Shutdown() { return RecordNumber("Shutdown", {}); }
I4 FakeZkTel::LineOpen(I2 sLineId) { return RecordNumber("LineOpen", {sLineId}); }
std::string FakeZkTel::GetLineName(I2 sLineId) { return Record("GetLineName", {sLineId}); }
I4 FakeZkTel::VolOutSet(I2 sLineId, I4 lVol) { return RecordNumber("VolOutSet", {sLineId, lVol}); }
I4 FakeZkTel::VolOutGet(I2 sLineId) { return RecordNumber("VolOutGet", {sLineId}); }
I4 FakeZkTel::LineClose(I2 sLineId) { return RecordNumber("LineClose", {sLineId}); }
I4 FakeZkTel::GetLineHandle(I2 sLineId) { return RecordNumber("GetLineHandle", {sLineId}); }
I4 FakeZkTel::VolInGet(I2 sLineId) { return RecordNumber("VolInGet", {sLineId}); }
I4 FakeZkTel::VolInSet(I2 sLineId, I4 lVol) { return RecordNumber("VolInSet", {sLineId, lVol}); }
I4 FakeZkTel::LineDrop(I4 sLineId, I4 lParam1, I4 lParam2, S strParam1, S strParam2) {
    return RecordNumber("LineDrop", {sLineId, lParam1, lParam2, strParam1, strParam2});
}
I4 FakeZkTel::InitialiseStructOnly(I4 lNbrLines) { return RecordNumber("InitialiseStructOnly", {lNbrLines}); }
I4 FakeZkTel::ShutdownStructOnly() { return RecordNumber("ShutdownStructOnly", {}); }
I4 FakeZkTel::RecStopTruncate(I2 sLineId, S strSaveFname, I4 lTruncTime, I4 lTruncBytes) {
    return RecordNumber("RecStopTruncate", {sLineId, strSaveFname, lTruncTime, lTruncBytes});
}
std::string FakeZkTel::GetProviderInfo(I2 sLineId) { return Record("GetProviderInfo", {sLineId}); }
I4 FakeZkTel::SilenceDetectSet(I2 sLineId, I2 sTimeLen, I2 sVolumeLevel) {
    return RecordNumber("SilenceDetectSet", {sLineId, sTimeLen, sVolumeLevel});
}
std::string FakeZkTel::TsRoute(S sDev1Name, S sDev1Type, S sDev2Name, S sDev2Type, S sConnectionType) {
    return Record("TsRoute", {sDev1Name, sDev1Type, sDev2Name, sDev2Type, sConnectionType});
}
std::string FakeZkTel::TsReset(S sDev1Name, S sDev1Type, S sDev2Name, S sDev2Type, S sDisconnectionType) {
    return Record("TsReset", {sDev1Name, sDev1Type, sDev2Name, sDev2Type, sDisconnectionType});
}
std::string FakeZkTel::LineOpenDialogic(S strDxxx, S strDti, S strProtocol, S strOptions, I4 lOptions) {
    return Record("LineOpenDialogic", {strDxxx, strDti, strProtocol, strOptions, lOptions});
}
std::string FakeZkTel::RingsBeforeAnswer(I4 lLineId, I4 lRings, I4 lParam1, S strParam2) {
    return Record("RingsBeforeAnswer", {lLineId, lRings, lParam1, strParam2});
}
std::string FakeZkTel::ApiMode(I4 lParam1, S strParam1) { return Record("ApiMode", {lParam1, strParam1}); }
std::string FakeZkTel::LineAnswer(I4 lLineId, I4 lParam2, S strParam1) {
    return Record("LineAnswer", {lLineId, lParam2, strParam1});
}
std::string FakeZkTel::PlayStop(I4 hLine, I4 lPlayId, I4 lParam1, I4 lParam2, S strParam1, S strParam2) {
    return Record("PlayStop", {hLine, lPlayId, lParam1, lParam2, strParam1, strParam2});
}
std::string FakeZkTel::ConvertWav2Vox(I4 hLine, I4 lTaskID, S strWavFilesIn, S strConvertOptions, I4 lParam1,
                                      I4 lParam2, S strParam1, S strParam2) {
    return Record("ConvertWav2Vox",
                  {hLine, lTaskID, strWavFilesIn, strConvertOptions, lParam1, lParam2, strParam1, strParam2});
}
std::string FakeZkTel::PlayStart(I4 hLine, S strSoundFile, I4 lPlayId, I4 lParam1, I4 lParam2, S strParam1, S strParam2,
                                 I4 lEnabled, S chVolUp, S chVolDown, S chSpeedUp, S chSpeedDown, S chSkipForward,
                                 S chSkipBack, S chSkipStart, S chSkipEnd, S chPlayPause, S chPlayResume) {
    return Record("PlayStart",
                  {hLine, strSoundFile, lPlayId, lParam1, lParam2, strParam1, strParam2, lEnabled, chVolUp, chVolDown,
                   chSpeedUp, chSpeedDown, chSkipForward, chSkipBack, chSkipStart, chSkipEnd, chPlayPause,
                   chPlayResume});
}
std::string FakeZkTel::RecStart(I4 hLine, S strSoundFile, I4 lRecId, I4 lParam1, I4 lParam2, S strParam1, S strParam2) {
    return Record("RecStart", {hLine, strSoundFile, lRecId, lParam1, lParam2, strParam1, strParam2});
}
std::string FakeZkTel::RecStop(I4 hLine, I4 lRecId, I4 lParam1, I4 lParam2, S strParam1, S strParam2) {
    return Record("RecStop", {hLine, lRecId, lParam1, lParam2, strParam1, strParam2});
}
std::string FakeZkTel::LineMakeCall(I4 hLineDev, I4 hCall, S strNumberToCall, S strCallProgressOptions, I4 lTimeout,
                                    I4 lParam1, I4 lParam2, S strParam1, S strParam2) {
    return Record(
        "LineMakeCall",
        {hLineDev, hCall, strNumberToCall, strCallProgressOptions, lTimeout, lParam1, lParam2, strParam1, strParam2});
}
std::string FakeZkTel::Dial(I4 hLineDev, I4 hTask, S strDigitsToDial, S strCallProgressOptions, I4 lParam1, I4 lParam2,
                            S strParam1, S strParam2) {
    return Record("Dial",
                  {hLineDev, hTask, strDigitsToDial, strCallProgressOptions, lParam1, lParam2, strParam1, strParam2});
}
std::string FakeZkTel::LogLevels(I4 lLogLevel, S sLogPath, S sLogFnameSuffix, I4 lParam1, S sParam1) {
    return Record("LogLevels", {lLogLevel, sLogPath, sLogFnameSuffix, lParam1, sParam1});
}
std::string FakeZkTel::LineCloseDialogic(I4 lDevh, S strDxxx, S strDti, S strOptions, I4 lOptions) {
    return Record("LineCloseDialogic", {lDevh, strDxxx, strDti, strOptions, lOptions});
}
std::string FakeZkTel::SetParam(I4 hLine, S sParamName, S sParamValue, I4 lParamValue) {
    return Record("SetParam", {hLine, sParamName, sParamValue, lParamValue});
}
std::string FakeZkTel::InitHardware(I4 lParam1, I4 lParam2, I4 lParam3, S sParam1, S sParam2, S sParam3) {
    return Record("InitHardware", {lParam1, lParam2, lParam3, sParam1, sParam2, sParam3});
}
std::string FakeZkTel::PlaySetControlKeys(I4 hLine, I4 lEnabled, S chVolUp, S chVolDown, S chSpeedUp, S chSpeedDown,
                                          S chSkipForward, S chSkipBack, S chSkipStart, S chSkipEnd, S chPlayPause,
                                          S chPlayResume) {
    return Record("PlaySetControlKeys",
                  {hLine, lEnabled, chVolUp, chVolDown, chSpeedUp, chSpeedDown, chSkipForward, chSkipBack, chSkipStart,
                   chSkipEnd, chPlayPause, chPlayResume});
}
std::string FakeZkTel::PbxHandsetDisplayGet(I4 hLine, I4 lParam1, I4 lParam2, S sParam1, S sParam2) {
    return Record("PbxHandsetDisplayGet", {hLine, lParam1, lParam2, sParam1, sParam2});
}
std::string FakeZkTel::RecTwoLinesStart(I4 hLineRec, I4 hLineSrc1, I4 hLineSrc2, S strDeviceRec, S strDeviceSrc1,
                                        S strDeviceSrc2, S strSoundFile, I4 lRecId, I4 lParam1, I4 lParam2, I4 lParam3,
                                        S strParam1, S strParam2, S strParam3) {
    return Record("RecTwoLinesStart",
                  {hLineRec, hLineSrc1, hLineSrc2, strDeviceRec, strDeviceSrc1, strDeviceSrc2, strSoundFile, lRecId,
                   lParam1, lParam2, lParam3, strParam1, strParam2, strParam3});
}
std::string FakeZkTel::DlgcApiGcBlindTransfer(I4 hLineDev, I4 lCrn, S sDestNumber, S sOptionsXml, I4 lTimeout) {
    return Record("DlgcApiGcBlindTransfer", {hLineDev, lCrn, sDestNumber, sOptionsXml, lTimeout});
}

} // namespace hvtesting
