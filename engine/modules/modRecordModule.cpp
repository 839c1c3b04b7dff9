#include "modules/modRecordModule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "dispatch/modHangup.h"
#include "dispatch/modPaths.h"
#include "dispatch/modRunModule.h"
#include "dispatch/modScriptEventCode.h"
#include "dispatch/modTimeoutPaths.h"
#include "dispatch/modTimers.h"
#include "line/modResultVars.h"
#include "line/modRvReplace.h"
#include <engine/HvEngine.h>
#include <hvcommon/HvClock.h>
#include <hvcommon/HvPaths.h>
#include <hvcommon/VmBoxList.h>
#include <vbrt/Strings.h>
#include <zktel/DzkTel.h>

#include "dispatch/modDefaultHandlers.h"
#include "line/CallFlowSupport.h"
#include "line/LineCodes.h"
#include "line/LineContext.h"
#include "line/LineMedia.h"
#include "modules/BuiltInModules.h"

namespace engine {

using callflow::N;

namespace {

std::string Title(HvEngine& e, const LineState& line) {
    return line.iHvmIdx > 0 ? e.scripts.Hvm(line.iHvmIdx).Title : std::string();
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::size_t CountSeparators(const std::string& text) {
    std::size_t n = 0;
    for (char c : text) n += IsSeparator(c);
    return n;
}

// A new time-stamped recording name, <mmddhhnnss>_<line id>_<other party>.wav:
// the other party is the number the line called, else its caller's number.
// That number comes from outside: only the characters a number is written
// with stay, any other becomes "_", so that it never names another folder.
std::string NewRecordingFileName(LineContext& ctx) {
    std::string party =
        !ctx.line.strDialoutPhoneNumber.empty() ? ctx.line.strDialoutPhoneNumber : ctx.line.strCallerIdNbr;
    for (char& c : party) {
        const bool numberChar = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
            c == '+' || c == '-' || c == '#' || c == '*';
        if (!numberChar) c = '_';
    }
    return hvcommon::VmMsgFileNameNew("", ctx.lineId, "", party);
}

std::string ScriptFolder(HvEngine& e, const LineState& line) {
    return line.iHvsIdx > 0 ? e.scripts.Hvs(line.iHvsIdx).sFolder : std::string();
}

// The file a Record module records into: its RecFile substituted, a folder
// or an empty name completed by a new file name, a relative name put in the
// script's folder. "" (with `refusal` set) when the substituted name is refused.
std::string RecordingFileName(LineContext& c, std::string& refusal) {
    const std::string folder = ScriptFolder(c.e, c.line);
    std::string f = c.e.scripts.Hvm(c.line.iHvmIdx).RecFile;
    // An empty name is a new name in the script's folder, which is complete.
    const bool inFolder = f.empty();
    if (inFolder) f = folder + NewRecordingFileName(c);
    const std::string unsubstituted = f;
    RvReplace(c, f);
    refusal = RecordFileNameRefusal(unsubstituted, f);
    if (!refusal.empty()) return "";
    if (!f.empty() && IsSeparator(f.back())) f += NewRecordingFileName(c);
    // A relative name (no drive, not from the root) is taken in the script's folder.
    if (!inFolder && f.find(':') == std::string::npos && (f.empty() || !IsSeparator(f.front()))) f = folder + f;
    return f;
}

// The module's value: the recording as this machine's programs open it (a
// command or a script the value is handed to gets no "\" between folders).
std::string RecordingValue(const std::string& file) { return hvcommon::ToFsPath(file); }

// A refused file name: logged, then the module's Fail path, or a hang-up.
void RefuseRecording(LineContext& c, const std::string& why) {
    c.e.TraceLog(1, c.lineId, "WARN  Record module [" + Title(c.e, c.line) + "]: " + why);
    std::string scriptWord, moduleWord;
    const std::int16_t next = FindNextHvm_SuccessFail(c, 0, scriptWord, moduleWord);
    if (next > 0)
        RunModule(c, next, scriptWord, moduleWord);
    else
        HangupCall(c, "Record module file name refused");
}

// Remembers the path to take once the control reports the recording finished.
void SetPendingNext(LineState& line, std::int16_t next, const std::string& scriptWord, const std::string& moduleWord) {
    line.iRecNextHvmIdx = next;
    line.sRecNextScript = scriptWord;
    line.sRecNextModule = moduleWord;
}

// The length and the cause of the end of a recording, after its stop.
void RecordEnd(LineContext& c, const std::string& title, float& endTime, std::int32_t cut, const std::string& cause) {
    SetRecordingLengthRv(c, title, endTime, -cut);
    AppendRV(c, title + "_EndRecCause", cause);
}

} // namespace

std::string RecordFileNameRefusal(const std::string& template_, const std::string& substituted) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= substituted.size(); ++i) {
        if (i == substituted.size() || IsSeparator(substituted[i])) {
            if (substituted.compare(start, i - start, "..") == 0 && i - start == 2)
                return "file name [" + substituted + "] refused: it holds a \"..\" component";
            start = i + 1;
        }
    }
    // The program folder ($RV_HvPath) is a path by design: its separators
    // count as the template's own.
    std::string expected = template_;
    ReplaceAllInString(expected, "$RV_HvPath", hvcommon::ProgramFolder());
    if (CountSeparators(substituted) > CountSeparators(expected))
        return "file name [" + substituted + "] refused: a substituted value holds a path separator";
    // A caller's name may hold line breaks and quotes: neither belongs in a
    // file name (a line break forges lines of the lists that name the file).
    auto count = [](const std::string& text, auto&& is) {
        return std::count_if(text.begin(), text.end(), [&](char c) { return is(static_cast<unsigned char>(c)); });
    };
    auto control = [](unsigned char c) { return c < 0x20 || c == 0x7F; };
    auto quote = [](unsigned char c) { return c == '"'; };
    if (count(substituted, control) > count(expected, control) || count(substituted, quote) > count(expected, quote))
        return "file name refused: a substituted value holds a control character or a quote";
    return "";
}

void StartModule_Record(LineContext& c, std::int16_t hvmIdx) {
    const auto& m = c.e.scripts.Hvm(hvmIdx);
    c.ShowStatus("[" + m.Title + "] Recording");
    c.line.iImmediateModulesInRow = 0;
    std::string refusal;
    const std::string f = RecordingFileName(c, refusal);
    if (!refusal.empty()) {
        RefuseRecording(c, refusal);
        return;
    }
    if (vbrt::LCase(c.e.strApiMode) != "dialogicgc" && m.PlayTone != 0) {
        c.line.iState = st::REC_PLAY_BEEP;
        c.ShowStatus("[" + m.Title + "] Recording (beep)");
        PlaySoundStart(c, c.line.strDirSysVoice + "beep1.wav");
        return;
    }
    c.StoreResult(m.Title, RecordingValue(f));
    c.line.iState = st::REC_RECORDING;
    c.line.iRecEndCausePending = 1;
    c.line.iRecNextHvmIdx = -1;
    c.e.TraceLog(1, c.lineId, "      RecSoundStart [" + f + "] call");
    c.ShowStatus("[" + m.Title + "] Recording " + f);
    if (!RecSoundStart(c, f, m.PlayTone != 0 ? 1 : 0).empty()) return; // hung up
    ArmTimeoutPathTimer_RecMax(c);
}

void LsRecPlayBeep(LineContext& c, const LineEvent& ev) {
    c.e.TraceLog(3, c.lineId,
                 "      LsRecPlayBeep " + EventCodeName(static_cast<std::int16_t>(ev.code)) + "," + ev.name);
    const std::string title = Title(c.e, c.line);
    std::string scriptWord, moduleWord;
    if (ev.name.size() > 1) {
        const std::int16_t r = FindNextHvm_TriggerString(c, ev.name, scriptWord, moduleWord);
        if (r > 0) {
            c.StoreResult(title, ev.name);
            RunModule(c, r, scriptWord, moduleWord);
            return;
        }
    }
    if (ev.code == ev::PLAY_FINISHED) {
        std::string refusal;
        const std::string f = RecordingFileName(c, refusal);
        if (!refusal.empty()) {
            RefuseRecording(c, refusal);
            return;
        }
        c.StoreResult(title, RecordingValue(f));
        c.ShowStatus("[" + title + "] Recording " + f);
        c.line.iRecNextHvmIdx = -1;
        if (!RecSoundStart(c, f, 0).empty()) return;
        c.line.iState = st::REC_RECORDING;
        ArmTimeoutPathTimer_RecMax(c);
        return;
    }
    if (ev.code >= 128) {
        LsDefaultHandlers(c, ev);
        return;
    }
    if (ActOnKeyPath(c, ev.code) <= 0) LsDefaultHandlers(c, ev);
}

namespace {

// An end of the recording that also ends the call: the cause recorded, the
// setting that says how much of the recording's end to cut, and why the call
// is hung up.
struct RecordingEndCause {
    const char* cause;
    std::int32_t IniSettings::*cut;
    const char* hangupReason;
};
constexpr RecordingEndCause kEndForDisconnect{"disconnect",
                                              &IniSettings::lIni_PlayRecordConfig_RecCut_EndRecDueTo_ToneDisconnect,
                                              "LsRecRecording disconnect detected"};
constexpr RecordingEndCause kEndForLoopCurrentDrop{"LoopCurrentDrop",
                                                   &IniSettings::lIni_PlayRecordConfig_RecCut_EndRecDueTo_DlgcDE_LCOF,
                                                   "LsRecRecording LoopCurrentDrop detected"};

void EndRecordingAndHangUp(LineContext& c, const std::string& title, float& endTime, const RecordingEndCause& why) {
    const std::int32_t cut = c.e.ini.*why.cut;
    RecSoundStopTruncate(c, cut);
    RecordEnd(c, title, endTime, cut, why.cause);
    c.Hangup(why.hangupReason);
}

} // namespace

void LsRecRecording(LineContext& c, const LineEvent& ev) {
    c.e.TraceLog(3, c.lineId,
                 "      LsRecRecording " + EventCodeName(static_cast<std::int16_t>(ev.code)) + "," + ev.name);
    float endTime = static_cast<float>(hvcommon::Clock::SecondsSinceMidnight());
    const std::string title = Title(c.e, c.line);
    const std::int32_t cutDtmf = c.e.ini.lIni_PlayRecordConfig_RecCut_EndRecDueTo_ToneDtmf;
    std::string scriptWord, moduleWord;

    // 1: an event ev.name with a path of its own.
    if (ev.name.size() > 1) {
        const std::int16_t r = FindNextHvm_TriggerString(c, ev.name, scriptWord, moduleWord);
        if (r > 0) {
            RecSoundStopTruncate_Dtmf(c);
            RecordEnd(c, title, endTime, cutDtmf, ev.name);
            c.e.TraceLog(5, c.lineId, "eng   path found:{" + ev.name + "}");
            SetPendingNext(c.line, r, scriptWord, moduleWord);
            return;
        }
    }
    if (ev.code >= 0 && ev.code < 128) {
        const std::string key(1, static_cast<char>(ev.code));
        // 2: a key with a path.
        const std::int16_t r = FindNextHvm_Key(c, static_cast<std::int16_t>(ev.code), scriptWord, moduleWord);
        if (r > 0) {
            RecSoundStopTruncate_Dtmf(c);
            RecordEnd(c, title, endTime, cutDtmf, key);
            SetPendingNext(c.line, r, scriptWord, moduleWord);
            return;
        }
        // 3: the global end-of-call key.
        const std::string& endKey = c.e.ini.strIni_Pbx_HangupOnDtmf;
        if (!endKey.empty() && vbrt::UCase(key) == vbrt::UCase(endKey)) {
            RecSoundStopTruncate_Dtmf(c);
            RecordEnd(c, title, endTime, cutDtmf, key);
            HangupCall(c, "Global End-of-Call DTMF (" + key + ") - recording stopped.");
            return;
        }
        // 4: any other key: recording goes on.
        LsDefaultHandlers(c, ev);
        return;
    }
    if (ev.code == ev::TIMEOUT_GOTOMODULE) {
        RecSoundStop(c);
        RecordEnd(c, title, endTime, 0, "timeout");
        const std::int16_t r = FindNextHvm_Timeout(c, scriptWord, moduleWord);
        if (r > 0)
            SetPendingNext(c.line, r, scriptWord, moduleWord);
        else
            HangupCall(c, "RecRecording Timeout destination module not found");
        return;
    }
    if (ev.code == ev::REMOTEPARTY_DISCONNECT || vbrt::LCase(ev.name.substr(0, 10)) == "disconnect") {
        EndRecordingAndHangUp(c, title, endTime, kEndForDisconnect);
        return;
    }
    if (ev.code == ev::TIMEOUT_RECMAXTIME) {
        RecSoundStop(c);
        RecordEnd(c, title, endTime, 0, "maxrectime");
        HangupCall(c, "lsrec4");
        return;
    }
    if (ev.code == ev::SILENCE_DETECTED) {
        const std::int32_t cut = c.line.iSilenceDetectLen;
        RecSoundStopTruncate(c, cut);
        RecordEnd(c, title, endTime, cut, "silence");
        const std::int16_t r = FindNextHvm_TriggerString(c, "silence", scriptWord, moduleWord);
        if (r > 0)
            SetPendingNext(c.line, r, scriptWord, moduleWord);
        else
            HangupCall(c, "{silence} path not defined");
        return;
    }
    if (vbrt::LCase(ev.name) == "de_lcof") {
        EndRecordingAndHangUp(c, title, endTime, kEndForLoopCurrentDrop);
        return;
    }
    if (ev.code == ev::REC_FINISHED) {
        c.line.iRecEndCausePending = 0;
        if (c.line.iRecNextHvmIdx > 0) {
            c.e.TraceLog(5, c.lineId, "      rec complete event arrived. going to previously selected next module.");
            const std::int16_t next = c.line.iRecNextHvmIdx;
            const std::string s = c.line.sRecNextScript, m = c.line.sRecNextModule;
            SetPendingNext(c.line, -1, "", "");
            RunModule(c, next, s, m);
            return;
        }
        c.e.TraceLog(5, c.lineId,
                     "WARN  rec complete event without rec reason being recieved first. Assume silence as the cause.");
        RecordEnd(c, title, endTime, c.line.iSilenceDetectLen, "silence");
        const std::int16_t r = FindNextHvm_TriggerString(c, "silence", scriptWord, moduleWord);
        if (r > 0)
            RunModule(c, r, scriptWord, moduleWord);
        else
            HangupCall(c, "{silence} path not defined");
        return;
    }
    LsDefaultHandlers(c, ev);
}

std::string RecSoundStart(LineContext& c, const std::string& file, std::int32_t beep) {
    c.e.zkTel1->SilenceDetectSet(static_cast<std::int16_t>(c.lineId), c.line.iSilenceDetectLen,
                                 c.line.iSilenceDetectLvl);
    return RecStart(c, file, beep) == 0 ? "" : "RecStart failed";
}

std::int32_t RecStart(LineContext& c, const std::string& file, std::int32_t beep) {
    std::string f = file;
    RvReplace(c, f);
    const std::string refusal = RecordFileNameRefusal(file, f);
    if (!refusal.empty()) {
        c.e.TraceLogError(c.lineId, "RecStart err[" + refusal + "]");
        HangupCall(c, "RecStart 90");
        return -1;
    }
    c.line.RecStartTime = static_cast<float>(hvcommon::Clock::SecondsSinceMidnight());
    const std::int32_t recId =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(hvcommon::Clock::TickCount()) % 1000000u);
    c.line.lRecIdRunning = recId;
    const std::string result =
        c.e.zkTel1->RecStart(c.lineId, f, recId, beep, 0, c.line.strPlayActionKeys[13], c.line.strPlayActionKeys[14]);
    if (result.empty() || result == "0") {
        c.e.TraceLog(1, c.lineId, "      RecStart [" + f + "] ok, RecStartTime=" + std::to_string(c.line.RecStartTime));
        return 0;
    }
    c.e.TraceLogError(c.lineId, "RecStart err[" + result + "]");
    c.line.lRecIdRunning = 0;
    HangupCall(c, "RecStart 90");
    return -1;
}

std::int32_t RecSoundStopTruncate(LineContext& c, std::int32_t cut100ms) {
    c.e.zkTel1->RecStopTruncate(static_cast<std::int16_t>(c.lineId), "", cut100ms * 100, 0);
    return 0;
}

std::int32_t RecSoundStopTruncate_Dtmf(LineContext& c) {
    return RecSoundStopTruncate(c, c.e.ini.lIni_PlayRecordConfig_RecCut_EndRecDueTo_ToneDtmf);
}

void SetRecordingLengthRv(LineContext& c, const std::string& title, float& endTime, std::int32_t adjustment) {
    if (endTime == 0) endTime = static_cast<float>(hvcommon::Clock::SecondsSinceMidnight());
    const double start = c.line.RecStartTime;
    const double end = endTime;
    const double elapsed = end >= start ? end - start : end + 86400.0 - start;
    // Tenths, halves to even, as the VB rounding does.
    std::int64_t length = static_cast<std::int64_t>(std::nearbyint(elapsed * 10.0)) + adjustment;
    if (length < 0) length = 0;
    c.e.TraceLog(7, c.lineId,
                 "      RecEndTime=" + std::to_string(end) + ", RecStartTime=" + std::to_string(start) +
                     ", Diff=" + std::to_string(elapsed));
    c.e.TraceLog(1, c.lineId, "rv    rec length: " + title + "_RecLen100ms = " + N(length));
    AppendRV(c, title + "_RecLen100ms", N(length));
    endTime = 0;
}

ModuleType RecordModuleType() {
    return {.name = hvcommon::ModuleTypeName(hvcommon::ModuleKind::Record),
            .frame = ModuleFrame::Media,
            .afterHangupReason = "Record module start but strWorkingModeScript=AfterHangupRun",
            .answerFailedReason = "Answer and Rec failed",
            .start = StartModule_Record,
            .states = {{st::REC_PLAY_BEEP, LsRecPlayBeep}, {st::REC_RECORDING, LsRecRecording}}};
}

} // namespace engine
