// The event pump: the ring's writer side, the hidden window, and the firing
// of each event on the host's thread.
#include "EventPump.h"

#include <zktel/DzkTel.h>

#include "EventWindow.h"
#include "LineRecords.h"
#include "TraceLog.h"

namespace zktel {

EventPump::EventPump(TraceLog& log, LineInfoChain& chain)
    : log_(log), chain_(chain),
      window_(std::make_unique<EventWindow>(
          [this](std::uint32_t message, std::intptr_t w, std::intptr_t l) { OnWindowMessage(message, w, l); })) {}

EventPump::~EventPump() = default;

void EventPump::Close() { window_.reset(); }

void EventPump::PostWindow(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) {
    if (window_) window_->Post(message, wParam, lParam);
}

void EventPump::PostLineEventMessage(std::int16_t lineId, std::int32_t device, std::uint32_t message, std::int32_t code,
                                     std::string_view name, std::int32_t p1, std::int32_t p2, std::int32_t p3,
                                     std::string_view s1, std::string_view s2, std::string_view s3) {
    LineEventInfo info;
    info.lineId = lineId;
    info.device = device;
    info.code = code;
    CopyRingText(info.strEvent, name);
    info.lParam1 = p1;
    info.lParam2 = p2;
    info.lParam3 = p3;
    CopyRingText(info.strParam1, s1);
    CopyRingText(info.strParam2, s2);
    CopyRingText(info.strParam3, s3);
    const EventRing::PutResult put = ring_.Put(info);
    if (put.overwrote) {
        const LineEventInfo& old = put.lost;
        log_.MsgLevel(1, lineId,
                      Fmt("ERROR PostLineEventMessage is overwriting iIdx=%u : [%i %i %i %s %i %i %i %s %s %s] "
                          "(overwritten events: %llu)",
                          put.index, old.lineId, old.device, old.code, old.strEvent, old.lParam1, old.lParam2,
                          old.lParam3, old.strParam1, old.strParam2, old.strParam3,
                          static_cast<unsigned long long>(put.overwrites)));
    }
    PostWindow(message, put.index, put.index);
}

void EventPump::OnWindowMessage(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) {
    switch (message) {
    case WM_FIRE_LINEEVENT: DoFireLineEvent(static_cast<std::uint32_t>(wParam)); break;
    case WM_FIRE_DIALOGICEVENT: DoFireDialogic(static_cast<std::uint32_t>(wParam)); break;
    case WM_FIRE_PLAYEND:
        log_.MsgLevel(2, int(wParam), Fmt("ocxev PlayEnd(dwLineId=%i, dwPlayId=%i)", int(wParam), int(lParam)));
        if (listener_) listener_->PlayEnd(static_cast<std::int16_t>(wParam), static_cast<std::int32_t>(lParam));
        break;
    case WM_FIRE_SILENCEDETECTED:
        log_.MsgLevel(2, int(wParam), Fmt("ocxev SilenceDetected(dwLineId=%i)", int(wParam)));
        if (listener_)
            listener_->SilenceDetected(static_cast<std::int16_t>(wParam), 0, static_cast<std::int32_t>(lParam));
        break;
    case WM_FIRE_TIMER_RINGGOESAWAY: OnFireTimerRingGoesAway(wParam, lParam); break;
    case WM_FIRE_CALLERIDARRIVED: OnFireCallerIdArrived(wParam, lParam); break;
    default:
        if (others_)
            others_(message, wParam, lParam);
        else
            log_.MsgLevel(1, -1, Fmt("ERROR window message 0x%x has no handler", unsigned(message)));
        break;
    }
}

bool EventPump::TakeSlot(std::uint32_t index, const char* tag, LineEventInfo& event) {
    const LineEventInfo* shadow = ring_.Take(index);
    if (!shadow) {
        log_.MsgLevel(8, -1, Fmt("%s slot %u was already fired", tag, index));
        return false;
    }
    event = *shadow;
    return true;
}

void EventPump::DoFireLineEvent(std::uint32_t index) {
    LineEventInfo e;
    if (!TakeSlot(index, "te   ", e)) return;
    const auto line = static_cast<std::int16_t>(e.lineId);
    DzkTelEvents* l = listener_;
    switch (e.code) {
    case LINE_ADDRESSSTATE:
        log_.MsgLevel(2, line,
                      Fmt("te    LINE_ADDRESSSTATE(%i, 0x%x, 0%x, 0%x)", line, e.device, e.lParam1, e.lParam2));
        if (l) l->LineEvAddressState(line, e.device, e.lParam1, e.lParam2);
        break;
    case LINE_CALLINFO: {
        log_.MsgLevel(2, line, Fmt("te    LINE_CALLINFO(%i, 0x%x, 0x%x)", line, e.device, e.lParam1));
        const std::int32_t p1 = e.lParam1 & ~0x8000;
        if (p1 != 0 && l) l->LineEvCallInfo(line, e.device, p1);
        break;
    }
    case LINE_CALLSTATE:
        log_.MsgLevel(2, line,
                      Fmt("te    LINE_CALLSTATE(%i, 0x%x, 0x%x, 0x%x, 0x%x) %s", line, e.device, e.lParam1, e.lParam2,
                          e.lParam3, e.strEvent));
        if (l) l->LineEvCallState(line, e.device, e.lParam1, e.lParam2, e.lParam3);
        break;
    case LINE_CLOSE:
        log_.MsgLevel(1, line, Fmt("te    LINE_CLOSE(%i, 0x%x)", line, e.device));
        if (l) l->LineEvClose(line, e.device);
        break;
    case LINE_DEVSPECIFIC:
        log_.MsgLevel(
            2, line,
            Fmt("te    LINE_DEVSPECIFIC(%i, 0x%x, 0x%x, 0x%x, 0x%x)", line, e.device, e.lParam1, e.lParam2, e.lParam3));
        if (l) l->LineEvDevSpecific(line, e.device, e.lParam1, e.lParam2, e.lParam3);
        break;
    case LINE_DEVSPECIFICFEATURE:
        log_.MsgLevel(2, line,
                      Fmt("te    LINE_DEVSPECIFICFEATURE(%i, 0x%x, 0x%x, 0x%x, 0x%x)", line, e.device, e.lParam1,
                          e.lParam2, e.lParam3));
        if (l) l->LineEvDevSpecificFeature(line, e.device, e.lParam1, e.lParam2, e.lParam3);
        break;
    case LINE_GATHERDIGITS:
        log_.MsgLevel(2, line,
                      Fmt("te    LINE_GATHERDIGITS(%i, 0x%x, 0x%x) (dwIdx=%u)", line, e.device, e.lParam1, index));
        if (l) l->LineEvGatherDigits(line, e.device, e.lParam1);
        break;
    case LINE_GENERATE:
        log_.MsgLevel(2, line, Fmt("te    LINE_GENERATE(%i, 0x%x, 0x%x)", line, e.device, e.lParam1));
        if (l) l->LineEvGenerate(line, e.device, e.lParam1);
        break;
    case LINE_LINEDEVSTATE: {
        log_.MsgLevel(2, line,
                      Fmt("te    LINE_LINEDEVSTATE(%i, 0x%x, 0x%x, 0x%x, 0x%x) (dwIdx=%u)", line, e.device, e.lParam1,
                          e.lParam2, e.lParam3, index));
        if ((e.lParam1 & 0x2) && l) l->LevRing(line, e.device, static_cast<std::int16_t>(e.lParam3));
        const std::int32_t rest = e.lParam1 & ~0x2;
        if (rest != 0 && l) l->LineEvLineDevState(line, e.device, rest, e.lParam2, e.lParam3);
        break;
    }
    case LINE_MONITORDIGITS:
        log_.MsgLevel(2, line,
                      Fmt("te    LINE_MONITORDIGITS(%i, 0x%x, %i|%c, %i|%c) (dwIdx=%u)", line, e.device, e.lParam1,
                          char(e.lParam1), e.lParam2, char(e.lParam2), index));
        if (l) l->LineEvMonitorDigits(line, e.device, e.lParam1, e.lParam2);
        break;
    case LINE_MONITORMEDIA:
        log_.MsgLevel(2, line, Fmt("te    LINE_MONITORMEDIA(%i, 0x%x, 0x%x)", line, e.device, e.lParam1));
        if (l) l->LineEvMonitorMedia(line, e.device, e.lParam1);
        break;
    case LINE_MONITORTONE:
        log_.MsgLevel(2, line, Fmt("te    LINE_MONITORTONE(%i, 0x%x, 0x%x)", line, e.device, e.lParam1));
        if (l) l->LineEvMonitorTone(line, e.device, e.lParam1);
        break;
    case LINE_REPLY:
        log_.MsgLevel(2, line, Fmt("te    LINE_REPLY(%i, 0x%x, 0x%x, 0x%x)", line, e.device, e.lParam1, e.lParam2));
        if (l) l->LineEvReply(line, e.device, e.lParam1, e.lParam2);
        break;
    case LINE_REQUEST:
        log_.MsgLevel(
            2, line,
            Fmt("te    LINE_REQUEST(%i, 0x%x, 0x%x, 0x%x, 0x%x)", line, e.device, e.lParam1, e.lParam2, e.lParam3));
        if (l) l->LineEvRequest(line, e.device, e.lParam1, e.lParam2, e.lParam3);
        break;
    case LINE_CREATE:
        log_.MsgLevel(2, line, Fmt("te    LINE_CREATE(%i, 0x%x, 0x%x)", line, e.device, e.lParam1));
        if (l) l->LineEvCreate(line, e.device, e.lParam1);
        break;
    default:
        log_.MsgLevel(
            1, line,
            Fmt("te    LINE_UNKNOWN(%i, 0x%x, 0x%x, 0x%x, 0x%x)", line, e.device, e.lParam1, e.lParam2, e.lParam3));
        if (l) l->LineCallback(line, e.device, e.code, e.lParam1, e.lParam2, e.lParam3);
        break;
    }
}

void EventPump::DoFireDialogic(std::uint32_t index) {
    LineEventInfo e;
    if (!TakeSlot(index, "ocxev", e)) return;
    log_.MsgLevel(2, e.lineId,
                  Fmt("ocxev DoFireDialogic(dwIdx=%u, %i, %i, [%s], %i, %i, %i, [%s], [%s], [%s])  (dwIdx=%u)", index,
                      e.lineId, e.code, e.strEvent, e.lParam1, e.lParam2, e.lParam3, e.strParam1, e.strParam2,
                      e.strParam3, index));
    if (listener_)
        listener_->DialogicEvent(e.lineId, e.code, e.strEvent, e.lParam1, e.lParam2, e.lParam3, e.strParam1,
                                 e.strParam2, e.strParam3);
    log_.MsgLevel(2, e.lineId, "ocxev DoFireDialogic completed");
}

void EventPump::OnFireTimerRingGoesAway(std::intptr_t chdev, std::intptr_t recordIndex) {
    LineInfo* record = chain_.At(static_cast<std::size_t>(recordIndex));
    if (!record) return;
    log_.MsgLevel(8, record->linedev.load(), Fmt("ev    OnFireTimer_RingGoesAway (hli=0x%x)", int(recordIndex)));
    record->lRingCount.store(0);
    record->iCallDirection.store(kNoCall);
    PostLineEventMessage(static_cast<std::int16_t>(chdev), static_cast<std::int32_t>(chdev), WM_FIRE_LINEEVENT,
                         LINE_CALLSTATE, "LINE_CALLSTATE-LINECALLSTATE_IDLE", 1, 0, 0, "", "", "");
}

void EventPump::PostCallerId(LineInfo& record) {
    CallerIdCopy copy;
    {
        std::lock_guard lock(record.mutex);
        copy.number = record.strCallerID;
        copy.name = record.strName;
        copy.dialled = record.strDialed;
    }
    std::intptr_t serial = 0;
    {
        std::lock_guard lock(callerIdsMutex_);
        serial = ++callerIdSerial_;
        callerIds_.emplace(serial, std::move(copy));
    }
    PostWindow(WM_FIRE_CALLERIDARRIVED, serial, record.index);
}

void EventPump::OnFireCallerIdArrived(std::intptr_t serial, std::intptr_t recordIndex) {
    LineInfo* record = chain_.At(static_cast<std::size_t>(recordIndex));
    CallerIdCopy copy;
    bool posted = false;
    {
        std::lock_guard lock(callerIdsMutex_);
        if (auto it = callerIds_.find(serial); it != callerIds_.end()) {
            copy = std::move(it->second);
            callerIds_.erase(it);
            posted = true;
        }
    }
    if (!record) return;
    if (!posted) {
        std::lock_guard lock(record->mutex);
        copy.number = record->strCallerID;
        copy.name = record->strName;
        copy.dialled = record->strDialed;
    }
    const auto line = static_cast<std::int16_t>(record->linedev.load());
    log_.MsgLevel(8, line,
                  Fmt("ev    OnFireCallerIdArrived (hli=0x%x) (%s,%s,%s)", int(recordIndex), copy.number.c_str(),
                      copy.name.c_str(), copy.dialled.c_str()));
    if (listener_) listener_->LevCallerId(line, 0, copy.number, copy.name, copy.dialled);
}

} // namespace zktel
