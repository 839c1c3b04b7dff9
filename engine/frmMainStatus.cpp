#include <engine/frmMainStatus.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

#include <engine/HvEngine.h>
#include <engine/PendingServices.h>
#include <engine/modXmlConfig.h>
#include <hvcommon/HvDialogs.h>
#include <hvcommon/HvEvents.h>
#include <hvcommon/HvPaths.h>
#include <hvcommon/HvsLogHooks.h>
#include <hvcommon/modCommon.h>
#include <hvwin/Process.h>

#ifndef HV_VERSION_TEXT
#define HV_VERSION_TEXT "0.0.0"
#endif

namespace {

const char* const kDashes = "      ---------------------------------------------------";
constexpr int kTwipsPerPixel = 15;
constexpr int kGridCellHeight = 240; // twips

} // namespace

frmMainStatus::frmMainStatus(HvEngine& engine) : e_(engine) { setAttribute(Qt::WA_DontShowOnScreen, false); }

frmMainStatus::~frmMainStatus() {
    if (lockFd_ >= 0) ::close(lockFd_);
}

void frmMainStatus::ApplyGeometry() {
    setWindowTitle(QString::fromStdString(Caption));
    move(Left / kTwipsPerPixel, Top / kTwipsPerPixel);
    resize(std::max(1, Width / kTwipsPerPixel), std::max(1, Height / kTwipsPerPixel));
}

void frmMainStatus::SetVersionText() { e_.strVersionText = HV_VERSION_TEXT; }

void frmMainStatus::LoadLogSettings() {
    hvcommon::modLog& log = e_.log;
    log.LoadLogSettings(e_.settings);
    e_.zkTel1->LogLevels(log.iCtrlLogLevel, log.strCtrlLogFolder, log.strCtrlLogFileSuffix, 0, "");
    e_.ReduVoda1->LogSettings(log.iTtsLogLevel, log.strTtsLogFolder, log.strTtsLogFileSuffix, 0, "");
}

void frmMainStatus::CheckSingleInstance() {
    const bool noDupCheck = e_.commandLine == "nodupchk";
    if (noDupCheck) e_.sleepMs(5000); // an instance that is ending has time to end
    const std::string temp = hvcommon::TempFolder();
    hvcommon::EnsureFolder(temp);
    const std::string lockFile = hvcommon::JoinPath(temp, "HvMulti.lock");
    lockFd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    const bool locked = lockFd_ >= 0 && ::flock(lockFd_, LOCK_EX | LOCK_NB) == 0;
    if (locked || noDupCheck) return;
    // Another engine runs on this program folder: end at once, silently.
    e_.endProcess(0);
}

void frmMainStatus::InitMainWindowLayout() {
    e_.registry = std::make_unique<hvcommon::CRegistry>();
    std::int32_t left = 1000, top = 1000;
    try {
        std::string key = "Software\\Osterby\\Halvern\\ScreenPos";
        bool create = true;
        e_.registry->OpenKey(hvwin::RegRoot::CurrentUser, key, create);
        left = hvcommon::modSettings::GetRegValueWithDefault(*e_.registry, "HvLeft", 1000);
        top = hvcommon::modSettings::GetRegValueWithDefault(*e_.registry, "HvTop", 1000);
        e_.registry->CloseKey();
    } catch (const std::exception&) {}
    Left = (left < 0 || left > 30000) ? 0 : left;
    Top = (top < 0 || top > 30000) ? 0 : top;

    gridMainStatus.Row = 0;
    gridMainStatus.SetTextMatrix(0, 0, "Line Device");
    gridMainStatus.SetTextMatrix(0, 1, "State");
    gridMainStatus.SetColWidth(0, 3000);
    gridMainStatus.SetColWidth(1, 20000);
    gridMainStatus.SetColWidth(2, 0);
    gridMainStatus.Col = 2;
    Height = gridMainStatus.Height + gridMainStatus.Top + 760;
    Width = gridMainStatus.Width + gridMainStatus.Left + 200;
    ApplyGeometry();

    const std::string& cmd = e_.commandLine;
    if (cmd.find("-icon") != std::string::npos || cmd.find("-hide") != std::string::npos) {
        // The tray icon comes with the tray; until then "-icon" hides the window as "-hide" does.
        Hidden = true;
        hvcommon::SetDialogsHeadless(true);
        hide();
    } else if (cmd.find("-min") != std::string::npos) {
        Minimized = true;
        setWindowState(Qt::WindowMinimized);
    } else {
        show();
    }
    hvcommon::DoEvents();
    update();
    hvcommon::DoEvents();
}

void frmMainStatus::mnuTools_Click(int index) {
    if (index == 1) {
        if (mnuTools1Checked) {
            Height = gridMainStatus.Height + gridMainStatus.Top + 760;
            mnuTools1Checked = false;
        } else {
            Height = frameConfigHeight + frameConfigTop + 850;
            mnuTools1Checked = true;
        }
    } else if (index == 2) {
        if (mnuTools2Caption == "Short List") {
            mnuTools2Caption = "&All Lines";
            gridMainStatus.Height = 1240;
        } else {
            gridMainStatus.Height = static_cast<int>((30 + 1.2) * kGridCellHeight * 1.07);
            mnuTools2Caption = "Short List";
        }
        frameConfigTop = gridMainStatus.Height + gridMainStatus.Top + 100;
        Height = gridMainStatus.Height + gridMainStatus.Top + 760;
        mnuTools1Checked = false;
    } else if (index == 4) {
        hvcommon::MsgBox(
            "Enable logging by setting the log levels to 10 in HV.INI as below:\r\n\r\n[Log]\r\n"
            "Halvern = 10\r\nNumberLoader = 0\r\nVoicemailManager = 0\r\nEmailSender = 0\r\nzkTel = 10\r\n"
            "zkTts = 0\r\n\r\nThen restart HV\r\nDebug Trace files will be created in HV's \\log\\ subdirectory.",
            hvcommon::vbOKOnly);
    }
    ApplyGeometry();
}

void frmMainStatus::LoadLineNames() {
    try {
        const std::int32_t n = e_.zkTel1->GetLineCount();
        for (std::int32_t i = n - 1; i >= 0; --i)
            e_.TraceLog(1, 0,
                        "Device " + std::to_string(i) + " is: " + e_.zkTel1->GetLineName(static_cast<std::int16_t>(i)));
    } catch (const std::exception& ex) {
        e_.TraceLog(3, 0, std::string("LoadLineNames_Error 0,") + ex.what());
    }
}

void frmMainStatus::InitDbWorkspaces() {
    e_.TraceLog(1, 0, "init  DB Workspaces");
    // Each workspace is made with the configured account, else with "admin"
    // and no password; when both fail it stays unset. Nothing about the
    // accounts goes to the log.
    const auto make = [this](std::optional<hvdb::Workspace>& ws, const std::string& user, const std::string& password,
                             int type) {
        ws.reset();
        try {
            ws = e_.createWorkspace("", user, password, type);
            return;
        } catch (const std::exception&) {}
        try {
            ws = e_.createWorkspace("", "admin", "", type);
        } catch (const std::exception&) {}
    };
    const IniSettings& ini = e_.ini;
    make(e_.wsJet, ini.strIni_DatabaseWorkspace_WorkspaceJetUser, ini.strIni_DatabaseWorkspace_WorkspaceJEtPassword,
         hvdb::dbUseJet);
    make(e_.wsODBC, ini.strIni_DatabaseWorkspace_WorkspaceOdbcUser, ini.strIni_DatabaseWorkspace_WorkspaceOdbcPassword,
         hvdb::dbUseODBC);
}

void frmMainStatus::PostLoadSetup() {
    gridMainStatus.Row = 1;
    gridMainStatus.Col = 2;

    e_.strAssistingApp = e_.settings.GetIniStr("HVsys", "AssistingApp");
    if (!e_.strAssistingApp.empty()) {
        std::vector<std::string> argv = hvwin::SplitCommandLine(e_.strAssistingApp);
        if (!argv.empty()) hvwin::StartProcess(argv, hvwin::kMinimizedFocus); // a failure is not reported
    }
    mnuHelp4Caption = "About " + e_.ini.strIni_Brand_Name;

    const std::string aliveFile = e_.settings.GetIniString("AliveTest", "WavToVox_Filename");
    const std::int32_t aliveInterval = e_.settings.GetIniInt("AliveTest", "WavToVox_Interval");
    if (!aliveFile.empty() && aliveInterval > 0) {
        e_.zkTel1->SetParam(-1, "AliveTest_WavToVox_Filename", aliveFile, 0);
        e_.zkTel1->SetParam(-1, "AliveTest_WavToVox_Interval", "", aliveInterval);
    }
}

void frmMainStatus::CloseAllChannelDevices() {
    std::string mode = e_.strApiMode;
    for (auto& c : mode) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (mode == "dialogicgc") CloseAllChannels(e_, gridMainStatus);
}

void frmMainStatus::Form_Load() {
    // Each step may fail without stopping the ones after it.
    auto step = [this](const char* name, const std::function<void()>& body) {
        try {
            body();
        } catch (const std::exception& ex) {
            e_.TraceLogError(0, std::string("Form_Load ") + name + " " + ex.what());
        }
    };
    step("LoadLogSettings", [&] { LoadLogSettings(); });
    step("SetVersionText", [&] {
        SetVersionText();
        e_.log.SetErrorLogVersion(e_.strVersionText);
    });
    step("LoadBrandSettings", [&] {
        LoadBrandSettings(e_.settings, e_.log, e_.ini);
        Caption = e_.ini.strIni_Brand_Name;
        setWindowTitle(QString::fromStdString(Caption));
    });
    e_.TraceLogWrite(1, 0, kDashes);
    e_.TraceLogWrite(1, 0, "      " + e_.ini.strIni_Brand_Name + " (for Dialogic)");
    e_.TraceLogWrite(1, 0, "      v" + e_.strVersionText);
    e_.TraceLogWrite(1, 0, kDashes);
    step("LoadGeneralIniSettings", [&] { LoadGeneralIniSettings(e_.settings, e_.log, e_.ini); });
    step("LoadEngineIniSettings", [&] { LoadEngineIniSettings(e_.settings, e_.log, e_.ini); });
    step("SetVoicemailFolders", [&] { hvcommon::SetVoicemailFolders(e_.settings, e_.sPathVmWelc, e_.sPathVmSave); });
    CheckSingleInstance();
    step("InitMainWindowLayout", [&] { InitMainWindowLayout(); });
    e_.TraceLog(1, 0, "init  dial-out queue ADO connection not available yet");
    step("InitHardware", [&] {
        const std::string hwOptions = e_.settings.GetIniString("Init", "HwTestOptions");
        const std::string answer =
            e_.zkTel1->InitHardware(0, 0, 0, hvcommon::ProgramFolder() + "\\data\\Config.xml", hwOptions, "");
        if (!answer.empty()) e_.TraceLog(1, 0, "init  InitHardware() => [" + answer + "]");
    });
    step("ApiMode", [&] {
        e_.zkTel1->SetParam(0, "HvIniFilename", e_.settings.HvIniPath(), 0);
        e_.strApiMode = e_.zkTel1->ApiMode(0, "");
        e_.TraceLog(1, 0, "init  ApiMode=[" + e_.strApiMode + "]");
    });
    step("TtsStart", [&] { e_.ReduVoda1->Start(0, ""); });
    step("LoadLineNames", [&] { LoadLineNames(); });
    step("MemStruct_Init", [&] {
        e_.scripts.log = hvcommon::TraceLogHooksFor(e_.log);
        e_.scripts.strBrandName = e_.ini.strIni_Brand_Name;
        e_.scripts.LoadProtectedScriptKey(e_.settings.HvIniFsPath());
        e_.scripts.MemStruct_Init();
    });
    step("VmailLibInit", [&] { pending::VmailLibInit(e_); });
    step("DialListInit", [&] { pending::DialListInit(e_); });
    step("TimerLib_Init", [&] { pending::TimerLib_Init(e_); });
    step("EmailDbQueue_Init", [&] { pending::EmailDbQueue_Init(e_); });
    step("InitDbWorkspaces", [&] { InitDbWorkspaces(); });
    step("LoadIniSettings", [&] { LoadIniSettings(e_.settings, e_.log, e_.ini); });
    step("IHalvernEventNotify", [&] { pending::CreateEventNotifier(e_); });
    step("TempFolder", [&] {
        e_.strTempFolder = hvcommon::ProgramFolder() + "\\temp\\";
        if (hvcommon::IsDirectory(e_.strTempFolder)) {
            e_.TraceLog(3, 0, "init  temp dir exists [" + e_.strTempFolder + "]");
        } else {
            e_.TraceLog(3, 0, "init  temp dir needs creating [" + e_.strTempFolder + "]");
            std::error_code ec;
            std::filesystem::create_directory(hvcommon::ToFsPath(e_.strTempFolder), ec);
        }
    });
    hvcommon::DoEvents();
    step("mnuTools_Click", [&] { mnuTools_Click(2); });
    step("LoadXmlConfigAndOpenChannels", [&] { LoadXmlConfigAndOpenChannels(e_, gridMainStatus); });
    step("PbxCti_Init", [&] {
        pending::PbxCti_Init(e_);
        std::string result;
        pending::sockStatusLink_init(e_, result);
    });
    e_.TraceLog(2, 0, "init  iLineDevicesControlled=" + std::to_string(e_.iLineDevicesControlled));
    if (e_.iLineDevicesControlled == 0) {
        hvcommon::MsgBox("Halvern has not yet been configured,\r\nstarting the Setup Wizard.", hvcommon::vbOKOnly,
                         e_.ini.strIni_Brand_Name);
        hvcommon::ShowConfigWizardNotice(hvcommon::AppTitle());
        Unload();
        return;
    }
    step("PostLoadSetup", [&] { PostLoadSetup(); });
    e_.TraceLog(2, 0, "init  main form load end");
}

void frmMainStatus::Form_QueryUnload(int&, int) {
    auto step = [this](const char* name, const std::function<void()>& body) {
        try {
            body();
        } catch (const std::exception& ex) {
            e_.TraceLogError(0, std::string("Form_QueryUnload ") + name + " " + ex.what());
        }
    };
    step("CloseAllChannelDevices", [&] { CloseAllChannelDevices(); });
    hvcommon::DoEvents();
    step("Shutdown", [&] { e_.zkTel1->Shutdown(); });
    step("TtsShutDown", [&] { e_.ReduVoda1->ShutDown(0, ""); });
    // The dial-out queue keeps no workspace of its own yet; then the Jet and
    // the ODBC workspace.
    step("CloseJetWorkspace", [&] {
        if (e_.wsJet) e_.wsJet->Close();
    });
    hvcommon::DoEvents();
    step("CloseOdbcWorkspace", [&] {
        if (e_.wsODBC) e_.wsODBC->Close();
    });
    hvcommon::DoEvents();
    step("EmailDbQueue_Close", [&] { pending::EmailDbQueue_Close(e_); });
    hvcommon::DoEvents();
    e_.wsJet.reset();
    e_.wsODBC.reset();
    step("ScreenPos", [&] {
        if (!e_.registry) e_.registry = std::make_unique<hvcommon::CRegistry>();
        std::string key = "Software\\Osterby\\Halvern\\ScreenPos";
        bool create = true;
        e_.registry->OpenKey(hvwin::RegRoot::CurrentUser, key, create);
        e_.registry->WriteValue("HvLeft", std::to_string(Left));
        e_.registry->WriteValue("HvTop", std::to_string(Top));
        e_.registry->CloseKey();
    });
    e_.registry.reset();
    hvcommon::DoEvents();
}

void frmMainStatus::Form_Unload(int& cancel) {
    namespace fs = std::filesystem;
    if (e_.iOutDialQueOutdated > 0) {
        e_.TraceLogWrite(1, 0, "      deleting old version of OutDialQue.mdb");
        const std::string file = hvcommon::ToFsPath(hvcommon::ProgramFolder() + "\\data\\OutDialQue.mdb");
        if (fs::exists(file)) {
            std::error_code ec;
            fs::remove(file, ec);
            e_.TraceLogWrite(1, 0,
                             ec ? "      OutDialQue.mdb could not be deleted" : "      OutDialQue.mdb was deleted");
        }
    }
    // Queued e-mails stay in their queue and are sent after the next start.
    e_.TraceLogWrite(1, 0, "      EmailQue.mdb kept");
    e_.TraceLogWrite(1, 0, kDashes);
    e_.TraceLogWrite(1, 0, "      Stopping Halvern (Dialogic) start");
    e_.TraceLogWrite(1, 0, "      v" + e_.strVersionText);
    pending::ReleaseEventNotifier(e_);
    if (e_.bRestartRequested) {
        hvwin::StartProcess({hvcommon::JoinPath(hvcommon::ProgramFolder(), hvcommon::ExecutableName()), "nodupchk"},
                            hvwin::kNormalFocus);
    }
    cancel = 0;
    e_.TraceLogWrite(1, 0, "      Stopping Halvern (Dialogic) end");
    e_.TraceLogWrite(1, 0, kDashes);
    hvcommon::DoEvents();
    e_.endProcess(0);
}

void frmMainStatus::Unload() {
    int cancel = 0;
    Form_QueryUnload(cancel, 0);
    Form_Unload(cancel);
}
