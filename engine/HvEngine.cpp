#include <engine/HvEngine.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <engine/zkTelUnavailable.h>
#include <hvcommon/Logger.h>

HvEngine::HvEngine() : lineState(kMaxLineId + 1), ivrDevState(kMaxIvrDevices), channelConfig(kMaxChannelConfigs) {
    zkTel1 = std::make_unique<zkTelUnavailable>([this](const std::string& t) { TraceLog(1, 0, t); });
    ReduVoda1 = std::make_unique<ReduVodaControl>();
    sleepMs = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    createWorkspace = [this](const std::string& name, const std::string& user, const std::string& password, int type) {
        return dbEngine.CreateWorkspace(name, user, password, type);
    };
    endProcess = [](int code) {
        hvcommon::FlushTraceLogs();
        std::fflush(nullptr);
        std::_Exit(code);
    };
}

HvEngine::~HvEngine() = default;

LineState* HvEngine::Line(std::int32_t lineId) {
    if (lineId < 0 || lineId > kMaxLineId) return nullptr;
    return &lineState[static_cast<size_t>(lineId)];
}
