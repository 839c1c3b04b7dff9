#include <engine/HvEngine.h>

#include <QCoreApplication>

#include <chrono>
#include <stdexcept>
#include <thread>

#include <engine/CommandLink.h>
#include <engine/zkTel1Events.h>
#include <hvcommon/CRegistry.h>
#include <hvcommon/HvEvents.h>
#include <hvdb/Dao.h>
#include <hvtts/ReduVoda.h>
#include <vbscript/ScriptControl.h>
#include <zktel/DzkTel.h>

#include "dialout/DialListDb.h"
#include "line/ModuleRegistry.h"
#include "links/modCtiLink.h"
#include "links/modPbxCti.h"
#include "links/modScriptSerial.h"
#include "links/modStatusLink.h"
#include "voicemail/VmailLib.h"

namespace engine {

void RegisterEngineCallFlow(ModuleRegistry& r) {
    // In floor order: the dispatcher, the modules, the subsystems, the links.
    RegisterLineStates(r);
    RegisterBuiltInModules(r);
    RegisterDialout(r);
    RegisterVoicemail(r);
    RegisterTransfer(r);
    RegisterStartup(r);
    RegisterLinks(r);
}

HvEngine::HvEngine(std::unique_ptr<zktel::DzkTel> zkTel, std::unique_ptr<hvtts::ReduVoda> tts)
    : dbEngine(std::make_unique<hvdb::DBEngine>()), zkTel1(std::move(zkTel)), ReduVoda1(std::move(tts)),
      modules_(std::make_unique<ModuleRegistry>()), events_(std::make_unique<zkTel1Events>(*this)) {
    RegisterEngineCallFlow(*modules_);
    if (!ReduVoda1) throw std::invalid_argument("HvEngine needs a speech control");
    if (!zkTel1) throw std::invalid_argument("HvEngine needs a telephony control");
    zkTel1->SetListener(events_.get());
    ReduVoda1->SetGenerateEndListener([this](std::int32_t, std::int32_t lineId, const std::string&, std::int32_t,
                                             const std::string&) { events_->TtsGenerateEnd(lineId); });
    sleepMs = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    createWorkspace = [this](const std::string& name, const std::string& user, const std::string& password, int type) {
        return std::make_unique<hvdb::Workspace>(dbEngine->CreateWorkspace(name, user, password, type));
    };
    endProcess = [](int code) {
        if (QCoreApplication::instance()) QCoreApplication::exit(code);
    };
    // While a spreadsheet query runs in its reader's child, the other lines'
    // events, the timers and the links go on.
    hvdb::SetWaitHook([] { hvcommon::DoEvents(); });
}

HvEngine::~HvEngine() {
    hvdb::SetWaitHook(nullptr);
    // The outside links close their ports and sockets while the engine they
    // report to is whole.
    ctiLink.reset();
    statusLink.reset();
    pbxCti.reset();
    scriptSerial.reset();
    commandLinkService.reset();
    SourceOfAllEvents.reset();
    // The controls go first, while their listener still exists; neither may
    // call it any more.
    zkTel1->SetListener(nullptr);
    ReduVoda1->SetGenerateEndListener(nullptr);
    zkTel1.reset();
    ReduVoda1.reset();
}

void HvEngine::EndProcess(int exitCode) {
    ending_ = true;
    exitCode_ = exitCode;
    if (endProcess) endProcess(exitCode);
}

LineState* HvEngine::Line(std::int32_t lineId) {
    if (lineId < 0 || lineId > kMaxLineId) return nullptr;
    return &lineState[lineId];
}

} // namespace engine
