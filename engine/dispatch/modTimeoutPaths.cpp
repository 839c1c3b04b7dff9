#include "dispatch/modTimeoutPaths.h"

#include <cmath>

#include "line/modRvReplace.h"
#include <engine/HvEngine.h>
#include <vbrt/Convert.h>

#include "line/CallFlowSupport.h"
#include "line/LineCodes.h"
#include "line/LineContext.h"

namespace engine {

using callflow::Find;

std::int16_t FindTimeoutPath(LineContext& c) {
    if (c.line.iHvmIdx > 29999) {
        c.e.TraceLogError(c.lineId, "ERROR: Big Index in FindTimeoutPath");
        return -1;
    }
    if (c.line.iHvmIdx < 1) return -1;
    const std::string& block = c.e.scripts.Hvm(c.line.iHvmIdx).PathBlock;
    const std::int32_t p = Find(block, "{timeout");
    if (p <= 0) return -1;
    const std::int32_t start = p + 8;
    const std::int32_t close = Find(start, block, "}");
    // A time-out line that cannot be read counts as none, so that the wait
    // still gets its default time-out.
    if (close <= 0) {
        c.e.TraceLog(1, c.lineId, "WARN  time-out path without \"}\": the default time-out is used");
        return -1;
    }
    std::string seconds = block.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(close - start));
    RvReplace(c, seconds);
    const double value = vbrt::roundHalfEven(vbrt::Val(seconds));
    if (!std::isfinite(value) || value < -32768 || value > 32767) {
        c.e.TraceLog(1, c.lineId, "WARN  time-out [" + seconds + "] out of range: the default time-out is used");
        return -1;
    }
    return static_cast<std::int16_t>(value);
}

std::int16_t ArmTimeoutPathTimer(LineContext& c, std::int16_t eventCode, std::int16_t minimumSeconds) {
    std::int16_t s = FindTimeoutPath(c);
    if (s < 0) return -1;
    if (s < minimumSeconds) s = minimumSeconds;
    c.SetTimer(static_cast<float>(s), eventCode);
    return s;
}

namespace {
std::int16_t ArmOrDefault(LineContext& c, std::int16_t minimum, std::int16_t defaultCode, std::int16_t defaultSeconds) {
    const std::int16_t s = ArmTimeoutPathTimer(c, ev::TIMEOUT_GOTOMODULE, minimum);
    if (s >= 0) return s;
    c.SetTimer(static_cast<float>(defaultSeconds), defaultCode);
    return defaultSeconds;
}
} // namespace

std::int16_t ArmTimeoutPathTimer_Hangup(LineContext& c) { return ArmOrDefault(c, 0, ev::TIMEOUT_HANGUP, 10); }

std::int16_t ArmTimeoutPathTimer_RecMax(LineContext& c) {
    return ArmOrDefault(c, 1, ev::TIMEOUT_RECMAXTIME, c.e.ini.iIni_PlayRecordConfig_RecLengthMax);
}

std::int16_t ArmTimeoutPathTimer_AwaitAnswer(LineContext& c) {
    return ArmOrDefault(c, 0, ev::TIMEOUT_AWAITANSWER, c.e.ini.iIni_ModuleGetNbrs_Timeout_Confirm);
}

std::int16_t ArmTimeoutPathTimer_EnterData(LineContext& c) {
    const std::int16_t wait = c.line.strEnteredNumber.empty() ? c.e.ini.iIni_ModuleGetNbrs_Timeout_1stDigit
                                                              : c.e.ini.iIni_ModuleGetNbrs_Timeout_Interdigit;
    return ArmOrDefault(c, 1, ev::TIMEOUT_ENTERDATA, wait);
}

std::int16_t ReplaySettings_Get(LineContext& c) {
    std::int16_t count = 1, pause = 5;
    if (c.line.iHvmIdx >= 1 && c.line.iHvmIdx <= hvcommon::ScriptStore::kMaxHvm) {
        const auto& m = c.e.scripts.Hvm(c.line.iHvmIdx);
        count = m.ReplayCount;
        pause = m.ReplayPause;
    }
    if (c.line.iReplayCount < count) {
        c.SetTimer(static_cast<float>(pause), ev::TIMEOUT_REPLAYMSG);
        return pause;
    }
    c.SetTimer(10.0f, ev::TIMEOUT_HANGUP);
    return -1;
}

std::int16_t Set3WayMaxTalkTimeTimer(LineContext& c) {
    const std::int16_t seconds = c.e.ini.iIni_Pbx_3WayMaxTalkTime;
    c.e.TraceLog(2, c.lineId,
                 "      As no timeout path specified, setting max talk time to " + std::to_string(seconds) +
                     " seconds. (HV.INI [Pbx] 3WayMaxTalkTime)");
    c.SetTimer(static_cast<float>(seconds), ev::TIMEOUT_HANGUP);
    return seconds;
}

} // namespace engine
