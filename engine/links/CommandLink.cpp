/*
 * Serves the CommandLink automation object to client programs over a socket and carries the
 * engine's line events back to them. A call reaches the server's object handler, which finds or
 * makes the instance of that connection, and Invoke picks the member's handler by name. The
 * handlers turn loosely typed arguments into texts and numbers, then act on the shared engine: its
 * line table, scripts and telephony control. Events run the other way, through a notifier that
 * records them on the line and offers them to the connected instances. The notifier must exist
 * before clients are served, since an instance takes it on construction.
 */
#include <engine/CommandLink.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "dialout/DialListDb.h"
#include "dialout/DialListLib.h"
#include "dialout/modDialoutResults.h"
#include "dialout/srLibDialout.h"
#include "dispatch/modAnswer.h"
#include "dispatch/modGosub.h"
#include "dispatch/modHangup.h"
#include "dispatch/modPaths.h"
#include "dispatch/modRunModule.h"
#include "line/CallFlowSupport.h"
#include "line/LineCall.h"
#include "line/LineCodes.h"
#include "line/LineContext.h"
#include "line/ProcGuard.h"
#include "line/modResultVars.h"
#include "line/modRvReplace.h"
#include "links/modBridge.h"
#include "links/modScriptSerial.h"
#include "modules/NumbersMedia.h"
#include "modules/modSayNumbers.h"
#include "startup/modScriptReload.h"
#include "voicemail/modVmLinkMembers.h"
#include <engine/HvEngine.h>
#include <engine/zkTel1Events.h>
#include <hvcommon/HvClock.h>
#include <hvcommon/HvPaths.h>
#include <hvipc/Link.h>
#include <hvipc/Server.h>
#include <vbrt/Convert.h>
#include <vbrt/Error.h>
#include <vbrt/Strings.h>
#include <zktel/DzkTel.h>

namespace engine {

using callflow::N;

namespace {

using hvipc::CallError;
using hvipc::Value;
using hvipc::Values;

// Thrown as a CallError, the form in which errors travel over the link. The VbErrors of the
// engine's own code are turned into it later, in the handler that CommandLinkService registers.
[[noreturn]] void Subscript() { throw CallError(vbrt::errSubscript, "Subscript out of range"); }

// The automation conversions of a client's value.
const Value& Arg(const Values& args, size_t i) {
    // An argument the client left out reads as Empty, so Text gives "" and Long gives 0 for it.
    // The value is static because a reference to it is returned.
    static const Value missing;
    return i < args.size() ? args[i] : missing;
}

// An argument sent as Empty counts as left out, just like one beyond the end of the list; a text
// of "" does not.
bool Missing(const Values& args, size_t i) { return i >= args.size() || args[i].IsEmpty(); }

// Booleans become the words "True" and "False", not numbers. Null has an error of its own, 94,
// while an array leaves the switch and ends in the type mismatch below.
std::string Text(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Empty: return "";
    case Value::Kind::Null: throw CallError(94, "Invalid use of Null");
    case Value::Kind::Boolean: return v.AsBool() ? "True" : "False";
    case Value::Kind::Integer: return N(v.AsInteger());
    case Value::Kind::Double: return vbrt::CStr(v.AsDouble());
    case Value::Kind::String: return v.AsString();
    case Value::Kind::Date: return vbrt::CStr(v.AsDate());
    case Value::Kind::Array: break;
    }
    throw CallError(vbrt::errTypeMismatch, "Type mismatch");
}

// True becomes -1, as in Visual Basic, and Empty becomes 0; Null and arrays end in the type
// mismatch, so Null fails here with another error than in Text. The try block turns the VbErrors
// of the CLng calls into CallErrors, which RecordStartMember relies on, as it catches that type
// alone.
std::int32_t Long(const Value& v) {
    try {
        switch (v.kind()) {
        case Value::Kind::Empty: return 0;
        case Value::Kind::Boolean: return v.AsBool() ? -1 : 0;
        case Value::Kind::Integer: {
            const std::int64_t i = v.AsInteger();
            // A plain cast would wrap: 3000000000 would turn into -1294967296 and pass for a real
            // number. It raises the overflow error instead.
            if (i < INT32_MIN || i > INT32_MAX) throw CallError(vbrt::errOverflow, "Overflow");
            return static_cast<std::int32_t>(i);
        }
        case Value::Kind::Double: return vbrt::CLng(v.AsDouble());
        case Value::Kind::Date: return vbrt::CLng(v.AsDate());
        case Value::Kind::String: return vbrt::CLng(v.AsString());
        default: break;
        }
    } catch (const vbrt::VbError& e) {
        throw CallError(e.number(), e.what());
    }
    throw CallError(vbrt::errTypeMismatch, "Type mismatch");
}

// Both ends count, so the table has kMaxLineId + 1 lines; the listen flags of an instance are
// sized to match.
bool InRange(std::int32_t id) { return id >= 0 && id <= kMaxLineId; }

// Judged by the event the line's timer is waiting to fire, not by the call state: any of the three
// drop and re-initialise steps counts as hanging up. The id indexes the timer table directly, so
// callers test it with InRange first.
bool HangingUp(HvEngine& e, std::int32_t id) {
    const std::int16_t pending = e.timerLib.LineTimer[static_cast<size_t>(id)].eventCode;
    return pending == ev::TIMEOUT_TIMETOREINITLINE || pending == ev::TIMEOUT_DOLINEDROP ||
        pending == ev::TIMEOUT_WAITFORIDLEAFTERLINEDROP;
}

// --- the dialer and line members ----------------------------------------------

// The line id of device 1 for 0; the id as given otherwise.
std::int32_t DeviceOneFor(HvEngine& e, std::int32_t id) {
    return id == 0 && e.iLineDevicesControlled >= 1 ? e.ivrDevState[0].iDevLineId : id;
}

// A by-reference text argument the member changed, written back to the client.
void SetArg(Values& args, size_t i, const std::string& text) {
    // The list grows when the client sent fewer arguments, so that a default can go back for one
    // it left out: writing index 15 into a list of 5 makes it 16 long. Growing may move the
    // elements, so a reference got from Arg must not be used afterwards.
    if (args.size() <= i) args.resize(i + 1);
    args[i] = Value(text);
}

// Dialer_MakeCall: dials a number at once on a free line of the selection.
Value DialerMakeCall(HvEngine& e, Values& args) {
    // Converted before the guard starts, so that a Null or an array fails the member with its own
    // error instead of ending as a log line and an empty answer.
    const std::string number = Text(Arg(args, 0)), selectionText = Text(Arg(args, 1)), bridge = Text(Arg(args, 2)),
                      script = Text(Arg(args, 3));
    e.TraceLog(1, 0, "cl    Dialer_MakeCall " + number + ", " + selectionText + ", " + bridge + ", " + script);
    // The other leg is checked before a line is taken: a text that names no
    // line fails the member with nothing dialled.
    std::int32_t otherLeg = -1;
    // An empty text asks for no bridge and leaves otherLeg at -1. A text of blanks is not empty
    // here, but trims to nothing and is refused.
    if (!bridge.empty()) {
        const std::string t = vbrt::Trim(bridge);
        const bool digits = !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits || t.size() > 4 || std::stoi(t) > kMaxLineId)
            return Value("ERROR: invalid sBridgeAfterDialing=[" + bridge + "]");
        otherLeg = std::stoi(t);
    }
    // Stays empty until the call has been placed and then holds the line id. The error path
    // returns it too, so a failure in the steps after dialling still tells the client which line
    // carries the call.
    std::string answer;
    ProcGuard g("Dialer_MakeCall");
    return g.Run(
        [&]() -> Value {
            std::string selection = LineSelectionFromText(e, selectionText);
            g.At();
            const std::int16_t id = DialoutFindFreeLine(e, selection);
            if (id < 0)
                return Value("ERROR: no free line. selection=[" + LineSelectionFromText(e, selectionText) + "]");
            g.At();
            // Runs before the call is placed, so a number whose call then fails has been appended
            // as well.
            DialoutDialedFileAppend(e, number);
            LineContext c(e, e.lineState[id], id);
            LineState& line = c.line;
            c.ShowStatus("Calling " + number);
            // A script that cannot be loaded does not stop the call: the failure is traced and
            // dialling goes on.
            if (LoadHvsForIvrDev(e, script, line.iIvrDev, 0) < 0)
                e.TraceLog(1, 0, "cl    Dialer_MakeCall script not loaded");
            g.At();
            // What an earlier call left on the line is dropped before dialling: its result
            // variables, its module, its start time and its outdial fields. The script name is
            // stored as the client gave it, even when loading it failed just above.
            LineRV_Clear(c);
            line.iHvmIdx = 0;
            line.dCallStartTime = 0;
            line.strDialoutPhoneNumber = number;
            line.strDirSysVoice = hvcommon::ProgramFolder() + "\\system\\voice\\";
            line.iSilenceDetectLen = e.ini.iIni_PlayRecordConfig_SilenceDetectLength;
            line.iSilenceDetectLvl = e.ini.iIni_PlayRecordConfig_SilenceDetectLevel;
            line.lDialoutQueueId = -1;
            line.strDialoutScript = script;
            line.strDialoutAnnounceMessage = "NONE";
            line.iDialoutFinalRecorded = 0;
            line.iDialoutReadyToDialout = 0;
            // Fired before the attempt, so listeners see MAKECALL for a call that then fails, too.
            fireLineEvent(e, id, "MAKECALL", 0, number);
            g.At();
            // An empty text means the call was placed; otherwise the text is the reason, which
            // goes into the client's error answer.
            const std::string made = e.zkTel1->LineMakeCall(id, 0, number, "", 0, 0, 0, "", "");
            if (!made.empty()) {
                HangupCall(c, "");
                // A line with no call to hang up goes back to the dialler's pool.
                if (line.iHangupCalledForThisLine == 0) {
                    LineStateDialoutClear(line);
                    line.iDialoutReadyToDialout = 1;
                }
                return Value("ERROR: MakeCallEx returned " + made);
            }
            // Armed only after the call was placed; the failure path above returns without it.
            c.SetTimer(3600.0f, ev::TIMEOUT_HANGUP);
            answer = N(id);
            g.At();
            // The state decides what follows the dialling: a plain call waits on its own, a
            // bridged one enters the transfer state and remembers its other leg. A plain call sets
            // the other leg to -1, so that one from an earlier call is not kept. The narrowing
            // casts of the ids fit, because otherLeg was held to kMaxLineId above.
            if (otherLeg < 0) {
                line.iState = static_cast<std::int16_t>(st::WAIT_AFTER_DIALING_OUT);
                line.iConferenceOtherLegLid = -1;
            } else {
                line.iState = static_cast<std::int16_t>(st::XFER_8_WAIT_END_CALL_OUT_LEG);
                line.iConferenceOtherLegLid = static_cast<std::int16_t>(otherLeg);
            }
            return Value(answer);
        },
        [&](const std::string& err) -> Value {
            e.TraceLogError(0, "in Dialer_MakeCall Class Module CommandLink on line " + g.LineText() + ", " + err);
            return Value(answer);
        });
}

// Dialer_OutDialQueAdd: queues a call; the defaults it fills in go back into
// the client's variables.
Value DialerOutDialQueAdd(HvEngine& e, Values& args) {
    // The two helpers convert the client's argument anew at each use, so what they return is the
    // value as sent, without the defaults filled in below.
    auto t = [&](size_t i) { return Text(Arg(args, i)); };
    auto l = [&](size_t i) { return Long(Arg(args, i)); };
    std::string days = t(4), options = t(15);
    // The activation time is YYMMDDHHNN, ten digits: read as 64 bits; a
    // value beyond them overflows rather than wrapping round to a time long
    // past (which would be due at once).
    std::int64_t activate = 0;
    // Refers into args and is used up before SetArg runs, which may grow the list and leave the
    // reference dangling.
    const Value& at = Arg(args, 1);
    if (at.kind() == Value::Kind::Integer) {
        // Taken as it stands, because Long would refuse a ten-digit value above 2147483647.
        activate = at.AsInteger();
    } else {
        // Other kinds go through their text and Val, which reads the leading number and gives 0
        // when there is none. A missing time therefore becomes 0, not an error.
        const double v = at.kind() == Value::Kind::Double ? at.AsDouble() : vbrt::Val(Text(at));
        // Written as a negated comparison so that NaN is refused as well, since it compares false
        // with everything. The bound lies just under the 64-bit limit of about 9.22e18, which
        // keeps llround within its range.
        if (!(std::fabs(v) < 9.2e18)) throw CallError(vbrt::errOverflow, "Overflow");
        activate = static_cast<std::int64_t>(std::llround(v));
    }
    // A number with a line break (or another control character) would
    // forge lines of the result files.
    if (!PhoneNumberAcceptable(t(0))) throw CallError(vbrt::errInvalidCall, "Invalid procedure call or argument");
    // Building this line converts all the arguments, so one that cannot be converted fails the
    // member before a default is written back or a call is queued. It shows days and options as
    // the client sent them.
    e.TraceLog(1, 0,
               "cl    Dialer_OutDialQueAdd " + t(0) + ", " + N(activate) + ", " + N(l(2)) + ", " + N(l(3)) + ", " +
                   days + ", [" + t(5) + "], " + N(l(6)) + ", " + t(7) + ", " + t(8) + ", " + t(9) + ", " + t(10) +
                   ", " + N(l(11)) + ", " + N(l(12)) + ", " + N(l(13)) + ", " + t(14) + ", " + options + ", " + t(16));
    // An empty text and a left-out argument get the same default. Writing it back lets the
    // client's variable show what was really queued.
    if (days.empty()) {
        days = "MoTuWeThFrSaSu";
        SetArg(args, 4, days);
    }
    if (options.empty()) {
        options = "none";
        SetArg(args, 15, options);
    }
    // Arguments 6, 12 and 13 are handed on as texts but pass through Long first: "007" arrives as
    // "7", and a text that is no number has already failed the member.
    DialListDB_AddCall(e, t(0), activate, l(2), l(3), days, t(5), N(l(6)), t(7), t(8), t(9), t(10), l(11), N(l(12)),
                       N(l(13)), t(14), options, Missing(args, 16) ? "" : t(16));
    return Value("");
}

// The dialer members and the line members; false for another member.
// --- the members' shared steps ----------------------------------------------

void Trace(HvEngine& e, std::int32_t level, std::int32_t line, const std::string& text) {
    e.TraceLog(level, line, text);
}

// The line id of argument i with its text form; the range test of the
// members that answer it in their text.
void LineArg(const Values& args, size_t i, std::int32_t& id, std::string& idText) {
    // The text form is kept beside the number because the answers quote what the client sent. A
    // value that is no number at all raises an error here and gets no answer text.
    idText = Text(Arg(args, i));
    id = Long(Arg(args, i));
}

// The id follows the word without a space: 2500 gives "Error: invalid iLineId2500".
Value Invalid(const std::string& idText) { return Value("Error: invalid iLineId" + idText); }

// Argument 0 of a member that answers a bad line id in its text: its id and
// text form, and the member's trace line (on line 0 for an id outside the
// table); false for such an id.
bool TracedLineArg(HvEngine& e, const Values& args, const std::string& entry, std::int32_t& id, std::string& idText) {
    // The trace line is written before the answer is known, so a refused call shows in the log as
    // well. The entry is built by the caller, which has therefore converted the arguments it
    // quotes by then.
    LineArg(args, 0, id, idText);
    Trace(e, 5, InRange(id) ? id : 0, entry);
    return InRange(id);
}

// The call tests of the media members; "" when they pass.
std::string HangupTest(HvEngine& e, std::int32_t id, const std::string& name) {
    // A text that is not empty is the member's whole answer: the caller returns it at once and
    // leaves the line alone.
    if (!HangingUp(e, id)) return "";
    Trace(e, 8, id, "cl    " + name + " ignored as callstate=hangup");
    return "<callstate>HANGUP</callstate>";
}

std::string CallTest(const LineContext& c, const std::string& idText) {
    // Needs a context and so the line's record, unlike HangupTest. A call handle of 0 means that
    // the line has no call.
    if (c.line.hCall != 0) return "";
    Trace(c.e, 5, c.lineId, "cl    no active call on line.");
    return "No active call on line " + idText + ".";
}

// --- the members ---------------------------------------------------------------

// Line_State_CallState and Line_State: every failing step is passed over,
// the answer then "".
Value LineStateMember(HvEngine& e, Values& args, bool lineState) {
    // Every failing step is passed over: the answer stays "".
    Value answer("");
    ProcGuard g("Line_State");
    g.Run(
        [&] {
            // Converted inside the guard, so that a bad id ends in the empty answer as well, where
            // most other members raise an error.
            const std::int32_t id = Long(Arg(args, 0));
            if (!InRange(id)) return;
            const std::string name = CallStateName(e.lineState[id].lCallState);
            e.TraceLog(1, 0,
                       std::string(lineState ? "cl    Line_State " : "cl    Line_State_CallState ") + N(id) + " = [" +
                           name + "]");
            answer = Value(name);
        },
        [](const std::string&) {});
    return answer;
}

Value LineStateCurrentModule(HvEngine& e, Values& args) {
    Value answer("");
    ProcGuard g("Line_State_CurrentModule");
    g.Run(
        [&] {
            const std::int32_t id = Long(Arg(args, 0));
            // Index 0 means that no module is current; the answer is then "" without asking the
            // script store for a title.
            if (!InRange(id) || e.lineState[id].iHvmIdx == 0) return;
            const std::string title = e.scripts.Hvm(e.lineState[id].iHvmIdx).Title;
            e.TraceLog(1, 0, "cl    Line_State_CurrentModule " + N(id) + " = [" + title + "]");
            answer = Value(title);
        },
        [](const std::string&) {});
    return answer;
}

Value LineHangup(HvEngine& e, Values& args) {
    e.TraceLog(1, 0, "cl    Line_Hangup " + Text(Arg(args, 0)));
    const std::int32_t id = DeviceOneFor(e, Long(Arg(args, 0)));
    // -1 takes the line of each controlled device and hangs it up whether or not it has a call,
    // where Line_Pickup passes over idle lines. Devices count from 1 and their records from 0,
    // hence d - 1.
    if (id == -1) {
        for (std::int16_t d = 1; d <= e.iLineDevicesControlled; ++d) {
            const std::int32_t lid = e.ivrDevState[d - 1].iDevLineId;
            LineContext c(e, e.lineState[lid], lid);
            HangupCall_Common(c, 1);
        }
    } else {
        if (!InRange(id)) Subscript();
        LineContext c(e, e.lineState[id], id);
        HangupCall_Common(c, 1);
    }
    return Value("");
}

Value LinePickup(HvEngine& e, Values& args) {
    e.TraceLog(1, 0, "cl    Line_Pickup " + Text(Arg(args, 0)));
    const std::int32_t id = DeviceOneFor(e, Long(Arg(args, 0)));
    const std::string script = Text(Arg(args, 1));
    if (id == -1) {
        for (std::int16_t d = 1; d <= e.iLineDevicesControlled; ++d) {
            const std::int32_t lid = e.ivrDevState[d - 1].iDevLineId;
            // A device without a valid line, or whose line has no call, is passed over before its
            // script is touched, so a pickup of all lines leaves idle ones as they were.
            if (!InRange(lid) || e.lineState[lid].hCall == 0) continue;
            (void)LoadHvsForIvrDev(e, script, d, 0);
            LineContext c(e, e.lineState[lid], lid);
            (void)AnswerCall(c);
        }
        return Value("");
    }
    // The script is loaded before the call is tested. For an idle line it is therefore loaded even
    // though the member then fails, unlike in the loop above.
    if (!InRange(id)) Subscript();
    (void)LoadHvsForIvrDev(e, script, e.lineState[id].iIvrDev, 0);
    if (e.lineState[id].hCall != 0) {
        LineContext c(e, e.lineState[id], id);
        (void)AnswerCall(c);
        return Value("");
    }
    // The control has no operation that picks up an idle line.
    throw CallError(hvipc::kErrNoMember, "Object doesn't support this property or method: 'MakeCallEx'");
}

Value EventsLastEvent(HvEngine& e, Values& args) {
    const std::int32_t id = Long(Arg(args, 0));
    if (!InRange(id)) Subscript();
    // Find is used instead of indexing, so that asking about a line that has no record gives ""
    // and does not make one.
    const LineState* line = e.lineState.Find(id);
    const std::string value = line ? line->strLastEventFired : "";
    Trace(e, 5, id, "cl    Events_LastEvent = [" + value + "]");
    return Value(value);
}

Value AdminTraceLogAdd(HvEngine& e, Values& args) {
    const std::int32_t id = Long(Arg(args, 0));
    const std::int32_t level = Long(Arg(args, 1));
    // The level must fit 16 bits: 40000 raises the overflow error. The id is not tested and goes
    // to the trace as the client gave it.
    if (level < INT16_MIN || level > INT16_MAX) throw CallError(vbrt::errOverflow, "Overflow");
    Trace(e, level, id, "comlg " + Text(Arg(args, 2)));
    return Value("");
}

// RvGet_All and RvGet_AllXml.
Value RvGetAll(HvEngine& e, Values& args, bool xml) {
    std::int32_t id;
    std::string idText;
    if (!TracedLineArg(e, args, xml ? "cl    RvGet_AllXml " : "cl    RvGet_All ", id, idText)) return Invalid(idText);
    // Both texts are kept on the line and answered as they stand, without substitution.
    return Value(xml ? e.lineState[id].sRvXml : e.lineState[id].sRvListLookup);
}

Value RvGetMember(HvEngine& e, Values& args) {
    const std::string rv = Text(Arg(args, 1));
    std::int32_t id;
    std::string idText;
    if (!TracedLineArg(e, args, "cl    RvGet " + rv, id, idText)) return Invalid(idText);
    std::string text = vbrt::Trim(rv);
    // The client may leave out the leading "$": " RV[Name] " becomes "$RV[Name]". The text then
    // goes through the line's ordinary substitution, and its result is the answer.
    if (text.empty() || text[0] != '$') text = "$" + text;
    LineContext c(e, e.lineState[id], id);
    return Value(c.Substitute(text));
}

Value RvSetMember(HvEngine& e, Values& args) {
    const std::string rv = Text(Arg(args, 1));
    const std::string value = Text(Arg(args, 2));
    std::int32_t id;
    std::string idText;
    if (!TracedLineArg(e, args, "cl    RvSet " + rv + ", " + value, id, idText)) return Invalid(idText);
    LineContext c(e, e.lineState[id], id);
    c.StoreResult(rv, value);
    return Value("");
}

Value RvSetRvList(HvEngine& e, Values& args) {
    const std::string list = Text(Arg(args, 1));
    std::int32_t id;
    std::string idText;
    if (!TracedLineArg(e, args, "cl    RvSet_RvList " + list, id, idText)) return Invalid(idText);
    LineContext c(e, e.lineState[id], id);
    AppendRV_RvList(c, list, false);
    return Value("");
}

// Takes the result of a program the script started and moves the line on. The verify words raise
// their event and end there. Any other result is stored, then turned into the next module: a
// bracketed list by the success path, a single word by a trigger match first and by success or
// failure second. The move is made at once, or put off while the current module's sound still
// plays.
Value RunResultReturn(HvEngine& e, Values& args) {
    const std::string result = Text(Arg(args, 1));
    std::int32_t id;
    std::string idText;
    if (!TracedLineArg(e, args, "cl    Run_ResultReturn [" + result + "]", id, idText)) return Invalid(idText);
    LineContext c(e, e.lineState[id], id);
    LineState& line = c.line;
    // Without a running script there is no path to follow, so nothing is stored and no event is
    // raised.
    if (line.iHvsIdx == 0) {
        Trace(e, 5, id, "cl    Run_ResultReturn iHvsIdx=0. Ignoring returned information");
        return Value("No script running on line " + idText + ".");
    }
    const std::string lower = vbrt::LCase(result);
    if (lower == "verify_passed" || lower == "verify_pass") {
        c.Raise(ev::VERIFY_PASS, "EV_MODGETNBRS_VERIFY_PASS");
        return Value("");
    }
    if (lower == "verify_failed" || lower == "verify_fail") {
        c.Raise(ev::VERIFY_FAIL, "EV_MODGETNBRS_VERIFY_FAIL");
        return Value("");
    }
    std::string scriptWord, moduleWord;
    std::int16_t next = -1;
    const std::string trimmed = vbrt::Trim(result);
    // A text starting with "[" is a list of result variables, not a single result. While the line
    // is collecting digits such a list counts as a passed verification; otherwise it leads to the
    // success path.
    if (!trimmed.empty() && trimmed[0] == '[') {
        AppendRV_RvList(c, result, false);
        if (line.iState == st::GETNBRS_RX_DIGITS) {
            c.Raise(ev::VERIFY_PASS, "EV_MODGETNBRS_VERIFY_PASS");
            return Value("");
        }
        next = FindNextHvm_SuccessFail(c, 1, scriptWord, moduleWord);
    } else {
        const std::string title = line.iHvmIdx > 0 ? e.scripts.Hvm(line.iHvmIdx).Title : "";
        // The name comes from the current module: for one titled Menu the result lands in
        // "Menu_ResultReturn". With no current module the title is empty and the name is just
        // "_ResultReturn".
        c.StoreResult(title + "_ResultReturn", result);
        next = FindNextHvm_TriggerString(c, result, scriptWord, moduleWord);
        if (next < 1) {
            // Reached only when no trigger matches the word. "yes" then takes the success path,
            // and "busy", or any word not named here, the failure path. A trigger for "yes" would
            // have won over this.
            const bool ok = lower == "ok" || lower == "yes" || lower == "true" || lower == "success";
            next = FindNextHvm_SuccessFail(c, ok ? 1 : 0, scriptWord, moduleWord);
        }
    }
    // Saved before the wait test, because the put-off case below returns without moving, and this
    // field then holds the module chosen here.
    line.iRunWait_ExeResult_NextHvm = next;
    // The line is still in the module that started the program, so that module's own wait rule
    // applies. When it has moved on to another one, the code further down goes to the chosen
    // module at once.
    if (line.iRunWait_HvmIdx == line.iHvmIdx) {
        const std::int16_t runWait = line.iHvmIdx > 0 ? e.scripts.Hvm(line.iHvmIdx).RunWait : 0;
        Trace(e, 4, id,
              "cl    Run_ResultReturn module's runwait=" + N(runWait) + ", WavPlayHasNowFinished=" +
                  N(line.iRunWait_WavPlayHasNowFinished) + ", iRunWait_ExeResult_NextHvm=" + N(next));
        line.iRunWait_ExeHasFinished = 1;
        // With RunWait 2 both the program and the sound must have ended. The program's end was
        // noted just above; while the sound still plays nothing moves, not even the hang-up for a
        // missing path.
        if (runWait == 2 && line.iRunWait_WavPlayHasNowFinished == 0) {
            if (next < 1)
                Trace(e, 4, id, "cl    Run_ResultReturn wait till WAV finished and then what? (idx=" + N(next) + ")");
            else
                Trace(e, 4, id,
                      "cl    Run_ResultReturn wait till WAV finished then goto [" + e.scripts.Hvm(next).Title +
                          "] (idx=" + N(next) + ")");
            return Value("");
        }
        // An index below 1 means that no path fits the result; the call is hung up, since the
        // script has nowhere to go.
        if (next < 1)
            HangupCall(c, "Run_ResultReturn - no path match (same hvm)");
        else
            RunModule(c, next, scriptWord, moduleWord);
        return Value("");
    }
    Trace(e, 4, id,
          "cl    Run_ResultReturn iRunWait_HvmIdx=" + N(line.iRunWait_HvmIdx) + ", iHvmIdx_Curr=" + N(line.iHvmIdx));
    if (next < 1)
        HangupCall(c, "Run_ResultReturn - no path match (diff hvm)");
    else
        RunModule(c, next, scriptWord, moduleWord);
    return Value("");
}

Value ConvertWavToVox(HvEngine& e, Values& args) {
    const std::string files = Text(Arg(args, 0));
    Trace(e, 5, 0, "cl    Convert_WavToVox " + files);
    // The task number is the time of day rounded to the nearest second, so it lies between 0 and
    // 86400.
    const auto task = static_cast<std::int32_t>(std::nearbyint(hvcommon::Clock::SecondsSinceMidnight()));
    return Value(e.zkTel1->ConvertWav2Vox(-1, task, files, "", 1, 0, "", ""));
}

// Play_Start, Play_Stop and Record_Stop.
Value PlayOrStop(HvEngine& e, Values& args, const std::string& name) {
    // The two stop members have the line id as their one argument, so a second one is read for
    // Play_Start alone.
    const std::string files = name == "Play_Start" ? Text(Arg(args, 1)) : "";
    std::int32_t id;
    std::string idText;
    const std::string entry = name == "Play_Start" ? "cl    Play_Start " + files
        : name == "Play_Stop"                      ? "cl    Play_Stop "
                                                   : "cl    Record_Stop";
    if (!TracedLineArg(e, args, entry, id, idText)) return Invalid(idText);
    // The order of the tests decides the answer when both would stop the member: for a line
    // without a call whose hang-up is pending, Record_Stop answers "No active call", while the
    // play members answer the HANGUP text.
    if (name == "Record_Stop") { // active call, then hang-up
        LineContext c(e, e.lineState[id], id);
        if (std::string t = CallTest(c, idText); !t.empty()) return Value(t);
        if (std::string t = HangupTest(e, id, name); !t.empty()) return Value(t);
        return Value(N(numbers::RecordStop(c)));
    }
    // The hang-up test reads the line's timer only: a line it stops keeps
    // no record made for it.
    if (std::string t = HangupTest(e, id, name); !t.empty()) return Value(t);
    LineContext c(e, e.lineState[id], id);
    if (std::string t = CallTest(c, idText); !t.empty()) return Value(t);
    if (name == "Play_Start") {
        // A say-number script hands back its list as its last act: its
        // generated files go.
        if (c.line.iSayNbrVbsRunning == 1) RemoveSayNumberScripts(c);
        c.line.iSayNbrVbsRunning = 0;
        return Value(N(numbers::PlayList(c, files)));
    }
    return Value(N(numbers::PlayStop(c)));
}

Value RecordStartMember(HvEngine& e, Values& args) {
    const std::string file = Text(Arg(args, 1));
    std::int32_t beep = 0;
    // A beep that is missing or cannot be converted counts as 0, so it never keeps the recording
    // from starting. The line id below is not so forgiving.
    if (!Missing(args, 2)) {
        try {
            beep = Long(Arg(args, 2));
        } catch (const CallError&) {
            beep = 0;
        }
    }
    std::int32_t id;
    std::string idText;
    if (!TracedLineArg(e, args, "cl    Record_Start [" + file + "] beep=[" + N(beep) + "]", id, idText))
        return Invalid(idText);
    LineContext c(e, e.lineState[id], id);
    if (std::string t = CallTest(c, idText); !t.empty()) return Value(t);
    if (std::string t = HangupTest(e, id, "Record_Start"); !t.empty()) return Value(t);
    return Value(N(numbers::RecordStart(c, file, beep)));
}

Value Record2LinesStart(HvEngine& e, Values& args) {
    const std::int32_t id = Long(Arg(args, 0)), id1 = Long(Arg(args, 1)), id2 = Long(Arg(args, 2));
    std::string file = Text(Arg(args, 3));
    const std::string options = Text(Arg(args, 4));
    const std::int32_t tl = InRange(id) ? id : 0;
    Trace(e, 5, tl, "cl    Record_2Lines_Start iLineId1=[" + Text(Arg(args, 1)) + "]");
    Trace(e, 5, tl, "cl    Record_2Lines_Start iLineId2=[" + Text(Arg(args, 2)) + "]");
    Trace(e, 5, tl, "cl    Record_2Lines_Start sSoundFile$=[" + file + "]");
    Trace(e, 5, tl, "cl    Record_2Lines_Start strOptions=[" + options + "]");
    if (!InRange(id) || !InRange(id1) || !InRange(id2)) return Value("Error: invalid LineId.");
    // Each of the three lines needs a device of its own to name.
    auto device = [&](std::int32_t lid) -> IvrDevState* {
        // A line's device number counts from 1 and may lie outside the device table; the null
        // pointer then leads to the invalid-line answer. The line ids were range-tested above,
        // before this indexes the line table.
        const std::int16_t dev = e.lineState[lid].iIvrDev;
        return dev >= 1 && dev <= kMaxIvrDevices ? &e.ivrDevState[dev - 1] : nullptr;
    };
    IvrDevState* rec = device(id);
    IvrDevState* src1 = device(id1);
    IvrDevState* src2 = device(id2);
    if (!rec || !src1 || !src2) return Value("Error: invalid LineId.");
    Trace(e, 5, id, "cl    Record_2Lines_Start A");
    if (std::string t = HangupTest(e, id, "Record_2Lines_Start"); !t.empty()) return Value(t);
    Trace(e, 5, id, "cl    Record_2Lines_Start B");
    Trace(e, 5, id, "cl    Record_2Lines_Start C");
    // Looks for the word anywhere in the options, with case: "play_rec_beep" gives no beep.
    const std::int32_t beep = options.find("PLAY_REC_BEEP") != std::string::npos ? 1 : 0;
    std::string answer;
    ProcGuard g("Record_2Lines_Start");
    g.Run(
        [&] {
            e.zkTel1->SilenceDetectSet(static_cast<std::int16_t>(id), 1000, 0);
            g.At();
            LineContext c(e, e.lineState[id], id);
            // Substituted inside the guard, so an error in it is logged. The log lines above show
            // the name before substitution, the result line below the name really used.
            file = c.Substitute(file);
            g.At();
            LineState& line = c.line;
            line.lRecStartTime = static_cast<std::int32_t>(hvcommon::Clock::SecondsSinceMidnight());
            // Keeps the last six digits of the tick count as the recording's id: 123456789 gives
            // 456789. The same id is stored on the line and handed to the control.
            line.lRecIdRunning = hvcommon::Clock::TickCount() % 1000000;
            g.At();
            Trace(e, 5, id, "cl    Record_2Lines_Start zkTel call");
            answer = e.zkTel1->RecTwoLinesStart(
                id, id1, id2, rec->strDlgcDevName_VoiceResource, src1->strDlgcDevName_NetworkResource,
                src2->strDlgcDevName_NetworkResource, file, line.lRecIdRunning, beep, 0, 0, "", "", "");
            g.At();
            // The control reports success as "" or "0". Both are answered as "", so the client
            // sees a text only when something failed.
            if (answer.empty() || answer == "0") {
                Trace(e, 1, id, "      Record_2Lines_Start [" + file + "] ok");
                answer.clear();
            } else {
                Trace(e, 1, id, "      Record_2Lines_Start err[" + answer + "]");
            }
        },
        [&](const std::exception& ex) {
            e.TraceLogError(
                id, "in " + g.Name() + " Class Module CommandLink on line " + g.LineText() + ", 0:" + ex.what());
        });
    Trace(e, 5, id, "cl    Record_2Lines_Start zkTel returned");
    return Value(answer);
}

// Script_Goto, Script_Gosub and Script_Return.
Value ScriptMove(HvEngine& e, Values& args, const std::string& name) {
    std::int32_t id;
    std::string idText;
    // LineArg is used instead of TracedLineArg because the trace line differs by member and is
    // written after the other arguments have been read.
    LineArg(args, 0, id, idText);
    const std::int32_t tl = InRange(id) ? id : 0;
    std::string answer;
    if (name == "Script_Return") {
        std::string list = Text(Arg(args, 1));
        Trace(e, 5, tl, "cl    Script_Return " + list);
        if (!InRange(id)) return Invalid(idText);
        if (e.lineState[id].iHvsIdx == 0) {
            Trace(e, 5, id, "cl    no script running on line.");
            return Value("No script running on line " + idText + ".");
        }
        LineContext c(e, e.lineState[id], id);
        return Value(ReturnFromCallStack(c, list));
    }
    // Goto and Gosub share this path. A Gosub also reads where to return to, from arguments 4 and
    // 5, and passes 1 as the last argument; a Goto leaves both return names empty and passes 0.
    const bool gosub = name == "Script_Gosub";
    const std::string script = Text(Arg(args, 1)), module = Text(Arg(args, 2)), list = Text(Arg(args, 3));
    const std::string retScript = gosub ? Text(Arg(args, 4)) : "", retModule = gosub ? Text(Arg(args, 5)) : "";
    if (gosub)
        Trace(e, 5, tl, "cl    Script_Gosub " + script + ", " + module + ", " + list + ", " + retModule);
    else
        Trace(e, 5, tl, "cl    Script_Goto " + idText + ", " + script + ", " + module + ", " + list);
    if (!InRange(id)) return Invalid(idText);
    LineContext c(e, e.lineState[id], id);
    if (c.line.iHvsIdx == 0) {
        Trace(e, 5, id, "cl    no script running on line.");
        return Value(std::string(gosub ? "No script" : "No sript") + " running on line " + idText + ".");
    }
    return Value(NewHvsHvm_Goto(c, script, module, list, retScript, retModule, gosub ? 1 : 0));
}

Value ReplaceXmlValue(HvEngine& e, Values& args) {
    replace_XmlValue(e, Long(Arg(args, 0)), Text(Arg(args, 1)), Text(Arg(args, 2)), Text(Arg(args, 3)),
                     Text(Arg(args, 4)));
    // An Empty value, not a text of "": this member answers nothing.
    return Value();
}

Value VmEvent(HvEngine& e, Values& args) {
    Vm_Event(e, Long(Arg(args, 0)), Text(Arg(args, 1)), Text(Arg(args, 2)), Text(Arg(args, 3)), Text(Arg(args, 4)),
             Text(Arg(args, 5)));
    return Value();
}

Value SerialTx(HvEngine& e, Values& args) {
    Serial_Tx(e, Text(Arg(args, 0)), Text(Arg(args, 1)));
    return Value();
}

} // namespace

// --- the event source --------------------------------------------------------

void IHalvernEventNotify::fireLineEvent(std::int32_t lineId, const std::string& eventType, std::int32_t lData,
                                        const std::string& sData) {
    // A VbError here, since engine code fires events too; when a client's call leads here, the
    // service turns it into a CallError.
    if (!InRange(lineId)) throw vbrt::VbError(vbrt::errSubscript);
    // Stored before the event is handed out, so that a client asking for Events_LastEvent while it
    // handles the event finds it there already.
    e_.lineState[lineId].strLastEventFired = eventType;
    // An instance may go (its client left) while another one's client is
    // served: walk a copy and skip the ones that went.
    const std::vector<CommandLink*> links = links_;
    // A pointer from the copy is only compared until it is found in links_ again, because the
    // instance behind it may be destroyed. An instance that joins during the walk does not get
    // this event.
    for (CommandLink* link : links)
        if (std::find(links_.begin(), links_.end(), link) != links_.end())
            link->SourceOfAllEventsLocal_LineEvent(lineId, eventType, lData, sData);
}

void IHalvernEventNotify::Connect(CommandLink* link) {
    // An instance is listed once at most; a second entry would deliver each event to its client
    // twice.
    if (std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
}

void IHalvernEventNotify::Disconnect(CommandLink* link) {
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}

std::string fireLineEvent(HvEngine& e, std::int32_t lineId, const std::string& eventType, std::int32_t lData,
                          const std::string& sData) {
    if (!InRange(lineId)) throw vbrt::VbError(vbrt::errSubscript);
    // Before the notifier is created, and after it is released, there is nobody to tell, but the
    // line still remembers its last event.
    if (e.SourceOfAllEvents)
        e.SourceOfAllEvents->fireLineEvent(lineId, eventType, lData, sData);
    else
        e.lineState[lineId].strLastEventFired = eventType;
    return "";
}

void CreateEventNotifier(HvEngine& e) {
    // The source comes before the service, because each instance takes it when constructed; one
    // made earlier would find none and get no events until it was initialised again.
    e.SourceOfAllEvents = std::make_unique<IHalvernEventNotify>(e);
    e.bEventNotifierCreated = true;
    auto service = std::make_unique<CommandLinkService>(e);
    std::string why;
    const std::string socket = hvipc::SocketPathFor("CommandLink");
    // A failed listen costs the link alone: it leaves a warning, the service is dropped at the end
    // of the function, and the source stays in use inside the engine.
    if (service->Listen(socket, &why)) {
        e.TraceLog(3, 0, "init  CommandLink served at " + socket);
        e.commandLinkService = std::move(service);
    } else {
        e.TraceLog(1, 0, "WARN  CommandLink not served (" + why + ")");
    }
}

void ReleaseEventNotifier(HvEngine& e) {
    // The service goes first, so that its instances can sign off from a source that still exists.
    e.commandLinkService.reset();
    e.SourceOfAllEvents.reset();
    e.bEventNotifierCreated = false;
}

// --- one instance ------------------------------------------------------------

CommandLink::CommandLink(HvEngine& e, Raise raise) : e_(e), raise_(std::move(raise)), iListenToLine(kMaxLineId + 1, 0) {
    // The listen flags all start at 0, so a new client gets no events until it calls
    // Events_ListenStart.
    Class_Initialize();
}

CommandLink::~CommandLink() {
    // source_ is a plain pointer and may outlive its object once the notifier is released. It is
    // followed only when it still equals the engine's current source.
    if (source_ && e_.SourceOfAllEvents.get() == source_) source_->Disconnect(this);
}

void CommandLink::Class_Initialize() {
    // Clients can call this as a member, so it may run again on a live instance: it signs off from
    // the old source and takes the engine's current one. The listen flags are left as they are.
    if (source_ && e_.SourceOfAllEvents.get() == source_) source_->Disconnect(this);
    source_ = e_.SourceOfAllEvents.get();
    if (source_) source_->Connect(this);
}

bool CommandLink::ListensTo(std::int32_t lineId) const {
    return InRange(lineId) && iListenToLine[static_cast<size_t>(lineId)] > 0;
}

void CommandLink::SourceOfAllEventsLocal_LineEvent(std::int32_t lineId, const std::string& type, std::int32_t lData,
                                                   const std::string& sData) {
    // Reached from the event source and also from clients, as a member of the same name, so the id
    // is tested before it indexes the flags. A client can thus send itself an event, on a line it
    // listens to.
    if (!InRange(lineId)) Subscript();
    if (iListenToLine[static_cast<size_t>(lineId)] > 0 && raise_) raise_(lineId, type, lData, sData);
}

// The table is built once and must not change afterwards, because Invoke keeps pointers to its
// entries. The argument counts are not tested by Invoke; a handler reads a missing argument as
// Empty through Arg. Handlers get the arguments by reference so that defaults can be written back.
const std::vector<CommandLink::Member>& CommandLink::Members() {
    using M = CommandLink::Member;
    // In interface order: the name, the number of arguments, the handler.
    static const std::vector<M> members = {
        {"Events_ListenStart", 1, [](CommandLink& self, Values& args) { return self.Listen(args, true); }},
        {"Events_ListenStop", 1, [](CommandLink& self, Values& args) { return self.Listen(args, false); }},
        {"Events_LastEvent", 1, [](CommandLink& self, Values& args) { return EventsLastEvent(self.e_, args); }},
        {"SourceOfAllEventsLocal_LineEvent", 4,
         [](CommandLink& self, Values& args) {
             self.SourceOfAllEventsLocal_LineEvent(Long(Arg(args, 0)), Text(Arg(args, 1)), Long(Arg(args, 2)),
                                                   Text(Arg(args, 3)));
             return Value();
         }},
        {"Class_Initialize", 0,
         [](CommandLink& self, Values&) {
             self.Class_Initialize();
             return Value();
         }},
        {"zkTel_SetParam", 4,
         [](CommandLink& self, Values& args) {
             return Value(self.e_.zkTel1->SetParam(Long(Arg(args, 0)), Text(Arg(args, 1)), Text(Arg(args, 2)),
                                                   Long(Arg(args, 3))));
         }},
        {"RvGet_All", 1, [](CommandLink& self, Values& args) { return RvGetAll(self.e_, args, false); }},
        {"RvGet_AllXml", 1, [](CommandLink& self, Values& args) { return RvGetAll(self.e_, args, true); }},
        {"RvGet", 2, [](CommandLink& self, Values& args) { return RvGetMember(self.e_, args); }},
        {"RvSet", 3, [](CommandLink& self, Values& args) { return RvSetMember(self.e_, args); }},
        {"RvSet_RvList", 2, [](CommandLink& self, Values& args) { return RvSetRvList(self.e_, args); }},
        {"Run_ResultReturn", 2, [](CommandLink& self, Values& args) { return RunResultReturn(self.e_, args); }},
        {"Convert_WavToVox", 1, [](CommandLink& self, Values& args) { return ConvertWavToVox(self.e_, args); }},
        {"Play_Start", 2, [](CommandLink& self, Values& args) { return PlayOrStop(self.e_, args, "Play_Start"); }},
        {"Play_Stop", 1, [](CommandLink& self, Values& args) { return PlayOrStop(self.e_, args, "Play_Stop"); }},
        {"Record_Start", 3, [](CommandLink& self, Values& args) { return RecordStartMember(self.e_, args); }},
        {"Record_2Lines_Start", 5, [](CommandLink& self, Values& args) { return Record2LinesStart(self.e_, args); }},
        {"Record_Stop", 1, [](CommandLink& self, Values& args) { return PlayOrStop(self.e_, args, "Record_Stop"); }},
        {"Script_Goto", 4, [](CommandLink& self, Values& args) { return ScriptMove(self.e_, args, "Script_Goto"); }},
        {"Script_Gosub", 6, [](CommandLink& self, Values& args) { return ScriptMove(self.e_, args, "Script_Gosub"); }},
        {"Script_Return", 2,
         [](CommandLink& self, Values& args) { return ScriptMove(self.e_, args, "Script_Return"); }},
        {"Admin_TraceLogAdd", 3, [](CommandLink& self, Values& args) { return AdminTraceLogAdd(self.e_, args); }},
        {"Serial_Tx", 2, [](CommandLink& self, Values& args) { return SerialTx(self.e_, args); }},
        {"Bridge_Connect", 2,
         [](CommandLink& self, Values& args) {
             return Value(Bridge_Connect(self.e_, Text(Arg(args, 0)), Text(Arg(args, 1))));
         }},
        {"Bridge_Disconnect", 2,
         [](CommandLink& self, Values& args) {
             return Value(Bridge_Disconnect(self.e_, Text(Arg(args, 0)), Text(Arg(args, 1))));
         }},
        {"Vm_VmbConfig_Get", 2,
         [](CommandLink& self, Values& args) {
             return Value(Vm_VmbConfig_Get(self.e_, Text(Arg(args, 0)), Text(Arg(args, 1))));
         }},
        {"replace_XmlValue", 5, [](CommandLink& self, Values& args) { return ReplaceXmlValue(self.e_, args); }},
        {"Vm_VmbConfig_Set", 3,
         [](CommandLink& self, Values& args) {
             return Value(Vm_VmbConfig_Set(self.e_, Text(Arg(args, 0)), Text(Arg(args, 1)), Text(Arg(args, 2))));
         }},
        {"Vm_DistListConfig_Get", 2,
         [](CommandLink& self, Values& args) {
             return Value(Vm_DistListConfig_Get(self.e_, Text(Arg(args, 0)), Text(Arg(args, 1))));
         }},
        {"Vm_DistListConfig_Set", 3,
         [](CommandLink& self, Values& args) {
             return Value(Vm_DistListConfig_Set(self.e_, Text(Arg(args, 0)), Text(Arg(args, 1)), Text(Arg(args, 2))));
         }},
        {"Vm_Event", 6, [](CommandLink& self, Values& args) { return VmEvent(self.e_, args); }},
        {"Vm_PinCheck", 3,
         [](CommandLink& self, Values& args) {
             return Value(Vm_PinCheck(self.e_, Long(Arg(args, 0)), Text(Arg(args, 1)), Text(Arg(args, 2))));
         }},
        {"Dialer_MakeCall", 4, [](CommandLink& self, Values& args) { return DialerMakeCall(self.e_, args); }},
        {"Dialer_OutDialQueAdd", 17,
         [](CommandLink& self, Values& args) { return DialerOutDialQueAdd(self.e_, args); }},
        {"Line_State_CallState", 1,
         [](CommandLink& self, Values& args) { return LineStateMember(self.e_, args, false); }},
        {"Line_State", 1, [](CommandLink& self, Values& args) { return LineStateMember(self.e_, args, true); }},
        {"Line_State_CurrentModule", 1,
         [](CommandLink& self, Values& args) { return LineStateCurrentModule(self.e_, args); }},
        {"Line_Hangup", 1, [](CommandLink& self, Values& args) { return LineHangup(self.e_, args); }},
        {"Line_Pickup", 2, [](CommandLink& self, Values& args) { return LinePickup(self.e_, args); }},
    };
    return members;
}

Value CommandLink::Listen(Values& args, bool start) {
    const std::int16_t flag = start ? 1 : 0;
    const std::int32_t id = Long(Arg(args, 0));
    // -1 sets the flag of all lines, and later calls refine it: a start with -1 followed by a stop
    // with 5 leaves the client listening to all lines but 5.
    if (id == -1) {
        std::fill(iListenToLine.begin(), iListenToLine.end(), flag);
    } else {
        if (!InRange(id)) Subscript();
        iListenToLine[static_cast<size_t>(id)] = flag;
    }
    return Value("");
}

Value CommandLink::Invoke(const std::string& member, Values& args) {
    // Members are found by name without regard to case.
    static const std::unordered_map<std::string, const Member*> byName = [] {
        std::unordered_map<std::string, const Member*> map;
        // The keys are in lower case, as is the name looked up below, so "rvget" finds RvGet. Two
        // names that differ in case alone would collide, and emplace would keep the first.
        for (const Member& m : Members()) map.emplace(vbrt::LCase(m.name), &m);
        return map;
    }();
    const auto it = byName.find(vbrt::LCase(member));
    if (it == byName.end())
        throw CallError(hvipc::kErrNoMember, "Object doesn't support this property or method: '" + member + "'");
    return it->second->handler(*this, args);
}

// --- the link ----------------------------------------------------------------

CommandLinkService::CommandLinkService(HvEngine& e) : e_(e), server_(std::make_unique<hvipc::Server>()) {
    server_->AddObject("CommandLink", [this](const std::string& member, const std::string&, Values& args) {
        // The call holds its instance: a member that lets events run may see
        // its client go, and the instance must outlive the call.
        const std::shared_ptr<CommandLink> link = InstanceFor(server_->CurrentConnection());
        // Only VbErrors need translating, number and text kept; a CallError thrown by a handler
        // passes through as it is.
        try {
            return link->Invoke(member, args);
        } catch (const vbrt::VbError& ex) {
            throw CallError(ex.number(), ex.what());
        }
    });
    // Dropping the entry does not destroy an instance that a running call still holds. It goes
    // when that call ends, and its destructor then takes it out of the event source.
    server_->SetConnectionClosedHandler([this](std::uint64_t id) { instances_.erase(id); });
}

CommandLinkService::~CommandLinkService() {
    // The handler is removed before the server closes, so that closing connections do not erase
    // from instances_ during the shutdown. The instances go last, while the server their event
    // callbacks use is still there.
    server_->SetConnectionClosedHandler(nullptr);
    server_->Close();
    instances_.clear();
}

bool CommandLinkService::Listen(const std::string& socketPath, std::string* error) {
    const auto listened = server_->Listen(socketPath);
    // The reason is written only when the caller passed a place for it; on success the text is
    // left untouched.
    if (!listened && error) *error = listened.error();
    return listened.ok();
}

std::shared_ptr<CommandLink> CommandLinkService::InstanceFor(std::uint64_t connId) {
    auto it = instances_.find(connId);
    // The instance is made at the connection's first call and kept until it closes, so listen
    // flags last from call to call. A connection that has not called yet has no instance and gets
    // no events.
    if (it == instances_.end()) {
        // Bound to one connection id, so an instance's events reach its own client and no other.
        // It also holds this service's pointer, so the service must outlive any use of the
        // callback.
        auto raise = [this, connId](std::int32_t lineId, const std::string& type, std::int32_t lData,
                                    const std::string& sData) {
            server_->PushEventTo(connId, "CommandLink", "LineEvent", {lineId, type, lData, sData});
        };
        it = instances_.emplace(connId, std::make_shared<CommandLink>(e_, raise)).first;
    }
    return it->second;
}

} // namespace engine
