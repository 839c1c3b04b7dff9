// The DDE module: one poke or execute to another program's DDE topic over
// the local link, then the success path, or the fail path when the exchange
// fails or the source does not answer within [HVconfig] DDEtimeout.
#include <hvdde/Dde.h>
#include <hvipc/Value.h>

#include "dispatch/modPaths.h"
#include "line/modRvReplace.h"
#include <engine/HvEngine.h>

#include "line/CallFlowSupport.h"

#include "line/LineContext.h"
#include "modules/BuiltInModules.h"

namespace engine {

void RunDdeModule(LineContext& c, std::int16_t hvmIdx) {
    const hvcommon::HvmRecord& m = c.e.scripts.Hvm(hvmIdx);
    c.ShowStatus("[" + m.Title + "] DDE ");
    try {
        std::string topic = m.strDdeLinkTopic, item = m.strDdeLinkItem, data = m.strDdeCommand;
        RvReplace(c, topic);
        RvReplace(c, item);
        RvReplace(c, data);
        // The time-out is kept in tenths of a second (30 to 300).
        const int timeoutMs = c.e.ini.iIni_HvConfig_DDEtimeout * 100;
        const std::size_t bar = topic.find('|');
        const std::string application = topic.substr(0, bar);
        const std::string topicName = bar == std::string::npos ? std::string() : topic.substr(bar + 1);
        hvdde::Conversation link;
        link.Connect(application, topicName, hvcommon::ProgramFolder(), timeoutMs);
        if (callflow::Same(m.strDdeType, "POKE")) {
            link.Poke(item, data, timeoutMs);
        } else if (!link.Execute(data, timeoutMs)) {
            throw hvipc::CallError(hvdde::kErrRefused, "Foreign application won't perform DDE method or operation");
        }
        link.Close();
    } catch (const hvipc::CallError& ex) {
        c.e.TraceLog(3, c.lineId, "DDE error " + std::to_string(ex.number) + ":" + ex.what());
        TakeSuccessFailPath(c, 0, "DdeFailPathNotFound");
        return;
    } catch (const std::exception& ex) {
        c.e.TraceLog(3, c.lineId, "DDE error " + callflow::ErrText(ex));
        TakeSuccessFailPath(c, 0, "DdeFailPathNotFound");
        return;
    }
    TakeSuccessFailPath(c, 1, "DdeSuccessPathNotFound");
}

ModuleType DdeModuleType() {
    return {.name = hvcommon::ModuleTypeName(hvcommon::ModuleKind::Dde),
            .frame = ModuleFrame::Immediate,
            .start = RunDdeModule};
}

} // namespace engine
