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

std::string CallerItem(int chdev, int id, bool& ok, long& error, std::string& message) {
    unsigned char buffer[300] = {};
    ok = dx_gtextcallid(chdev, id, buffer) != -1;
    if (!ok) {
        error = ATDV_LASTERR(chdev);
        const char* text = ATDV_ERRMSGP(chdev);
        message = text ? text : "";
        return "";
    }
    buffer[sizeof buffer - 1] = 0;
    return reinterpret_cast<const char*>(buffer);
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
    record.iCallDirection.store(kCallInbound);
    const std::int32_t rings = record.lRingCount.fetch_add(1) + 1;
    log_.MsgLevel(4, chdev,
                  Fmt("ev    TDX_CST DE_RINGS data=0 ringcount=%i (hli=0x%x, hli->chdev=%i, hli->linedev=%i)", rings,
                      record.index, chdev, record.linedev.load()));
    ParseCallerId(record, dev);
    record.lTimer_RingsGoAway.store(kRingsGoAwayTicks);
    if (rings == 1) {
        log_.MsgLevel(4, chdev, Fmt("info  zkTel v%s, %s %s", kVersion, __DATE__, __TIME__));
        pump_.PostLineEventMessage(line, chdev, WM_FIRE_LINEEVENT, LINE_CALLSTATE,
                                   "LINE_CALLSTATE-LINECALLSTATE_OFFERING", kCallStateOffering, 0, 0, "", "", "");
    }
    pump_.PostLineEventMessage(line, chdev, WM_FIRE_LINEEVENT, LINE_LINEDEVSTATE,
                               "LINE_LINEDEVSTATE-LINEDEVSTATE_RINGING", 0x2, 0, rings, "", "", "");
    PostDialogic(record, TDX_CST, "TDX_CST", 0, "DE_RINGS", record.lRingEdge.load() == 1 ? "ET_RON" : "ET_ROFF");
}

void Control::ParseCallerId(LineInfo& record, long dev) {
    const int chdev = static_cast<int>(dev);
    bool ok = false;
    long error = 0;
    std::string message;
    CallerIdItems items;
    const std::string complete = CallerItem(chdev, CLIDINFO_CMPLT, ok, error, message);
    items.general = CallerItem(chdev, CLIDINFO_GENERAL, ok, error, message);
    items.callid = CallerItem(chdev, CLIDINFO_CALLID, ok, error, message);
    if (!ok) {
        log_.MsgLevel(10, chdev,
                      Fmt("      CLIDINFO_CALLID error [%li]:[%s] assign strCLIDINFO_CALLID:", error, message.c_str()));
        items.callid = WithheldNumberWord(error, message);
    }
    const std::string frame = CallerItem(chdev, CLIDINFO_FRAMETYPE, ok, error, message);
    items.frameType = ok && !frame.empty() ? static_cast<unsigned char>(frame[0]) : 0;
    if (items.frameType == CLASSFRAME_MDM) {
        items.dn = CallerItem(chdev, MCLASS_DN, ok, error, message);
        items.ddn = CallerItem(chdev, MCLASS_DDN, ok, error, message);
        items.name = CallerItem(chdev, MCLASS_NAME, ok, error, message);
    } else if (items.frameType == JCLIPFRAME_MDM) {
        items.dn = CallerItem(chdev, JCLIP_DN, ok, error, message);
        items.ddn = CallerItem(chdev, JCLIP_DDN, ok, error, message);
    }
    {
        std::lock_guard lock(record.mutex);
        record.strCLIDINFO_CMPLT = complete;
        record.strCLIDINFO_GENERAL = items.general;
        record.strCLIDINFO_CALLID = items.callid;
    }
    const std::optional<CallerIdChoice> choice = ChooseCallerId(items);
    if (!choice) {
        if (items.frameType != CLASSFRAME_MDM && items.frameType != CLASSFRAME_SDM && items.frameType != JCLIPFRAME_MDM)
            log_.MsgLevel(3, record.chdev.load(), Fmt("dlgc  caller id frame type: UNKNOWN [0x%02x]", items.frameType));
        return;
    }
    if (!FitsField(choice->number, kNumberField) || !FitsField(choice->name, kNumberField) ||
        !FitsField(choice->dialled, kNumberField)) {
        log_.Msg(Fmt("ERROR caller id longer than %zu characters refused", kNumberField - 1));
        return;
    }
    log_.MsgLevel(3, record.chdev.load(), "      " + choice->trigger + " trigger");
    {
        std::lock_guard lock(record.mutex);
        record.strCallerID = choice->number;
        record.strName = choice->name;
        record.strDialed = choice->dialled;
    }
    pump_.PostWindow(WM_FIRE_CALLERIDARRIVED, record.chdev.load(), record.index);
}

std::string Control::LineAnswer(std::int32_t lLineId, std::int32_t lParam2, const std::string& strParam1) {
    log_.MsgLevel(1, lLineId, Fmt("ocxfn LineAnswer(%i, %i, %s)", lLineId, lParam2, strParam1.c_str()));
    LineInfo* record = chain_.FindLineStruct(lLineId, "LineAnswer", &log_);
    if (!record) return "ERROR LineAnswer could not find hli";
    if (!IsAnalogLine(*record)) return LineAnswerDigital(*record, lLineId);
    record->lTimer_RingsGoAway.store(0);
    const std::int32_t chdev = record->chdev.load();
    if (dx_sethook(chdev, DX_OFFHOOK, EV_ASYNC) != 0) {
        const std::string text = Fmt("ERROR dx_sethook(%i, DX_OFFHOOK) %s", chdev, BoardErrorText(chdev).c_str());
        log_.Msg(text);
        return text;
    }
    return "";
}

std::int32_t Control::LineDrop(std::int32_t sLineId, std::int32_t lParam1, std::int32_t lParam2,
                               const std::string& strParam1, const std::string& strParam2) {
    log_.MsgLevel(
        1, sLineId,
        Fmt("ocxfn LineDrop(%i, %i, %i, %s, %s)", sLineId, lParam1, lParam2, strParam1.c_str(), strParam2.c_str()));
    LineInfo* record = chain_.FindLineStruct(sLineId, "LineDrop", &log_);
    if (!record) return -1;
    if (!IsAnalogLine(*record)) return LineDropDigital(*record, sLineId, strParam1);
    const std::int32_t chdev = record->chdev.load();
    dx_stopch(chdev, EV_ASYNC);
    record->lTimer_RingsIgnore_InGuardTimeAfterHangup.store(kGuardTicksAfterHangup);
    if (dx_sethook(chdev, DX_ONHOOK, EV_ASYNC) != 0)
        log_.Msg(Fmt("ERROR dx_sethook(%i, DX_ONHOOK) %s", chdev, BoardErrorText(chdev).c_str()));
    return 0;
}

} // namespace zktel
