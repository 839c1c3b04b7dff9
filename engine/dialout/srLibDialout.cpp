/*
 * Places queued calls on telephone lines and finds a free line for callers that dial on their own.
 * Both share the line flag iDialoutReadyToDialout: the search takes only a line at 1 and sets it
 * to 2, DialOnLine goes on only at 2 and sets it to 0 once the row is on the line, and
 * DialoutReleaseLine turns a 2 back into 1. A queued call runs in a fixed order: check the line,
 * count the row as tried, copy it to the line, choose the call progress option, then ask the
 * control to dial. The remaining functions turn selection texts into the tags the search
 * understands.
 */
#include "dialout/srLibDialout.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "dialout/DialListDb.h"
#include "dialout/modDialoutResults.h"
#include "line/modResultVars.h"
#include <engine/HvEngine.h>
#include <hvcommon/HvClock.h>
#include <hvcommon/HvPaths.h>
#include <vbrt/Strings.h>
#include <zktel/DzkTel.h>

#include "line/LineCall.h"
#include "line/LineCodes.h"
#include "line/LineContext.h"
#include "line/ProcGuard.h"

namespace engine {

namespace {

using callflow::N;

// PlaceCall compares this with the control's whole answer. If the two texts differed by one
// character, an arriving call would be handled as a failed dial and hung up.
const char* const kInboundArriving = "Inbound call arriving on this line. Outgoing call canceled.";

// Treats chars as a set, not as a sequence. With the set DialOnLine passes, "555-12 34,9" becomes
// "5551234,9": the comma stays in the number.
std::string Without(const std::string& s, const char* chars) {
    std::string out;
    for (char c : s)
        if (std::string_view(chars).find(c) == std::string_view::npos) out += c;
    return out;
}

// The words of a selection: the texts between commas, semicolons, blanks and
// the angle brackets of tags.
std::vector<std::string> SelectionTokens(const std::string& selection) {
    // Empty pieces are dropped, so "<1><2>" gives the words 1 and 2, and ",," gives none.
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
    // The last word has no separator after it and is added here.
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// Compares whole words, and letter case counts.
bool HasToken(const std::vector<std::string>& tokens, const std::string& name) {
    for (const std::string& t : tokens)
        if (t == name) return true;
    return false;
}

// A line that took a call of its own since it was reserved.
bool LineTakenSinceReserved(LineContext& c) {
    // Only the reservation value 2 passes, together with a call state that is 0 or idle; any other
    // state counts as a call on the line.
    return c.line.iDialoutReadyToDialout != 2 || LineHasActiveCall(c.e, c.lineId) ||
        (c.line.lCallState != 0 && c.line.lCallState != kCallIdle);
}

// The caller id a device sends for a queued call.
std::string CallerIdToSend(const IvrDevState* dev, const std::string& rowCallerId) {
    // A device setting wins over the row's caller id, which is used only when there is no device
    // or its setting is empty. The setting is cut to its digits, so "555-1234" is sent as 5551234,
    // while "none" in any letter case gives an empty id.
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
    // The limits are written into the entry itself, so the line and its
    // OutDial_PauseBetweenRetries variable later get the corrected delay too. A delay of 0 becomes
    // 2, and 10080 is 7 * 24 * 60 minutes.
    if (r.DelayBetweenRetries < 2) r.DelayBetweenRetries = 2;
    if (r.DelayBetweenRetries > 10080) r.DelayBetweenRetries = 10080;
    // Times are counted in days: a delay of 5 minutes moves the next attempt 5 * 0.00069444 =
    // 0.0034722 days on from now.
    DialListDbUpdateDateAndRetries(e, r, hvcommon::Clock::Now() + r.DelayBetweenRetries * kMinute,
                                   static_cast<std::int16_t>(r.CallRetriesLeft - 1), r.sQueueSource);
}

// The line takes the row: its dial-out texts, the row's variables and the
// call's own settings.
void TakeRowOnLine(LineContext& c, const DialListEntry& r, ProcGuard& g) {
    // The variables go first: clearing them also empties the line's
    // dial-out texts.
    LineRV_Clear(c);
    // Ends the reservation: with 0 the line is skipped by FindFreeLine, and DialoutReleaseLine no
    // longer changes the flag.
    c.line.iDialoutReadyToDialout = 0;
    c.line.lDialoutQueueId = r.ID;
    c.line.lDialoutActivateTime = r.ActivateTime;
    c.line.strDialoutPhoneNumber = r.PhoneNumber;
    // Only a capital P becomes a comma, so "0P5551234" is dialed as "0,5551234". The row keeps its
    // own spelling, which strCallerIdNbr receives below.
    for (char& ch : c.line.strDialoutPhoneNumber)
        if (ch == 'P') ch = ',';
    c.line.strDialoutCallerId = r.CallerId;
    c.line.iDialoutRetriesLeft = r.CallRetriesLeft;
    c.line.iDialoutRetryDelay = r.DelayBetweenRetries;
    c.line.strDialoutAnnounceMessage = r.AnnounceMessage;
    c.line.strDialoutScript = r.Script;
    c.line.strDialoutOnAnswerMachine = r.OnAnswerMachine;
    c.line.strDialoutLineSelection = r.LineSelection;
    c.line.strDialoutOnNotConnected = r.OnNotConnected;
    c.line.strDialoutEscalationCalls = r.EscalationCalls;
    c.line.strDialoutQueueSource = r.sQueueSource;
    c.line.iDialoutFinalRecorded = 0;
    c.line.strCallStartTime.clear();
    c.line.dCallStartTime = 0;
    g.At();
    // The call's figures follow the row's own variables as [name]{value} pairs; a row with ID 12
    // adds "[OutDial_ID]{12}".
    c.line.strDialoutRvList = r.RV + "[OutDial_ID]{" + N(r.ID) + "}" + "[OutDial_OnNotConnected]{" + r.OnNotConnected +
        "}" + "[OutDial_AnswerTimeout]{" + N(r.AnswerTimeout) + "}" + "[OutDial_RetriesLeft]{" + N(r.CallRetriesLeft) +
        "}" + "[OutDial_PauseBetweenRetries]{" + N(r.DelayBetweenRetries) + "}";
    AppendRV_RvList(c, c.line.strDialoutRvList, true);
    g.At();
    c.line.strDirSysVoice = hvcommon::ProgramFolder() + "\\system\\voice\\";
    c.line.LogEntryWritten = 0;
    c.line.strCallerIdNbr = r.PhoneNumber;
    c.line.strWorkingModeTAPI.clear();
    // Taken from the settings again for each call, so a value left on the line by an earlier call
    // does not carry over.
    c.line.iSilenceDetectLen = c.e.ini.iIni_PlayRecordConfig_SilenceDetectLength;
    c.line.iSilenceDetectLvl = c.e.ini.iIni_PlayRecordConfig_SilenceDetectLevel;
    c.line.lVbsFileSeq = 0;
    c.line.lTtsFileSeq = 0;
    c.e.TraceLog(3, c.lineId,
                 "dial  making call tel[" + c.line.strDialoutPhoneNumber + "] ann[" + r.AnnounceMessage + "] hvs[" +
                     r.Script + "] am[" + r.OnAnswerMachine + "] OnHangup[" + c.line.sScriptToRunOnHangup + "] rv[" +
                     c.line.strDialoutRvList + "]");
    c.e.TraceLog(5, c.lineId, "      script interpretor: " + hvcommon::ExecutableName() + " v" + c.e.strVersionText);
}

// The row's answer time-out in seconds, 5 to 300 (60 when it has none).
std::int32_t AnswerTimeoutOf(const DialListEntry& r) {
    // Zero is replaced before the limits apply, otherwise it would end up as 5 instead of 60. A
    // value of 3 gives 5, and 900 gives 300.
    std::int32_t timeout = r.AnswerTimeout;
    if (timeout == 0) timeout = 60;
    return std::clamp<std::int32_t>(timeout, 5, 300);
}

// Answering machine detection when the settings enable it and the row does
// not disable it.
void ChooseCallProgress(LineContext& c, const DialListEntry& r) {
    // Only the first seven characters of OnAnswerMachine are compared, in any letter case, so
    // longer words such as "Disabled" also turn detection off. A shorter text is compared as it
    // is.
    const bool amDetect = vbrt::LCase(c.e.ini.strIni_HvDialer_AM_DetectionMode) == "enabled" &&
        vbrt::LCase(r.OnAnswerMachine.substr(0, 7)) != "disable";
    if (amDetect) {
        // The option is kept on the line, where PlaceCall reads it, so it has to be chosen before
        // the call is placed.
        c.line.sCallProgressOption = "DX_PAMDOPTEN";
        return;
    }
    c.e.TraceLog(2, c.lineId,
                 "dial  answering machine detection disabled (see HV.INI file section [HVDialer] entry "
                 "AM_DetectionMode to enable it)");
    c.line.sCallProgressOption = "CONNECT_IMMEDIATELY";
}

// Asks the control for the call and takes its answer: the wait for the call
// progress, the line given back to an arriving call, or a failed dial.
void PlaceCall(LineContext& c, const std::string& number, const std::string& callerId, std::int32_t timeout,
               std::int32_t callStateBefore, std::int16_t stateBefore) {
    const std::string result =
        c.e.zkTel1->LineMakeCall(c.lineId, 0, number, c.line.sCallProgressOption, timeout, 0, 0, callerId, "");
    // Set whatever the answer was; the branch for an arriving call has to undo it.
    c.line.iState = static_cast<std::int16_t>(st::WAIT_AFTER_DIALING_OUT);
    c.e.TraceLog(5, c.lineId, "      lineMakeCall=>[" + result + "]");
    // An empty answer means the control accepted the call. The timer runs ten seconds longer than
    // the time-out given to the control, 70 s for 60, so it fires only when no outcome has come by
    // then.
    if (result.empty()) {
        c.SetTimer(static_cast<float>(timeout + 10), ev::TIMEOUT_MAKECALL_NORESPONSE);
    } else if (result == kInboundArriving) {
        // The arriving call has the line: it is neither hung up nor counted
        // as a failed attempt; the row is due again later.
        c.e.TraceLog(3, c.lineId, "dial  call not placed, the line is taken by an arriving call");
        // This empties the texts and retry figures but not the queue id, which is therefore reset
        // separately.
        LineStateDialoutClear(c.line);
        c.line.lDialoutQueueId = 0;
        c.line.sCallProgressOption.clear();
        // Both values were read before DialOnLine set the dialing state, so the line returns to
        // where it stood before the attempt.
        c.line.iState = stateBefore;
        c.line.lCallState = callStateBefore;
    } else {
        // The failure is recorded before the hang-up, while the line still carries the row's queue
        // id and texts.
        DialoutProcessFailedDial(c, "Uncontactable_Error", "DialOnLine lineMakeCall=>[" + result + "]");
        c.Hangup("lineMakeCall=>[" + result + "]");
    }
}

} // namespace

// An error thrown anywhere in the first function ends in the second, which traces it and returns
// 0, so the caller cannot tell from the result whether a call was placed.
std::int32_t DialOnLine(LineContext& c, int idx) {
    ProcGuard g("DialOnLine");
    return g.Run(
        [&]() -> std::int32_t {
            // Entries are counted from 1, so 0 is refused as well. The test must precede the cast
            // below, which would turn a negative index into a huge one; at() checks the upper end.
            if (idx <= 0) {
                c.e.TraceLog(3, c.lineId, "dial  DialOnLine iIdxToDial<0, not dialing");
                throw vbrt::VbError(vbrt::errSubscript);
            }
            g.At();
            DialListEntry& r = Dialout(c.e).entries.at(static_cast<std::size_t>(idx));
            c.e.TraceLog(3, c.lineId,
                         "dial  DialOnLine start tel[" + r.PhoneNumber + "] ann[" + r.AnnounceMessage + "] hvs[" +
                             r.Script + "] am[" + r.OnAnswerMachine + "] rv[" + r.RV + "] cid[" + r.CallerId + "]");
            // The search let events run after it reserved the line: an
            // arriving call keeps the line, and the row stays due.
            if (LineTakenSinceReserved(c)) {
                c.e.TraceLog(3, c.lineId, "dial  DialOnLine line no longer free, row left due, not dialing");
                // A reservation still standing is dropped to 0, since the line now belongs to
                // another call; any other value was set elsewhere and is kept. The row has not
                // been changed yet, so it loses no retry.
                if (c.line.iDialoutReadyToDialout == 2) c.line.iDialoutReadyToDialout = 0;
                return 0;
            }
            g.At();
            // Must run before TakeRowOnLine, which copies the delay this step may correct.
            MarkRowTried(c.e, r);
            g.At();
            TakeRowOnLine(c, r, g);
            g.At();
            // Only the number handed to the control and the dialed file is cleaned; the line keeps
            // its text with quotes, hyphens and blanks.
            const std::string number = Without(c.line.strDialoutPhoneNumber, "\"'- ");
            DialoutDialedFileAppend(c.e, number);
            const std::string callerId = CallerIdToSend(c.Device(), r.CallerId);
            const std::int32_t timeout = AnswerTimeoutOf(r);
            // Both must be read before the dialing state is set below, as PlaceCall restores them
            // when an arriving call has taken the line.
            const std::int32_t callStateBefore = c.line.lCallState;
            const std::int16_t stateBefore = c.line.iState;
            c.line.lCallState = kCallDialing;
            c.ShowStatus("Dialing " + number);
            ChooseCallProgress(c, r);
            g.At();
            PlaceCall(c, number, callerId, timeout, callStateBefore, stateBefore);
            return 0;
        },
        [&](const std::string& err) -> std::int32_t {
            c.e.TraceLogError(c.lineId, "in DialOnLine Module srLibDialout on line " + g.LineText() + ", " + err);
            return 0;
        });
}

namespace {

// The search of DialoutFindFreeLine; the calling line, when there is one,
// substitutes its result variables into the selection first.
std::int16_t FindFreeLine(HvEngine& e, LineContext* caller, std::string& selection) {
    const std::string range = "[" + N(e.iLineIdLowest) + "-" + N(e.iLineIdHighest) + "]";
    if (selection.empty())
        e.TraceLog(3, -1, "dial  search for free lines in LineID range " + range);
    else
        e.TraceLog(3, -1, "dial  search for free lines in list [" + selection + "] in LineID range " + range);
    if (caller) {
        ProcGuard g("DialoutFindFreeLine"); // it never fails: a selection that cannot be replaced stays as given
        g.Run(
            [&] {
                const std::string before = selection;
                selection = caller->Substitute(selection);
                if (selection != before) e.TraceLog(3, 0, "dial  search list after RV replace [" + selection + "]");
            },
            [](const std::string&) {});
    }
    // The commas let a search for ",5," also match the first and last entry: "5,12" becomes
    // ",5,12,", where device 1 is not found. This changes the caller's own string; passing it in
    // again adds more commas, which the word list ignores.
    selection = "," + selection + ",";
    if (e.iLineIdLowest < 0) return -1;
    const std::vector<std::string> tokens = SelectionTokens(selection);
    const bool any = selection == ",," || tokens.empty();
    for (std::int32_t id = e.iLineIdLowest; id <= e.iLineIdHighest; ++id) {
        LineState* line = e.Line(id);
        if (!line) continue;
        // Device numbers start at 1. This test also protects the index iIvrDev - 1 used below.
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
        // The flag is set as soon as a line matches, so a later search passes over it until it is
        // given back.
        auto reserve = [&](const std::string& why) {
            e.TraceLog(8, id, why);
            line->iDialoutReadyToDialout = 2;
            return static_cast<std::int16_t>(id);
        };
        // Without a list the lowest line id that passed the tests above is taken.
        if (any) return reserve("dial  reserving: no list specified");
        // Numbers in a selection are matched against the device number, not against the line id
        // that is returned.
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

} // namespace

std::int16_t DialoutFindFreeLine(LineContext& caller, std::string& selection) {
    return FindFreeLine(caller.e, &caller, selection);
}

std::int16_t DialoutFindFreeLine(HvEngine& e, std::string& selection) { return FindFreeLine(e, nullptr, selection); }

// Each field changes only while it still holds the reserved or dialing value, so a line that has
// moved on to something else keeps its state.
void DialoutReleaseLine(LineState& line) {
    if (line.iDialoutReadyToDialout == 2) line.iDialoutReadyToDialout = 1;
    if (line.lCallState == kCallDialing) line.lCallState = kCallIdle;
}

// Turns "5, 7" into "<5><7>" and a single "5" into "<5>". A text that already uses LineId tags is
// only shortened to the same form.
std::string LineIdListToTags(const std::string& text) {
    if (text.empty()) return "";
    const std::string lower = vbrt::LCase(text);
    if (lower.find("<lineid>") == std::string::npos) {
        char sep = 0;
        if (text.find(',') != std::string::npos) sep = ',';
        // Checked last, so a semicolon wins when both occur: "1,2;3" becomes "<1,2><3>".
        if (text.find(';') != std::string::npos) sep = ';';
        if (sep == 0) return "<" + vbrt::Trim(text) + ">";
        std::string out;
        std::size_t i = 0;
        for (;;) {
            const std::size_t end = text.find(sep, i);
            // The last piece has no separator behind it and runs to the end of the text. An empty
            // piece still gives a tag, so "1," becomes "<1><>".
            out += "<" + vbrt::Trim(text.substr(i, end == std::string::npos ? std::string::npos : end - i)) + ">";
            if (end == std::string::npos) break;
            i = end + 1;
        }
        return out;
    }
    // Opening tags without a closing one give an empty result.
    if (lower.find("</lineid>") == std::string::npos) return "";
    std::string out = text;
    // Replaced without regard to letter case: "<LineId>3</LineId>" becomes "<LineId>3>" here and
    // "<3>" in the next step.
    out = vbrt::Replace(out, "</LineId>", ">", 1, -1, vbrt::Compare::Text);
    out = vbrt::Replace(out, "<LineId>", "<", 1, -1, vbrt::Compare::Text);
    return vbrt::Trim(out);
}

std::string LineSelectionFromText(HvEngine& e, const std::string& text) {
    if (text.empty()) return "";
    std::string out;
    // The ending may stand anywhere in the text and in any letter case; everything else is taken
    // as the list itself.
    if (vbrt::LCase(text).find(".txt") != std::string::npos) {
        // Only a file inside the program folder is read.
        namespace fs = std::filesystem;
        std::error_code ec;
        // Both paths are resolved first, so that ".." steps are gone before the texts are
        // compared.
        const fs::path root = fs::weakly_canonical(hvcommon::ProgramFolder(), ec);
        const fs::path file = fs::weakly_canonical(hvcommon::ToFsPath(vbrt::Trim(text)), ec);
        const std::string r = root.string(), f = file.string();
        // The character after the folder's name must be a separator, or the folder /opt/hv would
        // also admit /opt/hv2/list.txt.
        if (!ec && f.size() > r.size() && f.compare(0, r.size(), r) == 0 && f[r.size()] == '/') {
            std::ifstream in(f);
            std::string l;
            while (std::getline(in, l)) {
                // getline leaves the carriage return of a Windows line end in place, and it would
                // otherwise land inside the last tag.
                if (!l.empty() && l.back() == '\r') l.pop_back();
                // Lines are joined without a separator, as each is already in tags: "1,2" and "5"
                // give "<1><2><5>". An empty line adds nothing.
                out += LineIdListToTags(l);
            }
        } else {
            e.TraceLog(2, -1, "dial  line list file outside the program folder not read [" + text + "]");
        }
    } else {
        out = LineIdListToTags(text);
    }
    return out;
}

// Drops plus signs, commas and blanks too: "+1 (555) 12" becomes "155512".
std::string DigitsOnly(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

// The queue id, caller id, queue source and ready flag are left alone, so a caller giving up the
// row must reset those it needs. The retry figures become -1 because 0 is a real count.
void LineStateDialoutClear(LineState& line) {
    line.strDialoutPhoneNumber.clear();
    line.strDialoutAnnounceMessage.clear();
    line.strDialoutScript.clear();
    line.strDialoutOnAnswerMachine.clear();
    line.strDialoutRvList.clear();
    line.strDialoutLineSelection.clear();
    line.strDialoutEscalationCalls.clear();
    line.iDialoutRetriesLeft = -1;
    line.iDialoutRetryDelay = -1;
}

} // namespace engine
