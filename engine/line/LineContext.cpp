/*
 * Forwards what the call flow does to a line either to the line floor's procedures, which get the
 * whole context or its engine and line id, or to the dispatcher's entries in the registry, which
 * are null until SetCallFlow has run, so that must come before the first event, hang-up or timer
 * call.
 */
#include "line/LineContext.h"

#include "line/LineCall.h"
#include "line/LineMedia.h"
#include "line/ModuleRegistry.h"
#include "line/modBusBridge.h"
#include "line/modResultVars.h"
#include "line/modRvReplace.h"

namespace engine {

void LineContext::Play(const std::string& list) { PlaySoundStart(*this, list); }
void LineContext::StopPlay() { PlaySoundStop(*this); }
void LineContext::StopRecord() { RecSoundStop(*this); }
bool LineContext::Unbridge(const std::string& why) { return TwoCalls_Unbridge(e, lineId, why); }
void LineContext::ShowStatus(const std::string& text) { SetLineStateDisplay(*this, text); }

// RvReplace edits the by-value copy in place, so the caller's string keeps its tokens.
std::string LineContext::Substitute(std::string text) {
    RvReplace(*this, text);
    return text;
}

void LineContext::StoreResult(const std::string& name, const std::string& value) { AppendRV(*this, name, value); }
void LineContext::Raise(std::int32_t code, const std::string& name) { e.modules().Flow().raise(e, lineId, code, name); }
void LineContext::Hangup(const std::string& cause) { e.modules().Flow().hangup(e, lineId, cause); }
void LineContext::SetTimer(float seconds, std::int16_t eventCode) {
    e.modules().Flow().setTimer(e, lineId, seconds, eventCode);
}
void LineContext::ClearTimer() { e.modules().Flow().clearTimer(e, lineId); }

} // namespace engine
