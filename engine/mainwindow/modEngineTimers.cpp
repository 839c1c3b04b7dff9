// The engine timers of the main window: one tick handler each, and the
// staged exit that the exit button, the menus, the tray menu and the DDE
// command "SHUTDOWN" start.
#include <engine/frmMainStatus.h>

#include <algorithm>

#include <fnmatch.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include "dialout/DialListAdo.h"
#include "dialout/DialListLib.h"
#include "dispatch/modHangup.h"
#include "dispatch/modTimers.h"
#include "line/LineCall.h"
#include "line/LineCodes.h"
#include "line/ProcGuard.h"
#include "links/modPbxCti.h"
#include "startup/modScriptReload.h"
#include "voicemail/modEmailDbQue.h"
#include <engine/HvEngine.h>
#include <engine/zkTel1Events.h>
#include <hvcommon/HvClock.h>
#include <hvcommon/HvEvents.h>
#include <hvcommon/HvPaths.h>
#include <hvcommon/modCommon.h>
#include <hvdde/Dde.h>
#include <hvwin/Process.h>
#include <vbrt/Strings.h>

namespace engine {

void frmMainStatus::timer200ms_Timer() { TimerTick(e_); }

void frmMainStatus::timerVoicemailForwards_Timer() { ForwardTimerTick(e_); }

void frmMainStatus::timerClkBoy_Timer() {
    ReloadChangedScripts(e_);
    hvcommon::DoEvents();
    const std::string title = Caption;
    ReloadVmBoxListIfChanged(e_, [&](bool loading) {
        Caption = loading ? title + " - Loading VMB config..." : title;
        setWindowTitle(QString::fromStdString(Caption));
    });
    hvcommon::DoEvents();
    EraseReplacedScripts(e_);
    hvcommon::DoEvents();
}

void frmMainStatus::timerStartDueDials_Timer() {
    // No second tick while the searches below serve the event loop.
    timerStartDueDials.SetEnabled(false);
    timerStartDueDials.SetInterval(0);
    e_.TraceLog(11, -1, "dial  timerStartDueDials_Timer fired");
    ProcGuard g("timerStartDueDials_Timer");
    g.Run(
        [&] {
            DoStartAnyPossibleOutDials_ADO(e_);
            StartAnyPossibleOutDials_MSAccess(e_);
            DialListLoadNewFiles(e_);
        },
        [&](const std::exception& ex) { e_.TraceLogError(-1, g.Name() + ": " + ex.what()); });
    timerStartDueDials.SetInterval(1000);
    timerStartDueDials.SetEnabled(true);
}

void frmMainStatus::timerCheckHvSendEmailQue_Timer() {
    try {
        if (EmailDbQueue_CountDueEmails(e_) > 0) {
            const std::string sender =
                hvcommon::ToFsPath(hvcommon::JoinPath(hvcommon::ProgramFolder(), "HvEmailSender"));
            startProgram({sender}, hvwin::kHide);
        }
    } catch (...) {}
}

void frmMainStatus::timerCheckCtiMsgQue_Timer() {
    if (iCtiSerialRxFlag == 0) return;
    iCtiSerialRxFlag = 0;
    while (CtiSerial_Parse_byteRxBufAppStore(e_).empty()) {}
}

void frmMainStatus::timerADOConnectComplete_Timer() {
    timerADOConnectComplete.SetEnabled(false);
    timerADOConnectComplete.SetInterval(0);
    e_.TraceLog(5, lAdoSearchLineId,
                "dial  timerADOConnectComplete fired - cnCallQueADO.Close call LastUsedSQL=[" + strAdoLastSql + "]");
    cnCallQueADO_Close(e_);
    iAdoSearchInProgress = 0;
}

void frmMainStatus::timerADOFetchComplete_Timer() {
    timerADOFetchComplete.SetEnabled(false);
    timerADOFetchComplete.SetInterval(0);
    e_.TraceLog(5, lAdoSearchLineId,
                "dial  timerADOFetchComplete fired. ADO SQL query timed out. Call rsCallQueADO.Close and "
                "cnCallQueADO.Close LastUsedSQL=[" +
                    strAdoLastSql + "]");
    rsCallQueADO_Close(e_);
    cnCallQueADO_Close(e_);
    iAdoSearchInProgress = 0;
    CheckNextLine(e_);
}

namespace {

// A file's last change as a date of the engine's clock (local time).
bool ModifiedVbDate(const std::string& fsPath, double& vbDate) {
    struct stat st {};
    if (::stat(fsPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::tm local{};
    const std::time_t t = st.st_mtime;
    if (!::localtime_r(&t, &local)) return false;
    vbDate = hvcommon::VbDateFromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                       local.tm_min, local.tm_sec);
    return true;
}

} // namespace

void frmMainStatus::timerCleanup_Timer() {
    ++lCleanupCount;
    if (lCleanupCount <= 59) return;
    timerCleanup.SetEnabled(false);
    lCleanupCount = 0;
    e_.TraceLog(2, 0, "sys   cleanup Start");
    const std::string folder = hvcommon::ProgramFolder();
    struct Pattern {
        std::string folder; // the system's form, ending with a backslash
        const char* files;
        double maxAgeDays;
    };
    const double now = hvcommon::Clock::Now();
    // The say-number scripts a line made are removed when they have handed
    // back their play list; those an earlier run left (a script that failed,
    // an engine that was ended) go at once.
    const double sinceLoad = dLoadStartTime > 0 ? std::max(now - dLoadStartTime, 0.0) + 2.0 / 86400 : 1.0;
    const Pattern patterns[] = {
        {folder + "\\temp\\", "vbs_*_SayNumber[AB].vbs", sinceLoad},
        {folder + "\\data\\", "*.vbs", 1.0},
        {folder + "\\temp\\", "*.vbs", 1.0},
        {folder + "\\data\\", "vm_ftp*.txt", 0.042},
        {folder + "\\temp\\", "vm_ftp*.txt", 0.042},
        {e_.sPathVmSave.empty() ? folder + "\\data\\VmSave\\" : e_.sPathVmSave, "ftp_*.wav", 0.042},
    };
    for (const Pattern& p : patterns) {
        try {
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(hvcommon::ToFsPath(p.folder), ec)) {
                const std::string name = entry.path().filename().string();
                if (::fnmatch(p.files, name.c_str(), FNM_CASEFOLD) != 0) continue;
                double modified = 0;
                if (!ModifiedVbDate(entry.path().string(), modified)) continue;
                if (now - modified <= p.maxAgeDays) continue;
                e_.TraceLog(2, 0, "sys   cleanup deleting " + p.folder + name);
                std::error_code rm;
                std::filesystem::remove(entry.path(), rm); // a file in use stays for a later clean-up
            }
        } catch (...) {}
    }
    e_.TraceLog(2, 0, "sys   cleanup End");
    timerCleanup.SetInterval(30000);
    timerCleanup.SetEnabled(true);
}

void frmMainStatus::timerPing_Timer() {
    timerPing.SetEnabled(false);
    // The supervisor's topic; when it does not run, nothing is reported.
    try {
        hvdde::Conversation link;
        link.Connect("ZiDedovar", "frmMain", hvcommon::ProgramFolder(), 5000);
        link.Execute("PING_HV", 5000);
        link.Close();
    } catch (...) {}
}

void frmMainStatus::timerAlivePing_Timer() { timerAlivePing.SetEnabled(false); }

void frmMainStatus::BeginExit() {
    Caption = "Exiting...";
    setWindowTitle(QString::fromStdString(Caption));
    timerCheckHvSendEmailQue.SetEnabled(false);
    timerVoicemailForwards.SetEnabled(false);
    timerClkBoy.SetEnabled(false);
    timerStartDueDials.SetEnabled(false);
    const int devices = e_.iLineDevicesControlled;
    e_.TraceLog(3, 0, "btn   Exit (" + std::to_string(devices) + " lines)");
    bool hungUp = false;
    for (int d = 1; d <= devices && d <= kMaxIvrDevices; ++d) {
        const std::int32_t lineId = e_.ivrDevState[d - 1].iDevLineId;
        const LineState* line = e_.Line(lineId);
        const int state = line ? line->iState : 0;
        e_.TraceLog(3, lineId, "      line state = " + std::to_string(state));
        if (state != 0 && state != st::AWAITING_CALLS) {
            e_.TraceLog(3, lineId, "      calling HangupCall");
            HangupCall(e_, lineId, "btnTop 310");
            hungUp = true;
            hvcommon::DoEvents();
        }
    }
    hvcommon::DoEvents();
    if (vbrt::LCase(e_.strAssistingApp).find("zidedovar") != std::string::npos)
        hvcommon::TerminateProgram(e_.log, "ZiDedovar");
    int interval = 100;
    if (hungUp) interval = vbrt::LCase(e_.strApiMode) == "dialogicgc" ? 500 : 3000;
    timerUnloadMe.SetInterval(interval);
    timerUnloadMe.SetEnabled(true);
    for (int d = 1; d <= devices && d <= kMaxIvrDevices; ++d)
        SetLineStateDisplay(e_, e_.ivrDevState[d - 1].iDevLineId, "Exiting...");
}

void frmMainStatus::timerUnloadMe_Timer() {
    timerUnloadMe.SetEnabled(false);
    const int interval = timerUnloadMe.Interval();
    if (interval == 3000) {
        for (int d = 1; d <= e_.iLineDevicesControlled; ++d) {
            if (vbrt::LCase(gridMainStatus.TextMatrix(d, 1)) != "waiting for a call...") {
                timerUnloadMe.SetInterval(2000);
                timerUnloadMe.SetEnabled(true);
                return;
            }
        }
    }
    if (interval == 3000 || interval == 2000 || interval == 100) {
        hvcommon::DoEvents();
        timerUnloadMe.SetInterval(1000);
        timerUnloadMe.SetEnabled(true);
        return;
    }
    Unload();
}

} // namespace engine
