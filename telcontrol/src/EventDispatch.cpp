// The board event thread and the dispatcher: each event of the standard
// runtime is read, its line record found, and the event handed to the
// Global Call handlers (GcEvents.cpp) or the voice handlers
// (AnalogEvents.cpp). Everything here runs on the board event thread.
#include <exception>

#include <hvbase/RealTime.h>

#include "BoardCall.h"
#include "CodeTables.h"
#include "Control.h"

namespace zktel {

namespace {

constexpr unsigned long kGcMetaFlag = GCME_GC_EVENT;

// Voice event types that have a name of their own (the rest are unknown).
bool KnownVoiceEvent(long type) {
    switch (type) {
    case TDX_PLAY:
    case TDX_RECORD:
    case TDX_GETDIG:
    case TDX_DIAL:
    case TDX_CALLP:
    case TDX_CST:
    case TDX_SETHOOK:
    case TDX_WINK:
    case TDX_ERROR:
    case 0x8A: // TDX_PLAYTONE
    case 0x8B: // TDX_GETR2MF
    case 0x8C: // TDX_BARGEIN
    case 0x8D: // TDX_NOSTOP
    case 0x90: // TDX_TXDATA
    case 0x91: // TDX_RXDATA
    case 0xEE: // DX_ATOMIC_ERR
    case kTdxUnknown: return true;
    default: return false;
    }
}

} // namespace

void Control::EventThreadLoop() {
    eventExitCode_.store(-1);
    log_.Msg("eng   CtEventPolling thread start");
    // Below the switch's media thread, whose frames bring the events.
    constexpr int kEventPriority = 18;
    if (EventThreadRealTimeWanted() && hvbase::RaiseThreadToRealTime(kEventPriority))
        log_.MsgLevel(3, -1, "eng   CtEventPolling thread runs in the real-time class");
    eventThreadStarted_.store(true);
    try {
        for (;;) {
            if (sr_waitevt(200) == SR_TMOUT) {
                if (stopEvents_.load()) break;
                if (log_.Level() > 10) log_.Write(0, "ev    sr_waitevt timeout");
                continue;
            }
            CtEventProcess(0, -1);
            // The shutdown joins this thread: a stop request is honoured after the event in hand.
            if (stopEvents_.load()) break;
        }
    } catch (const std::exception& e) {
        log_.MsgLine(0, "ERROR sr_waitevt exception caught");
        log_.MsgLine(0, Fmt("      %s", e.what()));
        eventExitCode_.store(10);
        return;
    } catch (...) {
        log_.MsgLine(0, "ERROR sr_waitevt exception caught");
        eventExitCode_.store(10);
        return;
    }
    // Buffered while the log saver runs (it stops after this thread), so the line keeps its place; straight to
    // the file once the saver has stopped.
    log_.Msg("init  exit thread CtEventPolling (lStopThreadFlag_DialogicEventHandler==9)");
    eventExitCode_.store(0);
}

std::int32_t Control::CtEventProcess(unsigned long eventHandle, std::int32_t storeIndex) {
    (void)storeIndex;
    const long iDev = sr_getevtdev(eventHandle);
    const long lEvtType = sr_getevttype(eventHandle);
    void* pEvtData = sr_getevtdatap(eventHandle);
    const long lEvtDataLen = sr_getevtlen(eventHandle);
    const int dev = static_cast<int>(iDev);
    const auto dataAddress = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pEvtData));

    LineInfo* hli = chain_.FindLineStruct(static_cast<std::int32_t>(iDev), "CtEventProcess (1st)", &log_);

    METAEVENT meta{};
    bool metaRead = false;
    std::string protocol;
    if (hli) {
        std::lock_guard lock(hli->mutex);
        protocol = hli->strProtocol;
    }
    if (hli && ContainsNoCase(protocol, "pdk_")) {
        if (gc_GetMetaEvent(&meta) == 0) {
            metaRead = true;
            log_.MsgLevel(9, dev,
                          Fmt("      gc_GetMetaEvent returned. iDev=%li, lEvtType=%li, pEvtData=0x%x, lEvtDataLen=%li",
                              iDev, lEvtType, dataAddress, lEvtDataLen));
        } else {
            log_.Msg("gc    gc_GetMetaEvent() failed");
            log_.MsgLevel(9, dev, "      gc_GetMetaEvent failed. Trying gc_GetMetaEventEx next");
        }
    }
    if (!metaRead) {
        if (gc_GetMetaEventEx(&meta, eventHandle) != 0) log_.Msg("gc    gc_GetMetaEventEx() failed");
        log_.MsgLevel(9, dev,
                      Fmt("eng   gc_GetMetaEventEx returned. lEvtHandle=%lu, iDev=%li, lEvtType=%li, pEvtData=0x%x, "
                          "lEvtDataLen=%li",
                          eventHandle, iDev, lEvtType, dataAddress, lEvtDataLen));
    }

    if (!hli) {
        std::string voiceName, voiceText, gcName;
        TdxEventNameAndText(static_cast<std::int32_t>(lEvtType), voiceName, voiceText);
        GcEventName(static_cast<std::int32_t>(lEvtType), gcName);
        log_.MsgLine(dev,
                     Fmt("ERROR hli cannot be found for event [%s|%s|%s]", voiceName.c_str(), voiceText.c_str(),
                         gcName.c_str()));
        return -1;
    }
    log_.MsgLevel(11, hli->linedev.load(), Fmt("ev    FindLineStruct (iDev=%li) gave hli=0x%x", iDev, hli->index));

    if ((meta.flags & kGcMetaFlag) != 0) {
        DispatchGcEvent(*hli, meta, iDev);
        return 0;
    }

    // A voice event.
    LineInfo* record =
        chain_.FindLineStruct(static_cast<std::int32_t>(iDev), "CtEventProcess (2nd) line: __LINE__", &log_);
    if (!record) {
        log_.MsgLine(dev, Fmt("ev    ERROR hli not found for iDev=%li. Exiting to avoid access violation.", iDev));
        return 0;
    }
    std::string name, text;
    TdxEventNameAndText(static_cast<std::int32_t>(lEvtType), name, text);
    log_.MsgLevel(4, dev, Fmt("ev    %s (%s)", name.c_str(), text.c_str()));
    if (lEvtType == TDX_GETDIG) return 0;
    if (lEvtType == GCEV_BLOCKED || lEvtType == GCEV_UNBLOCKED) {
        log_.MsgLine(dev,
                     Fmt("ev    %s - but GCME_GC_EVENT not set (lEvtDataLen=%li)",
                         lEvtType == GCEV_BLOCKED ? "GCEV_BLOCKED" : "GCEV_UNBLOCKED", lEvtDataLen));
        return 0;
    }
    if (!KnownVoiceEvent(lEvtType)) {
        log_.MsgLine(dev, Fmt("ev    unknown (non GC) event %li (lEvtDataLen=%li)", lEvtType, lEvtDataLen));
        return 0;
    }
    DispatchVoiceEvent(*record, iDev, lEvtType, pEvtData, lEvtDataLen);
    return 0;
}

void Control::DispatchGcEvent(LineInfo& hli, METAEVENT& meta, long iDev) {
    if (hli.iRecordKind.load() == 1) {
        DispatchDChannelEvent(hli, meta, iDev);
        return;
    }
    log_.MsgLevel(9, static_cast<int>(iDev),
                  Fmt("ev    metaevent: cclibid=0x%x, crn=0x%lx, evtdatap=0x%x, evtdev=0x%lx, evtlen=0x%lx, "
                      "evttype=0x%lx, extevtdatap=0x%x, flags=0x%lx, linedev=0x%lx, magicno=0x%lx, rfu1=0x%x, "
                      "usrattr=0x%x (usrattr=hli)",
                      unsigned(meta.cclibid), meta.crn,
                      static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(meta.evtdatap)), meta.evtdev, meta.evtlen,
                      meta.evttype, static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(meta.extevtdatap)),
                      meta.flags, meta.linedev, meta.magicno, unsigned(meta.rfu1),
                      static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(meta.usrattr))));
    // The user attribute is the record the line was opened with; it is taken
    // only when it is one of this chain's records.
    LineInfo* record = &hli;
    if (meta.usrattr && meta.usrattr != &hli) {
        LineInfo* owner = nullptr;
        for (std::size_t i = 0; i < chain_.Size() && !owner; ++i)
            if (chain_.At(i) == meta.usrattr) owner = chain_.At(i);
        if (owner)
            record = owner;
        else
            log_.MsgLine(static_cast<int>(iDev),
                         "ERROR event user attribute is no line record; the device's record "
                         "is used");
    }
    const long type = meta.evttype;
    switch (type) {
    case GCEV_TASKFAIL:
    case GCEV_RESETLINEDEV:
    case GCEV_SETCHANSTATE:
    case GCEV_ATTACH:
    case GCEV_OPENEX:
    case GCEV_BLOCKED:
    case GCEV_UNBLOCKED:
    case GCEV_RESTARTFAIL:
    case GCEV_FATALERROR:
    case GCEV_ALARM: OnGcLineDeviceEvent(*record, meta, iDev, type); return;
    case GCEV_ANSWERED:
    case GCEV_ACCEPT:
    case GCEV_DROPCALL:
    case GCEV_ALERTING:
    case GCEV_CONNECTED:
    case GCEV_OFFERED:
    case GCEV_DISCONNECTED:
    case GCEV_PROCEEDING:
    case GCEV_PROGRESSING:
    case GCEV_CONGESTION:
    case GCEV_CALLSTATUS:
    case GCEV_MEDIADETECTED:
    case GCEV_BLINDTRANSFER:
    case GCEV_RELEASECALL: OnGcCallEvent(*record, meta, iDev, type); return;
    default: {
        std::string name;
        GcEventName(static_cast<std::int32_t>(type), name);
        log_.MsgLevel(4, static_cast<int>(iDev), Fmt("ev    %s (%li) has no handler", name.c_str(), type));
        return;
    }
    }
}

void Control::DispatchDChannelEvent(LineInfo& hli, METAEVENT& meta, long iDev) {
    const int dev = static_cast<int>(iDev);
    log_.MsgLine(dev, Fmt("D     event process start (hli=0x%x)", hli.index));
    switch (meta.evttype) {
    case GCEV_RESETLINEDEV: log_.MsgLine(dev, "D     GCEV_RESETLINEDEV"); break;
    case GCEV_BLOCKED: log_.MsgLine(dev, "D     GCEV_BLOCKED"); break;
    case GCEV_D_CHAN_STATUS: {
        log_.MsgLevel(4, dev, "ev    GCEV_D_CHAN_STATUS");
        LogGcResultInfo(log_, dev, &meta, nullptr, nullptr, nullptr, nullptr);
        int state = 0;
        if (gc_GetLinedevState(iDev, GCGLS_DCHANNEL, &state) >= 0) {
            std::string name;
            DataLinkStateName(state, name);
            log_.MsgLevel(4, dev, Fmt("gc    gc_GetLinedevState(GCGLS_DCHANNEL)=%i (%s)", state, name.c_str()));
        } else {
            log_.MsgLevel(4, dev, "gc    gc_GetLinedevState(GCGLS_DCHANNEL) returned error");
            LogGcErrorInfo(log_, dev);
            GC_PARM_BLKP request = nullptr;
            GC_PARM_BLKP reply = nullptr;
            if (gc_Extension(GC_NETWORKDEVICE, iDev, GCIS_EXID_GETDCHANSTATE, request, &reply, EV_SYNC) == 0)
                log_.MsgLevel(4, dev, "todo    retreive D channel status from ret_blkp");
            else
                log_.MsgLevel(4, dev, "ERROR both gc_GetLinedevState and gc_Extension(GCIS_EXID_GETDCHANSTATE) failed");
            gc_util_delete_parm_blk(request);
            gc_util_delete_parm_blk(reply);
        }
        break;
    }
    default: {
        std::string name;
        GcEventName(static_cast<std::int32_t>(meta.evttype), name);
        log_.MsgLine(dev, Fmt("D     %s (no handler)", name.c_str()));
        break;
    }
    }
    log_.MsgLine(dev, "D     event process end");
}

} // namespace zktel
