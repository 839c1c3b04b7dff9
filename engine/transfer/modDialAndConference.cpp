#include "transfer/modDialAndConference.h"

#include <fstream>

#include "dialout/modDialoutResults.h"
#include "dialout/srLibDialout.h"
#include "dispatch/modDefaultHandlers.h"
#include "dispatch/modHangup.h"
#include "dispatch/modPaths.h"
#include "dispatch/modRunModule.h"
#include "dispatch/modTimeoutPaths.h"
#include "dispatch/modTimers.h"
#include "line/CallFlowSupport.h"
#include "line/LineCall.h"
#include "line/LineCodes.h"
#include "line/LineMedia.h"
#include "line/ProcGuard.h"
#include "line/modBusBridge.h"
#include "line/modRvReplace.h"
#include "modules/modPlay.h"
#include "transfer/XferCommon.h"
#include "transfer/modAnnouncedTransfer.h"
#include <engine/HvEngine.h>
#include <hvcommon/HvPaths.h>
#include <vbrt/Convert.h>
#include <vbrt/Strings.h>
#include <zktel/DzkTel.h>

namespace engine {

using callflow::Find;
using callflow::N;
using callflow::Same;

namespace {

const char* CallTypeName(std::int16_t type) {
    switch (type) {
    case XT_DC_BLIND: return "xt_dc_blind";
    case XT_DC_MONITORED: return "xt_dc_monitored";
    case XT_DC_ANNOUNCED: return "xt_dc_announced";
    default: return "xt_dc_unknown";
    }
}

// The caller id the outgoing leg sends, by its channel's CallerIdToSend.
std::string CallerIdToSend(LineContext& c, const LineState& leg, const std::string& options) {
    const std::string setting = c.e.ivrDevState[leg.iIvrDev - 1].strCallerIdToSend;
    std::string id;
    if (setting.empty() || Find(setting, "forward") > 0 || Find(setting, "relay") > 0)
        id = TextBetween(options, "<CallerId>", "</CallerId>");
    else if (!Same(setting, "none"))
        id = setting;
    RvReplace(c, id);
    return id;
}

// "OnHold.wav" in the folder of the caller's script, played to the caller.
void PlayOnHoldWhenThere(LineContext& c) {
    if (c.line.iHvsIdx < 1) return;
    const std::string file = c.e.scripts.Hvs(c.line.iHvsIdx).sFolder + "OnHold.wav";
    if (callflow::IsFile(file)) PlaySoundStart(c, file);
}

// A control answer counts as a refusal when it holds "error", is negative,
// or says the line took an arriving call instead (the line is not ours).
bool Refused(const std::string& result) {
    if (Find(result, "error") > 0 || Find(result, "Inbound call arriving") > 0) return true;
    return vbrt::Val(result) < 0;
}

std::string LowerName(const LineEvent& ev) { return vbrt::LCase(ev.name); }

// The answered outgoing leg starts its message to the called party (the
// announcement, or a monitored transfer's signal message): the leg counts
// as in a call, shows the status text and enters the announcing state with
// the event that starts its play. `what` goes to the caller's line's trace.
void StartOutLegMessage(LineContext& c, std::int32_t out, const char* what, const char* status,
                        const LineEvent& start) {
    LineState& leg = c.e.lineState[out];
    c.e.TraceLog(5, c.lineId, what);
    if (leg.hCall == 0) {
        c.e.TraceLog(5, c.lineId, "      set hCall on OutLeg to non-zero");
        leg.hCall = 1;
    }
    SetLineStateDisplay(c.e, out, status);
    leg.iState = st::XFER_4_PLAY_ANN_DC_OUT_LEG;
    LineContext o(c.e, leg, out);
    LsXfer_4_PlayAnn_DC_OutLeg(o, start);
}

} // namespace

BridgeWhen BridgeCallsWhen(std::int16_t value) {
    switch (value) {
    case 0: return {"CONNECT_IMMEDIATELY", "Immediately after dialing."};
    case 1: return {"DX_OPTDIS", "After dialing. Ignore disconnet tones. (DX_OPTDIS)"};
    case 2: return {"DX_OPTNOCON", "After dialing. Listen for disconnect tones. (DX_OPTNOCON)"};
    case 3: return {"DX_PVDENABLE", "Voice is detected. Ignore disconnet tones. (DX_PVDENABLE)"};
    case 4: return {"DX_PVDOPTNOCON", "Voice is detected. Listen for disconnect tones. (DX_PVDOPTNOCON)"};
    case 5: return {"DX_PAMDENABLE", "Voice or Answering Machine is detected. Ignore disconnet tones. (DX_PAMDENABLE)"};
    case 6:
        return {"DX_PAMDOPTEN", "Voice or Answering Machine is detected. Listen for disconnect tones. (DX_PAMDOPTEN)"};
    default: return {"CONNECT_IMMEDIATELY", ""};
    }
}

std::string SecondLegLineList(const std::string& field) {
    if (!callflow::IsFile(field)) return field;
    std::ifstream in(hvcommon::ToFsPath(field));
    std::string list, row;
    while (std::getline(in, row)) list += "<LineId>" + vbrt::Trim(vbrt::Replace(row, "\r", "")) + "</LineId>";
    return list;
}

namespace {

// The second leg of a dial-and-conference transfer, placed from the caller's
// line in named steps. A step run through Step that fails is logged and
// skipped; the next one runs.
struct SecondLegCall {
    LineContext& c;
    const std::string& destination;
    ProcGuard g{"XferDialAndConference"};
    HvEngine& e = c.e;
    const std::int32_t caller = c.lineId;
    const hvcommon::ScriptStore::Module& m = e.scripts.Hvm(c.line.iHvmIdx);
    std::int16_t module = c.line.iHvmIdx;
    const std::int16_t type = m.iXferType;
    std::int32_t out = -1;
    BridgeWhen when{};

    SecondLegCall(LineContext& context, const std::string& dest) : c(context), destination(dest) {}

    template <typename Body>
    void Step(Body&& body) {
        g.Run(body, [&](const std::string& err) {
            e.TraceLogError(caller, "in " + g.Name() + " Module ScriptRuns on line " + g.LineText() + ", " + err);
        });
    }

    // A free line for the second leg from the module's line list; false (the
    // Fail path taken, or the call hung up) when there is none.
    bool FindFreeLine() {
        std::string lineList;
        Step([&] { g.At(), lineList = LineIdListToTags(SecondLegLineList(m.sXfer2ndLegLinesListFile)); });
        out = DialoutFindFreeLine(c, lineList);
        if (out < 0) {
            e.TraceLog(2, caller, "Could not find free line to place outgoing call.");
            if (!RunSuccessFailPath(c, false)) HangupCall(c, "No free line for 2nd leg of call");
            return false;
        }
        e.TraceLog(6, caller,
                   "dial  found free dev=" + N(e.lineState[out].iIvrDev) + " (LineId=" + N(out) +
                       ") in XferDialAndConference");
        return true;
    }

    // The caller hears the on-hold sound; the dialled number is noted and the
    // leg shows what it dials and how it will be bridged.
    void PrepareLegs() {
        LineState& leg = e.lineState[out];
        Step([&] {
            g.At();
            if (!m.strPlayFile[2].empty()) {
                e.TraceLog(2, caller, "      play on-hold sound file");
                PrepareAndPlayWavAndTts(c, module, 2, true, "");
            } else {
                e.TraceLog(2, caller, "      no on-hold file specified to play");
            }
        });
        Step([&] { g.At(), DialoutDialedFileAppend(e, destination); });
        leg.lCallState = 16;
        when = BridgeCallsWhen(m.iXferBridgeCallsWhen);
        Step([&] {
            g.At();
            SetLineStateDisplay(e, out,
                                "dialing " + destination + "   (for conference with " +
                                    e.ivrDevState[c.line.iIvrDev - 1].strDlgcDevName_NetworkResource + ") " +
                                    "iXferBridgeCallsWhen=" + N(m.iXferBridgeCallsWhen) +
                                    ", sCallProgressOption=" + when.option + " (" + when.description + ")");
        });
        if (type == XT_DC_BLIND) {
            e.TraceLog(5, caller, "      setting CONNECT_IMMEDIATELY as iXferType = XT_DC_BLIND");
            when = {"CONNECT_IMMEDIATELY", "Immediately after dialing."};
        }
        leg.sCallProgressOption = when.option;
        leg.strDialoutReceivedDtmfsAfterDialing.clear();
        leg.iSignalMsgPlaying = 0;
        c.line.iSignalMsgPlaying = 0;
    }

    // Places the call; false (the attempt failed, the leg released, the
    // caller hung up) when the control refuses it. Placed, the legs name
    // each other.
    bool PlaceCall(const std::string& callerId) {
        LineState& leg = e.lineState[out];
        g.At();
        const std::string result =
            e.zkTel1->LineMakeCall(out, 0, destination, when.option, 60, 0, 0, callerId,
                                   std::string("<calltype>") + CallTypeName(type) + "</calltype>");
        e.TraceLog(3, out,
                   "      lineMakeCall(" + destination + "," + when.option + ") (in XferDialAndConference) => " +
                       result);
        if (type != XT_DC_BLIND)
            e.TraceLog(3, out, "      call progress option selected: " + std::string(when.description));
        if (Refused(result)) {
            DialoutProcessFailedDial(c, "Uncontactable_Error", "XferDialAndConference");
            // The line the call was to be placed on is free again at once.
            DialoutReleaseLine(leg);
            e.TraceLog(3, out, "      2nd leg released: the call was not placed");
            HangupCall(c, "xferdialandconf 830");
            return false;
        }
        c.line.iConferenceOtherLegLid = static_cast<std::int16_t>(out);
        leg.iConferenceOtherLegLid = static_cast<std::int16_t>(caller);
        return true;
    }

    // The legs' states while the outcome is awaited; a blind transfer on a
    // digital line bridges at once (ISDN) or a little later. Sets bridgeLater;
    // false when the Success path already ran.
    bool AwaitOutcome(bool& bridgeLater) {
        LineState& leg = e.lineState[out];
        const bool dti = Find(e.ivrDevState[leg.iIvrDev - 1].strDlgcDevName_NetworkResource, "dti") > 0;
        bridgeLater = false;
        if (type == XT_DC_BLIND && dti) {
            c.line.iState = st::XFER_8_WAIT_END_CALL_IN_LEG;
            leg.iState = st::XFER_8_WAIT_END_CALL_OUT_LEG;
            e.TraceLog(5, caller, "dial  2nd leg on dti and iXferType = XT_DC_BLIND");
            const std::string protocol = e.ivrDevState[leg.iIvrDev - 1].strProtocol;
            if (!Same(protocol, "ISDN")) {
                e.TraceLog(7, out, "      wait before bridge as sCommsProtocol=[" + protocol + "]");
                Step([&] { g.At(), PlayOnHoldWhenThere(c); });
                bridgeLater = true;
            } else {
                TwoCalls_Bridge(e, caller, out);
                if (RunSuccessFailPath(c, true)) return false;
            }
        } else {
            c.line.iState = st::XFER_6_DC_WAIT_OUTCOME_IN_LEG;
            leg.iState = st::XFER_6_DC_WAIT_OUTCOME_OUT_LEG;
            Step([&] { g.At(), PlayOnHoldWhenThere(c); });
        }
        return true;
    }

    // The time limits, armed after the sounds (a play clears its line's timer).
    void ArmTimeLimits(bool bridgeLater) {
        g.At();
        if (type == XT_DC_BLIND) {
            e.TraceLog(3, caller, "      blind DC transfer (" + N(type) + ")");
            if (ArmTimeoutPathTimer(c, ev::TIMEOUT_GOTOMODULE, 1) < 0) {
                const std::int32_t seconds =
                    e.settings.GetIniInt_WithDefault("PBX", "DialAndConf_MaxTalkTime_Default", 3600);
                e.TraceLog(3, out, "      using hv.ini [PBX] DialAndConf_MaxTalkTime_Default=" + N(seconds));
                c.SetTimer(static_cast<float>(seconds), ev::TIMEOUT_HANGUP);
                TimerSet(e, out, static_cast<float>(seconds), ev::TIMEOUT_HANGUP);
            }
        } else if (type == XT_DC_MONITORED || type == XT_DC_ANNOUNCED) {
            e.TraceLog(3, caller,
                       std::string(type == XT_DC_MONITORED ? "      monitored DC transfer ("
                                                           : "      announced DC transfer (") +
                           N(type) + ")");
            if (ArmTimeoutPathTimer(c, ev::TIMEOUT_ANNOUNCED_TRANSFER_ATTEMPT_TOOK_TOO_LONG, 1) < 0)
                c.SetTimer(static_cast<float>(c.line.lXferTimeoutSecs),
                           ev::TIMEOUT_ANNOUNCED_TRANSFER_ATTEMPT_TOOK_TOO_LONG);
        } else {
            e.TraceLog(3, caller, "      unknown DC transfer (" + N(type) + ")");
        }
        if (bridgeLater) {
            const std::int32_t delay = e.settings.GetIniInt_WithDefault("PBX", "DialAndConf_DelayBeforeConf", 3);
            TimerSet(e, out, static_cast<float>(delay), ev::TIMEOUT_BRIDGEAFTERDIALING);
        }
    }
};

} // namespace

void XferDialAndConference(LineContext& c, const std::string& destination, const std::string& options) {
    SecondLegCall call(c, destination);
    if (!call.FindFreeLine()) return;
    std::string callerId;
    call.Step([&] { call.g.At(), callerId = CallerIdToSend(c, c.e.lineState[call.out], options); });
    call.PrepareLegs();
    if (!call.PlaceCall(callerId)) return;
    bool bridgeLater = false;
    if (!call.AwaitOutcome(bridgeLater)) return;
    call.ArmTimeLimits(bridgeLater);
}

namespace {

// One event on the second leg while its outcome is awaited: what every step
// reads, and the steps. A step's error is ignored and the next one runs.
struct OutLegOutcome {
    LineContext& c;
    const LineEvent& ev;
    ProcGuard g{"LsXfer_6_dc_WaitOutcomeOutgoingCall_OutLeg"};
    HvEngine& e = c.e;
    LineState& line = c.line;
    const std::int32_t caller = LinkedLeg(e, line, c.lineId);
    const hvcommon::ScriptStore::Module* m = caller > 0 ? XferModule(e, e.lineState[caller]) : nullptr;
    const std::string options = m ? m->strPlayFile[4] : std::string();

    OutLegOutcome(LineContext& context, const LineEvent& event) : c(context), ev(event) {}

    void Run(void (OutLegOutcome::*step)()) {
        g.Run(
            [&] {
                (this->*step)();
                return true;
            },
            [](const std::string&) { return false; });
    }

    void TraceEvent() {
        e.TraceLog(1, c.lineId,
                   "      LsXfer_6_dc_WaitOutcomeOutgoingCall_OutLeg : " + N(ev.code) + ",[" + ev.name + "]" +
                       EventParams(ev));
        e.TraceLog(3, c.lineId,
                   "      LsXfer_6_dc_WaitOutcomeOutgoingCall_OutLeg : iConferenceOtherLegLid=" +
                       N(line.iConferenceOtherLegLid) + " iModuleIdx_InLeg=" +
                       N(caller > 0 ? e.lineState[caller].iHvmIdx : 0) + ", opt=[" + options + "]");
    }

    // A key the called party presses is kept; the announcement's trigger key
    // plays the signal message.
    void Key() {
        g.At();
        const std::string key(1, static_cast<char>(ev.code));
        line.strDialoutReceivedDtmfsAfterDialing += key;
        if (Find(options, "<AnnMsgTrigger><dtmf>") <= 0) return;
        const std::string trigger = TextBetween(options, "<dtmf>", "</dtmf>");
        e.TraceLog(3, c.lineId,
                   "      <AnnMsgTrigger><dtmf> is [" + trigger + "], strPlayFile(3)=[" + m->strPlayFile[3] + "]");
        if (Same(key, trigger) && !m->strPlayFile[3].empty()) {
            std::string text = m->strPlayFile[3];
            RvReplace(e, caller, text);
            line.iSignalMsgPlaying = 1;
            std::int16_t none = -1;
            PrepareAndPlayWavAndTts(c, none, 3, true, text);
        }
    }

    // The signal message has played: the conference is completed.
    void MessagePlayed() {
        g.At();
        e.TraceLog(3, c.lineId,
                   m && IsMonitoredType(m->iXferType) ? "      Signal message play complete. Complete conference now."
                                                      : "      non-monitored trasnfer. Complete conference now.");
        line.iState = st::XFER_8_WAIT_END_CALL_OUT_LEG;
        if (caller > 0) {
            LineContext in(e, e.lineState[caller], caller);
            LsXfer_6_dc_WaitOutcomeOutgoingCall_InLeg(in, EventFor(caller, 0, "XFER_ANN_ACCEPTED"));
        }
    }

    // Dialled: a leg to be connected at once is bridged with the caller's.
    void Dialled() {
        g.At();
        if (!Same(line.sCallProgressOption, "CONNECT_IMMEDIATELY") || caller <= 0) return;
        e.TraceLog(5, c.lineId, "      bridging two lines as sCallProgressOption=" + line.sCallProgressOption);
        e.lineState[caller].iState = st::XFER_8_WAIT_END_CALL_IN_LEG;
        line.iState = st::XFER_8_WAIT_END_CALL_OUT_LEG;
        TwoCalls_Bridge(e, caller, c.lineId);
        LineContext in(e, e.lineState[caller], caller);
        RunSuccessFailPath(in, true);
    }

    // The event goes on to the caller's line (a busy or a disconnect named as
    // the caller's line takes them).
    void HandToCaller() {
        g.At();
        if (caller < 1) return;
        std::string name = ev.name;
        if (Same(ev.sParam1, "GCRV_BUSY"))
            name = "BUSY";
        else if (Find(ev.name, "disconnect") > 0)
            name = "outleg_disconnect";
        LineContext in(e, e.lineState[caller], caller);
        LsXfer_6_dc_WaitOutcomeOutgoingCall_InLeg(in, EventFor(caller, ev.code, name, &ev));
    }

    // What is left of the event for this leg: a failed call progress, a
    // disconnect or busy, or an idle line hang it up; the rest gets the
    // default handling.
    void OwnOutcome() {
        g.At();
        // The caller's line may have moved this leg on meanwhile.
        if (line.iState != st::XFER_6_DC_WAIT_OUTCOME_OUT_LEG && line.iConferenceOtherLegLid > 0) return;
        const std::int32_t named = NamedLeg(line);
        auto unlinkBoth = [&] {
            line.iConferenceOtherLegLid = -1;
            if (named > 0 && e.lineState[named].iConferenceOtherLegLid == c.lineId)
                e.lineState[named].iConferenceOtherLegLid = -1;
        };
        if (Same(ev.name, "TDX_CALLP") && !Same(ev.sParam1, "CR_CNCT")) {
            e.TraceLog(5, c.lineId, "      hanging up this line as TDX_CALLP's sParam1=[" + ev.sParam1 + "]");
            line.iConferenceOtherLegLid = -1;
            c.Hangup("xfer_6 310");
        } else if (Find(ev.name, "disconnect") > 0 || Find(ev.name, "busy") > 0 || Find(ev.sParam1, "BUSY") > 0 ||
                   callflow::StartsWith(ev.name, "DE_LCOF")) {
            e.TraceLog(5, c.lineId, "      hanging up this line as event is of disconnect or busy type");
            unlinkBoth();
            c.Hangup("NoConnectOutLeg");
        } else if (Same(ev.name, "IDLE")) {
            e.TraceLog(5, c.lineId, "      hanging up this line as recieved IDLE (probalby from other leg of call)");
            unlinkBoth();
            c.Hangup("InLegGotIdle");
            LsDefaultHandlers(c, ev);
        } else {
            LsDefaultHandlers(c, ev);
        }
    }
};

} // namespace

void LsXfer_6_dc_WaitOutcomeOutgoingCall_OutLeg(LineContext& c, const LineEvent& ev) {
    OutLegOutcome o(c, ev);
    o.TraceEvent();
    if (ev::IsKey(ev.code)) return o.Run(&OutLegOutcome::Key);
    if (ev.code == ev::PLAY_FINISHED) o.Run(&OutLegOutcome::MessagePlayed);
    if (Same(ev.name, "TDX_DIAL")) return o.Run(&OutLegOutcome::Dialled);
    o.Run(&OutLegOutcome::HandToCaller);
    o.Run(&OutLegOutcome::OwnOutcome);
}

namespace {

// One event on the first leg while the second leg's outcome is awaited: what
// every step reads, and the steps in their order. A step that dealt with the
// event sets done, and the steps after it are skipped; a step's error is
// logged and the next step runs.
struct InLegOutcome {
    LineContext& c;
    const LineEvent& ev;
    ProcGuard g{"LsXfer_6_dc_WaitOutcomeOutgoingCall_InLeg"};
    HvEngine& e = c.e;
    LineState& line = c.line;
    const std::string name = LowerName(ev);
    const std::int32_t out = NamedLeg(line);
    const hvcommon::ScriptStore::Module* m = XferModule(e, line);
    const std::int16_t type = m ? m->iXferType : std::int16_t{0};
    bool done = false;

    InLegOutcome(LineContext& context, const LineEvent& event) : c(context), ev(event) {}

    template <typename Step>
    void Run(Step step) {
        if (done) return;
        g.Run([&] { (this->*step)(); },
              [&](const std::string& err) {
                  e.TraceLogError(c.lineId, "eh_" + g.Name() + " line=" + g.LineText() + ", err=" + err);
              });
    }

    // The path the event's name names, when there is one: taken.
    bool RunPathForName(const char* traceText) {
        if (ev.name.size() <= 1) return false;
        std::string scriptWord, moduleWord;
        const std::int16_t next = PathForWord(c, ev.name, scriptWord, moduleWord);
        if (!next) return false;
        StoreTitleRv(c, ev.name);
        e.TraceLog(5, c.lineId, std::string(traceText) + ev.name + "}");
        RunModule(c, next, scriptWord, moduleWord);
        return true;
    }

    void TraceEvent() {
        g.At();
        e.TraceLog(3, c.lineId,
                   "      LsXfer_6_dc_WaitOutcomeOutgoingCall_InLeg : [" + name + "], " + N(ev.code) + "(" +
                       EventCodeName(static_cast<std::int16_t>(ev.code)) + ")" + EventParams(ev));
        e.TraceLog(5, c.lineId, "      xferType=" + N(type) + " otherLeg=" + N(line.iConferenceOtherLegLid));
        if (line.iConferenceOtherLegLid < 0)
            e.TraceLog(5, c.lineId,
                       "WARN  iConferenceOtherLegLid setting was cleared (most likely do to race between cleanup of "
                       "last confernce and start of current one)");
    }

    // The second leg did not connect: the legs are parted and the first goes
    // on on the event's path, its Fail path, or hangs up.
    void SecondLegNotConnected() {
        g.At();
        const bool failed = (name == "tdx_callp" && !Same(ev.sParam1, "CR_CNCT")) ||
            callflow::StartsWith(name, "disconnect") || name == "busy" || name == "noanswer" || name == "idle" ||
            name == "xfer_ann_declined" || ev.code == ev::TIMEOUT_ANNOUNCED_TRANSFER_ATTEMPT_TOOK_TOO_LONG;
        if (!failed) return;
        done = true;
        e.TraceLog(5, c.lineId, "      outLeg line did not complete connection");
        if (out >= 1) {
            e.TraceLog(5, c.lineId, "      TsReset as DC not successful 100");
            e.TraceLog(5, c.lineId, "      TsReset call from LsXfer_6_dc_WaitOutcomeOutgoingCall_InLeg");
            c.Unbridge("2nd call not connected");
            if (ev.code == ev::TIMEOUT_ANNOUNCED_TRANSFER_ATTEMPT_TOOK_TOO_LONG) {
                e.lineState[out].iConferenceOtherLegLid = -1;
                HangupCall(e, out, "LsXfer_6_dc_WaitOutcomeOutgoingCall_InLeg line 170");
            }
        } else {
            e.TraceLog(5, c.lineId, "      TsReset not called in LsXfer_6_dc_WaitOutcomeOutgoingCall_InLeg line 200");
        }
        line.iConferenceOtherLegLid = -1;
        if (out >= 1 && e.lineState[out].iConferenceOtherLegLid == c.lineId)
            e.lineState[out].iConferenceOtherLegLid = -1;
        if (RunPathForName("      going down path for trigger string  {")) return;
        std::string scriptWord, moduleWord;
        const std::int16_t next = FindNextHvm_SuccessFail(c, 0, scriptWord, moduleWord);
        if (next > 0) {
            e.TraceLog(5, c.lineId, "      going down fail path");
            RunModule(c, next, scriptWord, moduleWord);
        } else {
            e.TraceLog(5, c.lineId, "      busy or fail path not defined");
            c.Hangup("2nd leg BUSY or IDLE");
        }
    }

    void BridgeAndGoOn() {
        line.iState = st::XFER_8_WAIT_END_CALL_IN_LEG;
        e.lineState[out].iState = st::XFER_8_WAIT_END_CALL_OUT_LEG;
        TwoCalls_Bridge(e, out, c.lineId);
        RunSuccessFailPath(c, true);
    }

    // The second leg connected: an announced transfer announces on it, a
    // monitored one plays its signal message or waits to bridge, any other
    // bridges the legs.
    void SecondLegConnected() {
        g.At();
        const bool gcevConnected = name == "gcev_connected" || Same(ev.sParam1, "gcev_connected");
        if (!(Same(ev.sParam1, "CR_CNCT") || name == "cr_cnct" || gcevConnected) || out < 1) return;
        const bool message = m && !m->strPlayFile[3].empty();
        if (type == XT_HOOK_ANNOUNCED || type == XT_3WAY_ANNOUNCED || type == XT_DC_ANNOUNCED) {
            done = true;
            StartOutLegMessage(c, out, "      start playing accept call message on the other leg...",
                               "Outgoing Leg: Announcing Transfer",
                               EventFor(out, ev::PLAY_FINISHED, "EV_PLAY_FINISHED"));
            return;
        }
        if (IsMonitoredType(type)) {
            if (gcevConnected && m->iXferBridgeCallsWhen != 0) {
                done = true;
                e.TraceLog(5, c.lineId,
                           std::string(message ? "      not playing signal message on gcev_connected event as part "
                                                 "of monitored transfer as iXferBridgeCallsWhen<>0 ("
                                               : "      not bridging two calls on on gcev_connected event as part of "
                                                 "monitored transfer as iXferBridgeCallsWhen<>0 (") +
                               N(m->iXferBridgeCallsWhen) + ")");
                return;
            }
            if (message) {
                done = true;
                StartOutLegMessage(c, out, "      start playing signal message as part of monitored transfer.",
                                   "Outgoing Leg: Ready to play Signal Message.",
                                   EventFor(out, ev::TIMEOUT_REPLAYMSG, "EV_TIMEOUT_REPLAYMSG"));
                return;
            }
            e.TraceLog(5, c.lineId,
                       "      TwoCalls_Bridge as part of monitored transfer (no announce message specified).");
        } else {
            e.TraceLog(5, c.lineId, "      TwoCalls_Bridge as non-announced transfer type");
        }
        BridgeAndGoOn();
    }

    void AnnouncementAccepted() {
        g.At();
        if (name != "xfer_ann_accepted" || out < 1) return;
        BridgeAndGoOn();
    }

    void PathOfTheEventsName() {
        g.At();
        if (RunPathForName("      going down path for trigger string  {")) done = true;
    }

    void SecondLegDisconnected() {
        g.At();
        if (name != "outleg_disconnect") return;
        done = true;
        std::string scriptWord, moduleWord;
        const std::int16_t next = FindNextHvm_SuccessFail(c, 0, scriptWord, moduleWord);
        if (next > 0) {
            StoreTitleRv(c, ev.name);
            e.TraceLog(5, c.lineId, "      going down fail path as trigger string is  {" + ev.name + "}");
            RunModule(c, next, scriptWord, moduleWord);
        } else {
            c.Hangup("LSXfer_6 outleg_disconnect");
        }
    }

    // A key takes its path; "*" without one hangs up.
    void Key() {
        g.At();
        if (!ev::IsKey(ev.code)) return;
        std::string scriptWord, moduleWord;
        const std::int16_t next = FindNextHvm_Key(c, static_cast<std::int16_t>(ev.code), scriptWord, moduleWord);
        const std::string key(1, static_cast<char>(ev.code));
        if (next > 0) {
            done = true;
            StoreTitleRv(c, key);
            e.TraceLog(5, c.lineId, "      going down path for trigger char {" + key + "}");
            RunModule(c, next, scriptWord, moduleWord);
        } else if (key == "*") {
            done = true;
            c.Hangup("* pressed");
        }
    }

    void BridgeTimeout() {
        g.At();
        if (ev.code != ev::TIMEOUT_BRIDGEAFTERDIALING) return;
        if (out >= 1) {
            TwoCalls_Bridge(e, c.lineId, out);
            RunSuccessFailPath(c, true);
        } else {
            e.TraceLog(4, c.lineId, "dlgc  EV_TIMEOUT_BRIDGEAFTERDIALING when iConferenceOtherLegLid < 0");
        }
    }

    void ModuleTimeout() {
        g.At();
        if (ev.code != ev::TIMEOUT_GOTOMODULE) return;
        std::string scriptWord, moduleWord;
        const std::int16_t next = FindNextHvm_Timeout(c, scriptWord, moduleWord);
        if (next > 0) {
            done = true;
            e.TraceLog(5, c.lineId, "      going down timeout path");
            RunModule(c, next, scriptWord, moduleWord);
        } else {
            e.TraceLog(5, c.lineId,
                       "WARN  EV_TIMEOUT_GOTOMODULE arrived but FindNextHvm_Timeout failed. paths:\n"
                       "******************\n" +
                           (m ? m->PathBlock : std::string()) + "\n******************");
        }
    }

    void DefaultHandling() {
        g.At();
        LsDefaultHandlers(c, ev);
    }
};

} // namespace

void LsXfer_6_dc_WaitOutcomeOutgoingCall_InLeg(LineContext& c, const LineEvent& ev) {
    InLegOutcome o(c, ev);
    for (auto step : {&InLegOutcome::TraceEvent, &InLegOutcome::SecondLegNotConnected,
                      &InLegOutcome::SecondLegConnected, &InLegOutcome::AnnouncementAccepted,
                      &InLegOutcome::PathOfTheEventsName, &InLegOutcome::SecondLegDisconnected, &InLegOutcome::Key,
                      &InLegOutcome::BridgeTimeout, &InLegOutcome::ModuleTimeout, &InLegOutcome::DefaultHandling})
        o.Run(step);
}

} // namespace engine
