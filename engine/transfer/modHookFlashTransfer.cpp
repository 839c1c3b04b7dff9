/*
 * Runs a PBX transfer as a chain of line states, where one handler dials a digit string and the
 * event for the end of that dial drives the next. The usual path is prefix, pause, destination,
 * then a suffix, an accept code or an announcement. A failed attempt first stores its path words
 * on the line, then dials the decline code, and LsXfer_5B leaves the module by those words once
 * that dial ends. Handlers share the line's iState, path words, success flag and
 * iXferCallProgressAwaited, so these must be set before the dial whose end event relies on them.
 */
#include "transfer/modHookFlashTransfer.h"

#include <algorithm>
#include <cmath>

#include "dispatch/modDefaultHandlers.h"
#include "dispatch/modPaths.h"
#include "dispatch/modRunModule.h"
#include "dispatch/modTimeoutPaths.h"
#include "line/CallFlowSupport.h"
#include "line/LineCall.h"
#include "line/LineCodes.h"
#include "transfer/XferCommon.h"
#include "transfer/modAnnouncedTransfer.h"
#include "transfer/modDialAndConference.h"
#include <engine/HvEngine.h>
#include <hvcommon/HvEvents.h>
#include <vbrt/Strings.h>

namespace engine {

using callflow::N;
using callflow::Same;

namespace {

// The range tests here and below rely on the constants of a family being numbered in one unbroken
// run.
bool IsHookType(std::int16_t t) { return t >= XT_HOOK_BLIND && t <= XT_HOOK_ANNOUNCED; }
bool IsThreeWayType(std::int16_t t) { return t >= XT_3WAY_BLIND && t <= XT_3WAY_ANNOUNCED; }
bool UsesTransferCodes(std::int16_t t) { return t == XT_HOOK_MONITORED || t == XT_HOOK_ANNOUNCED; }

// Seconds as the traces print them: whole seconds without a fraction.
std::string SecondsText(double s) {
    // 2.0 gives "2" through the integer form.
    if (s == std::floor(s)) return N(static_cast<std::int64_t>(s));
    // std::to_string writes six decimals, so 0.25 arrives as "0.250000" and is cut to "0.25".
    // Whole numbers have returned above, so the loop stops at a non-zero decimal and does not
    // reach the point.
    std::string t = std::to_string(s);
    while (!t.empty() && t.back() == '0') t.pop_back();
    return t;
}

// The path words and success flag must be stored before this call: the end of the decline code's
// dial is handled in LsXfer_5B, which picks the exit from them.
void TakeOriginalCallBack(LineContext& c) {
    c.line.iState = st::XFER_5B;
    Xfer_DialCmdCode_RetreiveOriginalCall(c);
}

// Step 4 of the start: the transfer begins.
void BeginTransfer(LineContext& c) {
    // The index is kept so that the check after DoEvents can tell whether the line is still in the
    // same module.
    const std::int16_t module = c.line.iHvmIdx;
    auto& m = c.e.scripts.Hvm(module);
    std::int32_t seconds = FindTimeoutPath(c);
    // A result below 1 means no usable time-out from the script, so the HV.INI value takes its
    // place.
    if (seconds < 1) {
        seconds = c.e.ini.iIni_Pbx_AnnouncedTransfersMaxWaitTime;
        c.e.TraceLog(4, c.lineId,
                     "      timeout on transfer attempt set by  HV.INI [PBX] AnnouncedTransfersMaxWaitTime (" +
                         N(seconds) + " sec)");
    } else {
        c.e.TraceLog(4, c.lineId, "      timeout on transfer attempt set by timeout path (" + N(seconds) + " sec)");
    }
    // The product is formed in 64 bits, so a long time-out cannot overflow: 30 seconds become
    // 30000 ms added to the monotonic clock.
    c.line.lXferGiveUpTick = XferMonotonicMs() + std::int64_t{seconds} * 1000;
    // Kept because LsXfer_2 starts the same time-out again after dialing the destination.
    c.line.lXferTimeoutSecs = seconds;
    c.SetTimer(static_cast<float>(seconds), ev::TIMEOUT_ANNOUNCED_TRANSFER_ATTEMPT_TOOK_TOO_LONG);
    c.line.sXferDest = XferDestinationDigits(c, m.strPlayFile[1]);
    c.line.sXferDialResult_SuccOrFail.clear();
    c.line.iSignalMsgPlaying = 0;
    c.line.iXferCallProgressAwaited = 0;
    const char* words = XferTypeDisplayWords(m.iXferType);
    if (*words) {
        c.ShowStatus("[" + m.Title + words + c.line.sXferDest);
    } else {
        SetLineStateDisplay(c,
                            "[" + m.Title + "] current XferType=" + N(m.iXferType) +
                                ". Set XferType to Blind Hookflash Transfer to " + c.line.sXferDest);
        // This changes the module's entry in the script store, not a local copy. The type read
        // again after DoEvents is therefore XT_HOOK_BLIND, and the hook-flash branch below is
        // taken.
        m.iXferType = XT_HOOK_BLIND;
    }

    // Timer ticks and control events of every line may be handled here. When
    // this line has moved on meanwhile (hung up, another module), the
    // transfer is not begun.
    hvcommon::DoEvents();
    if (c.line.iState != st::XFER_1_START || c.line.iHvmIdx != module || c.line.lCallState == 10001) {
        c.e.TraceLog(3, c.lineId, "xfer  transfer not begun: the line moved on while the engine yielded");
        return;
    }
    // Fetched again by index instead of through m, since events handled during the yield may have
    // touched the scripts.
    const std::int16_t type = c.e.scripts.Hvm(module).iXferType;
    if (IsHookType(type)) {
        c.e.TraceLog(1, c.lineId, "dialing sTransferPrefix [" + c.e.ini.strIni_Pbx_Transfer_Prefix + "]");
        // The state is set before dialing so that the event for the end of the prefix is handled
        // by LsXfer_2, which times the pause.
        c.line.iState = st::XFER_2_ON_END_HOOK1_PLAY_DEST_NBR;
        XferDial(c, c.e.ini.strIni_Pbx_Transfer_Prefix);
    } else if (IsThreeWayType(type)) {
        c.line.iState = st::XFER_2_ON_END_HOOK1_PLAY_DEST_NBR;
        XferDial(c, c.e.ini.strIni_Pbx_Conference_Prefix);
    } else if (IsDialAndConference(type)) {
        std::string options = c.e.scripts.Hvm(module).strPlayFile[4];
        // Find gives 0 when the tag is absent. A <CallerId> already in the module's options is
        // thus kept, and the caller's own number is added just when there is none.
        if (callflow::Find(options, "<CallerId>") == 0) options += "<CallerId>" + c.line.strCallerIdNbr + "</CallerId>";
        XferDialAndConference(c, c.line.sXferDest, options);
    } else {
        c.e.TraceLog(1, c.lineId, "      this transfer type not included in this version");
    }
}

} // namespace

// Replaces the three words together, so no word of an earlier result survives. A success of -1
// leads to the success path and 0 to the fail path when no word names a path.
void SetPathWords(LineState& line, std::string w1, std::string w2, std::string w3, std::int16_t success) {
    line.sXferModule_PathsToTake = {std::move(w1), std::move(w2), std::move(w3)};
    line.iXferSuccess = success;
}

void LsXfer_1_Start(LineContext& c, const LineEvent& ev) {
    TraceEventFormA(c, "      LsXfer_1_Start : ", ev);
    if (IsUnawaitedCallProgress(c, ev)) return;
    // Words and flag left by an earlier transfer on this line must not decide the exit of this
    // one.
    SetPathWords(c.line, "", "", "", 0);
    c.line.sXferDialResult_SuccOrFail.clear();
    if (Same(c.line.strWorkingModeScript, "AfterHangupRun")) {
        c.Hangup("xfer after hangup");
        return;
    }
    // Names of one character, such as keys, are not looked up as path words here. A longer name
    // that has a path leaves the module before the transfer begins; one without a path falls
    // through to the timer test.
    if (ev.name.size() > 1) {
        std::string scriptWord, moduleWord;
        if (const std::int16_t next = PathForWord(c, ev.name, scriptWord, moduleWord)) {
            StoreTitleRv(c, ev.name);
            RunModule(c, next, scriptWord, moduleWord);
            return;
        }
    }
    if (ev.code == ev::TIMEOUT_READYTOBEGINTRANSFER) {
        BeginTransfer(c);
        return;
    }
    LsDefaultHandlers(c, ev);
}

void LsXfer_2_OnEndHook1PlayDestNbr(LineContext& c, const LineEvent& ev) {
    TraceEventFormB(c, "      LsXfer_2_OnEndHook1PlayDestNbr ", ev);
    if (IsUnawaitedCallProgress(c, ev)) return;
    // Both events mean that the prefix has been dialed; the destination waits for the pause timer
    // started here.
    if (Same(ev.name, "TDX_DIAL") || Same(ev.name, "TDX_CALLP")) {
        const double ms = c.e.settings.GetIniInt_WithDefault("PBX", "Transfer_Prefix_PauseAfter", 2000);
        // The setting is in milliseconds: the default 2000 gives 2 s, a negative value gives 0 and
        // 150000 is held at 100 s.
        const double seconds = std::clamp(ms / 1000.0, 0.0, 100.0);
        c.e.TraceLog(6, c.lineId, "      HV.INI [PBX] Transfer_Prefix_PauseAfter = " + SecondsText(seconds) + " sec");
        c.SetTimer(static_cast<float>(seconds), ev::TIMEOUT_TRANSFER_PREFIX_PAUSEAFTER);
        return;
    }
    if (ev.code == ev::TIMEOUT_TRANSFER_PREFIX_PAUSEAFTER) {
        c.line.iState = st::XFER_3_AFTER_DIAL_DEST_NBR;
        const std::int16_t type = XferTypeOf(c.e, c.line);
        std::string result;
        // Blind types dial without call progress and go on at TDX_DIAL in LsXfer_3. The other
        // types dial with it and wait there for TDX_CALLP.
        if (type == XT_HOOK_BLIND || type == XT_3WAY_BLIND) {
            c.e.TraceLog(3, c.lineId, "      Dial(" + c.line.sXferDest + "cp off) call");
            result = XferDial(c, c.line.sXferDest);
        } else {
            c.e.TraceLog(3, c.lineId, "      Dial(" + c.line.sXferDest + ", cp on) call");
            // Set before the dial so that its result counts as awaited. LsXfer_3 clears it again
            // on busy, disconnect, a result, the pickup key or the time-out.
            c.line.iXferCallProgressAwaited = 1;
            result = XferDial(c, c.line.sXferDest, "DX_PAMDOPTEN");
        }
        // A refused dial does not change the state: the line stays in XFER_3, and the timer set
        // below ends the attempt through the time-out branch of LsXfer_3.
        if (!result.empty()) {
            c.line.iXferCallProgressAwaited = 0; // a refused dial reports nothing
            c.e.TraceLogError(c.lineId, "      Dial(" + c.line.sXferDest + ")=>" + result);
        } else {
            c.e.TraceLog(3, c.lineId, "      Dial(" + c.line.sXferDest + ") ok");
        }
        // The full time-out is started anew, so the wait for the destination does not lose the
        // time spent on prefix and pause.
        c.SetTimer(static_cast<float>(c.line.lXferTimeoutSecs), ev::TIMEOUT_ANNOUNCED_TRANSFER_ATTEMPT_TOOK_TOO_LONG);
        return;
    }
    LsDefaultHandlers(c, ev);
}

void LsXfer_3_AfterDialDestNbrWaitForCallProgInfo(LineContext& c, const LineEvent& ev) {
    TraceEventFormB(c, "      LsXfer_3_AfterDialDestNbrWaitForCallProgInfo ", ev);
    if (IsUnawaitedCallProgress(c, ev)) return;
    const std::int16_t type = XferTypeOf(c.e, c.line);
    // The end of a dial without call progress says nothing about an answer, so a blind transfer
    // counts as done here, apart from its suffix.
    if (Same(ev.name, "TDX_DIAL")) {
        std::string suffix;
        if (type == XT_HOOK_BLIND) {
            c.e.TraceLog(2, c.lineId, "      LsXfer_3 TDX_DIAL on a XT_HOOK_BLIND");
            suffix = c.e.ini.strIni_Pbx_Transfer_BlindSuffix;
        } else if (type == XT_3WAY_BLIND) {
            c.e.TraceLog(2, c.lineId, "      LsXfer_3 TDX_DIAL on a XT_3WAY_BLIND");
            suffix = c.e.ini.strIni_Pbx_Conference_BlindSuffix;
        } else if (type == XT_DC_BLIND) {
            c.e.TraceLog(2, c.lineId, "      LsXfer_3 TDX_DIAL on a XT_DC_BLIND - not in this version");
        } else {
            c.e.TraceLog(2, c.lineId, "      LsXfer_3 TDX_DIAL on an unhandled XT - not in this version");
        }
        // With a suffix the exit is left to LsXfer_5A, when the suffix has been dialed. Without
        // one the success path is taken at once, or the line hangs up if the module has none.
        if (!suffix.empty()) {
            c.line.iState = st::XFER_5A;
            XferDial(c, suffix);
            return;
        }
        std::string scriptWord, moduleWord;
        const std::int16_t next = FindNextHvm_SuccessFail(c, -1, scriptWord, moduleWord);
        if (next > 0) {
            c.e.TraceLog(2, c.lineId, "      LsXfer_3 taking Success path (iXferType=" + N(type) + ")");
            RunModule(c, next, scriptWord, moduleWord);
        } else {
            c.Hangup("LsXfer_3");
        }
        return;
    }
    // The prefix test also accepts longer names such as "disconnected".
    const bool disconnect = callflow::StartsWith(ev.name, "disconnect");
    if (disconnect || Same(ev.name, "busy")) {
        // The word for what happened comes first and related words follow as fallbacks: a busy
        // destination leaves by a "disconnect" path if the script has no "busy" path.
        if (disconnect)
            SetPathWords(c.line, "disconnect", "disconnected", "busy", 0);
        else
            SetPathWords(c.line, "busy", "disconnect", "disconnected", 0);
        c.line.sXferConnectType.clear();
        c.line.iXferCallProgressAwaited = 0;
        TakeOriginalCallBack(c);
        return;
    }
    // A key equal to [PBX] TransferDestExtPickupDtmf counts as the
    // destination's answer.
    const std::string& pickup = c.e.ini.strIni_Pbx_TransferDestExtPickupDtmf;
    // The event must be a key and its name a single character, so a setting of two or more digits
    // does not match.
    const bool pickupKey = ev::IsKey(ev.code) && !pickup.empty() && ev.name.size() == 1 && Same(ev.name, pickup);
    if (pickupKey)
        c.e.TraceLog(2, c.lineId,
                     "      dtmf signal indicating destination answer recieved (set in: HV.INI, [PBX], "
                     "TransferDestExtPickupDtmf)");
    if (Same(ev.name, "TDX_CALLP") || pickupKey) {
        // The pickup key is turned into a connect without a connect type. CallProgressPathWords
        // then gives "", "connect", "" with success -1, and the empty first word is skipped at the
        // exit.
        const std::string result = pickupKey ? std::string("CR_CNCT") : ev.sParam1;
        c.line.sXferCallProgResult = result;
        c.line.sXferConnectType = pickupKey ? std::string() : ev.sParam2;
        c.line.iXferCallProgressAwaited = 0;
        CallProgressToPathWord(c);
        if (Same(result, "CR_CNCT")) {
            switch (type) {
            case XT_HOOK_MONITORED:
                c.e.TraceLog(2, c.lineId, "      LsXfer_3 CR_CNCT on an XT_HOOK_MONITORED");
                c.line.iState = st::XFER_5A;
                // Nobody is announced to in a monitored transfer, so the accept code is dialed at
                // once and LsXfer_5A finishes when it has been sent.
                Xfer_DialCmdCode(c);
                break;
            case XT_3WAY_MONITORED:
                c.e.TraceLog(2, c.lineId, "      LsXfer_3 CR_CNCT on an XT_3WAY_MONITORED");
                c.line.iState = st::XFER_5A;
                Xfer_DialCmdCode(c);
                break;
            case XT_HOOK_ANNOUNCED:
            case XT_3WAY_ANNOUNCED:
                c.e.TraceLog(2, c.lineId,
                             type == XT_HOOK_ANNOUNCED ? "      LsXfer_3 CR_CNCT on an XT_HOOK_ANNOUNCED"
                                                       : "      LsXfer_3 CR_CNCT on an XT_3WAY_ANNOUNCED");
                c.line.iState = st::XFER_4_PLAY_ANN;
                // The handler is entered directly with a made-up end-of-play event, so the
                // announcement step starts now instead of waiting for the line's next event.
                LsXfer_4_PlayAnn(c, EventFor(c.lineId, ev::PLAY_FINISHED, "EV_PLAY_FINISHED"));
                break;
            default:
                c.e.TraceLog(2, c.lineId, "      LsXfer_3 CR_CNCT on an unhandled XT - not in this version");
                break;
            }
            return;
        }
        // These words replace the ones stored a few lines above. A result of CR_BUSY leaves
        // "CR_BUSY" and "TDX_CALLP" to be tried before the fail path.
        SetPathWords(c.line, ev.sParam1, "TDX_CALLP", "", 0);
        c.line.sXferConnectType.clear();
        TakeOriginalCallBack(c);
        return;
    }
    if (ev.code == ev::TIMEOUT_ANNOUNCED_TRANSFER_ATTEMPT_TOOK_TOO_LONG) {
        c.e.TraceLog(1, c.lineId, "      Transfer timed out");
        // XferGoDownSpecifiedPath treats this word specially and looks up the timeout path instead
        // of a trigger string.
        SetPathWords(c.line, "timeout", "", "", 0);
        c.line.sXferConnectType.clear();
        c.line.iXferCallProgressAwaited = 0;
        TakeOriginalCallBack(c);
        return;
    }
    LsDefaultHandlers(c, ev);
}

void Xfer_DialCmdCode(LineContext& c) {
    const std::string& code = UsesTransferCodes(XferTypeOf(c.e, c.line)) ? c.e.ini.strIni_Pbx_Transfer_AnnounceAccept
                                                                         : c.e.ini.strIni_Pbx_Conference_AnnounceAccept;
    c.e.TraceLog(4, c.lineId, "xfer  dial " + code);
    XferDial(c, code);
}

void Xfer_DialCmdCode_RetreiveOriginalCall(LineContext& c) {
    const std::string& code = UsesTransferCodes(XferTypeOf(c.e, c.line))
        ? c.e.ini.strIni_Pbx_Transfer_AnnounceDecline
        : c.e.ini.strIni_Pbx_Conference_AnnounceDecline;
    c.e.TraceLog(4, c.lineId, "xfer  dial [" + code + "] in Xfer_DialCmdCode_RetreiveOriginalCall");
    XferDial(c, code);
}

void LsXfer_5A(LineContext& c, const LineEvent& ev) {
    TraceEventFormA(c, "      LsXfer_5A : ", ev);
    if (IsUnawaitedCallProgress(c, ev)) return;
    // Just the end of the accept code or suffix, or TAPI_GENERATE, moves the transfer on; other
    // events go to the default handlers.
    if (!Same(ev.name, "TDX_DIAL") && ev.code != ev::TAPI_GENERATE) {
        LsDefaultHandlers(c, ev);
        return;
    }
    c.e.TraceLog(2, c.lineId, "      sXferDialResult_SuccOrFail=" + c.line.sXferDialResult_SuccOrFail);
    const std::int16_t type = XferTypeOf(c.e, c.line);
    std::string scriptWord, moduleWord;
    // After a hook-flash transfer the line has no further part in the call, so without a success
    // path it hangs up.
    if (IsHookType(type)) {
        const std::int16_t next = FindNextHvm_SuccessFail(c, -1, scriptWord, moduleWord);
        if (next > 0) {
            c.e.TraceLog(2, c.lineId, "      LsXfer_5A taking Success path (iXferType=" + N(type) + ")");
            RunModule(c, next, scriptWord, moduleWord);
        } else {
            c.Hangup("LsXfer_5A");
        }
    } else if (IsThreeWayType(type)) {
        const std::int16_t next = FindNextHvm_SuccessFail(c, -1, scriptWord, moduleWord);
        if (next > 0) {
            c.e.TraceLog(2, c.lineId, "      LsXfer_5A Going down Success path (iXferType=" + N(type) + ")");
            RunModule(c, next, scriptWord, moduleWord);
        } else {
            // A three-way call still runs through this line, so without a success path it is kept
            // up. The line waits in state 8 for the conference to end, with the talk time limited
            // by the timer.
            c.line.iState = st::XFER_8_WAIT_END_CALL_IN_LEG;
            c.e.TraceLog(2, c.lineId,
                         "      LsXfer_5A->LS_XFER_8_WAITENDCALL and wait till 'end conference' conditon detected");
            SetLineStateDisplay(
                c, "[" + c.e.scripts.Hvm(c.line.iHvmIdx).Title + "] 3-Way Conference with " + c.line.sXferDest);
            Set3WayMaxTalkTimeTimer(c);
        }
    }
}

void LsXfer_5B(LineContext& c, const LineEvent& ev) {
    TraceEventFormA(c, "      LsXfer_5B : ", ev);
    if (IsUnawaitedCallProgress(c, ev)) return;
    if (!Same(ev.name, "TDX_DIAL") && ev.code != ev::TAPI_GENERATE) {
        LsDefaultHandlers(c, ev);
        return;
    }
    c.e.TraceLog(2, c.lineId, "      sXferDialResult_SuccOrFail=" + c.line.sXferDialResult_SuccOrFail);
    const std::int16_t type = XferTypeOf(c.e, c.line);
    // The decline code has been sent, so the words stored before TakeOriginalCallBack now choose
    // the module's exit.
    if (type == XT_HOOK_MONITORED || type == XT_HOOK_ANNOUNCED || type == XT_3WAY_MONITORED ||
        type == XT_3WAY_ANNOUNCED)
        XferGoDownSpecifiedPath(c, c.line.iHvmIdx);
    else
        c.e.TraceLog(2, c.lineId, "      LsXfer_5B_SetupRetreived unhandled iXferType (" + N(type) + ")");
}

// An unknown result gives three empty words and success 0, which ends in the fail path. The first
// word is the raw code, so a script can name either form: CR_BUSY gives "CR_BUSY" and "BUSY".
PathWords CallProgressPathWords(const std::string& result, const std::string& connectType) {
    PathWords p;
    auto set = [&](std::string a, std::string b, std::string c3, std::int16_t s) {
        p.words = {std::move(a), std::move(b), std::move(c3)};
        p.success = s;
    };
    if (Same(result, "CR_BUSY")) {
        set(result, "BUSY", "", 0);
    } else if (Same(result, "CR_CEPT")) {
        set(result, "CEPT", "operator", 0);
    } else if (Same(result, "CR_CNCT")) {
        // On a connect the first word is the connect type, not CR_CNCT: CON_CAD gives "CON_CAD",
        // "CAD", "cadence" and success -1. An unlisted or empty type still counts as connected.
        if (Same(connectType, "CON_CAD"))
            set(connectType, "CAD", "cadence", -1);
        else if (Same(connectType, "CON_LPC"))
            set(connectType, "LPC", "loopcurrent", -1);
        else if (Same(connectType, "CON_PVD"))
            set(connectType, "PVD", "voice", -1);
        else if (Same(connectType, "CON_PAMD"))
            set(connectType, "PAMD", "am", -1);
        else
            set(connectType, "connect", "", -1);
    } else if (Same(result, "CR_ERROR")) {
        set(result, "error", "", 0);
    } else if (Same(result, "CR_FAXTONE")) {
        set(result, "fax", "", 0);
    } else if (Same(result, "CR_NOANS")) {
        set(result, "noanswer", "", 0);
    } else if (Same(result, "CR_NODIALTONE")) {
        set(result, "nodialtone", "", 0);
    } else if (Same(result, "CR_NORB")) {
        set(result, "noringback", "", 0);
    } else if (Same(result, "CR_STOPD")) {
        set(result, "stopped", "", 0);
    } else if (Same(result, "timeout")) {
        set(result, "", "", 0);
    }
    return p;
}

void CallProgressToPathWord(LineContext& c) {
    const PathWords p = CallProgressPathWords(c.line.sXferCallProgResult, c.line.sXferConnectType);
    c.line.sXferModule_PathsToTake = p.words;
    c.line.iXferSuccess = p.success;
}

void XferGoDownSpecifiedPath(LineContext& c, std::int16_t moduleIdx) {
    const auto& w = c.line.sXferModule_PathsToTake;
    c.e.TraceLog(6, c.lineId,
                 "      XferGoDownSpecifiedPath iXferModule_PathsToTake_Max=3 (1)=" + w[0] + " (2)=" + w[1] +
                     " (3)=" + w[2]);
    // Order matters, since the first word with a path wins and the success flag is not consulted
    // then.
    for (const std::string& word : w) {
        if (word.empty()) continue;
        std::string scriptWord, moduleWord;
        const std::int16_t next = Same(word, "timeout") ? FindNextHvm_Timeout(c, scriptWord, moduleWord)
                                                        : FindNextHvm_TriggerString(c, word, scriptWord, moduleWord);
        if (next > 0) {
            RunModule(c, next, scriptWord, moduleWord);
            return;
        }
    }
    // The type serves the traces alone; an index outside the store gives 0 instead of reading past
    // it.
    const std::int16_t type =
        moduleIdx >= 1 && moduleIdx <= hvcommon::ScriptStore::kMaxHvm ? c.e.scripts.Hvm(moduleIdx).iXferType : 0;
    const std::string flag = c.line.iXferSuccess != 0 ? "True" : "False";
    std::string scriptWord, moduleWord;
    // Any non-zero flag is passed on as -1, the value that selects the success path; 0 selects the
    // fail path.
    const std::int16_t next = FindNextHvm_SuccessFail(c, c.line.iXferSuccess != 0 ? -1 : 0, scriptWord, moduleWord);
    if (next > 0) {
        c.e.TraceLog(2, c.lineId,
                     "      XferGoDownSpecifiedPath: going down " + flag + " path (iXferType=" + N(type) + ")");
        RunModule(c, next, scriptWord, moduleWord);
    } else {
        c.e.TraceLog(2, c.lineId, "      " + flag + "  path not defined - hangup call (iXferType=" + N(type) + ")");
        // With no path left, the hangup is requested through the timer and not made inside this
        // handler.
        c.SetTimer(1.0f, ev::TIMEOUT_HANGUP);
    }
}

} // namespace engine
