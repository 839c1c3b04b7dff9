// The Phone Message module: one row into the dial-out queue, an outbound call
// that plays a message and runs a script, with up to two further calls as its
// escalation; then the Success path (the Fail path when the row could not be
// queued and the module has one).
#include "dialout/DialListDb.h"
#include "dispatch/modPaths.h"
#include "line/CallFlowSupport.h"
#include <engine/HvEngine.h>

#include "dialout/DialoutRegistry.h"
#include "line/LineContext.h"

namespace engine {

namespace {

// Text for an element of the escalation entries: & < > as entities, so that
// a value can end no element and begin none.
std::string XmlText(const std::string& value) {
    std::string out;
    for (const char ch : value) {
        if (ch == '&')
            out += "&amp;";
        else if (ch == '<')
            out += "&lt;";
        else if (ch == '>')
            out += "&gt;";
        else
            out += ch;
    }
    return out;
}

void StartModule_PhoneMessage(LineContext& c, std::int16_t hvmIdx) {
    const auto& m = c.e.scripts.Hvm(hvmIdx);
    c.ShowStatus("[" + m.Title + "] Send Voice Message");
    const IvrDevState* dev = c.Device();
    const std::string queuedFrom = "[QueuedFrom]{" + (dev ? dev->strScriptLoaded : std::string()) + "}";
    // Each value is substituted on its own before the entries are built; the
    // finished texts are not substituted again.
    auto entry = [&](int d) -> std::string {
        if (m.sDialPhone[d].empty()) return "";
        auto el = [](const char* tag, const std::string& v) {
            return std::string("<") + tag + ">" + XmlText(v) + "</" + tag + ">";
        };
        const std::string script = c.Substitute(m.sDialScript[d]);
        return "<OutDialEntry>" + el("PhoneNumber", c.Substitute(m.sDialPhone[d])) +
            el("CallRetries", c.Substitute(m.sDialRetry[d])) + el("RetryDelay", c.Substitute(m.sDialDelay[d])) +
            el("AnnounceMessage", c.Substitute(m.sDialWelc[d])) + el("OnAnswer", script) +
            el("OnAnswerMachine", script) + el("RV", c.Substitute(m.sDialVariables[d]) + queuedFrom) +
            el("LineSelection", c.Substitute(m.sDialLineSelection[d])) + "</OutDialEntry>";
    };
    const std::string e1 = entry(1), e2 = entry(2);
    const std::string escalation = !e1.empty() && !e2.empty() ? e1 + "<Escalation>" + e2 + "</Escalation>" : e1 + e2;

    hvcommon::CallQueRow row;
    row.PhoneNumber = c.Substitute(m.sDialPhone[0]);
    row.ActivateTime = 0;
    row.DayTimeStart = 1;
    row.DayTimeStop = 2359;
    row.DaysCallAllowed = "MoTuWeThFrSaSu";
    row.LineSelection = c.Substitute(m.sDialLineSelection[0]);
    row.Priority = 1;
    row.AnnounceMessage = c.Substitute(m.sDialWelc[0]);
    row.Script = c.Substitute(m.sDialScript[0]);
    row.OnAnswerMachine = row.Script;
    row.RV = c.Substitute(m.sDialVariables[0]) + queuedFrom;
    row.AnswerTimeout = 60;
    row.Options = c.Substitute(m.sDialLineOptions[0]);
    row.EscalationCalls = escalation;
    std::string failed;
    if (row.PhoneNumber.empty()) {
        failed = "no number to call";
        c.e.TraceLogError(c.lineId, "Phone Message [" + m.Title + "]: " + failed);
    } else if (!QueueNumber(c.Substitute(m.sDialRetry[0]), row.CallRetriesLeft) ||
               !QueueNumber(c.Substitute(m.sDialDelay[0]), row.DelayBetweenRetries)) {
        failed = "the retries or the delay of the call is no number";
        c.e.TraceLogError(c.lineId, "Phone Message [" + m.Title + "]: " + failed);
    } else {
        failed = DialListDb_QueueCall(c.e, row);
    }
    // A call that was not queued takes the Fail path when there is one.
    TakeFailPathElseSuccess(c, !failed.empty(), "Send Voice Messag : Success path not defined");
}

} // namespace

ModuleType PhoneMessageModuleType() {
    return {.name = hvcommon::ModuleTypeName(hvcommon::ModuleKind::PhoneMessage),
            .frame = ModuleFrame::Immediate,
            .start = StartModule_PhoneMessage};
}

} // namespace engine
