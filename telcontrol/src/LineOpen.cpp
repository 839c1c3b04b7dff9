// Opening and closing lines: an analog line on its voice channel, a digital
// line through Global Call, the route pass over the opened lines and the
// signalling channels of the ISDN boards.
#include <chrono>
#include <ctime>
#include <thread>

#include <hvbase/Paths.h>

#include "BoardCall.h"
#include "CodeTables.h"
#include "Lines.h"
#include "TraceLog.h"

namespace zktel {

namespace {

// What the board says of a digital interface device, each field with its name.
std::string DeviceInfoLine(int dtidev, const std::string& dti, const CT_DEVINFO& info) {
    const unsigned char* rfu = info.ct_rfu;
    return Fmt("dlgc  dt_getctinfo(%i[%s]) => %s id=0x%x, family=%d(%s) devmode=%d(%s), network=%d(%s), bus=%d(%s), "
               "encode=%d(%s), rfu=[%x %x %x %x %x %x %x], prottype=(%s)",
               dtidev, dti.c_str(), Text(ATDV_NAMEP(dtidev)), unsigned(info.ct_prodid), info.ct_devfamily,
               CtDevFamilyName(info.ct_devfamily), info.ct_devmode, CtDevModeName(info.ct_devmode), info.ct_nettype,
               CtNetTypeName(info.ct_nettype), info.ct_busmode, CtBusModeName(info.ct_busmode), info.ct_busencoding,
               CtBusEncodingName(info.ct_busencoding), rfu[0], rfu[1], rfu[2], rfu[3], rfu[4], rfu[5], rfu[6],
               CtProtocolTypeName(rfu[0]));
}

} // namespace

std::string Lines::LineOpenDialogic(const std::string& strDxxx, const std::string& strDti,
                                    const std::string& strProtocol, const std::string& strOptions,
                                    std::int32_t lOptions) {
    log_.Msg(Fmt("ocxfn LineOpenDialogic(dxxx=%s, dti=%s, protocol=%s, opt=%s, opt=%i)", strDxxx.c_str(),
                 strDti.c_str(), strProtocol.c_str(), strOptions.c_str(), lOptions));
    const std::string protocol = strProtocol.empty() ? "ISDN" : strProtocol;
    if (strOptions == "signaling") return SignalingPass(protocol);
    if (strOptions == "route") return RoutePass();
    return OpenOneLine(strDxxx, strDti, protocol);
}

std::string Lines::OpenOneLine(const std::string& dxxx, const std::string& dti, const std::string& protocol) {
    if (!FitsField(dxxx, kNumberField) || !FitsField(dti, kNumberField) || !FitsField(protocol, kProtocolField)) {
        const std::string text = "ERROR LineOpenDialogic device or protocol name too long";
        log_.Msg(text);
        return text;
    }
    LineInfo* record = chain_.FindFreeLineStruct();
    if (!record) {
        log_.Msg("init  FindLineStruct_FirstFree error");
        return "hli == NULL __LINE__";
    }
    chain_.lineCount.fetch_add(1);
    {
        std::lock_guard lock(record->mutex);
        record->strDxxx = dxxx;
        record->strDti = dti;
        record->strProtocol = protocol;
    }
    record->iRecordKind.store(0);
    if (ContainsNoCase(dti, "dxxx")) return OpenAnalog(*record, dxxx);
    return OpenDigital(*record, dxxx, dti, protocol);
}

std::string Lines::OpenAnalog(LineInfo& record, const std::string& dxxx) {
    log_.Msg("init  opening straight analog line");
    const int chdev = dx_open(dxxx.c_str(), 0);
    if (chdev == -1) {
        const std::string text = Fmt("dlgc  dx_open(%s) error %i", dxxx.c_str(), dx_fileerrno());
        log_.Msg(text);
        return text;
    }
    log_.MsgLevel(10, chdev, Fmt("dlgc  dx_open(%s) => %i", dxxx.c_str(), chdev));
    record.chdev.store(chdev);
    record.linedev.store(chdev);
    record.lHostLineId.store(chdev);
    const long hook = ATDX_HOOKST(chdev);
    record.iInitialHookState.store(static_cast<std::int32_t>(hook));
    if (hook == -1) log_.Msg("dlgc  ATDX_HOOKST returned AT_FAILURE");
    if (hook == 1) log_.Msg("dlgc  initial lines state is offhook. will return line to offhook on exit.");
    if (const int rc = dx_setevtmsk(chdev, 0xB9); rc != 0)
        log_.Msg(Fmt("dlgc  dx_setevtmsk(%i, [MASK]) => %i", chdev, rc));
    const std::string result = Fmt("%i", chdev);
    record.iOnHookArrived.store(0);
    log_.MsgLevel(8, chdev, "      dx_sethook call (LineOpenDialogic)");
    if (dx_sethook(chdev, DX_ONHOOK, EV_ASYNC) != 0) {
        log_.Msg(Fmt("      dx_sethook %i DX_ONHOOK error %s", chdev, BoardErrorText(chdev).c_str()));
    } else {
        log_.MsgLevel(8, chdev, Fmt("      dx_sethook %i DX_ONHOOK call returned.", chdev));
        // The board event thread sets the flag when the on-hook completes.
        for (int i = 0; i < 100 && record.iOnHookArrived.load() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        log_.MsgLevel(8, chdev,
                      record.iOnHookArrived.load() ? "      TDX_SETHOOK_DX_ONHOOK arrived"
                                                   : "ERROR TDX_SETHOOK_DX_ONHOOK still has not arrived");
    }
    log_.MsgLevel(3, chdev, Fmt("init  LineOpenDialogic (analog) ok => [%s]", result.c_str()));
    return result;
}

std::string Lines::OpenDigital(LineInfo& record, const std::string& dxxx, const std::string& dti,
                               const std::string& protocol) {
    log_.Msg("init  opening digital or DMV-card line");
    const int dtidev = dt_open(dti.c_str(), 0);
    if (dtidev == -1) {
        log_.Msg(Fmt("dlgc  dt_open(%s) error %d", dti.c_str(), errno));
        return "dlgc  dt_open error";
    }
    log_.MsgLevel(10, dtidev, Fmt("dlgc  dt_open(%s) => %i", dti.c_str(), dtidev));
    CT_DEVINFO info{};
    if (dt_getctinfo(dtidev, &info) == -1)
        log_.Msg(Fmt("dlgc  dt_getctinfo(%i) error %li %s (%s)", dtidev, ATDV_LASTERR(dtidev), ATDV_ERRMSGP(dtidev),
                     dti.c_str()));
    else
        log_.MsgLevel(5, dtidev, DeviceInfoLine(dtidev, dti, info));
    std::string device;
    {
        std::lock_guard lock(record.mutex);
        record.ctDevInfo = info;
        record.strDisplayName =
            Fmt("Dialogic Digital %i %s %s", chain_.lineCount.load(), dti.c_str(), dxxx.c_str()).substr(0, 199);
    }
    if (info.ct_devfamily == CT_DFDM3 || ContainsNoCase(protocol, "pdk_")) {
        device = Fmt(":N_%s:P_%s:V_%s", dti.c_str(), protocol.c_str(), dxxx.c_str());
        record.iVoiceAttachedAtOpen.store(1);
    } else {
        device = Fmt(":N_%s:P_%s", dti.c_str(), protocol.c_str());
        record.iVoiceAttachedAtOpen.store(0);
    }
    if (dt_close(dtidev) == -1)
        log_.Msg(Fmt("ERROR dt_close error (%s)", dti.c_str()));
    else
        log_.MsgLevel(8, -1, Fmt("dlgc  dt_close ok (%s)", dti.c_str()));
    record.dtidev.store(0);
    record.iGc_OpenExCompleted.store(0);
    log_.MsgLevel(7, -1,
                  Fmt("gc    gc_OpenEx(%s, 0x%x) call (strDti=[%s])", device.c_str(), record.index, dti.c_str()));
    LINEDEV linedev = 0;
    if (gc_OpenEx(&linedev, device.c_str(), EV_SYNC, &record) != 0)
        return GcErrorText(log_, -1, Fmt("gc    gc_OpenEx(%s) error (opening digital line)", device.c_str()));
    record.linedev.store(static_cast<std::int32_t>(linedev));
    record.lHostLineId.store(static_cast<std::int32_t>(linedev));
    log_.MsgLevel(7, int(linedev),
                  Fmt("gc    gc_OpenEx(%s) completed ok (opening digital line), linedev=%li", device.c_str(), linedev));
    if (linedev == 0)
        log_.Msg(Fmt("ERROR gc_OpenEx(%s) returned linedev=0. Check DCM to confirm ISDN protocl has been selected on "
                     "this trunk.",
                     device.c_str()));
    record.iGc_OpenExCompleted.store(1);
    int network = -1;
    int voice = -1;
    // A handle Global Call does not give is logged with its error details and stays -1.
    const auto handle = [&](const char* name, int rc, int& value) {
        if (rc != 0) {
            log_.MsgLevel(7, int(linedev), Fmt("gc    %s => %i", name, rc));
            LogGcErrorInfo(log_, int(linedev));
            value = -1;
        } else {
            log_.MsgLevel(7, int(linedev), Fmt("gc    %s = %i", name, value));
        }
    };
    handle("gc_GetNetworkH", gc_GetNetworkH(linedev, &network), network);
    handle("gc_GetVoiceH", gc_GetVoiceH(linedev, &voice), voice);
    record.dev_GetNetworkH.store(network);
    record.dev_GetVoiceH.store(voice);
    record.dtidev.store(network);
    record.chdev.store(voice);
    if (voice < 0) {
        const int chdev = dx_open(dxxx.c_str(), 0);
        if (chdev == -1) {
            log_.Msg(Fmt("dlgc  dx_open(%s) error %i", dxxx.c_str(), dx_fileerrno()));
            return "dlgc  dx_open error";
        }
        log_.MsgLevel(10, chdev, Fmt("dlgc  dx_open(%s) => %i", dxxx.c_str(), chdev));
        record.chdev.store(chdev);
        record.dev_GetVoiceH.store(chdev);
    }
    log_.MsgLevel(7, int(linedev),
                  "gc    gc_SetAlarmNotifyAll call (ALARM_SOURCE_ID_NETWORK_ID, ALARM_NOTIFY) (digital line)");
    if (gc_SetAlarmNotifyAll(linedev, ALARM_SOURCE_ID_NETWORK_ID, ALARM_NOTIFY) != 0) {
        log_.Msg("gc    gc_SetAlarmNotifyAll error");
        return GcErrorText(log_, int(linedev), "gc    gc_SetAlarmNotifyAll error");
    }
    log_.MsgLevel(7, int(linedev), "gc    gc_SetAlarmNotifyAll ok (digital line)");
    record.lHostLineId.store(static_cast<std::int32_t>(linedev));
    if (ContainsNoCase(protocol, "ISDN")) {
        log_.MsgLevel(7, int(linedev), "init  we are opening an isdn line");
        log_.MsgLevel(7, int(linedev), "gc    gc_ResetLineDev call (opening digital line)");
        if (gc_ResetLineDev(linedev, EV_ASYNC) != 0) {
            log_.Msg("gc    gc_ResetLineDev error");
            return GcErrorText(log_, int(linedev), "gc    gc_ResetLineDev error");
        }
        log_.MsgLevel(7, int(linedev), "gc    gc_ResetLineDev ok (opening digital line)");
    } else {
        log_.MsgLevel(7, int(linedev), Fmt("init  we are opening a non-isdn digital line (%s)", protocol.c_str()));
        record.iVoiceAttachedAtOpen.store(0);
        record.iWaitCallArmed.store(0);
    }
    const std::string result = Fmt("%li", linedev);
    log_.MsgLevel(3, int(linedev), Fmt("init  LineOpenDialogic (digital) ok => [%s]", result.c_str()));
    return result;
}

std::string Lines::RoutePass() {
    log_.MsgLevel(7, -1, "init  attach and config voice resources.");
    // A line that failed to open is skipped, not the end of the pass: the
    // pass ends at the first free record, and names what it skipped or could
    // not route in its result.
    std::string notOpened, notRouted;
    auto summary = [&notOpened, &notRouted](std::string result) {
        if (!notOpened.empty()) result += (result.empty() ? "" : "; ") + ("ERROR lines not opened:" + notOpened);
        if (!notRouted.empty()) result += (result.empty() ? "" : "; ") + ("ERROR lines not routed:" + notRouted);
        return result;
    };
    for (std::size_t i = 0; i < chain_.Size(); ++i) {
        LineInfo* record = chain_.At(i);
        if (record->iRecordKind.load() == 1) continue; // a board's signalling channel has no voice
        const std::string dxxx = record->Dxxx();
        if (dxxx.empty()) return summary("");
        std::int32_t chdev = record->chdev.load();
        if (chdev <= 0) {
            log_.Msg(Fmt("init  route pass skips %s: the line is not open (chdev=%i)", dxxx.c_str(), chdev));
            notOpened += " " + dxxx;
            continue;
        }
        const std::string dti = record->Dti();
        log_.MsgLevel(7, chdev, Fmt("init  route %s to %s", dxxx.c_str(), dti.c_str()));
        std::string failure;
        if (ContainsNoCase(dti, "dti") && ContainsNoCase(dxxx, "dxxx")) {
            const std::string words = record->RouteToNetwork();
            if (ContainsNoCase(words, "oninit")) {
                log_.MsgLevel(7, chdev, "init  route voice to dti");
                failure = RouteResources(dti);
            } else {
                log_.MsgLevel(7, chdev,
                              Fmt("init  dxxx init type : digital - wrl as "
                                  "<hwconfig><resources><voice><routetonetwork>=[%s]",
                                  words.c_str()));
            }
        } else if (ContainsNoCase(dti, "dxxx")) {
            log_.MsgLevel(7, chdev, "init  dxxx init type : analog");
            failure = RouteResources(dxxx);
        } else {
            // The voice comes through Global Call.
            const std::int32_t linedev = record->linedev.load();
            log_.MsgLevel(7, chdev, "init  dxxx init type : gc");
            log_.MsgLevel(7, chdev, Fmt("gc    gc_GetVoiceH(0x%x, 0x%x) call", unsigned(linedev), unsigned(i)));
            int voice = -1;
            const int rc = gc_GetVoiceH(linedev, &voice);
            record->dev_GetVoiceH.store(voice);
            if (rc != 0)
                log_.MsgLevel(7, chdev, Fmt("gc    gc_GetVoiceH => %i", rc));
            else
                log_.MsgLevel(7, chdev, Fmt("gc    gc_GetVoiceH ok. chdev=%i", voice));
            if (voice > 0) {
                chdev = voice;
            } else {
                chdev = dx_open(dxxx.c_str(), 0);
                if (chdev == -1)
                    log_.Msg(Fmt("dlgc  dx_open(%s) error %i", dxxx.c_str(), dx_fileerrno()));
                else
                    log_.MsgLevel(10, chdev, Fmt("dlgc  dx_open(%s) => %i", dxxx.c_str(), chdev));
            }
            record->chdev.store(chdev);
            if (chdev <= 0) failure = "no voice channel";
        }
        if (!failure.empty()) notRouted += " " + dxxx;
        if (chdev <= 0) continue;
        log_.MsgLevel(5, chdev, "init  supplementary config start");
        if (const int rc = dx_setdigtyp(chdev, DM_DTMF); rc < 0)
            log_.Msg(Fmt("dlgc  dx_setdigtyp(%i) => %i", chdev, rc));
        if (const int rc = dx_clrdigbuf(chdev); rc < 0) log_.Msg(Fmt("dlgc  dx_clrdigbuf(%i) => %i", chdev, rc));
        if (const int rc = dx_adjsv(chdev, SV_VOLUMETBL, SV_ABSPOS, 2); rc < 0)
            log_.Msg(Fmt("dlgc  dx_adjsv(%i) => %i", chdev, rc));
    }
    return summary("hli == NULL __LINE__");
}

std::string Lines::SignalingPass(const std::string& protocol) {
    log_.Msg("init  open all signaling channels (and possibly start isdn_trace)");
    for (int b = 1; b <= chain_.dtiBoards.load(); ++b) {
        const std::string board = Fmt("dtiB%d", b);
        const std::string first = board + "T1";
        // The line device a D-channel trace goes on: none while the board has no record.
        std::int32_t traced = 0;
        if (LineInfo* line = chain_.FindLineStructByNetworkName(first); !line) {
            log_.Msg(Fmt("init  %s not opened as %s not used", board.c_str(), first.c_str()));
        } else if (std::string lineProtocol =
                       [line] {
                           std::lock_guard lock(line->mutex);
                           return line->strProtocol;
                       }();
                   !(lineProtocol.size() == 4 && ContainsNoCase(lineProtocol, "ISDN"))) {
            log_.Msg(
                Fmt("init  %s not opened as %s protocol is %s", board.c_str(), first.c_str(), lineProtocol.c_str()));
            traced = line->linedev.load();
        } else {
            log_.Msg(Fmt("init  opening %s to monitor D channel status", board.c_str()));
            // Each board's signalling channel takes a record of its own: the
            // record is marked taken before the next board looks for one.
            LineInfo* record = chain_.FindFreeLineStruct();
            if (!record) {
                log_.Msg("init  FindLineStruct_FirstFree error");
                return "hli == NULL __LINE__";
            }
            record->iRecordKind.store(1);
            record->iGc_OpenExCompleted.store(0);
            const std::string device = Fmt(":N_%s:P_%s", board.c_str(), protocol.c_str());
            log_.Msg(Fmt("gc    gc_OpenEx(%s, 0x%x) call (strDti=[%s])", device.c_str(), record->index, board.c_str()));
            LINEDEV linedev = 0;
            if (gc_OpenEx(&linedev, device.c_str(), EV_ASYNC, record) != 0) {
                record->iRecordKind.store(0); // nothing opened: the record is free again
                return GcErrorText(log_, -1, Fmt("gc    gc_OpenEx(%s) error", device.c_str()));
            }
            record->linedev.store(static_cast<std::int32_t>(linedev));
            record->lHostLineId.store(static_cast<std::int32_t>(linedev));
            log_.Msg(Fmt("gc    gc_OpenEx(%s) completed ok (opened signaling channel)", device.c_str()));
            traced = static_cast<std::int32_t>(linedev);
        }
        const std::string key = "isdn_trace_" + board;
        if (traced == 0 || !log_.TraceSelectHas(key)) continue;
        const std::time_t now = std::time(nullptr);
        std::tm t{};
        localtime_r(&now, &t);
        const std::string file = hvbase::JoinPath(
            hvbase::ProgramFolder(),
            Fmt("%s_%.2d%.2d_%.2d%.2d%.2d.log", key.c_str(), t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec));
        log_.Msg(Fmt("gc    gc_StartTrace(%i, %s) call", traced, file.c_str()));
        if (gc_StartTrace(traced, file.c_str()) != 0) {
            log_.Msg(Fmt("gc    gc_StartTrace(%i, %s) error", traced, file.c_str()));
            return GcErrorText(log_, -1, Fmt("gc    gc_StartTrace(%i, %s) error", traced, file.c_str()));
        }
        log_.Msg(Fmt("gc    gc_StartTrace(%i, %s) ok", traced, file.c_str()));
    }
    return "";
}

std::string Lines::LineCloseDialogic(std::int32_t lDevh, const std::string& strDxxx, const std::string& strDti,
                                     const std::string& strOptions, std::int32_t lOptions) {
    log_.MsgLevel(1, lDevh,
                  Fmt("ocxfn LineCloseDialogic(lDevh=%i, strDxxx=%s, strDti=%s, strOptions=%s, lOptions=%i)", lDevh,
                      strDxxx.c_str(), strDti.c_str(), strOptions.c_str(), lOptions));
    LineInfo* record = lDevh > 0 ? chain_.FindLineStruct(lDevh, "__FILE__, LineCloseDialogic(), __LINE__", &log_)
                                 : chain_.FindLineStructByVoiceName(strDxxx);
    if (!record) {
        log_.Msg("dlgc  FindLineStruct could not find hli");
        return "dlgc  FindLineStruct could not find hli";
    }
    const std::string dti = record->Dti();
    const std::int32_t chdev = record->chdev.load();
    if (!IsAnalogLine(*record)) {
        log_.Msg(Fmt("dlgc  dx_close(%i) call", chdev));
        if (std::string failed = CloseChannel(log_, chdev); !failed.empty()) return failed;
        record->chdev.store(-1);
        if (ContainsNoCase(dti, "dti")) {
            const std::int32_t linedev = record->linedev.load();
            log_.Msg(Fmt("gc    gc_Close(%i) call", linedev));
            if (gc_Close(linedev) == -1) {
                const std::string text = Fmt("gc    gc_Close(%i) error, dx_fileerrno=%i", linedev, dx_fileerrno());
                log_.Msg(text);
                return text;
            }
            record->linedev.store(-1);
            log_.Msg(Fmt("gc    gc_Close(%i) ok", linedev));
        }
        return "";
    }
    if (record->iInitialHookState.load() == 1) {
        log_.MsgLevel(10, chdev, Fmt("      dx_sethook(%i) call", chdev));
        if (dx_sethook(chdev, DX_OFFHOOK, EV_ASYNC) == -1)
            log_.Msg(Fmt("dlgc  dx_sethook(%i) error, dx_fileerrno=%i", chdev, dx_fileerrno()));
        else
            log_.Msg("dlgc  line was set to offhook (as it was when HV began)");
    }
    if (std::string failed = CloseChannel(log_, chdev); !failed.empty()) return failed;
    record->chdev.store(-1);
    return "";
}

} // namespace zktel
