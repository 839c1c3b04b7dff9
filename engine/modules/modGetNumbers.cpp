#include "modules/modGetNumbers.h"

#include <filesystem>
#include <fstream>

#include "dispatch/modHangup.h"
#include "dispatch/modPaths.h"
#include "dispatch/modRunModule.h"
#include "line/modResultVars.h"
#include "line/modRvReplace.h"
#include "modules/NumbersMedia.h"
#include "modules/modSayNumbers.h"
#include <engine/HvEngine.h>
#include <hvcommon/HvPaths.h>
#include <hvwin/Process.h>
#include <vbrt/Convert.h>
#include <vbrt/Strings.h>

#include "dispatch/modDefaultHandlers.h"
#include "dispatch/modScriptEventCode.h"
#include "dispatch/modTimeoutPaths.h"
#include "dispatch/modTimers.h"
#include "line/CallFlowSupport.h"
#include "line/LineCall.h"
#include "line/LineCodes.h"
#include "line/LineContext.h"
#include "line/ModuleRegistry.h"

namespace engine {

using callflow::N;

namespace {

std::string D(double v) { return vbrt::CStr(v); }

constexpr std::int32_t kHash = '#', kStar = '*';

bool IsCollected(std::int32_t code) {
    return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'D') || (code >= 'a' && code <= 'd') ||
        code == kStar;
}

// What a handler of the module works on.
struct Ctx {
    LineContext& lc;
    HvEngine& e;
    std::int32_t id;
    LineState& line;
    const hvcommon::ScriptStore::Module& m;
    std::int16_t min = 0, max = 0;

    explicit Ctx(LineContext& context)
        : lc(context), e(context.e), id(context.lineId), line(context.line),
          m(context.e.scripts.Hvm(context.line.iHvmIdx)) {}

    // The limits, substituted each time; a text that is no number is an
    // error of the handler.
    void ReadLimits() {
        std::string a = m.GetNbrLen_Min, b = m.GetNbrLen_Max;
        RvReplace(lc, a);
        RvReplace(lc, b);
        min = vbrt::CInt(std::string_view(vbrt::Trim(a).empty() ? "0" : a));
        max = vbrt::CInt(std::string_view(vbrt::Trim(b).empty() ? "0" : b));
    }
    const std::string& Title() const { return m.Title; }
    std::string& Number() { return line.strEnteredNumber; }
    void Store(const std::string& value) { AppendRV(lc, Title(), value); }
    void PathTaken(const std::string& how) { AppendRV_NotSavedOnly(lc, Title() + "_PathTaken", how); }
    void Show(const std::string& tail = "") {
        SetLineStateDisplay(lc, "[" + Title() + "] Number Input " + line.strEnteredNumber + tail);
    }
    bool Take(std::int16_t r, const std::string& sw, const std::string& mw) {
        if (r < 1) return false;
        RunModule(lc, r, sw, mw);
        return true;
    }
    std::int16_t FailLookup(std::string& sw, std::string& mw) { return FindNextHvm_SuccessFail(lc, 0, sw, mw); }
    void FailPathOr(const std::string& reason) {
        std::string sw, mw;
        if (!Take(FailLookup(sw, mw), sw, mw)) HangupCall(lc, reason);
    }
    bool NumberPath() {
        std::string sw, mw;
        const std::int16_t r = FindNextHvm_TriggerString(lc, line.strEnteredNumber, sw, mw);
        if (r < 1) return false;
        Store(line.strEnteredNumber);
        PathTaken(line.strEnteredNumber);
        return Take(r, sw, mw);
    }
    std::int16_t StarPath(std::string& sw, std::string& mw) { return FindNextHvm_Key(lc, kStar, sw, mw); }
    // The retry prompt: slot 4 when set, else slot 1 when set; false when neither is.
    bool PlayRetryPrompt() {
        const int slot = !m.strPlayFile[4].empty() ? 4 : !m.strPlayFile[1].empty() ? 1 : 0;
        if (slot == 0) return false;
        numbers::PlayModuleSlot(lc, line.iHvmIdx, slot);
        return true;
    }
    bool EventNamePath(const std::string& name, bool stopPrompt) {
        if (name.size() <= 1) return false;
        std::string sw, mw;
        const std::int16_t r = FindNextHvm_TriggerString(lc, name, sw, mw);
        if (r < 1) return false;
        if (stopPrompt) numbers::PlayStop(lc);
        Store(name);
        return Take(r, sw, mw);
    }
};

bool HasVerification(const std::string& script) {
    std::string s;
    for (char c : script)
        if (c != '\r' && c != '\n') s += c;
    return !vbrt::Trim(s).empty();
}

void ReadBack(Ctx& c, bool showStatus) {
    c.line.iState = st::GETNBRS_PLAY_CONFIRM;
    c.line.iReplayCount = 0;
    const std::string intro = GetNbrsConfirmPlay(c.lc, 2), menu = GetNbrsConfirmPlay(c.lc, 3);
    if (showStatus) c.Show(" - confirming...");
    PlaySoundStartNumbers(c.lc, intro, c.line.strEnteredNumber, menu, "Digits");
}

// Leaving with an accepted number.
void Leave(Ctx& c) {
    if (c.NumberPath()) return;
    std::string sw, mw;
    const std::int16_t r = FindNextHvm_SuccessFail(c.lc, 1, sw, mw);
    if (r >= 1) {
        c.PathTaken("success");
        c.Take(r, sw, mw);
        return;
    }
    RunModule(c.lc, c.line.iHvmIdx, "", "");
}

void StartVerification(Ctx& c) {
    HvEngine& e = c.e;
    LineState& line = c.line;
    e.TraceLog(3, c.id, "      run verification");
    const std::string text = GetNbrsVerificationText(c.lc, c.m.VbScript) + "\r\n\r\n";
    ++line.lVbsFileSeq;
    const std::string file = hvcommon::ProgramFolder() + "\\temp\\vbs_" + N(c.id) + "_" + N(line.lVbsFileSeq) + ".vbs";
    const std::string fsFile = hvcommon::ToFsPath(file);
    std::error_code ec;
    if (std::filesystem::exists(fsFile, ec)) std::filesystem::remove(fsFile, ec);
    if (std::filesystem::exists(fsFile, ec)) {
        c.FailPathOr("LsGetnbrsRxDigits delete fail");
        return;
    }
    {
        std::ofstream out(fsFile, std::ios::binary | std::ios::trunc);
        out << text << "\r\n";
    }
    const std::string command = numbers::ScriptCommandText(e, file, "//I //T:60");
    e.TraceLog(3, c.id, "      verification ran: [" + command + "]");
    line.sLastVbsScriptRan = file;
    std::string why;
    const int pid = numbers::StartScriptHost(e, file, 60, why);
    line.dShellId = pid > 0 ? pid : 0;
    if (pid <= 0) e.TraceLog(1, c.id, "Shell run Failed, err[53:" + why + "] Shell parameter = [" + command + "]");
    if (line.dShellId == 0) {
        e.TraceLog(1, c.id, "GetNbrs Verify VBScript run failed, dShellId=0, Shell parameter = [" + command + "]");
        c.FailPathOr("GetNbrs verify VBScript run failed");
        return;
    }
    if (line.lProcessHandle != 0)
        e.TraceLog(1, c.id, "WARN  ProcessHandle (" + N(line.lProcessHandle) + ") closing now.");
    line.lProcessHandle = pid;
    e.TraceLog(4, c.id,
               "      GetNbrsVerify waiting. iRunWait=" + N(c.m.RunWait) + " (shellid=" + D(line.dShellId) +
                   ", process=" + N(line.lProcessHandle) + ")");
    line.iImmediateModulesInRow = 0;
    line.lRunWaitCheckCount = 0;
    TimerSet(e, c.id, e.ini.sngIni_VBScript_CheckOnState_Timeout, ev::TIMEOUT_CHECKONSTATE);
}

void PollVerification(Ctx& c) {
    LineState& line = c.line;
    const std::string ids = "(shellid=" + D(line.dShellId) + ", process=" + N(line.lProcessHandle) + ")";
    if (line.lProcessHandle > 0 && hvwin::IsProcessRunning(line.lProcessHandle)) {
        c.e.TraceLog(3, c.id, "      verify task still running " + ids);
        TimerSet(c.e, c.id, c.e.ini.sngIni_VBScript_CheckOnState_Timeout, ev::TIMEOUT_CHECKONSTATE);
        return;
    }
    c.e.TraceLog(1, c.id, "      task completed " + ids);
    line.dShellId = 0;
    line.lProcessHandle = 0;
    c.e.TraceLog(3, c.id, "      verify task did not return any data. This is an immediate failure.");
    c.FailPathOr("GetNbrs VBS NoRetVal");
}

// The # of state 1301; true when the event is finished here.
bool Accept(Ctx& c) {
    if (c.Number().empty()) {
        c.PathTaken("fail");
        c.FailPathOr("*# in GetNbrsRxDigit");
        return true;
    }
    const auto len = static_cast<std::int32_t>(c.Number().size());
    const bool rightLength = len >= c.min && (c.max <= 0 || len <= c.max);
    if (!rightLength) {
        c.e.TraceLog(5, c.id,
                     "      len(" + c.Number() + ")  min=" + N(c.min) + ", max=" + N(c.max) +
                         ", replays=" + N(c.line.iReplayCount) + "/" + N(c.m.ReplayCount));
        if (c.line.iReplayCount < c.m.ReplayCount) {
            ++c.line.iReplayCount;
            c.Number().clear();
            c.line.iState = st::GETNBRS_PLAY_WELC;
            if (c.PlayRetryPrompt()) return true;
            std::string sw, mw;
            const std::int16_t r = c.FailLookup(sw, mw);
            if (r >= 1) {
                c.PathTaken("fail");
                c.Take(r, sw, mw);
                return true;
            }
            // neither prompt nor fail path: go on with the empty number
        } else {
            c.FailPathOr("GetNbrs max replays len");
            return true;
        }
    }
    if (HasVerification(c.m.VbScript)) {
        StartVerification(c);
        return true;
    }
    if (c.m.Confirm != 0) {
        ReadBack(c, true);
        return false;
    }
    Leave(c);
    return true;
}

std::string Trace(std::int32_t code, const std::string& name) {
    return EventCodeName(static_cast<std::int16_t>(code)) + "," + name;
}

} // namespace

void StartModule_GetNumbers(LineContext& lc, std::int16_t hvmIdx) {
    const auto& m = lc.e.scripts.Hvm(hvmIdx);
    SetLineStateDisplay(lc, "[" + m.Title + "] Number Input");
    // (Keys typed during the module change are not applied to the entry yet;
    // the entry starts empty.)
    lc.line.strEnteredNumber.clear();
    lc.line.iReplayCount = 0;
    lc.line.iState = st::GETNBRS_PLAY_WELC;
    numbers::PlayModuleSlot(lc, hvmIdx, 1);
}

void LsGetNbrsPlayWelcMsg(LineContext& lc, const LineEvent& ev) {
    lc.e.TraceLog(3, lc.lineId, "      LsGetNbrsPlayWelcMsg " + Trace(ev.code, ev.name));
    Ctx c(lc);
    c.ReadLimits();
    if (c.EventNamePath(ev.name, true)) return;
    std::string sw, mw;
    if (ev.code < 128) c.line.iState = st::GETNBRS_RX_DIGITS;
    if (ev.code == kStar) {
        const std::int16_t r = c.StarPath(sw, mw);
        if (r >= 1) {
            numbers::PlayStop(lc);
            c.Store("");
            c.PathTaken("*");
            c.Take(r, sw, mw);
            return;
        }
    }
    if (IsCollected(ev.code)) {
        const std::string setting = lc.e.ini.strIni_ModuleGetNbrs_OnGetNumbersRxDigit;
        if (vbrt::LCase(setting).find("playstop_false") != std::string::npos)
            lc.e.TraceLog(4, lc.lineId, "      not stopping play as OnGetNumbersRxDigit=[" + setting + "]");
        else
            numbers::PlayStop(lc);
        c.Number() += static_cast<char>(ev.code);
        c.Show();
        if (c.NumberPath()) return;
        if (c.max >= 1 && static_cast<std::int32_t>(c.Number().size()) == c.max) {
            ScriptEventCode(lc.e, lc.lineId, kHash, "#");
            return;
        }
        ArmTimeoutPathTimer_EnterData(lc);
    } else if (ev.code == kHash) {
        if (c.min >= 1) {
            c.line.iState = st::GETNBRS_PLAY_WELC; // ignored: the prompt goes on
        } else {
            numbers::PlayStop(lc);
            c.Store("");
            c.FailPathOr("*# in LSGetNbrsPlayWelcMsg");
            return;
        }
    } else if (ev.code == ev::TIMEOUT_ENTERDATA && c.Number().empty()) {
        c.FailPathOr("LSGetNbrsPlayWelcMsg");
        return;
    } else if (ev.code == ev::TIMEOUT_REPLAYMSG) {
        ++c.line.iReplayCount;
        numbers::PlayModuleSlot(lc, c.line.iHvmIdx, 1);
    } else if (ev.code == ev::PLAY_FINISHED || ev.code == ev::TAPI_GENERATE) {
        c.line.iState = st::GETNBRS_RX_DIGITS;
        if (ReplaySettings_Get(lc) < 0) ArmTimeoutPathTimer_EnterData(lc);
        return;
    } else if (ev.code == ev::TIMEOUT_GOTOMODULE) {
        c.Store(c.Number());
        if (c.Number().empty() && c.Take(c.FailLookup(sw, mw), sw, mw)) return;
        if (c.Take(FindNextHvm_Timeout(lc, sw, mw), sw, mw)) return;
    }
    LsDefaultHandlers(lc, ev);
}

void LsGetNbrsRxDigits(LineContext& lc, const LineEvent& entered) {
    LineEvent ev = entered; // a time-out or the last allowed key stands for # below
    lc.e.TraceLog(3, lc.lineId, "      LsGetNbrsRxDigits " + Trace(ev.code, ev.name));
    Ctx c(lc);
    c.ReadLimits();
    if (c.EventNamePath(ev.name, false)) return;
    std::string sw, mw;
    if (ev.code == ev::TIMEOUT_ENTERDATA) {
        if (c.Number().empty()) {
            c.Store("");
            c.PathTaken("fail");
            c.FailPathOr("No data entered");
            return;
        }
        ev.code = kHash; // the keys so far are the entry
    }
    if (ev.code == ev::TIMEOUT_GOTOMODULE) {
        c.Store(c.Number());
        c.PathTaken("timeout");
        if (c.Take(FindNextHvm_Timeout(lc, sw, mw), sw, mw)) return;
        if (c.Number().empty() && c.Take(c.FailLookup(sw, mw), sw, mw)) return;
    }
    if (ev.code < 128) {
        if (ev.code == kStar) {
            const std::int16_t r = c.StarPath(sw, mw);
            if (r >= 1) {
                c.Store(c.Number());
                c.PathTaken("*");
                c.Take(r, sw, mw);
                return;
            }
        }
        if (IsCollected(ev.code)) {
            c.Number() += static_cast<char>(ev.code);
            c.Show();
            if (c.NumberPath()) return;
            ArmTimeoutPathTimer_EnterData(lc);
            if (c.max >= 1 && static_cast<std::int32_t>(c.Number().size()) == c.max) ev.code = kHash;
        }
        if (ev.code == kHash) {
            TimerClear(lc.e, lc.lineId, false);
            c.Store(c.Number());
            if (Accept(c)) return;
        }
    } else if (ev.code == ev::VERIFY_PASS) {
        lc.e.TraceLog(5, lc.lineId, "      GetNbr EV_MODGETNBRS_VERIFY_PASS");
        if (c.m.Confirm == 0) {
            Leave(c);
            return;
        }
        ReadBack(c, false);
    } else if (ev.code == ev::VERIFY_FAIL) {
        lc.e.TraceLog(5, lc.lineId,
                      "      LsGetNbrsRxDigits EV_MODGETNBRS_VERIFY_FAIL, replay " + N(c.line.iReplayCount) + "/" +
                          N(c.m.ReplayCount));
        if (c.line.iReplayCount >= c.m.ReplayCount) {
            c.FailPathOr("GetNbrs max replays verify");
            return;
        }
        ++c.line.iReplayCount;
        c.Number().clear();
        c.line.iState = st::GETNBRS_PLAY_WELC;
        lc.e.TraceLog(5, lc.lineId, "      LsGetNbrsRxDigits lPlayId=" + N(c.line.lPlayId));
        if (c.line.lPlayId == 0) c.PlayRetryPrompt();
    } else if (ev.code == ev::TIMEOUT_CHECKONSTATE) {
        PollVerification(c);
        return;
    } else if (ev.code == ev::PLAY_FINISHED || ev.code == ev::TAPI_GENERATE) {
        if (!c.Number().empty()) {
            lc.e.TraceLog(8, lc.lineId, "      awaiting further dtmf input");
        } else {
            c.line.iState = st::GETNBRS_RX_DIGITS;
            if (ReplaySettings_Get(lc) < 0) ArmTimeoutPathTimer_EnterData(lc);
        }
        return;
    } else if (ev.code == ev::TIMEOUT_REPLAYMSG) {
        c.line.iState = st::GETNBRS_PLAY_WELC;
        ++c.line.iReplayCount;
        numbers::PlayModuleSlot(lc, c.line.iHvmIdx, 1);
        return;
    } else if (ev.code == ev::REMOTEPARTY_DISCONNECT) {
        c.Store(c.Number());
    }
    LsDefaultHandlers(lc, ev);
}

void LsGetNbrsPlayConfirm(LineContext& lc, const LineEvent& ev) {
    lc.e.TraceLog(1, lc.lineId, "      LsGetNbrsPlayConfirm " + Trace(ev.code, ev.name));
    Ctx c(lc);
    if (c.EventNamePath(ev.name, false)) return;
    std::string sw, mw;
    switch (ev.code) {
    case ev::PLAY_FINISHED:
        if (ReplaySettings_Get(lc) < 0) ArmTimeoutPathTimer_AwaitAnswer(lc);
        return;
    case ev::TIMEOUT_REPLAYMSG:
        ++c.line.iReplayCount;
        PlaySoundStartNumbers(lc, GetNbrsConfirmPlay(lc, 2), c.Number(), GetNbrsConfirmPlay(lc, 3), "Digits");
        return;
    case ev::TIMEOUT_AWAITANSWER: HangupCall(lc, "EV_TIMEOUT_AWAITANSWER"); return;
    case ev::TIMEOUT_GOTOMODULE:
        if (c.Take(FindNextHvm_Timeout(lc, sw, mw), sw, mw)) return;
        break;
    default: break;
    }
    if (ev.code == kStar) {
        c.Take(c.StarPath(sw, mw), sw, mw);
    } else if (ev.code == '1') {
        numbers::PlayStop(lc);
        std::int16_t r = FindNextHvm_TriggerString(lc, c.Number(), sw, mw);
        if (r < 0) r = FindNextHvm_SuccessFail(lc, 1, sw, mw);
        if (r < 1) {
            HangupCall(lc, "getnbrsconfirm 510");
            return;
        }
        c.Take(r, sw, mw);
    } else if (ev.code >= '2' && ev.code <= '9') {
        numbers::PlayStop(lc);
        c.Number().clear();
        RunModule(lc, c.line.iHvmIdx, "", "");
        return;
    }
    LsDefaultHandlers(lc, ev);
}

std::string GetNbrsConfirmPlay(LineContext& c, int slot) {
    const std::string text =
        c.line.iHvmIdx > 0 ? c.e.scripts.Hvm(c.line.iHvmIdx).strPlayFile[static_cast<size_t>(slot)] : std::string();
    if (!text.empty()) {
        std::error_code ec;
        const std::string file = numbers::ResolveSound(c, text);
        if (std::filesystem::is_regular_file(hvcommon::ToFsPath(file), ec)) return text;
    }
    if (slot == 2) return text.empty() ? c.line.strDirSysVoice + "GetNbrsConfirmIntro.wav" : text;
    if (slot == 3) return text.empty() ? c.line.strDirSysVoice + "GetNbrsConfirmMenu.wav" : text;
    return c.line.strDirSysVoice + "SoundFileNotFound.wav";
}

std::string GetNbrsVerificationText(LineContext& c, const std::string& script) {
    // The values from the network stand in the line record escaped while the
    // script is substituted, so that each of their tokens inserts a value
    // that cannot end the author's string literal or line.
    struct Swap {
        std::string& field;
        std::string saved;
        Swap(std::string& f) : field(f), saved(f) { field = numbers::VbsStringEscaped(saved); }
        ~Swap() { field = saved; }
    } number(c.line.strCallerIdNbr), name(c.line.strCallerIdName), dnis(c.line.strCallerIdDnis);
    std::string text = script;
    RvReplace(c, text);
    return text;
}

ModuleType GetNumbersModuleType() {
    return {.name = hvcommon::ModuleTypeName(hvcommon::ModuleKind::GetNumbers),
            .frame = ModuleFrame::Media,
            .afterHangupReason = "Get Numbers module start but strWorkingModeScript=AfterHangupRun",
            .answerFailedReason = "Answer Call failed",
            .start = StartModule_GetNumbers,
            .states = {{st::GETNBRS_PLAY_WELC, LsGetNbrsPlayWelcMsg},
                       {st::GETNBRS_RX_DIGITS, LsGetNbrsRxDigits},
                       {st::GETNBRS_PLAY_CONFIRM, LsGetNbrsPlayConfirm}}};
}

} // namespace engine
