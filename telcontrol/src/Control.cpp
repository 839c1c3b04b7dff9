/*
 * Starts and stops the telephony stack and forwards the host's line, play, record and dial
 * requests to the parts that carry them out. InitHardware builds the line records, then starts the
 * timer, the conversion worker, the event thread and Global Call in that order; Shutdown ends the
 * timer first and frees the records last. The records in chain_ are shared by the host's thread,
 * the timer and the event thread, so they may go only once those threads have ended. Two file
 * names set through SetParam are shared as well and sit behind settingsMutex_. Background threads
 * reach the host by posting to pump_.
 */
#include "Control.h"

#include <chrono>
#include <ctime>
#include <exception>

#include <hvbase/Paths.h>
#include <hvbase/RealTime.h>
#include <hvwin/Profile.h>

#include "BoardCall.h"
#include "CodeTables.h"
#include "ConfigWords.h"
#include "LineConfig.h"

namespace zktel {

namespace {

// Rules off the version banner in the log, above and below.
const char* const kDashes = "------------------------------------------------------------------------------";

} // namespace

// The line timers count the boards' time: a switch's own clock where it keeps one.
Control::Control() : timer_([this] { return OnTimer(); }, PeriodicTimer::Clock::Boards) {
    // Default input of the alive test until SetParam names another file. Nothing is converted yet:
    // aliveCountdown_ starts at 0 and is first armed by SetParam.
    aliveTestFile_ = hvbase::JoinPath(hvbase::ProgramFolder(), "1.wav");
    // The pump hands back the messages it does not handle itself, here the ends of recordings and
    // conversions. The lambda keeps this, so the pump must not deliver after the control is gone.
    pump_.SetOtherMessages(
        [this](std::uint32_t message, std::intptr_t w, std::intptr_t l) { OnOtherMessage(message, w, l); });
    log_.StartSaver();
    log_.ReadTraceSelect();
}

// Works with or without an earlier Shutdown: a thread already joined is skipped. The timer goes
// first because its tick posts to the pump and starts conversions, and the pump closes last, when
// the threads that post to it have ended.
Control::~Control() {
    // A host that did not call Shutdown: no thread may outlive the records or the window.
    timer_.Stop();
    StopEventThread();
    StopConvertWorker();
    log_.StopSaver();
    FreeRecords();
    pump_.Close();
}

// Callers must have stopped the timer and the event thread, which use the records. After
// AppCleanup the voice channels it closed have chdev -1 and are passed over here; the stop matters
// on the paths that close no devices, ShutdownStructOnly and a destructor without Shutdown.
void Control::FreeRecords() {
    // The board reads a play's buffer and writes a recording's file until the
    // channel stops: what still runs is stopped before the records go.
    for (std::size_t i = 0; i < chain_.Size(); ++i) {
        LineInfo* record = chain_.At(i);
        const std::int32_t chdev = record->chdev.load();
        // A recording shows as a nonzero dwRecId, a play as a buffer still held. Either one is
        // enough to stop the channel.
        bool running = record->dwRecId.load() != 0;
        {
            // The buffer pointer is read under the record's mutex, and the block ends before
            // dx_stopch so the board call does not run with the lock held.
            std::lock_guard lock(record->mutex);
            running = running || record->playBuffer != nullptr;
        }
        if (running && chdev > 0) dx_stopch(chdev, EV_ASYNC);
    }
    chain_.Free();
}

void Control::SetListener(DzkTelEvents* listener) { pump_.SetListener(listener); }

// ------------------------------------------------------------------ events

void Control::OnOtherMessage(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) {
    // Both parameters pass through untouched; their meaning belongs to the handler. An unknown
    // message is logged and dropped.
    switch (message) {
    case WM_FIRE_RECEND: DoFireRecEnd(wParam, lParam); break;
    case WM_FIRE_CONVERTWAVVOXFINISHED: DoFireConvertWavVoxFinished(wParam, lParam); break;
    default: log_.MsgLevel(1, -1, Fmt("ERROR window message 0x%x has no handler", unsigned(message))); break;
    }
}

// ------------------------------------------------------------------ timer

bool Control::OnTimer() {
    for (std::size_t i = 0; i < chain_.Size(); ++i) {
        LineInfo* record = chain_.At(i);
        if (CountDown(record->lTimer_RingsGoAway)) {
            log_.MsgLevel(4, record->chdev.load(),
                          Fmt("      lTimer_RingsGoAway=0 => WM_FIRE_TIMER_RINGGOESAWAY (hli=0x%x)", int(i)));
            // The host must not be called from this thread, so the event is posted: the channel
            // handle goes as the first parameter, the index of the record in the chain as the
            // second.
            pump_.PostWindow(WM_FIRE_TIMER_RINGGOESAWAY, record->chdev.load(), static_cast<std::intptr_t>(i));
        }
        if (CountDown(record->lTimer_RingsIgnore_InGuardTimeAfterHangup))
            log_.MsgLevel(4, record->chdev.load(), "      lTimer_RingsIgnore_InGuardTimeAfterHangup=0");
    }
    // The countdown is in ticks, not seconds: an interval of 6000 at 10 ms a tick gives one test
    // conversion a minute.
    if (CountDown(aliveCountdown_)) {
        // Takes a copy, so settingsMutex_ is free again before the conversion is requested.
        const std::string file = AliveTestFile();
        log_.Msg(Fmt("alive ConvertWav2Vox(hLine=%i, lTaskID=%i, strWavFilesIn=%s, strConvertOptions=%s, lParam1=%i, "
                     "lParam2=%i, strParam1=%s, strParam2=%s)",
                     -1, 0, file.c_str(), "", 1, 0, "", ""));
        // The line is -1 because the test belongs to no line.
        ConvertWav2Vox(-1, 0, file, "", 1, 0, "", "");
        // Rearms from the interval as it is now, so a change made by SetParam during the countdown
        // counts from here on. An interval of 0 puts back the value the countdown had before any
        // test was set.
        aliveCountdown_.store(aliveInterval_.load());
    }
    return true;
}

// Returns a copy made under the lock: the timer reads the name while the host's thread may be
// replacing it in SetParam.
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
    // A thread that has ended but was not joined is still joinable, so a restart needs
    // StopEventThread first.
    if (eventThread_.joinable()) return;
    // Both flags are reset before the thread exists. Reset later, the new loop could see the stop
    // request of the previous run, or EventThreadRealTime could take the previous run's start for
    // this one.
    stopEvents_.store(false);
    eventThreadStarted_.store(false);
    eventThread_ = std::thread([this] { EventThreadLoop(); });
}

bool Control::EventThreadRealTimeWanted() {
    const std::string ini = hvbase::ResolveCase(hvbase::JoinPath(hvbase::ProgramFolder(), "HV.INI"));
    // The default of 1 means a missing file, section or key asks for real time; only a value that
    // reads as 0 turns it off.
    return hvwin::GetPrivateProfileInt("zkTel", "RealTimePriority", 1, ini) != 0;
}

// Waits until the thread reports that it has set its scheduling class; asking sooner could give
// the class it was created with. Without a thread to wait for, the loop ends at once.
bool Control::EventThreadRealTime() {
    while (eventThread_.joinable() && !eventThreadStarted_.load()) std::this_thread::yield();
    return hvbase::RunsInRealTime(eventThread_);
}

// Raises the flag, then blocks until the loop has seen it and returned. It must not be called on
// the event thread itself, since a thread cannot join itself. A second call finds nothing joinable
// and returns.
void Control::StopEventThread() {
    if (!eventThread_.joinable()) return;
    stopEvents_.store(true);
    eventThread_.join();
}

// The loop of the event thread and the dispatcher: EventDispatch.cpp.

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
        // The remainder keeps the part below one second: a count ending in 5042 ms gives 42,
        // printed as 042.
        const int ms = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
        // tm_mon counts from 0, hence the + 1: March is stored as 2 and printed as 03.
        log_.Msg(Fmt("Initialise at %02d%02d %02d%02d%02d.%03d", t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                     ms));
    }
    log_.Msg(kDashes);
    int voice = 0;
    int dti = 0;
    sr_getboardcnt(DEV_CLASS_VOICE, &voice);
    sr_getboardcnt(DEV_CLASS_DTI, &dti);
    // Kept in the chain for later steps; AppInitDialogic takes the number of network boards to
    // probe from here.
    chain_.voiceBoards.store(voice);
    chain_.dtiBoards.store(dti);
    log_.Msg(Fmt("dlgc  Dialogic boards present: dti:%i, dxxx:%i", dti, voice));
    // The records exist before the timer walks them (building them later is a no-op).
    chain_.Alloc();
    // What a run that died while recording left: its raw files go before any line records again.
    const std::string temp = hvbase::TempFolder();
    // The journal file lives in this folder, so the folder is made before the sweep looks there.
    hvbase::EnsureFolder(temp);
    journal_.Sweep(log_, RecordingJournal::FileIn(temp));
    int timerError = 0;
    // The period is 10 ms. A timer that fails to start is logged and start-up goes on; the error
    // does not reach the host through the return value.
    timer_.Start(10, timerError, 1);
    if (timerError != 0) log_.Msg(Fmt("ERROR periodic timer not started, error %i", timerError));
    StartConvertWorker();
    // Set before AppInitDialogic answers, so Shutdown also calls gc_Stop after a start-up that
    // failed part of the way.
    hardwareStarted_ = true;
    return AppInitDialogic(sParam1);
}

// Probes the network boards, starts the voice boards, then the event thread, then Global Call. The
// first failure ends the sequence and its text is returned; an empty string means all steps
// passed.
std::string Control::AppInitDialogic(const std::string& boardConfigFile) {
    chain_.Alloc();
    log_.Msg("fn    AppInit_Dialogic");
    // Logs and returns the same text, so the log and the host see the same wording.
    auto fail = [this](const std::string& text) {
        log_.Msg(text);
        return text;
    };
    log_.MsgLevel(3, -1, "init  test NETWORK devices (1st channel on each board)");
    // Boards are numbered from 1. With two boards the loop opens dtiB1 and dtiB1T1, then dtiB2 and
    // dtiB2T1.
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
        // The probe keeps no handle: the channel is closed first, then its board, and the lines
        // open their own devices later.
        if (dt_close(cdev) == -1) return fail(Fmt("dlgc  dt_close(%i) error (channel %s)", cdev, channel.c_str()));
        log_.MsgLevel(10, cdev, Fmt("dlgc  dt_close(%i) ok (channel %s)", cdev, channel.c_str()));
        if (dt_close(bdev) == -1) return fail(Fmt("dlgc  dt_close(%i) error (board %s)", bdev, board.c_str()));
        log_.MsgLevel(10, bdev, Fmt("dlgc  dt_close(%i) ok (board %s)", bdev, board.c_str()));
    }
    if (std::string failed = TestVoiceBoards(boardConfigFile); !failed.empty()) return failed;
    log_.Msg("init  enable event processing ");
    try {
        // The thread that reads board events runs before gc_Start is called, so a reader is in
        // place for the events that follow.
        StartEventThread();
    } catch (const std::system_error&) {
        // std::thread reports a failed start by throwing; the host expects a text, so the
        // exception is turned into one here.
        return "CreateThread(CtEventPollingThread) failed";
    }
    log_.Msg("gc    gc_start call");
    const int rc = gc_Start(nullptr);
    if (rc == 0) return "";
    log_.Msg(Fmt("ERROR gc_start => err[%i]", rc));
    log_.Msg("ERROR ***** DIALOGIC GLOBAL CALL IS REQUIRED BY HALVERN *****");
    log_.Msg("ERROR ***** DIALOGIC GLOBAL CALL MUST BE INSTALLED *****");
    LogGcError(log_, -1, "ERROR ***** DIALOGIC GLOBAL CALL MUST BE INSTALLED *****");
    // The timer, the conversion worker and the event thread are running by now and stay so after
    // this failure, until Shutdown or the destructor ends them.
    return "gc_start failed";
}

std::int32_t Control::Shutdown() {
    log_.Msg("ocxfn Shutdown()");
    // Comes before the cleanup so that no tick walks the records or starts an alive test while
    // lines are being closed.
    timer_.Stop();
    return AppCleanup();
}

// Closes the devices, stops Global Call, ends the threads and frees the records. Only a failed
// gc_Stop makes the result -1; failures while closing single lines do not change it.
std::int32_t Control::AppCleanup() {
    log_.Msg("init  AppCleanup: stopping all channels.");
    for (std::size_t i = 0; i < chain_.Size(); ++i) {
        LineInfo* record = chain_.At(i);
        // Kind 1 marks a D channel opened for its signalling. It has a trace to stop and is closed
        // in its own way.
        if (record->iRecordKind.load() == 1) {
            CloseSignalingChannel(*record);
            continue;
        }
        // A record with no voice device name has nothing to close here.
        if (record->Dxxx().empty()) continue;
        const std::int32_t linedev = record->linedev.load();
        // The exchange takes the handle out of the record, so FreeRecords does not send a stop to
        // a channel that is already closed.
        const std::int32_t chdev = record->chdev.exchange(-1);
        // A line device of its own means a Global Call line. With linedev 7 and chdev 5,
        // gc_Close(7) is called; with both at 5, or linedev 0 and chdev 5, dx_close(5) is. If
        // neither is positive, nothing is.
        if (linedev > 0 && linedev != chdev)
            gc_Close(linedev);
        else if (chdev > 0)
            dx_close(chdev);
    }
    std::int32_t result = 0;
    // Skipped when InitHardware never ran. A failure is remembered for the return value but does
    // not end the cleanup.
    if (hardwareStarted_ && gc_Stop() != 0) {
        LogGcError(log_, -1, "gc    gc_Stop");
        result = -1;
    }
    log_.Msg("init  AppCleanup : stopping helper threads");
    // Every thread that touches the records ends before they are freed, whatever gc_Stop answered.
    StopEventThread();
    StopConvertWorker();
    log_.StopSaver();
    FreeRecords();
    // A second Shutdown therefore does not call gc_Stop again.
    hardwareStarted_ = false;
    log_.Msg("init  AppCleanup : completed.");
    return result;
}

// A D channel opened to watch the signalling: its trace stops, its line device closes.
void Control::CloseSignalingChannel(LineInfo& record) {
    // Takes the handle and leaves 0, so another reader of the record no longer finds the device
    // that is about to close.
    const std::int32_t linedev = record.linedev.exchange(0);
    // The trace is stopped only if the trace selection asked for it, and before gc_Close, while
    // the line device is still open.
    if (log_.TraceSelectHas("isdn_trace")) {
        if (gc_StopTrace(linedev) == 0) {
            log_.Msg(Fmt("gc    gc_StopTrace(%i) ok", linedev));
        } else {
            log_.Msg(Fmt("gc    gc_StopTrace(%i) error", linedev));
            LogGcError(log_, linedev, Fmt("gc    gc_StopTrace(%i) error", linedev));
        }
    }
    if (linedev <= 0) {
        log_.Msg(Fmt("gc    not calling gc_Close for %s as hli->linedev=%i", record.Dti().c_str(), linedev));
        return;
    }
    log_.Msg(Fmt("gc    gc_Close(%i) call (signaling)", linedev));
    if (gc_Close(linedev) == 0)
        log_.Msg(Fmt("gc    gc_Close(%i) ok (signaling)", linedev));
    else
        LogGcError(log_, linedev, Fmt("gc    gc_Close(%i) error (signaling)", linedev));
}

// Names are compared without regard to case. The answer is an empty string on success,
// "ParamNotFound" for an unknown name, or an error text.
std::string Control::SetParam(std::int32_t hLine, const std::string& sParamName, const std::string& sParamValue,
                              std::int32_t lParamValue) {
    log_.MsgLevel(3, hLine,
                  Fmt("ocxfn SetParam(%i,%s,%s,%i)", hLine, sParamName.c_str(), sParamValue.c_str(), lParamValue));
    std::string result = "ParamNotFound";
    if (SameWordNoCase(sParamName, "HvIniFilename")) {
        log_.Msg("      SetParam HvIniFilename");
        std::lock_guard lock(settingsMutex_);
        // Cut to 999 characters, unlike ConfigLine_Filename below, which is refused when too long.
        hvIniFilename_ = sParamValue.substr(0, 999);
        result = "";
    }
    LineInfo* record = nullptr;
    // A line of 0 or less means a setting of the whole control and leaves record null. A positive
    // line without a record ends the call with an error, whatever the parameter name; an
    // HvIniFilename stored above stays stored.
    if (hLine > 0) {
        record = chain_.FindLineStruct(hLine, "SetParam", &log_);
        if (!record) {
            result = Fmt("      SetParam unable to find hli for hLine=%i", hLine);
            log_.Msg(result);
            return result;
        }
    }
    if (SameWordNoCase(sParamName, "AliveTest_WavToVox_Filename")) {
        log_.Msg("      SetParam AliveTest_WavToVox_Filename");
        std::lock_guard lock(settingsMutex_);
        aliveTestFile_ = sParamValue.substr(0, 999);
        result = "";
    } else if (SameWordNoCase(sParamName, "AliveTest_WavToVox_Interval")) {
        log_.Msg("      SetParam AliveTest_WavToVox_Interval");
        // The interval is stored before the countdown so that the tick ending the new countdown
        // reloads the new value. A value of 0 or less leaves a running countdown alone: one more
        // test runs, and the reload then puts that value in.
        aliveInterval_.store(lParamValue);
        if (lParamValue > 0) aliveCountdown_.store(lParamValue);
        result = "";
    } else if (SameWordNoCase(sParamName, "ConfigLine_Filename")) {
        if (record) {
            log_.Msg("      SetParam ConfigLine_Filename begin");
            // Checked before the record is touched, so a refused name leaves the old one in place.
            // The limit of one less than the field leaves room for the terminator.
            if (!FitsField(sParamValue, kPathField)) {
                result = Fmt("ERROR SetParam ConfigLine_Filename longer than %zu characters", kPathField - 1);
                log_.Msg(result);
                return result;
            }
            {
                // The lock covers only the assignment and is released before the board set-up,
                // which works on the same record.
                std::lock_guard lock(record->mutex);
                record->strConfigLineFilename = sParamValue;
            }
            DlgcVoice_SetConfig_AwaitCall(log_, *record);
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
    // Path and suffix are cut to 511 characters each. The method answers an empty string in every
    // case.
    log_.SetLevels(lLogLevel, sLogPath.substr(0, 511), sLogFnameSuffix.substr(0, 511), lParam1, sParam1);
    return "";
}

// ------------------------------------------------------ simple line methods

std::int32_t Control::LineOpen(std::int16_t) { return -10; }

std::string Control::GetLineName(std::int16_t sLineId) {
    // A negative id skips this entry line, but the lookup below still runs.
    if (sLineId >= 0) log_.MsgLevel(3, sLineId, Fmt("ocxfn GetLineName(sLineId=%i)", sLineId));
    LineInfo* record = chain_.FindLineStruct(sLineId, "__FILE__, GetLineName(), __LINE__", &log_);
    if (!record) return "Error getting device name";
    // The returned copy is made while the lock is held, so a change of the name on another thread
    // cannot be seen half done.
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
// The input volume pair does not look the line up: an unknown line gets the same 0 as an open one.
std::int32_t Control::VolInGet(std::int16_t) { return 0; }
std::int32_t Control::VolInSet(std::int16_t, std::int32_t) { return 0; }

std::int32_t Control::LineClose(std::int16_t sLineId) {
    log_.MsgLevel(1, sLineId, Fmt("ocxfn LineClose(sLineId:%i)", sLineId));
    LineInfo* record = chain_.FindLineStruct(sLineId, "__FILE__, LineClose(), __LINE__", &log_);
    if (!record) return -1;
    // The outcome of the close is not passed on: 0 means the line was found, -1 that it was not.
    CloseVoice(*record, log_);
    return 0;
}

std::int32_t Control::GetLineHandle(std::int16_t sLineId) {
    LineInfo* record = chain_.FindLineStruct(sLineId, "__FILE__, GetLineHandle(), __LINE__", &log_);
    if (!record) return -1;
    // This is the line device, not the voice channel in chdev; AppCleanup shows that the two can
    // differ.
    const std::int32_t linedev = record->linedev.load();
    log_.MsgLevel(1, sLineId, Fmt("ocxfn GetLineHandle(LineId=%i) => %i", sLineId, linedev));
    return linedev;
}

std::int32_t Control::InitialiseStructOnly(std::int32_t lNbrLines) {
    // Records only the number that GetLineCount reports. No line record is built and no board is
    // touched.
    chain_.lineCount.store(lNbrLines);
    log_.Msg(Fmt("ocxfn InitialiseStructOnly(lNbrLines=%i)", lNbrLines));
    return 0;
}

// Unlike Shutdown it closes no device and does not call gc_Stop, and the log saver keeps running.
// hardwareStarted_ stays as it was, so a later Shutdown still stops Global Call.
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
    // The same answer for any line id; the line is not looked up.
    return "DialogicGC";
}
std::string Control::ApiMode(std::int32_t, const std::string&) { return "DialogicGC"; }

std::string Control::RingsBeforeAnswer(std::int32_t lLineId, std::int32_t lRings, std::int32_t lParam1,
                                       const std::string& strParam2) {
    log_.MsgLevel(3, lLineId,
                  Fmt("ocxfn RingsBeforeAnswer(lLineId=%i, lRings=%i, lParam1=%i, strParam2=%s)", lLineId, lRings,
                      lParam1, strParam2.c_str()));
    LineInfo* record = chain_.FindLineStruct(lLineId, "RingsBeforeAnswer", &log_);
    if (!record) return "Could not find Line Struct";
    // Stored as given, with no range check, so 0 and negative numbers are kept too. The value is
    // atomic, so the record's mutex is not needed. The last two parameters are only logged.
    record->lRingsBeforeAnswer.store(lRings);
    return "";
}

// ------------------------------------------------- methods of the parts

std::string Control::LineOpenDialogic(const std::string& strDxxx, const std::string& strDti,
                                      const std::string& strProtocol, const std::string& strOptions,
                                      std::int32_t lOptions) {
    // From here on the methods only forward: they take no lock and log nothing themselves, and the
    // part's answer goes back to the host unchanged.
    return lines_.LineOpenDialogic(strDxxx, strDti, strProtocol, strOptions, lOptions);
}

std::string Control::LineCloseDialogic(std::int32_t lDevh, const std::string& strDxxx, const std::string& strDti,
                                       const std::string& strOptions, std::int32_t lOptions) {
    return lines_.LineCloseDialogic(lDevh, strDxxx, strDti, strOptions, lOptions);
}

std::string Control::TsRoute(const std::string& sDev1Name, const std::string& sDev1Type, const std::string& sDev2Name,
                             const std::string& sDev2Type, const std::string& sConnectionType) {
    return lines_.TsRoute(sDev1Name, sDev1Type, sDev2Name, sDev2Type, sConnectionType);
}

std::string Control::TsReset(const std::string& sDev1Name, const std::string& sDev1Type, const std::string& sDev2Name,
                             const std::string& sDev2Type, const std::string& sDisconnectionType) {
    return lines_.TsReset(sDev1Name, sDev1Type, sDev2Name, sDev2Type, sDisconnectionType);
}

std::string Control::PlayStart(std::int32_t hLine, const std::string& strSoundFile, std::int32_t lPlayId,
                               std::int32_t lParam1, std::int32_t lParam2, const std::string& strParam1,
                               const std::string& strParam2, std::int32_t lEnabled, const std::string& chVolUp,
                               const std::string& chVolDown, const std::string& chSpeedUp,
                               const std::string& chSpeedDown, const std::string& chSkipForward,
                               const std::string& chSkipBack, const std::string& chSkipStart,
                               const std::string& chSkipEnd, const std::string& chPlayPause,
                               const std::string& chPlayResume) {
    // The ten key arguments share one type, so two of them swapped would still compile and give a
    // key the wrong function. The order must match the player's declaration.
    return player_.PlayStart(hLine, strSoundFile, lPlayId, lParam1, lParam2, strParam1, strParam2, lEnabled, chVolUp,
                             chVolDown, chSpeedUp, chSpeedDown, chSkipForward, chSkipBack, chSkipStart, chSkipEnd,
                             chPlayPause, chPlayResume);
}

std::string Control::PlayStop(std::int32_t hLine, std::int32_t lPlayId, std::int32_t lParam1, std::int32_t lParam2,
                              const std::string& strParam1, const std::string& strParam2) {
    return player_.PlayStop(hLine, lPlayId, lParam1, lParam2, strParam1, strParam2);
}

std::string Control::PlaySetControlKeys(std::int32_t hLine, std::int32_t lEnabled, const std::string& chVolUp,
                                        const std::string& chVolDown, const std::string& chSpeedUp,
                                        const std::string& chSpeedDown, const std::string& chSkipForward,
                                        const std::string& chSkipBack, const std::string& chSkipStart,
                                        const std::string& chSkipEnd, const std::string& chPlayPause,
                                        const std::string& chPlayResume) {
    // Takes the same ten keys in the same order as PlayStart, so that keys can be changed apart
    // from starting a play.
    return player_.PlaySetControlKeys(hLine, lEnabled, chVolUp, chVolDown, chSpeedUp, chSpeedDown, chSkipForward,
                                      chSkipBack, chSkipStart, chSkipEnd, chPlayPause, chPlayResume);
}

std::string Control::RecStart(std::int32_t hLine, const std::string& strSoundFile, std::int32_t lRecId,
                              std::int32_t lParam1, std::int32_t lParam2, const std::string& strParam1,
                              const std::string& strParam2) {
    return recorder_.RecStart(hLine, strSoundFile, lRecId, lParam1, lParam2, strParam1, strParam2);
}

std::string Control::RecStop(std::int32_t hLine, std::int32_t lRecId, std::int32_t lParam1, std::int32_t lParam2,
                             const std::string& strParam1, const std::string& strParam2) {
    return recorder_.RecStop(hLine, lRecId, lParam1, lParam2, strParam1, strParam2);
}

std::int32_t Control::RecStopTruncate(std::int16_t sLineId, const std::string& strSaveFname, std::int32_t lTruncTime,
                                      std::int32_t lTruncBytes) {
    // Silence detection and the truncating stop go to the recorder, like the plain start and stop
    // above.
    return recorder_.RecStopTruncate(sLineId, strSaveFname, lTruncTime, lTruncBytes);
}

std::int32_t Control::SilenceDetectSet(std::int16_t sLineId, std::int16_t sTimeLen, std::int16_t sVolumeLevel) {
    return recorder_.SilenceDetectSet(sLineId, sTimeLen, sVolumeLevel);
}

std::string Control::RecTwoLinesStart(std::int32_t hLineRec, std::int32_t hLineSrc1, std::int32_t hLineSrc2,
                                      const std::string& strDeviceRec, const std::string& strDeviceSrc1,
                                      const std::string& strDeviceSrc2, const std::string& strSoundFile,
                                      std::int32_t lRecId, std::int32_t lParam1, std::int32_t lParam2,
                                      std::int32_t lParam3, const std::string& strParam1, const std::string& strParam2,
                                      const std::string& strParam3) {
    // Lines and devices come as three matching groups: the recording one first, then the two
    // sources. Within each group the types are equal, so the compiler does not catch a wrong
    // order.
    return recorder_.RecTwoLinesStart(hLineRec, hLineSrc1, hLineSrc2, strDeviceRec, strDeviceSrc1, strDeviceSrc2,
                                      strSoundFile, lRecId, lParam1, lParam2, lParam3, strParam1, strParam2, strParam3);
}

std::string Control::LineMakeCall(std::int32_t hLineDev, std::int32_t hCall, const std::string& strNumberToCall,
                                  const std::string& strCallProgressOptions, std::int32_t lTimeout,
                                  std::int32_t lParam1, std::int32_t lParam2, const std::string& strParam1,
                                  const std::string& strParam2) {
    // Takes a timeout after the call progress options; Dial below has none, so the two argument
    // lists do not line up.
    return dialler_.LineMakeCall(hLineDev, hCall, strNumberToCall, strCallProgressOptions, lTimeout, lParam1, lParam2,
                                 strParam1, strParam2);
}

std::string Control::Dial(std::int32_t hLineDev, std::int32_t hTask, const std::string& strDigitsToDial,
                          const std::string& strCallProgressOptions, std::int32_t lParam1, std::int32_t lParam2,
                          const std::string& strParam1, const std::string& strParam2) {
    return dialler_.Dial(hLineDev, hTask, strDigitsToDial, strCallProgressOptions, lParam1, lParam2, strParam1,
                         strParam2);
}

std::string Control::DlgcApiGcBlindTransfer(std::int32_t hLineDev, std::int32_t lCrn, const std::string& sDestNumber,
                                            const std::string& sOptionsXml, std::int32_t lTimeout) {
    // lCrn names the call and hLineDev the line; both are integers side by side, so their order
    // needs care.
    return dialler_.DlgcApiGcBlindTransfer(hLineDev, lCrn, sDestNumber, sOptionsXml, lTimeout);
}

std::string Control::PbxHandsetDisplayGet(std::int32_t hLine, std::int32_t lParam1, std::int32_t lParam2,
                                          const std::string& sParam1, const std::string& sParam2) {
    return dialler_.PbxHandsetDisplayGet(hLine, lParam1, lParam2, sParam1, sParam2);
}

} // namespace zktel
