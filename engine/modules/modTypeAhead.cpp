/*
 * Uses up keys that a caller pressed before the module that wants them was ready. One function
 * serves a module that waits for a single key, the other a module that collects a number; both
 * take keys from the front of the line's type-ahead buffer and may run the next module themselves.
 * Keys are cut from the buffer before that module runs, so what remains is there for it to use. A
 * result of 0 means that no path was taken and the module should go on waiting.
 */
#include "modules/modTypeAhead.h"
#include "line/ProcGuard.h"

#include <cmath>
#include <exception>

#include "dispatch/modHangup.h"
#include "dispatch/modPaths.h"
#include "dispatch/modRunModule.h"
#include "dispatch/modTimers.h"
#include "line/modResultVars.h"
#include "line/modRvReplace.h"
#include <engine/HvEngine.h>
#include <vbrt/Convert.h>

#include "line/CallFlowSupport.h"
#include "line/LineContext.h"

namespace engine {

namespace {

// Takes the oldest key off the buffer; the buffer keeps at most 100 keys after it.
char TakeKey(std::string& buffer) {
    // The buffer must not be empty, as substr(1) would throw; both callers test for that first.
    const char key = buffer[0];
    buffer = buffer.substr(1, 100);
    return key;
}

// Reads the leading number as Val does and rounds halves to the even neighbour: "2.5" gives 2 and
// "3.5" gives 4. Text without a number gives 0. A value outside 16 bits, such as 40000, raises the
// overflow error.
std::int16_t ToInt16(const std::string& text) {
    const double v = vbrt::roundHalfEven(vbrt::Val(text));
    if (!std::isfinite(v) || v < -32768 || v > 32767) throw vbrt::VbError(vbrt::errOverflow);
    return static_cast<std::int16_t>(v);
}

} // namespace

std::int16_t ActOnDtmfReceivedInTransition(LineContext& c) {
    if (c.line.strTypeAheadDtmf.empty()) return 0;
    c.e.TraceLog(5, c.lineId, "      ActOnDtmfReceivedInTransition (single) dtmf=[" + c.line.strTypeAheadDtmf + "]");
    while (!c.line.strTypeAheadDtmf.empty()) {
        // Taken off before the path is tried, since the next module may start inside
        // GoDownCodePath and must not find this key again.
        const char key = TakeKey(c.line.strTypeAheadDtmf);
        // The cast keeps a character above 127 from becoming a negative code.
        const std::int16_t r = GoDownCodePath(c, static_cast<unsigned char>(key));
        if (r > 0) return r; // keys without a path are dropped
    }
    return 0;
}

// Plays the buffered keys through the number module's rules. The result is the index of the module
// that was run, one of the two hang-up codes, or 0 when the keys ran out with the number still
// open.
std::int16_t ActOnDtmfReceivedInTransitionState_GetNbrsModule(LineContext& c) {
    std::int16_t result = 0;
    ProcGuard g("ActOnDtmfReceivedInTransitionState_GetNbrsModule");
    return g.Run(
        [&]() -> std::int16_t {
            const auto& m = c.e.scripts.Hvm(c.line.iHvmIdx);
            const std::string title = m.Title;
            // Copies, because RvReplace changes its text in place and the module's record must
            // keep its variables.
            std::string minText = m.GetNbrLen_Min, maxText = m.GetNbrLen_Max;
            RvReplace(c, minText);
            RvReplace(c, maxText);
            g.At();
            // A reference to the line's own field, so each cut below is what the next module sees.
            std::string& buffer = c.line.strTypeAheadDtmf;
            if (buffer.empty()) {
                c.line.strEnteredNumber.clear();
                return 0;
            }
            g.At();
            c.e.TraceLog(5, c.lineId, "      ActOnDtmfReceivedInTransition (getnbrs) dtmf=[" + buffer + "]");
            const std::int16_t maxLen = ToInt16(maxText);
            std::string scriptWord, moduleWord;
            // Returns the index of the path, not RunModule's answer, so the caller can tell that a
            // module was run.
            const auto run = [&](std::int16_t r) {
                RunModule(c, r, scriptWord, moduleWord);
                return r;
            };
            g.At();
            // With an enforced length the number is complete as soon as enough keys are there.
            // With a maximum of 4 and "12345#" buffered, "1234" is entered and "5#" stays. A
            // maximum of 0 or less turns this off and leaves the end to the loop below.
            if ((m.GetNbrLenEnforce == 1 || m.GetNbrLenEnforce == 2) && maxLen > 0 &&
                buffer.size() >= static_cast<std::size_t>(maxLen)) {
                c.line.strEnteredNumber = buffer.substr(0, static_cast<std::size_t>(maxLen));
                AppendRV(c, title, c.line.strEnteredNumber);
                buffer = buffer.substr(static_cast<std::size_t>(maxLen));
                // A path for exactly this number goes before the general success path; with
                // neither, the call ends.
                std::int16_t r = FindNextHvm_TriggerString(c, c.line.strEnteredNumber, scriptWord, moduleWord);
                if (r > 0) return result = run(r);
                r = FindNextHvm_SuccessFail(c, 1, scriptWord, moduleWord);
                if (r > 0) return result = run(r);
                HangupCall(c, "ActOnDtmfReceivedInTransitionState_GetNbrsModule: no fail path max len");
                return result = kTypeAheadHungUp;
            }
            g.At();
            c.line.strEnteredNumber.clear();
            // Replays the keys one at a time as if they were pressed now. From "12#7", 1 and 2 are
            // collected, # ends the number "12", and 7 stays buffered.
            while (!buffer.empty()) {
                const char key = TakeKey(buffer);
                // A path set for "*" comes first; without one the key ends the number just as "#"
                // does.
                if (key == '*') {
                    const std::int16_t r = FindNextHvm_TriggerString(c, "*", scriptWord, moduleWord);
                    if (r > 0) {
                        AppendRV(c, title, c.line.strEnteredNumber);
                        AppendRV_NotSavedOnly(c, title + "_PathTaken", "*");
                        return result = run(r);
                    }
                }
                if (key == '*' || key == '#') {
                    g.At();
                    TimerClear(c.e, c.lineId, false);
                    AppendRV(c, title, c.line.strEnteredNumber);
                    // Ending without a digit is the fail case, and it has its own hang-up code
                    // when there is no fail path.
                    if (c.line.strEnteredNumber.empty()) {
                        AppendRV_NotSavedOnly(c, title + "_PathTaken", "fail");
                        const std::int16_t r = FindNextHvm_SuccessFail(c, 0, scriptWord, moduleWord);
                        if (r > 0) return result = run(r);
                        HangupCall(c, "trans state handler - get nbrs module");
                        return result = kTypeAheadHungUpNoFailPath;
                    }
                    std::int16_t r = FindNextHvm_TriggerString(c, c.line.strEnteredNumber, scriptWord, moduleWord);
                    if (r > 0) {
                        AppendRV_NotSavedOnly(c, title + "_PathTaken", c.line.strEnteredNumber);
                        return result = run(r);
                    }
                    r = FindNextHvm_SuccessFail(c, 1, scriptWord, moduleWord);
                    if (r > 0) {
                        AppendRV_NotSavedOnly(c, title + "_PathTaken", "success");
                        return result = run(r);
                    }
                    HangupCall(c, "ActOnDtmfReceivedInTransitionState_GetNbrsModule: no fail path # pressed");
                    return result = kTypeAheadHungUp;
                }
                g.At();
                c.line.strEnteredNumber += key;
                // Tested after each digit, so the shortest match wins: with paths for "1" and
                // "12", the key 1 already leaves and the 2 stays in the buffer.
                const std::int16_t r = FindNextHvm_TriggerString(c, c.line.strEnteredNumber, scriptWord, moduleWord);
                if (r > 0) {
                    AppendRV(c, title, c.line.strEnteredNumber);
                    return result = run(r);
                }
                g.At();
            }
            g.At();
            c.e.TraceLog(5, c.lineId,
                         "      ActOnDtmfReceivedInTransition (GetNbrs) strCaptured=[" + c.line.strEnteredNumber + "]");
            // The buffer is used up and no path matched. The digits so far stay in
            // strEnteredNumber, so the entry can go on from there.
            return result;
        },
        [&](const std::string& err) -> std::int16_t {
            // A line id out of range is logged under 0, so that the report itself does not fail.
            c.e.TraceLogError(c.lineId >= 0 && c.lineId <= kMaxLineId ? c.lineId : 0,
                              "ActOnDtmfReceivedInTransitionState_GetNbrsModule line=" + g.LineText() + ", " + err +
                                  ":ActOnDtmfReceivedInTransitionState_GetNbrsModule");
            HangupCall(c, "ActOnDtmfReceivedInTransitionState_GetNbrsModule Error @ line " + g.LineText());
            return result;
        });
}

} // namespace engine
