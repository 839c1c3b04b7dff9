// The Global Call handlers of the dispatcher: line-device events (blocking,
// resets, the opening, alarms, failures) that keep a digital line waiting for
// calls, and call events from the offer to the release. Board event thread.
#include "BoardCall.h"
#include "CodeTables.h"
#include "Control.h"

namespace zktel {

namespace {

constexpr std::int32_t kCallStateIdle = 0x1;
constexpr std::int32_t kCallStateOffering = 0x2;
constexpr std::int32_t kCallStateConnected = 0x100;

struct RuleWords {
    std::string network, protocol, voice, setState, route, dialParam2;
    DX_CAP cap{};
};

RuleWords Rules(const LineInfo& record) {
    std::lock_guard lock(record.mutex);
    return {record.strDti,         record.strProtocol,    record.strDxxx,    record.setstateinservice,
            record.routetonetwork, record.Dial_strParam2, record.zDial_DxCap};
}

// A failed Global Call request: its error line and the details Global Call keeps.
void GcFailure(TraceLog& log, std::int32_t linedev, const std::string& title) {
    LogGcError(log, linedev, title, nullptr);
    LogGcErrorInfo(log, linedev);
}

// A connected call starts with no play or recording of its own.
void ClearCallMedia(LineInfo& record) {
    record.dwPlayId.store(0);
    record.dwRecId.store(0);
    record.dwRecTaskId.store(0);
    record.dwRecIdForResume.store(0);
    record.lRecordingOrPausedStatus.store(0);
}

} // namespace

void Control::PostCallState(LineInfo& record, const char* name, std::int32_t state) {
    const std::int32_t linedev = record.linedev.load();
    pump_.PostLineEventMessage(static_cast<std::int16_t>(linedev), linedev, WM_FIRE_LINEEVENT, LINE_CALLSTATE, name,
                               state, 0, 0, "", "", "");
}

// Voice to network for a call on the line: its voice channel and time slot
// connected over the bus both ways; a failure is logged and the call goes on.
void Control::RouteForCall(LineInfo& record, const char* when) {
    if (const std::string failed = lines_.RouteResources(record.Dti()); !failed.empty())
        log_.MsgLevel(1, record.linedev.load(),
                      Fmt("      route voice to network (%s) failed: %s", when, failed.c_str()));
}

void Control::OnGcResetLineDev(LineInfo& record) {
    const std::int32_t linedev = record.linedev.load();
    log_.MsgLevel(4, linedev, "ev    GCEV_RESETLINEDEV");
    if (record.iGc_OpenExCompleted.load() == 0) {
        log_.Msg("eng   ignore GCEV_RESETLINEDEV as iGc_OpenExCompleted=0");
        return;
    }
    record.iCallDirection.store(kCallOutbound);
    record.iWaitCallArmed.store(0);
    record.gc_call_state.store(GCST_NULL);
    const RuleWords rules = Rules(record);
    if (rules.network.find("dti") != std::string::npos) {
        if (ContainsNoCase(rules.setState, "onreset")) {
            log_.MsgLevel(7, linedev, "gc    gc_setchanstate call");
            if (gc_SetChanState(linedev, GCLS_INSERVICE, EV_ASYNC) != 0) {
                LogGcError(log_, linedev, Fmt("gc    gc_setchanstate(%i) error", linedev), nullptr);
                LogGcErrorInfo(log_, linedev);
                return;
            }
            log_.MsgLevel(7, linedev,
                          Fmt("gc    gc_setchanstate(%i) ok (called in GCEV_RESETLINEDEV handler)", linedev));
        } else {
            log_.MsgLine(linedev, Fmt("      not setting chan states. configline=[%s]", rules.setState.c_str()));
        }
    } else {
        log_.Msg(Fmt("gc    gc_setchanstate(%i) not called as strDti not set ", linedev));
    }
    if (gc_WaitCall(linedev, nullptr, nullptr, -1, EV_ASYNC) != 0) {
        LogGcError(log_, linedev, Fmt("gc    gc_WaitCall(%i) error (called in GCEV_RESETLINEDEV handler)", linedev),
                   nullptr);
        LogGcErrorInfo(log_, linedev);
        return;
    }
    record.iWaitCallArmed.store(1);
    log_.MsgLevel(7, linedev, Fmt("gc    gc_WaitCall(%i) ok (called in GCEV_RESETLINEDEV handler)", linedev));
}

// A line device unblocked: the device is reset (a line opened with its
// voice device) or armed for calls again and then handled as reset.
void Control::OnGcUnblocked(LineInfo& record, int dev) {
    const std::int32_t linedev = record.linedev.load();
    log_.MsgLevel(4, dev, "ev    GCEV_UNBLOCKED");
    PostDialogic(record, GCEV_UNBLOCKED, "GCEV_UNBLOCKED", GCEV_UNBLOCKED, "");
    if (record.iVoiceAttachedAtOpen.load() != 0) {
        if (gc_ResetLineDev(linedev, EV_ASYNC) != 0)
            LogGcError(log_, linedev, Fmt("gc    gc_ResetLineDev(linedev=%i) Failed", linedev), nullptr);
        else
            log_.MsgLevel(7, linedev,
                          Fmt("gc    gc_ResetLineDev(linedev=%i) ok (called from GCEV_UNBLOCKED handler)", linedev));
        return;
    }
    const RuleWords rules = Rules(record);
    if (ContainsNoCase(rules.protocol, "pdk_")) {
        log_.MsgLevel(
            7, linedev,
            Fmt("      not calling gc_WaitCall in GCEV_UNBLOCKED as ProtocolName=%s", rules.protocol.c_str()));
    } else {
        if (record.iWaitCallArmed.load() != 0) return;
        log_.MsgLevel(7, linedev, Fmt("gc    gc_WaitCall(%i) call (in gcev_unblocked)", linedev));
        if (gc_WaitCall(linedev, nullptr, nullptr, -1, EV_ASYNC) == 0) {
            record.iWaitCallArmed.store(1);
            log_.MsgLevel(7, linedev, Fmt("gc    gc_WaitCall(%i) ok (in gcev_unblocked)", linedev));
        } else {
            GcFailure(log_, linedev, Fmt("gc    gc_WaitCall(%i) error (called in GCEV_UNBLOCKED handler)", linedev));
        }
    }
    log_.MsgLevel(6, dev, "      note: falling through to GCEV_RESETLINEDEV on purpose");
    OnGcResetLineDev(record);
    return;
}

// The line device opened: set in service where the rules say so, armed
// for calls, routed where the rules route on open.
void Control::OnGcOpenEx(LineInfo& record, int dev) {
    const std::int32_t linedev = record.linedev.load();
    log_.MsgLevel(4, dev, "ev    GCEV_OPENEX");
    record.iWaitCallArmed.store(0);
    record.gc_call_state.store(GCST_NULL);
    const RuleWords rules = Rules(record);
    if (rules.network.find("dti") != std::string::npos) {
        if (ContainsNoCase(rules.setState, "on_GCEV_OPENEX")) {
            log_.MsgLevel(5, linedev, "      setting chan state In Service");
            if (gc_SetChanState(linedev, GCLS_INSERVICE, EV_ASYNC) != 0) {
                GcFailure(log_, linedev, Fmt("gc    gc_setchanstate(%i) error", linedev));
                return;
            }
            log_.MsgLevel(10, linedev, Fmt("gc    gc_setchanstate(%i) ok (called in GCEV_OPENEX handler)", linedev));
        } else {
            log_.MsgLevel(5, linedev, Fmt("      not setting chan state. configline=[%s]", rules.setState.c_str()));
        }
    } else {
        log_.MsgLevel(5, linedev, Fmt("gc    not setting chan state. dti=[%s]", rules.network.c_str()));
    }
    if (gc_WaitCall(linedev, nullptr, nullptr, -1, EV_ASYNC) != 0) {
        GcFailure(log_, linedev, Fmt("gc    gc_WaitCall(%i) error (called in GCEV_OPENEX handler)", linedev));
        return;
    }
    record.iWaitCallArmed.store(1);
    log_.MsgLevel(7, linedev, Fmt("gc    gc_WaitCall(%i) ok (called in GCEV_OPENEX handler)", linedev));
    if (ContainsNoCase(rules.route, "onopen")) {
        log_.MsgLevel(7, linedev, Fmt("      route voice to network as onopen in [%s]", rules.route.c_str()));
        RouteForCall(record, "onopen");
    }
    record.iGc_OpenExCompleted.store(1);
    return;
}

// An alarm of the line's network side, reported with its name.
void Control::OnGcAlarm(LineInfo& record, METAEVENT& meta, int dev) {
    const std::int32_t linedev = record.linedev.load();
    log_.MsgLevel(4, dev, "ev    GCEV_ALARM");
    std::string alarmName;
    long number = 0;
    long source = 0;
    if (gc_AlarmNumber(&meta, &number) != 0)
        GcFailure(log_, linedev, Fmt("gc    gc_AlarmNumber(%i) error", linedev));
    else
        log_.MsgLevel(7, dev, Fmt("      gc_AlarmNumber ok => %li", number));
    if (gc_AlarmSourceObjectID(&meta, &source) != 0)
        GcFailure(log_, linedev, Fmt("gc    gc_AlarmSourceObjectID(%i) error", linedev));
    else
        log_.MsgLevel(7, dev, Fmt("      gc_AlarmSourceObjectID ok => %li", source));
    char* name = nullptr;
    if (gc_AlarmNumberToName(source, number, &name) != 0) {
        GcFailure(log_, linedev, Fmt("gc    gc_AlarmNumberToName(%i) error", linedev));
    } else {
        alarmName = Text(name);
        log_.MsgLevel(7, dev, Fmt("      gc_AlarmNumberToName ok => [%s]", alarmName.c_str()));
    }
    name = nullptr;
    if (gc_AlarmName(&meta, &name) != 0)
        GcFailure(log_, linedev, Fmt("gc    gc_AlarmName(%i) error", linedev));
    else if (name)
        alarmName = name;
    const RuleWords rules = Rules(record);
    log_.MsgLevel(4, dev,
                  Fmt("      %li:%s %s %s %i", number, alarmName.c_str(), rules.network.c_str(), rules.voice.c_str(),
                      record.iRecordKind.load()));
    PostDialogic(record, GCEV_ALARM, "GCEV_ALARM", GCEV_ALARM, alarmName);
    return;
}

void Control::OnGcLineDeviceEvent(LineInfo& record, METAEVENT& meta, long iDev, long type) {
    const int dev = static_cast<int>(iDev);
    switch (type) {
    case GCEV_BLOCKED:
        log_.MsgLevel(4, dev, "ev    GCEV_BLOCKED");
        PostDialogic(record, GCEV_BLOCKED, "GCEV_BLOCKED", GCEV_BLOCKED, "");
        return;
    case GCEV_UNBLOCKED: OnGcUnblocked(record, dev); return;
    case GCEV_RESETLINEDEV: OnGcResetLineDev(record); return;
    case GCEV_OPENEX: OnGcOpenEx(record, dev); return;
    case GCEV_SETCHANSTATE: log_.MsgLevel(4, dev, "ev    GCEV_SETCHANSTATE"); return;
    case GCEV_ATTACH:
        log_.MsgLevel(4, dev, "ev    GCEV_ATTACH");
        LogGcResultInfo(log_, dev, &meta, nullptr, nullptr, nullptr, nullptr);
        return;
    case GCEV_ALARM: OnGcAlarm(record, meta, dev); return;
    case GCEV_TASKFAIL:
        log_.MsgLevel(4, dev, "ev    GCEV_TASKFAIL");
        GcLogCallState(record);
        GcLogStatus(log_, dev, "GCEV_TASKFAIL");
        LogGcResultInfo(log_, dev, &meta, nullptr, nullptr, nullptr, nullptr);
        log_.Msg("      not calling ResetLineDev");
        return;
    case GCEV_RESTARTFAIL:
        log_.MsgLevel(4, dev, "ev    GCEV_RESTARTFAIL");
        record.gc_call_state.store(GCST_NULL);
        GcLogStatus(log_, dev, "GCEV_RESTARTFAIL");
        LogGcResultInfo(log_, dev, &meta, nullptr, nullptr, nullptr, nullptr);
        GcLogError(log_, __LINE__, "EvHandlers");
        return;
    case GCEV_FATALERROR: OnGcFatalError(record, meta); return;
    default: return;
    }
}

// A fatal error on the line device. One that closing the device recovers
// leaves the line without a device: it is closed, marked out of service, and
// the host is told so (a re-opened device would have a new handle, and the
// host knows the line by the old one).
void Control::OnGcFatalError(LineInfo& record, METAEVENT& meta) {
    const std::int32_t linedev = record.linedev.load();
    log_.MsgLevel(4, linedev, "ev    GCEV_FATALERROR");
    GcTraceLine(log_, 5, &meta, "Reason for fatalerror ");
    GcTraceLine(log_, 4, nullptr, " ");
    GC_INFO info{};
    if (gc_ResultInfo(&meta, &info) < 0) {
        GcTraceLine(log_, 3, nullptr, "gc_ResultInfo() call failed");
        return;
    }
    switch (info.gcValue) {
    case GCRV_RESETABLE_FATALERROR: return;
    case GCRV_RECOVERABLE_FATALERROR: {
        GcTraceLine(log_, 6, nullptr, " Recoverable fatal error occurred - closing device, line out of service");
        if (gc_Close(linedev) < 0) GcTraceLine(log_, 3, nullptr, "gc_Close() failed");
        record.iWaitCallArmed.store(0);
        record.iGc_OpenExCompleted.store(0);
        record.crn_used.store(0);
        record.gc_call_state.store(GCST_NULL);
        record.iOutOfService.store(1);
        log_.MsgLine(linedev,
                     Fmt("ERROR line device %i closed after a recoverable fatal error: line %s out of service", linedev,
                         record.Dti().c_str()));
        PostDialogic(record, GCEV_FATALERROR, "GCEV_FATALERROR", GCEV_FATALERROR, "GCRV_RECOVERABLE_FATALERROR",
                     "OUT_OF_SERVICE");
        // The closed devices' handles may be given to other devices: the record lets go of them.
        record.linedev.store(-1);
        record.dtidev.store(-1);
        record.dev_GetNetworkH.store(-1);
        if (record.iVoiceAttachedAtOpen.load() != 0) {
            record.chdev.store(-1);
            record.dev_GetVoiceH.store(-1);
        }
        return;
    }
    default: GcTraceLine(log_, 6, nullptr, " Non-recoverable fatal error occurred"); return;
    }
}

// The inbound call answered: the channel set for keys, routed where the
// rules say, its media bookkeeping cleared, the host told it is connected.
void Control::OnGcAnswered(LineInfo& record, int dev) {
    const std::int32_t linedev = record.linedev.load();
    const std::int32_t chdev = record.chdev.load();
    log_.MsgLevel(4, dev, Fmt("ev    GCEV_ANSWERED (zkTelControl v%s, %s %s)", kVersion, __DATE__, __TIME__));
    record.gc_call_state.store(GCST_CONNECTED);
    log_.MsgLevel(10, linedev, Fmt("dlgc  dx_setevtmsk(%i, [MASK]) => %i", chdev, dx_setevtmsk(chdev, 0xB9)));
    log_.MsgLevel(10, linedev, Fmt("dlgc  dx_setdigtyp(%i, DM_DTMF) => %i", chdev, dx_setdigtyp(chdev, DM_DTMF)));
    log_.MsgLevel(10, linedev, Fmt("dlgc  dx_clrdigbuf(%i) => %i", chdev, dx_clrdigbuf(chdev)));
    const RuleWords rules = Rules(record);
    if (rules.route.empty() || ContainsNoCase(rules.route, "onanswer")) RouteForCall(record, "onanswer");
    ClearCallMedia(record);
    PostDialogic(record, GCEV_ANSWERED, "GCEV_ANSWERED", GCEV_ANSWERED, "");
    PostCallState(record, "LINE_CALLSTATE-LINECALLSTATE_CONNECTED", kCallStateConnected);
    return;
}

// The outbound call connected: routed and given call progress as its
// request asked, then reported connected.
void Control::OnGcConnected(LineInfo& record, METAEVENT& meta, int dev) {
    const std::int32_t linedev = record.linedev.load();
    const std::int32_t chdev = record.chdev.load();
    const CRN crn = record.crn.load();
    log_.MsgLevel(4, dev, Fmt("ev    GCEV_CONNECTED (zkTelControl v%s, %s %s)", kVersion, __DATE__, __TIME__));
    record.gc_call_state.store(GCST_CONNECTED);
    ClearCallMedia(record);
    char info[1024] = {};
    const int infoResult = gc_GetCallInfo(crn, CONNECT_TYPE, info);
    info[sizeof info - 1] = 0;
    const RuleWords rules = Rules(record);
    const bool dialAndConf = ContainsNoCase(rules.dialParam2, "<calltype>DialAndConf</calltype>");
    if (dialAndConf || ContainsNoCase(rules.dialParam2, "<calltype>XT_DC_BLIND</calltype>")) {
        log_.MsgLevel(5, linedev,
                      Fmt("      not routing voice to network as Dial_strParam2=[%s]", rules.dialParam2.c_str()));
    } else if (!rules.route.empty() && !ContainsNoCase(rules.route, "onconnected")) {
        log_.MsgLevel(5, linedev, Fmt("      not routing voice to network as config is [%s]", rules.route.c_str()));
    } else {
        log_.MsgLevel(5, linedev,
                      Fmt("      routing voice to network as Dial_strParam2=[%s]", rules.dialParam2.c_str()));
        RouteForCall(record, "onconnected");
    }
    if (rules.cap.ca_intflg == DX_OPTDIS) {
        log_.MsgLevel(4, linedev, "      call progress detection was not enabled as zDial_DxCap.ca_intflg=DX_OPTDIS");
    } else if (dialAndConf) {
        log_.MsgLevel(4, linedev, "      call progress not enabled upon GCEV_CONNECTED as call is leg2 of DialAndConf");
    } else {
        DX_CAP cap = rules.cap;
        const int rc = dx_dial(chdev, "", &cap, DX_CALLP | EV_ASYNC);
        if (rc < 0)
            log_.MsgLevel(4, linedev,
                          Fmt("      cp function call (%i) => %i %s", chdev, rc, BoardErrorText(chdev).c_str()));
    }
    std::string connectName;
    GcConnectTypeName(infoResult, connectName);
    log_.MsgLevel(4, linedev,
                  Fmt("      GCEV_CONNECTED gc_GetCallInfo >> [%li,%i,%s,%s]", ATDX_CONNTYPE(chdev), infoResult,
                      connectName.c_str(), info));
    LogGcResultInfo(log_, dev, &meta, nullptr, nullptr, nullptr, nullptr);
    GcLogCallState(record);
    PostDialogic(record, GCEV_CONNECTED, "GCEV_CONNECTED", GCEV_CONNECTED, "");
    PostCallState(record, "LINE_CALLSTATE-LINECALLSTATE_CONNECTED", kCallStateConnected);
    return;
}

// The far end is gone: the channel stops, the call is dropped, the host
// hears the reason.
void Control::OnGcDisconnected(LineInfo& record, METAEVENT& meta, int dev) {
    const std::int32_t linedev = record.linedev.load();
    const std::int32_t chdev = record.chdev.load();
    const CRN crn = record.crn.load();
    log_.MsgLevel(4, dev, "ev    GCEV_DISCONNECTED");
    record.gc_call_state.store(GCST_DISCONNECTED);
    GcLogStatus(log_, dev, "GCST_DISCONNECTED");
    std::string resultName, resultText, ccMessage, additional;
    LogGcResultInfo(log_, dev, &meta, &resultName, &resultText, &ccMessage, &additional);
    StopChannel(log_, chdev, chdev, "      dx_stopch call in GCEV_DISCONNECTED");
    if (record.crn_used.load() == 1) {
        log_.MsgLevel(10, dev, Fmt("gc    gc_DropCall (crn=%li, GC_NORMAL_CLEARING) (on Disconnected event)", crn));
        if (gc_DropCall(crn, GC_NORMAL_CLEARING, EV_ASYNC) != 0)
            GcLogError(log_, __LINE__, "EvHandlers");
        else
            log_.MsgLevel(10, dev, "gc    gc_DropCall ok");
        record.crn_used.store(0);
    }
    record.iCallDirection.store(kNoCall);
    pump_.PostLineEventMessage(static_cast<std::int16_t>(linedev), linedev, WM_FIRE_DIALOGICEVENT, GCEV_DISCONNECTED,
                               "GCEV_DISCONNECTED", GCEV_DISCONNECTED, 0, 0, resultName, resultText, ccMessage);
    return;
}

// The status of a call request that ended without a call.
void Control::OnGcCallStatus(LineInfo& record, METAEVENT& meta, int dev) {
    const CRN crn = record.crn.load();
    log_.MsgLevel(4, dev, "ev    GCEV_CALLSTATUS");
    GcLogStatus(log_, dev, "GCEV_CALLSTATUS");
    LogGcResultInfo(log_, dev, &meta, nullptr, nullptr, nullptr, nullptr);
    // The call request ended without a call: the control drops and
    // releases it on the board itself, and the host hears nothing new.
    if (record.crn_used.exchange(0) == 1 && crn != 0) {
        record.iReleaseUnreported.store(1);
        log_.MsgLevel(7, dev, Fmt("gc    gc_DropCall (crn=%li, GC_NORMAL_CLEARING) (on GCEV_CALLSTATUS)", crn));
        if (gc_DropCall(crn, GC_NORMAL_CLEARING, EV_ASYNC) != 0) {
            GcLogError(log_, __LINE__, "EvHandlers");
            record.iReleaseUnreported.store(0);
        } else {
            log_.MsgLevel(10, dev, "gc    gc_DropCall ok");
        }
    }
}

void Control::OnGcCallEvent(LineInfo& record, METAEVENT& meta, long iDev, long type) {
    const int dev = static_cast<int>(iDev);
    const CRN crn = record.crn.load();
    switch (type) {
    case GCEV_OFFERED:
        log_.MsgLevel(4, dev, Fmt("ev    GCEV_OFFERED (zkTelControl v%s, %s %s)", kVersion, __DATE__, __TIME__));
        record.iCallDirection.store(kCallInbound);
        record.gc_call_state.store(GCST_OFFERED);
        record.iReleaseUnreported.store(0);
        PostDialogic(record, GCEV_OFFERED, "GCEV_OFFERED", GCEV_OFFERED, "");
        PostCallState(record, "LINE_CALLSTATE-LINECALLSTATE_OFFERING", kCallStateOffering);
        GCConfirmSeizure(record, meta);
        return;
    case GCEV_ACCEPT:
        log_.MsgLevel(4, dev, "ev    GCEV_ACCEPT");
        record.gc_call_state.store(GCST_ACCEPTED);
        if (gc_AnswerCall(crn, 0, EV_ASYNC) < 0) GcLogError(log_, __LINE__, "EvHandlers");
        return;
    case GCEV_ANSWERED: OnGcAnswered(record, dev); return;
    case GCEV_ALERTING:
        log_.MsgLevel(4, dev, Fmt("ev    GCEV_ALERTING (zkTelControl v%s, %s %s)", kVersion, __DATE__, __TIME__));
        record.gc_call_state.store(GCST_ALERTING);
        PostDialogic(record, GCEV_ALERTING, "GCEV_ALERTING", GCEV_ALERTING, "");
        return;
    case GCEV_PROCEEDING:
        log_.MsgLevel(4, dev, "ev    GCEV_PROCEEDING");
        LogGcResultInfo(log_, dev, &meta, nullptr, nullptr, nullptr, nullptr);
        return;
    case GCEV_PROGRESSING: log_.MsgLevel(4, dev, "ev    GCEV_PROGRESSING"); return;
    case GCEV_CONNECTED: OnGcConnected(record, meta, dev); return;
    case GCEV_MEDIADETECTED: {
        log_.MsgLevel(4, dev, "ev    GCEV_MEDIADETECTED");
        char info[1024] = {};
        const int infoResult = gc_GetCallInfo(crn, CONNECT_TYPE, info);
        info[sizeof info - 1] = 0;
        std::string connectName;
        GcConnectTypeName(infoResult, connectName);
        log_.MsgLevel(
            4, dev,
            Fmt("      GCEV_MEDIADETECTED gc_GetCallInfo >> [%i,%s,%s]", infoResult, connectName.c_str(), info));
        return;
    }
    case GCEV_CONGESTION:
        log_.MsgLevel(4, dev, "ev    GCEV_CONGESTION");
        record.gc_call_state.store(GCST_DISCONNECTED);
        PostDialogic(record, GCEV_CONGESTION, "GCEV_CONGESTION", GCEV_CONGESTION, "");
        return;
    case GCEV_DISCONNECTED: OnGcDisconnected(record, meta, dev); return;
    case GCEV_DROPCALL:
    case GCEV_BLINDTRANSFER: {
        const char* name = type == GCEV_DROPCALL ? "GCEV_DROPCALL" : "GCEV_BLINDTRANSFER";
        log_.MsgLevel(4, dev, Fmt("ev    %s", name));
        record.gc_call_state.store(GCST_DISCONNECTED);
        if (gc_ReleaseCallEx(crn, EV_ASYNC) != 0)
            GcLogError(log_, __LINE__, "EvHandlers");
        else
            log_.MsgLevel(10, dev, "gc    gc_ReleaseCallEx ok");
        if (record.iReleaseUnreported.load() != 0) {
            log_.MsgLevel(4, dev, Fmt("      %s not reported: the call request had ended", name));
            return;
        }
        PostDialogic(record, static_cast<std::int32_t>(type), name, static_cast<std::int32_t>(type), "");
        return;
    }
    case GCEV_RELEASECALL:
        log_.MsgLevel(4, dev, "ev    GCEV_RELEASECALL");
        record.gc_call_state.store(GCST_IDLE);
        record.iCallDirection.store(kNoCall);
        record.crn_used.store(0);
        if (record.iReleaseUnreported.exchange(0) != 0) {
            log_.MsgLevel(4, dev, "      GCEV_RELEASECALL not reported: the call request had ended");
            return;
        }
        PostDialogic(record, GCEV_RELEASECALL, "GCEV_RELEASECALL", GCEV_RELEASECALL, "");
        PostCallState(record, "LINE_CALLSTATE-LINECALLSTATE_IDLE", kCallStateIdle);
        return;
    case GCEV_CALLSTATUS: OnGcCallStatus(record, meta, dev); return;
    default: return;
    }
}

} // namespace zktel
