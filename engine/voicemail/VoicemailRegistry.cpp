#include "voicemail/VoicemailRegistry.h"

#include "line/CallFlowSupport.h"
#include "line/LineContext.h"
#include "voicemail/modVmHousekeeping.h"
#include "voicemail/modVmModules.h"

namespace engine {

namespace {

// A call whose target is the newest voicemail message enters the voicemail.
bool NewestMessageEntry(LineContext& c, std::string_view target, std::string_view, std::string& result) {
    if (!callflow::StartsWith(target, "NEWEST_VOICEMAIL_MESSAGE")) return false;
    result = VmEntryModuleForLine(c);
    return true;
}

bool VoicemailDestination(LineContext& c, std::string_view kind, std::string_view param, std::string& result) {
    result = RunVmModule(c, std::string(kind), std::string(param), "");
    return true;
}

} // namespace

void RegisterVoicemail(ModuleRegistry& r) {
    r.Register(SendEmailModuleType());
    r.AddTickHook(VmForwardActionTableTick);
    r.AddEntryHook(EntryPoint::ScriptStart, NewestMessageEntry);
    r.AddEntryHook(EntryPoint::GotoTarget, NewestMessageEntry);
    for (const char* kind : {"Voicemail Box", "Voicemail Box Menu", "Voicemail Retrieve"})
        r.AddDestinationKind(kind, VoicemailDestination);
}

} // namespace engine
