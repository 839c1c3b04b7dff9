#pragma once
// Answering a call: the decision whether an offered call is answered now,
// the reset of the line at a new call, the answer itself, and the start of
// the script once the call is connected.
#include <cstdint>
#include <string>

namespace engine {

class HvEngine;
struct LineContext;

// Asks the control to answer the offered call, once per call. "" when the
// answer was requested (or is pending already); "-2" when the control
// refused it: the refusal is logged and the pending mark cleared, so that
// the next ring asks again.
std::string AnswerCall(LineContext& c);

// Decides whether the offered call is answered now (guard times, working
// modes, rings counted against the rings before answer, caller ID on a
// digital line, a script on the line) and answers it or starts a script
// marked to start without answering. 0 answered, started or not yet time;
// -20 analog line in its after-idle guard time; -4 script running before the
// answer; -5 after-hang-up script running; -6 awaiting re-initialisation;
// -10 engine stopping or no script; -3 start without answer failed; -2 the
// answer failed; -9 run-time error.
std::int16_t AnswerTheCallIfAllowed(LineContext& c);

void ResetAtStartOfNewCall(LineContext& c);

// The call is connected: starts the line's script, or resumes the module
// that had the call answered while the script ran before the answer.
void StartHvsOrAnswerModule(LineContext& c);

// An outbound call was answered by a person or a fax: records the result,
// then plays the call's sound file or goes to its script ("script|module").
void OnCallAnswered_StartScript(LineContext& c, std::int32_t hDevice, std::int32_t callState, std::int32_t lParam2,
                                std::int32_t lParam3);

// True while the engine shuts down (the main window's caption reads
// "Exiting...").
bool EngineExiting(HvEngine& e);

} // namespace engine
