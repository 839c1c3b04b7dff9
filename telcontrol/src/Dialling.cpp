// Placing calls and dialling: LineMakeCall on analog and digital lines, Dial
// with or without call-progress analysis, the call-progress tones of a line,
// the blind transfer and the PBX handset display; and the completions of the
// voice channel other than play and record (dial, call progress, hook,
// wink, error and the events only reported).
#include <cstring>
#include <mutex>

#include "BoardCall.h"
#include "CodeTables.h"
#include "ConfigWords.h"
#include "Dialler.h"
#include "EventSink.h"
#include "LineRecords.h"
#include "Lines.h"
#include "Player.h"
#include "SetupBlocks.h"
#include "Tones.h"
#include "TraceLog.h"

namespace zktel {

namespace {

constexpr std::int32_t kCallStateConnected = 0x100;
constexpr std::int32_t kCallStateIdle = 0x1;
constexpr std::size_t kLongTextField = 1000; // caller id and option tags of a make-call request

// The call-progress option words: the first equal word (whole text, exact)
// sets ca_intflg; any other text gives no analysis.
struct OptionWord {
    const char* word;
    unsigned short flag;
    const char* log;
};
// CONNECT_IMMEDIATELY and DX_OPTDIS set the same flag and differ in the text that LineMakeCall
// keeps in the record. DialAfterSeizure and OnTdxDial compare that text, so an analog call request
// dials without call progress for the first word and with it for the second.
const OptionWord kOptionWords[] = {
    {"CONNECT_IMMEDIATELY", 2, "      zDial_DxCap.ca_intflg=DX_OPTDIS (CONNECT_IMMEDIATELY case)"},
    {"DX_OPTDIS", 2, "      zDial_DxCap.ca_intflg=DX_OPTDIS"},
    {"DX_OPTNOCON", 3, "      zDial_DxCap.ca_intflg=DX_OPTNOCON"},
    {"DX_PVDENABLE", 4, "      zDial_DxCap.ca_intflg=DX_PVDENABLE"},
    {"DX_PVDOPTNOCON", 6, "      zDial_DxCap.ca_intflg=DX_PVDOPTNOCON"},
    {"DX_PAMDENABLE", 7, "      zDial_DxCap.ca_intflg=DX_PAMDENABLE"},
    {"DX_PAMDOPTEN", 8, "      zDial_DxCap.ca_intflg=DX_PAMDOPTEN"},
};
// Stands for "no analysis asked for" wherever ca_intflg is tested. An unknown word gets this value
// as well, so such a test cannot tell it from DX_OPTDIS.
constexpr unsigned short kNoAnalysis = DX_OPTDIS;

// Sets ca_intflg from the option word; returns the line that names the choice.
const char* ApplyOptionWord(DX_CAP& cap, const std::string& word) {
    // Words must match in full and in case: "dx_pamdenable" falls through to the last lines. Only
    // ca_intflg is written, and the pointer returned leads to a literal, so it stays valid.
    for (const OptionWord& w : kOptionWords)
        if (word == w.word) {
            cap.ca_intflg = w.flag;
            return w.log;
        }
    cap.ca_intflg = kNoAnalysis;
    return "      zDial_DxCap.ca_intflg=DX_OPTDIS (else case)";
}

// The two call-progress profiles differ only in the no-signal and no-answer times.
void WriteProfile(DX_CAP& cap, bool makeCall) {
    // Times in a DX_CAP are in units of 10 ms: the wait without any signal is 20 s for a call
    // request and 40 s for Dial, the wait for an answer 55 s and 90 s. ca_intflg is not written,
    // so this may run after ApplyOptionWord, but dx_clrcap has to come before both.
    cap.ca_nbrdna = 10;
    cap.ca_stdely = 25;
    cap.ca_cnosig = makeCall ? 2000 : 4000;
    cap.ca_lcdly = 400;
    cap.ca_hedge = 1;
    cap.ca_nsbusy = 4;
    cap.ca_nbrbeg = 2;
    cap.ca_maxansr = 700;
    cap.ca_dtn_pres = 100;
    cap.ca_dtn_npres = 300;
    cap.ca_dtn_deboff = 10;
    cap.ca_pamd_failtime = 400;
    cap.ca_pamd_minring = 200;
    cap.ca_pamd_spdval = 3;
    cap.ca_pamd_qtemp = 11;
    cap.ca_noanswer = makeCall ? 5500 : 9000;
}

// A host dial is made without analysis when no analysis was asked for and
// the digits hold no letter that asks for it ("L", "I" in either case, "X").
bool DialWithoutAnalysis(unsigned short flag, const std::string& digits, bool anyCase) {
    // Any flag other than DX_OPTDIS settles the matter before the digits are looked at. Otherwise
    // one letter is enough: "L5551234" is dialled with analysis, "5551234" without.
    if (flag != kNoAnalysis) return false;
    for (char c : digits) {
        if (c == 'L' || c == 'I' || c == 'X') return false;
        if (anyCase && (c == 'l' || c == 'i')) return false;
    }
    return true;
}

// The set-up block of a call or transfer as the line's configuration
// chooses it, built into the caller's storage. False, with the reason, when
// a number does not fit the block.
struct SetupStorage {
    // `call` holds pointers to the blocks beside it, set by BuildSetupBlock. An object must
    // therefore stay in place while the result of Pointer() is in use: a copy would still point
    // into the original.
    GC_MAKECALL_BLK call{};
    GCLIB_MAKECALL_BLK gclib{};
    MAKECALL_BLK cclib{};
    GC_MAKECALL_BLK* Pointer() { return call.gclib || call.cclib ? &call : nullptr; }
};
// The number a dial is made of: every "!" (hook flash) becomes "&".
std::string BangToAmpersand(std::string digits) {
    DialStringBangToAmpersand(digits);
    return digits;
}

} // namespace

void Dialler::PostDialogic(LineInfo& record, std::int32_t code, const char* name, std::int32_t p1, std::int32_t p2,
                           std::string_view s1, std::string_view s2, std::string_view s3) {
    const std::int32_t linedev = record.linedev.load();
    events_.PostLineEventMessage(static_cast<std::int16_t>(linedev), linedev, WM_FIRE_DIALOGICEVENT, code, name, p1, p2,
                                 0, s1, s2, s3);
}

void Dialler::PostCallState(LineInfo& record, const char* name, std::int32_t state) {
    // Unlike PostDialogic, this passes the voice channel as the second argument, not the line
    // device.
    const std::int32_t linedev = record.linedev.load();
    events_.PostLineEventMessage(static_cast<std::int16_t>(linedev), record.chdev.load(), WM_FIRE_LINEEVENT,
                                 LINE_CALLSTATE, name, state, 0, 0, "", "", "");
}

void Dialler::LogBChannelState(int linedev) {
    // Diagnosis after a refused gc_MakeCall or gc_BlindTransfer. It only writes to the log; a
    // failure to get the state is logged in turn and changes no result.
    int state = 0;
    if (gc_GetLinedevState(linedev, GCGLS_BCHANNEL, &state) != 0) {
        log_.MsgLine(linedev, "gc    gc_GetLinedevState(GCGLS_BCHANNEL) returned error");
        LogGcErrorInfo(log_, linedev);
        return;
    }
    std::string name;
    GcLineStateName(state, name);
    log_.MsgLine(linedev, Fmt("gc    gc_GetLinedevState(GCGLS_BCHANNEL)=%i (%s)", state, name.c_str()));
}

namespace {

// Fills at most one of the blocks in `s`. False comes from a parser that refused a text, with its
// reason in `why`; the pointer is already set by then, so `s` must not be used for a call. When no
// block is configured the result is true and Pointer() stays null.
bool BuildSetupBlock(TraceLog& log, LineInfo& record, SetupStorage& s, const std::string& dialString,
                     const std::string& callingNumber, std::string& why) {
    std::string defsrc;
    int family = 0;
    {
        std::lock_guard lock(record.mutex);
        defsrc = record.sIsdnDefsrc;
        family = record.ctDevInfo.ct_devfamily;
    }
    switch (ChooseSetupBlock(&log, record.linedev.load(), defsrc, family)) {
    case SetupBlockKind::Gc:
        s.call.gclib = &s.gclib;
        return ParseIsdnDefgc(log, record, s.gclib, dialString, "", callingNumber, "", &why);
    case SetupBlockKind::Cc:
        s.call.cclib = &s.cclib;
        return ParseIsdnDefcc(log, record, s.cclib, dialString, "", callingNumber, "", &why);
    case SetupBlockKind::None: break;
    }
    return true;
}

} // namespace

// ------------------------------------------------------ call-progress tones

void Dialler::DelTones_SetTones_InitCallProgress(LineInfo& record) {
    // Brings the channel's tones in line with the configuration and then starts call progress with
    // them. The order matters: dx_deltones clears the channel, the table is loaded next, and
    // dx_initcallp comes last because it takes up the tone definitions in force when it is called.
    // Board errors are logged and the next step runs anyway, so callers learn nothing of a
    // failure.
    TraceLog& log = log_;
    const int chdev = record.chdev.load();
    const int linedev = record.linedev.load();
    // With 0 the tones on the channel are left as they are; dx_initcallp at the end runs in both
    // cases.
    const std::int32_t fromFile = record.iReadTonesConfigFromConfigLineXml.load();
    if (fromFile == 0) {
        log.Msg(Fmt("      not setting call progress tones as per ConfigLine, as "
                    "hli->iReadTonesConfigFromConfigLineXml=%i",
                    fromFile));
    } else {
        std::string fileName;
        LineInfo::ToneDef table[LineInfo::kToneDefs];
        {
            std::lock_guard lock(record.mutex);
            fileName = record.strConfigLineFilename;
            for (int i = 0; i < LineInfo::kToneDefs; ++i) table[i] = record.ToneDefs[i];
        }
        log.Msg(Fmt("      setting call progress tones according to [%s] as hli->iReadTonesConfigFromConfigLineXml=%i",
                    fileName.c_str(), fromFile));
        if (const int rc = dx_deltones(chdev); rc != 0)
            log.MsgLine(linedev,
                        Fmt("      dx_deltones error (DelTones_SetTones_InitCallProgress) %i %li %s", rc,
                            ATDV_LASTERR(chdev), Text(ATDV_ERRMSGP(chdev))));
        else
            log.MsgLevel(10, linedev,
                         Fmt("dlgc  dx_deltones(%i) returned ok (DelTones_SetTones_InitCallProgress)", chdev));
        int applied = 0;
        for (int i = 0; i < LineInfo::kToneDefs; ++i) {
            const LineInfo::ToneDef& tone = table[i];
            if (tone.iInUse != 1) continue;
            // Standard tones are changed rather than added and do not count against
            // kMaxUserTonesApplied. TID_RNGBK2 is passed over without a log line.
            if (IsStandardToneId(tone.iToneId)) {
                if (tone.iToneId != TID_RNGBK2) ToneChange(log, 0, tone, i);
                continue;
            }
            // Skips the tone and goes on instead of leaving the loop, since standard tones later
            // in the table still have to be changed.
            if (applied >= kMaxUserTonesApplied) {
                log.Msg(Fmt("      too may tones have been defined for this channel. Tone [%s] not loaded",
                            tone.sToneName.c_str()));
                continue;
            }
            ToneAdd(log, chdev, tone);
            {
                // Stored in the order of loading, not by table index: user tones at table places 0
                // and 3 with a standard one between them land in entries 0 and 1. The test above
                // keeps `applied` below kMaxUserTonesApplied.
                std::lock_guard lock(record.mutex);
                record.iToneUserID[applied] = tone.iToneId;
                record.sToneUserName[applied] = tone.sToneName;
            }
            log.Msg(Fmt("      tone description save hli=0x%x, iToneUserID[%i]=%i sToneUserName[%i]=[%s]", record.index,
                        applied, tone.iToneId, applied, tone.sToneName.c_str()));
            ++applied;
        }
    }
    if (const int rc = dx_initcallp(chdev); rc != 0)
        log.MsgLine(linedev,
                    Fmt("      dx_initcallp error (DelTones_SetTones_InitCallProgress) %i %li %s", rc,
                        ATDV_LASTERR(chdev), Text(ATDV_ERRMSGP(chdev))));
    else
        log.MsgLevel(10, linedev, Fmt("      cp_init(%i) returned ok (DelTones_SetTones_InitCallProgress)", chdev));
}

// ---------------------------------------------------------- placing a call

std::string Dialler::LineMakeCall(std::int32_t hLineDev, std::int32_t hCall, const std::string& strNumberToCall,
                                  const std::string& strCallProgressOptions, std::int32_t lTimeout,
                                  std::int32_t lParam1, std::int32_t lParam2, const std::string& strParam1,
                                  const std::string& strParam2) {
    // An empty result means that the request was accepted, not that the call is up; the outcome
    // follows as events. Texts that do not fit are refused before the record is changed. After
    // that the analog way goes off hook and leaves the dialling to DialAfterSeizure, while the
    // digital way hands the number to gc_MakeCall at once.
    LineInfo* found = chain_.FindLineStruct(hLineDev, "LineMakeCall", &log_);
    if (!found) return "ERROR hli not found";
    LineInfo& record = *found;
    const std::int32_t chdev = record.chdev.load();
    const std::int32_t linedev = record.linedev.load();
    log_.MsgLevel(2, hLineDev,
                  Fmt("ocxfn LineMakeCall(linedev=%i, hcall=%i, %s, callprog=%s, timeout=%i, params:[%i,%i,cid=%s,%s]) "
                      "chdev=%i, dtidev=%i",
                      hLineDev, hCall, strNumberToCall.c_str(), strCallProgressOptions.c_str(), lTimeout, lParam1,
                      lParam2, strParam1.c_str(), strParam2.c_str(), chdev, record.dtidev.load()));
    // Keeps an outgoing call from taking a line on which a call is coming in. OnTdxSetHook puts
    // the direction back to kNoCall when the line goes on hook.
    if (record.iCallDirection.load() == kCallInbound)
        return "Inbound call arriving on this line. Outgoing call canceled.";

    std::string prefix, protocol, network, route;
    {
        std::lock_guard lock(record.mutex);
        prefix = record.sRule_DialPrefix;
        protocol = record.strProtocol;
        network = record.strDti;
        route = record.routetonetwork;
    }
    // The prefix counts towards the length, so the joined text is checked and not the host's
    // number alone.
    const std::string dialString = prefix + strNumberToCall;
    const bool analog = ContainsNoCase(network, "dxxx");
    // Nothing of the request is kept when a text does not fit its field.
    const auto refuse = [this, hLineDev](const std::string& text) {
        log_.MsgLine(hLineDev, text);
        return text;
    };
    if (!FitsField(dialString, kNumberField))
        return refuse(Fmt("ERROR LineMakeCall number [%s] with its dial prefix is longer than %zu characters",
                          dialString.c_str(), kNumberField - 1));
    if (!FitsField(strCallProgressOptions, kNumberField))
        return refuse(Fmt("ERROR LineMakeCall call progress option longer than %zu characters", kNumberField - 1));
    if (!FitsField(strParam1, kLongTextField) || !FitsField(strParam2, kLongTextField))
        return refuse(Fmt("ERROR LineMakeCall caller id or options longer than %zu characters", kLongTextField - 1));
    // The words "none" and "default" are no number: none presents an empty
    // calling number, default the line's own.
    const bool noCallerId = SameWordNoCase(strParam1, "none");
    const std::string blockCallingNumber = noCallerId ? "" : strParam1;
    SetupStorage setup;
    std::string unfit;
    // The block is built before the call changes the line: a number that does not fit refuses the call.
    if (!analog && !BuildSetupBlock(log_, record, setup, dialString, blockCallingNumber, unfit))
        return refuse("ERROR LineMakeCall " + unfit);

    // Set before the off-hook is asked for: its completion is handled on the event thread, where
    // OnTdxSetHook picks its branch by this value.
    record.iCallDirection.store(kCallOutbound);
    record.dwPlayId.store(0);
    record.dwRecId.store(0);
    record.dwRecIdForResume.store(0);
    record.lRecordingOrPausedStatus.store(0);

    // A line whose protocol does not name ISDN gets its voice resources routed now, unless its
    // configured route is set and lacks "onmakecall".
    if (ContainsNoCase(protocol, "ISDN")) {
        log_.MsgLevel(7, hLineDev, "      makecall protocol is: ISDN");
    } else {
        log_.MsgLevel(7, hLineDev, "      makecall protocol is: non-ISDN");
        if (route.empty() || ContainsNoCase(route, "onmakecall")) {
            lines_.RouteResources(network);
        } else {
            log_.MsgLevel(7, hLineDev, Fmt("      not routing voice to network as config is [%s]", route.c_str()));
        }
    }

    DX_CAP cap{};
    dx_clrcap(&cap);
    ApplyOptionWord(cap, strCallProgressOptions);
    WriteProfile(cap, true);
    {
        // What the later dial needs is left in the record, because DialAfterSeizure runs on the
        // event thread and may do so before or after this method returns. The fields must
        // therefore be complete before dx_sethook is called.
        std::lock_guard lock(record.mutex);
        record.Dial_hCall = hCall;
        record.strDialString = dialString;
        record.strCallProgressOptions = strCallProgressOptions;
        record.Dial_lTimeout = lTimeout;
        record.Dial_lParam1 = lParam1;
        record.Dial_lParam2 = lParam2;
        record.Dial_strParam1 = strParam1;
        record.Dial_strParam2 = strParam2;
        record.zDial_DxCap = cap;
    }
    dx_addspddig(chdev, 0, 255);
    dx_addvoldig(chdev, 0, 255);

    if (analog) {
        record.iCallDirection.store(kCallOutbound);
        if (const int rc = dx_sethook(chdev, DX_OFFHOOK, EV_ASYNC); rc != 0) {
            log_.MsgLine(hLineDev, Fmt("      dx_sethook(%i, DX_OFFHOOK) => %i", chdev, rc));
            // No completion follows a refused off-hook: the caller must not wait for one.
            return Fmt("ERROR dx_sethook(%i, DX_OFFHOOK) => %i %s", chdev, rc, BoardErrorText(chdev).c_str());
        }
        log_.MsgLevel(7, hLineDev, Fmt("      dx_sethook(%i, DX_OFFHOOK) ok", chdev));
        return "";
    }

    record.crn_used.store(1);
    if (SameWordNoCase(strParam1, "default")) {
        // the line's own calling number
    } else if (strParam1.empty()) {
        log_.MsgLevel(5, linedev, "      outgoing cid is blank. SetCallingNum not called.");
    } else {
        // "none" passes an empty number to the library, whereas an empty strParam1 leaves the
        // setting as it was. A failure is logged and the call is still made.
        const std::string number = noCallerId ? "" : strParam1;
        const int rc = gc_SetCallingNum(linedev, number.c_str());
        const std::string call = noCallerId ? Fmt("      set outgoing cid(%i, [%s]='')", linedev, strParam1.c_str())
                                            : Fmt("      set outgoing cid(%i, [%s])", linedev, strParam1.c_str());
        if (rc != 0) {
            log_.MsgLevel(3, linedev, call + Fmt(" => %i", rc));
            LogGcErrorInfo(log_, linedev);
        } else {
            log_.MsgLevel(5, linedev, call + " ok");
        }
    }
    log_.MsgLevel(7, linedev, Fmt("gc    gc_MakeCall(%s) call", dialString.c_str()));
    // gc_MakeCall writes through a pointer to a CRN, while the record keeps an atomic 32-bit
    // value, hence the local. It goes back into the record after success only, so a refused call
    // leaves the former reference there.
    CRN crn = record.crn.load();
    if (const int rc = gc_MakeCall(linedev, &crn, dialString.c_str(), setup.Pointer(), lTimeout, EV_ASYNC); rc != 0) {
        log_.MsgLine(linedev, Fmt("gc    gc_MakeCall(%i, [%s], %i) => %i", linedev, dialString.c_str(), lTimeout, rc));
        std::string gcMessage, ccMessage;
        LogGcErrorInfo(log_, linedev, &gcMessage, &ccMessage);
        LogBChannelState(linedev);
        return "ERROR: " + gcMessage + " : " + ccMessage;
    }
    record.crn.store(static_cast<std::int32_t>(crn));
    log_.MsgLevel(7, linedev, Fmt("gc    gc_MakeCall(%i, [%s], %i) ok", linedev, dialString.c_str(), lTimeout));
    if (cap.ca_intflg == kNoAnalysis)
        log_.MsgLevel(4, linedev,
                      Fmt("      call progress detection not enabled as ca_intflg == DX_OPTDIS (%i)", cap.ca_intflg));
    else
        log_.MsgLevel(4, linedev, "      call progress detection not enabled. We'll wait till after connect");
    return "";
}

// ------------------------------------------------------------------ dialling

std::string Dialler::Dial(std::int32_t hLineDev, std::int32_t hTask, const std::string& strDigitsToDial,
                          const std::string& strCallProgressOptions, std::int32_t lParam1, std::int32_t lParam2,
                          const std::string& strParam1, const std::string& strParam2) {
    // Dials at once on an idle channel. On a busy one the digits are kept in the record, the
    // running activity is stopped and the dial is left to StartPendingDial. An empty result covers
    // both cases; the end is reported later by OnTdxDial or OnTdxCallp.
    log_.MsgLevel(3, hLineDev,
                  Fmt("ocxfn Dial(%i,%i,[%s],%s,%i,%i,%s,%s)", hLineDev, hTask, strDigitsToDial.c_str(),
                      strCallProgressOptions.c_str(), lParam1, lParam2, strParam1.c_str(), strParam2.c_str()));
    LineInfo* found = chain_.FindLineStruct(hLineDev, "Dial", &log_);
    if (!found) return "ERROR hli not found";
    LineInfo& record = *found;
    if (!FitsField(strDigitsToDial, kNumberField) || !FitsField(strCallProgressOptions, kNumberField)) {
        const std::string text =
            Fmt("ERROR Dial digits or call progress option longer than %zu characters", kNumberField - 1);
        log_.MsgLine(hLineDev, text);
        return text;
    }
    const int chdev = record.chdev.load();
    // The host's task id travels as the play id: OnTdxDial takes it out and returns it with
    // WM_FIRE_PLAYEND.
    record.dwPlayId.store(hTask);
    DX_CAP cap{};
    dx_clrcap(&cap);
    log_.MsgLevel(4, hLineDev, ApplyOptionWord(cap, strCallProgressOptions));
    // Without an option word the fields stay at 0 as dx_clrcap left them, and the board applies
    // its own defaults. That matters when a letter in the digits asks for analysis after all.
    if (cap.ca_intflg != kNoAnalysis) WriteProfile(cap, false);
    const std::string digits = BangToAmpersand(strDigitsToDial);
    {
        // Clears what an earlier call request left, so its options are not mixed with this dial.
        // The digits and the DX_CAP are stored on both ways, as StartPendingDial reads them when
        // the channel is busy.
        std::lock_guard lock(record.mutex);
        record.zDial_DxCap = cap;
        record.Dial_hCall = 0;
        record.strDialString = digits;
        record.strCallProgressOptions.clear();
        record.Dial_lTimeout = record.Dial_lParam1 = record.Dial_lParam2 = 0;
        record.Dial_strParam1.clear();
        record.Dial_strParam2.clear();
    }
    const long state = ATDX_STATE(chdev);
    if (state == CS_IDLE) {
        if (cap.ca_intflg != kNoAnalysis) DelTones_SetTones_InitCallProgress(record);
        int rc = 0;
        if (DialWithoutAnalysis(cap.ca_intflg, digits, true)) {
            log_.MsgLevel(4, hLineDev,
                          Fmt("      dx_dial(%i,[%s],off) as ca_intflg=%i", chdev, digits.c_str(), cap.ca_intflg));
            rc = dx_dial(chdev, digits.c_str(), &cap, EV_ASYNC);
        } else {
            log_.MsgLevel(4, hLineDev, Fmt("      dx_dial(%i,[%s],on)", chdev, digits.c_str()));
            rc = dx_dial(chdev, digits.c_str(), &cap, EV_ASYNC | DX_CALLP);
        }
        if (rc < 0) {
            // The text starts with six blanks. The result drops five of them and puts the word
            // ERROR in front, which gives "ERROR dx_dial(...".
            const std::string text =
                Fmt("      dx_dial(%i,%s) => %i %s state=%li:%s", chdev, digits.c_str(), rc,
                    BoardErrorText(chdev).c_str(), state, ChannelStateName(static_cast<std::int32_t>(state)));
            log_.MsgLine(hLineDev, text);
            // No end event follows a refused dial: the caller must not wait for one.
            return "ERROR" + text.substr(5);
        }
        log_.MsgLevel(4, hLineDev, Fmt("      dx_dial(%i,%s) ok", chdev, digits.c_str()));
        return "";
    }
    // The channel is busy: the digits wait, and the running activity is stopped.
    record.iDialPending.store(1);
    // The pending flag goes up before the stop: the stop's completion can reach the event thread
    // at any moment, and StartPendingDial does nothing while the flag is 0.
    StopChannel(log_, chdev, chdev, "      dx_stopch call in Dial");
    return "";
}

bool Dialler::StartPendingDial(LineInfo& record) {
    // Taken once: whoever clears the flag makes the dial.
    std::int32_t pending = 1;
    if (!record.iDialPending.compare_exchange_strong(pending, 0)) return false;
    std::string digits;
    DX_CAP cap{};
    {
        // Reads what the last Dial left. Requests made while the channel is busy share one flag
        // and one strDialString, so "12" followed by "34" dials "34" alone.
        std::lock_guard lock(record.mutex);
        digits = record.strDialString;
        cap = record.zDial_DxCap;
    }
    TraceLog& log = log_;
    const int chdev = record.chdev.load();
    int rc = 0;
    if (DialWithoutAnalysis(cap.ca_intflg, digits, false)) {
        log.MsgLevel(5, chdev, Fmt("      dx_dial(%i,[%s],off) as ca_intflg=%i", chdev, digits.c_str(), cap.ca_intflg));
        rc = dx_dial(chdev, digits.c_str(), &cap, EV_ASYNC);
    } else {
        log.MsgLevel(5, chdev, Fmt("      dx_dial(%i,[%s],on)", chdev, digits.c_str()));
        rc = dx_dial(chdev, digits.c_str(), &cap, EV_ASYNC | DX_CALLP);
    }
    // A refusal goes to the log alone, as the host's Dial has already returned. The result stays
    // true because it says that a kept dial was taken, not that the board accepted it.
    if (rc < 0)
        log.MsgLine(chdev,
                    Fmt("      dx_dial(%i,%s) => %i %s", chdev, digits.c_str(), rc, BoardErrorText(chdev).c_str()));
    else
        log.MsgLevel(10, chdev, Fmt("      dx_dial(%i,%s) ok", chdev, digits.c_str()));
    return true;
}

// ---------------------------------------------------- transfer and display

std::string Dialler::DlgcApiGcBlindTransfer(std::int32_t hLineDev, std::int32_t lCrn, const std::string& sDestNumber,
                                            const std::string& sOptionsXml, std::int32_t lTimeout) {
    log_.MsgLevel(5, hLineDev,
                  Fmt("ocxfn DlgcApiGcBlindTransfer(hLineDev=%i, lCrn=%i, sDestNumber=%s, sOptionsXml=%s, lTimeout=%i",
                      hLineDev, lCrn, sDestNumber.c_str(), sOptionsXml.c_str(), lTimeout));
    LineInfo* found = chain_.FindLineStruct(hLineDev, "DlgcApiGcBlindTransfer", &log_);
    if (!found) {
        log_.Msg("ERROR hLineDev not found in DlgcApiGcBlindTransfer");
        return "";
    }
    LineInfo& record = *found;
    const std::int32_t linedev = record.linedev.load();
    if (!FitsField(sDestNumber, kNumberField)) {
        const std::string text =
            Fmt("ERROR DlgcApiGcBlindTransfer number longer than %zu characters", kNumberField - 1);
        log_.MsgLine(linedev, text);
        return text;
    }
    // Built before the transfer is asked for, so a number that does not fit leaves the call as it
    // is. No calling number is given for the block.
    SetupStorage setup;
    std::string unfit;
    if (!BuildSetupBlock(log_, record, setup, sDestNumber, "", unfit)) {
        const std::string text = "ERROR DlgcApiGcBlindTransfer " + unfit;
        log_.MsgLine(linedev, text);
        return text;
    }
    const CRN crn = record.crn.load();
    log_.MsgLevel(7, linedev, Fmt("gc    gc_BlindTransfer(%s) call", sDestNumber.c_str()));
    if (const int rc = gc_BlindTransfer(crn, sDestNumber.c_str(), setup.Pointer(), lTimeout, EV_ASYNC); rc != 0) {
        log_.MsgLine(linedev,
                     Fmt("gc    gc_BlindTransfer(%li, [%s], %i) => %i", crn, sDestNumber.c_str(), lTimeout, rc));
        LogGcErrorInfo(log_, linedev);
        LogBChannelState(linedev);
        return "";
    }
    log_.MsgLevel(7, linedev, Fmt("gc    gc_BlindTransfer(%li, [%s], %i) ok", crn, sDestNumber.c_str(), lTimeout));
    return "";
}

std::string Dialler::PbxHandsetDisplayGet(std::int32_t hLine, std::int32_t lParam1, std::int32_t lParam2,
                                          const std::string& sParam1, const std::string& sParam2) {
    constexpr std::size_t kDisplayChars = kNumberField - 1;
    log_.MsgLevel(
        3, hLine,
        Fmt("ocxfn PbxHandsetDisplayGet(%i,%i,%i,%s,%s)", hLine, lParam1, lParam2, sParam1.c_str(), sParam2.c_str()));
    LineInfo* record = chain_.FindLineStruct(hLine, "PbxHandsetDisplayGet", &log_);
    if (!record) return "ERROR hli not found";
    const int chdev = record->chdev.load();
    // Room beyond the record's field, so that a board that writes more than it should stays inside.
    char buffer[1024] = {};
    // Stays the answer when d42_display fails, so the host and strPbxDisplay get this word rather
    // than an ERROR text.
    std::string display = "NotSupported";
    if (d42_display(chdev, buffer) != 0) {
        log_.MsgLine(chdev, Fmt("      pbx display (%i) %s", chdev, BoardErrorText(chdev).c_str()));
    } else {
        // Ends the text inside the buffer even when all 1024 bytes were filled, since the
        // assignment reads up to the first zero byte.
        buffer[sizeof buffer - 1] = 0;
        display = buffer;
        if (display.size() > kDisplayChars) {
            log_.MsgLine(chdev, Fmt("      pbx display (%i) longer than %zu characters: cut", chdev, kDisplayChars));
            display.resize(kDisplayChars);
        }
        log_.MsgLevel(4, chdev, Fmt("      pbx display (%i) = [%s]", chdev, display.c_str()));
    }
    // Locked after the board call, so a slow display request does not hold up other users of the
    // record.
    std::lock_guard lock(record->mutex);
    record->strPbxDisplay = display;
    return display;
}

// -------------------------------------------------------- voice completions

// A dial ended: the host hears of it (a dial of a call request that needs
// no analysis connects the call), and what waited for the channel starts.
void Dialler::OnTdxDial(LineInfo& record) {
    // Read and cleared in one step, so the task id is reported once.
    const std::int32_t playId = record.dwPlayId.exchange(0);
    record.dwRecId.store(0);
    record.dwRecTaskId.store(0);
    record.lRecordingOrPausedStatus.store(0);
    PostDialogic(record, TDX_DIAL, "TDX_DIAL", 0, 0);
    // 1 marks the dial of a call request, set by DialAfterSeizure. Any other dial ends with
    // WM_FIRE_PLAYEND and the task id taken above.
    if (record.iMakeCallDialPending.exchange(0) == 1) {
        std::string options;
        {
            std::lock_guard lock(record.mutex);
            options = record.strCallProgressOptions;
        }
        // With any other option the call is not connected yet, and OnTdxCallp reports its outcome.
        // This test must agree with the one in DialAfterSeizure that chooses the kind of dial.
        if (options.empty() || options == "CONNECT_IMMEDIATELY") {
            record.gc_call_state.store(GCST_CONNECTED);
            PostCallState(record, "LINE_CALLSTATE-LINECALLSTATE_CONNECTED", kCallStateConnected);
        }
    } else {
        events_.PostWindow(WM_FIRE_PLAYEND, record.linedev.load(), playId);
    }
    // Comes last, so that clearing the ids above cannot hit the play, recording or dial started by
    // this call.
    player_.StartAnyQueuedPlayOrRecOrDial(&record);
}

// The call analysis of a dial ended: its result reported with its names.
void Dialler::OnTdxCallp(LineInfo& record) {
    TraceLog& log = log_;
    const int chdev = record.chdev.load();
    // The dial of an outgoing call ends here when it was analysed.
    record.iMakeCallDialPending.store(0);
    // The reason the analysis ended decides what follows. An error or a connection brings a second
    // value from the board, a stop is not reported and lets queued work start, and other results,
    // such as busy or no answer, are posted with 0 as the second value.
    const std::int32_t result = static_cast<std::int32_t>(ATDX_CPTERM(chdev));
    std::string name, text;
    CallAnalysisNameAndText(result, name, text);
    log.MsgLevel(4, chdev, Fmt("      TDX_CALLP %s (%s)", name.c_str(), text.c_str()));
    if (result == CR_ERROR) {
        const std::int32_t error = static_cast<std::int32_t>(ATDX_CPERROR(chdev));
        std::string errorName, errorText;
        SitErrorNameAndText(error, errorName, errorText);
        log.MsgLine(chdev, Fmt("      TDX_CALLP CR_ERROR %s (%s)", errorName.c_str(), errorText.c_str()));
        PostDialogic(record, TDX_CALLP, "TDX_CALLP", CR_ERROR, error, name, errorName);
    } else if (result == CR_CNCT) {
        // The event's own name is the first text in this branch, followed by the result and the
        // connection type; the other branches put the result's name first. No LINE_CALLSTATE is
        // posted as in OnTdxDial, so the host learns of the connection from this event.
        const std::int32_t connection = static_cast<std::int32_t>(ATDX_CONNTYPE(chdev));
        std::string connName, connText, eventName, eventText;
        ConnTypeNameAndText(connection, connName, connText);
        TdxEventNameAndText(TDX_CALLP, eventName, eventText);
        log.MsgLevel(4, chdev, Fmt("      TDX_CALLP CR_CNCT %s (%s)", connName.c_str(), connText.c_str()));
        record.gc_call_state.store(GCST_CONNECTED);
        PostDialogic(record, TDX_CALLP, "TDX_CALLP", CR_CNCT, connection, eventName, name, connName);
    } else if (result == CR_STOPD) {
        player_.StartAnyQueuedPlayOrRecOrDial(&record);
    } else {
        PostDialogic(record, TDX_CALLP, "TDX_CALLP", result, 0, name);
    }
}

// The line of an outgoing call is off hook: its loop current noted, the
// number dialled (with call progress when the request asked for it).
void Dialler::DialAfterSeizure(LineInfo& record, long type) {
    TraceLog& log = log_;
    const int chdev = record.chdev.load();
    PostDialogic(record, TDX_SETHOOK, "TDX_SETHOOK", 0, 0, "DX_OFFHOOK", "CALL_OUTBOUND");
    const long lineStatus = ATDX_LINEST(chdev);
    const long channelState = ATDX_STATE(chdev);
    record.lAtdx_LineSt.store(static_cast<std::int32_t>(lineStatus));
    record.lAtdx_State.store(static_cast<std::int32_t>(channelState));
    log.MsgLine(-1,
                Fmt("      lAtdx_LineSt=0x%lx:%s lAtdx_State=0x%lx:%s ", lineStatus,
                    LineStatusBitsText(static_cast<std::int32_t>(lineStatus)), channelState,
                    ChannelStateName(static_cast<std::int32_t>(channelState))));
    if (lineStatus & RLS_LCSENSE) {
        log.MsgLine(chdev,
                    "      RLS_LCSENSE - loop current not reported present yet. Raise RLS_LCSENSE "
                    "event but continue with dialing.");
        // The code is that of the hook event and the texts are the same as in the event posted
        // above, so the host can tell the two apart by the name alone.
        PostDialogic(record, static_cast<std::int32_t>(type), "RLS_LCSENSE", 0, 0, "DX_OFFHOOK", "CALL_OUTBOUND");
    } else {
        log.MsgLine(chdev, "      loop current is present. RLS_LCSENSE flag not set.");
    }
    std::string number, options;
    DX_CAP cap{};
    {
        // Converted in the record itself, since LineMakeCall keeps the host's text as it came:
        // "9!123" becomes "9&123".
        std::lock_guard lock(record.mutex);
        DialStringBangToAmpersand(record.strDialString);
        number = record.strDialString;
        options = record.strCallProgressOptions;
        cap = record.zDial_DxCap;
    }
    // Raised before the dial so that OnTdxDial takes the completion for that of a call request.
    // OnTdxCallp and an on-hook lower it again.
    record.iMakeCallDialPending.store(1);
    // The option text decides, not ca_intflg: DX_OPTDIS or an unknown word is dialled with
    // DX_CALLP too.
    if (!options.empty() && options != "CONNECT_IMMEDIATELY") {
        DelTones_SetTones_InitCallProgress(record);
        if (const int rc = dx_dial(chdev, number.c_str(), &cap, DX_CALLP | EV_ASYNC); rc < 0)
            log.MsgLine(chdev,
                        Fmt("      dx_dial([%s], with call progress) => %i %s", number.c_str(), rc,
                            BoardErrorText(chdev).c_str()));
        else
            log.MsgLine(chdev, Fmt("      dx_dial([%s], with call progress) ok", number.c_str()));
    } else {
        if (const int rc = dx_dial(chdev, number.c_str(), &cap, EV_ASYNC); rc < 0)
            log.MsgLine(chdev,
                        Fmt("      dx_dial([%s], no call progress) => %i %s", number.c_str(), rc,
                            BoardErrorText(chdev).c_str()));
        else
            log.MsgLine(chdev, Fmt("      dx_dial([%s], no call progress) ok", number.c_str()));
    }
    // strDialString now holds the number of this call. A flag left by an earlier Dial would make
    // StartPendingDial dial that number a second time.
    record.iDialPending.store(0);
}

// The hook changed: on hook ends the call; off hook connects an inbound
// call or dials an outbound one.
void Dialler::OnTdxSetHook(LineInfo& record, long dev, long type, const void* data, long length) {
    TraceLog& log = log_;
    const int chdev = record.chdev.load();
    // Missing or short event data is taken as on hook, and so is any value other than DX_OFFHOOK.
    // memcpy is used because the data need not be aligned for a short.
    unsigned short hook = DX_ONHOOK;
    if (data && length >= static_cast<long>(sizeof hook)) std::memcpy(&hook, data, sizeof hook);
    const char* hookName = hook == DX_OFFHOOK ? "DX_OFFHOOK" : "DX_ONHOOK";
    log.MsgLevel(4, chdev, Fmt("ev    TDX_SETHOOK %s", hookName));
    if (hook != DX_OFFHOOK) {
        // With the direction back at kNoCall the next LineMakeCall is no longer refused as
        // inbound, and with iMakeCallDialPending at 0 a late TDX_DIAL is not taken for a call
        // request.
        record.iCallDirection.store(kNoCall);
        record.lRingCount.store(0);
        record.iMakeCallDialPending.store(0);
        dx_setevtmsk(static_cast<int>(dev), 0xB9);
        PostDialogic(record, TDX_SETHOOK, "TDX_SETHOOK", 0, 0, "DX_ONHOOK");
        PostCallState(record, "LINE_CALLSTATE-LINECALLSTATE_IDLE", kCallStateIdle);
        // The line's opening waits for this flag: set last.
        record.iOnHookArrived.store(1);
        return;
    }
    // Off hook looks the same to the board for an answered call and for one being placed; the
    // direction stored earlier tells them apart. An inbound call counts as connected at once, an
    // outbound one still has to be dialled.
    switch (record.iCallDirection.load()) {
    case kCallInbound:
        DelTones_SetTones_InitCallProgress(record);
        record.gc_call_state.store(GCST_CONNECTED);
        PostDialogic(record, TDX_SETHOOK, "TDX_SETHOOK", 0, 0, "DX_OFFHOOK", "CALL_INBOUND");
        PostCallState(record, "LINE_CALLSTATE-LINECALLSTATE_CONNECTED", kCallStateConnected);
        return;
    case kCallOutbound: DialAfterSeizure(record, type); return;
    default: log.Msg("ERROR iCallDirection not set."); return;
    }
}

// A channel error: reported, the channel stopped once, its media ids cleared.
void Dialler::OnTdxError(LineInfo& record) {
    TraceLog& log = log_;
    const int chdev = record.chdev.load();
    log.Msg(Fmt("ev    TDX_ERROR   hli=%i chdev=%i %s", record.index, chdev, BoardErrorText(chdev).c_str()));
    PostDialogic(record, TDX_ERROR, "TDX_ERROR", 0, 0);
    std::int32_t stopped = 0;
    // The first error issues the stop. Later ones are still reported above but end here until the
    // flag is 0 again, so an error brought on by the stop itself cannot set off a chain of stops.
    if (!record.iStopIssuedAfterError.compare_exchange_strong(stopped, 1)) {
        log.MsgLevel(7, chdev, Fmt("      dx_stopch %i from within TDX_ERROR handler issued already", chdev));
        return;
    }
    StopChannel(log, chdev, chdev, "      dx_stopch call in TDX_ERROR", 7,
                Fmt("      dx_stopch %i ok (issued from within TDX_ERROR handler)", chdev));
    log.MsgLevel(7, chdev, "      clearing dwPlayId and dwRecId");
    // No WM_FIRE_PLAYEND is posted here for the ids dropped; the host is told through TDX_ERROR.
    record.dwPlayId.store(0);
    record.dwRecId.store(0);
    record.dwRecTaskId.store(0);
    record.lRecordingOrPausedStatus.store(0);
}

void Dialler::OnVoiceCompletion(LineInfo& record, long dev, long type, const void* data, long length) {
    // Starting queued work is left to the single cases: a finished dial, a stopped analysis and a
    // wink do it, while hook changes, errors and events that are only reported do not.
    switch (type) {
    case TDX_DIAL: OnTdxDial(record); return;
    case TDX_CALLP: OnTdxCallp(record); return;
    case TDX_SETHOOK: OnTdxSetHook(record, dev, type, data, length); return;
    case TDX_WINK:
        PostDialogic(record, TDX_WINK, "TDX_WINK", 0, 0);
        player_.StartAnyQueuedPlayOrRecOrDial(&record);
        return;
    case TDX_ERROR: OnTdxError(record); return;
    default: {
        // Reported only: the event's name, its type as the code, no values.
        std::string name, text;
        TdxEventNameAndText(static_cast<std::int32_t>(type), name, text);
        PostDialogic(record, static_cast<std::int32_t>(type), name.c_str(), 0, 0);
        return;
    }
    }
}

// Works in place, one character for one, so the length stays the same and digits that Dial has
// checked against their field still fit. A second pass over the same text changes nothing.
void DialStringBangToAmpersand(std::string& text) {
    for (char& c : text)
        if (c == '!') c = '&';
}

} // namespace zktel
