#include "line/ProcGuard.h"
#include <engine/zkTel1Events.h>

#include <cmath>
#include <exception>
#include <vector>

#include "dispatch/modAnswer.h"
#include "dispatch/modCallState.h"
#include "dispatch/modHangup.h"
#include "dispatch/modReinit.h"
#include "dispatch/modScriptEventCode.h"
#include "dispatch/modTimers.h"
#include "line/modModuleText.h"
#include "line/modResultVars.h"
#include "mainwindow/frmCidPopup.h"
#include <engine/CommandLink.h>
#include <engine/HvEngine.h>
#include <engine/frmMainStatus.h>
#include <hvcommon/HvClock.h>
#include <vbrt/Error.h>
#include <vbrt/Format.h>
#include <vbrt/Strings.h>

#include "line/CallFlowSupport.h"
#include "line/LineCall.h"
#include "line/LineCodes.h"
#include "line/LineContext.h"
#include "line/LineMedia.h"

namespace engine {

using callflow::N;
using callflow::Same;

namespace {

// The word a tone that began stands for, or none.
const char* ToneWord(const std::string& tone) {
    static const struct {
        const char* tone;
        const char* word;
    } kTones[] = {
        {"TID_DIAL_LCL", "DIALTONE"},  {"TID_DIAL_INTL", "DIALTONE"},
        {"TID_DIAL_XTRA", "DIALTONE"}, {"TID_BUSY1", "BUSY"},
        {"TID_BUSY2", "BUSY"},         {"TID_RNGBK1", "RINGBACK"},
        {"TID_RNGBK2", "RINGBACK"},    {"TID_DISCONNECT", "DISCONNECT"},
        {"TID_FAX1", "FAX"},           {"TID_FAX2", "FAX"},
    };
    for (const auto& t : kTones)
        if (Same(tone, t.tone)) return t.word;
    return nullptr;
}

// The words of a call-progress result and connection kind, in order.
std::vector<std::string> CallProgressWords(const std::string& result, const std::string& kind) {
    if (Same(result, "CR_CNCT")) {
        if (Same(kind, "CON_CAD")) return {"CADENCE", "CONNECT"};
        if (Same(kind, "CON_LPC")) return {"LOOPCURRENT", "CONNECT"};
        if (Same(kind, "CON_PVD")) return {"VOICE", "CONNECT"};
        if (Same(kind, "CON_PAMD")) return {"AM", "CONNECT"};
        return {"CONNECT"};
    }
    if (Same(result, "CR_BUSY")) return {"BUSY"};
    if (Same(result, "CR_NODIALTONE")) return {"NODIALTONE"};
    if (Same(result, "CR_CEPT")) return {"OPERATOR"};
    if (Same(result, "CR_NORB")) return {"NORINGBACK"};
    if (Same(result, "CR_NOANS")) return {"NOANSWER"};
    return {};
}

void Fire(HvEngine& e, std::int32_t lineId, const std::string& type, std::int32_t data, const std::string& text) {
    // Listeners know lines 0 to 2000 only; an event of another id (a
    // conversion the control started for no line) reaches none of them.
    if (e.bEventNotifierCreated && lineId >= 0 && lineId <= kMaxLineId) fireLineEvent(e, lineId, type, data, text);
}

IvrDevState* DeviceOf(HvEngine& e, const LineState& line) {
    if (line.iIvrDev < 1 || line.iIvrDev > kMaxIvrDevices) return nullptr;
    return &e.ivrDevState[line.iIvrDev - 1];
}

// Once the control is shut down, an event still queued for a line is
// dropped where it enters: acting on it would call the control again.
bool DroppedAtShutdown(HvEngine& e, std::int32_t lineId, const char* handler) {
    if (!e.bControlShutDown) return false;
    e.TraceLog(1, lineId, std::string("tw    ") + handler + " dropped: the control is shut down");
    return true;
}

// A handler without an error text of its own drops an event it cannot take.
template <typename F>
void Guarded(HvEngine& e, std::int32_t lineId, const char* handler, F&& body) {
    ProcGuard g(handler);
    g.Run([&] { body(); },
          [&](const std::exception& ex) { e.TraceLog(1, lineId, "tw    " + g.Name() + " dropped: " + ex.what()); });
}

// Ring n (2 to 20) against the line's distinctive-ring definitions.
void MatchDistinctRings(LineContext& c, std::int32_t n) {
    IvrDevState& dev = c.e.ivrDevState[c.line.iIvrDev - 1];
    for (int k = 1; k <= 20; ++k) {
        const DistinctRingDef& def = dev.DistinctRings[static_cast<std::size_t>(k)];
        const auto P = [&](int j) { return def.Cadences[static_cast<std::size_t>(j)].Period; };
        const auto T = [&](int j) { return def.Cadences[static_cast<std::size_t>(j)].Tolerance; };
        if (!(P(1) > 0 && P(n - 1) > 0)) continue;
        c.e.TraceLog(3, c.lineId, "ring  match against pattern " + N(k) + ", cadences=" + N(n - 1));
        for (int j = 1; j <= n - 1; ++j) {
            const float m = c.line.sngRingInterval[static_cast<std::size_t>(j + 1)] * 100.0f;
            c.e.TraceLog(3, c.lineId,
                         "ring  template " + N(k) + ", cadence " + N(j) + " = [" + N(P(j)) + "|" + N(T(j)) +
                             "] edge time=" + vbrt::Format(m, "0.0"));
            if (m < static_cast<float>(P(j) - T(j)) || m > static_cast<float>(P(j) + T(j))) {
                c.e.TraceLog(3, c.lineId, "ring  match distinct ring pattern " + N(k) + " cycle " + N(j) + " fail");
                break;
            }
            c.e.TraceLog(3, c.lineId, "ring  match distinct ring pattern " + N(k) + " cycle " + N(j) + " ok");
            if (j + 1 > 20 || P(j + 1) == 0) {
                c.e.TraceLog(3, c.lineId, "ring  full match ring pattern " + N(k) + " (" + N(j) + " cadences)");
                c.line.strDistinctRingRv = "[DISTINCT_RING]{" + def.Name + "}";
                AppendRV(c, "DISTINCT_RING", def.Name);
                break;
            }
        }
    }
}

} // namespace

void zkTel1Events::NotExpected(std::int32_t lineId, const std::string& call) {
    e_.TraceLog(1, lineId, "tw    " + call + " not handled: the control does not raise this event");
}

// --- the events the control raises -------------------------------------------

void zkTel1Events::PlayEnd(std::int16_t sLineId, std::int32_t lPlayId) {
    if (DroppedAtShutdown(e_, sLineId, "PlayEnd")) return;
    ProcGuard g("PlayEnd");
    g.Run(
        [&] {
            e_.TraceLog(4, sLineId, "tw    PlayEnd " + N(sLineId) + " " + N(lPlayId));
            LineContext c(e_, e_.lineState[sLineId], sLineId);
            if (lPlayId == c.line.lPlayId) {
                e_.TraceLog(7, sLineId, "play  end id=" + N(lPlayId) + ", (current ID)");
                c.line.lPlayId = 0;
                ScriptEventCode(c, LineEvent{sLineId, ev::PLAY_FINISHED, "EV_PLAY_FINISHED"});
            } else {
                e_.TraceLog(3, sLineId, "play  end id=" + N(lPlayId) + ", (old ID) current id=" + N(c.line.lPlayId));
            }
        },
        [&](const std::string&) { e_.TraceLogError(sLineId, "TW_PlayEnd_Error"); });
}

void zkTel1Events::RecEnd(std::int32_t hLine, const std::string&, std::int32_t lRecId, std::int32_t, std::int32_t,
                          const std::string&, const std::string&) {
    if (DroppedAtShutdown(e_, hLine, "RecEnd")) return;
    Guarded(e_, hLine, "RecEnd", [&] { ScriptEventCode(e_, hLine, ev::REC_FINISHED, "EV_REC_FINISHED", lRecId); });
}

void zkTel1Events::SilenceDetected(std::int16_t sLineId, std::int32_t, std::int32_t) {
    if (DroppedAtShutdown(e_, sLineId, "SilenceDetected")) return;
    Guarded(e_, sLineId, "SilenceDetected",
            [&] { ScriptEventCode(e_, sLineId, ev::SILENCE_DETECTED, "EV_SILENCE_DETECTED"); });
}

void zkTel1Events::LineEvMonitorDigits(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1,
                                       std::int32_t lParam2) {
    if (DroppedAtShutdown(e_, sLineId, "LineEvMonitorDigits")) return;
    ProcGuard g("LineEvMonitorDigits");
    g.Run(
        [&] {
            const std::string digit(1, static_cast<char>(lParam1));
            e_.TraceLog(4, sLineId,
                        "tw    dtmf " + digit + "   (" + N(hDevice) + "," + N(lParam1) + "," + N(lParam2) + ")");
            ScriptEventCode(e_, sLineId, lParam1, digit);
        },
        [&](const std::string&) { e_.TraceLogError(sLineId, "TW_LineEvMonitorDigits_Error"); });
}

void zkTel1Events::LineEvCallState(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1,
                                   std::int32_t lParam2, std::int32_t lParam3) {
    if (DroppedAtShutdown(e_, sLineId, "LineEvCallState")) return;
    TW__LineEvCallState(e_, sLineId, hDevice, lParam1, lParam2, lParam3);
}

void zkTel1Events::DialogicEvent(std::int32_t hLine, std::int32_t lEvent, const std::string& strEvent,
                                 std::int32_t lParam1, std::int32_t lParam2, std::int32_t lParam3,
                                 const std::string& strParam1In, const std::string& strParam2In,
                                 const std::string& strParam3In) {
    if (DroppedAtShutdown(e_, hLine, "DialogicEvent")) return;
    ProcGuard g("DialogicEvent");
    g.Run(
        [&] {
            e_.TraceLog(4, hLine,
                        "tw    DialogicEvent " + N(lEvent) + "," + strEvent + "," + N(lParam1) + "," + N(lParam2) +
                            "," + N(lParam3) + "," + strParam1In + "," + strParam2In + "," + strParam3In);
            std::string p1 = strParam1In, p2 = strParam2In, p3 = strParam3In;
            const auto pass = [&](const std::string& name) {
                ScriptEventCode(e_, hLine, lEvent, name, lParam1, lParam2, lParam3, p1, p2, p3);
            };
            g.At();
            if (Same(strEvent, "TDX_CST") && Same(p1, "DE_TONEON")) {
                if (const char* word = ToneWord(p2)) pass(word);
                pass(p2);
            }
            g.At();
            if (Same(strEvent, "TDX_CALLP")) {
                if (Same(p1, "TDX_CALLP")) {
                    p1 = p2;
                    p2 = p3;
                    p3.clear();
                }
                for (const std::string& word : CallProgressWords(p1, p2)) pass(word);
                if (!p3.empty()) pass(p3);
                if (!p2.empty()) pass(p2);
                pass(p1);
            }
            g.At();
            if (Same(strEvent, "TDX_CST") && (Same(p1, "DE_LCOFF") || Same(p1, "DE_LCOF"))) {
                pass(p1);
                LineContext c(e_, e_.lineState[hLine], hLine);
                if (vbrt::LCase(e_.settings.GetIniString("CallControl", "LoopCurrentDrop")) == "ignore") {
                    e_.TraceLog(2, hLine, "      loop current drop ignored as in HV.INI LoopCurrentDrop = Ignore");
                } else if (c.line.iHvmIdx < 1) {
                    HangupCall(c, "Loop Current Off (hvm unknown)");
                } else if (!Same(e_.scripts.Hvm(c.line.iHvmIdx).Type, "Transfer Call")) {
                    HangupCall(c, "Loop Current Off (non-xfer hvm)");
                } else if (e_.settings.GetIniInt_WithDefault("PBX", "Transfer_HangupOnLCOFF", 0) == 1) {
                    HangupCall(c, "Loop Current Off (Transfer_HangupOnLCOFF=1)");
                } else {
                    e_.TraceLog(3, hLine,
                                "      loop current off ignored as current module is HVMTYPE_XFER "
                                "(Transfer_HangupOnLCOFF=0)");
                }
                return;
            }
            g.At();
            if (Same(strEvent, "GCEV_BLOCKED")) {
                SetLineStateDisplay(e_, hLine, "Blocked");
            } else if (Same(strEvent, "GCEV_ALERTING")) {
                if (e_.iLineDevicesControlled <= 8) {
                    LineContext c(e_, e_.lineState[hLine], hLine);
                    const std::string cell =
                        e_.frmMain ? e_.frmMain->gridMainStatus.TextMatrix(c.line.iIvrDev, 1) : std::string();
                    c.ShowStatus(cell + " Ringing...");
                }
            } else if (Same(strEvent, "GCEV_UNBLOCKED")) {
                SetLineStateDisplay(e_, hLine, "Waiting for a call...");
                e_.lineState[hLine].lCallState = 1;
            }
            g.At();
            pass(strEvent);
        },
        [&](const std::string& err) {
            e_.TraceLogError(hLine, "in zkTel1_DialogicEvent Form frmMainStatus on line " + g.LineText() + ", " + err);
        });
}

void zkTel1Events::LevCallerId(std::int16_t sLineId, std::int32_t, const std::string& strCidNumber,
                               const std::string& strCidName, const std::string& strDnis) {
    if (DroppedAtShutdown(e_, sLineId, "LevCallerId")) return;
    LineState* line = nullptr;
    std::string number, name, dnis;
    ProcGuard g("LevCallerId");
    // The first two steps have no error text: an error there only ends the event.
    const bool read = g.Run(
        [&] {
            number = vbrt::Trim(strCidNumber);
            name = vbrt::Trim(strCidName);
            dnis = vbrt::Trim(strDnis);
            line = &e_.lineState[sLineId];
            IvrDevState* dev = DeviceOf(e_, *line);
            const std::int16_t popupMode = dev ? dev->iPopupCallerId : 0;
            e_.TraceLog(1, sLineId,
                        "tw    lev_CallerID [" + number + "," + name + "," + dnis + "], strWorkingModeScript=[" +
                            line->strWorkingModeScript + "] iPopupCallerId=" + N(popupMode));
            Fire(e_, sLineId, "CID", 0, number + "," + name + "," + dnis);
            return true;
        },
        [&](const std::string&) { return false; });
    if (!read) return;
    LineContext c(e_, *line, sLineId);
    g.Run(
        [&] {
            IvrDevState* dev = DeviceOf(e_, *line);
            const std::int16_t popupMode = dev ? dev->iPopupCallerId : 0;
            bool popup = false;
            if (popupMode == 1 && line->strCallerIdNbr.empty() && !number.empty()) {
                e_.TraceLog(5, sLineId, "cid   popup as CidNumber has changed");
                popup = true;
            } else if (popupMode == 2 && line->strCallerIdName.empty() && !name.empty()) {
                e_.TraceLog(5, sLineId, "cid   popup as CidName has changed");
                popup = true;
            } else if (popupMode == 3 && line->strCallerIdNbr.empty() && !number.empty() &&
                       (!line->strCallerIdName.empty() || !name.empty())) {
                e_.TraceLog(5, sLineId, "cid   popup as CidNumber and CidName has changed");
                popup = true;
            }
            // The values keep their text as the network gave it (trimmed of blanks).
            if (!number.empty()) line->strCallerIdNbr_LastCidMessage = number;
            if (!name.empty()) line->strCallerIdName_LastCidMessage = name;
            if (!dnis.empty()) line->strCallerIdDnis_LastCidMessage = dnis;
            line->iCallerIdReceived_LastCidMessage = 1;
            const std::string last = line->strCallerIdNbr_LastCidMessage + "," + line->strCallerIdName_LastCidMessage +
                "," + line->strCallerIdDnis_LastCidMessage;
            e_.TraceLog(5, sLineId, "cid   LastCidMessage values [" + last + "]");
            if (line->strWorkingModeScript != "AfterHangupRun") {
                e_.TraceLog(5, sLineId, "cid   CallerID vars set (in levCallerId) [" + last + "]");
                line->strCallerIdNbr = line->strCallerIdNbr_LastCidMessage;
                line->strCallerIdName = line->strCallerIdName_LastCidMessage;
                line->strCallerIdDnis = line->strCallerIdDnis_LastCidMessage;
                line->iCallerIdReceived = line->iCallerIdReceived_LastCidMessage;
                if (RvLookupEntryRev(line->sRvListLookup, "[DNIS]") > 0) {
                    e_.TraceLog(5, sLineId, "      dnis is defined in rv set");
                } else {
                    e_.TraceLog(5, sLineId, "      dnis not defined in rv set");
                    if (!line->strCallerIdDnis.empty()) {
                        e_.TraceLog(5, sLineId, "      adding dnis to rv set");
                        AppendRV(c, "DNIS", line->strCallerIdDnis);
                    } else {
                        e_.TraceLog(5, sLineId, "      not adding dnis to rv set");
                    }
                }
            }
            if (popup) {
                e_.TraceLog(5, sLineId, "      showing CallerID notice");
                ShowCidPopup(c);
            }
            AnswerTheCallIfAllowed(c);
        },
        [&](const std::string&) { e_.TraceLogError(sLineId, "TW_LevCallerId_Error"); });
}

void zkTel1Events::LevRing(std::int16_t sLineId, std::int32_t, std::int16_t sRingCount) {
    if (DroppedAtShutdown(e_, sLineId, "LevRing")) return;
    ProcGuard g("LevRing");
    g.Run(
        [&] {
            const std::int32_t n = sRingCount;
            e_.TraceLog(4, sLineId, "tw    ring " + N(n));
            if (e_.timerLib.LineTimer.at(static_cast<std::size_t>(sLineId)).eventCode ==
                ev::TIMEOUT_AFTERIDLE_ALLOWOUT) {
                e_.TraceLog(8, sLineId, "ring ignored - waiting for AFTERIDLE_ALLOWOUT guard time to expire first");
                return;
            }
            Fire(e_, sLineId, "RING", n, "");
            LineState& line = e_.lineState[sLineId];
            LineContext c(e_, line, sLineId);
            IvrDevState& dev = e_.ivrDevState[line.iIvrDev - 1];
            line.iRingCount = static_cast<std::int16_t>(n);
            ++dev.iRingsThisCall;
            const float now = static_cast<float>(hvcommon::Clock::SecondsSinceMidnight());
            float interval = 0;
            const bool timed = n <= 20; // the interval table has 20 places
            if (n == 0 || n == 1) {
                for (int k = 1; k <= 20; ++k) line.sngRingInterval[static_cast<std::size_t>(k)] = 0;
                line.sngRingTimeLast = now;
                line.strDistinctRingRv.clear();
            } else if (timed) {
                interval =
                    now > line.sngRingTimeLast ? now - line.sngRingTimeLast : now + 86400.0f - line.sngRingTimeLast;
                line.sngRingInterval.at(static_cast<std::size_t>(n)) = interval;
                line.sngRingTimeLast = now;
            } else {
                // Past the table: no timing and no distinctive ring, but the
                // answer decision still runs, so that a call is answered however
                // many rings it waits for.
                e_.TraceLog(3, sLineId, "ring  ring " + N(n) + " is past the 20 rings that are timed");
                line.sngRingTimeLast = now;
            }
            if (timed) {
                e_.TraceLog(3, sLineId, "ring  time since last ring event (sec): " + vbrt::Format(interval, "0.00"));
                if (n >= 2) MatchDistinctRings(c, n);
            }
            AnswerTheCallIfAllowed(c);
        },
        [&](const std::string&) { e_.TraceLogError(sLineId, "TW_LevRing_Error"); });
}

void zkTel1Events::ConvertWavVoxFinished(std::int32_t hLine, std::int32_t lTaskID, const std::string& strFilesOut,
                                         std::int32_t lParam1, std::int32_t lParam2, const std::string& strParam1,
                                         const std::string& strParam2) {
    if (DroppedAtShutdown(e_, hLine, "ConvertWavVoxFinished")) return;
    Guarded(e_, hLine, "ConvertWavVoxFinished", [&] {
        e_.TraceLog(4, hLine,
                    "tw    wav->vox convert end " + N(lTaskID) + "," + strFilesOut + "," + N(lParam1) + "," +
                        N(lParam2) + "," + strParam1 + "," + strParam2);
        if (hLine >= -10 && hLine <= -1) return;
        Fire(e_, hLine, "ConvertWavVoxFinished", lTaskID, "");
        if (hLine < 0 || hLine > kMaxLineId) return;
        LineContext c(e_, e_.lineState[hLine], hLine);
        std::int32_t playId = hvcommon::Clock::TickCount() % 1000000;
        if (playId == 0) playId = 1; // 0 means "no play": its end would never match
        c.line.lPlayId = playId;
        const auto& k = c.line.strPlayActionKeys;
        const std::string result =
            e_.zkTel1->PlayStart(hLine, strFilesOut, playId, 0, 0, "", "", c.line.iPlayActionKeysEnabled, k[1], k[2],
                                 k[3], k[4], k[5], k[6], k[7], k[8], k[9], k[10]);
        if (!result.empty()) {
            e_.TraceLog(3, hLine, "play  start error=[" + result + "]");
            ScriptEventCode(c, LineEvent{hLine, ev::PLAY_FINISHED, "EV_PLAY_FINISHED"});
        } else {
            e_.TraceLog(3, hLine, "play  start ok, lPlayId=" + N(playId));
        }
    });
}

void zkTel1Events::TtsGenerateEnd(std::int32_t lineId) {
    if (DroppedAtShutdown(e_, lineId, "TtsGenerateEnd")) return;
    Guarded(e_, lineId, "TtsGenerateEnd", [&] {
        e_.TraceLog(1, lineId, "tts   generate finish");
        if (!LineHasActiveCall(e_, lineId)) {
            e_.TraceLog(1, lineId, "tts   play abort as no call on line");
            return;
        }
        LineContext c(e_, e_.lineState[lineId], lineId);
        const auto& module = e_.scripts.Hvm(c.line.iTtsHvmIdx);
        std::string text, why;
        // A slot whose value picks a folder was refused before the speech
        // began; what it holds now plays only the speech.
        if (!SubstituteSoundName(c, module.strPlayFile.at(static_cast<std::size_t>(c.line.iTtsSlot)), text, why))
            text.clear();
        text = vbrt::Trim(text);
        if (!text.empty() && vbrt::LCase(vbrt::Right(text, 4)) != ".txt") {
            c.ShowStatus("[" + module.Title + "] Playing (" + text + ", " + c.line.strTtsWavFile + ")");
            PlaySubstitutedList(c, c.line.strTtsWavFile + "," + text);
        } else {
            c.ShowStatus("[" + module.Title + "] Playing (" + c.line.strTtsWavFile + ")");
            PlaySubstitutedList(c, c.line.strTtsWavFile);
        }
    });
}

// --- the events the control never raises --------------------------------------
// Those whose whole work is a log line write it; those that would act on the
// line say that they were not expected.

void zkTel1Events::LineCallback(std::int16_t sLineId, std::int32_t, std::int32_t, std::int32_t lParam1,
                                std::int32_t lParam2, std::int32_t) {
    if (DroppedAtShutdown(e_, sLineId, "LineCallback")) return;
    ProcGuard g("LineCallback");
    g.Run(
        [&] {
            // Only the loop-current-drop notice (9999, 1) acts.
            constexpr std::int32_t kLoopCurrentNotice = 9999, kLoopCurrentDropped = 1;
            if (lParam1 != kLoopCurrentNotice || lParam2 != kLoopCurrentDropped) return;
            LineContext c(e_, e_.lineState[sLineId], sLineId);
            if (c.line.iHangupCalledForThisLine == 1) return;
            if (vbrt::LCase(e_.settings.GetIniString("CallControl", "LoopCurrentDrop")) == "ignore")
                e_.TraceLog(2, sLineId, "Loop Current Drop detected - but in HV.INI LoopCurrentDrop = Ignore");
            else
                HangupCall(c, "Loop Current Drop detected");
        },
        [&](const std::string&) { e_.TraceLogError(sLineId, "TW_LineCallback_Error"); });
}

void zkTel1Events::LineEvAddressState(std::int16_t sLineId, std::int32_t, std::int32_t lParam1, std::int32_t lParam2) {
    e_.TraceLog(4, sLineId, "tw    addressstate " + N(lParam1) + " " + N(lParam2));
}

void zkTel1Events::LineEvCallInfo(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1) {
    NotExpected(sLineId, "LineEvCallInfo(" + N(sLineId) + ", " + N(hDevice) + ", " + N(lParam1) + ")");
}

void zkTel1Events::LineEvClose(std::int16_t sLineId, std::int32_t) {
    if (DroppedAtShutdown(e_, sLineId, "LineEvClose")) return;
    Guarded(e_, sLineId, "LineEvClose", [&] {
        e_.TraceLog(4, sLineId, "tw    close " + N(sLineId));
        SetLineStateDisplay(e_, sLineId, "Unavailable");
        OnError_Unavailable(e_);
    });
}

void zkTel1Events::LineEvCreate(std::int16_t sLineId, std::int32_t, std::int32_t lParam1) {
    e_.TraceLog(4, sLineId, "tw    create " + N(lParam1));
}

void zkTel1Events::LineEvDevSpecific(std::int16_t, std::int32_t, std::int32_t lParam1, std::int32_t, std::int32_t) {
    e_.TraceLog(4, 0, "tw    DevSpecific " + N(lParam1));
}

void zkTel1Events::LineEvDevSpecificFeature(std::int16_t, std::int32_t, std::int32_t lParam1, std::int32_t,
                                            std::int32_t) {
    e_.TraceLog(4, 0, "tw    DevSpecificFeature " + N(lParam1));
}

void zkTel1Events::LineEvGatherDigits(std::int16_t sLineId, std::int32_t, std::int32_t lParam1) {
    e_.TraceLog(4, sLineId, "tw    GatherDigits " + N(lParam1));
}

void zkTel1Events::LineEvGenerate(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1) {
    if (DroppedAtShutdown(e_, sLineId, "LineEvGenerate")) return;
    ProcGuard g("LineEvGenerate");
    g.Run(
        [&] {
            std::string trace, type;
            if (lParam1 == 1) {
                trace = type = "LINEGENERATETERM_DONE";
            } else if (lParam1 == 2) {
                trace = type = "LINEGENERATETERM_CANCEL";
            } else {
                trace = "lParam1 unknown [" + N(lParam1) + "]";
                type = "generate lParam1 unknown";
            }
            e_.TraceLog(4, sLineId, "generate " + trace);
            Fire(e_, sLineId, type, hDevice, "");
            TimerSet(e_, sLineId, 1.0f, ev::TAPI_GENERATE);
        },
        [&](const std::string&) { e_.TraceLogError(sLineId, "TW_LineEvGenerate_Error"); });
}

void zkTel1Events::LineEvLineDevState(std::int16_t sLineId, std::int32_t, std::int32_t lParam1, std::int32_t lParam2,
                                      std::int32_t lParam3) {
    e_.TraceLog(4, sLineId, "tw    linedevstate " + N(lParam1) + " " + N(lParam2) + " " + N(lParam3));
}

void zkTel1Events::LineEvMonitorMedia(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1) {
    NotExpected(sLineId, "LineEvMonitorMedia(" + N(sLineId) + ", " + N(hDevice) + ", " + N(lParam1) + ")");
}

void zkTel1Events::LineEvMonitorTone(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1) {
    if (DroppedAtShutdown(e_, sLineId, "LineEvMonitorTone")) return;
    Guarded(e_, sLineId, "LineEvMonitorTone", [&] {
        e_.TraceLog(4, sLineId, "tw    monitortone " + N(lParam1));
        Fire(e_, sLineId, "MONITORTONE", hDevice, N(lParam1));
        if (vbrt::LCase(e_.settings.GetIniString("PlayRecordConfig", "SilenceDetectDialogic")) == "off")
            e_.TraceLog(4, sLineId, "Not reacting to Dialogic silence detect as SilenceDetectDialogic=off");
        else if (LineContext c(e_, e_.lineState[sLineId], sLineId); c.line.iSilenceDetectLvl > 0)
            ScriptEventCode(c, LineEvent{sLineId, ev::SILENCE_DETECTED, "EV_SILENCE_DETECTED", lParam1});
        else
            e_.TraceLog(4, sLineId, "Not reacting to Dialogic silence detect as iSilenceDetectLvl<=0");
    });
}

void zkTel1Events::LineEvReply(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1, std::int32_t lParam2) {
    NotExpected(sLineId, "LineEvReply(" + N(sLineId) + ", " + N(hDevice) + ", " + N(lParam1) + ", " + N(lParam2) + ")");
}

void zkTel1Events::LineEvRequest(std::int16_t sLineId, std::int32_t, std::int32_t lParam1, std::int32_t lParam2,
                                 std::int32_t lParam3) {
    e_.TraceLog(4, sLineId, "tw    lineevrequest " + N(lParam1) + " " + N(lParam2) + " " + N(lParam3));
}

void zkTel1Events::PlayWdogSet(std::int16_t sLineId, std::int32_t lPlayId, std::int32_t lTimeMs) {
    e_.TraceLog(7, sLineId, "wa(" + N(lTimeMs) + "," + N(lPlayId) + ")");
}

// Its whole work is nothing.
void zkTel1Events::PlayWdogClear(std::int16_t, std::int32_t) {}

} // namespace engine
