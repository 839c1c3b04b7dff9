#include "dialout/DialoutRegistry.h"

#include "dialout/modDialoutResults.h"
#include "dialout/modDialoutStates.h"
#include "dialout/modPager.h"
#include "line/LineContext.h"

namespace engine {

namespace {

void RecordDialResult(LineContext& c, const std::string& code) { MoveToFile_LineStateDialout(c, code); }

// An answered pager call sends its message instead of starting a script.
bool PagerCallAnswered(LineContext& c, std::string_view target, std::string_view, std::string&) {
    if (target == "DIAL_PAGER_NUMERIC") {
        SendPagerNumericMessage(c);
        return true;
    }
    if (target == "DIAL_PAGER_PET") {
        SendPagerPetMessage(c);
        return true;
    }
    return false;
}

} // namespace

void RegisterDialout(ModuleRegistry& r) {
    r.Register(PhoneMessageModuleType());
    r.Register(PagerMessageModuleType());
    RegisterDialoutStates(r);
    r.AddFailedDialHook(DialoutProcessFailedDial);
    r.AddDialResultHook(RecordDialResult);
    r.AddEntryHook(EntryPoint::AnsweredDialout, PagerCallAnswered);
}

} // namespace engine
