// Board events of the voice channels (hook, channel status: rings, caller
// id, digits, loop current) and the analog call methods: answer and drop.
#include <cstring>

#include "AnswerDrop.h"
#include "BoardCall.h"
#include "CallerId.h"
#include "Control.h"
#include "PlayEngine.h"

namespace zktel {

namespace {

constexpr std::int32_t kCallStateOffering = 0x2;
constexpr std::int32_t kCallStateDisconnected = 0x4000;
constexpr std::int32_t kRingsGoAwayTicks = 800;
constexpr std::int32_t kGuardTicksAfterHangup = 200;

constexpr int kLastErrorNotSupported = EDX_NOSUPPORT; // a board without PBX integration

// One caller-id item read into an emptied work buffer: its text, empty when
// the board has none (then its last error and message are given).
struct ItemRead {
    bool ok = false;
    std::string text;
    long error = 0;
    std::string message;
};

ItemRead ReadCallerItem(int chdev, int id) {
    unsigned char buffer[1000] = {};
    ItemRead read;
    read.ok = dx_gtextcallid(chdev, id, buffer) == 0;
    if (!read.ok) {
        read.error = ATDV_LASTERR(chdev);
        const char* text = ATDV_ERRMSGP(chdev);
        read.message = text ? text : "";
        return read;
    }
    buffer[sizeof buffer - 1] = 0;
    read.text = reinterpret_cast<const char*>(buffer);
    return read;
}

// A CLIDINFO_ item with its trace lines: `okFormat` on success, the error line otherwise.
std::string ReadInfoItem(TraceLog& log, int chdev, int id, const char* name, const char* okFormat) {
    const ItemRead read = ReadCallerItem(chdev, id);
    if (read.ok)
        log.MsgLevel(10, chdev, Fmt(okFormat, read.text.c_str()));
    else
        log.MsgLevel(10, chdev, Fmt("      %s error [%li]:[%s]", name, read.error, read.message.c_str()));
    return read.text;
}

// The caller's number; a number the board refuses becomes the word for the
// reason (PRIVATE, OUTOFAREA, ...) or the board's own error text.
std::string ReadCallId(TraceLog& log, int chdev) {
    const ItemRead read = ReadCallerItem(chdev, CLIDINFO_CALLID);
    if (read.ok) {
        log.MsgLevel(10, chdev, Fmt("dlgc  CLIDINFO_CALLID=[%s]", read.text.c_str()));
        return read.text;
    }
    log.MsgLevel(
        10, chdev,
        Fmt("      CLIDINFO_CALLID error [%li]:[%s] assign strCLIDINFO_CALLID:", read.error, read.message.c_str()));
    const std::string word = WithheldNumberWord(read.error, read.message);
    if (word == read.message)
        log.MsgLevel(10, chdev, Fmt("      setting strCLIDINFO_CALLID to [%s]", word.c_str()));
    else
        log.MsgLevel(10, chdev, "      setting strCLIDINFO_CALLID to " + word);
    return word;
}

// The items of a multiple data message, in the order the board is asked for them.
void ReadMultipleDataFrame(TraceLog& log, int chdev, CallerIdFields& f) {
    using W = CallerIdFields;
    const struct {
        int id;
        const char* name;
        std::string CallerIdFields::*field;
        std::size_t width;
    } items[] = {
        {MCLASS_DATETIME, "MCLASS_DATETIME", &W::dateTime, W::kText},
        {MCLASS_DN, "MCLASS_DN", &W::dn, W::kText},
        {MCLASS_DDN, "MCLASS_DDN", &W::ddn, W::kText},
        {MCLASS_ABSENCE1, "MCLASS_ABSENCE1", &W::absence1, W::kCode},
        {MCLASS_REDIRECT, "MCLASS_REDIRECT", &W::redirect, W::kCode},
        {MCLASS_QUALIFIER, "MCLASS_QUALIFIER", &W::qualifier, W::kCode},
        {MCLASS_NAME, "MCLASS_NAME", &W::name, W::kText},
        {MCLASS_ABSENCE2, "MCLASS_ABSENCE2", &W::absence2, W::kCode},
        {CLIP_CALLTYPE, "CLIP_CALLTYPE", &W::callType, W::kCode},
        {CLIP_NETMSG, "CLIP_NETMSG", &W::netMessage, W::kText},
    };
    for (const auto& item : items) {
        const ItemRead read = ReadCallerItem(chdev, item.id);
        log.MsgLevel(10, chdev, Fmt("dlgc  %s=[%s] => %i", item.name, read.text.c_str(), read.ok ? 0 : -1));
        f.*item.field = read.text;
    }
}

// The items of the Japanese multiple data message.
void ReadJapaneseFrame(TraceLog& log, int chdev, CallerIdFields& f) {
    using W = CallerIdFields;
    const struct {
        int id;
        const char* name;
        std::string CallerIdFields::*field;
    } items[] = {
        {JCLIP_DN, "JCLIP_DN", &W::dn},
        {JCLIP_DDN, "JCLIP_DDN", &W::ddn},
        {JCLIP_ABSENCE1, "JCLIP_ABSENCE1", &W::absence1},
        {JCLIP_ABSENCE2, "JCLIP_ABSENCE2", &W::absence2},
    };
    for (const auto& item : items) {
        const ItemRead read = ReadCallerItem(chdev, item.id);
        log.MsgLevel(10, chdev,
                     Fmt("dlgc  dx_gtextcallid(%i, %s, =>%s) in CtEventProcess => %i", chdev, item.name,
                         read.text.c_str(), read.ok ? 0 : -1));
        f.*item.field = read.text;
    }
}

// Every item cut to its field.
void CutFields(CallerIdFields& f) {
    using W = CallerIdFields;
    f.complete = CutToField(f.complete, W::kComplete);
    f.frameType = CutToField(f.frameType, W::kCode);
    for (std::string* text : {&f.general, &f.callid, &f.dateTime, &f.dn, &f.ddn, &f.name, &f.netMessage})
        *text = CutToField(*text, W::kText);
    for (std::string* code : {&f.absence1, &f.absence2, &f.qualifier, &f.redirect, &f.callType})
        *code = CutToField(*code, W::kCode);
}

std::string FrameSummary(const char* frame, const CallerIdFields& f) {
    return Fmt("      in %s: _CMPLT=[%s] _GENERAL=[%s] _CALLID=[%s]   datetime=[%s] dn=[%s] ddn=[%s] name=[%s] "
               "absence1=[%s] absence2=[%s] qualifier=[%s] redirect=[%s] calltype=[%s] netmsg=[%s]",
               frame, f.complete.c_str(), f.general.c_str(), f.callid.c_str(), f.dateTime.c_str(), f.dn.c_str(),
               f.ddn.c_str(), f.name.c_str(), f.absence1.c_str(), f.absence2.c_str(), f.qualifier.c_str(),
               f.redirect.c_str(), f.callType.c_str(), f.netMessage.c_str());
}

CallerIdItems ChoiceItems(int frameType, const CallerIdFields& f) {
    CallerIdItems items;
    items.frameType = frameType;
    items.general = f.general;
    items.callid = f.callid;
    items.dn = f.dn;
    items.ddn = f.ddn;
    items.name = f.name;
    return items;
}

// A PBX integration read (display or caller id) into an emptied buffer; the
// text, empty after a failure, and on success the line "pbx display (%i) =
// [%s]" (or "pbx callid") at `okLevel`. `unsupportedLine`: the line at level
// 10 for a board without PBX integration (none: such a board fails as any
// other); `errorFormat`: a failure at level 1, with the device, the last
// error and its message.
std::string ReadPbx(TraceLog& log, int chdev, bool callid, int okLevel, const char* unsupportedLine,
                    const char* errorFormat) {
    // Room beyond the record's field, so that a board that writes more than it should stays inside.
    char buffer[1024] = {};
    const int rc = callid ? d42_gtcallid(chdev, buffer) : d42_display(chdev, buffer);
    if (rc != 0) {
        const long error = ATDV_LASTERR(chdev);
        if (error == kLastErrorNotSupported && unsupportedLine)
            log.MsgLevel(10, chdev, unsupportedLine);
        else
            log.MsgLevel(1, chdev, Fmt(errorFormat, chdev, error, Text(ATDV_ERRMSGP(chdev))));
        return "";
    }
    buffer[sizeof buffer - 1] = 0;
    const std::string text = CutToField(buffer, kNumberField);
    log.MsgLevel(okLevel, chdev, Fmt("      pbx %s (%i) = [%s]", callid ? "callid" : "display", chdev, text.c_str()));
    return text;
}

} // namespace

void Control::PostDialogic(LineInfo& record, std::int32_t code, const char* name, std::int32_t p1, std::string_view s1,
                           std::string_view s2, std::string_view s3) {
    const std::int32_t linedev = record.linedev.load();
    pump_.PostLineEventMessage(static_cast<std::int16_t>(linedev), linedev, WM_FIRE_DIALOGICEVENT, code, name, p1, 0, 0,
                               s1, s2, s3);
}

void Control::DispatchVoiceEvent(LineInfo& record, long dev, long type, const void* data, long length) {
    DX_CST cst{};
    if (data && length >= static_cast<long>(sizeof cst)) std::memcpy(&cst, data, sizeof cst);
    const std::int32_t chdev = record.chdev.load();
    switch (type) {
    case TDX_CST: OnChannelStatus(record, dev, cst.cst_event, cst.cst_data); return;
    case TDX_PLAY: player_.OnTdxPlayEnd(record, type); return;
    case TDX_RECORD: recorder_.OnTdxRecord(record, dev); return;
    case TDX_DIAL:
    case TDX_CALLP:
    case TDX_SETHOOK:
    case TDX_WINK:
    case TDX_ERROR:
    case TDX_PLAYTONE:
    case TDX_GETR2MF:
    case TDX_BARGEIN:
    case TDX_NOSTOP:
    case TDX_TXDATA:
    case TDX_RXDATA:
    case DX_ATOMIC_ERR:
    case kTdxUnknown: dialler_.OnVoiceCompletion(record, dev, type, data, length); return;
    default:
        log_.MsgLevel(4, chdev, Fmt("ev    event 0x%lx on device %li", type, dev));
        PostDialogic(record, kTdxUnknown, "TDX_UNKNOWN", static_cast<std::int32_t>(type), "");
        return;
    }
}

void Control::OnChannelStatus(LineInfo& record, long dev, unsigned short change, unsigned short datum) {
    const std::int32_t chdev = record.chdev.load();
    const auto line = static_cast<std::int16_t>(record.linedev.load());
    switch (change) {
    case DE_RINGS: OnRing(record, dev); return;
    case DE_DIGITS: {
        log_.MsgLevel(4, chdev,
                      Fmt("ev    TDX_CST DE_DIGITS data=%i [%c], iPlayControlsUsed=%i, iRecControlsUsed=%i", datum,
                          char(datum), record.iPlayControlsUsed.load(), record.iRecControlsUsed.load()));
        const char digit[2] = {static_cast<char>(datum), 0};
        pump_.PostLineEventMessage(line, chdev, WM_FIRE_LINEEVENT, LINE_MONITORDIGITS, "LINE_MONITORDIGITS", datum,
                                   datum, 0, digit, "", "");
        // The digit may steer the play (a paused play ended by its skip-end
        // key takes the digit) and the recording.
        if (record.iPlayControlsUsed.load() != 0 && player_.PlayControlKey(record, digit[0])) return;
        if (record.iRecControlsUsed.load() != 0) recorder_.RecordControlKey(record, digit[0]);
        return;
    }
    case DE_LCOF: {
        log_.MsgLevel(4, chdev, Fmt("ev    TDX_CST DE_LCOF data=%i", datum));
        PostDialogic(record, TDX_CST, "TDX_CST", datum, "DE_LCOF");
        const std::int32_t rule = record.iRule_SendDisconnectOnLoopCurrentDrop.load();
        if (rule > 0) {
            log_.MsgLevel(
                3, chdev,
                Fmt("ev    DE_LCOF causes DISCONNECTED event as Rule: SendDisconnectOnLoopCurrentDrop=%i", rule));
            pump_.PostLineEventMessage(line, chdev, WM_FIRE_LINEEVENT, LINE_CALLSTATE,
                                       "LINE_CALLSTATE-LINECALLSTATE_DISCONNECTED-DE_LCOF", kCallStateDisconnected, 0,
                                       0, "", "", "");
        } else {
            log_.MsgLevel(
                3, chdev,
                Fmt("ev    DE_LCOF does not cause DISCONNECTED event as Rule: SendDisconnectOnLoopCurrentDrop=%i",
                    rule));
        }
        return;
    }
    case DE_LCREV:
        log_.MsgLevel(4, chdev, Fmt("ev    TDX_CST DE_LCREV data=%i", datum));
        pump_.PostLineEventMessage(line, chdev, WM_FIRE_LINEEVENT, LINE_CALLSTATE,
                                   "LINE_CALLSTATE-LINECALLSTATE_DISCONNECTED-DE_LCREV", kCallStateDisconnected, 0, 0,
                                   "", "", "");
        PostDialogic(record, TDX_CST, "TDX_CST", datum, "DE_LCREV");
        return;
    case DE_TONEON:
    case DE_TONEOFF: OnTone(record, change == DE_TONEON, datum); return;
    default: {
        static const struct {
            unsigned short code;
            const char* name;
        } reported[] = {{DE_SILON, "DE_SILON"},         {DE_SILOF, "DE_SILOF"},   {DE_LCON, "DE_LCON"},
                        {DE_WINK, "DE_WINK"},           {DE_RNGOFF, "DE_RNGOFF"}, {DE_DIGOFF, "DE_DIGOFF"},
                        {DE_STOPRINGS, "DE_STOPRINGS"}, {DE_VAD, "DE_VAD"}};
        for (const auto& r : reported) {
            if (r.code != change) continue;
            log_.MsgLevel(4, chdev, Fmt("ev    TDX_CST %s data=%i", r.name, datum));
            PostDialogic(record, TDX_CST, "TDX_CST", datum, r.name);
            return;
        }
        log_.MsgLevel(4, chdev, Fmt("ev    TDX_CST event=%i data=%i", change, datum));
        return;
    }
    }
}

void Control::OnTone(LineInfo& record, bool on, unsigned short toneId) {
    const std::int32_t chdev = record.chdev.load();
    const char* name = on ? "DE_TONEON" : "DE_TONEOFF";
    log_.MsgLevel(4, chdev, Fmt("ev    TDX_CST %s cst_data=%i", name, toneId));
    // The user tones are named by their slot: id 191 is slot 0, up to id 220.
    constexpr int kFirstUserTone = 191;
    constexpr int kLastUserTone = 220;
    static_assert(kLastUserTone - kFirstUserTone < LineInfo::kUserToneSlots);
    std::string description;
    if (toneId >= kFirstUserTone && toneId <= kLastUserTone) {
        const int i = toneId - kFirstUserTone;
        std::int32_t id = 0;
        {
            std::lock_guard lock(record.mutex);
            id = record.iToneUserID[i];
            description = record.sToneUserName[i];
        }
        log_.MsgLevel(4, chdev,
                      Fmt("      tone description retrieve hli=0x%x, iToneUserID[%i]=%i sToneUserName[%i]=[%s]",
                          record.index, i, id, i, description.c_str()));
    } else {
        log_.MsgLevel(4, chdev,
                      Fmt("      tone id %i is no user tone (%i to %i): reported without a description", toneId,
                          kFirstUserTone, kLastUserTone));
    }
    PostDialogic(record, TDX_CST, "TDX_CST", toneId, name, description);
}

void Control::OnRing(LineInfo& record, long dev) {
    const std::int32_t chdev = record.chdev.load();
    const auto line = static_cast<std::int16_t>(record.linedev.load());
    const std::int32_t guard = record.lTimer_RingsIgnore_InGuardTimeAfterHangup.load();
    if (guard > 0) {
        log_.MsgLevel(
            4, chdev,
            Fmt("ev    TDX_CST DE_RINGS -  ring ignored. lTimer_RingsIgnore_InGuardTimeAfterHangup=%i", guard));
        return;
    }
    ClearMediaFields(log_, record);
    record.iCallDirection.store(kCallInbound);
    const std::int32_t rings = record.lRingCount.fetch_add(1) + 1;
    log_.MsgLevel(4, chdev,
                  Fmt("ev    TDX_CST DE_RINGS data=0 ringcount=%i (hli=0x%x, hli->chdev=%i, hli->linedev=%i)", rings,
                      record.index, chdev, record.linedev.load()));
    ParseCallerId(record, dev);
    record.lTimer_RingsGoAway.store(kRingsGoAwayTicks);
    ReadPbxOnRing(record);
    if (rings == 1) {
        log_.MsgLevel(4, chdev, Fmt("info  zkTel v%s, %s %s", kVersion, __DATE__, __TIME__));
        pump_.PostLineEventMessage(line, chdev, WM_FIRE_LINEEVENT, LINE_CALLSTATE,
                                   "LINE_CALLSTATE-LINECALLSTATE_OFFERING", kCallStateOffering, 0, 0, "", "", "");
    }
    pump_.PostLineEventMessage(line, chdev, WM_FIRE_LINEEVENT, LINE_LINEDEVSTATE,
                               "LINE_LINEDEVSTATE-LINEDEVSTATE_RINGING", 0x2, 0, rings, "", "", "");
    PostDialogic(record, TDX_CST, "TDX_CST", 0, "DE_RINGS", record.lRingEdge.load() == 1 ? "ET_RON" : "ET_ROFF");
}

// The display and the caller id of a PBX integration board, read on every
// ring; a caller id from the PBX is reported as the caller's number alone.
void Control::ReadPbxOnRing(LineInfo& record) {
    const int chdev = record.chdev.load();
    const std::string display = ReadPbx(log_, chdev, false, 4, "      pbx display not supported on this card",
                                        "ERROR pbx display (%i) [%li]:[%s]");
    {
        std::lock_guard lock(record.mutex);
        record.strPbxDisplay = display;
    }
    const std::string callid = ReadPbx(log_, chdev, true, 4, "      pbx callid not supported on this card",
                                       "      pbx callid (%i) [%li]:[%s]");
    if (callid.empty()) return;
    {
        std::lock_guard lock(record.mutex);
        record.strCallerID = callid;
        record.strName.clear();
        record.strDialed.clear();
    }
    pump_.PostCallerId(record);
}

void Control::ParseCallerId(LineInfo& record, long dev) {
    const int chdev = static_cast<int>(dev);
    CallerIdFields f;
    f.complete = ReadInfoItem(log_, chdev, CLIDINFO_CMPLT, "CLIDINFO_CMPLT", "dlgc  CLIDINFO_CMPLT=>[%s]");
    f.general = ReadInfoItem(log_, chdev, CLIDINFO_GENERAL, "CLIDINFO_GENERAL", "dlgc  CLIDINFO_GENERAL=[%s]");
    f.callid = ReadCallId(log_, chdev);
    const ItemRead frame = ReadCallerItem(chdev, CLIDINFO_FRAMETYPE);
    f.frameType = frame.text;
    const int frameType = frame.text.empty() ? 0 : static_cast<unsigned char>(frame.text[0]);
    if (frame.ok)
        log_.MsgLevel(10, chdev, Fmt("dlgc  CLIDINFO_FRAMETYPE=[0x%x]", frameType));
    else
        log_.MsgLevel(10, chdev, Fmt("      CLIDINFO_FRAMETYPE error [%li]:[%s]", frame.error, frame.message.c_str()));
    // The choice is made on the items as the line keeps them, each cut to
    // its field: a long name does not cost the call its number.
    ReadFrame(record, chdev, frameType, f);
    const std::optional<CallerIdChoice> choice = ChooseCallerId(ChoiceItems(frameType, f));
    if (!choice) return;
    log_.MsgLevel(3, record.chdev.load(), "      " + choice->trigger);
    {
        std::lock_guard lock(record.mutex);
        record.strCallerID = choice->number;
        record.strName = choice->name;
        record.strDialed = choice->dialled;
    }
    pump_.PostCallerId(record);
}

// The items of the frame `frameType`, with its trace lines, into `f` and the
// line's record, each cut to its field.
void Control::ReadFrame(LineInfo& record, int chdev, int frameType, CallerIdFields& f) {
    const int line = record.chdev.load();
    switch (frameType) {
    case CLASSFRAME_MDM:
        f.frameTypeName = "CLASSFRAME_MDM";
        log_.Msg("dlgc  caller id frame type: CLASSFRAME_MDM or CLIPFRAME_MDM or ACLIPFRAME_MDM");
        ReadMultipleDataFrame(log_, chdev, f);
        break;
    case JCLIPFRAME_MDM:
        f.frameTypeName = "JCLIPFRAME_MDM";
        log_.Msg("dlgc  caller id frame type: JCLIPFRAME_MDM");
        ReadJapaneseFrame(log_, chdev, f);
        break;
    case CLASSFRAME_SDM:
        f.frameTypeName = "CLASSFRAME_SDM";
        log_.Msg("dlgc  caller id frame type: CLASSFRAME_SDM or ACLIPFRAME_SDM");
        f.dn = f.callid;
        f.dateTime = f.general.substr(0, 12);
        break;
    default: f.frameTypeName = "UNKNOWN"; break;
    }
    CutFields(f);
    {
        std::lock_guard lock(record.mutex);
        record.callerIdItems = f;
    }
    switch (frameType) {
    case CLASSFRAME_MDM: log_.MsgLevel(3, line, FrameSummary("CLASSFRAME_MDM", f)); break;
    case JCLIPFRAME_MDM: log_.MsgLevel(3, line, FrameSummary("JCLIPFRAME_MDM", f)); break;
    case CLASSFRAME_SDM:
        log_.MsgLevel(3, line,
                      Fmt("      in CLASSFRAME_SDM: _CMPLT=[%s] _GENERAL=[%s] _CALLID=[%s]", f.complete.c_str(),
                          f.general.c_str(), f.callid.c_str()));
        break;
    default: log_.MsgLevel(3, line, Fmt("dlgc  caller id frame type: UNKNOWN [0x%02x]", frameType)); break;
    }
}

std::string Control::LineAnswer(std::int32_t lLineId, std::int32_t lParam2, const std::string& strParam1) {
    log_.MsgLevel(1, lLineId,
                  Fmt("ocxfn LineAnswer(lLineId=%i, lParam=%i, strParam=%s)", lLineId, lParam2, strParam1.c_str()));
    LineInfo* record = chain_.FindLineStruct(lLineId, "LineAnswer", &log_);
    if (!record) return "Could not find Line Struct";
    const std::int32_t chdev = record->chdev.load();
    ResetPlayAdjustments(log_, lLineId, chdev);
    ClearMediaFields(log_, *record);
    if (!IsAnalogLine(*record)) return LineAnswerDigital(*record, lLineId);
    record->lTimer_RingsGoAway.store(0);
    // Only logged: what the PBX shows and tells at the answer.
    ReadPbx(log_, chdev, false, 1, nullptr, "      pbx display (%i) [%li]:[%s]");
    ReadPbx(log_, chdev, true, 1, nullptr, "      pbx callid (%i) [%li]:[%s]");
    record->iCallDirection.store(kCallInbound);
    if (dx_sethook(chdev, DX_OFFHOOK, EV_ASYNC) != 0) {
        const std::string text =
            Fmt("      dx_sethook(%i, DX_OFFHOOK, EV_ASYNC) error %s", chdev, BoardErrorText(chdev).c_str());
        log_.MsgLine(lLineId, text);
        // The host hears of the failure: no completion event will come.
        return "ERROR" + text.substr(5);
    }
    log_.MsgLine(lLineId, Fmt("      dx_sethook(%i, DX_OFFHOOK, EV_ASYNC) ok", chdev));
    return "";
}

std::int32_t Control::LineDrop(std::int32_t sLineId, std::int32_t lParam1, std::int32_t lParam2,
                               const std::string& strParam1, const std::string& strParam2) {
    log_.MsgLevel(1, sLineId,
                  Fmt("ocxfn LineDrop(sLineId=%i, , lParam1=%i, lParam2=%i, strParam1=%s, strParam2=%s)", sLineId,
                      lParam1, lParam2, strParam1.c_str(), strParam2.c_str()));
    LineInfo* record = chain_.FindLineStruct(sLineId, "LineDrop", &log_);
    if (!record) return -1;
    if (!IsAnalogLine(*record)) return LineDropDigital(*record, sLineId, strParam1);
    // The on-hook ends what the channel still plays or records.
    const std::int32_t chdev = record->chdev.load();
    log_.MsgLevel(10, sLineId, Fmt("      dx_sethook(%i) call", chdev));
    record->lTimer_RingsIgnore_InGuardTimeAfterHangup.store(kGuardTicksAfterHangup);
    if (dx_sethook(chdev, DX_ONHOOK, EV_ASYNC) != 0)
        log_.MsgLine(sLineId, Fmt("      dx_sethook %i DX_ONHOOK error %s", chdev, BoardErrorText(chdev).c_str()));
    else
        log_.MsgLevel(10, sLineId, Fmt("      dx_sethook %i DX_ONHOOK ok", chdev));
    return 0;
}

} // namespace zktel
