#include "dialout/srLibDialout.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "dialout/DialListDb.h"
#include "dialout/modDialoutResults.h"
#include "dispatch/modHangup.h"
#include "dispatch/modTimers.h"
#include "line/modResultVars.h"
#include "line/modRvReplace.h"
#include <engine/HvEngine.h>
#include <hvcommon/HvClock.h>
#include <hvcommon/HvPaths.h>
#include <vbrt/Strings.h>
#include <zktel/DzkTel.h>

#include "line/LineCall.h"
#include "line/LineCodes.h"
#include "line/ProcGuard.h"

namespace engine {

namespace {

using callflow::N;

const char* const kInboundArriving = "Inbound call arriving on this line. Outgoing call canceled.";

std::string Without(const std::string& s, const char* chars) {
    std::string out;
    for (char c : s)
        if (std::string_view(chars).find(c) == std::string_view::npos) out += c;
    return out;
}

// The words of a selection: the texts between commas, semicolons, blanks and
// the angle brackets of tags.
std::vector<std::string> SelectionTokens(const std::string& selection) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : selection) {
        if (c == ',' || c == ';' || c == ' ' || c == '\t' || c == '<' || c == '>') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

bool HasToken(const std::vector<std::string>& tokens, const std::string& name) {
    for (const std::string& t : tokens)
        if (t == name) return true;
    return false;
}

// A line that took a call of its own since it was reserved.
bool LineTakenSinceReserved(HvEngine& e, std::int32_t lineId, const LineState& line) {
    return line.iDialoutReadyToDialout != 2 || LineHasActiveCall(e, lineId) ||
        (line.lCallState != 0 && line.lCallState != kCallIdle);
}

// The caller id a device sends for a queued call.
std::string CallerIdToSend(const IvrDevState* dev, const std::string& rowCallerId) {
    const std::string setting = dev ? dev->strCallerIdToSend : "";
    if (setting.empty()) return rowCallerId;
    const std::string lower = vbrt::LCase(setting);
    if (lower.find("forward") != std::string::npos || lower.find("relay") != std::string::npos)
        return DigitsOnly(setting);
    if (lower == "none") return "";
    return DigitsOnly(setting);
}

// The row is counted as tried before its call: its next time after its
// delay (2 minutes to a week) and one retry less, so that a call the engine
// never sees the end of is not placed again at once.
void MarkRowTried(HvEngine& e, DialListEntry& r) {
    if (r.DelayBetweenRetries < 2) r.DelayBetweenRetries = 2;
    if (r.DelayBetweenRetries > 10080) r.DelayBetweenRetries = 10080;
    DialListDbUpdateDateAndRetries(e, r, hvcommon::Clock::Now() + r.DelayBetweenRetries * kMinute,
                                   static_cast<std::int16_t>(r.CallRetriesLeft - 1), r.sQueueSource);
}

// The line takes the row: its dial-out texts, the row's variables and the
// call's own settings.
void TakeRowOnLine(HvEngine& e, std::int32_t lineId, LineState& line, const DialListEntry& r, ProcGuard& g) {
    // The variables go first: clearing them also empties the line's
    // dial-out texts.
    LineRV_Clear(e, lineId);
    line.iDialoutReadyToDialout = 0;
    line.lDialoutQueueId = r.ID;
    line.lDialoutActivateTime = r.ActivateTime;
    line.strDialoutPhoneNumber = r.PhoneNumber;
    for (char& c : line.strDialoutPhoneNumber)
        if (c == 'P') c = ',';
    line.strDialoutCallerId = r.CallerId;
    line.iDialoutRetriesLeft = r.CallRetriesLeft;
    line.iDialoutRetryDelay = r.DelayBetweenRetries;
    line.strDialoutAnnounceMessage = r.AnnounceMessage;
    line.strDialoutScript = r.Script;
    line.strDialoutOnAnswerMachine = r.OnAnswerMachine;
    line.strDialoutLineSelection = r.LineSelection;
    line.strDialoutOnNotConnected = r.OnNotConnected;
    line.strDialoutEscalationCalls = r.EscalationCalls;
    line.strDialoutQueueSource = r.sQueueSource;
    line.iDialoutFinalRecorded = 0;
    line.strCallStartTime.clear();
    line.dCallStartTime = 0;
    g.At();
    line.strDialoutRvList = r.RV + "[OutDial_ID]{" + N(r.ID) + "}" + "[OutDial_OnNotConnected]{" + r.OnNotConnected +
        "}" + "[OutDial_AnswerTimeout]{" + N(r.AnswerTimeout) + "}" + "[OutDial_RetriesLeft]{" + N(r.CallRetriesLeft) +
        "}" + "[OutDial_PauseBetweenRetries]{" + N(r.DelayBetweenRetries) + "}";
    AppendRV_RvList(e, lineId, line.strDialoutRvList, true);
    g.At();
    line.strDirSysVoice = hvcommon::ProgramFolder() + "\\system\\voice\\";
    line.LogEntryWritten = 0;
    line.strCallerIdNbr = r.PhoneNumber;
    line.strWorkingModeTAPI.clear();
    line.iSilenceDetectLen = e.ini.iIni_PlayRecordConfig_SilenceDetectLength;
    line.iSilenceDetectLvl = e.ini.iIni_PlayRecordConfig_SilenceDetectLevel;
    line.lVbsFileSeq = 0;
    line.lTtsFileSeq = 0;
    e.TraceLog(3, lineId,
               "dial  making call tel[" + line.strDialoutPhoneNumber + "] ann[" + r.AnnounceMessage + "] hvs[" +
                   r.Script + "] am[" + r.OnAnswerMachine + "] OnHangup[" + line.sScriptToRunOnHangup + "] rv[" +
                   line.strDialoutRvList + "]");
    e.TraceLog(5, lineId, "      script interpretor: " + hvcommon::ExecutableName() + " v" + e.strVersionText);
}

// The row's answer time-out in seconds, 5 to 300 (60 when it has none).
std::int32_t AnswerTimeoutOf(const DialListEntry& r) {
    std::int32_t timeout = r.AnswerTimeout;
    if (timeout == 0) timeout = 60;
    return std::clamp<std::int32_t>(timeout, 5, 300);
}

// Answering machine detection when the settings enable it and the row does
// not disable it.
void ChooseCallProgress(HvEngine& e, std::int32_t lineId, LineState& line, const DialListEntry& r) {
    const bool amDetect = vbrt::LCase(e.ini.strIni_HvDialer_AM_DetectionMode) == "enabled" &&
        vbrt::LCase(r.OnAnswerMachine.substr(0, 7)) != "disable";
    if (amDetect) {
        line.sCallProgressOption = "DX_PAMDOPTEN";
        return;
    }
    e.TraceLog(2, lineId,
               "dial  answering machine detection disabled (see HV.INI file section [HVDialer] entry "
               "AM_DetectionMode to enable it)");
    line.sCallProgressOption = "CONNECT_IMMEDIATELY";
}

// Asks the control for the call and takes its answer: the wait for the call
// progress, the line given back to an arriving call, or a failed dial.
void PlaceCall(HvEngine& e, std::int32_t lineId, LineState& line, const std::string& number,
               const std::string& callerId, std::int32_t timeout, std::int32_t callStateBefore,
               std::int16_t stateBefore) {
    const std::string result =
        e.zkTel1->LineMakeCall(lineId, 0, number, line.sCallProgressOption, timeout, 0, 0, callerId, "");
    line.iState = static_cast<std::int16_t>(st::WAIT_AFTER_DIALING_OUT);
    e.TraceLog(5, lineId, "      lineMakeCall=>[" + result + "]");
    if (result.empty()) {
        TimerSet(e, lineId, static_cast<float>(timeout + 10), ev::TIMEOUT_MAKECALL_NORESPONSE);
    } else if (result == kInboundArriving) {
        // The arriving call has the line: it is neither hung up nor counted
        // as a failed attempt; the row is due again later.
        e.TraceLog(3, lineId, "dial  call not placed, the line is taken by an arriving call");
        LineStateDialoutClear(e, lineId);
        line.lDialoutQueueId = 0;
        line.sCallProgressOption.clear();
        line.iState = stateBefore;
        line.lCallState = callStateBefore;
    } else {
        DialoutProcessFailedDial(e, lineId, "Uncontactable_Error", "DialOnLine lineMakeCall=>[" + result + "]");
        HangupCall(e, lineId, "lineMakeCall=>[" + result + "]");
    }
}

} // namespace

std::int32_t DialOnLine(HvEngine& e, std::int32_t lineId, int idx, const std::string&) {
    ProcGuard g("DialOnLine");
    return g.Run(
        [&]() -> std::int32_t {
            if (idx <= 0) {
                e.TraceLog(3, lineId, "dial  DialOnLine iIdxToDial<0, not dialing");
                throw vbrt::VbError(vbrt::errSubscript);
            }
            g.At();
            DialListEntry& r = Dialout(e).entries.at(static_cast<std::size_t>(idx));
            LineState& line = e.lineState[lineId];
            e.TraceLog(3, lineId,
                       "dial  DialOnLine start tel[" + r.PhoneNumber + "] ann[" + r.AnnounceMessage + "] hvs[" +
                           r.Script + "] am[" + r.OnAnswerMachine + "] rv[" + r.RV + "] cid[" + r.CallerId + "]");
            // The search let events run after it reserved the line: an
            // arriving call keeps the line, and the row stays due.
            if (LineTakenSinceReserved(e, lineId, line)) {
                e.TraceLog(3, lineId, "dial  DialOnLine line no longer free, row left due, not dialing");
                if (line.iDialoutReadyToDialout == 2) line.iDialoutReadyToDialout = 0;
                return 0;
            }
            g.At();
            MarkRowTried(e, r);
            g.At();
            TakeRowOnLine(e, lineId, line, r, g);
            g.At();
            const std::string number = Without(line.strDialoutPhoneNumber, "\"'- ");
            DialoutDialedFileAppend(e, number);
            const IvrDevState* dev =
                line.iIvrDev >= 1 && line.iIvrDev <= kMaxIvrDevices ? &e.ivrDevState[line.iIvrDev - 1] : nullptr;
            const std::string callerId = CallerIdToSend(dev, r.CallerId);
            const std::int32_t timeout = AnswerTimeoutOf(r);
            const std::int32_t callStateBefore = line.lCallState;
            const std::int16_t stateBefore = line.iState;
            line.lCallState = kCallDialing;
            SetLineStateDisplay(e, lineId, "Dialing " + number);
            ChooseCallProgress(e, lineId, line, r);
            g.At();
            PlaceCall(e, lineId, line, number, callerId, timeout, callStateBefore, stateBefore);
            return 0;
        },
        [&](const std::string& err) -> std::int32_t {
            e.TraceLogError(lineId, "in DialOnLine Module srLibDialout on line " + g.LineText() + ", " + err);
            return 0;
        });
}

std::int16_t DialoutFindFreeLine(HvEngine& e, std::int32_t lineId, std::string& selection) {
    const std::string range = "[" + N(e.iLineIdLowest) + "-" + N(e.iLineIdHighest) + "]";
    if (selection.empty())
        e.TraceLog(3, -1, "dial  search for free lines in LineID range " + range);
    else
        e.TraceLog(3, -1, "dial  search for free lines in list [" + selection + "] in LineID range " + range);
    ProcGuard g("DialoutFindFreeLine"); // it never fails: a selection that cannot be replaced stays as given
    g.Run(
        [&] {
            const std::string before = selection;
            RvReplace(e, lineId, selection);
            if (selection != before) e.TraceLog(3, 0, "dial  search list after RV replace [" + selection + "]");
        },
        [](const std::string&) {});
    selection = "," + selection + ",";
    if (e.iLineIdLowest < 0) return -1;
    const std::vector<std::string> tokens = SelectionTokens(selection);
    const bool any = selection == ",," || tokens.empty();
    for (std::int32_t id = e.iLineIdLowest; id <= e.iLineIdHighest; ++id) {
        LineState* line = e.Line(id);
        if (!line) continue;
        if (line->iIvrDev < 1) continue;
        if (LineHasActiveCall(e, id) && line->lCallState == kCallIdle) {
            e.TraceLog(8, id, "dial  busy: active call");
            continue;
        }
        if (line->iDialoutReadyToDialout != 1) {
            const std::string v = N(line->iDialoutReadyToDialout);
            if (line->iDialoutReadyToDialout == 0)
                e.TraceLog(8, id,
                           "dial  not available as used for incoming or HVDialer call or still in guard time after "
                           "call. iDialoutReadyToDialout=" +
                               v);
            else if (line->iDialoutReadyToDialout == 2)
                e.TraceLog(8, id, "dial  not available as reserved or used in DC. iDialoutReadyToDialout=" + v);
            else
                e.TraceLog(8, id, "dial  not available as (unknown) iDialoutReadyToDialout=" + v);
            continue;
        }
        if (line->iDialoutOkOnThisLine == 0) {
            e.TraceLog(8, id, "dial  busy: iDialoutOkOnThisLine=" + N(line->iDialoutOkOnThisLine));
            continue;
        }
        auto reserve = [&](const std::string& why) {
            e.TraceLog(8, id, why);
            line->iDialoutReadyToDialout = 2;
            return static_cast<std::int16_t>(id);
        };
        if (any) return reserve("dial  reserving: no list specified");
        const std::string dev = N(line->iIvrDev);
        if (selection.find("," + dev + ",") != std::string::npos)
            return reserve("dial  reserving: found in comma delimited id list [" + selection + "]");
        if (selection.find("<" + dev + ">") != std::string::npos)
            return reserve("dial  reserving: found in xml id list [" + selection + "]");
        const IvrDevState& d = e.ivrDevState[line->iIvrDev - 1];
        // Device names count as whole words of the selection: dtiB1T10 does
        // not name dtiB1T1.
        const std::string& voice = d.strDlgcDevName_VoiceResource;
        if (!voice.empty()) {
            if (HasToken(tokens, voice))
                return reserve("dial  reserving: found [" + voice + "] in selection list [" + selection + "]");
            e.TraceLog(8, id, "dial  device " + voice + " (voice) not in selection list [" + selection + "]");
        }
        const std::string& net = d.strDlgcDevName_NetworkResource;
        if (!net.empty()) {
            if (HasToken(tokens, net))
                return reserve("dial  reserving: found [" + net + "] in selection list [" + selection + "]");
            e.TraceLog(8, id, "dial  device " + net + " (intfc) not in selection list [" + selection + "]");
        }
    }
    return -1;
}

void DialoutReleaseLine(HvEngine& e, std::int32_t lineId) {
    LineState* line = e.Line(lineId);
    if (!line) return;
    if (line->iDialoutReadyToDialout == 2) line->iDialoutReadyToDialout = 1;
    if (line->lCallState == kCallDialing) line->lCallState = kCallIdle;
}

std::string LineIdListToTags(const std::string& text) {
    if (text.empty()) return "";
    const std::string lower = vbrt::LCase(text);
    if (lower.find("<lineid>") == std::string::npos) {
        char sep = 0;
        if (text.find(',') != std::string::npos) sep = ',';
        if (text.find(';') != std::string::npos) sep = ';';
        if (sep == 0) return "<" + vbrt::Trim(text) + ">";
        std::string out;
        std::size_t i = 0;
        for (;;) {
            const std::size_t end = text.find(sep, i);
            out += "<" + vbrt::Trim(text.substr(i, end == std::string::npos ? std::string::npos : end - i)) + ">";
            if (end == std::string::npos) break;
            i = end + 1;
        }
        return out;
    }
    if (lower.find("</lineid>") == std::string::npos) return "";
    std::string out = text;
    out = vbrt::Replace(out, "</LineId>", ">", 1, -1, vbrt::Compare::Text);
    out = vbrt::Replace(out, "<LineId>", "<", 1, -1, vbrt::Compare::Text);
    return vbrt::Trim(out);
}

std::string LineSelectionFromText(HvEngine& e, std::int32_t lineId, const std::string& text) {
    if (text.empty()) return "";
    std::string out;
    if (vbrt::LCase(text).find(".txt") != std::string::npos) {
        // Only a file inside the program folder is read.
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path root = fs::weakly_canonical(hvcommon::ProgramFolder(), ec);
        const fs::path file = fs::weakly_canonical(hvcommon::ToFsPath(vbrt::Trim(text)), ec);
        const std::string r = root.string(), f = file.string();
        if (!ec && f.size() > r.size() && f.compare(0, r.size(), r) == 0 && f[r.size()] == '/') {
            std::ifstream in(f);
            std::string l;
            while (std::getline(in, l)) {
                if (!l.empty() && l.back() == '\r') l.pop_back();
                out += LineIdListToTags(l);
            }
        } else {
            e.TraceLog(2, lineId, "dial  line list file outside the program folder not read [" + text + "]");
        }
    } else {
        out = LineIdListToTags(text);
    }
    RvReplace(e, lineId, out);
    return out;
}

std::string DigitsOnly(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

void LineStateDialoutClear(HvEngine& e, std::int32_t lineId) {
    LineState* line = e.Line(lineId);
    if (!line) return;
    line->strDialoutPhoneNumber.clear();
    line->strDialoutAnnounceMessage.clear();
    line->strDialoutScript.clear();
    line->strDialoutOnAnswerMachine.clear();
    line->strDialoutRvList.clear();
    line->strDialoutLineSelection.clear();
    line->strDialoutEscalationCalls.clear();
    line->iDialoutRetriesLeft = -1;
    line->iDialoutRetryDelay = -1;
}

} // namespace engine
