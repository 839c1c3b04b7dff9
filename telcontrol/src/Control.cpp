#include "Control.h"

#include "CodeTables.h"
#include "LineConfig.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <ctime>
#include <exception>

#include <hvbase/Paths.h>

namespace zktel {

namespace {

bool SameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

const char* const kDashes = "------------------------------------------------------------------------------";

} // namespace

Control::Control() : timer_([this] { return OnTimer(); }) {
    aliveTestFile_ = hvbase::JoinPath(hvbase::ProgramFolder(), "1.wav");
    window_ = std::make_unique<EventWindow>(
        [this](std::uint32_t message, std::intptr_t w, std::intptr_t l) { OnWindowMessage(message, w, l); });
    log_.StartSaver();
    log_.ReadTraceSelect();
}

Control::~Control() {
    // A host that did not call Shutdown: no thread may outlive the records or the window.
    timer_.Stop();
    StopEventThread();
    StopConvertWorker();
    log_.StopSaver();
    FreeRecords();
    window_.reset();
}

void Control::FreeRecords() {
    // The board reads a play's buffer and writes a recording's file until the
    // channel stops: what still runs is stopped before the records go.
    for (std::size_t i = 0; i < chain_.Size(); ++i) {
        LineInfo* record = chain_.At(i);
        const std::int32_t chdev = record->chdev.load();
        bool running = record->dwRecId.load() != 0;
        {
            std::lock_guard lock(record->mutex);
            running = running || record->playBuffer != nullptr;
        }
        if (running && chdev > 0) dx_stopch(chdev, EV_ASYNC);
    }
    chain_.Free();
}

void Control::SetListener(DzkTelEvents* listener) { listener_ = listener; }

// ------------------------------------------------------------------ events

void Control::PostWindow(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) {
    if (window_) window_->Post(message, wParam, lParam);
}

void Control::PostLineEventMessage(std::int16_t lineId, std::int32_t device, std::uint32_t message, std::int32_t code,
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

void Control::OnWindowMessage(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) {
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
    case WM_FIRE_RECEND: DoFireRecEnd(wParam, lParam); break;
    case WM_FIRE_CONVERTWAVVOXFINISHED: DoFireConvertWavVoxFinished(wParam, lParam); break;
    case WM_FIRE_TIMER_RINGGOESAWAY: OnFireTimerRingGoesAway(wParam, lParam); break;
    case WM_FIRE_CALLERIDARRIVED: OnFireCallerIdArrived(wParam, lParam); break;
    default: log_.MsgLevel(1, -1, Fmt("ERROR window message 0x%x has no handler", unsigned(message))); break;
    }
}

void Control::DoFireLineEvent(std::uint32_t index) {
    const LineEventInfo* shadow = ring_.Take(index);
    if (!shadow) {
        log_.MsgLevel(8, -1, Fmt("te    slot %u was already fired", index));
        return;
    }
    const LineEventInfo e = *shadow;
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

void Control::DoFireDialogic(std::uint32_t index) {
    const LineEventInfo* shadow = ring_.Take(index);
    if (!shadow) {
        log_.MsgLevel(8, -1, Fmt("ocxev slot %u was already fired", index));
        return;
    }
    const LineEventInfo e = *shadow;
    log_.MsgLevel(2, e.lineId,
                  Fmt("ocxev DoFireDialogic(dwIdx=%u, %i, %i, [%s], %i, %i, %i, [%s], [%s], [%s])  (dwIdx=%u)", index,
                      e.lineId, e.code, e.strEvent, e.lParam1, e.lParam2, e.lParam3, e.strParam1, e.strParam2,
                      e.strParam3, index));
    if (listener_)
        listener_->DialogicEvent(e.lineId, e.code, e.strEvent, e.lParam1, e.lParam2, e.lParam3, e.strParam1,
                                 e.strParam2, e.strParam3);
    log_.MsgLevel(2, e.lineId, "ocxev DoFireDialogic completed");
}

void Control::OnFireTimerRingGoesAway(std::intptr_t chdev, std::intptr_t recordIndex) {
    LineInfo* record = chain_.At(static_cast<std::size_t>(recordIndex));
    if (!record) return;
    log_.MsgLevel(8, record->linedev.load(), Fmt("ev    OnFireTimer_RingGoesAway (hli=0x%x)", int(recordIndex)));
    record->lRingCount.store(0);
    record->iCallDirection.store(kNoCall);
    PostLineEventMessage(static_cast<std::int16_t>(chdev), static_cast<std::int32_t>(chdev), WM_FIRE_LINEEVENT,
                         LINE_CALLSTATE, "LINE_CALLSTATE-LINECALLSTATE_IDLE", 1, 0, 0, "", "", "");
}

void Control::OnFireCallerIdArrived(std::intptr_t chdev, std::intptr_t recordIndex) {
    (void)chdev;
    LineInfo* record = chain_.At(static_cast<std::size_t>(recordIndex));
    if (!record) return;
    std::string number, name, dialled;
    {
        std::lock_guard lock(record->mutex);
        number = record->strCallerID;
        name = record->strName;
        dialled = record->strDialed;
    }
    const auto line = static_cast<std::int16_t>(record->linedev.load());
    log_.MsgLevel(8, line,
                  Fmt("ev    OnFireCallerIdArrived (hli=0x%x) (%s,%s,%s)", int(recordIndex), number.c_str(),
                      name.c_str(), dialled.c_str()));
    if (listener_) listener_->LevCallerId(line, 0, number, name, dialled);
}

// ------------------------------------------------------------------ timer

bool Control::OnTimer() {
    for (std::size_t i = 0; i < chain_.Size(); ++i) {
        LineInfo* record = chain_.At(i);
        if (CountDown(record->lTimer_RingsGoAway)) {
            log_.MsgLevel(4, record->chdev.load(),
                          Fmt("      lTimer_RingsGoAway=0 => WM_FIRE_TIMER_RINGGOESAWAY (hli=0x%x)", int(i)));
            PostWindow(WM_FIRE_TIMER_RINGGOESAWAY, record->chdev.load(), static_cast<std::intptr_t>(i));
        }
        if (CountDown(record->lTimer_RingsIgnore_InGuardTimeAfterHangup))
            log_.MsgLevel(4, record->chdev.load(), "      lTimer_RingsIgnore_InGuardTimeAfterHangup=0");
    }
    if (CountDown(aliveCountdown_)) {
        const std::string file = AliveTestFile();
        log_.Msg(Fmt("alive ConvertWav2Vox(hLine=%i, lTaskID=%i, strWavFilesIn=%s, strConvertOptions=%s, lParam1=%i, "
                     "lParam2=%i, strParam1=%s, strParam2=%s)",
                     -1, 0, file.c_str(), "", 1, 0, "", ""));
        ConvertWav2Vox(-1, 0, file, "", 1, 0, "", "");
        aliveCountdown_.store(aliveInterval_.load());
    }
    return true;
}

std::string Control::AliveTestFile() const {
    std::lock_guard lock(settingsMutex_);
    return aliveTestFile_;
}

std::string Control::HvIniFilename() const {
    std::lock_guard lock(settingsMutex_);
    return hvIniFilename_;
}

// ------------------------------------------------------------ event thread

void Control::StartEventThread() {
    if (eventThread_.joinable()) return;
    stopEvents_.store(false);
    eventThread_ = std::thread([this] { EventThreadLoop(); });
}

void Control::StopEventThread() {
    if (!eventThread_.joinable()) return;
    stopEvents_.store(true);
    eventThread_.join();
}

// The loop of the event thread, the dispatcher and the Global Call error lines: EventDispatch.cpp, GcTrace.cpp.

// ------------------------------------------------------- start and settings

std::string Control::InitHardware(std::int32_t, std::int32_t, std::int32_t, const std::string& sParam1,
                                  const std::string& sParam2, const std::string& sParam3) {
    (void)sParam2;
    (void)sParam3;
    log_.Msg(kDashes);
    log_.Msg(Fmt("zkTel v%s, %s %s %s", kVersion, __DATE__, __TIME__, "[For Dialogic]"));
    {
        const auto now = std::chrono::system_clock::now();
        const std::time_t secs = std::chrono::system_clock::to_time_t(now);
        std::tm t{};
        localtime_r(&secs, &t);
        const int ms = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
        log_.Msg(Fmt("Initialise at %02d%02d %02d%02d%02d.%03d", t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                     ms));
    }
    log_.Msg(kDashes);
    int voice = 0;
    int dti = 0;
    sr_getboardcnt(DEV_CLASS_VOICE, &voice);
    sr_getboardcnt(DEV_CLASS_DTI, &dti);
    chain_.voiceBoards.store(voice);
    chain_.dtiBoards.store(dti);
    log_.Msg(Fmt("dlgc  Dialogic boards present: dti:%i, dxxx:%i", dti, voice));
    // The records exist before the timer walks them (building them later is a no-op).
    chain_.Alloc();
    int timerError = 0;
    timer_.Start(10, timerError, 1);
    if (timerError != 0) log_.Msg(Fmt("ERROR periodic timer not started, error %i", timerError));
    StartConvertWorker();
    hardwareStarted_ = true;
    return AppInitDialogic(sParam1);
}

std::string Control::AppInitDialogic(const std::string& boardConfigFile) {
    chain_.Alloc();
    log_.Msg("fn    AppInit_Dialogic");
    auto fail = [this](const std::string& text) {
        log_.Msg(text);
        return text;
    };
    log_.MsgLevel(3, -1, "init  test NETWORK devices (1st channel on each board)");
    for (int b = 1; b <= chain_.dtiBoards.load(); ++b) {
        const std::string board = Fmt("dtiB%d", b);
        const int bdev = dt_open(board.c_str(), 0);
        if (bdev < 0) return fail(Fmt("dlgc  dt_open(%s) error %i", board.c_str(), errno));
        log_.MsgLevel(10, bdev, Fmt("dlgc  dt_open(%s) => %i", board.c_str(), bdev));
        const std::string channel = board + "T1";
        const int cdev = dt_open(channel.c_str(), 0);
        if (cdev < 0) return fail(Fmt("dlgc  dt_open(%s) error", channel.c_str()));
        log_.MsgLevel(10, cdev, Fmt("dlgc  dt_open(%s) => %i", channel.c_str(), cdev));
        CT_DEVINFO info{};
        if (dt_getctinfo(cdev, &info) == -1)
            return fail(Fmt("dlgc  dt_getctinfo(%i) error %li %s (%s)", cdev, ATDV_LASTERR(cdev), ATDV_ERRMSGP(cdev),
                            channel.c_str()));
        log_.MsgLevel(10, cdev, Fmt("dlgc  dt_getctinfo(%i[%s]) ok ", cdev, channel.c_str()));
        log_.Msg(Fmt("      %s id=0x%x, family=%d(%s) devmode=%d, network=%d, bus=%d, encode=%d", ATDV_NAMEP(cdev),
                     unsigned(info.ct_prodid), info.ct_devfamily, CtDevFamilyName(info.ct_devfamily), info.ct_devmode,
                     info.ct_nettype, info.ct_busmode, info.ct_busencoding));
        if (dt_close(cdev) == -1) return fail(Fmt("dlgc  dt_close(%i) error (channel %s)", cdev, channel.c_str()));
        log_.MsgLevel(10, cdev, Fmt("dlgc  dt_close(%i) ok (channel %s)", cdev, channel.c_str()));
        if (dt_close(bdev) == -1) return fail(Fmt("dlgc  dt_close(%i) error (board %s)", bdev, board.c_str()));
        log_.MsgLevel(10, bdev, Fmt("dlgc  dt_close(%i) ok (board %s)", bdev, board.c_str()));
    }
    if (std::string failed = TestVoiceBoards(boardConfigFile); !failed.empty()) return failed;
    log_.Msg("init  enable event processing ");
    try {
        StartEventThread();
    } catch (const std::system_error&) {
        return "CreateThread(CtEventPollingThread) failed";
    }
    log_.Msg("gc    gc_start call");
    const int rc = gc_Start(nullptr);
    if (rc == 0) return "";
    log_.Msg(Fmt("ERROR gc_start => err[%i]", rc));
    log_.Msg("ERROR ***** DIALOGIC GLOBAL CALL IS REQUIRED BY HALVERN *****");
    log_.Msg("ERROR ***** DIALOGIC GLOBAL CALL MUST BE INSTALLED *****");
    LogGcError(-1, "ERROR ***** DIALOGIC GLOBAL CALL MUST BE INSTALLED *****");
    return "gc_start failed";
}

std::int32_t Control::Shutdown() {
    log_.Msg("ocxfn Shutdown()");
    timer_.Stop();
    return AppCleanup();
}

std::int32_t Control::AppCleanup() {
    log_.Msg("init  AppCleanup: stopping all channels.");
    for (std::size_t i = 0; i < chain_.Size(); ++i) {
        LineInfo* record = chain_.At(i);
        if (record->iRecordKind.load() == 1) {
            if (log_.TraceSelectHas("isdn_trace")) gc_StopTrace(record->linedev.load());
            const std::int32_t linedev = record->linedev.exchange(0);
            if (linedev > 0) {
                log_.Msg(Fmt("gc    gc_Close(%i) call (signaling)", linedev));
                gc_Close(linedev);
            }
            continue;
        }
        if (record->Dxxx().empty()) continue;
        const std::int32_t linedev = record->linedev.load();
        const std::int32_t chdev = record->chdev.exchange(-1);
        if (linedev > 0 && linedev != chdev)
            gc_Close(linedev);
        else if (chdev > 0)
            dx_close(chdev);
    }
    std::int32_t result = 0;
    if (hardwareStarted_ && gc_Stop() != 0) {
        LogGcError(-1, "gc    gc_Stop");
        result = -1;
    }
    log_.Msg("init  AppCleanup : stopping helper threads");
    // Every thread that touches the records ends before they are freed, whatever gc_Stop answered.
    StopEventThread();
    StopConvertWorker();
    log_.StopSaver();
    FreeRecords();
    hardwareStarted_ = false;
    log_.Msg("init  AppCleanup : completed.");
    return result;
}

std::string Control::SetParam(std::int32_t hLine, const std::string& sParamName, const std::string& sParamValue,
                              std::int32_t lParamValue) {
    log_.MsgLevel(3, hLine,
                  Fmt("ocxfn SetParam(%i,%s,%s,%i)", hLine, sParamName.c_str(), sParamValue.c_str(), lParamValue));
    std::string result = "ParamNotFound";
    if (SameNoCase(sParamName, "HvIniFilename")) {
        log_.Msg("      SetParam HvIniFilename");
        std::lock_guard lock(settingsMutex_);
        hvIniFilename_ = sParamValue.substr(0, 999);
        result = "";
    }
    LineInfo* record = nullptr;
    if (hLine > 0) {
        record = chain_.FindLineStruct(hLine, "SetParam", &log_);
        if (!record) {
            result = Fmt("      SetParam unable to find hli for hLine=%i", hLine);
            log_.Msg(result);
            return result;
        }
    }
    if (SameNoCase(sParamName, "AliveTest_WavToVox_Filename")) {
        log_.Msg("      SetParam AliveTest_WavToVox_Filename");
        std::lock_guard lock(settingsMutex_);
        aliveTestFile_ = sParamValue.substr(0, 999);
        result = "";
    } else if (SameNoCase(sParamName, "AliveTest_WavToVox_Interval")) {
        log_.Msg("      SetParam AliveTest_WavToVox_Interval");
        aliveInterval_.store(lParamValue);
        if (lParamValue > 0) aliveCountdown_.store(lParamValue);
        result = "";
    } else if (SameNoCase(sParamName, "ConfigLine_Filename")) {
        if (record) {
            log_.Msg("      SetParam ConfigLine_Filename begin");
            if (!FitsField(sParamValue, kPathField)) {
                result = Fmt("ERROR SetParam ConfigLine_Filename longer than %zu characters", kPathField - 1);
                log_.Msg(result);
                return result;
            }
            {
                std::lock_guard lock(record->mutex);
                record->strConfigLineFilename = sParamValue;
            }
            DlgcVoice_SetConfig_AwaitCall(*this, *record);
            result = "";
            log_.Msg("      SetParam ConfigLine_Filename end");
        } else {
            result = Fmt("      SetParam unable to find hli for hLine=%i", hLine);
            log_.Msg(result);
        }
    }
    return result;
}

std::int32_t Control::GetLineCount() {
    const std::int32_t count = chain_.lineCount.load();
    log_.Msg(Fmt("ocxfn GetLineCount() => %i", count));
    return count;
}

std::string Control::LogLevels(std::int32_t lLogLevel, const std::string& sLogPath, const std::string& sLogFnameSuffix,
                               std::int32_t lParam1, const std::string& sParam1) {
    log_.SetLevels(lLogLevel, sLogPath.substr(0, 511), sLogFnameSuffix.substr(0, 511), lParam1, sParam1);
    return "";
}

// ------------------------------------------------------ simple line methods

std::int32_t Control::LineOpen(std::int16_t) { return -10; }

std::string Control::GetLineName(std::int16_t sLineId) {
    if (sLineId >= 0) log_.MsgLevel(3, sLineId, Fmt("ocxfn GetLineName(sLineId=%i)", sLineId));
    LineInfo* record = chain_.FindLineStruct(sLineId, "GetLineName", &log_);
    if (!record) return "Error getting device name";
    std::lock_guard lock(record->mutex);
    return record->strDisplayName;
}

// The volume stubs look the line up (a miss is logged) and change nothing.
std::int32_t Control::VolOutSet(std::int16_t sLineId, std::int32_t) {
    chain_.FindLineStruct(sLineId, "", &log_);
    return -1;
}
std::int32_t Control::VolOutGet(std::int16_t sLineId) {
    chain_.FindLineStruct(sLineId, "", &log_);
    return -1;
}
std::int32_t Control::VolInGet(std::int16_t) { return 0; }
std::int32_t Control::VolInSet(std::int16_t, std::int32_t) { return 0; }

std::int32_t Control::LineClose(std::int16_t sLineId) {
    log_.MsgLevel(1, sLineId, Fmt("ocxfn LineClose(sLineId:%i)", sLineId));
    LineInfo* record = chain_.FindLineStruct(sLineId, "LineClose", &log_);
    if (!record) return -1;
    CloseVoice(*record, log_);
    return 0;
}

std::int32_t Control::GetLineHandle(std::int16_t sLineId) {
    LineInfo* record = chain_.FindLineStruct(sLineId, "GetLineHandle", &log_);
    if (!record) return -1;
    const std::int32_t linedev = record->linedev.load();
    log_.MsgLevel(1, sLineId, Fmt("ocxfn GetLineHandle(LineId=%i) => %i", sLineId, linedev));
    return linedev;
}

std::int32_t Control::InitialiseStructOnly(std::int32_t lNbrLines) {
    chain_.lineCount.store(lNbrLines);
    return 0;
}

std::int32_t Control::ShutdownStructOnly() {
    // The timer and the event thread walk the records: they stop first.
    timer_.Stop();
    StopEventThread();
    StopConvertWorker();
    FreeRecords();
    return 0;
}

std::string Control::GetProviderInfo(std::int16_t sLineId) {
    log_.Msg(Fmt("ocxfn GetProviderInfo(sLineId=%i)", sLineId));
    return "DialogicGC";
}
std::string Control::ApiMode(std::int32_t, const std::string&) { return "DialogicGC"; }

std::string Control::RingsBeforeAnswer(std::int32_t lLineId, std::int32_t lRings, std::int32_t, const std::string&) {
    LineInfo* record = chain_.FindLineStruct(lLineId, "RingsBeforeAnswer", &log_);
    if (!record) return "Could not find Line Struct";
    record->lRingsBeforeAnswer.store(lRings);
    return "";
}

} // namespace zktel
