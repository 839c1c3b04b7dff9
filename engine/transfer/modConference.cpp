/*
 * Handles the events of two linked lines while their call is up, with one handler for each line.
 * The outgoing leg's handler drops its own line when the far end goes; other events it passes to
 * the caller's handler that fits the caller's state, then to the default handling. The caller's
 * handler decides what happens: it parts the legs, chooses a path and leaves the module, at once
 * or after a take-back code is dialled. The legs find each other through iConferenceOtherLegLid,
 * which is read into a local before it is cleared.
 */
#include "transfer/modConference.h"

#include "dispatch/modDefaultHandlers.h"
#include "dispatch/modHangup.h"
#include "dispatch/modPaths.h"
#include "dispatch/modRunModule.h"
#include "dispatch/modTimers.h"
#include "line/CallFlowSupport.h"
#include "line/LineCodes.h"
#include "line/ProcGuard.h"
#include "line/modBusBridge.h"
#include "transfer/XferCommon.h"
#include "transfer/modDialAndConference.h"
#include "transfer/modHookFlashTransfer.h"
#include <engine/HvEngine.h>
#include <vbrt/Strings.h>
#include <zktel/DzkTel.h>

namespace engine {

using callflow::Find;
using callflow::N;

namespace {

// The other party has gone. On an outgoing leg the drop of an analog
// line's loop current is its called party's hang-up too (on the caller's
// line it is the caller's own, which its hang-up settings decide).
bool OtherPartyGone(const std::string& lowerName, bool outgoingLeg) {
    // Positions count from 1, so "> 0" means found. "outleg_disconnect" therefore matches too,
    // while "idle" must be the whole name. The name must already be in lower case.
    return Find(lowerName, "disconnect") > 0 || Find(lowerName, "busy") > 0 || lowerName == "idle" ||
        (outgoingLeg && callflow::StartsWith(lowerName, "de_lcof"));
}

// The outgoing leg is let go: the bridge down on the bus, the two lines no
// longer linked (neither may reach the other once it has moved on), and
// the leg hung up.
void EndOutgoingLeg(LineContext& c, std::int32_t out, const char* traceReset, const char* reason) {
    c.e.TraceLog(5, c.lineId, traceReset);
    c.Unbridge(reason);
    // The other leg's link is cleared only while it still names this line, so a link it has since
    // made with another line survives. A leg that reported its own end has already set it to -1.
    if (c.e.lineState[out].iConferenceOtherLegLid == c.lineId) c.e.lineState[out].iConferenceOtherLegLid = -1;
    c.line.iConferenceOtherLegLid = -1;
    HangupCall(c.e, out, reason);
}

// The module is left by its path words once the take-back code has been
// dialled; a dial-and-conference made no PBX transfer, so none is dialled
// into the caller's own line and the module is left at once.
void TakeBackOrLeave(LineContext& c, std::int16_t type) {
    if (IsDialAndConference(type)) {
        c.e.TraceLog(2, c.lineId, "      LsXfer_8_WaitEndCall going down appropriate path");
        XferGoDownSpecifiedPath(c, c.line.iHvmIdx);
    } else {
        Xfer_DialCmdCode_RetreiveOriginalCall(c);
    }
}

} // namespace

void LsXfer_8_WaitEndCall_OutLeg(LineContext& c, const LineEvent& ev) {
    ProcGuard g("LsXfer_8_WaitEndCall_OutLeg");
    bool done = false;
    // An error is logged and the next step runs.
    auto step = [&](auto&& body) {
        // A step sets done before it does its work, so one that fails halfway is logged and still
        // keeps later steps from handling the same event again.
        if (done) return;
        g.Run(body, [&](const std::string& err) {
            c.e.TraceLogError(c.lineId, "eh_" + g.Name() + " line=" + g.LineText() + ", err=" + err);
        });
    };
    // Read before the steps run: the hang-up step clears this line's link and then still needs the
    // caller's number.
    const std::int32_t caller = LinkedLeg(c.e, c.line, c.lineId);
    const std::string name = vbrt::LCase(ev.name);
    step([&] {
        g.At();
        c.e.TraceLog(3, c.lineId,
                     "      LsXfer_8_WaitEndCall_OutLeg : " + N(ev.code) + "(), [" + ev.name + "], " +
                         EventParams(ev).substr(1));
    });
    step([&] {
        g.At();
        if (!OtherPartyGone(name, true)) return;
        done = true;
        c.e.TraceLog(5, c.lineId, "      hanging up this line as event is of disconnect or busy or idle type");
        c.line.iConferenceOtherLegLid = -1;
        c.e.zkTel1->LineDrop(c.lineId, 0, 0, "", "");
        if (caller > 0) {
            LineContext in(c.e, c.e.lineState[caller], caller);
            // The caller is told "remote_hangup" whatever the event was, because its own handler
            // does not count a name such as "de_lcof" as the other party's end.
            LsXfer_8_WaitEndCall_InLeg(in, EventFor(caller, ev.code, "remote_hangup", &ev));
        }
    });
    step([&] {
        g.At();
        if (name != "remote_hangup") return;
        done = true;
        c.e.TraceLog(5, c.lineId, "      hanging up this line as event is remote_hangup");
        c.line.iConferenceOtherLegLid = -1;
        c.e.zkTel1->LineDrop(c.lineId, 0, 0, "", "");
    });
    step([&] {
        g.At();
        // With no caller linked the event stops here, and default handling is skipped too.
        if (caller < 1) {
            done = true;
            return;
        }
        LineContext in(c.e, c.e.lineState[caller], caller);
        const LineEvent passed = EventFor(caller, ev.code, name, &ev);
        // In any other state the caller is not told. Since done stays false, this leg's default
        // handling follows either way.
        if (in.line.iState == st::XFER_8_WAIT_END_CALL_IN_LEG)
            LsXfer_8_WaitEndCall_InLeg(in, passed);
        else if (in.line.iState == st::XFER_6_DC_WAIT_OUTCOME_IN_LEG)
            LsXfer_6_dc_WaitOutcomeOutgoingCall_InLeg(in, passed);
    });
    step([&] {
        g.At();
        LsDefaultHandlers(c, ev);
    });
}

// One guarded run covers the whole handler, so an error skips everything after it, unlike the
// outgoing leg's separate steps. The order of the tests decides which wins when an event fits two:
// a path for the event's name, for example, is tried before the key and timer tests.
void LsXfer_8_WaitEndCall_InLeg(LineContext& c, const LineEvent& ev) {
    ProcGuard g("LsXfer_8_WaitEndCall_InLeg");
    g.Run(
        [&] {
            const std::string name = vbrt::LCase(ev.name);
            c.e.TraceLog(3, c.lineId,
                         "      LsXfer_8_WaitEndCall_InLeg : " + N(ev.code) + "(" +
                             EventCodeName(static_cast<std::int16_t>(ev.code)) + ")," + ev.name + EventParams(ev) +
                             " (iModuleIdx=" + N(c.line.iHvmIdx) + ")");
            if (IsUnawaitedCallProgress(c, ev)) return;
            const std::int16_t type = XferTypeOf(c.e, c.line);
            const std::int32_t out = NamedLeg(c.line);
            std::string scriptWord, moduleWord;
            bool leaving = false; // the take-back code is dialled (or the module left) once
            g.At();
            if (OtherPartyGone(name, false) || name == "remote_hangup") {
                // These types neither hang up the outgoing leg nor look for a path here. The words
                // are stored and the take-back code is dialled; the module is left later by those
                // words.
                if (type == XT_HOOK_MONITORED || type == XT_HOOK_ANNOUNCED || type == XT_3WAY_MONITORED ||
                    type == XT_3WAY_ANNOUNCED) {
                    SetPathWords(c.line, ev.name, "", "", -1);
                    Xfer_DialCmdCode_RetreiveOriginalCall(c);
                    leaving = true;
                } else {
                    // The leg is let go before the path lookup, so it is released even when no
                    // path matches and the caller is hung up.
                    if (out >= 1)
                        EndOutgoingLeg(c, out, "      TsReset call in LsXfer_8_WaitEndCall_InLeg line 120",
                                       "LsXfer_8_WaitEndCall_InLeg line 190");
                    else
                        c.e.TraceLog(5, c.lineId, "      TsReset not called in LsXfer_8_WaitEndCall_InLeg line 190");
                    if (!PathForWord(c, ev.name, scriptWord, moduleWord)) {
                        c.Hangup("LsXfer_8_WaitEndCall_InLeg No_Path_Matched");
                        return;
                    }
                    SetPathWords(c.line, ev.name, "", "", -1);
                    TakeBackOrLeave(c, type);
                    leaving = true;
                }
            }
            g.At();
            if (!leaving && ev.name.size() > 1 && PathForWord(c, ev.name, scriptWord, moduleWord)) {
                SetPathWords(c.line, ev.name, "", "", -1);
                TakeBackOrLeave(c, type);
                return;
            }
            if (leaving) return;
            g.At();
            if (ev::IsKey(ev.code)) {
                const std::string key(1, static_cast<char>(ev.code));
                if (FindNextHvm_Key(c, static_cast<std::int16_t>(ev.code), scriptWord, moduleWord) > 0) {
                    SetPathWords(c.line, ev.name, "", "", -1);
                    if (IsDialAndConference(type))
                        c.e.TraceLog(3, c.lineId, "      not disconnecting 2nd DialAndConf leg by default");
                    else
                        Xfer_DialCmdCode_RetreiveOriginalCall(c);
                    return;
                }
                // Reached only when no path claims the key. "*" then hangs up, while another key,
                // such as "5", runs on to the default handlers.
                if (key == "*") {
                    c.Hangup("* pressed");
                    return;
                }
            }
            g.At();
            // A blind call on a digital line that is not ISDN arms this timer on the outgoing leg,
            // whose handler passes the event here. With the default setting of 3, the legs are
            // bridged three seconds later. There is no return, so default handling follows.
            if (ev.code == ev::TIMEOUT_BRIDGEAFTERDIALING) {
                if (out >= 1) {
                    TwoCalls_Bridge(c.e, c.lineId, out);
                    RunSuccessFailPath(c, true);
                } else {
                    c.e.TraceLog(4, c.lineId, "dlgc  EV_TIMEOUT_BRIDGEAFTERDIALING when iConferenceOtherLegLid < 0");
                }
            }
            g.At();
            // A dial-and-conference parts the legs before the timeout path runs, so the outgoing
            // leg does not stay up behind the next module.
            if (ev.code == ev::TIMEOUT_GOTOMODULE) {
                if (IsDialAndConference(type)) {
                    if (out >= 1)
                        EndOutgoingLeg(c, out, "      TsReset call in LsXfer_8_WaitEndCall_InLeg line 560",
                                       "LsXfer_8_WaitEndCall_InLeg line 640");
                    else
                        c.e.TraceLog(5, c.lineId, "      TsReset not called in LsXfer_8_WaitEndCall_InLeg line 640");
                    const std::int16_t next = FindNextHvm_Timeout(c, scriptWord, moduleWord);
                    if (next > 0) RunModule(c, next, scriptWord, moduleWord);
                } else {
                    SetPathWords(c.line, "timeout", "", "", -1);
                    c.line.iState = st::XFER_5B;
                    Xfer_DialCmdCode_RetreiveOriginalCall(c);
                }
                return;
            }
            g.At();
            // Second half of a take-back: an earlier event stored the path words and started the
            // dialling, and the module is left by those words now that it has ended.
            if (name == "tdx_dial" || ev.code == ev::TAPI_GENERATE) {
                c.e.TraceLog(2, c.lineId, "      LsXfer_8_WaitEndCall going down appropriate path");
                XferGoDownSpecifiedPath(c, c.line.iHvmIdx);
                return;
            }
            g.At();
            LsDefaultHandlers(c, ev);
        },
        [&](const std::string& err) {
            c.e.TraceLogError(c.lineId, "EH_" + g.Name() + " line=" + g.LineText() + ", err=" + err);
        });
}

} // namespace engine
