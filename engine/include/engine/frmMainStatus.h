#pragma once
// The engine's main window: the line grid, the configuration frame of the
// selected line, the buttons and menus, the DDE topic, the engine timers and
// the tray icon; its load and unload handlers run the start-up and the
// shutdown of the engine.
//
// Positions and sizes are in twips (15 to a pixel). The grid's texts live in
// gridMainStatus, which the engine reads and writes whether or not the window
// is shown; the table on the window is a view of it. Every handler is a
// public method, so that tests call it directly; the timers are FormTimers
// whose tick handlers are methods too.
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <engine/FormTimer.h>
#include <engine/LineDisplay.h>
#include <engine/MainStatusGrid.h>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QSystemTrayIcon;
class QTableView;
namespace hvcommon {
class frmAbout;
}
namespace hvdde {
class Topic;
}

namespace engine {

class HvEngine;
class MainStatusGridModel;

class frmMainStatus : public QWidget, public LineDisplay {
public:
    // The call flow's display: a status text in column 1 of its device row,
    // the exit begun ("Exiting..." caption), the staged exit (timerUnloadMe).
    void ShowLineStatus(std::int32_t row, const std::string& text) override;
    bool Exiting() const override;
    void StartStagedExit() override;

    explicit frmMainStatus(HvEngine& engine);
    ~frmMainStatus() override;

    // --- start-up and shutdown ---------------------------------------------
    void Form_Load();
    void Form_QueryUnload(int& cancel, int unloadMode);
    void Form_Unload(int& cancel);
    // Unloads the window: both shutdown handlers, which end the process. A
    // second request while the first runs is ignored.
    void Unload();

    void InitMainWindowLayout();
    void LoadLineNames();
    void CloseAllChannelDevices();
    void LoadLogSettings();
    void CheckSingleInstance();
    void SetVersionText();
    void InitDbWorkspaces();
    void PostLoadSetup();
    // The periodic timers that drive the call flow: the line timer (the
    // per-line event timers), the voicemail-forward countdown, and the
    // once-a-second script and box-list reload. Their intervals come from
    // TimerLib_Init; the handlers are called directly by tests.
    void StartCallFlowTimers();

    // --- the grid and the configuration frame --------------------------------
    void gridMainStatus_Click();
    void gridMainStatus_SelChange();
    // Fills the frame from a device (1-based); a number outside the devices
    // of the grid changes nothing.
    void ShowSelectedLineInfo(std::int16_t device);
    void cmbRingsBeforeAnswer_Click();
    void cmbCidPopupOption_Click();
    void chkDialoutOK_Click();

    // --- buttons and menus -----------------------------------------------------
    void btnTop_Click(std::int16_t index);
    void mnufile_Click(std::int16_t index);
    void mnuTools_Click(int index);
    void mnuConfig_Click(std::int16_t index);
    void mnuHelp_Click(std::int16_t index);
    void mnuExit_Click() { btnTop_Click(4); }
    void mnuHangupCall_Click() { btnTop_Click(2); }
    void mnuIconTrayMinNow_Click() { MinimizeToTray(); }

    // --- the DDE topic "Form1" ---------------------------------------------------
    // Serves the topic; false (and a warning in the trace) when it cannot.
    bool StartDdeTopic();
    void Form_LinkExecute(const std::string& command, std::int16_t& cancel);

    // --- tray icon, its menu and the window hook ----------------------------------
    void MinimizeToTray();
    // 1 when the icon was added; 0 when there is no tray or the icon is
    // there already.
    int TrayIconAdd();
    void TrayIconRemove();
    void HookMainWindow();
    void UnhookMainWindow();
    // The icon's messages: message 1025 with 517 (right button released)
    // opens the tray menu; any other mouse message of the icon does nothing.
    std::int32_t WindowProc(std::int32_t msg, std::int32_t lParam);
    void zmnuSysTray_Item_Click(std::int16_t index);
    bool TrayIconShown() const { return trayIcon_ != nullptr; }
    bool Hooked() const { return hooked_; }

    // --- timer ticks -----------------------------------------------------------
    void timer200ms_Timer();
    void timerVoicemailForwards_Timer();
    void timerClkBoy_Timer();
    void timerStartDueDials_Timer();
    void timerCheckHvSendEmailQue_Timer();
    void timerCheckCtiMsgQue_Timer();
    void timerADOConnectComplete_Timer();
    void timerADOFetchComplete_Timer();
    void timerCleanup_Timer();
    void timerPing_Timer();
    void timerUnloadMe_Timer();
    void timerAlivePing_Timer();

    // --- state -------------------------------------------------------------------
    MainStatusGrid gridMainStatus;
    std::string Caption;
    int Left = 0, Top = 0, Width = 0, Height = 0; // twips
    int frameConfigTop = 2400, frameConfigHeight = 2055;
    std::string frameConfigCaption;
    std::string mnuTools1Caption = "Line Device &Config";
    bool mnuTools1Checked = false;
    std::string mnuTools2Caption = "&All Lines";
    std::string mnuHelp4Caption = "&About Halvern";
    bool Hidden = false;
    bool Minimized = false;
    std::int16_t iSelectedDevice = 1;
    std::int32_t hHelpWindow = 0; // what the last help call answered
    std::int32_t lCleanupCount = 0;
    // When the load began (the engine's clock): generated files older than
    // that were left by an earlier run.
    double dLoadStartTime = 0;
    // Set by the serial CTI link when a complete message has arrived.
    std::int16_t iCtiSerialRxFlag = 0;
    // The asynchronous due-dial search: in progress (1) or not (0), the line
    // it works for and its last query.
    std::int16_t iAdoSearchInProgress = 0;
    std::int32_t lAdoSearchLineId = -1;
    std::string strAdoLastSql;

    // --- controls ------------------------------------------------------------------
    std::array<QPushButton*, 8> btnTop{};
    QTableView* gridView = nullptr; // shows gridMainStatus
    QGroupBox* frameConfig = nullptr;
    QLineEdit* txtScriptFname = nullptr;
    QComboBox* cmbRingsBeforeAnswer = nullptr;
    QLabel* lblRingsBeforeAnswer = nullptr;
    QComboBox* cmbCidPopupOption = nullptr;
    QCheckBox* chkDialoutOK = nullptr;
    QMenuBar* menuBar = nullptr;
    std::array<QAction*, 1> mnufile{};
    QAction* mnuIconTrayMinNow = nullptr;
    QAction* mnuExit = nullptr;
    std::array<QAction*, 5> mnuTools{}; // 1 to 4
    std::array<QAction*, 9> mnuConfig{}; // 0 to 4 and 8
    QAction* mnuHangupCall = nullptr;
    std::array<QAction*, 5> mnuHelp{};
    QMenu* zmnuSysTray = nullptr; // Restore, -, Exit
    std::unique_ptr<hvcommon::frmAbout> frmAboutBox; // loaded from start-up on

    FormTimer timer200ms;
    FormTimer timerVoicemailForwards;
    FormTimer timerClkBoy;
    FormTimer timerStartDueDials;
    FormTimer timerCheckHvSendEmailQue;
    FormTimer timerCheckCtiMsgQue;
    FormTimer timerADOConnectComplete;
    FormTimer timerADOFetchComplete;
    FormTimer timerCleanup;
    FormTimer timerPing;
    FormTimer timerUnloadMe;
    FormTimer timerAlivePing;

    // --- what the window does outside; tests replace them ------------------------
    // Opens the help file with a command and its data; answers a handle.
    std::function<std::int32_t(const std::string& helpFile, int command, int data)> htmlHelp;
    // Starts a program (argv) with a window mode; answers its process id, 0
    // when nothing started.
    std::function<int(const std::vector<std::string>& argv, int windowStyle)> startProgram;
    // Whether the desktop offers a notification area.
    std::function<bool()> trayAvailable;
    // The DDE application this window serves (the program's name).
    std::string ddeApplication;
    hvdde::Topic* DdeTopic() const { return ddeTopic_.get(); }

protected:
    // Closing the window unloads it, as the unload of the design does.
    void closeEvent(QCloseEvent* event) override;
    // A window the user moved keeps its new place in Left and Top: a view
    // switch leaves it there and the shutdown stores it.
    void moveEvent(QMoveEvent* event) override;

private:
    void BuildControls();
    void BuildMenus();
    void BuildButtons();
    void BuildGrid();
    void BuildFrame();
    void ApplyGeometry();
    void ApplyMenus();
    void OpenAboutBox();
    void StartCompanion(const std::string& file, bool withScriptArgument, const std::string& missingText);
    void BeginExit();
    // Runs step `step` of a start-up or shutdown procedure: a step that
    // throws writes an error line naming the procedure, the step's number and
    // name and what went wrong, and the procedure goes on with its next step.
    // Once the engine is ending no step runs. True when the step ran through.
    bool RunStep(const char* procedure, int step, const char* name, const std::function<void()>& body);
    // The start-up steps in three runs, each under the procedure name given.
    void LoadSettingsSteps(const char* procedure);
    void StartHardwareSteps(const char* procedure);
    void StartServicesSteps(const char* procedure);
    HvEngine& e_;
    bool unloading_ = false;
    int lockFd_ = -1; // the single-instance lock, held for the life of the process
    std::unique_ptr<MainStatusGridModel> gridModel_;
    std::unique_ptr<hvdde::Topic> ddeTopic_;
    std::unique_ptr<QSystemTrayIcon> trayIcon_;
    bool hooked_ = false;
    QWidget* client_ = nullptr; // everything below the menu bar
};

} // namespace engine
