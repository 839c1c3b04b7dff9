#include <engine/modScriptEventCode.h>

#include <exception>

#include <engine/CommandLink.h>
#include <engine/HvEngine.h>
#include <engine/PendingServices.h>
#include <engine/modAnswer.h>
#include <engine/modCallState.h>
#include <engine/modDatabaseQuery.h>
#include <engine/modGetNumbers.h>
#include <engine/modGosub.h>
#include <engine/modHangup.h>
#include <engine/modIdleStates.h>
#include <engine/modPaths.h>
#include <engine/modRecordModule.h>
#include <engine/modPlayModule.h>
#include <engine/modReinit.h>
#include <engine/modResultLogs.h>
#include <engine/modResultVars.h>
#include <engine/modRunModule.h>
#include <engine/modRunProgram.h>
#include <engine/modRvReplace.h>
#include <engine/modSayNumbers.h>
#include <engine/modScriptStart.h>
#include <engine/modTimers.h>
#include <engine/zkTel1Events.h>
#include <vbrt/Error.h>
#include <vbrt/Strings.h>

namespace {

std::string N(std::int64_t v) { return std::to_string(v); }

// The global end-of-call key ([PBX] HangupOnDtmf), compared without regard
// to case; an empty setting matches no key.
bool IsEndOfCallKey(HvEngine& e, char key) {
    const std::string& k = e.ini.strIni_Pbx_HangupOnDtmf;
    return !k.empty() && vbrt::UCase(std::string(1, key)) == vbrt::UCase(k);
}

bool IsKeyCode(std::int32_t code) { return code >= 0 && code < 128; }

// The states whose handlers are built by the modules, transfers and
// outbound calls.
bool IsModuleState(std::int32_t state) {
    switch (state) {
    case 1100:
    case 1101:
    case 1140:
    case 1150:
    case 1151:
    case 1152:
    case 1153:
    case 1200:
    case 1201:
    case 1300:
    case 1301:
    case 1302:
    case 1400:
    case 1500:
    case 1501:
    case 1600:
    case 1800:
    case 1901:
    case 1902:
    case 1903:
    case 1904:
    case 1905:
    case 1906:
    case 1907:
    case 1910:
    case 1911:
    case 1921:
    case 1922:
    case 5200: return true;
    default: return false;
    }
}

} // namespace

void ScriptEventCode(HvEngine& e, std::int32_t lineId, std::int32_t code, const std::string& name, std::int32_t lParam1,
                     std::int32_t lParam2, std::int32_t lParam3, const std::string& sParam1, const std::string& sParam2,
                     const std::string& sParam3) {
    ScriptEventCode(e, LineEvent{lineId, code, name, lParam1, lParam2, lParam3, sParam1, sParam2, sParam3});
}

void ScriptEventCode(HvEngine& e, LineEvent ev) {
    LineState* line = e.Line(ev.lineId);
    if (!line) throw vbrt::VbError(vbrt::errSubscript);
    const std::int32_t lid = ev.lineId;
    const std::int32_t state = line->iState; // the dispatch uses the state of the entry
    e.TraceLog(3, lid, "event " + ev.name + ", iCode=" + N(ev.code) + " state=" + N(state));
    int step = 3;
    try {
        step = 4;
        if (line->iIvrDev < 1) {
            e.TraceLogError(lid, "LineState(iLineId).iIvrDev=" + N(line->iIvrDev));
            throw std::runtime_error("the line has no device");
        }
        step = 5;
        if (e.bEventNotifierCreated) {
            const std::string type = ev.name.empty() ? EventCodeName(static_cast<std::int16_t>(ev.code)) : ev.name;
            const std::string status = fireLineEvent(e, lid, type, ev.lParam1, ev.sParam1);
            if (!status.empty()) throw std::runtime_error("fireLineEvent: " + status);
        }
        step = 6;
        switch (ev.code) {
        case 9013:
            e.TraceLog(8, lid, "      setting iDialoutReadyToDialout = 1");
            line->iDialoutReadyToDialout = 1;
            return;
        case 9008: ReinitTelephonyAtIDLE(e, lid); return;
        case 9101: HangupCallStage2(e, lid); return;
        case 9102: {
            std::string cause = line->strDropCauseValue;
            HangupCallLineDrop(e, lid, cause);
            line->strDropCauseValue.clear();
            return;
        }
        case 9800:
            line->iImmediateModulesInRow = 0;
            RunModule(e, lid, line->iHvmIdx, "", "");
            return;
        default: break;
        }
        step = 7;
        if (ev.code == 9701) e.TraceLog(4, lid, "ring  went away (hvm timeout) - (not used)");
        step = 8;
        if (IsKeyCode(ev.code)) {
            const char key = static_cast<char>(ev.code);
            if (IsEndOfCallKey(e, key)) {
                const std::string k(1, key);
                if (state == 1201) {
                    e.TraceLog(1, lid, "Global End-of-Call DTMF (" + k + ") during recording.");
                } else if (state == 5200) {
                    pending::DialoutProcessFailedDial(e, lid, "Uncontactable_Error",
                                                      "ScriptEventCode-strIni_Pbx_HangupOnDtmf=sDtmfKey");
                    HangupCall(e, lid, "Global End-of-Call DTMF (" + k + ") while dialing out");
                    return;
                } else {
                    HangupCall(e, lid, "Global End-of-Call DTMF (" + k + ")");
                    return;
                }
            } else {
                line->strLastTrigger = std::string(1, key);
                line->strDtmfDigits += key;
            }
        }
        step = 9;
        if (ev.code >= 9001 && ev.code <= 9049) line->strLastTrigger = "timeout";
        if (ev.code == 9300) line->strLastTrigger = "silence";
        step = 10;
        switch (state) {
        case 0: return;
        case 900: LsAwaitingCalls(e, lid, ev.code, ev.name); return;
        case 901: LsEndOfCall(e, lid, ev.code, ev.name); return;
        case 4100: LsIndialSignalCapture(e, lid, ev.code, ev.name); return;
        case 5100: LsHandedOff(e, lid, ev.code, ev.name); return;
        case 6001: LsModuleTransition(e, lid, ev.code, ev.name); return;
        case 1200: LsRecPlayBeep(e, lid, ev.code, ev.name); return;
        case 1201: LsRecRecording(e, lid, ev.code, ev.name); return;
        case 1100: LsPlayMsg(e, ev); return;
        case 1101: LsPlayMsgFinished(e, ev); return;
        case 1400: LsDbQuery(e, lid, ev.code, ev.name); return;
        case 1500: LsRun(e, lid, ev.code, ev.name); return;
        case 1501: LsRunWaitTillFinished(e, lid, ev.code, ev.name); return;
        case 1300: LsGetNbrsPlayWelcMsg(e, lid, ev.code, ev.name); return;
        case 1301: LsGetNbrsRxDigits(e, lid, ev.code, ev.name); return;
        case 1302: LsGetNbrsPlayConfirm(e, lid, ev.code, ev.name); return;
        case 1600: LsSayNbrPlay(e, lid, ev.code, ev.name); return;
        default:
            if (IsModuleState(state)) {
                pending::LsStateNotBuiltYet(e, lid, state, ev.code, ev.name);
            } else {
                e.TraceLogError(lid, "Unknown State [" + N(state) + "]");
                LsDefaultHandlers(e, lid, ev.code, ev.name);
            }
            return;
        }
    } catch (const std::exception& ex) {
        const auto* vb = dynamic_cast<const vbrt::VbError*>(&ex);
        e.TraceLogError(lid,
                        "Error_ScriptEventCode line=" + N(step) + ", err=" + N(vb ? vb->number() : 0) + ": " +
                            ex.what() + " state:" + N(state) + " event:" + N(ev.code));
        HangupCall(e, lid, "Error_ScriptEventCode");
    }
}

void LsModuleTransition(HvEngine& e, std::int32_t lineId, std::int32_t code, const std::string& name) {
    e.TraceLog(5, lineId, "      LsModuleTransition : " + N(code) + ", [" + name + "]");
    LsDefaultHandlers(e, lineId, code, name);
    if (code >= 31 && code <= 127) {
        if (LineState* line = e.Line(lineId)) line->strTypeAheadDtmf += static_cast<char>(code);
    }
}

void LsDefaultHandlers(HvEngine& e, std::int32_t lineId, std::int32_t code, const std::string& name) {
    const std::string lower = vbrt::LCase(name);
    if (lower.rfind("disconnect", 0) == 0 || lower == "busy") {
        HangupCall(e, lineId, "Default Handler 20: " + name);
    } else if (code == 9001 || code == 9250) {
        HangupCall(e, lineId, "Default Handler 60: " + N(code));
    } else if (code == 9602) {
        HangupCall(e, lineId, "late EV_TAPI_GENERATE - hangup btn probably presses while generating DTMF");
    } else {
        if (code == 9008) ReinitTelephonyAtIDLE(e, lineId);
        if (IsKeyCode(code) && IsEndOfCallKey(e, static_cast<char>(code)))
            HangupCall(e, lineId,
                       "Global End-of-Call DTMF (" + std::string(1, static_cast<char>(code)) +
                           ") in LsDefaultHandlers");
    }
}
